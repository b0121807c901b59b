/*
 * Learns the pace of checks from the time between results. The hash holds the latest interval of
 * each object and the multiset the same values sorted, so both must change together.
 */
#include "CheckBeat.h"

#include <QtGlobal>

void CheckBeat::checkResult(const QString &object, qint64 atMs)
{
    const auto last = m_lastResult.find(object);
    if (last == m_lastResult.end()) {
        m_lastResult.insert(object, atMs);
        return;
    }
    const qint64 interval = atMs - last.value();
    // Results out of order (or a clock that went back) say nothing of the pace.
    if (interval <= 0)
        return;
    last.value() = atMs;
    const auto previous = m_lastInterval.find(object);
    if (previous != m_lastInterval.end()) {
        // Erasing by iterator removes one entry; erasing by value would also remove equal
        // intervals of other objects.
        m_intervals.erase(m_intervals.find(previous.value()));
        previous.value() = interval;
    } else {
        m_lastInterval.insert(object, interval);
    }
    m_intervals.insert(interval);
}

qint64 CheckBeat::silenceLimitMs(qint64 unknownMs) const
{
    if (m_intervals.empty())
        return unknownMs;
    // A shortest interval of 300000 gives 600000; 20000 gives 40000, raised to 60000.
    return qMax(minSilenceLimitMs, 2 * *m_intervals.begin());
}

void CheckBeat::clear()
{
    m_lastResult.clear();
    m_lastInterval.clear();
    m_intervals.clear();
}
