#include "ServerSession.h"

#include "HostFilter.h"
#include "ProgramVersion.h"
#include "StatusPageScanner.h"
#include "StatusPatterns.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>

Q_LOGGING_CATEGORY(lcPolling, "vigitray.polling")

int ServerSession::activeSessionsCount = 0;
int ServerSession::failedSessionsCount = 0;

namespace {

const char requestIdProperty[] = "vigitrayRequestId";
const char tooLargeProperty[] = "vigitrayTooLarge";

// The request failed below HTTP: no answer, or a connection lost or a proxy
// refusing after the answer began. Other errors of the manager stand for an
// HTTP status code, which the session reads itself.
bool isTransportError(QNetworkReply::NetworkError error, bool answered)
{
    if (error == QNetworkReply::NoError)
        return false;
    return !answered || error < QNetworkReply::ContentAccessDenied;
}

// The body as text, up to its first NUL byte.
QString pageText(QByteArray body)
{
    const qsizetype nul = body.indexOf('\0');
    if (nul >= 0)
        body.truncate(nul);
    return QString::fromUtf8(body);
}

} // namespace

ServerSession::ServerSession(const ServerConfig &config, bool autoStart)
    : m_config(config)
{
    if (autoStart && m_config.ProfileEnabled && m_config.ConfigValid)
        start();
}

ServerSession::~ServerSession()
{
    setFailed(false);
    stop();
}

void ServerSession::start()
{
    if (running) {
        if (!pollTimer.isActive()) {
            // Resuming after a fatal error: the next poll comes one period later.
            authErrorReported = false;
            hostsFirstPass = true;
            srvcsFirstPass = true;
            timerStart();
        } else {
            qCDebug(lcPolling) << "Session" << m_config.ProfileName << "already running.";
        }
        return;
    }
    if (!m_config.ConfigValid) {
        qCDebug(lcPolling) << "Can't start session for" << m_config.ProfileName
                           << "- configuration is invalid.";
        return;
    }

    running = true;
    srvcsFirstPass = true;
    hostsFirstPass = true;
    ++activeSessionsCount;
    qCDebug(lcPolling) << "START session for" << m_config.ProfileName;

    // A child, so that a manager whose deletion is still pending goes with
    // the session; stop() only schedules its deletion because it may be
    // called from within one of the manager's own signals.
    http = new QNetworkAccessManager(this);
    connect(http, &QNetworkAccessManager::finished, this, &ServerSession::processHttpFinished);
    connect(http, &QNetworkAccessManager::sslErrors, this, &ServerSession::processSslErrors);
    connect(&pollTimer, &QTimer::timeout, this, &ServerSession::processTimer);

    httpGetInfo();
    timerStart();
}

void ServerSession::stop()
{
    if (!running) {
        qCDebug(lcPolling) << "Session" << m_config.ProfileName << "already stopped";
        return;
    }
    qCDebug(lcPolling) << "STOP session for" << m_config.ProfileName;
    connectingSeconds = 0;
    running = false;
    authErrorReported = false;
    --activeSessionsCount;

    disconnect(http, nullptr, this, nullptr);
    disconnect(&pollTimer, &QTimer::timeout, this, &ServerSession::processTimer);
    pollTimer.stop();
    abortRequests();
    http->deleteLater();
    http = nullptr;
}

void ServerSession::restart()
{
    if (running)
        stop();
    start();
}

void ServerSession::timerStart()
{
    pollTimer.start(m_config.RequestPeriod * 1000);
}

void ServerSession::processTimer()
{
    pollTimer.setInterval(m_config.RequestPeriod * 1000);
    httpGetInfo();
}

void ServerSession::httpGetInfo()
{
    if (!http)
        return;

    if (currentReply || !queuedRequests.isEmpty()) {
        // The previous poll has not been answered yet. Requests are never
        // stacked behind it; after 30 s it is given up with an error and a
        // fresh poll takes its place, so a connection that hangs for good
        // does not hang the session with it.
        connectingSeconds += m_config.RequestPeriod;
        if (connectingSeconds <= 29)
            return;
        connectingSeconds = 0;
        abortRequests();
        const QPointer<ServerSession> alive(this);
        processError(tr("HTTP error ocurred: connection is timed out.\nMonitoring for this profile is impossible."),
                     false);
        if (!alive || !http)
            return;
    }

    connectingSeconds = 0;
    if (m_config.UseHTTPS) {
        // Every poll over TLS starts on a connection of its own. The manager
        // keeps one TLS context per server for as long as it keeps the
        // connection, and adds to it every TLS 1.3 session ticket of every
        // reconnection; servers close idle connections between polls, so
        // that is some kilobytes more each poll for as long as tickets live.
        http->clearConnectionCache();
    }
    if (m_config.EnableHostsMonitoring)
        queuedRequests.append(HostsRequest);
    if (m_config.EnableSrvcsMonitoring)
        queuedRequests.append(ServicesRequest);
    sendNextRequest();
}

