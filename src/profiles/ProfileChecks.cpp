#include "ProfileChecks.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSslSocket>

namespace ProfileChecks {

bool isValidPattern(const QString &pattern)
{
    return QRegularExpression(pattern).isValid();
}

QStringList invalidPatterns(const QStringList &patterns)
{
    QStringList invalid;
    for (const QString &pattern : patterns) {
        if (!isValidPattern(pattern))
            invalid.append(pattern);
    }
    return invalid;
}

QString quotedItems(const QStringList &items)
{
    QString text;
    for (const QString &item : items)
        text += QLatin1Char('\'') + item + QStringLiteral("' ");
    return text;
}

bool isPortInRange(const QString &port)
{
    const int value = port.toInt(); // 0 when it is no number
    return value >= 1 && value <= 65535;
}

QString httpsLibraryText()
{
    return QStringLiteral("<font>")
        + QCoreApplication::translate("Vigitray", "You can obtain the necessary libraries for work using HTTPS can ")
        + QStringLiteral("<a href='https://packages.debian.org/stable/libssl3'>")
        + QCoreApplication::translate("Vigitray", "here") + QStringLiteral("</a>")
        + QCoreApplication::translate("Vigitray", ".The work using HTTPS is impossible now.")
        + QStringLiteral("</font>");
}

QString profilePrefix(const QString &profileName)
{
    const QString name = profileName.isEmpty() ? QCoreApplication::translate("Vigitray", "<empty name>") : profileName;
    return QCoreApplication::translate("Vigitray", "Profile '") + name + QStringLiteral("': ");
}

LoadCheck checkLoadedConfig(ServerConfig &r)
{
    LoadCheck check;
    auto fail = [&check](const QString &text) {
        check.valid = false;
        check.error = text;
        return check;
    };

    if (r.ProfileName.isEmpty())
        return fail(QCoreApplication::translate("Vigitray", "Profile name can't be empty."));
    if (r.ServerAddress.isEmpty())
        return fail(QCoreApplication::translate("Vigitray", "No server address of Nagios found."));
    if (r.ServerPort.isEmpty())
        r.ServerPort = ServerConfig::defaultPort(r.UseHTTPS);
    else if (!isPortInRange(r.ServerPort))
        return fail(QCoreApplication::translate("Vigitray", "Invalid server port number Nagios: ") + r.ServerPort);
    if (r.UseUserDefHostsRequest && r.UserDefHostsRequest.isEmpty())
        return fail(QCoreApplication::translate("Vigitray", "No request for the status of hosts."));
    if (r.UseUserDefSrvcsRequest && r.UserDefServicesRequest.isEmpty())
        return fail(QCoreApplication::translate("Vigitray", "No request for the status of services."));
    if (r.UseHTTPAuth && r.Login.isEmpty())
        return fail(QCoreApplication::translate("Vigitray", "Not specified HTTP username."));
    if (r.UseHTTPAuth && r.Password.isEmpty())
        return fail(QCoreApplication::translate("Vigitray", "Not specified HTTP password."));
    if (r.UseUserDefHostsRegExp && (r.UserDefHostsRegExp.isEmpty() || !isValidPattern(r.UserDefHostsRegExp)))
        return fail(QCoreApplication::translate("Vigitray", "Not a valid regular expression to analyze the status of hosts."));
    if (r.UseUserDefSrvcsRegExp && (r.UserDefSrvcsRegExp.isEmpty() || !isValidPattern(r.UserDefSrvcsRegExp)))
        return fail(QCoreApplication::translate("Vigitray", "Not a valid regular expression to analyze the status of services."));
    if (r.UseBasicRegExpConfig && !r.UseHostDownStat && !r.UseHostUnreachStat)
        return fail(QCoreApplication::translate("Vigitray", "Not specified no status for the host!"));
    if (r.UseBasicRegExpConfig && !r.UseSrvCritStat && !r.UseSrvWarnStat && !r.UseSrvUnknStat)
        return fail(QCoreApplication::translate("Vigitray", "Not specified no status for the service!"));
    if (r.UseHTTPS && !QSslSocket::supportsSsl())
        return fail(httpsLibraryText());

    if (r.UseFilterRegExpHosts) {
        const QStringList invalid = invalidPatterns(r.HostsList);
        if (!invalid.isEmpty())
            check.warnings.append(QCoreApplication::translate("Vigitray", "Incorrect regular expression(s) in the list of hosts: ", nullptr, int(invalid.size()))
                                  + quotedItems(invalid));
    }
    if (r.UseFilterRegExpSrvcs) {
        const QStringList invalid = invalidPatterns(r.ServicesList);
        if (!invalid.isEmpty())
            check.warnings.append(QCoreApplication::translate("Vigitray", "Incorrect regular expression(s) in the list of services: ", nullptr, int(invalid.size()))
                                  + quotedItems(invalid));
    }
    return check;
}

} // namespace ProfileChecks
