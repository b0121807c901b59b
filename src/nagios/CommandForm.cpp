/*
 * Builds and reads the texts exchanged with cmd.cgi, without any network access of its own. A
 * command runs in two steps: targetOf and formPath lead to the form page, from which formId and
 * formStartTime take the values that postBody sends back to postPath. parseAnswer then sorts the
 * page that comes back. The functions keep no state, so the caller carries the target, the id and
 * the start time from one step to the next.
 */
#include "CommandForm.h"

#include "CgiText.h"
#include "NagiosObjectInfo.h"
#include "ServerConfig.h"
#include "ServiceListFilter.h"
#include "StatusPageScanner.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Escapes "&" and "=" too, so a comment such as "a&b=c" stays one value and cannot start a field
// of its own.
QByteArray encoded(const QString &value)
{
    return QUrl::toPercentEncoding(value);
}

// Only the value is encoded. Names go in as they are, so they must be plain ASCII words.
void addField(QByteArray &body, const char *name, const QString &value)
{
    if (!body.isEmpty())
        body += '&';
    body += name;
    body += '=';
    body += encoded(value);
}

// The value of a form field given as <INPUT ... NAME='name' VALUE='value'>.
QString inputValue(const QString &page, const QString &name)
{
    // Expects the name before the value and the value in quotes of either sort, which may then
    // contain the other sort. As neither gap can cross a ">", the value comes from the same tag as
    // the name.
    const QRegularExpression input(
        QStringLiteral("<input[^>]*\\bname\\s*=\\s*['\"]?%1['\"]?[^>]*\\bvalue\\s*=\\s*(?:'([^']*)'|\"([^\"]*)\")")
            .arg(QRegularExpression::escape(name)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = input.match(page);
    if (!match.hasMatch())
        return QString();
    // The first group is null when the value stood in double quotes; the second one holds it then.
    return match.captured(1).isNull() ? match.captured(2) : match.captured(1);
}

// The parts of cmd.cgi's short date and time, in the orders of its
// date_format settings.
struct TimeLayout
{
    const char *pattern;
    const char *format;
};

// The last two patterns are the same on purpose: the text alone cannot tell month from day, so
// addMinutes tries both.
const TimeLayout timeLayouts[] = {
    {"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$", "yyyy-MM-dd HH:mm:ss"},  // iso8601
    {"^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}$", "yyyy-MM-ddTHH:mm:ss"},  // strict-iso8601
    {"^\\d{2}-\\d{2}-\\d{4} \\d{2}:\\d{2}:\\d{2}$", "MM-dd-yyyy HH:mm:ss"},  // us
    {"^\\d{2}-\\d{2}-\\d{4} \\d{2}:\\d{2}:\\d{2}$", "dd-MM-yyyy HH:mm:ss"},  // euro
};

} // namespace

// The cmd_typ number, which depends on the target as well as on the kind. The form request and the
// post both take it from here, so they name the same command.
int CommandForm::commandType(CommandKind kind, bool service)
{
    switch (kind) {
    case CommandKind::Acknowledge: return service ? 34 : 33;
    case CommandKind::ScheduleDowntime: return service ? 56 : 55;
    case CommandKind::RecheckNow: return service ? 7 : 96;
    }
    return 0;
}

// Prefers the object's link, where host and service are separate fields:
// "?type=2&host=web1&service=ping" gives "web1" and "ping". Only when the link does not name
// enough is the key used, which has to be split for a service.
CommandForm::Target CommandForm::targetOf(const NagiosObjectInfo &info)
{
    Target target;
    const qsizetype query = info.objectLink.indexOf(QLatin1Char('?'));
    bool fromLink = false;
    if (query >= 0) {
        // The fragment after "#" is cut off first, or it would end up in the last value.
        const QStringList pairs = info.objectLink.mid(query + 1).section(QLatin1Char('#'), 0, 0).split(QLatin1Char('&'));
        for (const QString &pair : pairs) {
            const QString key = pair.section(QLatin1Char('='), 0, 0);
            // Takes everything after the first "=", so a value that contains "=" itself stays
            // whole.
            const QString value = StatusPageScanner::decodeUrlName(pair.section(QLatin1Char('='), 1));
            if (key == QLatin1String("host")) {
                target.host = value;
                fromLink = true;
            } else if (key == QLatin1String("service")) {
                target.service = value;
            }
        }
    }
    // A service whose link names only a host is not accepted, since the command would then go to
    // the host. For a host the opposite holds: a service in its link is removed, because isService
    // picks the command type.
    if (fromLink && (info.objectType == 0 || target.isService())) {
        if (info.objectType == 0)
            target.service.clear();
        return target;
    }
    if (info.objectType == 0)
        return Target{info.objectName, QString()};
    return Target{ServiceListFilter::hostOfKey(info.objectName), ServiceListFilter::serviceOfKey(info.objectName)};
}

QString CommandForm::formPath(const ServerConfig &config, CommandKind kind, const Target &target)
{
    QString path = config.UserDefNagiosExecDir + QStringLiteral("cmd.cgi?cmd_typ=")
        + QString::number(commandType(kind, target.isService())) + QStringLiteral("&host=")
        + QString::fromLatin1(encoded(target.host));
    if (target.isService())
        path += QStringLiteral("&service=") + QString::fromLatin1(encoded(target.service));
    return path;
}

QString CommandForm::postPath(const ServerConfig &config)
{
    return config.UserDefNagiosExecDir + QStringLiteral("cmd.cgi");
}

QString CommandForm::formId(const QString &page)
{
    return inputValue(page, QStringLiteral("nagFormId"));
}

QString CommandForm::formStartTime(const QString &page)
{
    return inputValue(page, QStringLiteral("start_time"));
}

// Returns the time in the layout it was given in, since the server must be able to read it back:
// 23:50:00 plus 20 minutes becomes 00:10:00 of the next day. The result is empty when no layout
// fits.
QString CommandForm::addMinutes(const QString &serverTime, int minutes)
{
    const QString text = serverTime.trimmed();
    QDateTime best;
    const char *bestFormat = nullptr;
    // Fields only, as on the server's wall clock; its time zone plays no part.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const TimeLayout &layout : timeLayouts) {
        if (!QRegularExpression(QLatin1String(layout.pattern)).match(text).hasMatch())
            continue;
        QDateTime time = QDateTime::fromString(text, QLatin1String(layout.format));
        // This settles many of the ambiguous dates: with 25 in first place the month-first reading
        // is invalid and only day-first is left.
        if (!time.isValid())
            continue;
        // Keeps the fields and only relabels them as UTC, so that adding minutes never crosses a
        // clock change of this computer's zone.
        time.setTimeSpec(Qt::UTC);
        // Month and day first read alike: the reading nearer to today is
        // the server's (the other one is weeks away).
        if (!best.isValid() || qAbs(time.secsTo(now)) < qAbs(best.secsTo(now))) {
            best = time;
            bestFormat = layout.format;
        }
    }
    if (!bestFormat)
        return QString();
    return best.addSecs(qint64(minutes) * 60).toString(QLatin1String(bestFormat));
}

