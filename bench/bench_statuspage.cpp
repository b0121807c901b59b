// How long a session takes over one big status page: the scan (cut into
// lines, match each) and the pass (filters, comparison with the known
// problems, news). Pages are generated in Nagios 4's status.cgi layout; grep
// -Pic over the same file with the same expression is the yardstick.
//
// Usage: bench_statuspage [--repeat N] [--out DIR]

#include "BenchPages.h"
#include "ProblemTracker.h"
#include "ServerConfig.h"
#include "StatusPageScanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

using BenchPages::hostCell;
using BenchPages::hostName;
using BenchPages::median;

// Times scanning and tracking of two large generated pages against trackers that already know a
// set number of problems, then times grep on the same pages. main() builds the pages, writes them
// to files for grep and scans each once. The lines from that scan must exist before measure()
// runs, since trackerKnowing() fills each round's tracker from them. measure() then scans the page
// again under the clock and passes the result to that tracker. A page that can't be written or
// doesn't scan to the full count ends the program with 1.
constexpr int hostCount = 2000;
constexpr int servicesPerHost = 10;
// 2,000 hosts with 10 services each make 20,000, the count the services page must scan to.
constexpr int serviceCount = hostCount * servicesPerHost;

QString hostsPage()
{
    QString page = QStringLiteral("<html>\n<head>\n<title>\nCurrent Network Status\n</title>\n</head>\n<body>\n"
                                  "<table border=0 width=100% class='status'>\n");
    for (int i = 0; i < hostCount; ++i) {
        // Hosts 0, 5, 10 and so on are unreachable: 400 of the 2,000, the other 1,600 down.
        const QString statusClass = i % 5 == 0 ? QStringLiteral("statusHOSTUNREACHABLE") : QStringLiteral("statusHOSTDOWN");
        page += hostCell(hostName(i), statusClass, true);
        // These cells finish the row that hostCell() left open.
        page += QStringLiteral("<td class='%1'>DOWN</td>\n<td class='statusBGDOWN' nowrap>2026-12-15 07:21:24</td>\n"
                               "<td class='statusBGDOWN' nowrap> 0d  0h  0m  5s</td>\n"
                               "<td class='statusBGDOWN' valign='center'>PING CRITICAL - host is down&nbsp;</td>\n</tr>\n")
                    .arg(statusClass);
    }
    return page + QStringLiteral("</table>\n</body>\n</html>\n");
}

// Fixes the size of the shared page. The call needs its namespace, because the plain name would
// find this function, which takes no arguments.
QString servicesPage()
{
    return BenchPages::servicesPage(hostCount, servicesPerHost);
}

// The page seen by a session that already knows `known` problems: those of
// the page first (so they are no news), then made-up ones of the other kind,
// which the pass must walk past.
ProblemTracker trackerKnowing(int known, bool servicesPageFirst, const QList<ScannedLine> &hostLines,
                              const QList<ScannedLine> &serviceLines, const ServerConfig &config)
{
    ProblemTracker tracker;
    // "First" is the kind the measured page shows, "second" the other kind; each list later goes
    // to the pass for its own kind.
    const QList<ScannedLine> &first = servicesPageFirst ? serviceLines : hostLines;
    const QList<ScannedLine> &second = servicesPageFirst ? hostLines : serviceLines;
    // For the hosts page and 20,000 known, 2,000 come from the page itself and 18,000 from the
    // service lines. For the services page and 2,000 known, only the first 2,000 of its lines are
    // used and the second list gives none.
    const int fromFirst = std::min<int>(known, int(first.size()));
    QList<ScannedLine> extra = second.mid(0, std::min<int>(known - fromFirst, int(second.size())));
    // Not enough of the other kind: invent more, with names no page holds.
    for (int i = int(extra.size()); i < known - fromFirst; ++i) {
        // The index wraps round the second list, which must not be empty; main() has checked both
        // lists by then. For 25,000 known on the hosts page, 23,000 are wanted, 20,000 lines exist
        // and 3,000 are made here. The number in the suffix keeps copies of the same line apart.
        ScannedLine line = second.at(i % second.size());
        line.name += QStringLiteral(" old%1").arg(i);
        extra.append(line);
    }
    // The tracker learns its problems through the same passes that are timed later; the news they
    // return here is dropped.
    if (servicesPageFirst) {
        tracker.servicesPass(first.mid(0, fromFirst), config);
        tracker.hostsPass(extra, config);
    } else {
        tracker.hostsPass(first.mid(0, fromFirst), config);
        tracker.servicesPass(extra, config);
    }
    return tracker;
}

