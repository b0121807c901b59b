/*
 * Keeps one list of known host and service problems and turns each batch of scanned lines into
 * news. hostsPass and servicesPass supply the key and filter of their kind to pass(), which first
 * adds unseen problems and then sweeps the list, updating or dropping entries. updateOne rebuilds
 * a full batch from the list so that a single event takes the same path. The name sets and waiting
 * tables mirror the list by case-folded key and must change together with it. The change flags
 * describe the latest pass only, so they have to be read before the next pass of either kind.
 */
#include "ProblemTracker.h"

#include "HostFilter.h"
#include "LinePatterns.h"
#include "ServerConfig.h"
#include "ServiceListFilter.h"

#include <algorithm>

namespace {

// Removes the prefix wherever it occurs, matching case: "statusHOSTDOWN" with "status" becomes
// "HOSTDOWN". A status without it comes back unchanged, which lets a line rebuilt by lineOf pass
// through again.
QString withoutPrefix(QString status, const QString &prefix)
{
    return status.remove(prefix, Qt::CaseSensitive);
}

// Worse states rank higher: host DOWN above UNREACHABLE; service CRITICAL
// above UNKNOWN above WARNING. A status of a user's own expression ranks 0.
int severity(const QString &status)
{
    // Matching is by substring in upper case, so "HOSTDOWN" ranks as DOWN. Ranks compare only
    // within one kind: DOWN and UNKNOWN are both 2.
    const QString upper = status.toUpper();
    if (upper.contains(QLatin1String("UNREACHABLE")))
        return 1;
    if (upper.contains(QLatin1String("DOWN")))
        return 2;
    if (upper.contains(QLatin1String("CRITICAL")))
        return 3;
    if (upper.contains(QLatin1String("UNKNOWN")))
        return 2;
    if (upper.contains(QLatin1String("WARNING")))
        return 1;
    return 0;
}

QString absoluteLink(const ServerConfig &config, const QString &link)
{
    // A source that knows no page for its objects gives none.
    if (link.isEmpty())
        return QString();
    // Known entries hold links that are already resolved. When updateOne feeds them back as lines,
    // this test keeps them from being resolved a second time.
    if (link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return link;
    return LinePatterns::objectLink(config, link);
}

} // namespace

QList<NagiosObjectInfo> ProblemTracker::hostsPass(const QList<ScannedLine> &lines,
                                                  const ServerConfig &config)
{
    const HostFilter filter(config);
    // The filter is applied in two forms: to a scanned line, and to a stored name for a recovery,
    // which has no line left to test.
    return pass(
        Host, lines, config, [](const ScannedLine &line) { return line.name; },
        [&filter](const ScannedLine &line) { return filter.accepts(line.name); },
        [&filter](const QString &name) { return filter.accepts(name); });
}

QList<NagiosObjectInfo> ProblemTracker::servicesPass(const QList<ScannedLine> &lines,
                                                     const ServerConfig &config)
{
    const ServiceListFilter filter(config);
    // The key joins service and host, as in "HTTP:web1", because the same service name can exist
    // on many hosts. A recovered entry has only this key, so the last function splits it again for
    // the filter.
    return pass(
        Service, lines, config,
        [](const ScannedLine &line) { return line.name + QLatin1Char(':') + line.host; },
        [&filter](const ScannedLine &line) { return filter.accepts(line.name, line.host); },
        [&filter](const QString &key) {
            return filter.accepts(ServiceListFilter::serviceOfKey(key),
                                  ServiceListFilter::hostOfKey(key));
        });
}

template<typename KeyOf, typename Accepts, typename AcceptsKey>
QList<NagiosObjectInfo> ProblemTracker::pass(ObjectType type, const QList<ScannedLine> &lines,
                                             const ServerConfig &config, KeyOf keyOf,
                                             Accepts accepts, AcceptsKey acceptsKey)
{
    const QString prefix = type == Host ? QStringLiteral("status") : QStringLiteral("statusBG");
    const bool announce = type == Host ? config.ShowHostsMessages : config.ShowSrvcsMessages;
    // A soft problem waits for its hard state before it is news.
    const auto waits = [&config](const ScannedLine &line) {
        return config.HardStatesOnly && line.stateType == NagiosObjectInfo::SoftState;
    };
    QSet<QString> &known = index(type);
    QSet<QString> &waiting = waitingIndex(type);
    QHash<QString, QString> &worseWaiting = worseWaitingIndex(type);
    QList<NagiosObjectInfo> news;
    QList<NagiosObjectInfo> turnedHard;
    QList<NagiosObjectInfo> worse;
    // Reset before anything else, so the flags never carry over a change from an earlier pass.
    m_handledChanged = false;
    m_waitingChanged = false;
    m_statusChanged = false;
    // Case-folded names seen in this pass: the status, handled marks and line.
    struct Seen
    {
        QString status;
        int marks;
        const ScannedLine *line;
    };
    QHash<QString, Seen> seen;
    seen.reserve(lines.size());

    for (const ScannedLine &line : lines) {
        // A filtered line is not entered in `seen` either. If the object was known, the sweep
        // therefore drops it, and acceptsKey there stops it from being told as a recovery.
        if (!accepts(line))
            continue;
        const QString key = keyOf(line);
        const QString folded = key.toCaseFolded();
        QString status = withoutPrefix(line.status, prefix);
        // Marks come from the row's icons and from the status class. They are collected before
        // `status` is stored, since the sweep compares that stored text with the entry's.
        const int marks = line.handled | LinePatterns::takeHandledSuffix(status);
        // The first line of an object wins; later ones with the same key, whatever their case, are
        // ignored.
        if (seen.contains(folded))
            continue;
        // The pointer refers into `lines`, which outlives the sweep that reads it.
        seen.insert(folded, Seen{status, marks, &line});
        // A problem in a state the profile does not report is not listed;
        // being seen, it is no recovery either (see the sweep below).
        if (!line.reported)
            continue;
        // Already listed: the sweep below brings it up to date.
        if (known.contains(folded))
            continue;
        NagiosObjectInfo info;
        info.objectType = type;
        info.objectState = 0;
        info.objectName = key;
        info.objectStatus = status;
        info.objectLink = absoluteLink(config, line.link);
        info.objectHandled = marks;
        takeDetails(info, line);
        // Waiting is tested before handled, so a soft problem that is also handled goes into the
        // waiting set; whether it is handled is judged again when it turns hard.
        if (waits(line)) {
            // Listed; announced when a pass sees it hard, never if it
            // recovers before.
            waiting.insert(folded);
            m_waitingChanged = true;
        } else if (info.isHandled()) {
            m_handledChanged = true; // listed, never announced
        } else if (announce) {
            news.append(info);
        }
        // Listed even when messages are off. The sweep meets this entry too, but finds its status
        // and marks equal to those just seen, so it makes no second news.
        m_known.append(info);
        known.insert(folded);
    }

    // One sweep that keeps what is still seen, rather than a removal per
    // recovered entry, which would make a pass quadratic.
    QList<NagiosObjectInfo> recoveries;
    // `kept` is the slot for the next survivor. With A, B, C and B recovered, C moves into slot 1,
    // `kept` ends at 2 and the resize cuts the rest. Entries of the other kind are kept untouched.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < m_known.size(); ++i) {
        NagiosObjectInfo &entry = m_known[i];
        if (entry.objectType == type) {
            const QString folded = entry.objectName.toCaseFolded();
            const auto found = seen.constFind(folded);
            if (found == seen.cend()) {
                known.remove(folded);
                worseWaiting.remove(folded);
                // The order decides: a problem still waiting was never announced, so its end is
                // silent whatever the other settings say. Only then do the handled and message
                // settings count.
                if (waiting.remove(folded))
                    m_waitingChanged = true;
                else if (config.HideHandledProblems && entry.isHandled())
                    m_handledChanged = true;
                else if (announce && acceptsKey(entry.objectName)) {
                    NagiosObjectInfo copy = entry;
                    copy.objectState = 1;
                    recoveries.append(copy);
                }
                continue;
            }
            if (!found->line->reported) {
                // Still a problem, in a state the profile does not report:
                // it leaves the list without a word, and is new if it comes
                // back into a reported state.
                known.remove(folded);
                worseWaiting.remove(folded);
                waiting.remove(folded);
                m_statusChanged = true;
                continue;
            }
            // Marks are updated before the tests further down, so isHandled() there answers for
            // this pass and not the previous one.
            if (entry.objectHandled != found->marks) {
                entry.objectHandled = found->marks;
                m_handledChanged = true;
            }
            const bool soft = waits(*found->line);
            // Example with HardStatesOnly: an announced WARNING turns soft UNKNOWN, then soft
            // CRITICAL. The table keeps WARNING throughout, and a hard CRITICAL is told as worse
            // than WARNING. Falling back to WARNING first just removes the note. A problem still
            // in `waiting` gets no note, having no announced state to compare with.
            if (entry.objectStatus != found->status) {
                // What was announced stays the yardstick while a worse state
                // waits to turn hard.
                const QString before = worseWaiting.value(folded, entry.objectStatus);
                worseWaiting.remove(folded);
                if (config.AnnounceWorsening && severity(found->status) > severity(before)
                    && !waiting.contains(folded))
                    worseWaiting.insert(folded, before);
                entry.objectStatus = found->status;
                m_statusChanged = true;
            }
            entry.objectLink = absoluteLink(config, found->line->link);
            takeDetails(entry, *found->line);
            // While the line is soft, the short circuit leaves the waiting mark in place. With
            // HardStatesOnly switched off nothing counts as soft, so the next pass releases every
            // problem it still sees.
            if (!soft && waiting.remove(folded)) {
                m_waitingChanged = true;
                if (!entry.isHandled() && announce)
                    turnedHard.append(entry);
            }
            const auto worseFrom = worseWaiting.constFind(folded);
            if (worseFrom != worseWaiting.cend() && !soft) {
                // Someone on it already when it got worse: no news.
                if (!entry.isHandled() && announce) {
                    NagiosObjectInfo copy = entry;
                    copy.previousStatus = *worseFrom;
                    worse.append(copy);
                }
                // Erased even when nothing was told; otherwise the old worsening would be
                // announced once the handled mark went away.
                worseWaiting.erase(worseFrom);
            }
        }
        if (kept != i)
            m_known[kept] = std::move(entry);
        ++kept;
    }
    m_known.resize(kept);
    return news + turnedHard + worse + recoveries;
}

