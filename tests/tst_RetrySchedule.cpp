// When a session tries again after a failure, and when its profile counts as
// failed: three failed tries in a row, or no status answer for
// FailAfterSeconds since the first request that went unanswered. And how
// long an event stream may stay silent, learnt from its check results.
#include "CheckBeat.h"
#include "RetrySchedule.h"
#include "TestMain.h"

namespace {

// Second 0 of the scripts and of the checkAt and since columns. A fixed moment instead of the
// current time keeps results independent of the clock.
const QDateTime origin = QDateTime(QDate(2026, 12, 16), QTime(21, 5, 0));

// "send 0, fail 30, send 35, answer 40, drop 50": what happened, at which second.
void play(RetrySchedule &schedule, const QString &script)
{
    const QStringList steps = script.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &step : steps) {
        const QStringList parts = step.simplified().split(QLatin1Char(' '));
        // Guards the at(1) below against a step without its second. By default QCOMPARE and QFAIL
        // return from play() alone, so the calling test still goes on to its own checks.
        QCOMPARE(parts.size(), 2);
        // Only a send hands its second to the schedule. The number after fail, answer or drop is
        // required by the size check but merely documents the scenario: "fail 30" and "fail 40"
        // have the same effect.
        const QDateTime at = origin.addSecs(parts.at(1).toInt());
        if (parts.at(0) == QLatin1String("send"))
            schedule.requestSent(at);
        else if (parts.at(0) == QLatin1String("fail"))
            schedule.tryFailed();
        else if (parts.at(0) == QLatin1String("answer"))
            schedule.answered();
        else if (parts.at(0) == QLatin1String("drop"))
            schedule.dropUnanswered();
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

} // namespace

// Qt Test runs a _data slot first and then its partner once per row, so each row starts with a
// newly built RetrySchedule or CheckBeat and inherits nothing from the row before. Times are
// passed in as arguments, so no test has to wait for them to elapse.
class tst_RetrySchedule : public QObject
{
    Q_OBJECT

private slots:
    void retriesDoubleUpToThePeriod_data();
    void retriesDoubleUpToThePeriod();
    void failedAfterThreeTriesOrTheTime_data();
    void failedAfterThreeTriesOrTheTime();
    void beatOfTheMostFrequentCheck_data();
    void beatOfTheMostFrequentCheck();
};

void tst_RetrySchedule::retriesDoubleUpToThePeriod_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QList<int>>("delays"); // after the first, second, ... failed try

    QTest::newRow("300 s") << 300 << QList<int>{5, 10, 20, 40, 80, 160, 300, 300};
    QTest::newRow("10 s") << 10 << QList<int>{5, 10, 10, 10};
    QTest::newRow("15 s") << 15 << QList<int>{5, 10, 15, 15};
    // The period caps even the first retry, so the delay is never longer than the normal wait.
    QTest::newRow("period shorter than the first retry") << 3 << QList<int>{3, 3};
    // The 15th failure gives 5 * 2^14 = 81920 s; doubling again would give 163840 s, so the period
    // caps it. The further failures check that the delay stays there while the count keeps
    // growing.
    QTest::newRow("a day, long after the limit of shifts")
        << 86400 << QList<int>{5, 10, 20, 40, 80, 160, 320, 640, 1280, 2560, 5120, 10240, 20480, 40960, 81920,
                               86400, 86400, 86400, 86400, 86400, 86400, 86400, 86400, 86400, 86400, 86400};
}

void tst_RetrySchedule::retriesDoubleUpToThePeriod()
{
    QFETCH(int, period);
    QFETCH(QList<int>, delays);
    RetrySchedule schedule(period, 60);
    QCOMPARE(schedule.nextDelaySeconds(), period);
    // One request serves all the failures below, because the delay follows the number of
    // tryFailed() calls and not the number of requests.
    schedule.requestSent(origin);
    for (int delay : delays) {
        schedule.tryFailed();
        QCOMPARE(schedule.nextDelaySeconds(), delay);
    }
    // An answer: the period again, and the next failure starts at 5 s.
    schedule.answered();
    QCOMPARE(schedule.nextDelaySeconds(), period);
    schedule.tryFailed();
    QCOMPARE(schedule.nextDelaySeconds(), qMin(5, period));
}

