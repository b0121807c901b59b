// Polls one server for one profile and reports new problems, recoveries and
// connection trouble through signals. What is asked and how the answers are
// read is the profile's ProblemSource; the session keeps the timing, the
// transport, the errors and their counting, authentication and certificates.
#pragma once

#include "NagiosObjectInfo.h"
#include "ProblemSource.h"
#include "ProblemTracker.h"
#include "ServerConfig.h"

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

    // Sessions that are running / whose monitoring has failed, over all sessions.
    // Bodies longer than this end their request as an error.
    static constexpr qint64 maxPageBytes = qint64(256) * 1024 * 1024;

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

    // When the server last gave a status answer; null before the first.
    QDateTime lastAnswerTime() const { return lastAnswerAt; }
    // Monitoring has failed: what is listed is the last known state, and
    // the server has not answered since noAnswerTime().
    bool showsLastKnown() const { return failed; }
    QDateTime noAnswerTime() const { return noAnswerSince; }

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
    void problemsUpdated();
    // The last answer of a poll has been dealt with, whatever it was.
    void pollFinished();

private slots:
    void processHttpFinished(QNetworkReply *reply);
    void processSslErrors(QNetworkReply *reply, const QList<QSslError> &sslErrorsList);
    void processTimer();
    void httpGetInfo();
    void timerStart();

private:
    void queuePoll();
    void sendNextRequest();
    void processReply(QNetworkReply *reply);
    void abortRequests();
    void handleTransportError(QNetworkReply *reply);
    void handleAuthenticationError();
    void processError(const QString &text, bool fatal);
    void connectionEstablished();
    void setFailed(bool on);
    void processHostsPage(const QList<ScannedLine> &lines);
    void processSrvcsPage(const QList<ScannedLine> &lines);
    QString messagePrefix() const;

    QNetworkAccessManager *http = nullptr;
    QTimer pollTimer;
    // The manager sends one request at a time, like a single connection
    // would: the reply in flight and the requests of the poll still to send.
    QNetworkReply *currentReply = nullptr;
    QList<ProblemSource::Request> queuedRequests;
    int lastRequestId = 0;
    int hostsRequestId = 0;
    int srvcsRequestId = 0;
    int connectingSeconds = 0;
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
    QDateTime lastAnswerAt;
    // The first failed poll since the last status answer.
    QDateTime noAnswerSince;
};

Q_DECLARE_METATYPE(ServerSession::InfoMessageType)
