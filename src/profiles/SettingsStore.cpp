/*
 * Reads and writes profiles and common settings through QSettings, and sets aside a settings file
 * that cannot be read. The functions that receive a QSettings use keys relative to its current
 * group or array entry, so the caller must position it first; the others open their own object. A
 * profile is read field by field over the defaults and finished by applyEffectiveValues, so later
 * code sees effective values. Writing mirrors those keys, but the password and the validity flag
 * stay out of the file.
 */
#include "SettingsStore.h"

#include <QDateTime>
#include <memory>
#include <QFile>
#include <QFileInfo>

// These names decide where the settings are kept and how they are grouped. Changing one makes the
// program look elsewhere, and existing settings are no longer found.
const QString SettingsStore::organisationName = QStringLiteral("Morrowick");
const QString SettingsStore::applicationName = QStringLiteral("Vigitray");
const QString SettingsStore::commonGroup = QStringLiteral("CommonSettings");
const QString SettingsStore::serversArray = QStringLiteral("NagiosServers");

std::unique_ptr<QSettings> SettingsStore::open()
{
    // Each call makes a new object owned by the caller. QSettings writes pending changes when it
    // is destroyed, so the functions here that write through it need no explicit sync.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organisationName,
                                       applicationName);
}

QString SettingsStore::fileName()
{
    // The temporary settings object is gone when this returns, so the caller can move the file
    // without this object still holding it. On Windows the native format is the registry, and the
    // result is then a registry path and not a file.
    return open()->fileName();
}

namespace {

// A number of seconds from the file: its default when missing or not a
// number, the nearest bound when out of range.
int secondsValue(QSettings &s, const QString &key, int fallback, int lowest, int highest)
{
    // The flag separates a real 0 from a value that is no number. For RequestTimeout, "abc" or a
    // missing key gives 30, 2 is raised to 5 and 9999 is lowered to 600.
    bool ok = false;
    const int value = s.value(key).toInt(&ok);
    return ok ? qBound(lowest, value, highest) : fallback;
}

} // namespace

