// Polls the status pages of one Nagios server for one profile and reports
// new problems, recoveries and connection trouble through signals.
#pragma once

#include "NagiosObjectInfo.h"
#include "ServerConfig.h"

#include <QList>
#include <QObject>
#include <QSslError>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

class ServerSession : public QObject
{
    Q_OBJECT

public:
    enum InfoMessageType { InfoMessage = 0, ErrorMessage = 2, FatalErrorMessage = 3 };
    Q_ENUM(InfoMessageType)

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

    int problemHostsCount() const;
    int problemServicesCount() const;
    QList<NagiosObjectInfo> problemHosts() const;
    QList<NagiosObjectInfo> problemServices() const;

public slots:
    void start();
    void stop();
    void restart();

signals:
    void newDataAvailable(QList<NagiosObjectInfo> infoList);
    void sendInformation(QString errorDescr, ServerSession::InfoMessageType msgType = InfoMessage);

private slots:
    void processTimer();
    void httpGetInfo();
    void timerStart();

private:
    void setFailed(bool on);

    QNetworkAccessManager *http = nullptr;
    QTimer pollTimer;
    bool failed = false;
    bool running = false;
    bool hostsFirstPass = true;
    bool srvcsFirstPass = true;
    ServerConfig m_config;
    QList<NagiosObjectInfo> knownProblems;
};

Q_DECLARE_METATYPE(ServerSession::InfoMessageType)
