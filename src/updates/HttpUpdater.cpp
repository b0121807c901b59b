#include "HttpUpdater.h"

#include "ProgramVersion.h"
#include "UpdateInfo.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

Q_LOGGING_CATEGORY(lcUpdater, "vigitray.updater")

namespace {

// The real file is a few dozen bytes; a server that sends more than this is
// not sending the version file.
constexpr qint64 maxBodySize = 64 * 1024;
// A server that accepts the connection and never answers would otherwise
// keep the menu command disabled until the program ends.
constexpr int transferTimeoutMs = 60000;

bool serverOverridden = false;
QString overrideHost;
quint16 overridePort = 0;

} // namespace

HttpUpdater::HttpUpdater(const QString &host, quint16 port, const QString &path, const QString &fileName,
                         bool checkNow, bool useSsl, bool verifyPeer)
    : useSsl(useSsl)
    , verifyPeer(verifyPeer)
    , host(host)
    , port(port)
    , path(path)
    , fileName(fileName)
{
    if (checkNow)
        check();
}

HttpUpdater::~HttpUpdater()
{
    // Not inside a signal of the client here, so it can go at once.
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        delete reply;
        reply = nullptr;
    }
    delete http;
    http = nullptr;
}

void HttpUpdater::overrideServerForTests(const QString &host, quint16 port)
{
    serverOverridden = true;
    overrideHost = host;
    overridePort = port;
}

void HttpUpdater::clearServerOverride()
{
    serverOverridden = false;
    overrideHost.clear();
    overridePort = 0;
}

void HttpUpdater::check()
{
    if (isChecking())
        return;

    const QString serverHost = serverOverridden ? overrideHost : host;
    const quint16 serverPort = serverOverridden ? overridePort : port;

    if (serverHost.isEmpty() || path.isEmpty()) {
        error = true;
        m_errorString = tr("Invalid server address or path to update information.");
        m_versionString.clear();
        m_versionNumber = 0;
        m_downloadLink.clear();
        emit checkUpdateFinished();
        return;
    }

    QUrl url;
    url.setScheme(useSsl ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(serverHost);
    url.setPort(serverPort);
    url.setPath(path + fileName);

    QNetworkRequest request(url);
    // A redirect is reported like any other status that is not 200.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    ProgramVersion::identify(request);

    http = new QNetworkAccessManager;
    bodyTooLarge = false;
    reply = http->get(request);
    connect(reply, &QNetworkReply::finished, this,
            [this] { checkFinished(reply->error() != QNetworkReply::NoError); });
    connect(reply, &QIODevice::readyRead, this, [this] {
        if (reply->bytesAvailable() > maxBodySize) {
            bodyTooLarge = true;
            reply->abort();
        }
    });
    if (useSsl && !verifyPeer)
        connect(reply, &QNetworkReply::sslErrors, reply, [r = reply] { r->ignoreSslErrors(); });
}

void HttpUpdater::checkFinished(bool failed)
{
    error = failed;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.isValid() ? status.toInt() : 0;

    if (bodyTooLarge) {
        error = true;
        m_errorString = tr("Can't parse information about updates location.");
        qCDebug(lcUpdater) << "Invalid update info";
    } else if (code != 0 && code != 200) {
        // An answer came, just not the file (this includes 4xx and 5xx, which
        // the client also reports as errors).
        error = true;
        m_errorString = tr("Can't get information about updates location. Server return HTTP code: ")
            + QString::number(code);
    } else if (error) {
        m_errorString = reply->errorString();
    } else {
        const UpdateInfo info = UpdateInfo::parse(reply->readAll());
        if (info.ok) {
            m_versionString = info.versionString;
            m_versionNumber = info.versionNumber;
            m_downloadLink = info.downloadLink;
            m_errorString.clear();
        } else {
            error = true;
            m_errorString = tr("Can't parse information about updates location.");
            qCDebug(lcUpdater) << "Invalid update info";
        }
    }
    if (error) {
        m_versionString.clear();
        m_versionNumber = 0;
        m_downloadLink.clear();
    }
    finish();
}

void HttpUpdater::finish()
{
    // We are inside the reply's own signal: the reply and its manager (which
    // holds the socket) may only go once control is back in the event loop.
    reply->disconnect(this);
    reply->close();
    reply->deleteLater();
    reply = nullptr;
    http->deleteLater();
    http = nullptr;
    emit checkUpdateFinished();
}
