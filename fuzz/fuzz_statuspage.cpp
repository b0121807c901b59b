// Random status pages against default and random profiles: the scan, both
// filters and both passes, twice, so recoveries run over what the first page
// left in the known problems.
#include "ProblemTracker.h"
#include "ServerConfig.h"
#include "StatusPageScanner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace {

// Turns the leading bytes into a profile, the rest into two pages.
ServerConfig profileFrom(const QByteArray &head, const QString &pattern)
{
    ServerConfig c;
    const auto bit = [&head](int i) { return head.size() > i / 8 && (uchar(head.at(i / 8)) >> (i % 8)) & 1; };
    c.UseHostDownStat = bit(0);
    c.UseHostUnreachStat = bit(1);
    c.UseSrvCritStat = bit(2);
    c.UseSrvWarnStat = bit(3);
    c.UseSrvUnknStat = bit(4);
    c.AllExceptSpecifedHosts = bit(5);
    c.OnlyListedHosts = bit(6);
    c.UseFilterRegExpHosts = bit(7);
    c.AllExceptSpecifedSrvcs = bit(8);
    c.OnlyListedSrvcs = bit(9);
    c.UseFilterRegExpSrvcs = bit(10);
    c.ShowHostsMessages = bit(11);
    c.ShowSrvcsMessages = bit(12);
    c.UseHTTPS = bit(13);
    if (bit(14)) {
        // Expert mode with a pattern and positions from the input.
        c.UseBasicRegExpConfig = false;
        c.UseUserDefHostsRegExp = c.UseUserDefSrvcsRegExp = true;
        c.UserDefHostsRegExp = c.UserDefSrvcsRegExp = pattern;
        const int positions = head.size() > 2 ? uchar(head.at(2)) : 0;
        c.HostStatRxPos = c.SrvStatRxPos = positions % 5;
        c.HostLinkRxPos = c.SrvLinkRxPos = (positions / 5) % 5;
        c.HostNameRxPos = c.SrvNameRxPos = (positions / 25) % 5;
    }
    const QStringList words = pattern.split(QLatin1Char(' '));
    c.HostsList = words.mid(0, 3);
    c.ServicesList = words.mid(1, 3);
    c.applyEffectiveValues();
    return c;
}

void pass(ProblemTracker &tracker, const ServerConfig &config, const QString &page)
{
    tracker.hostsPass(StatusPageScanner::forHosts(config).scan(page), config);
    tracker.servicesPass(StatusPageScanner::forServices(config).scan(page), config);
    tracker.sortedByName(ProblemTracker::Host);
    tracker.sortedByName(ProblemTracker::Service);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray head = input.left(3);
    const QByteArray rest = input.mid(3);
    const qsizetype lineEnd = rest.indexOf('\n');
    const QString pattern = QString::fromUtf8(lineEnd < 0 ? rest : rest.left(lineEnd));
    const QByteArray body = lineEnd < 0 ? QByteArray() : rest.mid(lineEnd + 1);
    const qsizetype middle = body.indexOf("\n\n");
    const QString first = QString::fromUtf8(middle < 0 ? body : body.left(middle));
    const QString second = QString::fromUtf8(middle < 0 ? QByteArray() : body.mid(middle + 2));

    ProblemTracker tracker;
    const ServerConfig config = profileFrom(head, pattern);
    pass(tracker, config, first);
    pass(tracker, config, second);
    // The default profile reads the same pages too.
    ProblemTracker plain;
    const ServerConfig defaults;
    pass(plain, defaults, first);
    pass(plain, defaults, second);
    return 0;
}
