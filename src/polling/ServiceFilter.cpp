/*
 * Splits one services-list entry into a service and its hosts, then tests names against them,
 * either with patterns prepared in the constructor or by comparing whole names.
 */
#include "ServiceFilter.h"

#include "LinePatterns.h"

ServiceFilter::ServiceFilter(const QString &entry)
{
    // Empty parts are dropped, so "HTTP::web01" gives service HTTP with host web01, while ":web01"
    // makes web01 the service.
    const QStringList parts = entry.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return;
    service = parts.first();
    hosts = parts.mid(1);
    // QRegularExpression compiles on first use, so these cost nothing when
    // the profile compares names literally.
    m_servicePattern = LinePatterns::userPattern(service);
    for (const QString &host : std::as_const(hosts))
        m_hostPatterns.append(LinePatterns::userPattern(host));
}

bool ServiceFilter::matches(const QString &serviceName, const QString &hostName, bool useRegExp) const
{
    if (service.isEmpty())
        return false;
    if (useRegExp) {
        if (!LinePatterns::foundIn(m_servicePattern, serviceName))
            return false;
        // An entry without hosts covers its service on every host.
        if (hosts.isEmpty())
            return true;
        for (const QRegularExpression &pattern : m_hostPatterns) {
            if (LinePatterns::foundIn(pattern, hostName))
                return true;
        }
        return false;
    }
    if (serviceName.toLower() != service.toLower())
        return false;
    return hosts.isEmpty() || hosts.contains(hostName, Qt::CaseInsensitive);
}
