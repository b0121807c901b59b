/*
 * Builds the wording and picks the icons for the tray, its tooltip and the notifications, purely
 * from the arguments and without state of its own. Message texts are layered: statusText goes into
 * trayMessageText, which puts the profile's heading in front, and notificationText adds output and
 * time to that. Most results are plain text; plainToolTip and objectAnchor return markup and
 * escape what they are given, so their input must not be escaped beforehand.
 */
#include "AlertTexts.h"

#include "ServerConfig.h"
#include "StatusPatterns.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

namespace AlertTexts {

const char *const normalIcon = ":/icons/icon16x16.png";
const char *const problemIcon = ":/icons/icon16x16-problem.png";
const char *const staleIcon = ":/icons/icon16x16-stale.png";
// The two frames of each pair are swapped by nextFlashIcon; the first is where flashing starts.
const char *const problemFlashIcons[2] = {":/icons/icon16x16-host-down-1.png", ":/icons/icon16x16-host-down-2.png"};
const char *const recoveryFlashIcons[2] = {":/icons/icon16x16-host-up-1.png", ":/icons/icon16x16-host-up-2.png"};
const char *const problemSoundFile = "HostDown.wav";
const char *const recoverySoundFile = "HostUp.wav";

namespace {

// These texts belong to the main object's translations (lupdate reads the
// context from the macro too).
struct VigitrayTexts
{
    Q_DECLARE_TR_FUNCTIONS(Vigitray)
};

} // namespace

QString trayIconFor(int activeSessions, int failedSessions)
{
    // Having no active session outranks the failures. After that a single failed session is enough
    // for the stale icon, even if others answered: 3 active with 1 failed is stale.
    if (activeSessions == 0)
        return QString::fromLatin1(problemIcon);
    if (failedSessions == 0)
        return QString::fromLatin1(normalIcon);
    return QString::fromLatin1(staleIcon);
}

QString firstFlashIcon(bool recovery)
{
    return QString::fromLatin1(recovery ? recoveryFlashIcons[0] : problemFlashIcons[0]);
}

QString nextFlashIcon(const QString &shown, bool recovery)
{
    const char *const *pair = recovery ? recoveryFlashIcons : problemFlashIcons;
    // Any icon other than the first frame leads to the first frame, so flashing falls into step
    // even when the normal icon or one of the other pair was showing.
    return QString::fromLatin1(shown == QLatin1String(pair[0]) ? pair[1] : pair[0]);
}

namespace {

const QString timeFormat = QStringLiteral("hh:mm:ss dd.MM.yyyy");
const QString shortTimeFormat = QStringLiteral("hh:mm");

QString countLines(const ProblemCounts &counts)
{
    // " (2 handled)" after a count that holds handled problems.
    const auto handledPart = [](int handled) {
        // Handled problems are part of the count before them, not added to it: "5 (2 handled)"
        // leaves 3 open. Passing the number to tr lets the translation choose its plural form.
        return handled > 0 ? VigitrayTexts::tr(" (%n handled)", nullptr, handled) : QString();
    };
    return VigitrayTexts::tr("\nHosts down count: ") + QString::number(counts.hosts) + handledPart(counts.handledHosts)
        + VigitrayTexts::tr("\nProblem services: ") + QString::number(counts.services)
        + handledPart(counts.handledServices);
}

QString header(qsizetype activeSessions)
{
    QString text = QStringLiteral("Vigitray");
    if (activeSessions == 0)
        return text + VigitrayTexts::tr("\nNo active profiles found.");
    return text + VigitrayTexts::tr("\nActive profiles: ") + QString::number(activeSessions);
}

} // namespace

QString toolTip(int activeSessions, const ProblemCounts &counts, const QDateTime &at)
{
    if (activeSessions == 0)
        return header(0);
    return header(activeSessions) + countLines(counts) + VigitrayTexts::tr("\nData obtained: ") + at.toString(timeFormat);
}

QString toolTip(const QList<ProfileState> &profiles)
{
    if (profiles.isEmpty())
        return header(0);
    ProblemCounts counts;
    QStringList answered;
    QStringList outages;
    for (const ProfileState &profile : profiles) {
        // A profile that stopped answering gets an outage line, and its old counts stay out of the
        // sum. With 3 problem services on one profile and 2 last known on another, the tooltip
        // says 3.
        if (profile.lastKnown) {
            QString line = VigitrayTexts::tr("%1: no answer since %2")
                               .arg(profile.name, profile.noAnswerSince.toString(shortTimeFormat));
            if (profile.obtained.isValid())
                line += VigitrayTexts::tr(" (problems as of %1)").arg(profile.obtained.toString(shortTimeFormat));
            outages.append(QLatin1Char('\n') + line);
            continue;
        }
        // Unlike an outage, waiting does not skip the rest: the profile gets this line and is
        // still counted below.
        if (profile.waitingSince.isValid()) {
            outages.append(QLatin1Char('\n')
                           + VigitrayTexts::tr("%1: waiting for an answer since %2")
                                 .arg(profile.name, profile.waitingSince.toString(shortTimeFormat)));
        }
        counts.hosts += profile.counts.hosts;
        counts.services += profile.counts.services;
        counts.handledHosts += profile.counts.handledHosts;
        counts.handledServices += profile.counts.handledServices;
        const QString live = profile.live ? VigitrayTexts::tr(" (live)") : QString();
        // The list also serves as the mark that some profile was counted. The empty entry adds no
        // text but keeps the list from being empty, so the count lines still appear.
        if (!profile.obtained.isValid())
            answered.append(QString()); // counted, but nothing obtained yet
        else if (profiles.size() == 1)
            answered.append(VigitrayTexts::tr("\nData obtained: ") + profile.obtained.toString(timeFormat) + live);
        else
            answered.append(
                VigitrayTexts::tr("\nData obtained (%1): %2").arg(profile.name, profile.obtained.toString(timeFormat))
                + live);
    }
    QString text = header(profiles.size());
    // When every profile is out, the sums are 0 only because nothing was added; showing them would
    // read as no problems.
    if (!answered.isEmpty())
        text += countLines(counts);
    // Each entry brings its own leading line break, so they are joined with nothing between.
    // Outages come before the times of the answers.
    return text + outages.join(QString()) + answered.join(QString());
}

QString lastKnownHeading(const QDateTime &noAnswerSince)
{
    return VigitrayTexts::tr("no answer since %1 — last known problems").arg(noAnswerSince.toString(shortTimeFormat));
}

QStringList staleProfileLines(const QList<ProfileState> &profiles)
{
    QStringList lines;
    for (const ProfileState &profile : profiles)
        if (profile.lastKnown)
            lines << VigitrayTexts::tr("%1: no answer since %2")
                         .arg(profile.name, profile.noAnswerSince.toString(shortTimeFormat));
    return lines;
}

QString handledMarkText(int marks)
{
    // The marks are bits, so several can apply and appear in this fixed order, as in
    // "acknowledged, in downtime". No mark gives an empty text.
    QStringList parts;
    if (marks & NagiosObjectInfo::Acknowledged)
        parts.append(VigitrayTexts::tr("acknowledged"));
    if (marks & NagiosObjectInfo::InDowntime)
        parts.append(VigitrayTexts::tr("in downtime"));
    if (marks & NagiosObjectInfo::Silenced)
        parts.append(VigitrayTexts::tr("silenced"));
    if (marks & NagiosObjectInfo::Inhibited)
        parts.append(VigitrayTexts::tr("inhibited"));
    return parts.join(QLatin1String(", "));
}

QString statusText(const NagiosObjectInfo &info)
{
    // Any state other than 0 is a recovery and is decided first, so the previous status is
    // mentioned only for a problem, as in "CRITICAL (was WARNING)".
    if (info.objectState != 0)
        return info.objectType == 1 ? QStringLiteral("Service UP") : QStringLiteral("Host UP");
    if (info.isWorsening())
        return VigitrayTexts::tr("%1 (was %2)").arg(info.objectStatus, info.previousStatus);
    return info.objectStatus;
}

QString trayMessageTitle(const NagiosObjectInfo &info)
{
    return VigitrayTexts::tr("Change status of ")
        + (info.objectType == 1 ? VigitrayTexts::tr("service") : VigitrayTexts::tr("host"));
}

QString profileLine(const ServerConfig &config)
{
    // An IPv6 address takes brackets before its port.
    const QString host = config.ServerAddress.contains(QLatin1Char(':'))
        ? QLatin1Char('[') + config.ServerAddress + QLatin1Char(']')
        : config.ServerAddress;
    return VigitrayTexts::tr("Profile '") + config.ProfileName + QLatin1String("' (") + host + QLatin1Char(':')
        + config.ServerPort + QLatin1Char(')');
}

QString profileHeading(const ServerConfig &config, int activeSessions)
{
    // With a single active profile the heading would tell nothing new, so it is empty and
    // withProfileHeading returns the text unchanged.
    return activeSessions > 1 ? profileLine(config) : QString();
}

QString withProfileHeading(const QString &text, const ServerConfig &config, int activeSessions)
{
    const QString heading = profileHeading(config, activeSessions);
    return heading.isEmpty() ? text : heading + QLatin1Char('\n') + text;
}

QString trayMessageText(const NagiosObjectInfo &info, const ServerConfig &config, int activeSessions)
{
    return withProfileHeading(VigitrayTexts::tr("Name: ") + info.shownName() + QLatin1Char('\n')
                                  + VigitrayTexts::tr("Status: ") + statusText(info),
                              config, activeSessions);
}

QString notificationText(const NagiosObjectInfo &info, const ServerConfig &config, int activeSessions)
{
    QString text = trayMessageText(info, config, activeSessions);
    // Only problems get these lines; a recovery keeps the short text. Empty parts are skipped so
    // that no blank line appears.
    if (info.objectState == 0) {
        const QString output = outputLine(info.pluginOutput);
        if (!output.isEmpty())
            text += QLatin1Char('\n') + output;
        const QString since = sinceText(info);
        if (!since.isEmpty())
            text += QLatin1Char('\n') + since;
    }
    return text;
}

QString pollMessageText(const QList<NagiosObjectInfo> &news, const ServerConfig &config, int activeSessions)
{
    QStringList lines;
    // One line per object, so a poll with many changes makes a single message. An empty list
    // leaves only the heading, if there is one.
    for (const NagiosObjectInfo &info : news)
        lines << info.shownName() + QLatin1String(": ") + statusText(info);
    return withProfileHeading(lines.join(QLatin1Char('\n')), config, activeSessions);
}

QString outputLine(const QString &output)
{
    const qsizetype end = output.indexOf(QLatin1Char('\n'));
    // indexOf gives -1 when there is no line break, and then the whole text is the line.
    return (end < 0 ? output : output.left(end)).trimmed();
}

QString elided(const QString &text, int maxChars)
{
    if (text.size() <= maxChars)
        return text;
    // The ellipsis counts towards the limit: 10 characters with a limit of 5 become 4 and the
    // ellipsis. qMax is needed because left() with a negative length returns the whole string.
    return text.left(qMax(0, maxChars - 1)) + QChar(0x2026);
}

QString plainToolTip(const QString &text)
{
    // Qt shows no tooltip for an empty text, but would get a non-empty one if the tags were put
    // around it.
    if (text.isEmpty())
        return text;
    // Escaping must come before the breaks are put in, or the br tags would be escaped too. The qt
    // tag makes Qt read the text as rich text in every case, so output that contains tags is shown
    // as written.
    return QLatin1String("<qt>") + text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"))
        + QLatin1String("</qt>");
}

QString sinceText(const NagiosObjectInfo &info)
{
    // 0 stands for an unknown time; without this check it would be shown as the start of 1970.
    if (info.lastStateChange <= 0)
        return QString();
    QString text = VigitrayTexts::tr("since %1").arg(
        QDateTime::fromMSecsSinceEpoch(info.lastStateChange).toString(QStringLiteral("hh:mm:ss dd.MM.yyyy")));
    // The attempt is added only when a maximum is known, as in ", soft state, attempt 2 of 3".
    if (info.isSoft() && info.maxAttempts > 0)
        text += VigitrayTexts::tr(", soft state, attempt %1 of %2").arg(info.currentAttempt).arg(info.maxAttempts);
    return text;
}

bool isWebLink(const QString &link)
{
    // The anchor demands the scheme at the very start, so a file path or another scheme is refused
    // even if it contains a web address further on. The match is case-sensitive.
    static const QRegularExpression webScheme(QStringLiteral("^https?://"));
    return webScheme.match(link).hasMatch() && QUrl(link).isValid();
}

QString objectAnchor(const QString &name, const QString &link)
{
    if (!isWebLink(link))
        return name.toHtmlEscaped();
    // toHtmlEscaped also replaces double quotes, so a quote in the link cannot end the href
    // attribute.
    return QLatin1String("<a href=\"") + link.toHtmlEscaped() + QLatin1String("\">") + name.toHtmlEscaped()
        + QLatin1String("</a>");
}

} // namespace AlertTexts