// An empty result means that the command cannot be built because the start time is missing or
// unreadable, so the caller must not post it.
QByteArray CommandForm::postBody(CommandKind kind, const Target &target, const CommandOptions &options,
                                 const QString &author, const QString &formId, const QString &startTime)
{
    QByteArray body;
    addField(body, "cmd_typ", QString::number(commandType(kind, target.isService())));
    addField(body, "cmd_mod", QStringLiteral("2"));
    addField(body, "host", target.host);
    if (target.isService())
        addField(body, "service", target.service);
    const QString on = QStringLiteral("on");
    switch (kind) {
    case CommandKind::Acknowledge:
        // Ticked boxes are sent as "on" and others are left out altogether, as a browser does with
        // a form.
        if (options.sticky)
            addField(body, "sticky_ack", on);
        if (options.sendNotification)
            addField(body, "send_notification", on);
        if (options.persistentComment)
            addField(body, "persistent", on);
        addField(body, "com_author", author);
        addField(body, "com_data", options.comment);
        break;
    case CommandKind::ScheduleDowntime: {
        // Worked out before the downtime's own fields are added, so an unreadable start time stops
        // the command here.
        const QString endTime = addMinutes(startTime, options.durationMinutes);
        if (endTime.isEmpty())
            return QByteArray();
        addField(body, "com_author", author);
        addField(body, "com_data", options.comment);
        addField(body, "trigger", QStringLiteral("0"));
        addField(body, "start_time", startTime.trimmed());
        addField(body, "end_time", endTime);
        addField(body, "fixed", options.fixed ? QStringLiteral("1") : QStringLiteral("0"));
        // The duration is split for the form's two fields: 90 minutes become 1 hour and 30
        // minutes. It is sent for fixed downtimes as well.
        addField(body, "hours", QString::number(options.durationMinutes / 60));
        addField(body, "minutes", QString::number(options.durationMinutes % 60));
        if (!target.isService())
            addField(body, "childoptions", QStringLiteral("0"));
        break;
    }
    case CommandKind::RecheckNow:
        // The time goes back just as the server wrote it, so unlike a downtime this works with a
        // layout that addMinutes cannot read.
        if (startTime.trimmed().isEmpty())
            return QByteArray();
        addField(body, "start_time", startTime.trimmed());
        addField(body, "force_check", on);
        break;
    }
    addField(body, "nagFormId", formId);
    return body;
}

// With HTTP login the command carries the name the server knows the user by; otherwise the desktop
// user is all there is.
QString CommandForm::author(const ServerConfig &config, const QString &desktopUser)
{
    if (config.UseHTTPAuth && !config.Login.isEmpty())
        return config.Login;
    return desktopUser;
}

CommandForm::Answer CommandForm::parseAnswer(const QString &page)
{
    // Success is looked for first, so an error text elsewhere on the page cannot turn an accepted
    // command into a refused one.
    if (page.contains(QLatin1String("successfully submitted to Nagios for processing")))
        return Answer{Answer::Submitted, QString()};
    // <DIV CLASS='errorMessage'>Sorry, but you are not authorized ...</DIV>;
    // what follows a line break in it is advice, not the error.
    static const QRegularExpression errorDiv(
        QStringLiteral("<div\\s+class\\s*=\\s*['\"]?errorMessage['\"]?\\s*>(.*?)(?:<br|</div>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatch match = errorDiv.match(page);
    if (match.hasMatch()) {
        const QString text = CgiText::plainText(match.captured(1));
        // A block with nothing but tags or blanks tells the user nothing, so the search goes on
        // with the plain error line.
        if (!text.isEmpty())
            return Answer{Answer::Refused, text};
    }
    // <p>Error: Invalid or missing CSRF cookie!</p>
    static const QRegularExpression errorLine(QStringLiteral("(?:^|>)\\s*(Error:[^<\\n]*)"),
                                              QRegularExpression::MultilineOption);
    match = errorLine.match(page);
    if (match.hasMatch())
        return Answer{Answer::Refused, CgiText::plainText(match.captured(1))};
    // Neither success nor a known error, as with a login page or one from another program; the
    // caller gets no text to show.
    return Answer{Answer::NotCommandPage, QString()};
}
