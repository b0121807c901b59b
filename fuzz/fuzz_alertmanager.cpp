// Random answers in place of Alertmanager's list of alerts: read with the
// profile's options, passed to the tracker twice (a second poll), and given
// to the source with an HTTP status.
#include "AlertmanagerSource.h"
#include "AlertsReader.h"
#include "ProblemTracker.h"
#include "ServerConfig.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first byte picks the profile's options and the HTTP status.
    const uchar head = input.isEmpty() ? 0 : uchar(input.at(0));
    const QByteArray body = input.mid(1);

    ServerConfig config;
    config.ProfileName = QStringLiteral("Prometheus");
    config.ServerType = ServerConfig::AlertmanagerServer;
    config.ServerAddress = QStringLiteral("127.0.0.1");
    config.UseSrvWarnStat = head & 0x01;
    config.HideHandledProblems = head & 0x02;
    config.AnnounceWorsening = head & 0x04;
    if (head & 0x08)
        config.SeverityLabel = QStringLiteral("priority");
    if (head & 0x10)
        config.ApiPath = QStringLiteral("/alertmanager");
    if (head & 0x20)
        config.AlertmanagerUrl = QStringLiteral("https://alerts.example.org/ui");
    config.applyEffectiveValues();
    const int status = (head & 0xc0) == 0 ? 200 : (head & 0xc0) == 0x40 ? 404 : (head & 0xc0) == 0x80 ? 410 : 503;

    const AlertsReader reader = AlertsReader::read(body, config);
    ProblemTracker tracker;
    tracker.servicesPass(reader.lines(), config);
    tracker.servicesPass(reader.lines().mid(1), config);

    AlertmanagerSource source;
    source.read(ProblemSource::Services, status, body, config);
    return 0;
}
