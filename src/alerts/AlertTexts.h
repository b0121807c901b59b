// The words and addresses of the alerts and the tray, as plain functions of
// values: tray icon choice, tool tip, tray message, popup link, status pages.
#pragma once

#include "NagiosObjectInfo.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct ServerConfig;

namespace AlertTexts {

// Normal, problem (no profile running) and stale (a running profile's
// server does not answer) icons, and the two flashing pairs.
extern const char *const normalIcon;
extern const char *const problemIcon;
extern const char *const staleIcon;
extern const char *const problemFlashIcons[2];
extern const char *const recoveryFlashIcons[2];

// The sounds of a problem and of a recovery, in the application directory.
extern const char *const problemSoundFile;
extern const char *const recoverySoundFile;

// Icon that tells how the sessions are doing; known problems play no part.
// Any failed session makes the data stale, which the icon tells apart from
// no session running at all.
QString trayIconFor(int activeSessions, int failedSessions);

// First icon of a flashing pair, and the icon that follows `shown`.
QString firstFlashIcon(bool recovery);
QString nextFlashIcon(const QString &shown, bool recovery);

struct ProblemCounts
{
    int hosts = 0;
    int services = 0;
    // Of those, how many are acknowledged or in downtime.
    int handledHosts = 0;
    int handledServices = 0;
};

QString toolTip(int activeSessions, const ProblemCounts &counts, const QDateTime &at);

// What the tool tip tells of one running profile.
struct ProfileState
{
    QString name;
    ProblemCounts counts;
    // The last status answer; null before the first.
    QDateTime obtained;
    // The server does not answer: counts are the last known ones.
    bool lastKnown = false;
    QDateTime noAnswerSince;
    // Not failed yet, but a request has long waited (or tries failed) since then.
    QDateTime waitingSince;
    // A stream of news is open and working.
    bool live = false;
};

// The tool tip over every running profile: the counts of those that answer,
// and for each one that does not, "kit: no answer since 21:05 (problems as
// of 21:04)" in place of its counts; "kit: waiting for an answer since
// 21:05" for one still counted; "Data obtained" names each profile when more
// than one runs, and ends in " (live)" while a stream brings the news.
QString toolTip(const QList<ProfileState> &profiles);

// "no answer since 21:05 — last known problems", over a profile's entries.
QString lastKnownHeading(const QDateTime &noAnswerSince);

// "kit: no answer since 21:05" for each profile that does not answer, in
// order: the lines the tray's menu starts with while the icon shows stale data.
QStringList staleProfileLines(const QList<ProfileState> &profiles);

// "acknowledged", "in downtime", "acknowledged, in downtime" for the
// NagiosObjectInfo::HandledMark bits; empty when not handled.
QString handledMarkText(int marks);

// "Host UP" / "Service UP" for a recovery, "CRITICAL (was WARNING)" for a
// problem that got worse, otherwise the status as read.
QString statusText(const NagiosObjectInfo &info);

// "Profile 'lab' (nagios.lab:443)": which profile an announcement comes
// from, so that two profiles of one server are told apart. Plain text.
QString profileLine(const ServerConfig &config);
// The same, but empty unless more than one profile runs.
QString profileHeading(const ServerConfig &config, int activeSessions);
// `text` under the profile's heading, when there is one (a burst's words, say).
QString withProfileHeading(const QString &text, const ServerConfig &config, int activeSessions);

// Title and text of the balloon announcing one change. Balloons show plain
// text, so nothing in them is escaped.
QString trayMessageTitle(const NagiosObjectInfo &info);
QString trayMessageText(const NagiosObjectInfo &info, const ServerConfig &config, int activeSessions);

// The text of a desktop notification announcing one change: the tray
// message's text, then for a problem the plugin output and since when, where
// known. Plain text; the notification escapes it for a server that reads
// markup.
QString notificationText(const NagiosObjectInfo &info, const ServerConfig &config, int activeSessions);

// One poll's changes in one tray message, a line each ("web01: HOSTDOWN"),
// under the profile's line when there are several profiles.
QString pollMessageText(const QList<NagiosObjectInfo> &news, const ServerConfig &config, int activeSessions);

// The plugin output as one line of plain text: its first line, blanks at
// either end removed.
QString outputLine(const QString &output);

// At most `maxChars` characters of `text`; a longer text ends in "…".
QString elided(const QString &text, int maxChars);

// A tool tip that shows `text` as it is: Qt takes a tool tip that looks like
// markup for rich text, and server texts must never be read as markup.
QString plainToolTip(const QString &text);

// "since 12:02:11 15.12.2026", with ", soft state, attempt 1 of 3" while
// Nagios is still rechecking; empty when the source does not tell.
QString sinceText(const NagiosObjectInfo &info);

// Only http and https addresses are ever opened or shown as links.
bool isWebLink(const QString &link);

// Rich text for the popup: the object's name as a link to its page. Name and
// address come from the server's page: the name is escaped as text, the
// address as a double-quoted attribute, and an address that is not http(s)
// gives the name without a link.
QString objectAnchor(const QString &name, const QString &link);

} // namespace AlertTexts
