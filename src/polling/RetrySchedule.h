// When a session tries again after a failed request, and when its profile
// counts as failed: a plain function of the tries and their times, so that
// the rule can be read and tested apart from the network.
//
// A failed try is retried after 5 s, then 10, 20, ... but never later than
// the period. The profile has failed after three failed tries in a row, or
// once `failAfterSeconds` have passed since the first request that went
// unanswered (sent and not answered, or failed), whichever comes first.
#pragma once

#include <QDateTime>

class RetrySchedule
{
public:
    static constexpr int firstRetrySeconds = 5;
    static constexpr int failedTriesToFail = 3;

    RetrySchedule(int periodSeconds = 15, int failAfterSeconds = 60);
    void setLimits(int periodSeconds, int failAfterSeconds);

    // A request went out at `at`. It is unanswered until answered() says
    // otherwise; the first of a run of unanswered ones starts the clock.
    void requestSent(const QDateTime &at);
    // A status answer came: every count starts again.
    void answered();
    // The poll's request failed or was given up (one try, however many of
    // its requests failed).
    void tryFailed();
    // A request that never had its chance (dropped after the machine slept):
    // forgotten, unless tries had already failed.
    void dropUnanswered();

    int failedTries() const { return m_failedTries; }
    // The time of the first failed or unanswered request; null while answered.
    QDateTime unansweredSince() const { return m_unansweredSince; }
    // Seconds until the next try after the last failed one; the period when
    // none failed.
    int nextDelaySeconds() const;
    // When the time rule makes the profile failed; null while answered.
    QDateTime failureDue() const;
    bool isFailedAt(const QDateTime &now) const;

private:
    int m_periodSeconds;
    int m_failAfterSeconds;
    int m_failedTries = 0;
    QDateTime m_unansweredSince;
};
