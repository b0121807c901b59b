/*
 * Turns the bytes of Icinga 2's event stream into events and builds the request that opens the
 * stream. feed() gathers bytes until a newline completes a line, then readLine() parses it into an
 * IcingaEvent. The unfinished line and the discarding flag live on between calls, so bytes must be
 * fed in the order they arrive. A half line left from one connection would be joined to the first
 * line of the next, so a new connection needs a fresh reader. One table of type names serves both
 * the request and the parsing.
 */
#include "IcingaEventReader.h"

#include "NagiosObjectInfo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QUrlQuery>

#include <cmath>

namespace {

struct TypeName
{
    IcingaEvent::Type type;
    const char *name;
};

// An entry here is both asked for by eventTypes() and recognised by readLine(). A type whose
// object is named inside "downtime" must also be added to the test in readLine(), or its host is
// looked for in the wrong place.
const TypeName typeNames[] = {
    {IcingaEvent::CheckResult, "CheckResult"},
    {IcingaEvent::StateChange, "StateChange"},
    {IcingaEvent::AcknowledgementSet, "AcknowledgementSet"},
    {IcingaEvent::AcknowledgementCleared, "AcknowledgementCleared"},
    {IcingaEvent::DowntimeStarted, "DowntimeStarted"},
    {IcingaEvent::DowntimeTriggered, "DowntimeTriggered"},
    {IcingaEvent::DowntimeRemoved, "DowntimeRemoved"},
};

// Takes a JSON number from 0 to 1000000 and cuts its fraction: 2.0 gives 2, while -1 or "2" is
// turned down. The range is tested before the cast because converting a double that int cannot
// hold is undefined. On false *out is untouched, so callers keep their defaults.
bool smallWhole(const QJsonValue &value, int *out)
{
    if (!value.isDouble())
        return false;
    const double real = value.toDouble();
    if (!std::isfinite(real) || real < 0 || real > 1.0e6)
        return false;
    *out = int(real);
    return true;
}

QString firstLine(const QString &text)
{
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    return end < 0 ? text : text.left(end);
}

// 0 is soft; every other number counts as hard.
int stateTypeOf(int icingaStateType)
{
    return icingaStateType == 0 ? NagiosObjectInfo::SoftState : NagiosObjectInfo::HardState;
}

// State and state type from an object holding "state" and "state_type".
void takeState(const QJsonObject &object, IcingaEvent *event)
{
    // Both numbers or neither: an object with "state" but no "state_type" leaves hasState false,
    // and readLine() may then still find the pair in vars_after.
    int state = 0, stateType = 0;
    if (smallWhole(object.value(QLatin1String("state")), &state)
        && smallWhole(object.value(QLatin1String("state_type")), &stateType)) {
        event->hasState = true;
        event->state = state;
        event->stateType = stateTypeOf(stateType);
    }
}

// 2.13 sends "acknowledgement" as true/false, the objects query as a number.
bool flagOrNumber(const QJsonValue &value, bool *out)
{
    int number = 0;
    if (value.isBool()) {
        *out = value.toBool();
        return true;
    }
    if (smallWhole(value, &number)) {
        *out = number > 0;
        return true;
    }
    return false;
}

} // namespace

QStringList IcingaEventReader::eventTypes()
{
    QStringList types;
    for (const TypeName &type : typeNames)
        types << QLatin1String(type.name);
    return types;
}

QString IcingaEventReader::requestPath(const QString &queue)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("queue"), queue);
    // The key is repeated for each type: types=CheckResult&types=StateChange and so on.
    for (const QString &type : eventTypes())
        query.addQueryItem(QStringLiteral("types"), type);
    return QLatin1String("/v1/events?") + query.toString(QUrl::FullyEncoded);
}

QByteArray IcingaEventReader::requestBody()
{
    // No filter: every check result comes, those of objects that are OK and
    // stay OK too. They are never news, but they are the stream's beat (the
    // server sends no heartbeat), and newer servers want a permission of
    // their own for a filter. The program leaves them out itself.
    return QByteArrayLiteral("{}");
}

