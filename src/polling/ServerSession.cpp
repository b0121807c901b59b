#include "ServerSession.h"

#include "HostFilter.h"
#include "ServerRequest.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <limits>

Q_LOGGING_CATEGORY(lcPolling, "vigitray.polling")

qint64 ServerSession::maxPageBytes = qint64(256) * 1024 * 1024;
int ServerSession::activeSessionsCount = 0;
int ServerSession::failedSessionsCount = 0;

namespace {

const char requestIdProperty[] = "vigitrayRequestId";

// The longest wait before a dropped stream is opened again.
constexpr int maxStreamWaitSeconds = 60;
// How long a stream may wait for the server's answer to its request.
constexpr int streamAnswerTimeoutMs = 15000;
// How long after a drop the server is given to settle before the stream is
// opened once more (see openStream).
constexpr int streamSettleMs = 20000;
// While the server gives no answer, a stream is tried at least this often,
// so that its return is seen long before the next poll is due.
constexpr int streamWaitWhileUnansweredSeconds = 5;
// Polls after a server with a stream is back from an outage, and how far apart.
constexpr int settlePollCount = 4;
constexpr int settlePollSeconds = 5;
// The longest a stream may stay silent while nothing is known of the
// server's pace of checks.
constexpr qint64 unknownBeatSilenceMs = 10 * 60 * 1000;

const char timedOutProperty[] = "vigitrayTimedOut";

} // namespace

ServerSession::ServerSession(const ServerConfig &config, bool autoStart)
    : m_config(config)
    , source(ProblemSource::create(config))
{
    streamTimer.setSingleShot(true);
    connect(&streamTimer, &QTimer::timeout, this, &ServerSession::openStream);
    streamSilence.setSingleShot(true);
    connect(&streamSilence, &QTimer::timeout, this, &ServerSession::streamWentSilent);
    requestTimer.setSingleShot(true);
    connect(&requestTimer, &QTimer::timeout, this, &ServerSession::requestTimedOut);
    waitingTimer.setSingleShot(true);
    waitingTimer.setInterval(waitingNoticeSeconds * 1000);
    connect(&waitingTimer, &QTimer::timeout, this, [this] {
        waitingShown = true;
        emit problemsUpdated();
    });
    failTimer.setSingleShot(true);
    // What the user is told of a server that does not answer comes at the
    // second it is due, not up to 5 % later as coarse timers allow.
    for (QTimer *timer : {&failTimer, &waitingTimer, &requestTimer})
        timer->setTimerType(Qt::PreciseTimer);
    connect(&failTimer, &QTimer::timeout, this, &ServerSession::failureTimeReached);
    retry.setLimits(m_config.RequestPeriod, m_config.FailAfterSeconds);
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
            openStream();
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
    streamWaitSeconds = 1;
    openStream();
}

void ServerSession::stop()
{
    if (!running) {
        qCDebug(lcPolling) << "Session" << m_config.ProfileName << "already stopped";
        return;
    }
    qCDebug(lcPolling) << "STOP session for" << m_config.ProfileName;
    running = false;
    settlePolls = 0;
    authErrorReported = false;
    --activeSessionsCount;

    disconnect(http, nullptr, this, nullptr);
    disconnect(&pollTimer, &QTimer::timeout, this, &ServerSession::processTimer);
    pollTimer.stop();
    failTimer.stop();
    abortRequests();
    http->deleteLater();
    http = nullptr;
    closeStream();
}

void ServerSession::pollNow()
{
    if (!running || !pollTimer.isActive())
        return;
    // A request sent before the machine slept will never be answered; it is
    // let go without counting as an error.
    abortRequests();
    retry.dropUnanswered();
    if (!retry.unansweredSince().isValid())
        failTimer.stop();
    pollTimer.start(m_config.RequestPeriod * 1000);
    httpGetInfo();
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
    const bool settling = settlePolls > 0;
    if (settling)
        --settlePolls;
    pollTimer.setInterval(settling ? settlePollSeconds * 1000 : m_config.RequestPeriod * 1000);
    httpGetInfo();
}

