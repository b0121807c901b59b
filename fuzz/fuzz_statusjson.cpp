// Random answers in place of statusjson.cgi's: both readings, then both
// passes of the tracker over what they read, twice, so that recoveries and
// soft problems turning hard run over what the first answer left.
#include "ProblemTracker.h"
#include "ServerConfig.h"
#include "StatusJsonReader.h"

#include <QByteArray>

#include <cstdint>

namespace {

void pass(ProblemTracker &tracker, const ServerConfig &config, const QByteArray &body, int wanted)
{
    const StatusJsonReader hosts = StatusJsonReader::read(StatusJsonReader::Hosts, body, wanted);
    const StatusJsonReader services = StatusJsonReader::read(StatusJsonReader::Services, body, wanted);
    tracker.hostsPass(hosts.lines(), config);
    tracker.servicesPass(services.lines(), config);
    tracker.sortedByName(ProblemTracker::Host);
    tracker.sortedByName(ProblemTracker::Service);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first byte picks the wanted states and the profile's options; two
    // answers follow, apart at the first NUL byte.
    const uchar head = input.isEmpty() ? 0 : uchar(input.at(0));
    const QByteArray rest = input.mid(1);
    const qsizetype middle = rest.indexOf('\0');
    const QByteArray first = middle < 0 ? rest : rest.left(middle);
    const QByteArray second = middle < 0 ? QByteArray() : rest.mid(middle + 1);

    ServerConfig config;
    config.HardStatesOnly = head & 0x40;
    config.HideHandledProblems = head & 0x80;
    config.applyEffectiveValues();
    const int wanted = (head & 0x3f) << 1;
    ProblemTracker tracker;
    pass(tracker, config, first, wanted);
    pass(tracker, config, second, wanted);
    return 0;
}
