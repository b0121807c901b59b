#include "NagiosPagesSource.h"

#include "ServerConfig.h"
#include "StatusPageCheck.h"
#include "StatusPageScanner.h"
#include "StatusPatterns.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPolling)

namespace {

// The body as text, up to its first NUL byte.
QString pageText(QByteArray body)
{
    const qsizetype nul = body.indexOf('\0');
    if (nul >= 0)
        body.truncate(nul);
    return QString::fromUtf8(body);
}

} // namespace

QList<ProblemSource::Request> NagiosPagesSource::pollRequests(const ServerConfig &config) const
{
    Request hosts;
    hosts.part = Hosts;
    hosts.pathAndQuery = StatusPatterns::hostsRequestPath(config);
    Request services;
    services.part = Services;
    services.pathAndQuery = StatusPatterns::servicesRequestPath(config);
    return {hosts, services};
}

ProblemSource::Reading NagiosPagesSource::read(Part part, int httpStatus, const QByteArray &body,
                                               const ServerConfig &config)
{
    Reading reading;
    if (httpStatus != 200)
        return reading;
    const QString page = pageText(body);
    if (page.isEmpty()) {
        reading.verdict = Reading::Empty;
        return reading;
    }
    reading.records = (part == Hosts ? StatusPageScanner::forHosts(config) : StatusPageScanner::forServices(config))
                          .scan(page);
    // A 200 answer that is not a status page (Nagios's "Could not read ...
    // status information!" while it restarts, a login page in front of the
    // CGIs) has no rows; read as one, it would turn every known problem into
    // a recovery.
    const StatusPageCheck verdict = StatusPageCheck::check(page, reading.records.size());
    if (!verdict.isStatusPage()) {
        qCDebug(lcPolling) << "Not a status page from" << config.ProfileName;
        reading.verdict = Reading::NotStatus;
        reading.records.clear();
        reading.text = verdict.nagiosError().isEmpty()
            ? tr("The server's answer is not a Nagios status page.")
            : tr("Nagios answers: \"%1\"").arg(verdict.nagiosError());
        return reading;
    }
    reading.verdict = Reading::Records;
    return reading;
}
