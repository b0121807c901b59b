// One command for one object of one profile, sent to that profile's server
// in the way its kind of server takes commands. It runs once; nothing is
// retried. Reports through finished().
#pragma once

#include "CommandKind.h"

#include <QObject>
#include <QString>

struct NagiosObjectInfo;
struct ServerConfig;

class QNetworkAccessManager;
class QNetworkReply;

class CommandSender : public QObject
{
    Q_OBJECT

public:
    enum Outcome { Running, Submitted, Refused, Failed };
    Q_ENUM(Outcome)

    // The sender for the profile's kind of server (from the kinds' registry,
    // src/kinds); null when the kind takes no commands.
    static CommandSender *create(const ServerConfig &config, const NagiosObjectInfo &info, CommandKind kind,
                                 const CommandOptions &options, const QString &author, QObject *parent = nullptr);

    virtual void start() = 0;

    Outcome outcome() const { return m_outcome; }
    // Refused: the server's own words; Failed: what went wrong on the way.
    QString errorText() const { return m_errorText; }

signals:
    void finished();

protected:
    explicit CommandSender(QObject *parent = nullptr);

    // Sets the outcome once; false when the command had already ended. The
    // sender emits finished() itself once it has let go of its requests.
    bool settle(Outcome outcome, const QString &text);
    // Ends the command: settles it, lets go of its requests, emits finished().
    virtual void finish(Outcome outcome, const QString &text) = 0;

    // The certificate errors of the manager's replies: ignored when the
    // profile accepts any certificate, else the command fails naming them.
    void watchCertificates(QNetworkAccessManager *http, const ServerConfig &config);
    // Why a reply did not arrive whole (larger than maxBytes, or lost on
    // the way); empty when it did.
    static QString deliveryFailure(QNetworkReply *reply, qint64 maxBytes);

private:
    Outcome m_outcome = Running;
    QString m_errorText;
};
