// Reads the answer of Prometheus Alertmanager's GET /api/v2/alerts into the
// lines every kind of server gives: one service problem per alert. Its host
// is the `instance` label (else `job`, else the profile's name); its service
// the `alertname` followed by the alert's other labels, those that tell
// apart alerts sharing alertname and host ("DiskFull {mountpoint=/var}");
// its output the `summary` annotation (else `description`); its "since"
// `startsAt`; its state comes from the profile's SeverityLabel.
#pragma once

#include "ScannedLine.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

struct ServerConfig;

class AlertsReader
{
public:
    enum Verdict {
        Read,     // the API's list of alerts, read whole
        NotAlerts // not JSON, or JSON that is no list of alerts
    };

    // The parse of a bigger body is not even tried.
    static constexpr qsizetype maxBodyBytes = qsizetype(64) * 1024 * 1024;

    // The path under the profile's ApiPath.
    static QString requestPath(const ServerConfig &config);

    // An answer of that request; alerts whose state the profile does not
    // select (CRITICAL, WARNING) are left out.
    static AlertsReader read(const QByteArray &body, const ServerConfig &config);

    Verdict verdict() const { return m_verdict; }
    bool isRead() const { return m_verdict == Read; }
    // In the answer's order.
    const QList<ScannedLine> &lines() const { return m_lines; }
    // The labels of each line's alert, in the same order: what a silence
    // of that alert matches.
    const QList<QJsonObject> &labels() const { return m_labels; }
    // What was wrong, for the debug log.
    QString problem() const { return m_problem; }

    // "CRITICAL" for the severities critical, error, page, high and disaster
    // (in any case), "WARNING" for anything else or none.
    static QString stateOf(const QString &severity);
    // The service name of an alert with these labels.
    static QString serviceName(const QJsonObject &labels, const QString &hostLabel, const QString &severityLabel);
    // The web UI's view of the alerts with these labels' alertname and host.
    static QString alertPage(const ServerConfig &config, const QJsonObject &labels);

private:
    Verdict m_verdict = NotAlerts;
    QList<ScannedLine> m_lines;
    QList<QJsonObject> m_labels;
    QString m_problem;
};