// Median times in milliseconds; the two counts are those of the last round.
struct Result
{
    double scanMs;
    double passMs;
    int matched;
    int news;
};

Result measure(const QString &page, bool services, int known, const QList<ScannedLine> &hostLines,
               const QList<ScannedLine> &serviceLines, const ServerConfig &config, int repeat)
{
    QList<double> scans;
    QList<double> passes;
    Result result{};
    for (int r = 0; r < repeat; ++r) {
        // Built before the clock starts, so filling it isn't timed. It must be new each round: a
        // pass makes the page's problems known, and a second round on the same tracker would find
        // no news.
        ProblemTracker tracker = trackerKnowing(known, services, hostLines, serviceLines, config);
        QElapsedTimer clock;
        clock.start();
        // As the session does it: the scanner (and its expression) made for the pass.
        const StatusPageScanner scanner = services ? StatusPageScanner::forServices(config)
                                                   : StatusPageScanner::forHosts(config);
        const QList<ScannedLine> lines = scanner.scan(page);
        // One clock serves both steps: 40 ms here and 55 ms after the pass give a scan of 40 ms
        // and a pass of 15 ms.
        const qint64 scanned = clock.nsecsElapsed();
        const QList<NagiosObjectInfo> news = services ? tracker.servicesPass(lines, config)
                                                      : tracker.hostsPass(lines, config);
        const qint64 passed = clock.nsecsElapsed();
        scans << scanned / 1e6;
        passes << (passed - scanned) / 1e6;
        // Page and starting tracker are the same in each round, so overwriting the counts loses
        // nothing.
        result.matched = int(lines.size());
        result.news = int(news.size());
    }
    result.scanMs = median(scans);
    result.passMs = median(passes);
    return result;
}

// Median time of whole grep runs, process start and exit included, which the in-process scan
// doesn't have. The pattern is passed as an argument of its own with no shell between, so it needs
// no quoting. -P takes it as a Perl expression, -i ignores case and -c prints the number of
// matching lines, handed back through count.
double grepMs(const QString &pattern, const QString &file, int repeat, QString *count)
{
    QList<double> times;
    for (int r = 0; r < repeat; ++r) {
        QProcess grep;
        QElapsedTimer clock;
        clock.start();
        grep.start(QStringLiteral("grep"), {QStringLiteral("-Pic"), pattern, file});
        // -1 waits without a limit; the default would give up after 30 seconds and cut a slow run
        // short.
        grep.waitForFinished(-1);
        times << clock.nsecsElapsed() / 1e6;
        *count = QString::fromLatin1(grep.readAllStandardOutput()).trimmed();
    }
    return median(times);
}

