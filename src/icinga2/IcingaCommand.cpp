/*
 * Sends one command to Icinga 2 as a single POST and settles on how it ended. start() builds the
 * action with IcingaActions and posts it; the manager's finished signal brings the reply to
 * processFinished(), which turns it into an outcome. Each outcome found there goes through
 * finish(), which drops the manager and emits finished().
 */
#include "IcingaCommand.h"

#include "IcingaActions.h"
#include "ServerRequest.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

Q_DECLARE_LOGGING_CATEGORY(lcActions)

IcingaCommand::IcingaCommand(const ServerConfig &config, const QString &host, const QString &service,
                             CommandKind kind, const CommandOptions &options, const QString &author, QObject *parent)
    : CommandSender(parent)
    , m_config(config)
    , m_host(host)
    , m_service(service)
    , m_kind(kind)
    , m_options(options)
    , m_author(author)
{
}

void IcingaCommand::start()
{
    // The manager doubles as the mark that a POST is under way: a second call while it exists must
    // not send the same action twice.
    if (http)
        return;
    http = new QNetworkAccessManager(this);
    connect(http, &QNetworkAccessManager::finished, this, &IcingaCommand::processFinished);
    watchCertificates(http, m_config);

    const IcingaActions::Request action = IcingaActions::request(
        m_kind, m_host, m_service, m_options, m_author, QDateTime::currentSecsSinceEpoch());
    qCDebug(lcActions) << "Icinga action" << IcingaActions::permission(m_kind) << "for profile" << m_config.ProfileName;
    QNetworkRequest request = ServerRequest::make(m_config, ServerRequest::url(m_config, action.path));
    request.setTransferTimeout(transferTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    QNetworkReply *reply = http->post(request, action.body);
    ServerRequest::capBody(reply, maxAnswerBytes);
}

void IcingaCommand::processFinished(QNetworkReply *reply)
{
    // Comes before the early return, so a reply that arrives after the command has ended is freed
    // too. Deletion is deferred because this runs inside the manager's signal.
    reply->deleteLater();
    if (outcome() != Running)
        return;
    // Delivery is judged before the body is read: without a delivered answer there is nothing for
    // IcingaActions::read() to interpret.
    if (const QString failure = deliveryFailure(reply, maxAnswerBytes); !failure.isEmpty()) {
        finish(Failed, failure);
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const IcingaActions::Answer answer = IcingaActions::read(m_kind, status, reply->readAll());
    switch (answer.outcome) {
    case IcingaActions::Answer::Submitted:
        finish(Submitted, QString());
        break;
    case IcingaActions::Answer::Refused:
        finish(Refused, answer.icingaText);
        break;
    case IcingaActions::Answer::Failed:
        finish(Failed, answer.message);
        break;
    }
}

void IcingaCommand::finish(Outcome outcome, const QString &text)
{
    // When settle() declines the outcome, nothing is torn down and finished() is not emitted for
    // it.
    if (!settle(outcome, text))
        return;
    qCDebug(lcActions) << "Icinga action for profile" << m_config.ProfileName << "ended:" << outcome;
    // Null when the command ends before start() made a manager. Disconnecting first keeps a late
    // reply away from processFinished(), and deleteLater() is needed because this can run inside
    // the manager's own signal.
    if (http) {
        http->disconnect(this);
        http->deleteLater();
        http = nullptr;
    }
    emit finished();
}
