/*
 * Validates the settings of a profile at two moments: checkForm() for what was entered in a form,
 * checkLoadedConfig() for a stored configuration. Both go through the rules in the same order,
 * stop at the first one broken and take its message from ruleText() unless a more specific text is
 * passed. They part over bad patterns in the host and service lists, which fail a form but only
 * add warnings to a loaded profile. An empty port gets the default in both: the form check reports
 * it back, the load check writes it into the configuration.
 */
#include "ProfileChecks.h"

#include "StatusPatterns.h"

#include <QCoreApplication>
#include <QSslCertificate>
#include <QSslSocket>
#include <QUrl>

namespace ProfileChecks {

namespace {

// The context must equal the one in the QT_TRANSLATE_NOOP marks of the callers, or the lookup
// finds no translation. A count of -1 means no plural; any other count picks the plural form.
QString translated(const char *text, int count = -1)
{
    return QCoreApplication::translate("Vigitray", text, nullptr, count);
}

// The address and port rules name the kind of server; the general texts
// (ruleText) are Nagios's.
QString serverAddressText(bool icinga2)
{
    return icinga2 ? translated(QT_TRANSLATE_NOOP("Vigitray", "No address of the Icinga 2 server found."))
                   : ruleText(Rule::ServerAddress);
}

QString serverPortText(bool icinga2)
{
    return icinga2 ? translated(QT_TRANSLATE_NOOP("Vigitray", "Invalid port number of the Icinga 2 server."))
                   : ruleText(Rule::ServerPort);
}

} // namespace

// Tests the expression as StatusPatterns::userPattern() builds it from the text, not the bare
// text.
bool isValidPattern(const QString &pattern)
{
    return StatusPatterns::userPattern(pattern).isValid();
}

// Keeps the order and any duplicates of the input; an empty result means that no pattern was
// refused.
QStringList invalidPatterns(const QStringList &patterns)
{
    QStringList invalid;
    for (const QString &pattern : patterns) {
        if (!isValidPattern(pattern))
            invalid.append(pattern);
    }
    return invalid;
}

// The items "a(" and "b[" become 'a(' 'b[' with a space after each, the last one included.
QString quotedItems(const QStringList &items)
{
    QString text;
    for (const QString &item : items)
        text += QLatin1Char('\'') + item + QStringLiteral("' ");
    return text;
}

// The lower bound also refuses what toInt() cannot read: "", "80a" and a number too large for an
// int all give 0. "65535" passes, "65536" does not.
bool isPortInRange(const QString &port)
{
    const int value = port.toInt(); // 0 when it is no number
    return value >= 1 && value <= 65535;
}

// FixedString takes the path literally, so a "*" or "[" in a file name is not read as a wildcard.
// A missing file and a file without a PEM certificate both give an empty list, hence false.
bool isReadableCaCertificate(const QString &path)
{
    return !QSslCertificate::fromPath(path, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString).isEmpty();
}

bool isWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

// Asks Qt at run time. Inside the two checks a parameter of the same name hides this function, so
// they use the value they were given.
bool sslSupported()
{
    return QSslSocket::supportsSsl();
}

// This text is HTML, so whoever shows it must honour richText. The sentence is translated in three
// pieces around the link, and their order is fixed here.
QString httpsLibraryText()
{
    return QStringLiteral("<font>")
        + translated(QT_TRANSLATE_NOOP("Vigitray", "You can obtain the necessary libraries for work using HTTPS can "))
        + QStringLiteral("<a href='https://packages.debian.org/stable/libssl3'>")
        + translated(QT_TRANSLATE_NOOP("Vigitray", "here")) + QStringLiteral("</a>")
        + translated(QT_TRANSLATE_NOOP("Vigitray", ".The work using HTTPS is impossible now."))
        + QStringLiteral("</font>");
}

// The count matters only to the two list rules, where it chooses between singular and plural.
// Rule::None gives an empty text. Without a default branch the compiler can warn when a new rule
// has no text.
QString ruleText(Rule rule, int count)
{
    switch (rule) {
    case Rule::None:
        break;
    case Rule::ProfileName:
        return translated(QT_TRANSLATE_NOOP("Vigitray", "Profile name can't be empty."));
    case Rule::ServerAddress:
        return translated(QT_TRANSLATE_NOOP("Vigitray", "No server address of Nagios found."));
    case Rule::ServerPort:
        return translated(QT_TRANSLATE_NOOP("Vigitray", "Invalid server port number Nagios."));
    case Rule::HostsRequest:
        return translated(QT_TRANSLATE_NOOP("Vigitray", "No request for the status of hosts."));
    case Rule::ServicesRequest:
        return translated(QT_TRANSLATE_NOOP("Vigitray", "No request for the status of services."));
    case Rule::Login:
        return translated(QT_TRANSLATE_NOOP("Vigitray", "Not specified HTTP username."));
    case Rule::Password:
        return translated(QT_TRANSLATE_NOOP("Vigitray", "Not specified HTTP password."));
    case Rule::HostsRegExp:
        return translated(QT_TRANSLATE_NOOP("Vigitray", "Not a valid regular expression to analyze the status of hosts."));
    case Rule::SrvcsRegExp:
        return translated(QT_TRANSLATE_NOOP("Vigitray", "Not a valid regular expression to analyze the status of services."));
    case Rule::HostStatuses:
        return translated(QT_TRANSLATE_NOOP("Vigitray", "Not specified no status for the host!"));
    case Rule::ServiceStatuses:
        return translated(QT_TRANSLATE_NOOP("Vigitray", "Not specified no status for the service!"));
    case Rule::Https:
        return httpsLibraryText();
    case Rule::CACertificate:
        return translated(QT_TRANSLATE_NOOP("Vigitray", "The CA certificate file cannot be read or holds no PEM certificate."));
    case Rule::IcingaWebUrl:
        return translated(QT_TRANSLATE_NOOP("Vigitray", "The address of Icinga Web 2 must be an http or https address."));
    case Rule::HostsList:
        return translated(QT_TRANSLATE_N_NOOP("Vigitray", "Incorrect regular expression(s) in the list of hosts: "), count);
    case Rule::ServicesList:
        return translated(QT_TRANSLATE_N_NOOP("Vigitray", "Incorrect regular expression(s) in the list of services: "), count);
    }
    return QString();
}

// With two bad patterns the count is 2, so the plural text is chosen and both patterns follow it
// in quotes.
QString invalidListText(Rule rule, const QStringList &invalid)
{
    return ruleText(rule, int(invalid.size())) + quotedItems(invalid);
}

// The order of the tests decides which message the user sees when several fields are wrong. The
// fields are not changed; a replacement port travels in the result.
FormCheck checkForm(const FormFields &f, bool sslSupported)
{
    FormCheck check;
    // Records the failure in the captured result and returns a copy, so that "return fail(...)"
    // ends the check. Only the HTTPS text is markup; other texts may quote what the user typed and
    // stay plain.
    auto fail = [&check](Rule rule, const QString &text = QString()) {
        check.failed = rule;
        check.error = text.isEmpty() ? ruleText(rule) : text;
        check.richText = rule == Rule::Https;
        return check;
    };

    if (f.profileName.isEmpty())
        return fail(Rule::ProfileName);
    if (f.serverAddress.isEmpty())
        return fail(Rule::ServerAddress, serverAddressText(f.icinga2));
    const ServerConfig::ServerKind kind = f.icinga2 ? ServerConfig::Icinga2Server : ServerConfig::NagiosServer;
    // An Icinga 2 server counts as HTTPS whatever the field says, which affects both the default
    // port and the SSL test further down.
    const bool useHttps = f.useHttps || f.icinga2;
    // An empty port is no failure. A later rule can still fail, so a result may carry a corrected
    // port and an error together.
    if (f.serverPort.isEmpty()) {
        check.portCorrected = true;
        check.correctedPort = ServerConfig::defaultPort(kind, useHttps);
    } else if (!isPortInRange(f.serverPort)) {
        return fail(Rule::ServerPort, serverPortText(f.icinga2));
    }
    // The requests and patterns are the Nagios pages' own.
    const bool nagios = !f.icinga2;
    // A field counts only while its option is on; an empty request left behind a switched-off
    // option passes.
    if (nagios && f.useHostsRequest && f.hostsRequest.isEmpty())
        return fail(Rule::HostsRequest);
    if (nagios && f.useSrvcsRequest && f.servicesRequest.isEmpty())
        return fail(Rule::ServicesRequest);
    if (f.useHttpAuth && f.login.isEmpty())
        return fail(Rule::Login);
    if (f.useHttpAuth && f.password.isEmpty())
        return fail(Rule::Password);
    // Emptiness is tested by itself, so an empty expression is refused whatever isValidPattern()
    // says of it.
    if (nagios && f.useHostsRegExp && (f.hostsRegExp.isEmpty() || !isValidPattern(f.hostsRegExp)))
        return fail(Rule::HostsRegExp);
    if (nagios && f.useSrvcsRegExp && (f.srvcsRegExp.isEmpty() || !isValidPattern(f.srvcsRegExp)))
        return fail(Rule::SrvcsRegExp);
    // Basic mode needs at least one host state, and below at least one service state; having one
    // kind does not make up for the other.
    if (f.basicMode && !f.hostDown && !f.hostUnreachable)
        return fail(Rule::HostStatuses);
    if (f.basicMode && !f.serviceCritical && !f.serviceWarning && !f.serviceUnknown)
        return fail(Rule::ServiceStatuses);
    if (useHttps && !sslSupported)
        return fail(Rule::Https);
    // The certificate is optional: an empty path skips the test.
    if (!f.caCertificate.isEmpty() && !isReadableCaCertificate(f.caCertificate))
        return fail(Rule::CACertificate);
    if (f.icinga2 && !f.icingaWebUrl.isEmpty() && !isWebAddress(f.icingaWebUrl))
        return fail(Rule::IcingaWebUrl);
    // The entries are tested only when they serve as expressions. "web(1" passes with the option
    // off and fails with it on; an empty list passes either way.
    if (f.filterHostsByRegExp) {
        const QStringList invalid = invalidPatterns(f.hosts);
        if (!invalid.isEmpty())
            return fail(Rule::HostsList, invalidListText(Rule::HostsList, invalid));
    }
    if (f.filterSrvcsByRegExp) {
        const QStringList invalid = invalidPatterns(f.services);
        if (!invalid.isEmpty())
            return fail(Rule::ServicesList, invalidListText(Rule::ServicesList, invalid));
    }
    return check;
}

QString profilePrefix(const QString &profileName)
{
    const QString name = profileName.isEmpty() ? translated(QT_TRANSLATE_NOOP("Vigitray", "<empty name>")) : profileName;
    return translated(QT_TRANSLATE_NOOP("Vigitray", "Profile '")) + name + QStringLiteral("': ");
}

LoadCheck checkLoadedConfig(ServerConfig &r)
{
    return checkLoadedConfig(r, sslSupported());
}

// Takes the configuration by non-const reference because it may fill in the port. SSL support
// comes as an argument, so the outcome does not depend on the machine's libraries.
LoadCheck checkLoadedConfig(ServerConfig &r, bool sslSupported)
{
    LoadCheck check;
    auto fail = [&check](Rule rule, const QString &text = QString()) {
        check.valid = false;
        check.error = text.isEmpty() ? ruleText(rule) : text;
        check.richText = rule == Rule::Https;
        return check;
    };

    if (r.ProfileName.isEmpty())
        return fail(Rule::ProfileName);
    if (r.ServerAddress.isEmpty())
        return fail(Rule::ServerAddress, serverAddressText(r.isIcinga2()));
    // The default is written at once and stays in the configuration even if a later rule fails.
    if (r.ServerPort.isEmpty())
        r.ServerPort = ServerConfig::defaultPort(r.ServerType, r.UseHTTPS);
    else if (!isPortInRange(r.ServerPort))
        return fail(Rule::ServerPort,
                    (r.isIcinga2() ? translated(QT_TRANSLATE_NOOP("Vigitray", "Invalid port number of the Icinga 2 server: "))
                                   : translated(QT_TRANSLATE_NOOP("Vigitray", "Invalid server port number Nagios: ")))
                        + r.ServerPort);
    const bool nagios = !r.isIcinga2();
    if (nagios && r.UseUserDefHostsRequest && r.UserDefHostsRequest.isEmpty())
        return fail(Rule::HostsRequest);
    if (nagios && r.UseUserDefSrvcsRequest && r.UserDefServicesRequest.isEmpty())
        return fail(Rule::ServicesRequest);
    if (r.UseHTTPAuth && r.Login.isEmpty())
        return fail(Rule::Login);
    if (r.UseHTTPAuth && r.Password.isEmpty())
        return fail(Rule::Password);
    if (nagios && r.UseUserDefHostsRegExp && (r.UserDefHostsRegExp.isEmpty() || !isValidPattern(r.UserDefHostsRegExp)))
        return fail(Rule::HostsRegExp);
    if (nagios && r.UseUserDefSrvcsRegExp && (r.UserDefSrvcsRegExp.isEmpty() || !isValidPattern(r.UserDefSrvcsRegExp)))
        return fail(Rule::SrvcsRegExp);
    if (r.UseBasicRegExpConfig && !r.UseHostDownStat && !r.UseHostUnreachStat)
        return fail(Rule::HostStatuses);
    if (r.UseBasicRegExpConfig && !r.UseSrvCritStat && !r.UseSrvWarnStat && !r.UseSrvUnknStat)
        return fail(Rule::ServiceStatuses);
    if (r.UseHTTPS && !sslSupported)
        return fail(Rule::Https);
    // The path is added to the message, so that it tells which file could not be used.
    if (!r.CACertificate.isEmpty() && !isReadableCaCertificate(r.CACertificate))
        return fail(Rule::CACertificate, ruleText(Rule::CACertificate) + QLatin1Char(' ') + r.CACertificate);
    if (r.isIcinga2() && !r.IcingaWebUrl.isEmpty() && !isWebAddress(r.IcingaWebUrl))
        return fail(Rule::IcingaWebUrl);

    // A bad entry does not call fail(), so the check goes on and the services list is examined
    // too: one load can give a warning for each list.
    if (r.UseFilterRegExpHosts) {
        const QStringList invalid = invalidPatterns(r.HostsList);
        if (!invalid.isEmpty())
            check.warnings.append(invalidListText(Rule::HostsList, invalid));
    }
    if (r.UseFilterRegExpSrvcs) {
        const QStringList invalid = invalidPatterns(r.ServicesList);
        if (!invalid.isEmpty())
            check.warnings.append(invalidListText(Rule::ServicesList, invalid));
    }
    return check;
}

} // namespace ProfileChecks