// Replaces a file of the same name, so --out can point to the directory of an earlier run. False
// when the file can't be opened or the write reports an error.
bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(text.toUtf8()) >= 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int repeat = 5;
    QString outDir;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--repeat") && i + 1 < args.size())
            repeat = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--out") && i + 1 < args.size())
            outDir = args[++i];
    }
    // Must live until grep has read the files: the directory and the pages in it are removed when
    // main() ends. Pages written under --out stay.
    QTemporaryDir tempDir;
    if (outDir.isEmpty())
        outDir = tempDir.path();
    // Creates missing parent directories too. The result isn't looked at here; a directory that
    // couldn't be made shows up when the pages are written.
    QDir().mkpath(outDir);

    ServerConfig config;
    config.ServerAddress = QStringLiteral("nagios.example");
    config.applyEffectiveValues(); // basic mode: down, unreachable, critical, warning

    const QString hosts = hostsPage();
    const QString services = servicesPage();
    const QString hostsFile = outDir + QStringLiteral("/bench-hosts.html");
    const QString servicesFile = outDir + QStringLiteral("/bench-services.html");
    if (!writeFile(hostsFile, hosts) || !writeFile(servicesFile, services)) {
        std::fprintf(stderr, "cannot write the pages under %s\n", qPrintable(outDir));
        return 1;
    }
    // This scan isn't timed. It provides the lines that fill the trackers and shows that the
    // expressions match each generated row.
    const QList<ScannedLine> hostLines = StatusPageScanner::forHosts(config).scan(hosts);
    const QList<ScannedLine> serviceLines = StatusPageScanner::forServices(config).scan(services);
    if (hostLines.size() != hostCount || serviceLines.size() != serviceCount) {
        std::fprintf(stderr, "generated pages scan to %lld hosts and %lld services\n",
                     qlonglong(hostLines.size()), qlonglong(serviceLines.size()));
        return 1;
    }

    const auto lineCount = [](const QString &page) { return page.count(QLatin1Char('\n')); };
    std::printf("Pages in Nagios 4 layout: hosts %d down (%lld lines, %.1f MB), services %d problems "
                "(%lld lines, %.1f MB); median of %d runs\n\n",
                hostCount, qlonglong(lineCount(hosts)), hosts.toUtf8().size() / 1e6, serviceCount,
                qlonglong(lineCount(services)), services.toUtf8().size() / 1e6, repeat);
    std::printf("%-10s %7s %8s %7s %10s %10s %11s %13s\n", "page", "known", "matched", "news",
                "scan ms", "pass ms", "total ms", "ns per line");

    struct Case { bool services; int known; };
    // Hosts with 2,000 known: the whole page is known. Hosts with 20,000: the same plus 18,000
    // services to walk past. Services with 2,000: 18,000 rows the tracker hasn't seen. Services
    // with 20,000: the whole page is known again.
    const Case cases[] = {{false, 2000}, {false, 20000}, {true, 2000}, {true, 20000}};
    for (const Case &c : cases) {
        const QString &page = c.services ? services : hosts;
        const Result r = measure(page, c.services, c.known, hostLines, serviceLines, config, repeat);
        // Scan and pass together are spread over the page's lines, matching or not: 10 ms over
        // 100,000 lines is 100 ns per line.
        const double total = r.scanMs + r.passMs;
        std::printf("%-10s %7d %8d %7d %10.1f %10.1f %11.1f %13.0f\n", c.services ? "services" : "hosts",
                    c.known, r.matched, r.news, r.scanMs, r.passMs, total,
                    total * 1e6 / double(lineCount(page)));
    }

    // Every known problem gone at once: the recovery sweep over a long list.
    {
        // A page without rows, measured as a services page, leaves the pass with no lines while
        // the tracker knows all 20,000 services. Its row shows a dash for ns per line, as two
        // lines would make that figure meaningless.
        const QString empty = QStringLiteral("<html>\n</html>\n");
        const Result r = measure(empty, true, serviceCount, hostLines, serviceLines, config, repeat);
        std::printf("%-10s %7d %8d %7d %10.1f %10.1f %11.1f %13s\n", "(empty)", serviceCount, r.matched,
                    r.news, r.scanMs, r.passMs, r.scanMs + r.passMs, "-");
    }

    std::printf("\nYardstick: grep -Pic with the same expression over the same files\n");
    std::printf("%-10s %8s %10s %13s\n", "page", "count", "ms", "ns per line");
    QString count;
    // Takes the expression from the same config the scanners were made with. count is filled anew
    // by each call, so it must be printed before the services run below.
    double ms = grepMs(config.UserDefHostsRegExp, hostsFile, repeat, &count);
    std::printf("%-10s %8s %10.1f %13.0f\n", "hosts", qPrintable(count), ms, ms * 1e6 / double(lineCount(hosts)));
    ms = grepMs(config.UserDefSrvcsRegExp, servicesFile, repeat, &count);
    std::printf("%-10s %8s %10.1f %13.0f\n", "services", qPrintable(count), ms,
                ms * 1e6 / double(lineCount(services)));
    return 0;
}
