#include "ServerRequest.h"

#include "ProgramVersion.h"

#include "ServerConfig.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

namespace ServerRequest {

namespace {

const char tooLargeProperty[] = "vigitrayTooLarge";

// The texts were first written for the polling session and are translated
// under its name.
struct SessionTexts
{
    Q_DECLARE_TR_FUNCTIONS(ServerSession)
};

} // namespace

QUrl url(const ServerConfig &config, const QString &pathAndQuery)
{
    QUrl url;
    url.setScheme(QLatin1String(config.UseHTTPS ? "https" : "http"));
    url.setHost(config.ServerAddress);
    // Not a number, or out of range: the scheme's own port.
    const quint16 port = config.ServerPort.toUShort();
    if (port != 0)
        url.setPort(port);
    const qsizetype query = pathAndQuery.indexOf(QLatin1Char('?'));
    url.setPath(pathAndQuery.left(query), QUrl::TolerantMode);
    if (query >= 0)
        url.setQuery(pathAndQuery.mid(query + 1), QUrl::TolerantMode);
    return url;
}

QNetworkRequest make(const ServerConfig &config, const QUrl &url)
{
    QNetworkRequest request(url);
    // A redirect is an answer other than 200, as Nagios never sends one for
    // its CGIs; following it would read some other page.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // HTTP/1.1 only. Qt's HTTP/2 gives up a request with "Server stopped
    // accepting new streams" when the server has just ended the idle
    // connection, and a CGI page gains nothing from it.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    ProgramVersion::identify(request);
    if (config.UseHTTPAuth && config.UseBearerToken && config.isAlertmanager()) {
        // The password slot holds the token an authenticating proxy wants.
        request.setRawHeader("Authorization", "Bearer " + config.Password.toUtf8());
    } else if (config.UseHTTPAuth) {
        // Sent up front: one round trip, and the manager caches nothing.
        const QByteArray credentials = (config.Login + QLatin1Char(':') + config.Password).toUtf8();
        request.setRawHeader("Authorization", "Basic " + credentials.toBase64());
    }
    if (config.UseHTTPS) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        if (!config.DenySSLCert) {
            ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        } else if (!config.CACertificate.isEmpty()) {
            // Only this CA, not the system's: a server with its own CA (as
            // Icinga 2 has) must chain to it. An unreadable file trusts nothing.
            ssl.setCaCertificates(QSslCertificate::fromPath(config.CACertificate, QSsl::Pem,
                                                            QSslCertificate::PatternSyntax::FixedString));
        }
        request.setSslConfiguration(ssl);
    }
    return request;
}

void capBody(QNetworkReply *reply, qint64 maxBytes)
{
    // A page far beyond any real CGI page (or a body that never ends) would
    // only eat memory: give it up as an error.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64) {
        if (received > maxBytes && !tooLarge(reply))
            giveUpTooLarge(reply);
    });
}

void giveUpTooLarge(QNetworkReply *reply)
{
    reply->setProperty(tooLargeProperty, true);
    reply->abort();
}

void boundReadBuffer(QNetworkReply *reply)
{
    reply->setReadBufferSize(readBufferBytes);
}

bool tooLarge(const QNetworkReply *reply)
{
    return reply->property(tooLargeProperty).toBool();
}

bool isTransportError(const QNetworkReply *reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError)
        return false;
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    return !answered || error < QNetworkReply::ContentAccessDenied;
}

QString queryErrorText(const QString &reason)
{
    return SessionTexts::tr("During the execution of the query\nan error occurred:\n") + QLatin1Char('\'')
        + reason + QLatin1Char('\'');
}

QString certificateErrorsText(const ServerConfig &config, const QList<QSslError> &errors)
{
    QString list;
    for (int i = 0; i < errors.size(); ++i)
        list += QString::number(i + 1) + QLatin1String(") ") + errors.at(i).errorString() + QLatin1Char('\n');
    return SessionTexts::tr("Server certificate ") + config.ServerAddress + QLatin1Char(':') + config.ServerPort
        + SessionTexts::tr(" contains the following errors:\n") + list
        + SessionTexts::tr(
            "On the tab \"Misc\" in configuration window, you can allow SSL certificates which contain errors.\n");
}

} // namespace ServerRequest