void tst_RetrySchedule::failedAfterThreeTriesOrTheTime_data()
{
    QTest::addColumn<int>("failAfter");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("checkAt");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("since"); // seconds after the origin; -1 for none

    // Refused at once: tries at 0, 5 and 15 s.
    QTest::newRow("two refused tries") << 60 << "send 0, fail 0, send 5, fail 5" << 14 << false << 0;
    // The third failure decides at second 15, long before the 60 s are over.
    QTest::newRow("three refused tries") << 60 << "send 0, fail 0, send 5, fail 5, send 15, fail 15" << 15 << true
                                         << 0;
    // A hanging server: given up after 30 s, retried at 35, failed at 60.
    QTest::newRow("hang, 59 s") << 60 << "send 0, fail 30, send 35" << 59 << false << 0;
    // The limit is inclusive: 0 + 60 = 60 already counts as failed, while second 59 in the row
    // above does not.
    QTest::newRow("hang, 60 s") << 60 << "send 0, fail 30, send 35" << 60 << true << 0;
    // No try has been reported as failed here; the time alone is enough.
    QTest::newRow("one request unanswered for the whole time") << 60 << "send 0" << 60 << true << 0;
    QTest::newRow("answered in time") << 60 << "send 0, answer 2" << 500 << false << -1;
    // The answer clears both the failure count and the start time. The failure at 25 is therefore
    // the first again, and the time runs until 25 + 60 = 85, so second 84 is not yet failed.
    QTest::newRow("an answer between failures starts again")
        << 60 << "send 0, fail 0, send 5, fail 5, send 15, answer 15, send 25, fail 25" << 84 << false << 25;
    QTest::newRow("a later request keeps the first time") << 60 << "send 0, fail 0, send 5, send 10" << 60 << true
                                                          << 0;
    // With no failed try before it, the drop forgets the request at 0. The time starts anew at 100
    // and would end at 160.
    QTest::newRow("dropped after sleep, nothing failed") << 60 << "send 0, drop 40, send 100" << 159 << false << 100;
    // After a failed try the drop keeps the first time, so the profile still fails at 0 + 60.
    QTest::newRow("dropped after a failed try") << 60 << "send 0, fail 0, send 5, drop 40" << 60 << true << 0;
    QTest::newRow("FailAfterSeconds 120, two tries") << 120 << "send 0, fail 30, send 35, fail 65, send 75" << 119
                                                     << false << 0;
    // Only two tries have failed, so it is the time limit that decides here.
    QTest::newRow("FailAfterSeconds 120, reached") << 120 << "send 0, fail 30, send 35, fail 65, send 75" << 120
                                                   << true << 0;
    QTest::newRow("nothing sent") << 60 << "" << 1000 << false << -1;
}

void tst_RetrySchedule::failedAfterThreeTriesOrTheTime()
{
    QFETCH(int, failAfter);
    QFETCH(QString, script);
    QFETCH(int, checkAt);
    QFETCH(bool, failed);
    QFETCH(int, since);
    RetrySchedule schedule(10, failAfter);
    play(schedule, script);
    QCOMPARE(schedule.isFailedAt(origin.addSecs(checkAt)), failed);
    QCOMPARE(schedule.unansweredSince(), since < 0 ? QDateTime() : origin.addSecs(since));
    // failureDue() follows the time limit only: after three refused tries the profile is failed at
    // 15, yet the due time stays at 60. Without an unanswered request both getters return an
    // invalid QDateTime.
    QCOMPARE(schedule.failureDue(), since < 0 ? QDateTime() : origin.addSecs(since + failAfter));
}

void tst_RetrySchedule::beatOfTheMostFrequentCheck_data()
{
    QTest::addColumn<QStringList>("results"); // "object second"
    // Row values must have exactly the column's type, hence the qint64(...) casts below; a plain
    // 600 would be an int and be rejected at run time.
    QTest::addColumn<qint64>("limitSeconds");

    const qint64 unknown = 600;
    QTest::newRow("nothing yet") << QStringList{} << unknown;
    QTest::newRow("one result each") << QStringList{"a 0", "b 10", "c 20"} << unknown;
    QTest::newRow("every 5 minutes") << QStringList{"a 0", "b 10", "a 300", "b 310"} << qint64(600);
    // Gaps are measured per object: a has 300 s, b has 60 s twice. The limit is twice the
    // shortest, 2 * 60 = 120. That b's 130 comes after a's 300 does no harm, since only times of
    // the same object are compared.
    QTest::newRow("the most frequent decides")
        << QStringList{"a 0", "b 10", "b 70", "a 300", "b 130"} << qint64(120);
    // A newer gap replaces the object's older one: a goes from 60 s to 300 s, b stays at 300 s, so
    // the limit is 2 * 300 = 600.
    QTest::newRow("back to its normal pace")
        << QStringList{"a 0", "b 0", "a 60", "b 300", "a 360", "b 600"} << qint64(600);
    // Twice the 1 s gap would be 2 s, so the floor applies. The division drops any part of a
    // second, so the row relies on the constant being whole seconds.
    QTest::newRow("forced rechecks never go below the floor")
        << QStringList{"a 0", "a 1", "a 2"} << CheckBeat::minSilenceLimitMs / 1000;
    // A result older than the last one for its object yields no gap, which leaves the fallback in
    // force.
    QTest::newRow("out of order says nothing") << QStringList{"a 100", "a 50"} << unknown;
}

void tst_RetrySchedule::beatOfTheMostFrequentCheck()
{
    QFETCH(QStringList, results);
    QFETCH(qint64, limitSeconds);
    CheckBeat beat;
    for (const QString &result : results)
        beat.checkResult(result.section(QLatin1Char(' '), 0, 0), result.section(QLatin1Char(' '), 1).toLongLong() * 1000);
    // The argument is the fallback in milliseconds, returned while no gap is known; it matches the
    // 600 s of the unknown rows.
    QCOMPARE(beat.silenceLimitMs(600 * 1000), limitSeconds * 1000);
    beat.clear();
    // After clear() the fallback comes back as given, without being raised to the floor.
    QCOMPARE(beat.silenceLimitMs(1), qint64(1));
}

VIGITRAY_TEST_MAIN(tst_RetrySchedule)
#include "tst_RetrySchedule.moc"
