// The problems one session knows of, and the comparison of each status page
// with them: what is new, what has recovered.
#pragma once

#include "NagiosObjectInfo.h"
#include "StatusPageScanner.h"

#include <QList>
#include <QSet>
#include <QString>

struct ServerConfig;

class ProblemTracker
{
public:
    enum ObjectType { Host = 0, Service = 1 };

    // The problems in the order they were first seen; each keeps the status
    // and link of the pass that found it.
    const QList<NagiosObjectInfo> &knownProblems() const { return m_known; }

    // One pass over the lines scanned from a hosts or services page. Returns
    // the news: new problems in page order, then recoveries in the order of
    // the known problems. Filtered objects are left out; with the kind's
    // messages switched off nothing is returned but the list still follows
    // the page.
    QList<NagiosObjectInfo> hostsPass(const QList<ScannedLine> &lines, const ServerConfig &config);
    QList<NagiosObjectInfo> servicesPass(const QList<ScannedLine> &lines, const ServerConfig &config);

    void clear();
    void removeType(ObjectType type);

    int count(ObjectType type) const;
    // Copies of one kind's entries, by lower-cased name.
    QList<NagiosObjectInfo> sortedByName(ObjectType type) const;

private:
    template<typename Accepts>
    QList<NagiosObjectInfo> recoveries(ObjectType type, const QSet<QString> &seen,
                                       bool announce, Accepts accepts);
    QSet<QString> &index(ObjectType type) { return type == Host ? m_hostIndex : m_serviceIndex; }

    QList<NagiosObjectInfo> m_known;
    // Case-folded names of the known hosts and service keys, so that a pass
    // looks each object up in constant time.
    QSet<QString> m_hostIndex;
    QSet<QString> m_serviceIndex;
};