void ServerSession::sendNextRequest()
{
    if (!http || currentReply || queuedRequests.isEmpty())
        return;
    const RequestKind kind = queuedRequests.takeFirst();
    const QString path = kind == HostsRequest ? StatusPatterns::hostsRequestPath(m_config)
                                              : StatusPatterns::servicesRequestPath(m_config);

    QUrl url;
    url.setScheme(QLatin1String(m_config.UseHTTPS ? "https" : "http"));
    url.setHost(m_config.ServerAddress);
    // Not a number, or out of range: the scheme's own port.
    const quint16 port = m_config.ServerPort.toUShort();
    if (port != 0)
        url.setPort(port);
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    url.setPath(path.left(query), QUrl::TolerantMode);
    if (query >= 0)
        url.setQuery(path.mid(query + 1), QUrl::TolerantMode);

    QNetworkRequest request(url);
    // A redirect is an answer other than 200, as Nagios never sends one for
    // its status pages; following it would read some other page.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // HTTP/1.1 only. Qt's HTTP/2 gives up a request with "Server stopped
    // accepting new streams" when the server has just ended the idle
    // connection, and a status page gains nothing from it.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    ProgramVersion::identify(request);
    if (m_config.UseHTTPAuth) {
        // Sent up front: one round trip, and the manager caches nothing.
        const QByteArray credentials = (m_config.Login + QLatin1Char(':') + m_config.Password).toUtf8();
        request.setRawHeader("Authorization", "Basic " + credentials.toBase64());
    }
    if (m_config.UseHTTPS) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        if (!m_config.DenySSLCert)
            ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        request.setSslConfiguration(ssl);
    }

    if (++lastRequestId <= 0)
        lastRequestId = 1;
    if (kind == HostsRequest)
        hostsRequestId = lastRequestId;
    else
        srvcsRequestId = lastRequestId;
    currentReply = http->get(request);
    currentReply->setProperty(requestIdProperty, lastRequestId);
    // A page far beyond any real status page (or a body that never ends)
    // would only eat memory: give it up as an error.
    QNetworkReply *reply = currentReply;
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > maxPageBytes && !reply->property(tooLargeProperty).toBool()) {
            reply->setProperty(tooLargeProperty, true);
            reply->abort();
        }
    });
}

void ServerSession::abortRequests()
{
    queuedRequests.clear();
    if (QNetworkReply *reply = std::exchange(currentReply, nullptr))
        reply->abort();
}

void ServerSession::processHttpFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    // Only the reply in flight counts; one that was aborted, or that belongs
    // to a poll given up on, is ignored.
    if (reply != currentReply)
        return;
    currentReply = nullptr;

    const QPointer<ServerSession> alive(this);
    processReply(reply);
    // Receivers of the signals above may have stopped or deleted the session.
    if (alive)
        sendNextRequest();
}

void ServerSession::processReply(QNetworkReply *reply)
{
    const int id = reply->property(requestIdProperty).toInt();
    if ((id == hostsRequestId || id == srvcsRequestId) && reply->property(tooLargeProperty).toBool()) {
        queuedRequests.clear();
        processError(tr("HTTP error ocurred: the server's page is larger than 256 MiB.\n"
                        "Monitoring for this profile is impossible."),
                     false);
        return;
    }

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int statusCode = statusAttribute.toInt();
    bool hosts;
    if (id == hostsRequestId) {
        if (!m_config.EnableHostsMonitoring)
            return;
        hostsPage = pageText(reply->readAll());
        hosts = true;
    } else if (id == srvcsRequestId) {
        if (!m_config.EnableSrvcsMonitoring)
            return;
        srvcsPage = pageText(reply->readAll());
        hosts = false;
    } else {
        return;
    }

    const QNetworkReply::NetworkError error = reply->error();
    if (isTransportError(error, statusAttribute.isValid())) {
        // A connection that failed takes the rest of its poll with it.
        queuedRequests.clear();
        handleTransportError(reply);
        return;
    }
    if (statusCode == 401 || error == QNetworkReply::AuthenticationRequiredError) {
        handleAuthenticationError();
        return;
    }
    if (statusCode != 200) {
        qCDebug(lcPolling) << "HTTP code:" << statusCode;
        processError(tr("HTTP error ocurred: server '") + m_config.ServerAddress
                         + tr("' return error ") + QString::number(statusCode) + QLatin1Char('\n')
                         + tr("Monitoring for this profile is impossible."),
                     false);
        return;
    }

    if (!connectionOk || (hostsFirstPass && srvcsFirstPass)) {
        const QPointer<ServerSession> alive(this);
        connectionEstablished();
        if (!alive || !running)
            return;
    }
    if (hosts) {
        if (hostsPage.isEmpty())
            qCDebug(lcPolling) << "Empty data from hosts!";
        else
            processHostsPage();
    } else {
        if (srvcsPage.isEmpty())
            qCDebug(lcPolling) << "Empty data from services!";
        else
            processSrvcsPage();
    }
}