void ServerSession::httpGetInfo()
{
    if (!http)
        return;

    // The previous poll has not been answered yet: requests are never
    // stacked behind it. It is given up once nothing has come for
    // RequestTimeout seconds (requestTimedOut), and a retry follows soon.
    if (currentReply || !queuedRequests.isEmpty())
        return;

    if (m_config.UseHTTPS) {
        // Every poll over TLS starts on a connection of its own. The manager
        // keeps one TLS context per server for as long as it keeps the
        // connection, and adds to it every TLS 1.3 session ticket of every
        // reconnection; servers close idle connections between polls, so
        // that is some kilobytes more each poll for as long as tickets live.
        http->clearConnectionCache();
    }
    ++pollSerial;
    queuePoll();
    sendNextRequest();
}

void ServerSession::queuePoll()
{
    const QList<ProblemSource::Request> requests = source->pollRequests(m_config);
    for (const ProblemSource::Request &request : requests) {
        if (request.part == ProblemSource::Hosts ? m_config.EnableHostsMonitoring : m_config.EnableSrvcsMonitoring)
            queuedRequests.append(request);
    }
}

void ServerSession::sendNextRequest()
{
    if (!http || currentReply || queuedRequests.isEmpty())
        return;
    const ProblemSource::Request next = queuedRequests.takeFirst();
    QNetworkRequest request = ServerRequest::make(m_config, ServerRequest::url(m_config, next.pathAndQuery));
    for (const auto &header : next.headers)
        request.setRawHeader(header.first, header.second);

    if (++lastRequestId <= 0)
        lastRequestId = 1;
    if (next.part == ProblemSource::Hosts)
        hostsRequestId = lastRequestId;
    else
        srvcsRequestId = lastRequestId;
    currentReply = next.method == "GET" && next.body.isEmpty()
        ? http->get(request)
        : http->sendCustomRequest(request, next.method, next.body);
    currentReply->setProperty(requestIdProperty, lastRequestId);
    // The body is taken as it comes, into currentBody, where the cap counts it.
    ServerRequest::boundReadBuffer(currentReply);
    currentBody.clear();
    currentBodyBytes = 0;
    QNetworkReply *reply = currentReply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { drainReply(reply); });

    const QDateTime now = QDateTime::currentDateTime();
    retry.requestSent(now);
    if (!failed && !failTimer.isActive())
        armFailTimer(now);
    requestTimer.start(qMax(1, m_config.RequestTimeout) * 1000);
    waitingTimer.start();
}

void ServerSession::drainReply(QNetworkReply *reply)
{
    if (reply != currentReply)
        return;
    // Something came: the request is not hanging.
    requestTimer.start();
    const QByteArray bytes = reply->readAll();
    currentBodyBytes += bytes.size();
    if (currentBodyBytes > maxPageBytes) {
        // A page far beyond any real status page, or a body that never
        // ends: given up as an error before it eats the memory.
        currentBody.clear();
        currentBodyBytes = 0;
        ServerRequest::giveUpTooLarge(reply);
        return;
    }
    if (!bytes.isEmpty())
        currentBody.append(bytes);
}

QByteArray ServerSession::takeBody(QNetworkReply *reply)
{
    // What is left is at most the read buffer.
    const QByteArray rest = reply->readAll();
    QByteArray body;
    body.reserve(currentBodyBytes + rest.size());
    for (const QByteArray &part : std::as_const(currentBody))
        body += part;
    body += rest;
    currentBody.clear();
    currentBodyBytes = 0;
    return body;
}

void ServerSession::requestTimedOut()
{
    if (!currentReply)
        return;
    qCDebug(lcPolling) << "No answer for" << m_config.RequestTimeout << "s from" << m_config.ProfileName;
    currentReply->setProperty(timedOutProperty, true);
    currentReply->abort();
}

void ServerSession::abortRequests()
{
    queuedRequests.clear();
    requestTimer.stop();
    waitingTimer.stop();
    currentBody.clear();
    currentBodyBytes = 0;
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
    requestTimer.stop();
    waitingTimer.stop();
    const bool waited = std::exchange(waitingShown, false);

    const QPointer<ServerSession> alive(this);
    processReply(reply);
    if (alive && waited)
        emit problemsUpdated();
    // Receivers of the signals above may have stopped or deleted the session.
    if (!alive)
        return;
    sendNextRequest();
    if (alive && !currentReply && queuedRequests.isEmpty())
        emit pollFinished();
}

