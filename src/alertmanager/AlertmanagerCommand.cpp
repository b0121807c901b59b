/*
 * Silences one alert in two HTTP steps that share a network manager: a GET of the alerts list
 * supplies the alert's labels, then a POST sends the silence built from them. Both replies arrive
 * in processFinished, which tells them apart by the stored reply pointers. Every end, good or bad,
 * goes through finish, which lets go of the manager and emits finished.
 */
#include "AlertmanagerCommand.h"

#include "AlertsReader.h"
#include "ServerRequest.h"
#include "Silences.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

Q_DECLARE_LOGGING_CATEGORY(lcActions)

const char *const AlertmanagerCommand::noRecheck
    = QT_TRANSLATE_NOOP("ServerKinds", "Alertmanager has nothing to recheck: Prometheus evaluates its rules on its own.");

AlertmanagerCommand::AlertmanagerCommand(const ServerConfig &config, const QString &objectName, CommandKind kind,
                                         const CommandOptions &options, const QString &author, QObject *parent)
    : CommandSender(parent)
    , m_config(config)
    , m_objectName(objectName)
    , m_kind(kind)
    , m_options(options)
    , m_author(author)
{
}

void AlertmanagerCommand::start()
{
    // The manager doubles as the mark that the command has started, so a second call while it runs
    // sends nothing twice.
    if (http)
        return;
    http = new QNetworkAccessManager(this);
    connect(http, &QNetworkAccessManager::finished, this, &AlertmanagerCommand::processFinished);
    watchCertificates(http, m_config);
    // A recheck ends here before any request is made. finished is then emitted from inside start,
    // so whoever listens must be connected before calling it.
    if (m_kind == CommandKind::RecheckNow) {
        finish(Failed, QCoreApplication::translate("ServerKinds", noRecheck));
        return;
    }
    qCDebug(lcActions) << "Alertmanager silence for profile" << m_config.ProfileName;
    QNetworkRequest request
        = ServerRequest::make(m_config, ServerRequest::url(m_config, AlertsReader::requestPath(m_config)));
    request.setTransferTimeout(transferTimeoutMs);
    request.setRawHeader("Accept", "application/json");
    alertsReply = http->get(request);
    ServerRequest::capBody(alertsReply, maxAnswerBytes);
}

void AlertmanagerCommand::processFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    // A reply may still come in after the command has settled; it is freed above but changes
    // nothing.
    if (outcome() != Running)
        return;
    // Checked before the reply is identified, so a failed delivery ends the command in the same
    // way for either request.
    if (const QString failure = deliveryFailure(reply, maxAnswerBytes); !failure.isEmpty()) {
        finish(Failed, failure);
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply == alertsReply) {
        alertsReply = nullptr;
        if (status != 200) {
            finish(Failed, tr("Alertmanager answered the list of alerts with HTTP %1.").arg(status));
            return;
        }
        alertsReceived(reply->readAll());
        return;
    }
    if (reply == silenceReply) {
        silenceReply = nullptr;
        const Silences::Answer answer = Silences::read(status, reply->readAll());
        switch (answer.outcome) {
        case Silences::Answer::Submitted:
            finish(Submitted, QString());
            break;
        case Silences::Answer::Refused:
            finish(Refused, answer.serverText);
            break;
        case Silences::Answer::Failed:
            finish(Failed, answer.message);
            break;
        }
    }
}

void AlertmanagerCommand::alertsReceived(const QByteArray &body)
{
    const QJsonObject labels = Silences::labelsOf(body, m_config, m_objectName);
    // A listed alert has at least its alertname, so an empty object can only mean that no line
    // matched.
    if (labels.isEmpty()) {
        finish(Failed, tr("Alertmanager no longer lists the alert."));
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Widened to 64 bits before the multiplication, so a long duration cannot overflow on the way
    // to seconds: 120 minutes give 7200.
    const QByteArray silence = Silences::body(labels, now, now.addSecs(qint64(m_options.durationMinutes) * 60),
                                              m_author, m_options.comment);
    QNetworkRequest request = ServerRequest::make(m_config, ServerRequest::url(m_config, Silences::path(m_config)));
    request.setTransferTimeout(transferTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    silenceReply = http->post(request, silence);
    ServerRequest::capBody(silenceReply, maxAnswerBytes);
}

void AlertmanagerCommand::finish(Outcome outcome, const QString &text)
{
    if (!settle(outcome, text))
        return;
    qCDebug(lcActions) << "Alertmanager command for profile" << m_config.ProfileName << "ended:" << outcome;
    if (http) {
        // Disconnected first, so that no other reply reaches processFinished. The deletion is
        // deferred because finish can run inside this manager's own finished signal.
        http->disconnect(this);
        http->deleteLater();
        http = nullptr;
    }
    emit finished();
}