ServerConfig SettingsStore::readServerConfig(QSettings &s)
{
    // A default-constructed record supplies the fallback for most keys, so defaults are kept in
    // one place, the member initializers of ServerConfig. They apply to missing keys only; a key
    // stored with an empty text stays empty.
    const ServerConfig d;
    ServerConfig c;
    c.ProfileName = s.value(QStringLiteral("ProfileName"), d.ProfileName).toString();
    c.ProfileEnabled = s.value(QStringLiteral("ProfileEnabled"), d.ProfileEnabled).toBool();
    c.ServerAddress = s.value(QStringLiteral("ServerAddress"), d.ServerAddress).toString();
    // The server type comes first because the protocol depends on it, and the port below depends
    // on both.
    c.ServerType = ServerConfig::serverTypeFromName(s.value(QStringLiteral("ServerType")).toString());
    // Icinga 2 overrides the stored flag here, before the port is read. Leaving this to
    // applyEffectiveValues at the end would be too late: the port would already have come from the
    // HTTP key.
    c.UseHTTPS = c.ServerType == ServerConfig::Icinga2Server || s.value(QStringLiteral("UseHTTPS"), d.UseHTTPS).toBool();
    // Each protocol has its own port key, so a port saved for one is not taken for the other. With
    // no stored port an Icinga 2 profile gets 5665 and a Nagios profile with HTTPS gets 443. A
    // port stored as empty text stays empty here; checkLoadedConfig fills it.
    c.ServerPort = s.value(c.UseHTTPS ? QStringLiteral("HTTPSPort") : QStringLiteral("HTTPPort"),
                           ServerConfig::defaultPort(c.ServerType, c.UseHTTPS)).toString();
    c.RequestPeriod = s.value(QStringLiteral("RequestPeriod"), d.RequestPeriod).toInt();
    c.AutoClose = s.value(QStringLiteral("AutoClose"), d.AutoClose).toBool();
    c.AutoCloseTime = s.value(QStringLiteral("AutoCloseTime"), d.AutoCloseTime).toInt();
    c.UseUserDefExecDir = s.value(QStringLiteral("UseUserDefExecDir"), d.UseUserDefExecDir).toBool();
    // The stored directory is looked at only when its flag is on, otherwise the member keeps its
    // default. The two requests below follow the same pattern.
    if (c.UseUserDefExecDir)
        c.UserDefNagiosExecDir = s.value(QStringLiteral("UserDefNagiosExecDir"), d.UserDefNagiosExecDir).toString();
    c.UseUserDefHostsRequest = s.value(QStringLiteral("UseUserDefHostsRequest"), d.UseUserDefHostsRequest).toBool();
    if (c.UseUserDefHostsRequest)
        c.UserDefHostsRequest = s.value(QStringLiteral("UserDefHostsRequest"), d.UserDefHostsRequest).toString();
    c.UseUserDefSrvcsRequest = s.value(QStringLiteral("UseUserDefSrvcsRequest"), d.UseUserDefSrvcsRequest).toBool();
    if (c.UseUserDefSrvcsRequest)
        c.UserDefServicesRequest = s.value(QStringLiteral("UserDefServicesRequest"), d.UserDefServicesRequest).toString();
    c.UseHTTPAuth = s.value(QStringLiteral("UseHTTPAuth"), d.UseHTTPAuth).toBool();
    // Only the login is read; Password stays empty in the returned record and has to be supplied
    // from elsewhere.
    c.Login = s.value(QStringLiteral("Login"), d.Login).toString();
    c.AllExceptSpecifedHosts = s.value(QStringLiteral("AllExceptSpecifedHosts"), d.AllExceptSpecifedHosts).toBool();
    c.OnlyListedHosts = s.value(QStringLiteral("OnlyListedHosts"), d.OnlyListedHosts).toBool();
    // A missing key gives an empty list. A list of one name, which an INI file holds as a plain
    // string, still reads as a list of one. Names that repeat directly after each other are
    // reduced to one.
    c.HostsList = withoutAdjacentRepeats(s.value(QStringLiteral("HostsList")).toStringList());
    c.UseFilterRegExpHosts = s.value(QStringLiteral("UseFilterRegExpHosts"), d.UseFilterRegExpHosts).toBool();
    c.AllExceptSpecifedSrvcs = s.value(QStringLiteral("AllExceptSpecifedSrvcs"), d.AllExceptSpecifedSrvcs).toBool();
    c.OnlyListedSrvcs = s.value(QStringLiteral("OnlyListedSrvcs"), d.OnlyListedSrvcs).toBool();
    c.ServicesList = withoutAdjacentRepeats(s.value(QStringLiteral("ServicesList")).toStringList());
    c.UseFilterRegExpSrvcs = s.value(QStringLiteral("UseFilterRegExpSrvcs"), d.UseFilterRegExpSrvcs).toBool();
    c.UseBasicRegExpConfig = s.value(QStringLiteral("UseBasicRegExpConfig"), d.UseBasicRegExpConfig).toBool();
    c.UseHostDownStat = s.value(QStringLiteral("UseHostDownStat"), d.UseHostDownStat).toBool();
    c.UseHostUnreachStat = s.value(QStringLiteral("UseHostUnreachStat"), d.UseHostUnreachStat).toBool();
    c.UseSrvCritStat = s.value(QStringLiteral("UseSrvCritStat"), d.UseSrvCritStat).toBool();
    c.UseSrvWarnStat = s.value(QStringLiteral("UseSrvWarnStat"), d.UseSrvWarnStat).toBool();
    c.UseSrvUnknStat = s.value(QStringLiteral("UseSrvUnknStat"), d.UseSrvUnknStat).toBool();
    c.UseUserDefHostsRegExp = s.value(QStringLiteral("UseUserDefHostsRegExp"), d.UseUserDefHostsRegExp).toBool();
    // In basic mode a stored pattern is ignored even with its flag on, because
    // applyEffectiveValues builds the pattern from the status flags.
    if (!c.UseBasicRegExpConfig && c.UseUserDefHostsRegExp)
        c.UserDefHostsRegExp = s.value(QStringLiteral("UserDefHostsRegExp"), d.UserDefHostsRegExp).toString();
    // The positions are read in both modes, independently of whether a user pattern was loaded.
    c.HostStatRxPos = s.value(QStringLiteral("HostStatRxPos"), d.HostStatRxPos).toInt();
    c.HostLinkRxPos = s.value(QStringLiteral("HostLinkRxPos"), d.HostLinkRxPos).toInt();
    c.HostNameRxPos = s.value(QStringLiteral("HostNameRxPos"), d.HostNameRxPos).toInt();
    c.UseUserDefSrvcsRegExp = s.value(QStringLiteral("UseUserDefSrvcsRegExp"), d.UseUserDefSrvcsRegExp).toBool();
    if (!c.UseBasicRegExpConfig && c.UseUserDefSrvcsRegExp)
        c.UserDefSrvcsRegExp = s.value(QStringLiteral("UserDefSrvcsRegExp"), d.UserDefSrvcsRegExp).toString();
    c.SrvStatRxPos = s.value(QStringLiteral("SrvStatRxPos"), d.SrvStatRxPos).toInt();
    c.SrvLinkRxPos = s.value(QStringLiteral("SrvLinkRxPos"), d.SrvLinkRxPos).toInt();
    c.SrvNameRxPos = s.value(QStringLiteral("SrvNameRxPos"), d.SrvNameRxPos).toInt();
    c.EnableHostsMonitoring = s.value(QStringLiteral("EnableHostsMonitoring"), d.EnableHostsMonitoring).toBool();
    c.ShowHostsMessages = s.value(QStringLiteral("ShowHostsMessages"), d.ShowHostsMessages).toBool();
    c.EnableSrvcsMonitoring = s.value(QStringLiteral("EnableSrvcsMonitoring"), d.EnableSrvcsMonitoring).toBool();
    c.ShowSrvcsMessages = s.value(QStringLiteral("ShowSrvcsMessages"), d.ShowSrvcsMessages).toBool();
    c.PopupsStayOnTop = s.value(QStringLiteral("PopupsStayOnTop"), d.PopupsStayOnTop).toBool();
    c.UseTrayMessages = s.value(QStringLiteral("UseTrayMessages"), d.UseTrayMessages).toBool();
    c.OpenUrlFromTray = s.value(QStringLiteral("OpenUrlFromTray"), d.OpenUrlFromTray).toBool();
    c.DisableSounds = s.value(QStringLiteral("DisableSounds"), d.DisableSounds).toBool();
    c.FlashesInTray = s.value(QStringLiteral("FlashesInTray"), d.FlashesInTray).toBool();
    c.DenySSLCert = s.value(QStringLiteral("DenySSLCert"), d.DenySSLCert).toBool();
    c.HideHandledProblems = s.value(QStringLiteral("HideHandledProblems"), d.HideHandledProblems).toBool();
    // No default is passed: a missing key gives an empty text, which dataSourceFromName turns into
    // the pages.
    c.DataSource = ServerConfig::dataSourceFromName(s.value(QStringLiteral("DataSource")).toString());
    c.HardStatesOnly = s.value(QStringLiteral("HardStatesOnly"), d.HardStatesOnly).toBool();
    c.CACertificate = s.value(QStringLiteral("CACertificate"), d.CACertificate).toString();
    c.IcingaWebUrl = s.value(QStringLiteral("IcingaWebUrl"), d.IcingaWebUrl).toString();
    // These four keys are written for Alertmanager profiles only, so for other kinds they are
    // normally missing and the defaults apply, such as "severity" for the label.
    c.ApiPath = s.value(QStringLiteral("ApiPath"), d.ApiPath).toString();
    c.AlertmanagerUrl = s.value(QStringLiteral("AlertmanagerUrl"), d.AlertmanagerUrl).toString();
    c.SeverityLabel = s.value(QStringLiteral("SeverityLabel"), d.SeverityLabel).toString();
    c.UseBearerToken = s.value(QStringLiteral("UseBearerToken"), d.UseBearerToken).toBool();
    c.AnnounceWorsening = s.value(QStringLiteral("AnnounceWorsening"), d.AnnounceWorsening).toBool();
    // The two time limits are clamped, unlike RequestPeriod and AutoCloseTime, which are taken as
    // stored.
    c.FailAfterSeconds = secondsValue(s, QStringLiteral("FailAfterSeconds"), d.FailAfterSeconds,
                                      ServerConfig::minFailAfterSeconds, ServerConfig::maxFailAfterSeconds);
    c.RequestTimeout = secondsValue(s, QStringLiteral("RequestTimeout"), d.RequestTimeout,
                                    ServerConfig::minRequestTimeout, ServerConfig::maxRequestTimeout);
    // Must come after all flags are read, since it decides by them which fields to replace.
    // ConfigValid is not set here and remains false until a check has passed judgement on the
    // record.
    c.applyEffectiveValues();
    return c;
}