// Copies the fields whose changes raise no flag. Status, marks and link are left to pass().
void ProblemTracker::takeDetails(NagiosObjectInfo &info, const ScannedLine &line)
{
    info.pluginOutput = line.pluginOutput;
    info.objectStateType = line.stateType;
    info.lastStateChange = line.lastStateChange;
    info.currentAttempt = line.currentAttempt;
    info.maxAttempts = line.maxAttempts;
    info.displayName = line.displayName;
    info.hostDisplayName = line.hostDisplayName;
}

// `reported` keeps its default of true, since only reported problems are in the list. Marks travel
// in `handled`.
ScannedLine ProblemTracker::lineOf(const NagiosObjectInfo &info)
{
    ScannedLine line;
    if (info.objectType == Host) {
        line.name = info.objectName;
    } else {
        // Split at a ':' of the key: whichever, the pass joins the same key again.
        line.name = ServiceListFilter::serviceOfKey(info.objectName);
        line.host = ServiceListFilter::hostOfKey(info.objectName);
    }
    line.status = info.objectStatus;
    line.link = info.objectLink;
    line.handled = info.objectHandled;
    line.pluginOutput = info.pluginOutput;
    line.stateType = info.objectStateType;
    line.lastStateChange = info.lastStateChange;
    line.currentAttempt = info.currentAttempt;
    line.maxAttempts = info.maxAttempts;
    line.displayName = info.displayName;
    line.hostDisplayName = info.hostDisplayName;
    return line;
}

