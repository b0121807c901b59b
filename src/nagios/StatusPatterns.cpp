/*
 * Builds the basic mode expressions from the status flags and writes them, with their group
 * numbers, into the same profile fields that hold a user's own, so one scanner reads both.
 * Whatever stood in those fields is overwritten; pass a copy to keep it.
 */
#include "StatusPatterns.h"

#include "ServerConfig.h"

const char *const hostsRegExpTemplate =
    "^\\s*<td .*\\s?class=['\"](status_list)['\"]\\s?.*><a href=['\"](\\S+)['\"].*>(.+)</a>";
const char *const srvcsRegExpTemplate =
    "^\\s*<TD .*\\s?class=['\"](status_list)['\"]\\s?.*><a href=['\"](\\S+)['\"].*>(.+)</a>";

namespace {

void appendAlternative(QString &alternatives, bool wanted, const char *statusClass,
                       const char *suffixes = nullptr)
{
    if (!wanted)
        return;
    // The bar depends on the text so far, not on the position, because earlier flags may be off:
    // unreachable alone gives no leading bar, which would let an empty class match.
    if (!alternatives.isEmpty())
        alternatives += QLatin1Char('|');
    alternatives += QLatin1String(statusClass);
    if (suffixes)
        alternatives += QLatin1String(suffixes);
}

// Nagios gives an acknowledged or downtimed service row the class of its
// state with ACK or SCHED appended (statusBGCRITICALACK); such a row is
// still a problem.
const char serviceHandledSuffixes[] = "(?:ACK|SCHED)?";

} // namespace

void buildBasicRegExps(ServerConfig &config)
{
    // Both templates have this word inside a capture group, so the alternatives need no brackets
    // of their own and the group yields the class that matched.
    const QString placeholder = QStringLiteral("status_list");

    QString hosts;
    appendAlternative(hosts, config.UseHostDownStat, "statusHOSTDOWN");
    appendAlternative(hosts, config.UseHostUnreachStat, "statusHOSTUNREACHABLE");
    config.UserDefHostsRegExp = QString::fromLatin1(hostsRegExpTemplate).replace(placeholder, hosts);
    config.HostStatRxPos = 1;
    config.HostLinkRxPos = 2;
    config.HostNameRxPos = 3;

    QString services;
    appendAlternative(services, config.UseSrvCritStat, "statusBGCRITICAL", serviceHandledSuffixes);
    appendAlternative(services, config.UseSrvWarnStat, "statusBGWARNING", serviceHandledSuffixes);
    appendAlternative(services, config.UseSrvUnknStat, "statusBGUNKNOWN", serviceHandledSuffixes);
    config.UserDefSrvcsRegExp = QString::fromLatin1(srvcsRegExpTemplate).replace(placeholder, services);
    // These numbers hold because the handled suffixes sit in a non-capturing group; a capturing
    // one would shift link and name.
    config.SrvStatRxPos = 1;
    config.SrvLinkRxPos = 2;
    config.SrvNameRxPos = 3;
}

namespace StatusPatterns {

QString hostsRequestPath(const ServerConfig &config)
{
    return config.UserDefNagiosExecDir + config.UserDefHostsRequest;
}

QString servicesRequestPath(const ServerConfig &config)
{
    return config.UserDefNagiosExecDir + config.UserDefServicesRequest;
}

} // namespace StatusPatterns
