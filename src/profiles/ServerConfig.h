// One Nagios server profile: a plain value record, copied freely.
// Fields are named after the settings keys they are stored under.
#pragma once

#include <QString>
#include <QStringList>

extern const char *const defaultExecDir;
extern const char *const defaultHostsRequest;
extern const char *const defaultServicesRequest;
extern const char *const defaultHttpPort;
extern const char *const defaultHttpsPort;
extern const char *const defaultIcingaApiPort;
extern const char *const defaultAlertmanagerPort;
extern const char *const defaultAutoCloseTime;
extern const char *const defaultHostsRegExp;
extern const char *const defaultSrvcsRegExp;

struct ServerConfig
{
    // Where the problems are read from: the status pages with the patterns,
    // Nagios 4's statusjson.cgi, or the JSON CGI when the server has it and
    // the pages otherwise.
    enum DataSourceKind { PagesSource = 0, JsonSource = 1, AutoSource = 2 };
    // The kind of server: Nagios (its CGIs), Icinga 2 (its REST API, always
    // over HTTPS, the port stored under HTTPSPort) or Prometheus Alertmanager
    // (its API v2, over HTTP or HTTPS).
    enum ServerKind { NagiosServer = 0, Icinga2Server = 1, AlertmanagerServer = 2 };

    QString ProfileName;
    bool ProfileEnabled = true;
    QString ServerAddress;
    QString ServerPort = QString::fromLatin1(defaultHttpPort);
    int RequestPeriod = 15;
    bool UseHTTPS = false;
    bool AutoClose = false;
    int AutoCloseTime = QString::fromLatin1(defaultAutoCloseTime).toInt();
    bool UseUserDefExecDir = false;
    QString UserDefNagiosExecDir = QString::fromLatin1(defaultExecDir);
    bool UseUserDefHostsRequest = false;
    QString UserDefHostsRequest = QString::fromLatin1(defaultHostsRequest);
    bool UseUserDefSrvcsRequest = false;
    QString UserDefServicesRequest = QString::fromLatin1(defaultServicesRequest);
    bool UseHTTPAuth = false;
    QString Login;
    QString Password;
    bool AllExceptSpecifedHosts = true;
    bool OnlyListedHosts = false;
    QStringList HostsList;
    bool UseFilterRegExpHosts = false;
    bool AllExceptSpecifedSrvcs = true;
    bool OnlyListedSrvcs = false;
    QStringList ServicesList;
    bool UseFilterRegExpSrvcs = false;
    bool UseBasicRegExpConfig = true;
    bool UseHostDownStat = true;
    bool UseHostUnreachStat = true;
    bool UseSrvCritStat = true;
    bool UseSrvWarnStat = true;
    bool UseSrvUnknStat = false;
    bool UseUserDefHostsRegExp = false;
    QString UserDefHostsRegExp = QString::fromLatin1(defaultHostsRegExp);
    int HostStatRxPos = 1;
    int HostLinkRxPos = 2;
    int HostNameRxPos = 3;
    bool UseUserDefSrvcsRegExp = false;
    QString UserDefSrvcsRegExp = QString::fromLatin1(defaultSrvcsRegExp);
    int SrvStatRxPos = 1;
    int SrvLinkRxPos = 2;
    int SrvNameRxPos = 3;
    bool EnableHostsMonitoring = true;
    bool ShowHostsMessages = true;
    bool EnableSrvcsMonitoring = true;
    bool ShowSrvcsMessages = true;
    bool PopupsStayOnTop = true;
    bool UseTrayMessages = false;
    bool OpenUrlFromTray = true;
    bool DisableSounds = false;
    bool FlashesInTray = true;
    bool DenySSLCert = true;
    // Acknowledged and downtimed problems are left out of lists and counts.
    bool HideHandledProblems = false;
    bool ConfigValid = false;
    DataSourceKind DataSource = PagesSource;
    // A soft problem is listed but announced only once it turns hard.
    bool HardStatesOnly = false;
    ServerKind ServerType = NagiosServer;
    // Path of a PEM file with the CA that signed the server's certificate;
    // when set, the certificate must chain to it. Empty: the system's CAs.
    QString CACertificate;
    // Icinga 2: base address of Icinga Web 2, for the objects' pages. Empty:
    // the profile's objects have no page.
    QString IcingaWebUrl;
    // Alertmanager: the path its API is under behind a reverse proxy
    // ("/alertmanager"); empty: at the root.
    QString ApiPath;
    // Alertmanager: the web UI's address, for the alerts' pages. Empty: the
    // API's own address.
    QString AlertmanagerUrl;
    // Alertmanager: the label giving an alert's state.
    QString SeverityLabel = QStringLiteral("severity");
    // Alertmanager: the password in the credential store is a token, sent as
    // "Authorization: Bearer" instead of the login and password.
    bool UseBearerToken = false;
    // A known problem that moves to a worse state (warning to critical,
    // unreachable to down) is announced like a new one.
    bool AnnounceWorsening = false;
    // The profile counts as failed once no status answer has come for this
    // long since the first request that went unanswered (or after three
    // failed tries in a row, if sooner).
    int FailAfterSeconds = defaultFailAfterSeconds;
    // A request that gets nothing from the server for this long is given up.
    int RequestTimeout = defaultRequestTimeout;

    static constexpr int defaultFailAfterSeconds = 60;
    static constexpr int minFailAfterSeconds = 10;
    static constexpr int maxFailAfterSeconds = 3600;
    static constexpr int defaultRequestTimeout = 30;
    static constexpr int minRequestTimeout = 5;
    static constexpr int maxRequestTimeout = 600;

    // The stored values of DataSource: "pages", "json", "auto". Anything
    // else, or no value, reads as the pages.
    static QString dataSourceName(DataSourceKind kind);
    static DataSourceKind dataSourceFromName(const QString &name);

    // The stored values of ServerType: "nagios", "icinga2", "alertmanager".
    // Anything else, or no value, reads as Nagios.
    static QString serverTypeName(ServerKind kind);
    static ServerKind serverTypeFromName(const QString &name);

    // The port a profile gets when none is given for its protocol.
    static QString defaultPort(bool https);
    // Likewise for a kind of server: Icinga 2's API listens on 5665,
    // Alertmanager on 9093 (with HTTP and HTTPS alike).
    static QString defaultPort(ServerKind kind, bool https);
    bool isIcinga2() const { return ServerType == Icinga2Server; }
    bool isAlertmanager() const { return ServerType == AlertmanagerServer; }

    // "alertmanager" -> "/alertmanager/", "" -> "/".
    static QString normalizedApiPath(const QString &path);
    // "http[s]://address[:port]" with ApiPath, ending in "/": the API's base.
    QString apiAddress() const;
    // Alertmanager's web UI: AlertmanagerUrl, else the API's own address.
    QString webAddress() const;

    // "nagios/cgi-bin" -> "/nagios/cgi-bin/", "" -> "/".
    static QString normalizedExecDir(const QString &path);

    // Replaces the directory, requests and patterns by what the program really
    // uses, given the Use* flags: defaults where the user gave nothing, slashes
    // around a user directory, patterns built from the status flags in basic mode.
    void applyEffectiveValues();

    bool operator==(const ServerConfig &other) const;
    bool operator!=(const ServerConfig &other) const { return !(*this == other); }
};
