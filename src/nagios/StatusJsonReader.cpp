/*
 * Builds the requests for Nagios's JSON status and turns the answers into ScannedLine records.
 * read() checks the envelope first, then walks the host or service list and hands each object to
 * readObject(), which checks and copies its fields. The state tables at the top drive both
 * directions: the names asked for in the request and the texts given to the records. A verdict and
 * a problem text tell the caller how far the reading got, and the lines are handed over only when
 * the whole answer could be read.
 */
#include "StatusJsonReader.h"

#include "NagiosObjectInfo.h"
#include "ServerConfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringList>

#include <limits>

namespace {

// The CGI's names for the states, in the order of their bits.
struct StateName
{
    // The bit is compared with the answer's status and masked with the wanted states, query goes
    // into the request, and text becomes the record's status.
    int bit;
    const char *query;
    const char *text;
};

const StateName hostStates[] = {
    {ProblemStates::hostDown, "down", "HOSTDOWN"},
    {ProblemStates::hostUnreachable, "unreachable", "HOSTUNREACHABLE"},
};
const StateName serviceStates[] = {
    {ProblemStates::serviceWarning, "warning", "WARNING"},
    {ProblemStates::serviceUnknown, "unknown", "UNKNOWN"},
    {ProblemStates::serviceCritical, "critical", "CRITICAL"},
};

// The one place that picks the table for a kind, so a state added to a table reaches the request
// and the reading together.
template<typename Visit>
void forEachState(StatusJsonReader::Kind kind, Visit visit)
{
    if (kind == StatusJsonReader::Hosts) {
        for (const StateName &state : hostStates)
            visit(state);
    } else {
        for (const StateName &state : serviceStates)
            visit(state);
    }
}

// A JSON number as a whole number; out of range or not a number gives 0.
qint64 wholeNumber(const QJsonValue &value)
{
    // The lowest qint64 serves as the mark for "no whole number". A value such as 2.5 takes this
    // way and is cut to 2 below.
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    const qint64 whole = value.toInteger(none);
    if (whole != none)
        return whole;
    const double real = value.toDouble();
    // The limits lie just inside the qint64 range of about 9.22e18, since converting a double
    // beyond that range is undefined in C++.
    return real > -9.0e18 && real < 9.0e18 ? qint64(real) : 0;
}

// Brings a number into 0 to 1073741824 before it is narrowed to int: -1 becomes 0, and a huge
// value cannot wrap into a negative one.
int clamped(qint64 number)
{
    return int(qBound(qint64(0), number, qint64(1) << 30));
}

// Reads the fields of one object; false names the first field that is
// missing or of the wrong type in *missing.
bool readObject(const QJsonObject &object, ScannedLine &line, int &status, QString *missing)
{
    // The type is checked before the conversion because wholeNumber() would turn a missing field
    // into 0, which could pass for a real value.
    const auto number = [&](const char *key, qint64 &out) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isDouble()) {
            *missing = QLatin1String(key);
            return false;
        }
        out = wholeNumber(value);
        return true;
    };
    qint64 state = 0, stateType = 0, since = 0, attempt = 0, attempts = 0, downtimeDepth = 0;
    // The || chain stops at the first failure, so *missing names the first bad field in this
    // order.
    if (!number("status", state) || !number("state_type", stateType)
        || !number("last_state_change", since) || !number("current_attempt", attempt)
        || !number("max_attempts", attempts) || !number("scheduled_downtime_depth", downtimeDepth))
        return false;
    const QJsonValue output = object.value(QLatin1String("plugin_output"));
    if (!output.isString()) {
        *missing = QStringLiteral("plugin_output");
        return false;
    }
    const QJsonValue acknowledged = object.value(QLatin1String("problem_has_been_acknowledged"));
    if (!acknowledged.isBool()) {
        *missing = QStringLiteral("problem_has_been_acknowledged");
        return false;
    }

    // The outputs are written only from here on, after all the checks, so a failed call leaves
    // line and status as they were.
    status = clamped(state);
    line.pluginOutput = output.toString();
    line.stateType = stateType == 0 ? NagiosObjectInfo::SoftState : NagiosObjectInfo::HardState;
    line.lastStateChange = qMax<qint64>(0, since);
    line.currentAttempt = clamped(attempt);
    line.maxAttempts = clamped(attempts);
    // Both flags can be set at once, for a problem that is acknowledged and in downtime. Any
    // downtime depth above 0 counts, as downtimes may overlap.
    line.handled = (acknowledged.toBool() ? NagiosObjectInfo::Acknowledged : 0)
        | (downtimeDepth > 0 ? NagiosObjectInfo::InDowntime : 0);
    return true;
}

} // namespace

QString StatusJsonReader::requestPath(Kind kind, const ServerConfig &config)
{
    // Every problem state, whatever the profile reports: an object missing
    // from the answer is then one that is OK (or UP), and one in a state the
    // profile does not report is seen as such, not taken for a recovery.
    QStringList states;
    // For hosts the list ends up as "down+unreachable", for services as
    // "warning+unknown+critical".
    forEachState(kind, [&](const StateName &state) { states.append(QLatin1String(state.query)); });
    const bool hosts = kind == Hosts;
    return config.UserDefNagiosExecDir
        + QLatin1String(hosts ? "statusjson.cgi?query=hostlist&details=true&hoststatus="
                              : "statusjson.cgi?query=servicelist&details=true&servicestatus=")
        + states.join(QLatin1Char('+'));
}

