/*
 * Turns a profile record into the values the program works with, and translates its enums to and
 * from stored text. SettingsStore fills a record and then calls applyEffectiveValues, which
 * rewrites fields in place: from then on the directory, requests and patterns hold what is used,
 * not necessarily what was stored. The address functions are computed from the current fields on
 * each call and cache nothing. Unknown names fall back to a default kind instead of failing.
 */
#include "ServerConfig.h"

#include "StatusPatterns.h"

#include <QRegularExpression>

// These pointers to literals are constant-initialized, so the member initializers in ServerConfig
// can read them even for an object built during program start-up. Ports are kept as text because
// ServerPort is text and is compared as text.
const char *const defaultExecDir = "/nagios/cgi-bin/";
const char *const defaultHostsRequest = "status.cgi?hostgroup=all&style=hostdetail&hoststatustypes=12&limit=0";
const char *const defaultServicesRequest = "status.cgi?host=all&servicestatustypes=28&limit=0";
const char *const defaultHttpPort = "80";
const char *const defaultHttpsPort = "443";
const char *const defaultIcingaApiPort = "5665";
const char *const defaultAlertmanagerPort = "9093";
const char *const defaultAutoCloseTime = "10";
// The three groups capture the status class, the link and the name, in line with the initial
// values 1, 2 and 3 of HostStatRxPos, HostLinkRxPos and HostNameRxPos. A group added in front
// would shift those numbers.
const char *const defaultHostsRegExp =
    "^\\s*<td .*\\s?class=['\"](statusHOSTDOWN|statusHOSTUNREACHABLE)['\"]\\s?.*><a href=['\"](\\S+)['\"].*>(.+)</a>";
// Same group order as the host pattern, matched by SrvStatRxPos, SrvLinkRxPos and SrvNameRxPos.
// This text accepts critical services only; other states need basic mode or a user pattern.
const char *const defaultSrvcsRegExp =
    "^\\s*<TD .*\\s?class=['\"](statusBGCRITICAL)['\"]\\s?.*><a href=['\"](\\S+)['\"].*>(.+)</a>";

QString ServerConfig::dataSourceName(DataSourceKind kind)
{
    // PagesSource leaves the switch and shares the final return, so a value outside the enum also
    // gives "pages".
    switch (kind) {
    case JsonSource: return QStringLiteral("json");
    case AutoSource: return QStringLiteral("auto");
    case PagesSource: break;
    }
    return QStringLiteral("pages");
}

ServerConfig::DataSourceKind ServerConfig::dataSourceFromName(const QString &name)
{
    // Blanks and case are ignored, so " JSON " from a hand-edited file still selects JsonSource.
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("json"))
        return JsonSource;
    if (key == QLatin1String("auto"))
        return AutoSource;
    return PagesSource;
}

QString ServerConfig::serverTypeName(ServerKind kind)
{
    switch (kind) {
    case Icinga2Server:
        return QStringLiteral("icinga2");
    case AlertmanagerServer:
        return QStringLiteral("alertmanager");
    case NagiosServer:
        break;
    }
    return QStringLiteral("nagios");
}

ServerConfig::ServerKind ServerConfig::serverTypeFromName(const QString &name)
{
    // Normalized like the data source names; an empty text, as from a missing key, ends up as
    // Nagios.
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("icinga2"))
        return Icinga2Server;
    if (key == QLatin1String("alertmanager"))
        return AlertmanagerServer;
    return NagiosServer;
}

QString ServerConfig::defaultPort(bool https)
{
    return QString::fromLatin1(https ? defaultHttpsPort : defaultHttpPort);
}

QString ServerConfig::defaultPort(ServerKind kind, bool https)
{
    // The https flag decides only for Nagios (443 or 80); the other two kinds have one port for
    // both protocols.
    if (kind == AlertmanagerServer)
        return QString::fromLatin1(defaultAlertmanagerPort);
    return kind == Icinga2Server ? QString::fromLatin1(defaultIcingaApiPort) : defaultPort(https);
}

QString ServerConfig::normalizedApiPath(const QString &path)
{
    // Blank text must be caught after trimming: "  " gives "/", while " alertmanager " gives
    // "/alertmanager/".
    const QString trimmed = path.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("/") : normalizedExecDir(trimmed);
}

QString ServerConfig::apiAddress() const
{
    QString url = QLatin1String(UseHTTPS ? "https://" : "http://") + ServerAddress;
    // The port is compared with the default of the protocol, not of the server kind, because an
    // address without a port means 80 or 443. Alertmanager on 9093 therefore keeps ":9093", and
    // HTTPS on 443 drops it. ServerPort must be filled in by now.
    if (ServerPort != defaultPort(UseHTTPS))
        url += QLatin1Char(':') + ServerPort;
    return url + normalizedApiPath(ApiPath);
}

QString ServerConfig::webAddress() const
{
    // A configured address is returned as typed apart from outer blanks, so it ends in a slash
    // only if the user wrote one; the fallback does end in one.
    const QString web = AlertmanagerUrl.trimmed();
    return web.isEmpty() ? apiAddress() : web;
}

QString ServerConfig::normalizedExecDir(const QString &path)
{
    static const QRegularExpression leading(QStringLiteral("^/"));
    static const QRegularExpression trailing(QStringLiteral("/$"));
    QString dir = path;
    // The leading slash is added first, so an empty path becomes "/" and then already satisfies
    // the trailing check instead of growing to "//". Running the result through again changes
    // nothing.
    if (!leading.match(dir).hasMatch())
        dir.prepend(QLatin1Char('/'));
    if (!trailing.match(dir).hasMatch())
        dir.append(QLatin1Char('/'));
    return dir;
}