void ServerSession::processReply(QNetworkReply *reply)
{
    const int id = reply->property(requestIdProperty).toInt();
    if (id != hostsRequestId && id != srvcsRequestId)
        return;
    if (ServerRequest::tooLarge(reply)) {
        queuedRequests.clear();
        processError(tr("HTTP error ocurred: the server's page is larger than %1 MiB.\n"
                        "Monitoring for this profile is impossible.")
                         .arg(maxPageBytes / (1024 * 1024)),
                     false);
        return;
    }
    if (reply->property(timedOutProperty).toBool()) {
        queuedRequests.clear();
        processError(timedOutText(),
                     false);
        return;
    }

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int statusCode = statusAttribute.toInt();
    bool hosts;
    if (id == hostsRequestId) {
        if (!m_config.EnableHostsMonitoring)
            return;
        hosts = true;
    } else if (id == srvcsRequestId) {
        if (!m_config.EnableSrvcsMonitoring)
            return;
        hosts = false;
    } else {
        return;
    }
    const QByteArray body = takeBody(reply);

    const QNetworkReply::NetworkError error = reply->error();
    if (ServerRequest::isTransportError(reply)) {
        // A connection that failed takes the rest of its poll with it.
        queuedRequests.clear();
        handleTransportError(reply);
        return;
    }
    if (statusCode == 401 || error == QNetworkReply::AuthenticationRequiredError) {
        handleAuthenticationError();
        return;
    }
    const ProblemSource::Reading reading = source->read(hosts ? ProblemSource::Hosts : ProblemSource::Services,
                                                        statusCode, body, m_config);
    switch (reading.verdict) {
    case ProblemSource::Reading::Requeue:
        // The whole poll again, as the source now asks it.
        queuedRequests.clear();
        queuePoll();
        if (!reading.text.isEmpty())
            emit sendInformation(messagePrefix() + reading.text, InfoMessage);
        return;
    case ProblemSource::Reading::HttpError:
        qCDebug(lcPolling) << "HTTP code:" << statusCode;
        processError(tr("HTTP error ocurred: server '") + m_config.ServerAddress
                         + tr("' return error ") + QString::number(statusCode) + QLatin1Char('\n')
                         + tr("Monitoring for this profile is impossible."),
                     false);
        return;
    case ProblemSource::Reading::NotStatus:
        queuedRequests.clear();
        processError(reading.text, false);
        return;
    case ProblemSource::Reading::Records:
    case ProblemSource::Reading::Empty:
        break;
    }
    const bool emptyPage = reading.verdict == ProblemSource::Reading::Empty;
    answerReceived();

    if (!connectionOk || (hostsFirstPass && srvcsFirstPass)) {
        const bool wasDown = !connectionOk;
        const QPointer<ServerSession> alive(this);
        connectionEstablished();
        if (!alive || !running)
            return;
        // The stream may have died with the server unnoticed (a connection
        // that hangs says nothing): a fresh one now that it answers again.
        if (wasDown && !source->streamRequest(m_config).pathAndQuery.isEmpty()) {
            closeStream();
            streamWaitSeconds = 1;
            // Renewed once the server has settled, like any stream after a drop.
            streamAfterDrop = true;
            openStream();
            // A server back from an outage may be one still starting, whose
            // stream says nothing yet: a few quick polls tell meanwhile.
            settlePolls = settlePollCount;
            if (pollTimer.isActive())
                pollTimer.start(settlePollSeconds * 1000);
        }
    }
    if (emptyPage) {
        qCDebug(lcPolling) << (hosts ? "Empty data from hosts!" : "Empty data from services!");
        emit problemsUpdated();
        return;
    }
    const QPointer<ServerSession> alive(this);
    passesFollow = !queuedRequests.isEmpty();
    if (hosts)
        processHostsPage(reading.records);
    else
        processSrvcsPage(reading.records);
    if (alive)
        passesFollow = false;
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
        processError(ServerRequest::queryErrorText(reply->errorString()), false);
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

    processError(ServerRequest::certificateErrorsText(m_config, sslErrorsList), true);
}

QString ServerSession::messagePrefix() const
{
    if (activeSessionsCount > 1)
        return tr("Profile '") + m_config.ProfileName + QLatin1String("'\n");
    return QString();
}

void ServerSession::answerReceived()
{
    lastAnswerAt = QDateTime::currentDateTime();
    retry.answered();
    failTimer.stop();
    lastErrorText.clear();
}

QDateTime ServerSession::noAnswerTime() const
{
    return failed || retry.failedTries() > 0 ? retry.unansweredSince() : QDateTime();
}

