// The JSON source against the status pages over the same problems: how long
// reading statusjson.cgi's detailed service list takes next to scanning the
// services page, and the tracker's pass over what each gives, per object.
// The answer is generated with every field Nagios 4.4.6 puts in it.
//
// Usage: bench_statusjson [--hosts N] [--repeat N]

#include "BenchPages.h"
#include "ProblemTracker.h"
#include "ServerConfig.h"
#include "StatusJsonReader.h"
#include "StatusPageScanner.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Puts one set of generated service problems through two readers, HTML and JSON, and times both
// with the same harness. main() builds the two bodies from the same host count, names and
// alternation of states, then hands measure() a callable for each reader. measure() feeds the
// lines it gets to a ProblemTracker twice, and print() turns the medians into a table row. Both
// readers must return every generated service, or the program ends with 1 before the table, so the
// rows compare equal work.
constexpr int servicesPerHost = 10;

// One service as the CGI details it; times in ms as Nagios gives them.
QByteArray serviceObject(const QString &host, const QString &service, int status)
{
    // Only 16 and 4 are passed in; 16 gets the critical text, and any other value would get the
    // warning text.
    const QByteArray output = status == 16 ? "CRITICAL - check failed" : "WARNING - check needs attention";
    QByteArray json;
    // Names go in without JSON escaping, which works because the generated ones hold no quotes or
    // backslashes.
    json += "        \"" + service.toUtf8() + "\": {\n";
    json += "          \"host_name\": \"" + host.toUtf8() + "\",\n";
    json += "          \"description\": \"" + service.toUtf8() + "\",\n";
    json += "          \"plugin_output\": \"" + output + "\",\n";
    json += "          \"long_plugin_output\": \"\",\n          \"perf_data\": \"time=0.012s;;;0.000000\",\n"
            "          \"max_attempts\": 3,\n          \"current_attempt\": 3,\n";
    json += "          \"status\": " + QByteArray::number(status) + ",\n";
    // From here on the fields are the same for each service; they add to the bytes the reader has
    // to go through.
    json += "          \"last_update\": 1797351988000,\n          \"has_been_checked\": true,\n"
            "          \"should_be_scheduled\": true,\n          \"last_check\": 1797351986000,\n"
            "          \"check_options\": 0,\n          \"check_type\": 0,\n          \"checks_enabled\": true,\n"
            "          \"last_state_change\": 1797351986000,\n          \"last_hard_state_change\": 1797351986000,\n"
            "          \"last_hard_state\": 2,\n          \"last_time_ok\": 1797351386000,\n"
            "          \"last_time_warning\": 0,\n          \"last_time_unknown\": 0,\n"
            "          \"last_time_critical\": 1797351986000,\n          \"state_type\": 1,\n"
            "          \"last_notification\": 0,\n          \"next_notification\": 0,\n"
            "          \"next_check\": 1797352286000,\n          \"no_more_notifications\": false,\n"
            "          \"notifications_enabled\": true,\n          \"problem_has_been_acknowledged\": false,\n"
            "          \"acknowledgement_type\": 0,\n          \"current_notification_number\": 0,\n"
            "          \"accept_passive_checks\": true,\n          \"event_handler_enabled\": true,\n"
            "          \"flap_detection_enabled\": true,\n          \"is_flapping\": false,\n"
            "          \"percent_state_change\": 6.25,\n          \"latency\": 0.00,\n"
            "          \"execution_time\": 0.01,\n          \"scheduled_downtime_depth\": 0,\n"
            "          \"process_performance_data\": true,\n          \"obsess\": true\n        }";
    // The object ends without a comma or line break, because only serviceList() knows whether
    // another one follows.
    return json;
}

// The same problems as BenchPages::servicesPage(): critical and warning in turn.
QByteArray serviceList(int hostCount)
{
    // The selector value 20 is 16 + 4, the two status values written into the list below.
    QByteArray json = "{\n  \"format_version\": 0,\n  \"result\": {\n    \"query_time\": 1797351989000,\n"
                      "    \"cgi\": \"statusjson.cgi\",\n    \"user\": \"nagiosadmin\",\n"
                      "    \"query\": \"servicelist\",\n    \"query_status\": \"released\",\n"
                      "    \"program_start\": 1797351985000,\n    \"last_data_update\": 1797351989000,\n"
                      "    \"type_code\": 0,\n    \"type_text\": \"Success\",\n    \"message\": \"\"\n  },\n"
                      "  \"data\": {\n    \"selectors\": {\n      \"service_status\": 20\n    },\n"
                      "    \"servicelist\": {\n";
    for (int h = 0; h < hostCount; ++h) {
        const QString host = BenchPages::hostName(h);
        json += "      \"" + host.toUtf8() + "\": {\n";
        for (int s = 0; s < servicesPerHost; ++s) {
            // The parity must match the one in BenchPages::servicesPage(): host 1 with service 0
            // gives 1, so 4 here and the warning class there.
            json += serviceObject(host, BenchPages::serviceName(s), (h + s) % 2 == 0 ? 16 : 4);
            // JSON allows no comma after the last member, so service 9 of 0 to 9 gets only the
            // line break. The hosts below follow the same rule.
            json += s + 1 < servicesPerHost ? ",\n" : "\n";
        }
        json += h + 1 < hostCount ? "      },\n" : "      }\n";
    }
    return json + "    }\n  }\n}\n";
}

