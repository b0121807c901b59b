// How soon an Icinga 2 profile tells a change, with the event stream and with
// polling alone at the same period, and what a profile with the stream open
// costs at rest. Runs a real Icinga 2 (tests/support/icinga2) on loopback.
//
// Usage: bench_icinga2 [--changes N (20)] [--period S (30)] [--idle-seconds S (300)]
//
// A change is a service set CRITICAL, then OK again (a new problem, then a
// recovery), each through process-check-result at a random moment of a poll
// period; its time runs from just before the API is asked until the session
// announces it. Polling alone is
// the same profile for an API user without the right to the event stream.
#include "IcingaSandbox.h"
#include "ServerSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds or `ms` have passed; false on time-out.
template<typename Done>
bool waitFor(Done done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

struct Times
{
    QList<qint64> ms;
    int missed = 0;
};

// Sets one service CRITICAL and OK `changes` times in all, and measures each
// announcement of the session for `user`.
Times measure(IcingaSandbox &icinga, const QString &user, int period, int changes)
{
    Times times;
    ServerSession session(icinga.profile(user, period), true);
    QList<NagiosObjectInfo> announced;
    int passes = 0;
    QObject::connect(&session, &ServerSession::newDataAvailable, [&](const QList<NagiosObjectInfo> &news) {
        announced += news;
        ++passes;
    });
    // The first query: a pass over the hosts and one over the services.
    if (!waitFor([&] { return passes >= 2; }, 60000)) {
        std::fprintf(stderr, "the first query did not come\n");
        return times;
    }
    // Let the first poll and the stream's first beat pass.
    wait(6000);
    const QString key = QStringLiteral("HTTP:web01");
    for (int i = 0; i < changes; ++i) {
        const bool critical = i % 2 == 0;
        // Changes come at any moment of a poll period, not just after a poll.
        wait(int(QRandomGenerator::global()->bounded(period * 1000)));
        announced.clear();
        QElapsedTimer sinceChange;
        sinceChange.start();
        QString error;
        if (!icinga.setServiceState(IcingaSandbox::hostWeb01, QStringLiteral("HTTP"),
                                    QLatin1String(critical ? "CRITICAL" : "OK"), QString(), &error)) {
            std::fprintf(stderr, "cannot set the state: %s\n", qPrintable(error));
            ++times.missed;
            continue;
        }
        const bool told = waitFor(
            [&] {
                return std::any_of(announced.cbegin(), announced.cend(), [&](const NagiosObjectInfo &info) {
                    return info.objectName == key && info.objectState == (critical ? 0 : 1);
                });
            },
            (period + 30) * 1000);
        if (told)
            times.ms.append(sinceChange.elapsed());
        else
            ++times.missed;
        std::printf(".");
        std::fflush(stdout);
    }
    std::printf("\n");
    return times;
}

void report(const char *what, Times times)
{
    std::sort(times.ms.begin(), times.ms.end());
    if (times.ms.isEmpty()) {
        std::printf("%-28s no announcement (%d missed)\n", what, times.missed);
        return;
    }
    const qint64 median = times.ms.size() % 2 ? times.ms.at(times.ms.size() / 2)
                                              : (times.ms.at(times.ms.size() / 2 - 1) + times.ms.at(times.ms.size() / 2)) / 2;
    std::printf("%-28s median %6.2f s   worst %6.2f s   (%lld changes, %d missed)\n", what, median / 1000.0,
                times.ms.last() / 1000.0, static_cast<long long>(times.ms.size()), times.missed);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qRegisterMetaType<QList<NagiosObjectInfo>>();
    int changes = 20, period = 30, idleSeconds = 300;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--changes"))
            changes = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--period"))
            period = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--idle-seconds"))
            idleSeconds = args.at(i + 1).toInt();
    }
    if (changes < 1 || period < 1 || idleSeconds < 1) {
        std::fprintf(stderr, "usage: bench_icinga2 [--changes N] [--period S] [--idle-seconds S]\n");
        return 2;
    }

    IcingaSandbox icinga;
    QString error;
    if (!icinga.start(&error)) {
        std::fprintf(stderr, "cannot start Icinga 2: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("Icinga 2 on 127.0.0.1:%u, %d changes, poll period %d s\n", icinga.port(), changes, period);

    std::printf("with the event stream ");
    const Times stream = measure(icinga, IcingaSandbox::userVigitray, period, changes);
    std::printf("polling alone         ");
    const Times polling = measure(icinga, IcingaSandbox::userPoller, period, changes);
    report("change to announcement, stream", stream);
    report("change to announcement, polls", polling);

    {
        // At rest: the stream open, the periodic query going on, no change.
        ServerSession session(icinga.profile(IcingaSandbox::userVigitray, period), true);
        wait(10000);
        const double before = cpuSeconds();
        wait(idleSeconds * 1000);
        const double used = cpuSeconds() - before;
        std::printf("idle CPU with the stream open: %.2f s over %d s (%.3f %%)\n", used, idleSeconds,
                    100.0 * used / idleSeconds);
    }
    return 0;
}
