/*
 * Translates a command into an Icinga 2 API action and the server's answer into an outcome.
 * request() builds the path and JSON body, and read() judges the HTTP status together with what
 * readSaid() takes from the reply. Nothing is sent here and no state is kept between calls. Both
 * directions use actionName(), so the permission named in an error message matches the action that
 * was requested.
 */
#include "IcingaActions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// Used for both the URL and the permission name; a change here alters both. RecheckNow leaves the
// switch to reach the final return, which also serves a value outside the enum.
const char *actionName(CommandKind kind)
{
    switch (kind) {
    case CommandKind::Acknowledge: return "acknowledge-problem";
    case CommandKind::ScheduleDowntime: return "schedule-downtime";
    case CommandKind::RecheckNow: break;
    }
    return "reschedule-check";
}

QString firstLine(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype end = trimmed.indexOf(QLatin1Char('\n'));
    return end < 0 ? trimmed : trimmed.left(end);
}

// Icinga's words in an answer: the status of the first result, or of the
// error answer, with the diagnostic line verbose=1 adds.
struct Said
{
    bool isApi = false; // an answer of the API at all
    int code = 0;       // of the first result, or the error number
    QString status;
    QString diagnostic;
};

// Accepts two shapes: a "results" array, of which just the first entry counts, or an object with a
// numeric "error". Anything else, unparsable text included, leaves isApi false.
Said readSaid(const QByteArray &body)
{
    Said said;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject top = document.object();
    const QJsonValue results = top.value(QLatin1String("results"));
    if (results.isArray()) {
        said.isApi = true;
        // An empty array gives an empty object here, hence code 0 and no status; read() doesn't
        // take that for success.
        const QJsonObject first = results.toArray().first().toObject();
        // Bounded while still a double, since converting one outside the range of int is
        // undefined; 1e12 becomes 1000.
        said.code = int(qBound(0.0, first.value(QLatin1String("code")).toDouble(), 1000.0));
        said.status = firstLine(first.value(QLatin1String("status")).toString());
        return said;
    }
    if (top.value(QLatin1String("error")).isDouble()) {
        said.isApi = true;
        said.code = int(qBound(0.0, top.value(QLatin1String("error")).toDouble(), 1000.0));
        said.status = firstLine(top.value(QLatin1String("status")).toString());
        said.diagnostic = firstLine(top.value(QLatin1String("diagnostic_information")).toString());
    }
    return said;
}

} // namespace

QString IcingaActions::permission(CommandKind kind)
{
    return QLatin1String("actions/") + QLatin1String(actionName(kind));
}

IcingaActions::Request IcingaActions::request(CommandKind kind, const QString &host, const QString &service,
                                              const CommandOptions &options, const QString &author,
                                              qint64 nowSeconds)
{
    QJsonObject body;
    const bool isService = !service.isEmpty();
    body.insert(QStringLiteral("type"), QLatin1String(isService ? "Service" : "Host"));
    // A service is addressed by its full name: host "web01" and service "http" give "web01!http".
    // An empty service means that the command is for the host itself.
    if (isService)
        body.insert(QStringLiteral("service"), host + QLatin1Char('!') + service);
    else
        body.insert(QStringLiteral("host"), host);

    switch (kind) {
    case CommandKind::Acknowledge:
        body.insert(QStringLiteral("author"), author);
        body.insert(QStringLiteral("comment"), options.comment);
        body.insert(QStringLiteral("sticky"), options.sticky);
        body.insert(QStringLiteral("notify"), options.sendNotification);
        body.insert(QStringLiteral("persistent"), options.persistentComment);
        break;
    case CommandKind::ScheduleDowntime: {
        // Zero or negative minutes count as one. Widening before the multiplication avoids int
        // overflow. With 120 minutes and a start at 1700000000, the duration is 7200 and the end
        // 1700007200.
        const qint64 seconds = qint64(qMax(1, options.durationMinutes)) * 60;
        body.insert(QStringLiteral("author"), author);
        body.insert(QStringLiteral("comment"), options.comment);
        body.insert(QStringLiteral("start_time"), double(nowSeconds));
        body.insert(QStringLiteral("end_time"), double(nowSeconds + seconds));
        body.insert(QStringLiteral("fixed"), options.fixed);
        body.insert(QStringLiteral("duration"), double(seconds));
        break;
    }
    case CommandKind::RecheckNow:
        body.insert(QStringLiteral("force"), true);
        body.insert(QStringLiteral("next_check"), double(nowSeconds));
        break;
    }
    return {QLatin1String("/v1/actions/") + QLatin1String(actionName(kind)) + QLatin1String("?verbose=1"),
            QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

// The order of the tests matters, as several can match the same answer. Icinga's own text is
// stored before them, so it is there on every path.
IcingaActions::Answer IcingaActions::read(CommandKind kind, int httpStatus, const QByteArray &body)
{
    Answer answer;
    const Said said = readSaid(body);
    answer.icingaText = said.status;

    if (httpStatus == 401) {
        answer.message = tr("Icinga refused the API user name or password.");
        return answer;
    }
    // A 404 can also hide a missing permission, which just the diagnostic line reveals; this has
    // to come before the plain 404 below.
    const bool permissionMissing = httpStatus == 403
        || (httpStatus == 404 && said.diagnostic.contains(QLatin1String("permission"), Qt::CaseInsensitive));
    if (permissionMissing) {
        answer.message = tr("The API user lacks the permission %1 in Icinga.").arg(permission(kind));
        return answer;
    }
    if (!said.isApi) {
        // Status 0 or 200 holds no HTTP error worth quoting, so the message speaks of the content
        // instead.
        answer.message = httpStatus == 0 || httpStatus == 200
            ? tr("The server's answer is not one of Icinga 2's API.")
            : tr("The server answered with the HTTP error %1.").arg(httpStatus);
        return answer;
    }
    // Both levels must agree: HTTP 200 with a first result of 409 is not a success and goes on to
    // the refusal below.
    if (httpStatus == 200 && said.code >= 200 && said.code < 300) {
        answer.outcome = Answer::Submitted;
        return answer;
    }
    // Must precede the refusal test: an error 404 with a status text lies in the 400 to 499 range
    // and would otherwise count as Refused.
    if (httpStatus == 404) {
        answer.message = tr("Icinga does not know this object.");
        return answer;
    }
    // A 4xx code counts as a refusal if Icinga gave a reason; 409 does even without one. The
    // message stays unset, and the reason is in icingaText.
    if (said.code == 409 || httpStatus == 409 || (said.code >= 400 && said.code < 500 && !said.status.isEmpty())) {
        // "... is already acknowledged.", "... is OK.": Icinga's own reason.
        answer.outcome = Answer::Refused;
        return answer;
    }
    // Reached for instance by a code of 500; Icinga's words are preferred to the bare HTTP number.
    answer.message = said.status.isEmpty() ? tr("The server answered with the HTTP error %1.").arg(httpStatus)
                                           : tr("Icinga could not carry out the command: %1").arg(said.status);
    return answer;
}
