// The profile's hosts list as a filter: which hosts are listed, and which are
// reported. Patterns are compiled once, when the filter is made for a pass.
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QStringList>

struct ServerConfig;

class HostFilter
{
public:
    explicit HostFilter(const ServerConfig &config);

    // An entry equals the name ignoring case, or, with patterns, is found in it.
    bool isHostListed(const QString &name) const;

    // Listed hosts are dropped with "all except listed", unlisted ones with
    // "only listed"; everything else is reported.
    bool accepts(const QString &name) const;

private:
    QStringList m_names;
    QList<QRegularExpression> m_patterns;
    bool m_useRegExp;
    bool m_allExceptListed;
    bool m_onlyListed;
};
