// Polls one server for one profile and reports new problems, recoveries and
// connection trouble through signals. What is asked and how the answers are
// read is the profile's ProblemSource; the session keeps the timing, the
// transport, the errors and their counting, authentication and certificates.
#pragma once

#include "NagiosObjectInfo.h"
#include "ProblemSource.h"
#include "ProblemTracker.h"
#include "RetrySchedule.h"
#include "ServerConfig.h"

#include <QElapsedTimer>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSslError>
#include <QTimer>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

class ServerSession : public QObject
{
    Q_OBJECT

public:
    enum InfoMessageType { InfoMessage = 0, ErrorMessage = 2, FatalErrorMessage = 3 };
    Q_ENUM(InfoMessageType)

    // Bodies longer than this end their request as an error (256 MiB; tests
    // may set less).
    static qint64 maxPageBytes;
    // A request unanswered for this long shows as waiting.
    static constexpr int waitingNoticeSeconds = 10;

    // Sessions that are running / whose monitoring has failed, over all sessions.
    static int activeSessionsCount;
    static int failedSessionsCount;

    ServerSession(const ServerConfig &config, bool autoStart);
    ~ServerSession() override;

    const ServerConfig &config() const { return m_config; }
    bool isRunning() const { return running; }
    bool isFailed() const { return failed; }

    void setConfig(const ServerConfig &config);
    // A rename changes only the name; the session keeps polling.
    void setProfileName(const QString &name) { m_config.ProfileName = name; }

    // Counts and lists leave out handled problems when the profile says so.
    int problemHostsCount() const;
    int problemServicesCount() const;
    // How many of the counted ones are acknowledged or in downtime.
    int handledHostsCount() const;
    int handledServicesCount() const;
    QList<NagiosObjectInfo> problemHosts() const;
    QList<NagiosObjectInfo> problemServices() const;

    bool isHostListed(const QString &name) const;

    // When the server last gave a status answer or a line of its stream;
    // null before the first.
    QDateTime lastAnswerTime() const { return lastAnswerAt; }
    // Monitoring has failed: what is listed is the last known state, and
    // the server has not answered since noAnswerTime(), the time of the
    // first failed or unanswered request. Null while the server answers.
    bool showsLastKnown() const { return failed; }
    QDateTime noAnswerTime() const;
    // Not failed yet, but a request has waited longer than
    // waitingNoticeSeconds, or tries failed: since when it has no answer.
    // Null otherwise.
    QDateTime waitingSince() const;
    // The stream of news is open and working: what is listed is current.
    bool isLive() const;

    // Read while a pass emits its news: the news is not all that this poll
    // brings (the services page is still to come). False at any other time.
    bool morePassesFollow() const { return passesFollow; }

public slots:
    void start();
    void stop();
    void restart();
    // Polls at once and starts the period again (after the machine woke up).
    void pollNow();

signals:
    void newDataAvailable(QList<NagiosObjectInfo> infoList);
    void sendInformation(QString errorDescr, ServerSession::InfoMessageType msgType = InfoMessage);
    // After every pass over a page, and when monitoring fails or the known
    // problems are let go: what is listed may have changed, news or not.
    // Also when what is told of the connection changes (waiting for an
    // answer, the stream live or not).
    void problemsUpdated();
    // The last answer of a poll has been dealt with, whatever it was.
    void pollFinished();

private slots:
    void processHttpFinished(QNetworkReply *reply);
    void processSslErrors(QNetworkReply *reply, const QList<QSslError> &sslErrorsList);
    void processTimer();
    void httpGetInfo();
    void timerStart();
    void openStream();

private:
    void queuePoll();
    void sendNextRequest();
    void processReply(QNetworkReply *reply);
    void abortRequests();
    void handleTransportError(QNetworkReply *reply);
    void handleAuthenticationError();
    void drainReply(QNetworkReply *reply);
    QByteArray takeBody(QNetworkReply *reply);
    void requestTimedOut();
    void processError(const QString &text, bool fatal);
    void enterFailure(const QString &text, bool fatal);
    void failureTimeReached();
    void armFailTimer(const QDateTime &now);
    void answerReceived();
    QString failureText(const QString &reason) const;
    static QString timedOutText();
    void connectionEstablished();
    void setFailed(bool on);
    void processHostsPage(const QList<ScannedLine> &lines);
    void processSrvcsPage(const QList<ScannedLine> &lines);
    QString messagePrefix() const;
    void closeStream();
    void streamEnded(QNetworkReply *reply);
    void streamAnswered();
    void streamDataArrived();
    void streamWentSilent();
    void restartSilenceWatch();
    void applyUpdates(const QList<ProblemSource::Update> &updates);

    QNetworkAccessManager *http = nullptr;
    QTimer pollTimer;
    // The manager sends one request at a time, like a single connection
    // would: the reply in flight and the requests of the poll still to send.
    QNetworkReply *currentReply = nullptr;
    QList<ProblemSource::Request> queuedRequests;
    int lastRequestId = 0;
    int hostsRequestId = 0;
    int srvcsRequestId = 0;
    // What has come of the body of the reply in flight, as it came (a
    // growing array would for a while need its old and new room at once),
    // counted against maxPageBytes.
    QList<QByteArray> currentBody;
    qint64 currentBodyBytes = 0;
    // Gives up the reply in flight once nothing came for RequestTimeout s.
    QTimer requestTimer;
    // Tells that the reply in flight has waited waitingNoticeSeconds.
    QTimer waitingTimer;
    bool waitingShown = false;
    // Fires when the time rule makes the profile failed.
    QTimer failTimer;
    RetrySchedule retry;
    // Polls are numbered: a poll's failed requests are one failed try.
    int pollSerial = 0;
    int failedPollSerial = 0;
    QString lastErrorText;
    bool authErrorReported = false;
    bool connectionOk = true;
    bool failed = false;
    bool running = false;
    bool hostsFirstPass = true;
    bool srvcsFirstPass = true;
    bool passesFollow = false;
    int httpErrorsCount = 0;
    ServerConfig m_config;
    ProblemTracker knownProblems;
    std::unique_ptr<ProblemSource> source;

    // The source's stream of news, when it has one: kept open between polls
    // on a manager of its own (the polls' drops its idle connections), and
    // opened again after a drop, waiting longer each time it fails soon.
    QNetworkAccessManager *streamHttp = nullptr;
    QNetworkReply *streamReply = nullptr;
    QTimer streamTimer;
    int streamWaitSeconds = 1;
    QElapsedTimer streamAge;
    bool streamAfterDrop = false;
    // The stream has its answer (200) and is read.
    bool streamWorking = false;
    // Opened after a drop: once it answers, a poll catches up.
    bool streamGapToFill = false;
    // Quick polls still to come after the server came back.
    int settlePolls = 0;
    qint64 streamBytes = 0;
    // Reopens a stream silent for longer than the source's beat allows.
    QTimer streamSilence;
    QDateTime lastAnswerAt;
};

Q_DECLARE_METATYPE(ServerSession::InfoMessageType)
