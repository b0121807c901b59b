/*
 * Builds the queries for hosts and services in a problem state and turns an answer into
 * ScannedLine records. read() checks from the outside in: size, JSON, the API's error answer, the
 * results array, then each result through readAttributes(). The first fault ends the reading with
 * a verdict, a text and no lines, so a caller never gets half a list. For an object that passes,
 * stateText() names the state, and stateBit() turns that name into the bit compared with the
 * wanted states. The functions share no state; everything learned is in the reader that read()
 * returns.
 */
#include "IcingaObjectsReader.h"

#include "NagiosObjectInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QUrl>

#include <cmath>

namespace {

// The "error" answers of the API: {"error": 404, "status": "No objects found."}
// and, asked with verbose=1, a "diagnostic_information" line.
bool isApiError(const QJsonObject &object)
{
    // Both fields must have the right type; an answer with results and no "error" number falls
    // through to the normal reading.
    return object.value(QLatin1String("error")).isDouble() && object.value(QLatin1String("status")).isString();
}

// Anything that is no number, not finite or out of bounds becomes 0. The bounds lie inside
// qint64's range, so the cast is always defined.
qint64 wholeNumber(const QJsonValue &value)
{
    const double real = value.toDouble();
    return std::isfinite(real) && real > -9.0e18 && real < 9.0e18 ? qint64(real) : 0;
}

// Brings a number into 0 to 2^30 so that it fits an int: -1 gives 0 and 5000000000 gives
// 1073741824.
int clamped(qint64 number)
{
    return int(qBound(qint64(0), number, qint64(1) << 30));
}

QString firstLine(const QString &text)
{
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    return end < 0 ? text : text.left(end);
}

// Escapes "&", "=", "/" and spaces, so a name cannot break up the query it is put into:
// "disk&/var" becomes "disk%26%2Fvar". The encoded form is pure ASCII, so fromLatin1() loses
// nothing.
QString encoded(const QString &name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

} // namespace

QString IcingaObjectsReader::requestPath(Kind kind)
{
    // verbose=1 makes a refused query say why: Icinga 2.13 answers a missing
    // permission and a filter it cannot parse with the same 404 "No objects
    // found.", and only the diagnostic line tells them apart.
    return QLatin1String(kind == Hosts ? "/v1/objects/hosts?verbose=1" : "/v1/objects/services?verbose=1");
}

QStringList IcingaObjectsReader::attributes(Kind kind)
{
    // Must stay in step with readAttributes(). Except for display_name, each attribute here is
    // required there: dropping one from this list turns every answer that holds objects into a
    // BadAnswer.
    QStringList attrs{QStringLiteral("name"),
                      QStringLiteral("display_name"),
                      QStringLiteral("state"),
                      QStringLiteral("state_type"),
                      QStringLiteral("last_state_change"),
                      QStringLiteral("acknowledgement"),
                      QStringLiteral("downtime_depth"),
                      QStringLiteral("last_check_result"),
                      QStringLiteral("check_attempt"),
                      QStringLiteral("max_check_attempts")};
    if (kind == Hosts)
        attrs << QStringLiteral("last_reachable");
    else
        attrs << QStringLiteral("host_name");
    return attrs;
}

QByteArray IcingaObjectsReader::requestBody(Kind kind)
{
    // Every problem state, whatever the profile reports: an object missing
    // from the answer is then one that is OK or UP, and one in a state the
    // profile does not report is seen as such, not taken for a recovery.
    // Down and unreachable hosts are both state 1; the reading tells them apart.
    QJsonObject body;
    body.insert(QStringLiteral("filter"), QLatin1String(kind == Hosts ? "host.state!=0" : "service.state!=0"));
    body.insert(QStringLiteral("attrs"), QJsonArray::fromStringList(attributes(kind)));
    // A service's host is shown by its display name too.
    if (kind == Services)
        body.insert(QStringLiteral("joins"), QJsonArray{QStringLiteral("host.display_name")});
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QString IcingaObjectsReader::shownOnlyIfOther(const QString &displayName, const QString &name)
{
    // A display name missing from the answer comes in empty and goes out empty, so callers need no
    // test of their own.
    return displayName == name ? QString() : displayName;
}

QString IcingaObjectsReader::stateText(Kind kind, int icingaState, bool reachable)
{
    if (kind == Hosts) {
        // State 1 is the only host problem; reachability then decides which of the two texts it
        // gets. For services the reachable argument has no effect.
        if (icingaState != 1)
            return QString();
        return QLatin1String(reachable ? "HOSTDOWN" : "HOSTUNREACHABLE");
    }
    switch (icingaState) {
    case 1: return QStringLiteral("WARNING");
    case 2: return QStringLiteral("CRITICAL");
    case 3: return QStringLiteral("UNKNOWN");
    default: break;
    }
    // 0 and any number above 3 end here, and read() leaves such an object out.
    return QString();
}

QString IcingaObjectsReader::hostPage(const QString &host)
{
    return QLatin1String("monitoring/host/show?host=") + encoded(host);
}

QString IcingaObjectsReader::servicePage(const QString &host, const QString &service)
{
    return QLatin1String("monitoring/service/show?host=") + encoded(host) + QLatin1String("&service=")
        + encoded(service);
}

int IcingaObjectsReader::stateBit(Kind kind, const QString &text)
{
    // The reverse of stateText(), and it must know the same words. A text it does not know gives
    // 0, which matches no wanted state.
    if (kind == Hosts) {
        if (text == QLatin1String("HOSTDOWN"))
            return ProblemStates::hostDown;
        return text == QLatin1String("HOSTUNREACHABLE") ? ProblemStates::hostUnreachable : 0;
    }
    if (text == QLatin1String("WARNING"))
        return ProblemStates::serviceWarning;
    if (text == QLatin1String("CRITICAL"))
        return ProblemStates::serviceCritical;
    return text == QLatin1String("UNKNOWN") ? ProblemStates::serviceUnknown : 0;
}

namespace {

// One result's attributes; false names the first field that is missing or of
// the wrong type in *missing.
bool readAttributes(IcingaObjectsReader::Kind kind, const QJsonObject &attrs, ScannedLine &line, int &state,
                    bool &reachable, QString *missing)
{
    // The two helpers note the failing key in *missing. As the calls below are joined with ||, the
    // first failure stops the rest and its name is the one reported.
    const auto number = [&](const char *key, qint64 &out) {
        const QJsonValue value = attrs.value(QLatin1String(key));
        if (!value.isDouble()) {
            *missing = QLatin1String(key);
            return false;
        }
        out = wholeNumber(value);
        return true;
    };
    const auto text = [&](const char *key, QString &out) {
        const QJsonValue value = attrs.value(QLatin1String(key));
        if (!value.isString()) {
            *missing = QLatin1String(key);
            return false;
        }
        out = value.toString();
        return true;
    };
    qint64 icingaState = 0, stateType = 0, attempt = 0, attempts = 0, acknowledgement = 0, downtimeDepth = 0;
    if (!number("state", icingaState) || !number("state_type", stateType)
        || !number("check_attempt", attempt) || !number("max_check_attempts", attempts)
        || !number("acknowledgement", acknowledgement) || !number("downtime_depth", downtimeDepth))
        return false;
    // Kept as the raw value instead of going through number(), which would cut the fraction and
    // with it the milliseconds.
    const QJsonValue since = attrs.value(QLatin1String("last_state_change"));
    if (!since.isDouble()) {
        *missing = QStringLiteral("last_state_change");
        return false;
    }
    if (!text("name", line.name))
        return false;
    if (kind == IcingaObjectsReader::Services && !text("host_name", line.host))
        return false;
    // Icinga gives every object a display name, its name unless set; an
    // answer without one names the object by its name.
    line.displayName = IcingaObjectsReader::shownOnlyIfOther(
        attrs.value(QLatin1String("display_name")).toString(), line.name);
    reachable = true;
    if (kind == IcingaObjectsReader::Hosts) {
        const QJsonValue value = attrs.value(QLatin1String("last_reachable"));
        if (!value.isBool()) {
            *missing = QStringLiteral("last_reachable");
            return false;
        }
        reachable = value.toBool();
    }
    // Null for an object that was never checked: no output to show.
    const QJsonValue result = attrs.value(QLatin1String("last_check_result"));
    // A field that is absent altogether is undefined, not null, so it is reported as missing,
    // while an explicit null is accepted.
    if (result.isObject()) {
        line.pluginOutput = firstLine(result.toObject().value(QLatin1String("output")).toString());
    } else if (!result.isNull()) {
        *missing = QStringLiteral("last_check_result");
        return false;
    }

    state = clamped(icingaState);
    line.stateType = stateType == 0 ? NagiosObjectInfo::SoftState : NagiosObjectInfo::HardState;
    const double seconds = since.toDouble();
    // 1700000000.5 becomes 1700000000500; zero, negative and oversized times become 0. Below
    // 9.0e15 seconds the product still fits a qint64.
    line.lastStateChange = std::isfinite(seconds) && seconds > 0 && seconds < 9.0e15 ? qint64(seconds * 1000) : 0;
    line.currentAttempt = clamped(attempt);
    line.maxAttempts = clamped(attempts);
    // The two flags are independent bits: acknowledgement 2 with depth 0 gives Acknowledged alone,
    // and acknowledgement 1 with depth 3 gives both.
    line.handled = (acknowledgement > 0 ? NagiosObjectInfo::Acknowledged : 0)
        | (downtimeDepth > 0 ? NagiosObjectInfo::InDowntime : 0);
    return true;
}

} // namespace

IcingaObjectsReader IcingaObjectsReader::read(Kind kind, int httpStatus, const QByteArray &body, int wantedStates)
{
    IcingaObjectsReader reader;
    // The returns from here to the check of "results" leave the verdict at its initial NotApi,
    // except for the API's own error answer.
    if (body.size() > maxBodyBytes) {
        reader.m_problem = QStringLiteral("answer too large");
        return reader;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (!document.isObject()) {
        // A null document means the parser failed and has a reason to give; otherwise the JSON was
        // valid but, say, an array.
        reader.m_problem = document.isNull() ? parseError.errorString() : QStringLiteral("no JSON object");
        return reader;
    }
    const QJsonObject top = document.object();
    // Looked at before the HTTP status, so that the error number and text in the body are kept
    // instead of the bare status.
    if (isApiError(top)) {
        // A query that matches nothing is a 200 with no results; a 404 is a
        // refusal: a filter Icinga cannot parse, or (2.13) a missing permission.
        const QString status = top.value(QLatin1String("status")).toString();
        // Trimmed before the cut: with a leading newline the first line would otherwise be empty
        // and the diagnosis lost.
        const QString diagnostic = firstLine(top.value(QLatin1String("diagnostic_information")).toString().trimmed());
        reader.m_verdict = ApiError;
        reader.m_apiError = clamped(wholeNumber(top.value(QLatin1String("error"))));
        reader.m_problem = diagnostic.isEmpty() ? status : status + QLatin1String(": ") + diagnostic;
        static const QLatin1String missingMark("Missing permission: ");
        // The diagnostic line is preferred, then the status text. "Missing permission:
        // objects/query/Host" yields "objects/query/Host". Only when neither has the mark does a
        // 403, in the body or from HTTP, stand for the permission of the kind that was asked for.
        const QString said = diagnostic.contains(missingMark) ? diagnostic : status;
        if (said.contains(missingMark)) {
            reader.m_missingPermission = said.mid(said.indexOf(missingMark) + missingMark.size()).trimmed();
        } else if (reader.m_apiError == 403 || httpStatus == 403) {
            reader.m_missingPermission = QLatin1String(kind == Hosts ? "objects/query/Host" : "objects/query/Service");
        }
        return reader;
    }
    const QJsonValue results = top.value(QLatin1String("results"));
    if (!results.isArray()) {
        reader.m_problem = QStringLiteral("no results");
        return reader;
    }
    // Results under any other status are not read. Here apiError() holds the HTTP status, as the
    // body gave no error number.
    if (httpStatus != 200) {
        reader.m_verdict = ApiError;
        reader.m_apiError = httpStatus;
        reader.m_problem = QStringLiteral("results with HTTP status %1").arg(httpStatus);
        return reader;
    }

    // Set ahead of the loop so that each early return inside it only has to add its text; the end
    // of the function replaces it with Read.
    reader.m_verdict = BadAnswer;
    const QLatin1String expectedType(kind == Hosts ? "Host" : "Service");
    // Collected outside the reader: if the last of 500 results is faulty, lines() stays empty. A
    // shortened list would look as if the objects missing from it had recovered.
    QList<ScannedLine> lines;
    const QJsonArray array = results.toArray();
    for (const QJsonValue &value : array) {
        const QJsonObject result = value.toObject();
        if (!value.isObject() || !result.value(QLatin1String("attrs")).isObject()) {
            reader.m_problem = QStringLiteral("a result without attributes");
            return reader;
        }
        // A missing type reads as an empty string and is turned down here too.
        if (result.value(QLatin1String("type")).toString() != expectedType) {
            reader.m_problem = QStringLiteral("a result of another type");
            return reader;
        }
        ScannedLine line;
        int state = 0;
        bool reachable = true;
        QString missing;
        if (!readAttributes(kind, result.value(QLatin1String("attrs")).toObject(), line, state, reachable, &missing)) {
            reader.m_problem = QStringLiteral("field missing or mistyped: ") + missing;
            return reader;
        }
        // readAttributes() checks only that the names are strings, so empty ones are caught here.
        // Without a name the object would have neither an identity nor a usable page link.
        if (line.name.isEmpty() || (kind == Services && line.host.isEmpty())) {
            reader.m_problem = QStringLiteral("an object without a name");
            return reader;
        }
        if (kind == Services) {
            // toObject() gives an empty object at any level that is missing, so an answer without
            // the join ends with an empty host display name and is no fault.
            const QJsonObject host = result.value(QLatin1String("joins")).toObject().value(QLatin1String("host")).toObject();
            line.hostDisplayName = shownOnlyIfOther(host.value(QLatin1String("display_name")).toString(), line.host);
        }
        line.status = stateText(kind, state, reachable);
        if (line.status.isEmpty())
            continue;
        // An unwanted state only clears the flag; the line is still added. With serviceCritical
        // alone wanted, a WARNING service is listed with reported false.
        line.reported = (stateBit(kind, line.status) & wantedStates) != 0;
        line.link = kind == Hosts ? hostPage(line.name) : servicePage(line.host, line.name);
        lines.append(std::move(line));
    }
    // An empty results array comes straight here: Read with no lines, meaning that no object has a
    // problem.
    reader.m_verdict = Read;
    reader.m_lines = std::move(lines);
    return reader;
}