// Expects a record whose effective values are already applied. The fields are stored as they are,
// including the default directory, requests and patterns when the user flags are off; the reader
// skips those texts again because of the same flags.
void SettingsStore::writeServerConfig(QSettings &s, const ServerConfig &c)
{
    s.setValue(QStringLiteral("ProfileName"), c.ProfileName);
    s.setValue(QStringLiteral("ProfileEnabled"), c.ProfileEnabled);
    s.setValue(QStringLiteral("ServerAddress"), c.ServerAddress);
    // Only the key of the current protocol is written and the other keeps its value, so switching
    // back can bring the earlier port back. For Icinga 2, UseHTTPS must already be true, or the
    // port would go under HTTPPort while the reader looks under HTTPSPort.
    s.setValue(c.UseHTTPS ? QStringLiteral("HTTPSPort") : QStringLiteral("HTTPPort"), c.ServerPort);
    s.setValue(QStringLiteral("RequestPeriod"), c.RequestPeriod);
    s.setValue(QStringLiteral("UseHTTPS"), c.UseHTTPS);
    s.setValue(QStringLiteral("AutoClose"), c.AutoClose);
    s.setValue(QStringLiteral("AutoCloseTime"), c.AutoCloseTime);
    s.setValue(QStringLiteral("UseUserDefExecDir"), c.UseUserDefExecDir);
    s.setValue(QStringLiteral("UserDefNagiosExecDir"), c.UserDefNagiosExecDir);
    s.setValue(QStringLiteral("UseUserDefHostsRequest"), c.UseUserDefHostsRequest);
    s.setValue(QStringLiteral("UserDefHostsRequest"), c.UserDefHostsRequest);
    s.setValue(QStringLiteral("UseUserDefSrvcsRequest"), c.UseUserDefSrvcsRequest);
    s.setValue(QStringLiteral("UserDefServicesRequest"), c.UserDefServicesRequest);
    s.setValue(QStringLiteral("UseHTTPAuth"), c.UseHTTPAuth);
    // The password is deliberately absent from the written keys: a caller that saves a profile has
    // to store it separately.
    s.setValue(QStringLiteral("Login"), c.Login);
    s.setValue(QStringLiteral("AllExceptSpecifedHosts"), c.AllExceptSpecifedHosts);
    s.setValue(QStringLiteral("OnlyListedHosts"), c.OnlyListedHosts);
    // The list goes out unchanged, repeats included; they are removed when it is read.
    s.setValue(QStringLiteral("HostsList"), c.HostsList);
    s.setValue(QStringLiteral("UseFilterRegExpHosts"), c.UseFilterRegExpHosts);
    s.setValue(QStringLiteral("AllExceptSpecifedSrvcs"), c.AllExceptSpecifedSrvcs);
    s.setValue(QStringLiteral("OnlyListedSrvcs"), c.OnlyListedSrvcs);
    s.setValue(QStringLiteral("ServicesList"), c.ServicesList);
    s.setValue(QStringLiteral("UseFilterRegExpSrvcs"), c.UseFilterRegExpSrvcs);
    s.setValue(QStringLiteral("UseBasicRegExpConfig"), c.UseBasicRegExpConfig);
    s.setValue(QStringLiteral("UseHostDownStat"), c.UseHostDownStat);
    s.setValue(QStringLiteral("UseHostUnreachStat"), c.UseHostUnreachStat);
    s.setValue(QStringLiteral("UseSrvCritStat"), c.UseSrvCritStat);
    s.setValue(QStringLiteral("UseSrvWarnStat"), c.UseSrvWarnStat);
    s.setValue(QStringLiteral("UseSrvUnknStat"), c.UseSrvUnknStat);
    s.setValue(QStringLiteral("UseUserDefHostsRegExp"), c.UseUserDefHostsRegExp);
    s.setValue(QStringLiteral("UserDefHostsRegExp"), c.UserDefHostsRegExp);
    s.setValue(QStringLiteral("HostStatRxPos"), c.HostStatRxPos);
    s.setValue(QStringLiteral("HostLinkRxPos"), c.HostLinkRxPos);
    s.setValue(QStringLiteral("HostNameRxPos"), c.HostNameRxPos);
    s.setValue(QStringLiteral("UseUserDefSrvcsRegExp"), c.UseUserDefSrvcsRegExp);
    s.setValue(QStringLiteral("UserDefSrvcsRegExp"), c.UserDefSrvcsRegExp);
    s.setValue(QStringLiteral("SrvStatRxPos"), c.SrvStatRxPos);
    s.setValue(QStringLiteral("SrvLinkRxPos"), c.SrvLinkRxPos);
    s.setValue(QStringLiteral("SrvNameRxPos"), c.SrvNameRxPos);
    s.setValue(QStringLiteral("EnableHostsMonitoring"), c.EnableHostsMonitoring);
    s.setValue(QStringLiteral("ShowHostsMessages"), c.ShowHostsMessages);
    s.setValue(QStringLiteral("EnableSrvcsMonitoring"), c.EnableSrvcsMonitoring);
    s.setValue(QStringLiteral("ShowSrvcsMessages"), c.ShowSrvcsMessages);
    s.setValue(QStringLiteral("PopupsStayOnTop"), c.PopupsStayOnTop);
    s.setValue(QStringLiteral("UseTrayMessages"), c.UseTrayMessages);
    s.setValue(QStringLiteral("OpenUrlFromTray"), c.OpenUrlFromTray);
    s.setValue(QStringLiteral("DisableSounds"), c.DisableSounds);
    s.setValue(QStringLiteral("FlashesInTray"), c.FlashesInTray);
    s.setValue(QStringLiteral("DenySSLCert"), c.DenySSLCert);
    s.setValue(QStringLiteral("HideHandledProblems"), c.HideHandledProblems);
    // Enums are stored by name, so their numeric values can change without altering the meaning of
    // existing files. The name functions and their reverse lookups must stay in step.
    s.setValue(QStringLiteral("DataSource"), ServerConfig::dataSourceName(c.DataSource));
    s.setValue(QStringLiteral("HardStatesOnly"), c.HardStatesOnly);
    s.setValue(QStringLiteral("ServerType"), ServerConfig::serverTypeName(c.ServerType));
    s.setValue(QStringLiteral("CACertificate"), c.CACertificate);
    s.setValue(QStringLiteral("IcingaWebUrl"), c.IcingaWebUrl);
    // Nothing is removed in the other case: keys left from an earlier Alertmanager profile at the
    // same place stay there unless the caller clears them.
    if (c.isAlertmanager()) {
        s.setValue(QStringLiteral("ApiPath"), c.ApiPath);
        s.setValue(QStringLiteral("AlertmanagerUrl"), c.AlertmanagerUrl);
        s.setValue(QStringLiteral("SeverityLabel"), c.SeverityLabel);
        s.setValue(QStringLiteral("UseBearerToken"), c.UseBearerToken);
    }
    s.setValue(QStringLiteral("AnnounceWorsening"), c.AnnounceWorsening);
    s.setValue(QStringLiteral("FailAfterSeconds"), c.FailAfterSeconds);
    s.setValue(QStringLiteral("RequestTimeout"), c.RequestTimeout);
}

