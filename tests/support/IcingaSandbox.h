// A real Icinga 2 on loopback for integration tests: drives
// tests/support/icinga2/icinga2-sandbox.sh, which runs Debian's icinga2 with
// its REST API, its own CA and API users in a private temporary directory on
// a free port.
#pragma once

#include "ScriptSandbox.h"
#include "ServerConfig.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class IcingaSandbox : public ScriptSandbox
{
public:
    // The objects (see the head of icinga2-sandbox.sh); every state is hard
    // at once except IMAP's (max_check_attempts 3).
    //
    //   web01          ping, Disk Usage, HTTP
    //   DB-Primary     ping, MySQL
    //   Mail Server    ping, SMTP, IMAP
    //   R&D Lab        ping, HTTP
    static const QString hostWeb01;
    static const QString hostDbPrimary;
    static const QString hostMailServer;
    static const QString hostRndLab;

    // The API users: the one the program is meant to use, the same without
    // the right to the event stream, one that may read nothing but the API's
    // status, and the script's own with every right.
    static const QString userVigitray;
    static const QString userPoller;
    static const QString userLimited;
    static const QString userSandbox;

    // start() returns once every object has a first result (UP or OK);
    // resume() keeps the states, acknowledgements and downtimes.
    IcingaSandbox();

    // A check result now, and the object's own check reporting the same from
    // now on. Hosts: "UP", "DOWN"; services: "OK", "WARNING", "CRITICAL",
    // "UNKNOWN". An empty output gives a fixed text for the state.
    bool setHostState(const QString &host, const QString &state, const QString &output = QString(),
                      QString *error = nullptr);
    bool setServiceState(const QString &host, const QString &service, const QString &state,
                         const QString &output = QString(), QString *error = nullptr);

    // One API request as `user`, with the event loop running meanwhile. A
    // POST to /v1/objects/... goes as a query. Status 0 when nothing answered.
    QByteArray api(const QByteArray &method, const QString &path, const QByteArray &body = QByteArray(),
                   int *status = nullptr, const QString &user = userSandbox) const;
    // An attribute of a host (empty service) or service as the objects query
    // gives it ("acknowledgement", "downtime_depth", "next_check", ...);
    // invalid when the object or attribute is not there.
    QVariant attribute(const QString &host, const QString &service, const QString &name) const;

    QString password(const QString &user) const;

    // A valid, enabled Icinga 2 profile named "Icinga" for `user`, checking
    // the server's certificate against the sandbox's CA, polling every
    // `period` seconds.
    ServerConfig profile(const QString &user = userVigitray, int period = 300) const;

    static QString address() { return QStringLiteral("127.0.0.1"); }
    // The CA that signed the server's certificate, and one that signed nothing here.
    QString caCertificate() const;
    QString foreignCaCertificate() const;
};
