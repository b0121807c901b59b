#include "ServerSession.h"

#include <QDebug>
#include <QNetworkAccessManager>

int ServerSession::activeSessionsCount = 0;
int ServerSession::failedSessionsCount = 0;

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
    if (running)
        return;
    if (!m_config.ConfigValid) {
        qDebug() << "Can't start session for" << m_config.ProfileName << "- configuration is invalid.";
        return;
    }
    running = true;
    hostsFirstPass = srvcsFirstPass = true;
    ++activeSessionsCount;
    qDebug() << "START session for" << m_config.ProfileName;
}

void ServerSession::stop()
{
    if (!running) {
        qDebug() << "Session" << m_config.ProfileName << "already stopped";
        return;
    }
    qDebug() << "STOP session for" << m_config.ProfileName;
    running = false;
    --activeSessionsCount;
    pollTimer.stop();
}

void ServerSession::restart()
{
    if (running)
        stop();
    start();
}

void ServerSession::setConfig(const ServerConfig &config)
{
    if (running)
        stop();
    setFailed(false);
    m_config = config;
    if (m_config.ProfileEnabled)
        start();
}

void ServerSession::processTimer() { httpGetInfo(); }
void ServerSession::httpGetInfo() {}
void ServerSession::timerStart() { pollTimer.start(m_config.RequestPeriod * 1000); }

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

int ServerSession::problemHostsCount() const { return problemHosts().size(); }
int ServerSession::problemServicesCount() const { return problemServices().size(); }
QList<NagiosObjectInfo> ServerSession::problemHosts() const { return {}; }
QList<NagiosObjectInfo> ServerSession::problemServices() const { return {}; }
