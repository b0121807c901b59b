/*
 * Holds what senders share: an outcome that can be set once, the handling of certificate errors,
 * and the wording for replies that did not arrive whole.
 */
#include "CommandSender.h"

#include "ServerConfig.h"
#include "ServerRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslError>

CommandSender::CommandSender(QObject *parent)
    : QObject(parent)
{
}

bool CommandSender::settle(Outcome outcome, const QString &text)
{
    // The first outcome stands; a later reply or error cannot overwrite it or its text.
    if (m_outcome != Running)
        return false;
    m_outcome = outcome;
    m_errorText = text;
    return true;
}

void CommandSender::watchCertificates(QNetworkAccessManager *http, const ServerConfig &config)
{
    connect(http, &QNetworkAccessManager::sslErrors, this,
            [this, config](QNetworkReply *reply, const QList<QSslError> &errors) {
                if (!config.DenySSLCert) {
                    reply->ignoreSslErrors();
                    return;
                }
                // Settled before the abort, because abort() makes the reply finish with an error
                // of its own, which would otherwise hide the certificate text.
                finish(Failed, ServerRequest::certificateErrorsText(config, errors));
                reply->abort();
            });
}

QString CommandSender::deliveryFailure(QNetworkReply *reply, qint64 maxBytes)
{
    // Size is tested first, so a reply that is both too large and broken off is reported as too
    // large.
    if (ServerRequest::tooLarge(reply))
        return tr("The server's answer is larger than %1 MiB.").arg(maxBytes / (1024 * 1024));
    if (ServerRequest::isTransportError(reply))
        return ServerRequest::queryErrorText(reply->errorString());
    return QString();
}