void SettingsStore::writeDefaultConfiguration()
{
    // Existing values under these keys are overwritten. ShowCountOnIcon is not written, so
    // readCommonSettings uses its default for it.
    const std::unique_ptr<QSettings> settings = open();
    settings->beginGroup(commonGroup);
    settings->setValue(QStringLiteral("AvoidOverlappingMessages"), 1);
    settings->setValue(QStringLiteral("DisableLocalization"), false);
    settings->setValue(QStringLiteral("DisableAutoUpdate"), false);
    settings->setValue(QStringLiteral("NumMenuOnLMK"), 0);
    // Taken from a default-constructed CommonSettings, so the written value follows the member's
    // own default.
    settings->setValue(QStringLiteral("GroupAnnouncementsAbove"), CommonSettings().GroupAnnouncementsAbove);
    settings->endGroup();
    // Records a profile count of 0, so the array exists but findProfileIndex finds no entries.
    // Only the count is written; no entry is touched.
    settings->beginWriteArray(serversArray, 0);
    settings->endArray();
}

// Returns the zero-based index that setArrayIndex takes, or -1. In the file itself QSettings
// numbers the entries from 1, so index 0 is the entry numbered 1.
int SettingsStore::findProfileIndex(const QString &name)
{
    const std::unique_ptr<QSettings> settings = open();
    const int count = settings->beginReadArray(serversArray);
    for (int i = 0; i < count; ++i) {
        settings->setArrayIndex(i);
        // The comparison is exact and case-sensitive, and the first of several equal names wins.
        // An entry without a name counts as empty, so searching for an empty name would find it.
        if (settings->value(QStringLiteral("ProfileName"), QString()).toString() == name) {
            settings->endArray();
            return i;
        }
    }
    settings->endArray();
    return -1;
}