// The status must equal one table bit exactly. Anything else, including OK, UP or a combination of
// bits, gives an empty text, which read() uses to skip an object.
QString StatusJsonReader::stateText(Kind kind, int status)
{
    QString text;
    forEachState(kind, [&](const StateName &state) {
        if (status == state.bit)
            text = QLatin1String(state.text);
    });
    return text;
}

// For example, "a b/ü" becomes "a+b%2F%C3%BC": the blank turns into a plus, the slash is one
// escaped byte and the umlaut two.
QString StatusJsonReader::encodeName(const QString &name)
{
    // As Nagios's url_encode(): letters, digits and "._-" stay, a blank is
    // "+", every other byte of the UTF-8 text is %XX.
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = name.toUtf8();
    QString encoded;
    encoded.reserve(bytes.size());
    for (const char c : bytes) {
        // char may be signed; without the cast a byte above 0x7F would be negative, and the shift
        // below would index outside the hex table.
        const uchar b = uchar(c);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '.'
            || b == '_' || b == '-') {
            encoded += QLatin1Char(c);
        } else if (b == ' ') {
            encoded += QLatin1Char('+');
        } else {
            encoded += QLatin1Char('%');
            encoded += QLatin1Char(hex[b >> 4]);
            encoded += QLatin1Char(hex[b & 0xf]);
        }
    }
    return encoded;
}

QString StatusJsonReader::hostHref(const QString &host)
{
    return QLatin1String("extinfo.cgi?type=1&host=") + encodeName(host);
}

QString StatusJsonReader::serviceHref(const QString &host, const QString &service)
{
    return QLatin1String("extinfo.cgi?type=2&host=") + encodeName(host) + QLatin1String("&service=")
        + encodeName(service);
}

StatusJsonReader StatusJsonReader::read(Kind kind, const QByteArray &body, int wantedStates)
{
    StatusJsonReader reader;
    // Checked before parsing, so an oversized body costs no parser time or memory.
    if (body.size() > maxBodyBytes) {
        reader.m_problem = QStringLiteral("answer too large");
        return reader;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Each step gives an empty object when a key is missing or has another type, so the chain
    // needs no checks of its own; type_code is then simply undefined and caught below.
    const QJsonObject result = document.object().value(QLatin1String("result")).toObject();
    const QJsonValue typeCode = result.value(QLatin1String("type_code"));
    // Both cases keep the verdict the reader was constructed with: up to here nothing shows that
    // the answer comes from the CGI.
    if (document.isNull() || !typeCode.isDouble()) {
        reader.m_problem = document.isNull() ? parseError.errorString() : QStringLiteral("no type_code");
        return reader;
    }
    // A type_code other than 0 is the CGI's own error report. The problem reads "type_text:
    // message", or just the type_text when there is no message.
    if (typeCode.toDouble() != 0) {
        reader.m_verdict = CgiError;
        reader.m_problem = result.value(QLatin1String("type_text")).toString();
        const QString message = result.value(QLatin1String("message")).toString();
        if (!message.isEmpty())
            reader.m_problem += QLatin1String(": ") + message;
        return reader;
    }

    // The envelope is the CGI's, so from here each early return means a damaged answer. The
    // verdict is set in advance and replaced only at the end.
    reader.m_verdict = BadAnswer;
    const bool hosts = kind == Hosts;
    const QJsonValue list = document.object()
                                .value(QLatin1String("data"))
                                .toObject()
                                .value(QLatin1String(hosts ? "hostlist" : "servicelist"));
    if (!list.isObject()) {
        reader.m_problem = QLatin1String(hosts ? "no hostlist" : "no servicelist");
        return reader;
    }

    QList<ScannedLine> lines;
    // Handles one host or service. False means the answer is unusable and the problem text is set;
    // true means going on, whether or not a line was added.
    const auto take = [&](const QString &host, const QString &service, const QJsonValue &value) {
        if (!value.isObject()) {
            reader.m_problem = QStringLiteral("an object is no JSON object");
            return false;
        }
        ScannedLine line;
        int status = 0;
        QString missing;
        if (!readObject(value.toObject(), line, status, &missing)) {
            reader.m_problem = QStringLiteral("field missing or mistyped: ") + missing;
            return false;
        }
        // An object in no listed problem state is left out without being an error.
        if (stateText(kind, status).isEmpty())
            return true;
        line.status = stateText(kind, status);
        // A state the profile does not want still yields a line, marked as not reported, so that
        // the object is not mistaken for a recovered one.
        line.reported = (status & wantedStates) != 0;
        // A host's own name goes into name and host stays empty; a service keeps its host beside
        // its name, so the two need not be split apart later.
        line.name = hosts ? host : service;
        line.host = hosts ? QString() : host;
        line.link = hosts ? hostHref(host) : serviceHref(host, service);
        lines.append(std::move(line));
        return true;
    };

    const QJsonObject objects = list.toObject();
    // The hostlist maps a host name straight to its object, while the servicelist has one level
    // more: host name, then service name, then the object.
    for (auto host = objects.constBegin(); host != objects.constEnd(); ++host) {
        if (hosts) {
            if (!take(host.key(), QString(), host.value()))
                return reader;
            continue;
        }
        if (!host.value().isObject()) {
            reader.m_problem = QStringLiteral("a host's services are no JSON object");
            return reader;
        }
        const QJsonObject services = host.value().toObject();
        for (auto service = services.constBegin(); service != services.constEnd(); ++service) {
            if (!take(host.key(), service.key(), service.value()))
                return reader;
        }
    }
    // Reached only when no object failed. One bad object discards the lines gathered so far,
    // because a partial list would make the absent problems look like recoveries.
    reader.m_verdict = Read;
    reader.m_lines = std::move(lines);
    return reader;
}
