#include "StatusPatterns.h"

#include "NagiosObjectInfo.h"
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
    config.SrvStatRxPos = 1;
    config.SrvLinkRxPos = 2;
    config.SrvNameRxPos = 3;
}

namespace StatusPatterns {

QString serverUrlPrefix(const ServerConfig &config)
{
    QString url = QLatin1String(config.UseHTTPS ? "https://" : "http://");
    url += config.ServerAddress;
    if (config.ServerPort != ServerConfig::defaultPort(config.UseHTTPS))
        url += QLatin1Char(':') + config.ServerPort;
    url += config.UserDefNagiosExecDir;
    return url;
}

int takeHandledSuffix(QString &status)
{
    static const QLatin1StringView ack("ACK");
    static const QLatin1StringView sched("SCHED");
    if (status.size() > ack.size() && status.endsWith(ack, Qt::CaseInsensitive)) {
        status.chop(ack.size());
        return NagiosObjectInfo::Acknowledged;
    }
    if (status.size() > sched.size() && status.endsWith(sched, Qt::CaseInsensitive)) {
        status.chop(sched.size());
        return NagiosObjectInfo::InDowntime;
    }
    return NagiosObjectInfo::NotHandled;
}

QString hostsRequestPath(const ServerConfig &config)
{
    return config.UserDefNagiosExecDir + config.UserDefHostsRequest;
}

QString servicesRequestPath(const ServerConfig &config)
{
    return config.UserDefNagiosExecDir + config.UserDefServicesRequest;
}

QString objectLink(const ServerConfig &config, const QString &capturedHref)
{
    return serverUrlPrefix(config) + capturedHref;
}

} // namespace StatusPatterns

namespace StatusPatterns {

QRegularExpression userPattern(const QString &pattern)
{
    return QRegularExpression(pattern,
                              QRegularExpression::CaseInsensitiveOption
                                  | QRegularExpression::DotMatchesEverythingOption);
}

bool foundIn(const QRegularExpression &pattern, const QString &text)
{
    return pattern.isValid() && pattern.match(text).hasMatch();
}

} // namespace StatusPatterns
