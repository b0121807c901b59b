/*
 * Turns a profile into one GET of the alerts list, and the answer into records or a verdict on
 * what went wrong. read judges the HTTP status first and hands only the body of a 200 to
 * AlertsReader. No state is kept between polls.
 */
#include "AlertmanagerSource.h"

#include "AlertsReader.h"
#include "ServerConfig.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPolling)

QList<ProblemSource::Request> AlertmanagerSource::pollRequests(const ServerConfig &config) const
{
    Request request;
    request.part = Services;
    request.pathAndQuery = AlertsReader::requestPath(config);
    request.headers = {{QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")}};
    return {request};
}

ProblemSource::Reading AlertmanagerSource::read(Part, int httpStatus, const QByteArray &body,
                                               const ServerConfig &config)
{
    Reading reading;
    if (httpStatus == 404 || httpStatus == 410) {
        // No API v2 at this address (a wrong ApiPath, another server), or
        // one it no longer has: problems kept, the user told which.
        reading.verdict = Reading::NotStatus;
        reading.text = tr("Alertmanager's API v2 is not at %1 (HTTP %2): check the address and the API path.")
                           .arg(config.apiAddress() + QStringLiteral("api/v2/"))
                           .arg(httpStatus);
        return reading;
    }
    if (httpStatus != 200) {
        // 5xx and the rest: the session's HTTP error road, problems kept.
        reading.verdict = Reading::HttpError;
        return reading;
    }
    const AlertsReader reader = AlertsReader::read(body, config);
    // An empty list counts as read: Records without any lines means that nothing is firing, which
    // differs from a body that could not be understood.
    if (reader.isRead()) {
        reading.verdict = Reading::Records;
        reading.records = reader.lines();
        return reading;
    }
    // The reader's exact reason goes only to the debug log; the user gets the general text below.
    qCDebug(lcPolling) << "Unreadable alerts answer from" << config.ProfileName << ":" << reader.problem();
    reading.verdict = Reading::NotStatus;
    reading.text = tr("The server's answer is not a list of Alertmanager's alerts.");
    return reading;
}

QString AlertmanagerSource::problemsPage(const ServerConfig &config, Part part)
{
    if (part == Hosts)
        return QString();
    // The web address may come with or without its final slash; the fragment needs exactly one
    // before it.
    QString base = config.webAddress();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QStringLiteral("#/alerts");
}
