/*
 * Takes its own copy of the hosts list and switches, so a later change to the profile needs a new
 * filter. accepts() consults isHostListed() only when a switch is set.
 */
#include "HostFilter.h"

#include "LinePatterns.h"
#include "ServerConfig.h"

HostFilter::HostFilter(const ServerConfig &config)
    : m_names(config.HostsList)
    , m_useRegExp(config.UseFilterRegExpHosts)
    , m_allExceptListed(config.AllExceptSpecifedHosts)
    , m_onlyListed(config.OnlyListedHosts)
{
    if (m_useRegExp) {
        for (const QString &entry : config.HostsList) {
            QRegularExpression pattern = LinePatterns::userPattern(entry);
            // An invalid entry is skipped and lists no host; if no entry compiles, "only listed"
            // drops every host.
            if (pattern.isValid())
                m_patterns.append(pattern);
        }
    }
}

bool HostFilter::isHostListed(const QString &name) const
{
    if (m_useRegExp) {
        for (const QRegularExpression &pattern : m_patterns) {
            if (LinePatterns::foundIn(pattern, name))
                return true;
        }
        return false;
    }
    return m_names.contains(name, Qt::CaseInsensitive);
}

bool HostFilter::accepts(const QString &name) const
{
    if (!m_allExceptListed && !m_onlyListed)
        return true;
    const bool listed = isHostListed(name);
    // With both switches set, listed hosts fail here and unlisted ones below.
    if (listed && m_allExceptListed)
        return false;
    if (!listed && m_onlyListed)
        return false;
    return true;
}
