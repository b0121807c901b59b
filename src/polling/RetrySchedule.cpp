/*
 * Tracks two independent signs of failure, a count of failed tries and the time of the oldest
 * unanswered request; either can make isFailedAt true, and answered() resets both.
 */
#include "RetrySchedule.h"

#include <QtGlobal>

RetrySchedule::RetrySchedule(int periodSeconds, int failAfterSeconds)
{
    setLimits(periodSeconds, failAfterSeconds);
}

void RetrySchedule::setLimits(int periodSeconds, int failAfterSeconds)
{
    // Limits are at least one second; running counts are kept.
    m_periodSeconds = qMax(1, periodSeconds);
    m_failAfterSeconds = qMax(1, failAfterSeconds);
}

void RetrySchedule::requestSent(const QDateTime &at)
{
    if (!m_unansweredSince.isValid())
        m_unansweredSince = at;
}

void RetrySchedule::answered()
{
    m_failedTries = 0;
    m_unansweredSince = QDateTime();
}

void RetrySchedule::tryFailed()
{
    // The cap prevents overflow; results stop changing long before it.
    if (m_failedTries < 1000)
        ++m_failedTries;
}

void RetrySchedule::dropUnanswered()
{
    // After a failed try the clock must keep running.
    if (m_failedTries == 0)
        m_unansweredSince = QDateTime();
}

int RetrySchedule::nextDelaySeconds() const
{
    if (m_failedTries == 0)
        return m_periodSeconds;
    // 5 s doubled for each further failed try; the shift stays far below overflow.
    const qint64 delay = qint64(firstRetrySeconds) << qMin(m_failedTries - 1, 20);
    // With a 15 s period the delays are 5, 10, then 20 cut to 15.
    return int(qMin<qint64>(delay, m_periodSeconds));
}

QDateTime RetrySchedule::failureDue() const
{
    return m_unansweredSince.isValid() ? m_unansweredSince.addSecs(m_failAfterSeconds) : QDateTime();
}

bool RetrySchedule::isFailedAt(const QDateTime &now) const
{
    return m_failedTries >= failedTriesToFail || (m_unansweredSince.isValid() && now >= failureDue());
}
