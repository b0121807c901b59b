/*
 * Sends one command to Nagios as two HTTP requests in a row. start() asks for the command's form,
 * formReceived() takes the hidden id, the server's time and the cookie from that answer and posts
 * the command, and processFinished() turns the second answer into an outcome. Both replies arrive
 * in the same slot and are told apart by formReply and postReply. A failure at either step goes to
 * finish(), which settles the outcome and drops what is still open.
 */
#include "NagiosCommand.h"

#include "ServerRequest.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcActions, "vigitray.actions")

namespace {

const char formCookieName[] = "NagFormId";

} // namespace

NagiosCommand::NagiosCommand(const ServerConfig &config, const CommandForm::Target &target, CommandKind kind,
                             const CommandOptions &options, const QString &author, QObject *parent)
    : CommandSender(parent)
    , m_config(config)
    , m_target(target)
    , m_kind(kind)
    , m_options(options)
    , m_author(author)
{
}

void NagiosCommand::start()
{
    // The manager doubles as the mark of a started command, so a second call sends nothing.
    if (http)
        return;
    // A manager of its own: its cookies (cmd.cgi's form id) stay with this command.
    http = new QNetworkAccessManager(this);
    connect(http, &QNetworkAccessManager::finished, this, &NagiosCommand::processFinished);
    watchCertificates(http, m_config);

    qCDebug(lcActions) << "Command" << CommandForm::commandType(m_kind, m_target.isService()) << "for profile"
                       << m_config.ProfileName;
    QNetworkRequest request = ServerRequest::make(
        m_config, ServerRequest::url(m_config, CommandForm::formPath(m_config, m_kind, m_target)));
    request.setTransferTimeout(transferTimeoutMs);
    formReply = http->get(request);
    ServerRequest::capBody(formReply, maxAnswerBytes);
}

void NagiosCommand::processFinished(QNetworkReply *reply)
{
    // The reply is still emitting its signal here, so its deletion has to wait until control is
    // back in the event loop.
    reply->deleteLater();
    // finish() aborts an open reply, and abort() emits finished, which leads back here; a command
    // that has its outcome must not read that reply.
    if (outcome() != Running)
        return;
    QString page;
    if (!readPage(reply, &page))
        return;
    // The pointer is cleared before the page is handled, so that a finish() called from there does
    // not abort a reply that is already done.
    if (reply == formReply) {
        formReply = nullptr;
        formReceived(reply, page);
    } else if (reply == postReply) {
        postReply = nullptr;
        const CommandForm::Answer answer = CommandForm::parseAnswer(page);
        switch (answer.outcome) {
        case CommandForm::Answer::Submitted:
            finish(Submitted, QString());
            break;
        case CommandForm::Answer::Refused:
            finish(Refused, answer.nagiosError);
            break;
        case CommandForm::Answer::NotCommandPage:
            finish(Failed, tr("The server's answer is not a page of Nagios's cmd.cgi."));
            break;
        }
    }
}

bool NagiosCommand::readPage(QNetworkReply *reply, QString *page)
{
    if (const QString failure = deliveryFailure(reply, maxAnswerBytes); !failure.isEmpty()) {
        finish(Failed, failure);
        return false;
    }
    // Without an HTTP status the attribute is invalid and toInt() gives 0, which ends in the
    // second error branch.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 401) {
        finish(Failed, tr("The server refused the login name or password."));
        return false;
    }
    if (status != 200) {
        finish(Failed, tr("The server answered with the HTTP error %1.").arg(status));
        return false;
    }
    *page = QString::fromUtf8(reply->readAll());
    return true;
}

void NagiosCommand::formReceived(QNetworkReply *reply, const QString &page)
{
    const QString formId = CommandForm::formId(page);
    if (formId.isEmpty()) {
        // cmd.cgi refuses some requests on the form already.
        const CommandForm::Answer answer = CommandForm::parseAnswer(page);
        if (answer.outcome == CommandForm::Answer::Refused)
            finish(Refused, answer.nagiosError);
        else
            finish(Failed, tr("The server's answer is not a page of Nagios's cmd.cgi."));
        return;
    }
    const QByteArray body = CommandForm::postBody(m_kind, m_target, m_options, m_author, formId,
                                                  CommandForm::formStartTime(page));
    // An empty body is taken to mean that the form's start time could not be used; nothing has
    // been posted by then.
    if (body.isEmpty()) {
        finish(Failed, tr("The time on the server's command form is in a format this program does not know."));
        return;
    }

    QNetworkRequest request
        = ServerRequest::make(m_config, ServerRequest::url(m_config, CommandForm::postPath(m_config)));
    request.setTransferTimeout(transferTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // The cookie goes back whatever path the server gave it.
    const auto cookies = reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
    for (const QNetworkCookie &cookie : cookies) {
        if (cookie.name() == formCookieName) {
            // Manual keeps the manager from adding cookies out of its own jar, so the request
            // carries just the header set below. If the answer set no cookie of that name, the
            // jar's normal handling stays in force.
            request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
            request.setHeader(QNetworkRequest::CookieHeader,
                              QVariant::fromValue(QList<QNetworkCookie>{QNetworkCookie(cookie.name(), cookie.value())}));
        }
    }
    postReply = http->post(request, body);
    ServerRequest::capBody(postReply, maxAnswerBytes);
}

void NagiosCommand::finish(Outcome outcome, const QString &text)
{
    // Settling comes before the aborts: they re-enter processFinished(), which must find the
    // command no longer running.
    if (!settle(outcome, text))
        return;
    qCDebug(lcActions) << "Command for profile" << m_config.ProfileName << "ended:" << outcome;
    // exchange() empties the member before abort() runs, so code reached from the abort finds no
    // pointer to this reply.
    if (formReply)
        std::exchange(formReply, nullptr)->abort();
    if (postReply)
        std::exchange(postReply, nullptr)->abort();
    emit finished();
}