// Safe to repeat in effect: a second call with the same flags finds directory and requests already
// in final form. ServerPort is not adjusted when HTTPS is forced on, so the caller has to choose
// the port to match.
void ServerConfig::applyEffectiveValues()
{
    // Icinga 2's API only speaks HTTPS.
    if (ServerType == Icinga2Server)
        UseHTTPS = true;
    UserDefNagiosExecDir = UseUserDefExecDir ? normalizedExecDir(UserDefNagiosExecDir)
                                             : QString::fromLatin1(defaultExecDir);
    if (!UseUserDefHostsRequest)
        UserDefHostsRequest = QString::fromLatin1(defaultHostsRequest);
    if (!UseUserDefSrvcsRequest)
        UserDefServicesRequest = QString::fromLatin1(defaultServicesRequest);
    // Basic mode takes precedence over both user pattern flags; they count only in the other
    // branch, each for its own pattern.
    if (UseBasicRegExpConfig) {
        buildBasicRegExps(*this);
    } else {
        if (!UseUserDefHostsRegExp)
            UserDefHostsRegExp = QString::fromLatin1(defaultHostsRegExp);
        if (!UseUserDefSrvcsRegExp)
            UserDefSrvcsRegExp = QString::fromLatin1(defaultSrvcsRegExp);
    }
}

bool ServerConfig::operator==(const ServerConfig &o) const
{
    // Every data member takes part, including Password and ConfigValid, which SettingsStore does
    // not put in the settings file. A new member must be added here too, or a change to it goes
    // unnoticed. List order matters.
    return ProfileName == o.ProfileName && ProfileEnabled == o.ProfileEnabled
        && ServerAddress == o.ServerAddress && ServerPort == o.ServerPort
        && RequestPeriod == o.RequestPeriod && UseHTTPS == o.UseHTTPS && AutoClose == o.AutoClose
        && AutoCloseTime == o.AutoCloseTime && UseUserDefExecDir == o.UseUserDefExecDir
        && UserDefNagiosExecDir == o.UserDefNagiosExecDir
        && UseUserDefHostsRequest == o.UseUserDefHostsRequest
        && UserDefHostsRequest == o.UserDefHostsRequest
        && UseUserDefSrvcsRequest == o.UseUserDefSrvcsRequest
        && UserDefServicesRequest == o.UserDefServicesRequest && UseHTTPAuth == o.UseHTTPAuth
        && Login == o.Login && Password == o.Password
        && AllExceptSpecifedHosts == o.AllExceptSpecifedHosts
        && OnlyListedHosts == o.OnlyListedHosts && HostsList == o.HostsList
        && UseFilterRegExpHosts == o.UseFilterRegExpHosts
        && AllExceptSpecifedSrvcs == o.AllExceptSpecifedSrvcs
        && OnlyListedSrvcs == o.OnlyListedSrvcs && ServicesList == o.ServicesList
        && UseFilterRegExpSrvcs == o.UseFilterRegExpSrvcs
        && UseBasicRegExpConfig == o.UseBasicRegExpConfig && UseHostDownStat == o.UseHostDownStat
        && UseHostUnreachStat == o.UseHostUnreachStat && UseSrvCritStat == o.UseSrvCritStat
        && UseSrvWarnStat == o.UseSrvWarnStat && UseSrvUnknStat == o.UseSrvUnknStat
        && UseUserDefHostsRegExp == o.UseUserDefHostsRegExp
        && UserDefHostsRegExp == o.UserDefHostsRegExp && HostStatRxPos == o.HostStatRxPos
        && HostLinkRxPos == o.HostLinkRxPos && HostNameRxPos == o.HostNameRxPos
        && UseUserDefSrvcsRegExp == o.UseUserDefSrvcsRegExp
        && UserDefSrvcsRegExp == o.UserDefSrvcsRegExp && SrvStatRxPos == o.SrvStatRxPos
        && SrvLinkRxPos == o.SrvLinkRxPos && SrvNameRxPos == o.SrvNameRxPos
        && EnableHostsMonitoring == o.EnableHostsMonitoring
        && ShowHostsMessages == o.ShowHostsMessages
        && EnableSrvcsMonitoring == o.EnableSrvcsMonitoring
        && ShowSrvcsMessages == o.ShowSrvcsMessages && PopupsStayOnTop == o.PopupsStayOnTop
        && UseTrayMessages == o.UseTrayMessages && OpenUrlFromTray == o.OpenUrlFromTray
        && DisableSounds == o.DisableSounds && FlashesInTray == o.FlashesInTray
        && HideHandledProblems == o.HideHandledProblems
        && DenySSLCert == o.DenySSLCert && ConfigValid == o.ConfigValid
        && DataSource == o.DataSource && HardStatesOnly == o.HardStatesOnly
        && AnnounceWorsening == o.AnnounceWorsening
        && ServerType == o.ServerType && CACertificate == o.CACertificate && IcingaWebUrl == o.IcingaWebUrl
        && FailAfterSeconds == o.FailAfterSeconds && RequestTimeout == o.RequestTimeout
        && ApiPath == o.ApiPath && AlertmanagerUrl == o.AlertmanagerUrl && SeverityLabel == o.SeverityLabel
        && UseBearerToken == o.UseBearerToken;
}
