// Problems read from Nagios 4's JSON status (statusjson.cgi). In the auto
// mode a server without it (404, or an answer that is not the CGI's) is read
// through its status pages from then on, and the user is told once.
#pragma once

#include "NagiosPagesSource.h"
#include "ProblemSource.h"

#include <QCoreApplication>

class NagiosJsonSource : public ProblemSource
{
    Q_DECLARE_TR_FUNCTIONS(NagiosJsonSource)

public:
    explicit NagiosJsonSource(bool fallBackToPages);

    QList<Request> pollRequests(const ServerConfig &config) const override;
    Reading read(Part part, int httpStatus, const QByteArray &body, const ServerConfig &config) override;


private:
    Reading fallBack(const ServerConfig &config);

    const bool mayFallBack;
    bool usesPages = false;
    bool fallbackReported = false;
    NagiosPagesSource pages;
};