void ServerSession::handleTransportError(QNetworkReply *reply)
{
    switch (reply->error()) {
    case QNetworkReply::OperationCanceledError:
        // Aborted by the session itself.
        break;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProtocolFailure: // a malformed header or length
    case QNetworkReply::ProxyAuthenticationRequiredError:
        processError(tr("During the execution of the query\nan error occurred:\n")
                         + QLatin1Char('\'') + reply->errorString() + QLatin1Char('\''),
                     false);
        break;
    default:
        processError(tr("HTTP error ocurred: unidentified error.\nMonitoring for this profile is impossible."),
                     false);
        break;
    }
}

void ServerSession::handleAuthenticationError()
{
    if (authErrorReported)
        return;
    const QPointer<ServerSession> alive(this);
    authErrorReported = true;
    processError(tr("HTTP error ocurred: invalid password or username.\nMonitoring for this profile is impossible."),
                 true);
    if (alive)
        authErrorReported = false;
}

void ServerSession::processSslErrors(QNetworkReply *reply, const QList<QSslError> &sslErrorsList)
{
    if (!m_config.DenySSLCert) {
        reply->ignoreSslErrors();
        return;
    }
    if (reply != currentReply)
        return;
    abortRequests();

    QString list;
    for (int i = 0; i < sslErrorsList.size(); ++i) {
        list += QString::number(i + 1) + QLatin1String(") ") + sslErrorsList.at(i).errorString()
              + QLatin1Char('\n');
    }
    processError(tr("Server certificate ") + m_config.ServerAddress + QLatin1Char(':')
                     + m_config.ServerPort + tr(" contains the following errors:\n") + list
                     + tr("On the tab \"Misc\" in configuration window, you can allow SSL certificates which contain errors.\n"),
                 true);
}

QString ServerSession::messagePrefix() const
{
    if (activeSessionsCount > 1)
        return tr("Profile '") + m_config.ProfileName + QLatin1String("'\n");
    return QString();
}

void ServerSession::processError(const QString &text, bool fatal)
{
    if (httpErrorsCount <= 2 && !fatal) {
        qCDebug(lcPolling) << "Inc httpErrorsCount";
        ++httpErrorsCount;
        return;
    }
    qCDebug(lcPolling) << "Processing error";
    setFailed(true);
    if (fatal) {
        // Suspended: still running, but nothing is polled until start().
        pollTimer.stop();
        abortRequests();
    }
    // Whatever is still wrong is announced again once the server answers.
    knownProblems.clear();

    InfoMessageType kind = FatalErrorMessage;
    if (!fatal) {
        if (!connectionOk)
            return;
        kind = ErrorMessage;
    }
    connectionOk = false;
    emit sendInformation(messagePrefix() + text, kind);
}

void ServerSession::connectionEstablished()
{
    connectionOk = true;
    httpErrorsCount = 0;
    setFailed(false);
    emit sendInformation(messagePrefix() + tr("Connection with the server is established."),
                         InfoMessage);
}

void ServerSession::setFailed(bool on)
{
    if (on && !failed) {
        failed = true;
        ++failedSessionsCount;
    } else if (!on && failed) {
        failed = false;
        --failedSessionsCount;
    }
}

void ServerSession::setConfig(const ServerConfig &config)
{
    if (running)
        stop();
    const bool sameServer = config.ProfileEnabled && config.ServerAddress == m_config.ServerAddress
        && config.ServerPort == m_config.ServerPort
        && config.UserDefNagiosExecDir == m_config.UserDefNagiosExecDir;
    if (!sameServer)
        knownProblems.clear();
    setFailed(false);
    authErrorReported = false;
    connectionOk = true;
    m_config = config;
    if (!m_config.EnableHostsMonitoring)
        knownProblems.removeType(ProblemTracker::Host);
    if (!m_config.EnableSrvcsMonitoring)
        knownProblems.removeType(ProblemTracker::Service);
    if (m_config.ProfileEnabled)
        start();
}

void ServerSession::processHostsPage()
{
    const QList<ScannedLine> lines = StatusPageScanner::forHosts(m_config).scan(hostsPage);
    const QList<NagiosObjectInfo> news = knownProblems.hostsPass(lines, m_config);
    const bool firstPass = std::exchange(hostsFirstPass, false);
    if (!news.isEmpty() || firstPass)
        emit newDataAvailable(news);
}

void ServerSession::processSrvcsPage()
{
    const QList<ScannedLine> lines = StatusPageScanner::forServices(m_config).scan(srvcsPage);
    const QList<NagiosObjectInfo> news = knownProblems.servicesPass(lines, m_config);
    const bool firstPass = std::exchange(srvcsFirstPass, false);
    if (!news.isEmpty() || firstPass)
        emit newDataAvailable(news);
}

bool ServerSession::isHostListed(const QString &name) const
{
    return HostFilter(m_config).isHostListed(name);
}

int ServerSession::problemHostsCount() const
{
    return knownProblems.count(ProblemTracker::Host);
}

int ServerSession::problemServicesCount() const
{
    return knownProblems.count(ProblemTracker::Service);
}

QList<NagiosObjectInfo> ServerSession::problemHosts() const
{
    return knownProblems.sortedByName(ProblemTracker::Host);
}

QList<NagiosObjectInfo> ServerSession::problemServices() const
{
    return knownProblems.sortedByName(ProblemTracker::Service);
}
