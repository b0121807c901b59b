// How long a stream of check results may stay silent before it counts as
// dead. A server that sends no heartbeat still sends every check result;
// the beat is learnt from them: twice the shortest interval between two
// results of one object (each object's latest interval, so that a check
// that went back to its normal pace stops counting with its retry pace).
#pragma once

#include <QHash>
#include <QString>

#include <set>

class CheckBeat
{
public:
    // A silence shorter than this is never taken for a dead stream, whatever
    // a burst of forced rechecks suggests.
    static constexpr qint64 minSilenceLimitMs = 60 * 1000;

    // A check result of the object (any stable key) at the server's time.
    void checkResult(const QString &object, qint64 atMs);
    // Twice the interval of the most frequent check; `unknownMs` until one
    // object has had two results.
    qint64 silenceLimitMs(qint64 unknownMs) const;
    void clear();

private:
    QHash<QString, qint64> m_lastResult;
    QHash<QString, qint64> m_lastInterval;
    std::multiset<qint64> m_intervals;
};
