/*
 * Stateless helpers that join addresses from the profile, split the handled suffix off a status,
 * and compile and apply patterns.
 */
#include "LinePatterns.h"

#include "NagiosObjectInfo.h"
#include "ServerConfig.h"

namespace LinePatterns {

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
    // The strict size test keeps a bare "ACK" whole. "CRITICALACK" is cut to "CRITICAL" in the
    // caller's string and gives Acknowledged; at most one suffix is removed per call.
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

QString objectLink(const ServerConfig &config, const QString &capturedHref)
{
    return serverUrlPrefix(config) + capturedHref;
}

QRegularExpression userPattern(const QString &pattern)
{
    return QRegularExpression(pattern,
                              QRegularExpression::CaseInsensitiveOption
                                  | QRegularExpression::DotMatchesEverythingOption);
}

bool foundIn(const QRegularExpression &pattern, const QString &text)
{
    // Validity is tested first because Qt logs a warning when an invalid expression is matched.
    // The match is unanchored, so "web" is found in "myweb01".
    return pattern.isValid() && pattern.match(text).hasMatch();
}

} // namespace LinePatterns
