// Problems read from Prometheus Alertmanager's API v2: one request for its
// alerts (active, silenced and inhibited) at each poll, each alert a service
// problem. Alertmanager knows no hosts: the hosts part asks nothing.
#pragma once

#include "ProblemSource.h"

#include <QCoreApplication>

class AlertmanagerSource : public ProblemSource
{
    Q_DECLARE_TR_FUNCTIONS(AlertmanagerSource)

public:
    QList<Request> pollRequests(const ServerConfig &config) const override;
    Reading read(Part part, int httpStatus, const QByteArray &body, const ServerConfig &config) override;

    // The web UI's list of alerts.
    static QString problemsPage(const ServerConfig &config, Part part);
};
