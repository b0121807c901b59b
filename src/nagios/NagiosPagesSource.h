// Problems read off Nagios's status pages (status.cgi) with the profile's
// expressions, line by line.
#pragma once

#include "ProblemSource.h"

#include <QCoreApplication>

class NagiosPagesSource : public ProblemSource
{
    Q_DECLARE_TR_FUNCTIONS(NagiosPagesSource)

public:
    QList<Request> pollRequests(const ServerConfig &config) const override;
    Reading read(Part part, int httpStatus, const QByteArray &body, const ServerConfig &config) override;
};