// Medians over all rounds in milliseconds, each taken on its own, so the three may come from
// different rounds.
struct Timing
{
    double readMs = 0;
    double firstPassMs = 0; // every problem new
    double nextPassMs = 0;  // every problem known
    int objects = 0;
};

// `read` turns the body into lines as the session would.
template<typename Read>
Timing measure(Read read, const ServerConfig &config, int repeat)
{
    QList<double> reads, firsts, nexts;
    Timing timing;
    for (int r = 0; r < repeat; ++r) {
        // A new tracker each round makes every problem new to the first pass; keeping it for the
        // second pass is what makes them known there.
        ProblemTracker tracker;
        QElapsedTimer clock;
        clock.start();
        const QList<ScannedLine> lines = read();
        // The clock runs on through the first pass, whose time is the difference: 12 ms after the
        // read and 20 ms after the pass gives 8 ms.
        const qint64 readNs = clock.nsecsElapsed();
        tracker.servicesPass(lines, config);
        const qint64 firstNs = clock.nsecsElapsed() - readNs;
        // The second pass gets a reading of its own. The clock restarts only after it, so this
        // read is in none of the timings.
        const QList<ScannedLine> again = read();
        clock.restart();
        tracker.servicesPass(again, config);
        const qint64 nextNs = clock.nsecsElapsed();
        reads << readNs / 1e6;
        firsts << firstNs / 1e6;
        nexts << nextNs / 1e6;
        // The body doesn't change between rounds, so the last round's count stands for all; main()
        // checks it against the number generated.
        timing.objects = int(lines.size());
    }
    timing.readMs = BenchPages::median(reads);
    timing.firstPassMs = BenchPages::median(firsts);
    timing.nextPassMs = BenchPages::median(nexts);
    return timing;
}

// Prints one row. With 6,000 objects the factor is 1000 / 6000, so a read of 30 ms shows as 5 µs
// per object. The last column adds the read and the pass over known problems, which is the cost of
// a poll after the first. qMax() keeps the division defined for zero objects.
void print(const char *source, double megabytes, const Timing &t)
{
    const double perObject = 1e3 / double(qMax(1, t.objects)); // ms -> µs per object
    std::printf("%-7s %6.2f %8d %9.1f %10.1f %10.1f %11.2f %11.2f %11.2f\n", source, megabytes, t.objects,
                t.readMs, t.firstPassMs, t.nextPassMs, t.readMs * perObject, t.firstPassMs * perObject,
                (t.readMs + t.nextPassMs) * perObject);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int hostCount = 600;
    int repeat = 5;
    const QStringList args = app.arguments();
    // An option given last without a value is ignored. Text that isn't a number reads as 0 and is
    // raised to 1, so there is at least one host and one round for the median.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--hosts"))
            hostCount = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--repeat"))
            repeat = std::max(1, args[++i].toInt());
    }

    ServerConfig config;
    config.ServerAddress = QStringLiteral("nagios.example");
    config.applyEffectiveValues(); // basic mode: critical and warning
    // Both bodies are held as UTF-8 bytes and built before any clock starts.
    const QByteArray page = BenchPages::servicesPage(hostCount, servicesPerHost).toUtf8();
    const QByteArray json = serviceList(hostCount);
    // Worked out once, outside the timed read, whereas the page scanner below is made from config
    // inside it.
    const int wanted = ProblemStates::wanted(false, config);

    // The timed read covers decoding the bytes to a QString, making the scanner and scanning; the
    // JSON reader below takes the bytes as they are.
    const Timing pages = measure(
        [&] { return StatusPageScanner::forServices(config).scan(QString::fromUtf8(page)); }, config, repeat);
    const Timing fromJson = measure(
        [&] { return StatusJsonReader::read(StatusJsonReader::Services, json, wanted).lines(); }, config, repeat);
    // With the default 600 hosts this is 6,000. A reader that dropped rows would look faster than
    // it is, so a different count ends the run.
    const int expected = hostCount * servicesPerHost;
    if (pages.objects != expected || fromJson.objects != expected) {
        std::fprintf(stderr, "read %d services off the page and %d off the JSON answer, not %d\n",
                     pages.objects, fromJson.objects, expected);
        return 1;
    }

    std::printf("%d problem services on %d hosts; median of %d runs. The read includes the\n"
                "body's conversion as the session does it; a pass with every problem new, one\n"
                "with every problem known.\n\n",
                expected, hostCount, repeat);
    std::printf("%-7s %6s %8s %9s %10s %10s %11s %11s %11s\n", "source", "MB", "objects", "read ms",
                "1st pass", "next pass", "read us/o", "1st us/o", "poll us/o");
    print("pages", page.size() / 1e6, pages);
    print("json", json.size() / 1e6, fromJson);
    return 0;
}
