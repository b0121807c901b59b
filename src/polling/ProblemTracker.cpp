#include "ProblemTracker.h"

#include "HostFilter.h"
#include "ServerConfig.h"
#include "ServiceListFilter.h"
#include "StatusPatterns.h"

#include <algorithm>

namespace {

QString withoutPrefix(QString status, const QString &prefix)
{
    return status.remove(prefix, Qt::CaseSensitive);
}

} // namespace

QList<NagiosObjectInfo> ProblemTracker::hostsPass(const QList<ScannedLine> &lines,
                                                  const ServerConfig &config)
{
    const HostFilter filter(config);
    const QString prefix = QStringLiteral("status");
    QList<NagiosObjectInfo> news;
    QSet<QString> seen;
    seen.reserve(lines.size());

    for (const ScannedLine &line : lines) {
        if (!filter.accepts(line.name))
            continue;
        const QString folded = line.name.toCaseFolded();
        seen.insert(folded);
        if (m_hostIndex.contains(folded))
            continue;
        NagiosObjectInfo info;
        info.objectType = Host;
        info.objectState = 0;
        info.objectName = line.name;
        info.objectStatus = withoutPrefix(line.status, prefix);
        info.objectLink = StatusPatterns::objectLink(config, line.link);
        if (config.ShowHostsMessages)
            news.append(info);
        m_known.append(info);
        m_hostIndex.insert(folded);
    }

    news += recoveries(Host, seen, config.ShowHostsMessages,
                       [&filter](const QString &name) { return filter.accepts(name); });
    return news;
}

QList<NagiosObjectInfo> ProblemTracker::servicesPass(const QList<ScannedLine> &lines,
                                                     const ServerConfig &config)
{
    const ServiceListFilter filter(config);
    const QString prefix = QStringLiteral("statusBG");
    QList<NagiosObjectInfo> news;
    QSet<QString> seen;
    seen.reserve(lines.size());

    for (const ScannedLine &line : lines) {
        if (!filter.accepts(line.name, line.host))
            continue;
        const QString key = line.name + QLatin1Char(':') + line.host;
        const QString folded = key.toCaseFolded();
        seen.insert(folded);
        if (m_serviceIndex.contains(folded))
            continue;
        NagiosObjectInfo info;
        info.objectType = Service;
        info.objectState = 0;
        info.objectName = key;
        info.objectStatus = withoutPrefix(line.status, prefix);
        info.objectLink = StatusPatterns::objectLink(config, line.link);
        if (config.ShowSrvcsMessages)
            news.append(info);
        m_known.append(info);
        m_serviceIndex.insert(folded);
    }

    news += recoveries(Service, seen, config.ShowSrvcsMessages, [&filter](const QString &key) {
        return filter.accepts(ServiceListFilter::serviceOfKey(key),
                              ServiceListFilter::hostOfKey(key));
    });
    return news;
}

template<typename Accepts>
QList<NagiosObjectInfo> ProblemTracker::recoveries(ObjectType type, const QSet<QString> &seen,
                                                   bool announce, Accepts accepts)
{
    // One sweep that keeps what is still seen, rather than a removal per
    // recovered entry, which would make a pass quadratic.
    QList<NagiosObjectInfo> recovered;
    QSet<QString> &known = index(type);
    qsizetype kept = 0;
    for (qsizetype i = 0; i < m_known.size(); ++i) {
        NagiosObjectInfo &entry = m_known[i];
        if (entry.objectType == type) {
            const QString folded = entry.objectName.toCaseFolded();
            if (!seen.contains(folded)) {
                known.remove(folded);
                if (announce && accepts(entry.objectName)) {
                    NagiosObjectInfo copy = entry;
                    copy.objectState = 1;
                    recovered.append(copy);
                }
                continue;
            }
        }
        if (kept != i)
            m_known[kept] = std::move(entry);
        ++kept;
    }
    m_known.resize(kept);
    return recovered;
}

void ProblemTracker::clear()
{
    m_known.clear();
    m_hostIndex.clear();
    m_serviceIndex.clear();
}

void ProblemTracker::removeType(ObjectType type)
{
    m_known.removeIf([type](const NagiosObjectInfo &info) { return info.objectType == type; });
    index(type).clear();
}

int ProblemTracker::count(ObjectType type) const
{
    return int(std::count_if(m_known.cbegin(), m_known.cend(),
                             [type](const NagiosObjectInfo &info) { return info.objectType == type; }));
}

QList<NagiosObjectInfo> ProblemTracker::sortedByName(ObjectType type) const
{
    QList<std::pair<QString, NagiosObjectInfo>> keyed;
    for (const NagiosObjectInfo &info : m_known) {
        if (info.objectType == type)
            keyed.append({info.objectName.toLower(), info});
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<NagiosObjectInfo> sorted;
    sorted.reserve(keyed.size());
    for (auto &item : keyed)
        sorted.append(std::move(item.second));
    return sorted;
}