bool IcingaEventReader::readLine(const QByteArray &line, IcingaEvent *event)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    // A syntax error gives a null document, which is no object either, so this one test covers
    // broken JSON as well as arrays.
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    const QString typeName = object.value(QLatin1String("type")).toString();
    bool known = false;
    // Filled apart from *event, so a line that is turned down halfway leaves the caller's event as
    // it was.
    IcingaEvent read;
    for (const TypeName &type : typeNames) {
        if (typeName == QLatin1String(type.name)) {
            read.type = type.type;
            known = true;
        }
    }
    if (!known)
        return false;

    // Seconds with a fraction become milliseconds: 1700000000.25 gives 1700000000250. A missing
    // time gives 0. The upper bound keeps the product below 9.0e18, which still fits a qint64.
    const double seconds = object.value(QLatin1String("timestamp")).toDouble();
    read.timestamp = std::isfinite(seconds) && seconds > 0 && seconds < 9.0e15 ? qint64(seconds * 1000) : 0;

    const bool downtime = read.type == IcingaEvent::DowntimeStarted || read.type == IcingaEvent::DowntimeTriggered
        || read.type == IcingaEvent::DowntimeRemoved;
    if (downtime) {
        // The object is named inside the downtime; its depth is not told.
        const QJsonObject of = object.value(QLatin1String("downtime")).toObject();
        read.host = of.value(QLatin1String("host_name")).toString();
        read.service = of.value(QLatin1String("service_name")).toString();
    } else {
        read.host = object.value(QLatin1String("host")).toString();
        read.service = object.value(QLatin1String("service")).toString();
        takeState(object, &read);
    }
    // Without a host the event cannot be matched to an object. An empty service is fine and means
    // the host itself.
    if (read.host.isEmpty())
        return false;

    const QJsonValue result = object.value(QLatin1String("check_result"));
    if (result.isObject()) {
        const QJsonObject checkResult = result.toObject();
        const QJsonValue output = checkResult.value(QLatin1String("output"));
        if (output.isString()) {
            read.hasOutput = true;
            read.pluginOutput = firstLine(output.toString());
        }
        // The object's state after the result is in vars_after, in a
        // service's terms even for a host (0 or 1 up, 2 or 3 down).
        const QJsonObject after = checkResult.value(QLatin1String("vars_after")).toObject();
        // The event's own state wins; vars_after only fills the gap. A host with 2 there becomes 1
        // (down), one with 1 becomes 0 (up), and a service keeps its number.
        if (!read.hasState) {
            takeState(after, &read);
            if (read.hasState && !read.isService())
                read.state = read.state >= 2 ? 1 : 0;
        }
        // The return value is not needed: without a usable number the attempt stays 0, which means
        // not told.
        smallWhole(after.value(QLatin1String("attempt")), &read.attempt);
        const QJsonValue reachable = after.value(QLatin1String("reachable"));
        if (reachable.isBool())
            read.reachable = reachable.toBool();
    }

    int number = 0;
    // For these two the type itself says whether the object is acknowledged, whatever fields came
    // along. For the others the flag is set only when the field is there and readable.
    if (read.type == IcingaEvent::AcknowledgementSet || read.type == IcingaEvent::AcknowledgementCleared) {
        read.hasAcknowledgement = true;
        read.acknowledged = read.type == IcingaEvent::AcknowledgementSet;
    } else if (flagOrNumber(object.value(QLatin1String("acknowledgement")), &read.acknowledged)) {
        read.hasAcknowledgement = true;
    }
    if (smallWhole(object.value(QLatin1String("downtime_depth")), &number)) {
        read.hasDowntimeDepth = true;
        read.downtimeDepth = number;
    }
    *event = std::move(read);
    return true;
}

QList<IcingaEvent> IcingaEventReader::feed(const QByteArray &bytes)
{
    QList<IcingaEvent> events;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', from);
        const qsizetype end = newline < 0 ? bytes.size() : newline;
        if (!m_discarding) {
            // Measured before appending, so m_pending never grows past the cap; a line of exactly
            // maxLineBytes still gets through.
            if (m_pending.size() + (end - from) > maxLineBytes) {
                // Too long to be an event: drop it and what follows of it.
                m_pending.clear();
                m_discarding = true;
                ++m_oversized;
            } else {
                m_pending.append(bytes.constData() + from, end - from);
            }
        }
        // The rest of the bytes is an unfinished line. It waits in m_pending, or m_discarding
        // stays set and the next call goes on dropping it.
        if (newline < 0)
            break;
        // This newline ends the oversized line, so reading resumes with the next one. The dropped
        // line counts as oversized, not as skipped, and a blank line counts as neither.
        if (m_discarding) {
            m_discarding = false;
        } else if (!m_pending.trimmed().isEmpty()) {
            IcingaEvent event;
            if (readLine(m_pending, &event))
                events.append(std::move(event));
            else
                ++m_skipped;
        }
        m_pending.clear();
        from = newline + 1;
    }
    return events;
}
