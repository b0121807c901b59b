/*
 * Reads problems from the JSON status and can switch over to the status pages for good. Each poll
 * asks for hosts and services separately, and read() turns each answer into records, a message or
 * a request to poll again. Once fallBack() has set usesPages, both methods only pass their calls
 * on to the pages source, so requests and answers stay in the same format.
 */
#include "NagiosJsonSource.h"

#include "ServerConfig.h"
#include "StatusJsonReader.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPolling)

NagiosJsonSource::NagiosJsonSource(bool fallBackToPages)
    : mayFallBack(fallBackToPages)
{
}

QList<ProblemSource::Request> NagiosJsonSource::pollRequests(const ServerConfig &config) const
{
    if (usesPages)
        return pages.pollRequests(config);
    Request hosts;
    hosts.part = Hosts;
    hosts.pathAndQuery = StatusJsonReader::requestPath(StatusJsonReader::Hosts, config);
    Request services;
    services.part = Services;
    services.pathAndQuery = StatusJsonReader::requestPath(StatusJsonReader::Services, config);
    return {hosts, services};
}

ProblemSource::Reading NagiosJsonSource::read(Part part, int httpStatus, const QByteArray &body,
                                              const ServerConfig &config)
{
    if (usesPages)
        return pages.read(part, httpStatus, body, config);

    Reading reading;
    // This has to come before the general status check, which would return an untouched reading.
    // Without permission to fall back, a 404 is handled there like other HTTP errors.
    if (mayFallBack && httpStatus == 404)
        return fallBack(config);
    if (httpStatus != 200)
        return reading;

    const StatusJsonReader::Kind kind = part == Hosts ? StatusJsonReader::Hosts : StatusJsonReader::Services;
    // The wanted states only mark which records the profile reports; the answer may hold objects
    // in other problem states too.
    const StatusJsonReader reader = StatusJsonReader::read(kind, body, ProblemStates::wanted(kind == StatusJsonReader::Hosts, config));
    if (reader.isRead()) {
        reading.verdict = Reading::Records;
        reading.records = reader.lines();
        return reading;
    }
    qCDebug(lcPolling) << "Unreadable JSON status from" << config.ProfileName << ":" << reader.verdict();
    // Only an answer that is not the CGI's leads to the pages. An error reported by the CGI
    // itself, or a damaged answer from it, shows that the CGI exists, so the JSON source is kept
    // and the text goes to the user.
    if (mayFallBack && reader.verdict() == StatusJsonReader::NotJsonCgi)
        return fallBack(config);
    // Like a page that is no status page: counted, then one message, and
    // the known problems stay.
    reading.verdict = Reading::NotStatus;
    if (reader.verdict() == StatusJsonReader::CgiError)
        reading.text = tr("Nagios answers: \"%1\"").arg(reader.problem());
    else if (reader.verdict() == StatusJsonReader::BadAnswer)
        reading.text = tr("The server's JSON status could not be read.");
    else
        reading.text = tr("The server's answer is not the JSON status of Nagios (statusjson.cgi).");
    return reading;
}

ProblemSource::Reading NagiosJsonSource::fallBack(const ServerConfig &config)
{
    // The server has no JSON CGI (an older Nagios, another program in its
    // place): the pages from now on, for this whole poll too.
    usesPages = true;
    Reading reading;
    reading.verdict = Reading::Requeue;
    // exchange() returns the old flag and sets it in one step, so the text is filled in the first
    // time only; a later call still asks for the requeue, but silently.
    if (!std::exchange(fallbackReported, true)) {
        qCDebug(lcPolling) << "No JSON status from" << config.ProfileName << "- reading the pages";
        reading.text = tr("The server offers no JSON status (statusjson.cgi); "
                          "the status pages are read instead.");
    }
    return reading;
}
