/*
 * Turns a profile into Icinga API requests and the answers into the records and updates of
 * ProblemSource. Each poll takes two queries, whose answers read turns into records or into an
 * error verdict. Between polls the event stream comes in through readStream, which makes one
 * update of each event. The two paths meet in remembered: read stores names and attempt limits
 * there, and updateOf adds them to events, which lack them. An event that arrives before the first
 * poll therefore gives an update without them.
 */
#include "IcingaSource.h"

#include "IcingaObjectsReader.h"
#include "ServerConfig.h"

#include "NagiosObjectInfo.h"

#include <QLoggingCategory>
#include <QUrl>
#include <QUuid>

Q_DECLARE_LOGGING_CATEGORY(lcPolling)

namespace {

IcingaObjectsReader::Kind kindOf(ProblemSource::Part part)
{
    return part == ProblemSource::Hosts ? IcingaObjectsReader::Hosts : IcingaObjectsReader::Services;
}

} // namespace

// The name is made once and kept, so each streamRequest of this object names the same queue, also
// after resetStream.
IcingaSource::IcingaSource()
    // A queue name of its own: two profiles (or programs) on one server each
    // get every event.
    : queue(QLatin1String("vigitray-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

QList<ProblemSource::Request> IcingaSource::pollRequests(const ServerConfig &config) const
{
    QList<Request> requests;
    // Hosts are asked for first. The part travels with the request, and read needs the same part
    // to choose the reader's kind and the wanted states.
    for (const Part part : {Hosts, Services}) {
        Request request;
        request.part = part;
        request.pathAndQuery = IcingaObjectsReader::requestPath(kindOf(part));
        // A query with a body is a POST that Icinga is told to take as a GET.
        request.method = QByteArrayLiteral("POST");
        request.body = IcingaObjectsReader::requestBody(kindOf(part));
        request.headers = {{QByteArrayLiteral("X-HTTP-Method-Override"), QByteArrayLiteral("GET")},
                           {QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")},
                           {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
        requests.append(request);
    }
    return requests;
}

// Joins the two parts with exactly one slash: a base ending in "icingaweb2" gets one added, a base
// ending in "icingaweb2/" stays as it is. The relative page must therefore not start with a slash.
QString IcingaSource::pageAddress(const ServerConfig &config, const QString &relativePage)
{
    if (config.IcingaWebUrl.trimmed().isEmpty())
        return QString();
    QString base = config.IcingaWebUrl.trimmed();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // Strict parsing refuses a malformed address instead of repairing it, and the result is then
    // empty, just as when no address is set.
    const QUrl url(base + relativePage, QUrl::StrictMode);
    return url.isValid() ? url.toString(QUrl::FullyEncoded) : QString();
}

ProblemSource::Reading IcingaSource::read(Part part, int httpStatus, const QByteArray &body, const ServerConfig &config)
{
    const IcingaObjectsReader::Kind kind = kindOf(part);
    // The profile's selected states go into the reader, so the filtering of a poll's records
    // happens there and not in the loop below.
    const IcingaObjectsReader reader
        = IcingaObjectsReader::read(kind, httpStatus, body, ProblemStates::wanted(kind == IcingaObjectsReader::Hosts, config));
    Reading reading;
    if (reader.isRead()) {
        reading.verdict = Reading::Records;
        reading.records = reader.lines();
        // The loop works on references because it changes the records in place: the reader's
        // relative link becomes a full address, or empty when the profile has no web address.
        for (ScannedLine &line : reading.records) {
            line.link = pageAddress(config, line.link);
            remember(part, line);
        }
        return reading;
    }
    qCDebug(lcPolling) << "Unreadable objects query answer from" << config.ProfileName << ":" << reader.verdict()
                       << httpStatus;
    // Like a page that is no status page: counted, then one message, and the
    // known problems stay.
    reading.verdict = Reading::NotStatus;
    // The most telling reason comes first. The bare HTTP status is looked at only when the reader
    // found nothing better, so an Icinga error sent with status 404 is quoted in Icinga's words
    // and stays NotStatus.
    if (!reader.missingPermission().isEmpty()) {
        reading.text = tr("The Icinga API user may not read the objects: it lacks the permission %1.")
                           .arg(reader.missingPermission());
    } else if (reader.verdict() == IcingaObjectsReader::ApiError) {
        reading.text = tr("Icinga answers: \"%1\"").arg(reader.problem());
    } else if (reader.verdict() == IcingaObjectsReader::BadAnswer) {
        reading.text = tr("The answer of Icinga's objects query could not be read.");
    } else if (httpStatus >= 400) {
        // No text is set here; the changed verdict alone tells the caller that this was an HTTP
        // failure.
        reading.verdict = Reading::HttpError;
    } else {
        reading.text = tr("The server's answer is not one of Icinga 2's API.");
    }
    return reading;
}

ProblemSource::Request IcingaSource::streamRequest(const ServerConfig &) const
{
    Request request;
    request.part = Services;
    request.pathAndQuery = IcingaEventReader::requestPath(queue);
    request.method = QByteArrayLiteral("POST");
    request.body = IcingaEventReader::requestBody();
    request.headers = {{QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")},
                       {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    return request;
}

void IcingaSource::resetStream()
{
    // A new reader drops what was left of the old connection's bytes and starts its counters
    // again. The check pace, the queue name and the remembered names stay, since they hold across
    // connections.
    stream = IcingaEventReader();
}

QList<ProblemSource::Update> IcingaSource::readStream(const QByteArray &bytes, const ServerConfig &config)
{
    // The counters run on over many calls, so the sum is taken before and after feeding. That way
    // a line is logged only when these bytes added skipped lines, though it shows the totals.
    const int skippedBefore = stream.skippedLines() + stream.oversizedLines();
    const QList<IcingaEvent> events = stream.feed(bytes);
    if (stream.skippedLines() + stream.oversizedLines() != skippedBefore)
        qCDebug(lcPolling) << "Event lines skipped for" << config.ProfileName << ":" << stream.skippedLines()
                           << "unreadable," << stream.oversizedLines() << "too long";
    QList<Update> updates;
    updates.reserve(events.size());
    for (const IcingaEvent &event : events) {
        // Only check results set the pace, each counted under its own object. Other events come at
        // no regular interval, and a result without a timestamp could not be placed in time.
        if (event.type == IcingaEvent::CheckResult && event.timestamp > 0)
            beat.checkResult(event.host + QLatin1Char('!') + event.service, event.timestamp);
        updates.append(updateOf(event, config));
    }
    return updates;
}

// For the service "ping" on "web1" the key is "web1!ping", for the host itself "web1". remember
// and updateOf must both build keys here, or the lookup would miss.
QString IcingaSource::keyOf(Part part, const QString &name, const QString &host)
{
    // Icinga's own full names: "host" and "host!service" ("!" is in no name).
    return part == Hosts ? name : host + QLatin1Char('!') + name;
}

void IcingaSource::remember(Part part, const ScannedLine &line)
{
    // A later poll overwrites the entry, so a changed display name reaches the events after the
    // next query.
    remembered.insert(keyOf(part, line.name, line.host),
                      Remembered{line.displayName, line.hostDisplayName, line.maxAttempts});
}

qint64 IcingaSource::streamSilenceLimitMs(qint64 unknownMs) const
{
    return beat.silenceLimitMs(unknownMs);
}

// Fills in only what the event tells. The has flags and the two mark sets let the receiver tell
// "cleared" from "not mentioned", so a part the event lacks must stay at its default.
ProblemSource::Update IcingaSource::updateOf(const IcingaEvent &event, const ServerConfig &config) const
{
    Update update;
    const bool service = event.isService();
    const IcingaObjectsReader::Kind kind = service ? IcingaObjectsReader::Services : IcingaObjectsReader::Hosts;
    update.part = service ? Services : Hosts;
    update.name = service ? event.service : event.host;
    update.host = service ? event.host : QString();
    update.link = pageAddress(config, service ? IcingaObjectsReader::servicePage(event.host, event.service)
                                              : IcingaObjectsReader::hostPage(event.host));
    // Events name objects by their names only: what the queries told of an
    // object (display names, attempts) serves one the event makes known.
    const auto known = remembered.constFind(keyOf(update.part, update.name, update.host));
    if (known != remembered.cend()) {
        update.displayName = known->displayName;
        update.hostDisplayName = known->hostDisplayName;
        update.maxAttempts = known->maxAttempts;
    }
    if (event.hasState) {
        update.hasState = true;
        // An empty status means no problem. It is reported whatever the profile selects, since a
        // recovery left out would keep the old problem in the list.
        update.status = IcingaObjectsReader::stateText(kind, event.state, event.reachable);
        // A state the profile does not select is still a problem: not a
        // recovery, only no problem of the profile's list.
        update.reported = update.status.isEmpty()
            || (IcingaObjectsReader::stateBit(kind, update.status)
                & ProblemStates::wanted(kind == IcingaObjectsReader::Hosts, config));
        update.stateType = event.stateType;
        update.since = event.timestamp;
        update.attempt = event.attempt;
    }
    if (event.hasOutput) {
        update.hasOutput = true;
        update.pluginOutput = event.pluginOutput;
    }
    // The choice in brackets yields one of the two sets itself, so the mark is added to exactly
    // one of them; without acknowledgement data both stay untouched.
    if (event.hasAcknowledgement)
        (event.acknowledged ? update.marksSet : update.marksCleared) |= NagiosObjectInfo::Acknowledged;
    // A depth of 2 or 1 sets the mark and 0 clears it, so the end of one of two overlapping
    // downtimes does not clear it.
    if (event.hasDowntimeDepth)
        (event.downtimeDepth > 0 ? update.marksSet : update.marksCleared) |= NagiosObjectInfo::InDowntime;
    // A downtime's own events do not tell the depth: one more, or one less,
    // which is mostly the only one. The next query puts it right.
    if (event.type == IcingaEvent::DowntimeTriggered)
        update.marksSet |= NagiosObjectInfo::InDowntime;
    else if (event.type == IcingaEvent::DowntimeRemoved)
        update.marksCleared |= NagiosObjectInfo::InDowntime;
    return update;
}
