// The profile's services list as a filter: the first entry that matches a
// service decides whether it is listed, and the list decides what is reported.
#pragma once

#include "ServiceFilter.h"

#include <QList>

struct ServerConfig;

class ServiceListFilter
{
public:
    explicit ServiceListFilter(const ServerConfig &config);

    bool isServiceListed(const QString &serviceName, const QString &hostName) const;
    bool accepts(const QString &serviceName, const QString &hostName) const;

    // A service key is "service:host"; the host is its last part, so a key
    // written from a host name holding ":" still yields the service first.
    static QString serviceOfKey(const QString &key);
    static QString hostOfKey(const QString &key);

private:
    QList<ServiceFilter> m_entries;
    bool m_useRegExp;
    bool m_allExceptListed;
    bool m_onlyListed;
};
