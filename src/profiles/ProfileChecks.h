// The rules a profile must pass: before the configuration form saves it, and
// when it is read from the store before its session may poll. Both checks
// apply the same rules in the same order; only their reporting differs.
#pragma once

#include "ServerConfig.h"

#include <QString>
#include <QStringList>

namespace ProfileChecks {

// The rules in the order they are checked; the form check stops at the first
// one that fails and shows the field behind it.
enum class Rule {
    None = 0,
    ProfileName,
    ServerAddress,
    ServerPort,
    HostsRequest,
    ServicesRequest,
    Login,
    Password,
    HostsRegExp,
    SrvcsRegExp,
    HostStatuses,
    ServiceStatuses,
    Https,
    CACertificate,
    IcingaWebUrl,
    HostsList,
    ServicesList,
};

// Same engine and options the page scan compiles patterns with.
bool isValidPattern(const QString &pattern);
QStringList invalidPatterns(const QStringList &patterns);
// "'a' 'b' ": each invalid item quoted, followed by one blank.
QString quotedItems(const QStringList &items);

// A port text is acceptable when it reads as a number from 1 to 65535.
bool isPortInRange(const QString &port);

// Whether the TLS library can be used for HTTPS.
bool sslSupported();

// Rich text telling that HTTPS cannot work without the TLS library.
QString httpsLibraryText();

// The fixed text of a rule (for Rule::Https the rich text above; for the two
// lists the text that the invalid items follow, in the plural form of count).
QString ruleText(Rule rule, int count = 1);
// "Incorrect regular expression(s) in the list of hosts: 'a' 'b' ".
QString invalidListText(Rule rule, const QStringList &invalid);

// A CA certificate path is acceptable when the file holds at least one PEM
// certificate.
bool isReadableCaCertificate(const QString &path);
// An Icinga Web 2 address is acceptable when it is an absolute http or https
// address with a host.
bool isWebAddress(const QString &address);

// What the configuration form holds, as the save check reads it.
struct FormFields
{
    QString profileName; // current text of the profile list
    bool icinga2 = false; // the server is an Icinga 2, not a Nagios
    QString caCertificate;
    QString icingaWebUrl;
    QString serverAddress;
    QString serverPort;
    bool useHttps = false;
    bool useHostsRequest = false;
    QString hostsRequest;
    bool useSrvcsRequest = false;
    QString servicesRequest;
    bool useHttpAuth = false;
    QString login;
    QString password;
    bool useHostsRegExp = false;
    QString hostsRegExp;
    bool useSrvcsRegExp = false;
    QString srvcsRegExp;
    bool basicMode = true;
    bool hostDown = true;
    bool hostUnreachable = true;
    bool serviceCritical = true;
    bool serviceWarning = true;
    bool serviceUnknown = false;
    bool filterHostsByRegExp = false;
    QStringList hosts;
    bool filterSrvcsByRegExp = false;
    QStringList services;
};

struct FormCheck
{
    Rule failed = Rule::None; // Rule::None when the form may be saved
    QString error;
    bool richText = false;   // the error is rich text (the HTTPS library text)
    // An empty port is not an error: it gets the default of its protocol
    // (told to the user) and checking goes on.
    bool portCorrected = false;
    QString correctedPort;
};

FormCheck checkForm(const FormFields &form, bool sslSupported);

struct LoadCheck
{
    bool valid = true;
    QString error;          // the failing rule's text (without the profile prefix)
    bool richText = false;  // the error is rich text (the HTTPS library text)
    QStringList warnings;   // invalid filter patterns: told, but not fatal
};

// Checks a record read from the store, in rule order, stopping at the first
// failure. An empty port is filled with the default of its protocol.
LoadCheck checkLoadedConfig(ServerConfig &record, bool sslSupported);
LoadCheck checkLoadedConfig(ServerConfig &record);

// "Profile 'name': " (or "<empty name>") put before load-time messages.
QString profilePrefix(const QString &profileName);

} // namespace ProfileChecks