QDateTime ServerSession::waitingSince() const
{
    if (failed || !running)
        return QDateTime();
    return (currentReply && waitingShown) || retry.failedTries() > 0 ? retry.unansweredSince() : QDateTime();
}

bool ServerSession::isLive() const
{
    return running && !failed && streamReply && streamWorking;
}

void ServerSession::processError(const QString &text, bool fatal)
{
    lastErrorText = text;
    const QDateTime now = QDateTime::currentDateTime();
    retry.requestSent(now); // a no-op unless no request of this run was sent
    if (failedPollSerial != pollSerial) {
        // The poll's first failed request: one failed try, and the next one soon.
        failedPollSerial = pollSerial;
        retry.tryFailed();
        if (!fatal && running && pollTimer.isActive())
            pollTimer.start(retry.nextDelaySeconds() * 1000);
    }
    // Three failed tries in a row, or no answer for FailAfterSeconds, make
    // the profile failed at once; otherwise the first three errors since
    // the connection was last established are only counted.
    const bool failNow = !failed && retry.isFailedAt(now);
    if (httpErrorsCount <= 2 && !fatal) {
        qCDebug(lcPolling) << "Inc httpErrorsCount";
        ++httpErrorsCount;
        if (!failNow) {
            emit problemsUpdated();
            return;
        }
    }
    enterFailure(text, fatal);
}

void ServerSession::armFailTimer(const QDateTime &now)
{
    const qint64 due = now.msecsTo(retry.failureDue());
    failTimer.start(int(qBound(qint64(0), due, qint64(std::numeric_limits<int>::max()))));
}

void ServerSession::failureTimeReached()
{
    if (!running || failed || !retry.unansweredSince().isValid())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    if (!retry.isFailedAt(now)) {
        armFailTimer(now);
        return;
    }
    qCDebug(lcPolling) << "No status answer for" << m_config.FailAfterSeconds << "s from" << m_config.ProfileName;
    enterFailure(lastErrorText.isEmpty()
                     ? timedOutText()
                     : lastErrorText,
                 false);
}

QString ServerSession::timedOutText()
{
    return tr("HTTP error ocurred: connection is timed out.\nMonitoring for this profile is impossible.");
}

QString ServerSession::failureText(const QString &reason) const
{
    return tr("Profile '%1' failed: no answer from the server since %2.")
               .arg(m_config.ProfileName, retry.unansweredSince().toString(QStringLiteral("hh:mm")))
        + QLatin1Char('\n') + reason;
}

void ServerSession::enterFailure(const QString &text, bool fatal)
{
    qCDebug(lcPolling) << "Processing error";
    failTimer.stop();
    setFailed(true);
    if (fatal) {
        // Suspended: still running, but nothing is polled until start().
        pollTimer.stop();
        abortRequests();
        closeStream();
    }
    // The known problems stay as they were: an outage is no news, and once
    // the server answers again only what really changed meanwhile is told.
    emit problemsUpdated();

    InfoMessageType kind = FatalErrorMessage;
    if (!fatal) {
        if (!connectionOk)
            return;
        kind = ErrorMessage;
    }
    connectionOk = false;
    // The failure names the profile itself, and since when it has no answer.
    emit sendInformation(fatal ? messagePrefix() + text : failureText(text), kind);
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
        && config.ServerPort == m_config.ServerPort && config.ServerType == m_config.ServerType
        && config.UserDefNagiosExecDir == m_config.UserDefNagiosExecDir;
    if (!sameServer) {
        knownProblems.clear();
        lastAnswerAt = QDateTime();
    }
    retry.answered();
    retry.setLimits(config.RequestPeriod, config.FailAfterSeconds);
    failTimer.stop();
    if (!sameServer || !ProblemSource::serves(m_config, config))
        source = ProblemSource::create(config);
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
    emit problemsUpdated();
}

void ServerSession::processHostsPage(const QList<ScannedLine> &lines)
{
    const QList<NagiosObjectInfo> news = knownProblems.hostsPass(lines, m_config);
    const bool firstPass = std::exchange(hostsFirstPass, false);
    // An empty list when only handled marks changed: nothing to announce,
    // but the tool tip's counts are refreshed.
    if (!news.isEmpty() || firstPass || knownProblems.changedQuietly())
        emit newDataAvailable(news);
    emit problemsUpdated();
}

