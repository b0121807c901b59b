// One entry of a profile's services list: a service, optionally limited to
// some hosts ("HTTP", "HTTP:web01:web02").
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

class ServiceFilter
{
public:
    explicit ServiceFilter(const QString &entry);

    // Names, or patterns searched in the names when useRegExp is set; case
    // is ignored either way. An entry with an empty service matches nothing.
    bool matches(const QString &serviceName, const QString &hostName, bool useRegExp) const;

    QString service;
    QStringList hosts;

private:
    // Kept so that a filter used for a whole page compiles its patterns once.
    QRegularExpression m_servicePattern;
    QList<QRegularExpression> m_hostPatterns;
};
