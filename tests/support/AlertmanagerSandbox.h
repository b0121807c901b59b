// A real Prometheus Alertmanager on loopback for integration tests: drives
// tests/support/alertmanager/alertmanager-sandbox.sh, which runs Debian's
// prometheus-alertmanager with its own configuration (no receivers) and
// storage in a private temporary directory on a free port.
#pragma once

#include "ScriptSandbox.h"
#include "ServerConfig.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class AlertmanagerSandbox : public ScriptSandbox
{
public:
    // start() returns once the API answers; resume() keeps what Alertmanager
    // stored (silences), not the alerts: post them again, as Prometheus does.
    AlertmanagerSandbox();

    // Fires an alert as Prometheus does (POST /api/v2/alerts); an alert is
    // its labels, so posting the same labels again refreshes it.
    bool fire(const QJsonObject &labels, const QJsonObject &annotations, QString *error = nullptr);
    // Posts the same labels with an end in the past: the alert is resolved.
    bool resolve(const QJsonObject &labels, QString *error = nullptr);
    // A silence matching every one of these labels exactly, for two hours;
    // returns its id, empty on failure.
    QString silence(const QJsonObject &labels, const QString &comment);

    // One API request with the event loop running meanwhile; a body goes as
    // JSON. Status 0 when nothing answered.
    QByteArray api(const QByteArray &method, const QString &path, const QByteArray &body = QByteArray(),
                   int *status = nullptr) const;

    // A valid, enabled Alertmanager profile named "Prometheus" polling every
    // `period` seconds.
    ServerConfig profile(int period = 300) const;

    static QString address() { return QStringLiteral("127.0.0.1"); }

private:
    bool post(const QJsonObject &alert, QString *error);
};