void ServerSession::processSrvcsPage(const QList<ScannedLine> &lines)
{
    const QList<NagiosObjectInfo> news = knownProblems.servicesPass(lines, m_config);
    const bool firstPass = std::exchange(srvcsFirstPass, false);
    if (!news.isEmpty() || firstPass || knownProblems.changedQuietly())
        emit newDataAvailable(news);
    emit problemsUpdated();
}

bool ServerSession::isHostListed(const QString &name) const
{
    return HostFilter(m_config).isHostListed(name);
}

int ServerSession::problemHostsCount() const
{
    return knownProblems.count(ProblemTracker::Host, !m_config.HideHandledProblems);
}

int ServerSession::problemServicesCount() const
{
    return knownProblems.count(ProblemTracker::Service, !m_config.HideHandledProblems);
}

int ServerSession::handledHostsCount() const
{
    return m_config.HideHandledProblems ? 0 : knownProblems.handledCount(ProblemTracker::Host);
}

int ServerSession::handledServicesCount() const
{
    return m_config.HideHandledProblems ? 0 : knownProblems.handledCount(ProblemTracker::Service);
}

QList<NagiosObjectInfo> ServerSession::problemHosts() const
{
    return knownProblems.sortedByName(ProblemTracker::Host, !m_config.HideHandledProblems);
}

QList<NagiosObjectInfo> ServerSession::problemServices() const
{
    return knownProblems.sortedByName(ProblemTracker::Service, !m_config.HideHandledProblems);
}

void ServerSession::openStream()
{
    if (!running || !pollTimer.isActive() || streamReply)
        return;
    const ProblemSource::Request stream = source->streamRequest(m_config);
    if (stream.pathAndQuery.isEmpty())
        return;
    if (!streamHttp) {
        streamHttp = new QNetworkAccessManager(this);
        connect(streamHttp, &QNetworkAccessManager::sslErrors, this,
                [this](QNetworkReply *reply, const QList<QSslError> &) {
                    // The polls tell the user; the stream only waits for better times.
                    if (!m_config.DenySSLCert)
                        reply->ignoreSslErrors();
                    else
                        reply->abort();
                });
    }
    QNetworkRequest request = ServerRequest::make(m_config, ServerRequest::url(m_config, stream.pathAndQuery));
    for (const auto &header : stream.headers)
        request.setRawHeader(header.first, header.second);
    source->resetStream();
    streamReply = streamHttp->sendCustomRequest(request, stream.method, stream.body);
    // Read as it comes; a stream that has brought maxPageBytes is opened afresh.
    ServerRequest::boundReadBuffer(streamReply);
    streamBytes = 0;
    streamWorking = false;
    streamAge.start();
    qCDebug(lcPolling) << "Stream opened for" << m_config.ProfileName;
    QNetworkReply *reply = streamReply;
    connect(reply, &QNetworkReply::metaDataChanged, this, &ServerSession::streamAnswered);
    connect(reply, &QNetworkReply::readyRead, this, &ServerSession::streamDataArrived);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { streamEnded(reply); });
    // A server still starting may take the connection and never answer it;
    // a stream without an answer within this time is given up and opened again.
    QTimer::singleShot(streamAnswerTimeoutMs, reply, [reply] {
        if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            reply->abort();
    });
    // Icinga 2.13 also answers a stream opened while it starts, and then
    // never sends it anything. One opened after a drop is therefore opened
    // once more when the server has surely settled, and a poll then asks
    // for what happened while there was no stream.
    streamGapToFill = std::exchange(streamAfterDrop, false);
    if (streamGapToFill) {
        QTimer::singleShot(streamSettleMs, reply, [this, reply] {
            if (reply != streamReply || reply->error() != QNetworkReply::NoError)
                return;
            closeStream();
            openStream();
            httpGetInfo();
        });
    }
}

