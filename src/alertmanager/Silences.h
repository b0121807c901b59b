// The requests and answers of Alertmanager's silences for the commands a
// problem offers, without any network: which alert a record stands for (its
// labels, from an answer of GET /api/v2/alerts), the body of POST
// /api/v2/silences that matches exactly that alert, and what the answer says.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

struct ServerConfig;

class Silences
{
    Q_DECLARE_TR_FUNCTIONS(Silences)

public:
    struct Answer
    {
        enum Outcome {
            Submitted, // Alertmanager made the silence
            Refused,   // Alertmanager would not, and said why (its words in serverText)
            Failed,    // no answer of the API
        };
        Outcome outcome = Failed;
        QString serverText; // Alertmanager's own message, plain text
        QString message;    // for Failed: what went wrong, translated
    };

    static QString path(const ServerConfig &config);

    // The labels of the alert listed as `objectName` ("SERVICE:HOST") in an
    // answer of the alerts request; empty when it is not there any more.
    static QJsonObject labelsOf(const QByteArray &alertsAnswer, const ServerConfig &config, const QString &objectName);

    // A silence whose matchers are all these labels, equal, from start to
    // end; an end not after the start is moved a minute past it.
    static QByteArray body(const QJsonObject &labels, const QDateTime &start, const QDateTime &end,
                           const QString &author, const QString &comment);

    // The answer with its HTTP status.
    static Answer read(int httpStatus, const QByteArray &body);
};
