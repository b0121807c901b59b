// Random answers in place of Icinga 2's: the objects query read as hosts and
// as services and passed to the tracker, the same bytes as an event stream fed
// in pieces, and as an answer to an action.
#include "IcingaActions.h"
#include "IcingaEventReader.h"
#include "IcingaObjectsReader.h"
#include "ProblemTracker.h"
#include "ServerConfig.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first byte picks the wanted states, the HTTP status and the
    // profile's options; the second the size of the stream's pieces.
    const uchar head = input.isEmpty() ? 0 : uchar(input.at(0));
    const int piece = input.size() < 2 ? 1 : 1 + uchar(input.at(1)) * 16;
    const QByteArray body = input.mid(2);

    ServerConfig config;
    config.ServerType = ServerConfig::Icinga2Server;
    config.HardStatesOnly = head & 0x40;
    config.HideHandledProblems = head & 0x80;
    config.applyEffectiveValues();
    const int wanted = (head & 0x0f) << 1;
    const int status = (head & 0x30) == 0 ? 200 : (head & 0x30) == 0x10 ? 404 : (head & 0x30) == 0x20 ? 403 : 409;

    const IcingaObjectsReader hosts = IcingaObjectsReader::read(IcingaObjectsReader::Hosts, status, body, wanted);
    const IcingaObjectsReader services = IcingaObjectsReader::read(IcingaObjectsReader::Services, status, body, wanted);
    ProblemTracker tracker;
    tracker.hostsPass(hosts.lines(), config);
    tracker.servicesPass(services.lines(), config);

    IcingaEventReader stream;
    for (qsizetype at = 0; at < body.size(); at += piece)
        stream.feed(body.mid(at, piece));

    IcingaActions::read(CommandKind(head % 3), status, body);
    return 0;
}