// The caller must have entered the common group, as the keys carry no group name. Missing keys
// keep the defaults of CommonSettings.
CommonSettings SettingsStore::readCommonSettings(QSettings &settings)
{
    const CommonSettings d;
    CommonSettings c;
    c.AvoidOverlappingMessages = settings.value(QStringLiteral("AvoidOverlappingMessages"), d.AvoidOverlappingMessages).toBool();
    c.DisableLocalization = settings.value(QStringLiteral("DisableLocalization"), d.DisableLocalization).toBool();
    c.DisableAutoUpdate = settings.value(QStringLiteral("DisableAutoUpdate"), d.DisableAutoUpdate).toBool();
    c.NumMenuOnLMK = settings.value(QStringLiteral("NumMenuOnLMK"), d.NumMenuOnLMK).toInt();
    // A negative number is raised to 0, so -3 reads as 0; there is no upper limit.
    c.GroupAnnouncementsAbove =
        qMax(0, settings.value(QStringLiteral("GroupAnnouncementsAbove"), d.GroupAnnouncementsAbove).toInt());
    c.ShowCountOnIcon = settings.value(QStringLiteral("ShowCountOnIcon"), d.ShowCountOnIcon).toBool();
    return c;
}

QStringList SettingsStore::withoutAdjacentRepeats(const QStringList &names)
{
    QStringList result;
    for (const QString &name : names) {
        // Each name is compared with the last one kept, so order is preserved and only neighbours
        // merge: a, a, b, a becomes a, b, a. Full removal of duplicates would need a sorted list.
        // Case differences count as different names.
        if (result.isEmpty() || result.constLast() != name)
            result.append(name);
    }
    return result;
}

QStringList SettingsStore::splitOldList(const QString &joined)
{
    // Empty parts are dropped before repeats are merged, so "a||a|b|" gives a, b: the gap does not
    // keep the two equal names apart. An empty text gives an empty list.
    return withoutAdjacentRepeats(joined.split(QLatin1Char('|'), Qt::SkipEmptyParts));
}

// Returns the path of the kept file, or an empty string when there was none or it could be neither
// renamed nor copied. The result does not tell whether the original is still in place.
QString SettingsStore::keepUnreadableFile()
{
    const QString path = fileName();
    // Nothing to keep on a first start, or where the native settings are not held in a file.
    if (!QFileInfo::exists(path))
        return QString();
    // The name stays in the same directory and carries the local time to the second, which keeps
    // earlier copies apart. QFile neither renames nor copies over an existing file, so a second
    // attempt within the same second fails instead of replacing the first copy.
    const QString copy = path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    // Renaming is tried first because it also clears the original path, letting the settings start
    // afresh.
    if (!QFile::rename(path, copy)) {
        // Keep at least a copy; the original stays where it was.
        if (!QFile::copy(path, copy))
            return QString();
    }
    return copy;
}
