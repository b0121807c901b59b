// The requests and answers of Icinga 2's /v1/actions for the three commands a
// problem offers, without any network: the path and JSON body of each, and
// what an answer says in plain words.
#pragma once

#include "CommandKind.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

class IcingaActions
{
    Q_DECLARE_TR_FUNCTIONS(IcingaActions)

public:
    struct Request
    {
        QString path;    // "/v1/actions/acknowledge-problem?verbose=1"
        QByteArray body; // JSON, sent as a POST
    };

    struct Answer
    {
        enum Outcome {
            Submitted, // Icinga did it
            Refused,   // Icinga would not, and said why (its words in icingaText)
            Failed,    // authentication, permission, or no answer of the API
        };
        Outcome outcome = Failed;
        QString icingaText; // Icinga's own status line, plain text
        QString message;    // for Failed: what went wrong, translated
    };

    // The permission an action needs: "actions/acknowledge-problem", ...
    static QString permission(CommandKind kind);

    // One object: a host, or a service of a host. A fixed downtime runs from
    // `nowSeconds` for the options' duration; a flexible one may start any
    // time in that window and lasts the duration. A recheck is forced.
    static Request request(CommandKind kind, const QString &host, const QString &service,
                           const CommandOptions &options, const QString &author, qint64 nowSeconds);

    // The answer with its HTTP status. Icinga 2.13 answers a missing
    // permission with 404 (its diagnostic line names it), newer releases with 403.
    static Answer read(CommandKind kind, int httpStatus, const QByteArray &body);
};
