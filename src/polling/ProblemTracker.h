// The problems one session knows of, and the comparison of each status page
// with them: what is new, what has recovered.
#pragma once

#include "NagiosObjectInfo.h"
#include "ScannedLine.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

struct ServerConfig;

class ProblemTracker
{
public:
    enum ObjectType { Host = 0, Service = 1 };

    // The problems in the order they were first seen; each keeps the status
    // and link of the pass that found it, and the handled mark of the last pass.
    const QList<NagiosObjectInfo> &knownProblems() const { return m_known; }

    // One pass over the lines scanned from a hosts or services page. Returns
    // the news: new problems in page order, then recoveries in the order of
    // the known problems. Filtered objects are left out; with the kind's
    // messages switched off nothing is returned but the list still follows
    // the page. A problem is compared by name and state only: becoming
    // acknowledged or downtimed, or losing it, is no news, and a problem first
    // seen while already handled is listed without being announced. With
    // HideHandledProblems, a handled problem that recovers goes silently too.
    // With HardStatesOnly a soft problem is listed but not announced; it is
    // announced (after the new problems) by the first pass that sees it hard,
    // and goes silently if it recovers before. Every pass brings each known
    // problem up to date: status, link and details. A move between problem
    // states is news only with AnnounceWorsening and only towards a worse
    // state (after the new problems and those turned hard, with the status
    // it had as previousStatus), once it is hard with HardStatesOnly, and not
    // when the problem is handled by then. A line that is not `reported` (a
    // problem in a state the profile does not report) is not listed, and a
    // known problem seen so leaves the list without news: only an object the
    // answer reports OK or UP, or no longer lists, has recovered.
    QList<NagiosObjectInfo> hostsPass(const QList<ScannedLine> &lines, const ServerConfig &config);
    QList<NagiosObjectInfo> servicesPass(const QList<ScannedLine> &lines, const ServerConfig &config);

    // One object's news between passes, as an event stream tells it: its
    // line as it now stands, or none when it is no problem any more. Goes
    // through the same comparison as a pass that sees the known problems of
    // its kind with this one changed, and returns that pass's news.
    QList<NagiosObjectInfo> updateOne(ObjectType type, const QString &key, const std::optional<ScannedLine> &line,
                                      const ServerConfig &config);
    // A known problem as the line a pass would read it from; none when the
    // key (a host name, or "service:host") is not known.
    std::optional<ScannedLine> knownLine(ObjectType type, const QString &key) const;

    // The last pass changed what handled problems the list holds, or their
    // marks, without any news to tell: lists and counts shown need a refresh.
    bool handledChanged() const { return m_handledChanged; }
    // Any change of the list that brings no news: handled marks as above, a
    // soft problem listed or turned hard, one that went unannounced, or a
    // status that moved.
    bool changedQuietly() const { return m_handledChanged || m_waitingChanged || m_statusChanged; }

    void clear();
    void removeType(ObjectType type);

    // Counts and copies of one kind's entries; `withHandled` false leaves the
    // handled ones out. Copies are sorted by lower-cased name.
    int count(ObjectType type, bool withHandled = true) const;
    int handledCount(ObjectType type) const;
    QList<NagiosObjectInfo> sortedByName(ObjectType type, bool withHandled = true) const;

private:
    template<typename KeyOf, typename Accepts, typename AcceptsKey>
    QList<NagiosObjectInfo> pass(ObjectType type, const QList<ScannedLine> &lines,
                                 const ServerConfig &config, KeyOf keyOf, Accepts accepts,
                                 AcceptsKey acceptsKey);
    QSet<QString> &index(ObjectType type) { return type == Host ? m_hostIndex : m_serviceIndex; }
    QSet<QString> &waitingIndex(ObjectType type) { return type == Host ? m_hostWaiting : m_serviceWaiting; }
    QHash<QString, QString> &worseWaitingIndex(ObjectType type)
    {
        return type == Host ? m_hostWorseWaiting : m_serviceWorseWaiting;
    }
    static void takeDetails(NagiosObjectInfo &info, const ScannedLine &line);
    static ScannedLine lineOf(const NagiosObjectInfo &info);

    QList<NagiosObjectInfo> m_known;
    // Case-folded names of the known hosts and service keys, so that a pass
    // looks each object up in constant time.
    QSet<QString> m_hostIndex;
    QSet<QString> m_serviceIndex;
    bool m_handledChanged = false;
    // Case-folded keys of the soft problems not announced yet.
    QSet<QString> m_hostWaiting;
    QSet<QString> m_serviceWaiting;
    bool m_waitingChanged = false;
    // Case-folded keys of known problems that got worse while soft, with the
    // status they had before: announced once the worse state is hard.
    QHash<QString, QString> m_hostWorseWaiting;
    QHash<QString, QString> m_serviceWorseWaiting;
    bool m_statusChanged = false;
};
