/*
 * Builds one filter per entry of the services list, then tells whether a service is listed and
 * whether the profile's two list options let it through.
 */
#include "ServiceListFilter.h"

#include "ServerConfig.h"

ServiceListFilter::ServiceListFilter(const ServerConfig &config)
    : m_useRegExp(config.UseFilterRegExpSrvcs)
    , m_allExceptListed(config.AllExceptSpecifedSrvcs)
    , m_onlyListed(config.OnlyListedSrvcs)
{
    m_entries.reserve(config.ServicesList.size());
    for (const QString &entry : config.ServicesList)
        m_entries.append(ServiceFilter(entry));
}

bool ServiceListFilter::isServiceListed(const QString &serviceName, const QString &hostName) const
{
    for (const ServiceFilter &entry : m_entries) {
        if (entry.matches(serviceName, hostName, m_useRegExp))
            return true;
    }
    return false;
}

bool ServiceListFilter::accepts(const QString &serviceName, const QString &hostName) const
{
    // With neither option set the list has no effect, and the entries are not searched.
    if (!m_allExceptListed && !m_onlyListed)
        return true;
    const bool listed = isServiceListed(serviceName, hostName);
    if (listed && m_allExceptListed)
        return false;
    if (!listed && m_onlyListed)
        return false;
    return true;
}

QString ServiceListFilter::serviceOfKey(const QString &key)
{
    return key.section(QLatin1Char(':'), 0, 0);
}

QString ServiceListFilter::hostOfKey(const QString &key)
{
    // "HTTP:web01" yields web01; a key without a colon comes back whole, here and from
    // serviceOfKey().
    return key.section(QLatin1Char(':'), -1, -1);
}