void ServerSession::closeStream()
{
    streamTimer.stop();
    streamSilence.stop();
    streamWorking = false;
    if (QNetworkReply *reply = std::exchange(streamReply, nullptr)) {
        reply->disconnect(this);
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
}

void ServerSession::streamEnded(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != streamReply)
        return;
    streamReply = nullptr;
    streamSilence.stop();
    const bool wasWorking = std::exchange(streamWorking, false);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // One that lived a while had been working: start waiting from the
    // beginning again.
    if (streamAge.isValid() && streamAge.elapsed() > maxStreamWaitSeconds * 1000)
        streamWaitSeconds = 1;
    // While the server gives no answer its return is looked for often: the
    // stream tells it long before the next poll would.
    const int wait = retry.unansweredSince().isValid() ? qMin(streamWaitSeconds, streamWaitWhileUnansweredSeconds)
                                                       : streamWaitSeconds;
    qCDebug(lcPolling) << "Stream ended for" << m_config.ProfileName << "with HTTP" << status << reply->error()
                       << "- again in" << wait << "s";
    if (!running || !pollTimer.isActive())
        return;
    streamAfterDrop = true;
    streamTimer.start(wait * 1000);
    streamWaitSeconds = qMin(streamWaitSeconds * 2, maxStreamWaitSeconds);
    // A stream that drops may be the first sign of a server going away: a
    // poll at once tells, and what the stream missed is caught up. So does
    // one that cannot be opened (no answer at all) while the server seemed
    // to answer; while it does not, the retries of the polls are at work.
    const bool unanswered = !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (wasWorking || (unanswered && !retry.unansweredSince().isValid())) {
        const QPointer<ServerSession> alive(this);
        emit problemsUpdated();
        if (alive)
            httpGetInfo();
    }
}

void ServerSession::streamAnswered()
{
    QNetworkReply *reply = streamReply;
    if (!reply || streamWorking
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return;
    streamWorking = true;
    restartSilenceWatch();
    qCDebug(lcPolling) << "Stream answered for" << m_config.ProfileName;
    const QPointer<ServerSession> alive(this);
    emit problemsUpdated();
    // Reopened after a drop: a poll for what happened while there was none.
    if (alive && std::exchange(streamGapToFill, false))
        httpGetInfo();
}

void ServerSession::streamDataArrived()
{
    if (!streamReply)
        return;
    const int status = streamReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray bytes = streamReply->readAll();
    // An error page is no stream; finished() follows and waits.
    if (status != 200)
        return;
    if (!streamWorking)
        streamAnswered();
    if (bytes.isEmpty() || !streamReply)
        return;
    streamBytes += bytes.size();
    lastAnswerAt = QDateTime::currentDateTime();
    const QList<ProblemSource::Update> updates = source->readStream(bytes, m_config);
    // After reading: these very lines may have taught the source its pace.
    restartSilenceWatch();
    const QPointer<ServerSession> alive(this);
    applyUpdates(updates);
    if (alive && streamReply && streamBytes > maxPageBytes) {
        qCDebug(lcPolling) << "Stream of" << m_config.ProfileName << "opened afresh after" << streamBytes << "bytes";
        closeStream();
        openStream();
    }
}

void ServerSession::restartSilenceWatch()
{
    const qint64 limit = source->streamSilenceLimitMs(unknownBeatSilenceMs);
    if (limit > 0)
        streamSilence.start(int(qMin<qint64>(limit, std::numeric_limits<int>::max())));
}

void ServerSession::streamWentSilent()
{
    if (!streamReply || !running || !pollTimer.isActive())
        return;
    // The server sends no heartbeat, but every check result: a stream silent
    // for twice the pace of the most frequent check is dead without saying so.
    qCDebug(lcPolling) << "Stream of" << m_config.ProfileName << "silent for" << streamSilence.interval() / 1000
                       << "s: opened again";
    closeStream();
    openStream();
    const QPointer<ServerSession> alive(this);
    emit problemsUpdated();
    if (alive)
        httpGetInfo();
}

void ServerSession::applyUpdates(const QList<ProblemSource::Update> &updates)
{
    QList<NagiosObjectInfo> news;
    bool changed = false;
    for (const ProblemSource::Update &update : updates) {
        const bool hosts = update.part == ProblemSource::Hosts;
        if (!(hosts ? m_config.EnableHostsMonitoring : m_config.EnableSrvcsMonitoring))
            continue;
        const ProblemTracker::ObjectType type = hosts ? ProblemTracker::Host : ProblemTracker::Service;
        const QString key = hosts ? update.name : update.name + QLatin1Char(':') + update.host;
        std::optional<ScannedLine> line = knownProblems.knownLine(type, key);
        const bool known = line.has_value();
        if (!ProblemSource::apply(update, &line) || (!known && !line))
            continue;
        news += knownProblems.updateOne(type, key, line, m_config);
        changed = true;
    }
    if (!changed)
        return;
    const QPointer<ServerSession> alive(this);
    emit newDataAvailable(news);
    if (alive)
        emit problemsUpdated();
}