// Scans the list because the index holds names only, not positions.
std::optional<ScannedLine> ProblemTracker::knownLine(ObjectType type, const QString &key) const
{
    const QString folded = key.toCaseFolded();
    for (const NagiosObjectInfo &info : m_known) {
        if (info.objectType == type && info.objectName.toCaseFolded() == folded)
            return lineOf(info);
    }
    return std::nullopt;
}

QList<NagiosObjectInfo> ProblemTracker::updateOne(ObjectType type, const QString &key,
                                                  const std::optional<ScannedLine> &line, const ServerConfig &config)
{
    // The changed line takes the old one's place, and an unknown one goes last. Without a line the
    // object is simply left out, which the sweep reads as a recovery. The others must all be
    // passed along, or they would count as recovered too.
    const QString folded = key.toCaseFolded();
    QList<ScannedLine> lines;
    bool found = false;
    for (const NagiosObjectInfo &info : m_known) {
        if (info.objectType != type)
            continue;
        if (info.objectName.toCaseFolded() == folded) {
            found = true;
            if (line)
                lines.append(*line);
            continue;
        }
        lines.append(lineOf(info));
    }
    if (!found && line)
        lines.append(*line);
    return type == Host ? hostsPass(lines, config) : servicesPass(lines, config);
}

void ProblemTracker::clear()
{
    m_known.clear();
    m_hostIndex.clear();
    m_serviceIndex.clear();
    m_hostWaiting.clear();
    m_serviceWaiting.clear();
    m_hostWorseWaiting.clear();
    m_serviceWorseWaiting.clear();
}

void ProblemTracker::removeType(ObjectType type)
{
    m_known.removeIf([type](const NagiosObjectInfo &info) { return info.objectType == type; });
    // The index must go with the entries: a name left in it would make the next pass skip that
    // problem as already listed.
    index(type).clear();
    waitingIndex(type).clear();
    worseWaitingIndex(type).clear();
}

int ProblemTracker::count(ObjectType type, bool withHandled) const
{
    return int(std::count_if(m_known.cbegin(), m_known.cend(), [=](const NagiosObjectInfo &info) {
        return info.objectType == type && (withHandled || !info.isHandled());
    }));
}

int ProblemTracker::handledCount(ObjectType type) const
{
    return int(std::count_if(m_known.cbegin(), m_known.cend(), [type](const NagiosObjectInfo &info) {
        return info.objectType == type && info.isHandled();
    }));
}

QList<NagiosObjectInfo> ProblemTracker::sortedByName(ObjectType type, bool withHandled) const
{
    // Names are lower-cased once per entry rather than in every comparison. Names equal in lower
    // case come in no fixed order.
    QList<std::pair<QString, NagiosObjectInfo>> keyed;
    for (const NagiosObjectInfo &info : m_known) {
        if (info.objectType == type && (withHandled || !info.isHandled()))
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
