// CPU per poll of an Alertmanager profile for 100, 1,000 and 10,000 alerts:
// the answer of GET /api/v2/alerts read as the session reads it (the source)
// and the tracker's pass over its lines, every alert already known, as at
// every poll after the first. The answers are made of the alerts of a real
// Alertmanager 0.25's captured answer (tests/data/alertmanager), each copied
// with an instance and fingerprint of its own.
//
// Usage: bench_alertmanager [--polls N (20)] [--counts 100,1000,10000]
#include "AlertmanagerSource.h"
#include "ProblemTracker.h"
#include "ServerConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// `count` alerts, the captured ones in turn, each on an instance of its own.
QByteArray answerOf(const QJsonArray &captured, int count)
{
    QJsonArray alerts;
    for (int i = 0; i < count; ++i) {
        QJsonObject alert = captured.at(i % captured.size()).toObject();
        QJsonObject labels = alert.value(QLatin1String("labels")).toObject();
        labels.insert(QStringLiteral("instance"), QStringLiteral("node-%1:9100").arg(i, 5, 10, QLatin1Char('0')));
        alert.insert(QStringLiteral("labels"), labels);
        alert.insert(QStringLiteral("fingerprint"), QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0')));
        alerts.append(alert);
    }
    return QJsonDocument(alerts).toJson(QJsonDocument::Compact);
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int polls = 20;
    QList<int> counts = {100, 1000, 10000};
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--polls")) {
            polls = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--counts")) {
            counts.clear();
            for (const QString &count : args[++i].split(QLatin1Char(',')))
                counts << std::max(1, count.toInt());
        }
    }

    QFile file(QStringLiteral(VIGITRAY_TESTS_DIR "/data/alertmanager/alerts-mixed.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
        return 1;
    }
    const QJsonArray captured = QJsonDocument::fromJson(file.readAll()).array();

    ServerConfig config;
    config.ProfileName = QStringLiteral("Prometheus");
    config.ServerType = ServerConfig::AlertmanagerServer;
    config.ServerAddress = QStringLiteral("127.0.0.1");
    config.ServerPort = QStringLiteral("9093");
    config.applyEffectiveValues();

    std::printf("CPU per poll (the answer read by the source, then the tracker's pass with every\n"
                "alert known); median of %d polls after a first one.\n\n", polls);
    std::printf("%8s %9s %12s %14s\n", "alerts", "MB", "CPU ms/poll", "ms per 1,000");
    for (const int count : counts) {
        const QByteArray body = answerOf(captured, count);
        AlertmanagerSource source;
        ProblemTracker tracker;
        const auto poll = [&] {
            const ProblemSource::Reading reading = source.read(ProblemSource::Services, 200, body, config);
            tracker.servicesPass(reading.records, config);
            return reading.records.size();
        };
        if (poll() != count) {
            std::fprintf(stderr, "the answer of %d alerts did not read as %d problems\n", count, count);
            return 1;
        }
        QList<double> times;
        for (int p = 0; p < polls; ++p) {
            const double before = cpuMs();
            poll();
            times << cpuMs() - before;
        }
        const double ms = median(times);
        std::printf("%8d %9.2f %12.2f %14.2f\n", count, body.size() / 1e6, ms, ms * 1000.0 / count);
    }
    return 0;
}
