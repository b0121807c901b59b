// A real Nagios 4 on loopback for integration tests: drives
// tests/support/nagios/nagios-sandbox.sh, which runs Debian's nagios4 and its
// CGIs behind lighttpd in a private temporary directory on free ports.
#pragma once

#include "ServerConfig.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

class QTemporaryDir;

class NagiosSandbox
{
public:
    // Names in the default objects. "Branch Office" has the parent
    // "Core Switch": with the parent DOWN, setting it DOWN makes it
    // UNREACHABLE. "R+D Lab" stands for "R&D Lab", which the stock
    // illegal_object_name_chars of Nagios refuses; its links carry R%2BD+Lab.
    //
    //   web01          ping, Disk Usage, HTTP
    //   DB-Primary     ping, Disk Usage, MySQL
    //   Mail Server    ping, Disk Usage, SMTP, IMAP
    //   R+D Lab        ping, Disk Usage, HTTP
    //   Core Switch    ping
    //   Branch Office  ping, VPN Tunnel
    static const QString hostWeb01;
    static const QString hostDbPrimary;
    static const QString hostMailServer;
    static const QString hostRndLab;
    static const QString hostCoreSwitch;
    static const QString hostBranchOffice;
    static const QString servicePing;
    static const QString serviceDiskUsage;
    static const QString serviceHttp;
    static const QString serviceMySql;
    static const QString serviceSmtp;
    static const QString serviceImap;
    static const QString serviceVpnTunnel;

    // Where the sandbox serves the CGIs ("/nagios/cgi-bin/"), and the two
    // requests the program sends by default, with limit=0 so that no row is
    // cut off: "status.cgi?hostgroup=all&style=hostdetail&hoststatustypes=12&limit=0"
    // and "status.cgi?host=all&servicestatustypes=28&limit=0".
    static const QString cgiDir;
    static const QString hostsRequest;
    static const QString servicesRequest;

    static QStringList defaultHosts();
    static QStringList defaultServices(const QString &host);

    NagiosSandbox();
    ~NagiosSandbox();
    NagiosSandbox(const NagiosSandbox &) = delete;
    NagiosSandbox &operator=(const NagiosSandbox &) = delete;

    // Settings for start(); change them while the sandbox is stopped.
    void setHttpsEnabled(bool enabled);
    // A non-empty user makes every page need basic authentication.
    void setCredentials(const QString &user, const QString &password);
    // With credentials set: a second login that the CGIs authorize for
    // nothing (no object shown, no command allowed).
    void setExtraUser(const QString &user, const QString &password);
    // Plain Nagios object definitions using the templates sandbox-host and
    // sandbox-service (see the head of nagios-sandbox.sh); empty for the
    // default objects.
    void setObjectDefinitions(const QString &definitions);

    // Creates a temporary directory, picks free ports on 127.0.0.1 and starts
    // Nagios and lighttpd; returns once every object has its first check
    // result. On failure returns false with the reason (and the script's
    // output) in *error, and leaves nothing running.
    bool start(QString *error = nullptr);
    // Stops both daemons and removes the directory; also done by the destructor.
    void stop();
    bool isRunning() const;

    // Set the state the check of an object reports and force a check now.
    // Hosts: "UP", "DOWN"; services: "OK", "WARNING", "CRITICAL", "UNKNOWN".
    bool setHostState(const QString &host, const QString &state, QString *error = nullptr);
    bool setServiceState(const QString &host, const QString &service, const QString &state,
                         QString *error = nullptr);
    // One external command, without the time stamp Nagios wants in front:
    // "ACKNOWLEDGE_SVC_PROBLEM;web01;HTTP;2;0;0;tester;on it".
    bool sendCommand(const QString &command, QString *error = nullptr);
    // Off: the CGIs answer with Nagios's "Could not read host and service
    // status information!" page, as while Nagios restarts; the daemon goes on.
    bool setStatusDataReadable(bool readable, QString *error = nullptr);
    // The web server alone: stopped (connections refused), started again,
    // paused with SIGSTOP (requests hang until they time out) or resumed.
    enum WebServerAction { StopWebServer, StartWebServer, PauseWebServer, ResumeWebServer };
    bool controlWebServer(WebServerAction action, QString *error = nullptr);

    // Likewise, with the check printing `pluginOutput` (one line) instead of
    // its fixed text; an empty one brings the fixed text back.
    bool setServiceStateWithOutput(const QString &host, const QString &service, const QString &state,
                                   const QString &pluginOutput, QString *error = nullptr);
    // Wait until status.cgi shows the state (a host may also be
    // "UNREACHABLE"). The event loop keeps running meanwhile.
    bool waitForHostState(const QString &host, const QString &state, int timeoutSeconds = 60,
                          QString *error = nullptr);
    bool waitForServiceState(const QString &host, const QString &service, const QString &state,
                             int timeoutSeconds = 60, QString *error = nullptr);
    // Several services (host, service) set to one state, all forced at once,
    // then waited for.
    bool setServiceStates(const QList<QPair<QString, QString>> &services, const QString &state,
                          QString *error = nullptr);

    // GET with the sandbox's credentials; the event loop runs meanwhile.
    // Empty with status 0 when nothing answered within 30 s.
    QByteArray fetch(const QString &url, int *status = nullptr) const;
    // A field of an object's block in status.dat ("last_check",
    // "problem_has_been_acknowledged", "scheduled_downtime_depth", ...); an
    // empty service for the host's block. Empty when not there.
    QString statusField(const QString &host, const QString &service, const QString &field) const;

    // A valid, enabled profile named "Sandbox" that polls this sandbox every
    // second, over HTTPS when asked, with its credentials if it has any.
    ServerConfig profile(bool https = false) const;

    static QString address() { return QStringLiteral("127.0.0.1"); }
    // "http://127.0.0.1:PORT/nagios/cgi-bin/" (the CGI directory, ending in "/").
    QString baseUrl() const;
    // Likewise over HTTPS; empty when HTTPS is off.
    QString httpsBaseUrl() const;
    quint16 httpPort() const { return m_httpPort; }
    quint16 httpsPort() const { return m_httpsPort; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    QString dir() const;
    static QString scriptPath();

private:
    bool runScript(const QStringList &arguments, int timeoutSeconds, QString *output);
    bool startOnce(QString *error);

    bool m_https = false;
    QString m_user;
    QString m_password;
    QString m_extraUser;
    QString m_extraPassword;
    QString m_objects;
    quint16 m_httpPort = 0;
    quint16 m_httpsPort = 0;
    bool m_running = false;
    std::unique_ptr<QTemporaryDir> m_dir;
};
