// The comparison of each status page with the problems a session knows:
// what is announced as new, what as recovered, and what the list keeps.
#include "ProblemTracker.h"
#include "ServerConfig.h"
#include "TestMain.h"

namespace {

// "web01 HOSTDOWN" -> a hosts page line; "HTTP@web01 CRITICAL" -> a services line.
QList<ScannedLine> linesOf(const QStringList &objects, bool services)
{
    // An object string is cut at its last blank, because service and host names may hold blanks
    // themselves: "Disk Usage@Mail Server WARNING" gives the name part "Disk Usage@Mail Server"
    // and the status "WARNING". A string that starts with its only blank, " HOSTDOWN", gives an
    // empty name, which one row of hostsPass_data() relies on.
    QList<ScannedLine> lines;
    for (const QString &object : objects) {
        const qsizetype blank = object.lastIndexOf(QLatin1Char(' '));
        ScannedLine line;
        QString name = object.left(blank);
        const QString status = object.mid(blank + 1);
        if (services) {
            // The host has to be taken before the next line cuts name down to the service part.
            // Everything after the first "@" goes to the host, so "HTTP@web01" becomes host
            // "web01" and name "HTTP".
            line.host = name.section(QLatin1Char('@'), 1);
            name = name.section(QLatin1Char('@'), 0, 0);
            // Services pages use the class prefix "statusBG" and hosts pages "status". The tracker
            // is expected to cut the prefix off again, so the tests compare bare words such as
            // CRITICAL or HOSTDOWN.
            line.status = QStringLiteral("statusBG") + status;
            // Both values go into one arg() call, so a percent sign inside a host name can't be
            // taken for the next placeholder. Blanks stay unencoded here; the tests that compare
            // links set their own.
            line.link = QStringLiteral("extinfo.cgi?type=2&host=%1&service=%2").arg(line.host, name);
        } else {
            line.status = QStringLiteral("status") + status;
            line.link = QStringLiteral("extinfo.cgi?type=1&host=") + name;
        }
        line.name = name;
        lines.append(line);
    }
    return lines;
}

// "0 web01 HOSTDOWN" (state, name, status) for each record.
QStringList describe(const QList<NagiosObjectInfo> &records)
{
    // State 0 in the text is a current problem and 1 a recovery, as the expected rows use them.
    // The order of the records is kept, so comparing the result also checks the order of the news
    // or of the list.
    QStringList out;
    for (const NagiosObjectInfo &info : records)
        out << QStringLiteral("%1 %2 %3").arg(info.objectState).arg(info.objectName, info.objectStatus);
    return out;
}

// Hosts are filtered by plain name and services by "service:host". AnnounceWorsening,
// HardStatesOnly and HideHandledProblems are left at their defaults here; tests that depend on
// them set them on the returned copy.
ServerConfig configWith(const QStringList &hosts, const QStringList &services, bool showMessages)
{
    ServerConfig config;
    config.ServerAddress = QStringLiteral("nagios.example");
    config.applyEffectiveValues();
    // The filters and message switches are assigned after applyEffectiveValues(), so that call
    // can't alter what a test asked for.
    config.HostsList = hosts;
    config.ServicesList = services;
    config.ShowHostsMessages = showMessages;
    config.ShowSrvcsMessages = showMessages;
    return config;
}

// Objects of a page: "HTTP@web01 CRITICALACK" (a class with its handled
// suffix), "web01 HOSTDOWN ad" (icons in the row: a acknowledged, d downtime;
// s soft, h hard as the JSON source tells; u a state the profile does not
// report).
QList<ScannedLine> handledLinesOf(const QString &page, bool services)
{
    // Objects are separated by commas and their parts by single blanks, so names used with this
    // helper can hold neither. Rows that need a name with a blank go through linesOf() directly.
    QList<ScannedLine> lines;
    // An empty page has to give no lines at all, as it stands for "no problems left". Without
    // SkipEmptyParts the split would return one empty string, and parts[1] below would be out of
    // range.
    for (const QString &object : page.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = object.trimmed().split(QLatin1Char(' '));
        // The status keeps its handled suffix: "HTTP@web01 CRITICALACK a" gives the class
        // "statusBGCRITICALACK". The rows then expect plain CRITICAL, so they also check that the
        // tracker removes the suffix.
        ScannedLine line = linesOf({parts[0] + QLatin1Char(' ') + parts[1]}, services).first();
        // The icons are optional; value(2) returns an empty string when there is no third part,
        // and the contains() tests below then leave the line's defaults alone.
        const QString icons = parts.value(2);
        // The two handled marks are bits and add up: "a" alone is expected as 1, "d" alone as 2,
        // and "ad" as 3. The state type below is one value, not a set of bits, so of "s" and "h"
        // together the later test would win.
        if (icons.contains(QLatin1Char('a')))
            line.handled |= NagiosObjectInfo::Acknowledged;
        if (icons.contains(QLatin1Char('d')))
            line.handled |= NagiosObjectInfo::InDowntime;
        if (icons.contains(QLatin1Char('s')))
            line.stateType = NagiosObjectInfo::SoftState;
        if (icons.contains(QLatin1Char('h')))
            line.stateType = NagiosObjectInfo::HardState;
        // A line with this mark is still on the page, so the tracker can tell an object in an
        // unreported state from one that is gone. A missing line means recovery; a line with
        // reported false does not.
        if (icons.contains(QLatin1Char('u')))
            line.reported = false;
        lines.append(line);
    }
    return lines;
}

// Each page (as for handledLinesOf(), services once one names a service)
// through a pass: the news of each pass ("|" between passes, ";" between
// records), whether each changed the list without news ("y" or "n"), and
// the list at the end, "name status" sorted by name.
struct Passes
{
    // Empty passes still take their place between the bars: "||0 HTTP:web01 CRITICAL" means two
    // passes without news and one problem announced in the third.
    QString news;
    // One letter for each pass, in order. A "y" can stand beside news: a waiting problem that
    // turns hard is announced and gives "y" as well.
    QString quietChanges;
    QStringList shown;
};

// A single tracker lives through all pages of a call, so each pass is compared with what the
// earlier ones left behind. A new call starts from an empty list.
Passes runPasses(const QStringList &pages, const ServerConfig &config)
{
    ProblemTracker tracker;
    QStringList news;
    Passes passes;
    // Once a page has named a service, the later pages count as services pages too. An empty page
    // can't show its kind, and sent to hostsPass() it would leave the known services alone instead
    // of letting them recover. A sequence that begins with an empty page would start with a hosts
    // pass.
    bool services = false;
    for (const QString &page : pages) {
        services = services || page.contains(QLatin1Char('@'));
        const QList<ScannedLine> lines = handledLinesOf(page, services);
        const QList<NagiosObjectInfo> records =
            services ? tracker.servicesPass(lines, config) : tracker.hostsPass(lines, config);
        news << describe(records).join(QLatin1Char(';'));
        // changedQuietly() speaks of the latest pass, so it has to be read before the next page is
        // handed over.
        passes.quietChanges += QLatin1Char(tracker.changedQuietly() ? 'y' : 'n');
    }
    passes.news = news.join(QLatin1Char('|'));
    const ProblemTracker::ObjectType type = services ? ProblemTracker::Service : ProblemTracker::Host;
    for (const NagiosObjectInfo &info : tracker.sortedByName(type))
        passes.shown << info.objectName + QLatin1Char(' ') + info.objectStatus;
    // A count that disagrees with the list adds an extra entry to shown, so the caller's
    // comparison fails and names the cause. This keeps the check inside a helper that returns a
    // value.
    if (tracker.count(type) != passes.shown.size())
        passes.shown << QStringLiteral("count differs");
    return passes;
}

} // namespace

// Qt Test calls the slot with the _data suffix first and then runs the test slot of the same name
// for each row. Each run builds its own tracker and configuration, so rows do not depend on one
// another and can be reordered or run alone.
class tst_ProblemTracker : public QObject
{
    Q_OBJECT

private slots:
    void hostsPass_data();
    void hostsPass();
    void servicesPass_data();
    void servicesPass();
    void recordsCarryStatusAndAbsoluteLink();
    void hostsAndServicesShareTheList();
    void largePagesKeepOrder();
    void queries();
    void handledProblems_data();
    void handledProblems();
    void hardStatesOnly_data();
    void hardStatesOnly();
    void oneObjectBetweenPasses_data();
    void oneObjectBetweenPasses();
    void worsening_data();
    void worsening();
    void knownProblemsFollowEveryPass();
    void unreportedStates_data();
    void unreportedStates();
};

// Two passes: the first page (with the first filter), then the second; the
// news and the list after the second are checked.
void tst_ProblemTracker::hostsPass_data()
{
    QTest::addColumn<QStringList>("firstPage");
    QTest::addColumn<QStringList>("firstList");
    QTest::addColumn<QStringList>("secondPage");
    QTest::addColumn<QStringList>("secondList");
    QTest::addColumn<bool>("showMessages");
    QTest::addColumn<QStringList>("news");
    QTest::addColumn<QStringList>("known");

    // Used for empty pages, empty filters and empty results alike. A row with an empty first page
    // makes the second pass act as the first of a session, since an empty page leaves nothing in
    // the list.
    const QStringList none;
    QTest::newRow("first pass: two hosts in page order")
        << none << none << QStringList{"web01 HOSTDOWN", "db1 HOSTUNREACHABLE"} << none << true
        << QStringList{"0 web01 HOSTDOWN", "0 db1 HOSTUNREACHABLE"}
        << QStringList{"0 web01 HOSTDOWN", "0 db1 HOSTUNREACHABLE"};
    QTest::newRow("nothing down: empty news") << none << none << none << none << true << none << none;
    QTest::newRow("known and still down: no news")
        << QStringList{"web01 HOSTDOWN"} << none << QStringList{"web01 HOSTDOWN"} << none << true
        << none << QStringList{"0 web01 HOSTDOWN"};
    // A recovery record carries state 1 with the status the host had when last seen, so "1 web01
    // HOSTDOWN" means it was down and no longer is.
    QTest::newRow("recovery") << QStringList{"web01 HOSTDOWN"} << none << none << none << true
                              << QStringList{"1 web01 HOSTDOWN"} << none;
    // Names are compared without regard to case, and the record keeps the spelling it was first
    // listed with: WEB01 on the second page still shows as web01.
    QTest::newRow("other case counts as known")
        << QStringList{"web01 HOSTDOWN"} << none << QStringList{"WEB01 HOSTDOWN"} << none << true
        << none << QStringList{"0 web01 HOSTDOWN"};
    QTest::newRow("down to unreachable: no news, the list shows the new status")
        << QStringList{"web01 HOSTDOWN"} << none << QStringList{"web01 HOSTUNREACHABLE"} << none
        << true << none << QStringList{"0 web01 HOSTUNREACHABLE"};
    // The list holds a, b, c and the page brings e, b, d. The new ones are told in page order (e,
    // d), then the missing ones in list order (a, c). The list keeps b in its place and appends e
    // and d.
    QTest::newRow("new in page order, then recoveries in list order")
        << QStringList{"a HOSTDOWN", "b HOSTDOWN", "c HOSTDOWN"} << none
        << QStringList{"e HOSTDOWN", "b HOSTDOWN", "d HOSTDOWN"} << none << true
        << QStringList{"0 e HOSTDOWN", "0 d HOSTDOWN", "1 a HOSTDOWN", "1 c HOSTDOWN"}
        << QStringList{"0 b HOSTDOWN", "0 e HOSTDOWN", "0 d HOSTDOWN"};
    // The filter entry WEB01 also catches web01, so filters ignore case just as the known names
    // do.
    QTest::newRow("filtered host neither announced nor kept")
        << none << none << QStringList{"web01 HOSTDOWN", "db1 HOSTDOWN"} << QStringList{"WEB01"}
        << true << QStringList{"0 db1 HOSTDOWN"} << QStringList{"0 db1 HOSTDOWN"};
    // The switch silences the news, not the bookkeeping: a leaves and b enters, though neither is
    // told. If the list stood still, switching messages on again would announce old changes.
    QTest::newRow("messages off: list follows silently")
        << QStringList{"a HOSTDOWN"} << none << QStringList{"b HOSTDOWN"} << none << false << none
        << QStringList{"0 b HOSTDOWN"};
    // The first line of a repeated host wins. The second one, HOSTUNREACHABLE, is neither a new
    // problem nor a change of status.
    QTest::newRow("same host twice on a page: once")
        << none << none << QStringList{"h HOSTDOWN", "h HOSTUNREACHABLE"} << none << true
        << QStringList{"0 h HOSTDOWN"} << QStringList{"0 h HOSTDOWN"};
    // The expected text has two blanks because the name between state and status is empty. An
    // empty name is treated as a key like any other, so the three lines make one record.
    QTest::newRow("empty names are one host")
        << none << none << QStringList{" HOSTDOWN", " HOSTDOWN", " HOSTUNREACHABLE"} << none << true
        << QStringList{"0  HOSTDOWN"} << QStringList{"0  HOSTDOWN"};
    // Both hosts are missing from the second page, but web01 is now filtered. The list ends empty,
    // while only db1 is told as recovered.
    QTest::newRow("recovery of a host filtered since: removed silently")
        << QStringList{"web01 HOSTDOWN", "db1 HOSTDOWN"} << none << none << QStringList{"web01"}
        << true << QStringList{"1 db1 HOSTDOWN"} << none;
    // The host is still down on the second page. The filter alone takes it out of the list, and
    // this must not be reported as a recovery.
    QTest::newRow("known host filtered since: recovers silently")
        << QStringList{"web01 HOSTDOWN"} << none << QStringList{"web01 HOSTDOWN"} << QStringList{"web01"}
        << true << none << none;
}

void tst_ProblemTracker::hostsPass()
{
    QFETCH(QStringList, firstPage);
    QFETCH(QStringList, firstList);
    QFETCH(QStringList, secondPage);
    QFETCH(QStringList, secondList);
    QFETCH(bool, showMessages);

    ProblemTracker tracker;
    // The first pass runs with messages on whatever the row says; showMessages applies to the
    // second pass, whose news is the one compared.
    tracker.hostsPass(linesOf(firstPage, false), configWith(firstList, {}, true));
    const QList<NagiosObjectInfo> news =
        tracker.hostsPass(linesOf(secondPage, false), configWith(secondList, {}, showMessages));
    QTEST(describe(news), "news");
    // knownProblems() is compared unsorted, so the rows also fix the order in which the list keeps
    // and appends its entries.
    QTEST(describe(tracker.knownProblems()), "known");
}

void tst_ProblemTracker::servicesPass_data()
{
    QTest::addColumn<QStringList>("firstPage");
    QTest::addColumn<QStringList>("firstList");
    QTest::addColumn<QStringList>("secondPage");
    QTest::addColumn<QStringList>("secondList");
    QTest::addColumn<QStringList>("news");
    QTest::addColumn<QStringList>("known");

    const QStringList none;
    // The records join the parts in the order service, then host, while the text in the row has
    // "@" between them. Blanks inside either part are kept.
    QTest::newRow("first pass: keys are service:host")
        << none << none << QStringList{"HTTP@web01 CRITICAL", "Disk Usage@Mail Server WARNING"} << none
        << QStringList{"0 HTTP:web01 CRITICAL", "0 Disk Usage:Mail Server WARNING"}
        << QStringList{"0 HTTP:web01 CRITICAL", "0 Disk Usage:Mail Server WARNING"};
    // The host is part of the key, so HTTP on web02 is a new problem although HTTP on web01 is
    // already known.
    QTest::newRow("same service on two hosts")
        << QStringList{"HTTP@web01 CRITICAL"} << none
        << QStringList{"HTTP@web01 CRITICAL", "HTTP@web02 CRITICAL"} << none
        << QStringList{"0 HTTP:web02 CRITICAL"}
        << QStringList{"0 HTTP:web01 CRITICAL", "0 HTTP:web02 CRITICAL"};
    QTest::newRow("warning to critical, worsening not announced: no news, shown critical")
        << QStringList{"HTTP@web01 WARNING"} << none << QStringList{"HTTP@web01 CRITICAL"} << none
        << none << QStringList{"0 HTTP:web01 CRITICAL"};
    QTest::newRow("key in other case counts as known")
        << QStringList{"HTTP@web01 CRITICAL"} << none << QStringList{"http@WEB01 CRITICAL"} << none
        << none << QStringList{"0 HTTP:web01 CRITICAL"};
    // Three services recover and two are filtered. "HTTP:web01" must not catch HTTP on web02, so
    // that one recovery is told, and "SMTP:Mail Server" shows that a filter entry may contain a
    // blank.
    QTest::newRow("recoveries filtered by the parts of the key")
        << QStringList{"HTTP@web01 CRITICAL", "HTTP@web02 CRITICAL", "SMTP@Mail Server CRITICAL"} << none
        << none << QStringList{"HTTP:web01", "SMTP:Mail Server"}
        << QStringList{"1 HTTP:web02 CRITICAL"} << none;
    QTest::newRow("filtered service neither announced nor kept")
        << none << none << QStringList{"HTTP@web01 CRITICAL", "HTTP@web02 WARNING"} << QStringList{"HTTP:web01"}
        << QStringList{"0 HTTP:web02 WARNING"} << QStringList{"0 HTTP:web02 WARNING"};
}

void tst_ProblemTracker::servicesPass()
{
    QFETCH(QStringList, firstPage);
    QFETCH(QStringList, firstList);
    QFETCH(QStringList, secondPage);
    QFETCH(QStringList, secondList);

    ProblemTracker tracker;
    tracker.servicesPass(linesOf(firstPage, true), configWith({}, firstList, true));
    const QList<NagiosObjectInfo> news =
        tracker.servicesPass(linesOf(secondPage, true), configWith({}, secondList, true));
    QTEST(describe(news), "news");
    QTEST(describe(tracker.knownProblems()), "known");
}

void tst_ProblemTracker::recordsCarryStatusAndAbsoluteLink()
{
    ProblemTracker tracker;
    // UseHTTPS and ServerPort are changed after configWith() has applied the effective values. The
    // expected links carry both, so a pass has to build the address from the fields as they are
    // when it runs.
    ServerConfig config = configWith({}, {}, true);
    config.UseHTTPS = true;
    config.ServerPort = QStringLiteral("8443");

    ScannedLine host;
    host.name = QStringLiteral("db1");
    host.status = QStringLiteral("statusHOSTDOWN");
    // A relative link as a status page has it. The record is expected to hold the server address
    // and the CGI path in front of it, so that it can be opened on its own.
    host.link = QStringLiteral("extinfo.cgi?type=1&host=db1");
    const QList<NagiosObjectInfo> hosts = tracker.hostsPass({host}, config);
    QCOMPARE(hosts.size(), 1);
    QCOMPARE(hosts[0].objectType, 0);
    QCOMPARE(hosts[0].objectStatus, QStringLiteral("HOSTDOWN"));
    QCOMPARE(hosts[0].objectLink,
             QStringLiteral("https://nagios.example:8443/nagios/cgi-bin/extinfo.cgi?type=1&host=db1"));

    ScannedLine service;
    // Service and host arrive as separate fields and leave joined, "SMTP:Mail Server". The host in
    // the link below is written "Mail+Server", which makes any decoding or encoding on the way
    // visible.
    service.name = QStringLiteral("SMTP");
    service.host = QStringLiteral("Mail Server");
    service.status = QStringLiteral("statusBGCRITICAL");
    service.link = QStringLiteral("extinfo.cgi?type=2&host=Mail+Server&service=SMTP");
    const QList<NagiosObjectInfo> services = tracker.servicesPass({service}, config);
    QCOMPARE(services.size(), 1);
    QCOMPARE(services[0].objectType, 1);
    QCOMPARE(services[0].objectName, QStringLiteral("SMTP:Mail Server"));
    QCOMPARE(services[0].objectStatus, QStringLiteral("CRITICAL"));
    // The link is the captured one, still encoded: it is an address.
    QCOMPARE(services[0].objectLink,
             QStringLiteral("https://nagios.example:8443/nagios/cgi-bin/extinfo.cgi?type=2&host=Mail+Server&service=SMTP"));

    // A class without the prefix stays whole.
    host.name = QStringLiteral("db2");
    // This page holds db2 alone, so db1 from the first hosts pass recovers in the same call. New
    // problems come before recoveries, which is why value(0) is the record for db2. If the news
    // were empty, value(0) would give a default record and a failed comparison, not an invalid
    // access.
    host.status = QStringLiteral("HOSTDOWN-custom");
    QCOMPARE(tracker.hostsPass({host}, config).value(0).objectStatus, QStringLiteral("HOSTDOWN-custom"));
}

void tst_ProblemTracker::hostsAndServicesShareTheList()
{
    // A host and a service key never meet, and each pass touches only its kind.
    ProblemTracker tracker;
    const ServerConfig config = configWith({}, {}, true);
    // The list after each step: web01, then web01 and HTTP:web01. The second hosts page lacks
    // web01 and brings db1, which leaves HTTP:web01 and db1. The service survives a hosts pass
    // that doesn't mention it.
    tracker.hostsPass(linesOf({"web01 HOSTDOWN"}, false), config);
    tracker.servicesPass(linesOf({"HTTP@web01 CRITICAL"}, true), config);
    tracker.hostsPass(linesOf({"db1 HOSTDOWN"}, false), config);
    QCOMPARE(describe(tracker.knownProblems()),
             (QStringList{"0 HTTP:web01 CRITICAL", "0 db1 HOSTDOWN"}));
    // The empty services page makes the one service recover. The host db1 stays, because an empty
    // page of one kind says nothing about the other.
    QCOMPARE(describe(tracker.servicesPass({}, config)), QStringList{"1 HTTP:web01 CRITICAL"});
    QCOMPARE(describe(tracker.knownProblems()), QStringList{"0 db1 HOSTDOWN"});
}

void tst_ProblemTracker::largePagesKeepOrder()
{
    // Thousands of objects, half of them recovering, interleaved with new
    // ones: the same order rules as for three.
    const int count = 4000;
    // The expected lists are built by the same rules as the small rows: news is new problems in
    // page order, then recoveries in list order; the list is the survivors in their old order,
    // then the new ones.
    QStringList first;
    QStringList second;
    QStringList expectedNews;
    QStringList expectedKnown;
    for (int i = 0; i < count; ++i) {
        first << QStringLiteral("svc%1@host%2 CRITICAL").arg(i).arg(i % 50);
        // The even half stays on the second page, in capitals and as WARNING: "svc52@host2
        // CRITICAL" returns as "SVC52@HOST2 WARNING". Each of them has to be found by a lookup
        // that ignores case and must not be announced.
        if (i % 2 == 0) {
            second << QStringLiteral("SVC%1@HOST%2 WARNING").arg(i).arg(i % 50);
            // Known by their first spelling, in the state of the last page.
            expectedKnown << QStringLiteral("0 svc%1:host%2 WARNING").arg(i).arg(i % 50);
        }
    }
    // Every third number gives a new service, 1334 of them, behind the 2000 that stay, so the
    // second page has 3334 lines.
    for (int i = 0; i < count; i += 3) {
        second << QStringLiteral("new%1@host1 UNKNOWN").arg(i);
        expectedNews << QStringLiteral("0 new%1:host1 UNKNOWN").arg(i);
    }
    // The copy is taken before the recoveries are added to expectedNews, since only the new
    // problems go on to the list of known ones.
    const QStringList newOnes = expectedNews;
    // The odd half is missing from the second page and so recovers. These records still say
    // CRITICAL, the status of the first page, because the second has no line for them.
    for (int i = 1; i < count; i += 2)
        expectedNews << QStringLiteral("1 svc%1:host%2 CRITICAL").arg(i).arg(i % 50);
    expectedKnown += newOnes;

    ProblemTracker tracker;
    const ServerConfig config = configWith({}, {}, true);
    // On an empty tracker each of the 4000 lines is a new problem. A smaller count would mean that
    // two keys had been taken for the same one.
    QCOMPARE(tracker.servicesPass(linesOf(first, true), config).size(), count);
    QCOMPARE(describe(tracker.servicesPass(linesOf(second, true), config)), expectedNews);
    QCOMPARE(describe(tracker.knownProblems()), expectedKnown);
    // And the index follows the list: nothing is new on the same page again.
    QVERIFY(tracker.servicesPass(linesOf(second, true), config).isEmpty());
}

void tst_ProblemTracker::queries()
{
    ProblemTracker tracker;
    const ServerConfig config = configWith({}, {}, true);
    // The page order is neither sorted nor grouped by case. Ignoring case gives A, b, B2, c; a
    // plain comparison would put B2 before b, so the expected order tells the two apart.
    tracker.hostsPass(linesOf({"b HOSTDOWN", "A HOSTDOWN", "c HOSTDOWN", "B2 HOSTDOWN"}, false), config);
    tracker.servicesPass(linesOf({"z@b CRITICAL", "Y@a CRITICAL"}, true), config);

    QCOMPARE(tracker.count(ProblemTracker::Host), 4);
    QCOMPARE(tracker.count(ProblemTracker::Service), 2);
    QCOMPARE(describe(tracker.sortedByName(ProblemTracker::Host)),
             (QStringList{"0 A HOSTDOWN", "0 b HOSTDOWN", "0 B2 HOSTDOWN", "0 c HOSTDOWN"}));
    QCOMPARE(describe(tracker.sortedByName(ProblemTracker::Service)),
             (QStringList{"0 Y:a CRITICAL", "0 z:b CRITICAL"}));

    // Removing one kind must leave the other untouched and must also forget the removed keys. If a
    // key were still found, b would count as known below and the next pass would have no news.
    tracker.removeType(ProblemTracker::Host);
    QCOMPARE(tracker.count(ProblemTracker::Host), 0);
    QCOMPARE(tracker.count(ProblemTracker::Service), 2);
    // Removed hosts are new again.
    QCOMPARE(tracker.hostsPass(linesOf({"b HOSTDOWN"}, false), config).size(), 1);

    // After clear() a service that was known is announced again, the same check as for the removed
    // hosts but for the whole tracker.
    tracker.clear();
    QVERIFY(tracker.knownProblems().isEmpty());
    QCOMPARE(tracker.servicesPass(linesOf({"z@b CRITICAL"}, true), config).size(), 1);
}

// Passes over a sequence of pages, one kind at a time: the news of each pass
// ("|" between passes), whether it changed what is handled without news,
// and the list at the end as the session shows it.
void tst_ProblemTracker::handledProblems_data()
{
    QTest::addColumn<bool>("services");
    QTest::addColumn<bool>("hideHandled");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("news");
    QTest::addColumn<QString>("silentChanges");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("handledCount");

    // The passes go: new and told, then marked, then unmarked. The last two give no news, but both
    // change what the list shows, hence "nyy". CRITICALACK is shown as CRITICAL, and the mark is
    // kept apart as the number behind it.
    QTest::newRow("acknowledged, then the acknowledgement removed")
        << true << false
        << QStringList{"HTTP@web01 CRITICAL", "HTTP@web01 CRITICALACK a", "HTTP@web01 CRITICAL"}
        << "0 HTTP:web01 CRITICAL||" << "nyy" << QStringList{"HTTP:web01 CRITICAL 0"} << 0;
    QTest::newRow("downtime, then a real recovery")
        << true << false << QStringList{"HTTP@web01 WARNING", "HTTP@web01 WARNINGSCHED d", ""}
        << "0 HTTP:web01 WARNING||1 HTTP:web01 WARNING" << "nyn" << QStringList{} << 0;
    // Entering the list while handled is a silent change, hence "y" in the first pass. The
    // recovery is told all the same, because the problem was visible in the list; the hidden rows
    // below show the opposite.
    QTest::newRow("first seen while handled: listed, not announced; recovery told")
        << true << false << QStringList{"HTTP@web01 CRITICALACK ad", "HTTP@web01 CRITICALACK ad", ""}
        << "||1 HTTP:web01 CRITICAL" << "ynn" << QStringList{} << 0;
    // News and a silent change in one pass: HTTP is announced while SMTP enters the list with the
    // downtime mark 2. The two results don't exclude each other.
    QTest::newRow("still handled at the end")
        << true << false << QStringList{"HTTP@web01 CRITICAL, SMTP@mail WARNINGSCHED d"}
        << "0 HTTP:web01 CRITICAL" << "y"
        << QStringList{"HTTP:web01 CRITICAL 0", "SMTP:mail WARNING 2"} << 1;
    QTest::newRow("a move between states while handled is no news either")
        << true << false << QStringList{"HTTP@web01 WARNING", "HTTP@web01 CRITICALACK a"}
        << "0 HTTP:web01 WARNING|" << "ny" << QStringList{"HTTP:web01 CRITICAL 1"} << 1;
    // The class stays HOSTDOWN throughout, so only the marks change, from 0 to 1 to 3. Adding a
    // second mark to a handled problem counts as a silent change too.
    QTest::newRow("host acknowledged by icon only, then downtime added")
        << false << false << QStringList{"web01 HOSTDOWN", "web01 HOSTDOWN a", "web01 HOSTDOWN ad"}
        << "0 web01 HOSTDOWN||" << "nyy" << QStringList{"web01 HOSTDOWN 3"} << 1;
    QTest::newRow("hidden: becoming handled is no recovery, leaves the list")
        << true << true << QStringList{"HTTP@web01 CRITICAL", "HTTP@web01 CRITICALACK a"}
        << "0 HTTP:web01 CRITICAL|" << "ny" << QStringList{} << 0;
    // HTTP is handled and so already out of sight when it recovers: no news, but still a "y".
    // SMTP, visible until then, is told as recovered in the same pass.
    QTest::newRow("hidden: handled recovery is silent, unhandled is told")
        << true << true
        << QStringList{"HTTP@web01 CRITICAL, SMTP@mail CRITICAL", "HTTP@web01 CRITICALACK a, SMTP@mail CRITICAL", ""}
        << "0 HTTP:web01 CRITICAL;0 SMTP:mail CRITICAL||1 SMTP:mail CRITICAL" << "nyy" << QStringList{} << 0;
    // The host is known from the first pass, although hidden. When the mark goes it comes into
    // view, and it isn't announced, because it isn't new to the tracker.
    QTest::newRow("hidden: losing the mark brings it back without news")
        << false << true << QStringList{"web01 HOSTDOWN d", "web01 HOSTDOWN"} << "|" << "yy"
        << QStringList{"web01 HOSTDOWN 0"} << 0;
}

void tst_ProblemTracker::handledProblems()
{
    QFETCH(bool, services);
    QFETCH(bool, hideHandled);
    QFETCH(QStringList, pages);

    ServerConfig config = configWith({}, {}, true);
    config.HideHandledProblems = hideHandled;
    ProblemTracker tracker;
    QStringList news;
    QString silentChanges;
    for (const QString &page : pages) {
        const QList<ScannedLine> lines = handledLinesOf(page, services);
        const QList<NagiosObjectInfo> records =
            services ? tracker.servicesPass(lines, config) : tracker.hostsPass(lines, config);
        news << describe(records).join(QLatin1Char(';'));
        // This reads handledChanged(), while runPasses() reads changedQuietly(). It too is asked
        // after each pass, before the next one.
        silentChanges += QLatin1Char(tracker.handledChanged() ? 'y' : 'n');
        // No bits other than 1 (acknowledged) and 2 (downtime) may be set in a record that is
        // told.
        for (const NagiosObjectInfo &record : records)
            QCOMPARE(record.objectHandled & ~3, 0);
    }
    QTEST(news.join(QLatin1Char('|')), "news");
    QTEST(silentChanges, "silentChanges");

    const auto type = services ? ProblemTracker::Service : ProblemTracker::Host;
    QStringList shown;
    // The second argument says whether handled problems are included. Hidden ones stay in the
    // tracker and are only left out of what is asked for, so sortedByName() and count() must be
    // given the same value to agree.
    for (const NagiosObjectInfo &info : tracker.sortedByName(type, !hideHandled))
        shown << QStringLiteral("%1 %2 %3").arg(info.objectName, info.objectStatus).arg(info.objectHandled);
    QTEST(shown, "shown");
    QCOMPARE(tracker.count(type, !hideHandled), int(shown.size()));
    // When handled problems are hidden the column is compared with a plain 0 and handledCount()
    // isn't asked, so those rows have to expect 0.
    QTEST(hideHandled ? 0 : tracker.handledCount(type), "handledCount");
}

// Passes with HardStatesOnly: the news of each pass, whether each pass
// changed the list without news, and the list at the end.
void tst_ProblemTracker::hardStatesOnly_data()
{
    QTest::addColumn<bool>("hardOnly");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("news");
    QTest::addColumn<QString>("quietChanges");
    QTest::addColumn<QStringList>("shown");

    // A soft problem enters the list at once but waits with its news. The passes give: listed
    // silently (y), unchanged (n), hard and announced (y), unchanged (n).
    QTest::newRow("soft, soft, hard: announced once, at the hard change")
        << true << QStringList{"HTTP@web01 CRITICAL s", "HTTP@web01 CRITICAL s", "HTTP@web01 CRITICAL h",
                               "HTTP@web01 CRITICAL h"}
        << "||0 HTTP:web01 CRITICAL|" << "ynyn" << QStringList{"HTTP:web01 CRITICAL"};
    // The problem was never told, so its end isn't told either. It was listed, though, so its
    // removal is a silent change and the last letter is "y".
    QTest::newRow("soft, then recovered: never announced, no recovery either")
        << true << QStringList{"HTTP@web01 CRITICAL s", "HTTP@web01 CRITICAL s", ""} << "||" << "yny"
        << QStringList{};
    QTest::newRow("hard, then recovered: as ever")
        << true << QStringList{"HTTP@web01 WARNING h", ""} << "0 HTTP:web01 WARNING|1 HTTP:web01 WARNING"
        << "nn" << QStringList{};
    QTest::newRow("soft, hard, recovered: the recovery is told")
        << true << QStringList{"HTTP@web01 CRITICAL s", "HTTP@web01 CRITICAL h", ""}
        << "|0 HTTP:web01 CRITICAL|1 HTTP:web01 CRITICAL" << "yyn" << QStringList{};
    // HTTP stands first on the page but is told second: problems not known before come first, then
    // the known ones that have just turned hard.
    QTest::newRow("a new problem before one turned hard")
        << true << QStringList{"HTTP@web01 CRITICAL s", "HTTP@web01 CRITICAL h, SMTP@mail WARNING h"}
        << "|0 SMTP:mail WARNING;0 HTTP:web01 CRITICAL" << "yy"
        << QStringList{"HTTP:web01 CRITICAL", "SMTP:mail WARNING"};
    // The mark keeps the hard change from being announced. Unlike a problem that is still soft
    // when it ends, this one had turned hard, and its recovery is told.
    QTest::newRow("soft and acknowledged, hard and acknowledged: no news; recovery told")
        << true << QStringList{"HTTP@web01 CRITICAL sa", "HTTP@web01 CRITICAL ha", ""}
        << "||1 HTTP:web01 CRITICAL" << "yyn" << QStringList{};
    // A line without a state type doesn't count as soft. Otherwise, with a source that doesn't
    // tell the type, nothing would be announced while the option is on.
    QTest::newRow("the pages tell no state type: announced at once")
        << true << QStringList{"HTTP@web01 CRITICAL", ""} << "0 HTTP:web01 CRITICAL|1 HTTP:web01 CRITICAL"
        << "nn" << QStringList{};
    QTest::newRow("option off: a soft problem is news")
        << false << QStringList{"HTTP@web01 CRITICAL s", ""} << "0 HTTP:web01 CRITICAL|1 HTTP:web01 CRITICAL"
        << "nn" << QStringList{};
    QTest::newRow("hosts too") << true << QStringList{"web01 HOSTDOWN s", "web01 HOSTDOWN h"}
                               << "|0 web01 HOSTDOWN" << "yy" << QStringList{"web01 HOSTDOWN"};
}

void tst_ProblemTracker::hardStatesOnly()
{
    QFETCH(bool, hardOnly);
    QFETCH(QStringList, pages);

    ServerConfig config = configWith({}, {}, true);
    config.HardStatesOnly = hardOnly;
    const Passes passes = runPasses(pages, config);
    QTEST(passes.news, "news");
    QTEST(passes.quietChanges, "quietChanges");
    QTEST(passes.shown, "shown");
}

// A services page, then updates of one object each, as an event stream
// brings them ("HTTP@web01 CRITICAL a" its line now, "-HTTP@web01" no problem
// now): the news of each and what is listed afterwards, with handled marks.
void tst_ProblemTracker::oneObjectBetweenPasses_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("updates");
    QTest::addColumn<bool>("hardOnly");
    QTest::addColumn<QString>("news");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("a new problem is news")
        << "HTTP@web01 CRITICAL" << QStringList{"SMTP@mail WARNING"} << false << "0 SMTP:mail WARNING"
        << QStringList{"HTTP:web01 CRITICAL 0", "SMTP:mail WARNING 0"};
    // The first update removes the entry, so the second finds nothing to recover and gives empty
    // news. A repeated event must not tell the same recovery twice.
    QTest::newRow("a recovery is news, once")
        << "HTTP@web01 CRITICAL,SMTP@mail WARNING" << QStringList{"-SMTP@mail", "-SMTP@mail"} << false
        << "1 SMTP:mail WARNING|" << QStringList{"HTTP:web01 CRITICAL 0"};
    QTest::newRow("acknowledged: no news, marked")
        << "HTTP@web01 CRITICAL" << QStringList{"HTTP@web01 CRITICAL a"} << false << ""
        << QStringList{"HTTP:web01 CRITICAL 1"};
    QTest::newRow("first seen handled: listed, not announced")
        << "HTTP@web01 CRITICAL" << QStringList{"SMTP@mail WARNING ad"} << false << ""
        << QStringList{"HTTP:web01 CRITICAL 0", "SMTP:mail WARNING 3"};
    // Waiting works across single updates as it does across passes: the first lists the soft
    // problem without news, the second finds it waiting and announces it.
    QTest::newRow("soft waits, news once hard")
        << "HTTP@web01 CRITICAL h" << QStringList{"IMAP@mail CRITICAL s", "IMAP@mail CRITICAL h"} << true
        << "|0 IMAP:mail CRITICAL" << QStringList{"HTTP:web01 CRITICAL 0", "IMAP:mail CRITICAL 0"};
    // The object is still in a problem state, so leaving the list is no recovery. Its entry is
    // gone afterwards, and the same WARNING is announced as new when it returns.
    QTest::newRow("moves to a state not reported: leaves the list without news; back: new")
        << "HTTP@web01 CRITICAL,SMTP@mail WARNING" << QStringList{"SMTP@mail UNKNOWN u", "SMTP@mail WARNING"}
        << false << "|0 SMTP:mail WARNING" << QStringList{"HTTP:web01 CRITICAL 0", "SMTP:mail WARNING 0"};
    QTest::newRow("an object not known, in a state not reported: nothing")
        << "HTTP@web01 CRITICAL" << QStringList{"SMTP@mail UNKNOWN u"} << false << ""
        << QStringList{"HTTP:web01 CRITICAL 0"};
    QTest::newRow("an object that was no problem and is none: nothing")
        << "HTTP@web01 CRITICAL" << QStringList{"-ping@web01"} << false << "" << QStringList{"HTTP:web01 CRITICAL 0"};
}

void tst_ProblemTracker::oneObjectBetweenPasses()
{
    QFETCH(QString, page);
    QFETCH(QStringList, updates);

    ServerConfig config = configWith({}, {}, true);
    QFETCH(bool, hardOnly);
    config.HardStatesOnly = hardOnly;
    ProblemTracker tracker;
    // The page gives the starting list; its own news isn't checked here. The updates that follow
    // concern one key each and must leave the other entries as they are.
    tracker.servicesPass(handledLinesOf(page, true), config);
    QStringList news;
    for (const QString &update : updates) {
        // An empty optional tells updateOne() that the object has no problem now. A line with
        // reported false is a different case: the object has a problem, but one that isn't to be
        // listed.
        std::optional<ScannedLine> line;
        QString key;
        if (update.startsWith(QLatin1Char('-'))) {
            // mid(1) takes the leading minus off the service part. The host part comes after the
            // "@", so it is free of it anyway: "-SMTP@mail" gives "SMTP:mail", the form the
            // tracker's keys have.
            key = update.mid(1).section(QLatin1Char('@'), 0, 0) + QLatin1Char(':') + update.section(QLatin1Char('@'), 1);
        } else {
            // first() needs an update that names an object, and anything after a comma would be
            // dropped.
            line = handledLinesOf(update, true).first();
            key = line->name + QLatin1Char(':') + line->host;
        }
        news << describe(tracker.updateOne(ProblemTracker::Service, key, line, config)).join(QLatin1Char(';'));
    }
    QTEST(news.join(QLatin1Char('|')), "news");
    QStringList shown;
    for (const NagiosObjectInfo &info : tracker.sortedByName(ProblemTracker::Service))
        shown << QStringLiteral("%1 %2 %3").arg(info.objectName, info.objectStatus).arg(info.objectHandled);
    QTEST(shown, "shown");
    // What a later update starts from is what is listed.
    if (!shown.isEmpty()) {
        // The lookup is made in capitals, so "HTTP:WEB01" has to find "HTTP:web01". The mark is
        // the third word of the shown text, which works because the names in these rows hold no
        // blanks.
        const QString first = shown.first().section(QLatin1Char(' '), 0, 0);
        QCOMPARE(tracker.knownLine(ProblemTracker::Service, first.toUpper())->handled,
                 shown.first().section(QLatin1Char(' '), 2).toInt());
    }
    // An unknown key gives an empty optional, not a default line, so a caller has to test the
    // result before using it.
    QVERIFY(!tracker.knownLine(ProblemTracker::Service, QStringLiteral("nothing:here")));
}

// Passes with AnnounceWorsening: the news of each pass as "state name
// status<-previous" and the list at the end.
void tst_ProblemTracker::worsening_data()
{
    QTest::addColumn<bool>("announceWorsening");
    QTest::addColumn<bool>("hardOnly");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("news");
    QTest::addColumn<QStringList>("shown");

    // Only the step up to CRITICAL is told, with the status it came from. The step back to WARNING
    // gives no news, and the recovery names WARNING, the last status seen.
    QTest::newRow("warning, critical, warning, ok")
        << true << false
        << QStringList{"HTTP@web01 WARNING", "HTTP@web01 CRITICAL", "HTTP@web01 WARNING", ""}
        << "0 HTTP:web01 WARNING|0 HTTP:web01 CRITICAL<-WARNING||1 HTTP:web01 WARNING" << QStringList{};
    QTest::newRow("the same moves with the option off: only new and recovered")
        << false << false
        << QStringList{"HTTP@web01 WARNING", "HTTP@web01 CRITICAL", "HTTP@web01 WARNING", ""}
        << "0 HTTP:web01 WARNING|||1 HTTP:web01 WARNING" << QStringList{};
    // Three moves on one page: WARNING to UNKNOWN and UNKNOWN to CRITICAL are worse and told,
    // CRITICAL to UNKNOWN is better and only shown in the list.
    QTest::newRow("severity: critical above unknown above warning")
        << true << false
        << QStringList{"A@h WARNING, B@h UNKNOWN, C@h CRITICAL", "A@h UNKNOWN, B@h CRITICAL, C@h UNKNOWN"}
        << "0 A:h WARNING;0 B:h UNKNOWN;0 C:h CRITICAL|0 A:h UNKNOWN<-WARNING;0 B:h CRITICAL<-UNKNOWN"
        << QStringList{"A:h UNKNOWN", "B:h CRITICAL", "C:h UNKNOWN"};
    QTest::newRow("hosts: unreachable to down is worse, down to unreachable is not")
        << true << false << QStringList{"a HOSTUNREACHABLE, b HOSTDOWN", "a HOSTDOWN, b HOSTUNREACHABLE"}
        << "0 a HOSTUNREACHABLE;0 b HOSTDOWN|0 a HOSTDOWN<-HOSTUNREACHABLE" << QStringList{"a HOSTDOWN", "b HOSTUNREACHABLE"};
    QTest::newRow("handled when it gets worse: no news")
        << true << false << QStringList{"HTTP@web01 WARNING", "HTTP@web01 CRITICALACK a"}
        << "0 HTTP:web01 WARNING|" << QStringList{"HTTP:web01 CRITICAL"};
    // By the fourth pass the list has shown CRITICAL for two passes, yet the news says
    // "<-WARNING". The comparison is with the status last told, not with the one of the pass
    // before.
    QTest::newRow("hard states only: announced once the worse state is hard")
        << true << true
        << QStringList{"HTTP@web01 WARNING h", "HTTP@web01 CRITICAL s", "HTTP@web01 CRITICAL s",
                       "HTTP@web01 CRITICAL h", "HTTP@web01 CRITICAL h"}
        << "0 HTTP:web01 WARNING|||0 HTTP:web01 CRITICAL<-WARNING|" << QStringList{"HTTP:web01 CRITICAL"};
    // The worse state was never told, so going back needs no news, and the WARNING isn't announced
    // a second time.
    QTest::newRow("hard states only: back to warning before it was hard, nothing")
        << true << true
        << QStringList{"HTTP@web01 WARNING h", "HTTP@web01 CRITICAL s", "HTTP@web01 WARNING h"}
        << "0 HTTP:web01 WARNING||" << QStringList{"HTTP:web01 WARNING"};
    // Nothing had been told before the hard state, so there is no earlier status to compare with.
    // The problem is news as a new one, without "<-".
    QTest::newRow("a soft problem not yet told that gets worse is told once, as new")
        << true << true << QStringList{"HTTP@web01 WARNING s", "HTTP@web01 CRITICAL s", "HTTP@web01 CRITICAL h"}
        << "||0 HTTP:web01 CRITICAL" << QStringList{"HTTP:web01 CRITICAL"};
}

void tst_ProblemTracker::worsening()
{
    QFETCH(bool, announceWorsening);
    QFETCH(bool, hardOnly);
    QFETCH(QStringList, pages);

    ServerConfig config = configWith({}, {}, true);
    config.AnnounceWorsening = announceWorsening;
    config.HardStatesOnly = hardOnly;
    ProblemTracker tracker;
    QStringList news;
    bool services = false;
    for (const QString &page : pages) {
        // As in runPasses(), the kind sticks once a page has named a service, so that the closing
        // empty page is a services pass and the recovery appears.
        services = services || page.contains(QLatin1Char('@'));
        const QList<ScannedLine> lines = handledLinesOf(page, services);
        QStringList described;
        // Both branches return a list by value; the range-based loop keeps that temporary alive
        // until it ends.
        for (const NagiosObjectInfo &info :
             services ? tracker.servicesPass(lines, config) : tracker.hostsPass(lines, config)) {
            // A record counts as worsening exactly when it carries a previous status, so new
            // problems and recoveries must leave previousStatus empty.
            QCOMPARE(info.isWorsening(), !info.previousStatus.isEmpty());
            // Worsening is added behind the usual text, "0 HTTP:web01 CRITICAL<-WARNING". The
            // state stays 0, so the previous status is what sets it apart from a new problem.
            described << describe({info}).first()
                    + (info.previousStatus.isEmpty() ? QString() : QLatin1String("<-") + info.previousStatus);
        }
        news << described.join(QLatin1Char(';'));
    }
    QTEST(news.join(QLatin1Char('|')), "news");
    QStringList shown;
    for (const NagiosObjectInfo &info :
         tracker.sortedByName(services ? ProblemTracker::Service : ProblemTracker::Host))
        shown << info.objectName + QLatin1Char(' ') + info.objectStatus;
    QTEST(shown, "shown");
}

// Status, link and details of a known problem are those of the last pass.
void tst_ProblemTracker::knownProblemsFollowEveryPass()
{
    ServerConfig config = configWith({}, {}, true);
    ProblemTracker tracker;
    ScannedLine line = linesOf({"HTTP@web01 WARNING"}, true).first();
    line.pluginOutput = QStringLiteral("WARNING - slow");
    tracker.servicesPass({line}, config);

    // Status, link and plugin output change together while the key stays the same. With
    // AnnounceWorsening at its default the pass has no news, so changedQuietly() is the sign that
    // a view of the list needs refreshing.
    line.status = QStringLiteral("statusBGCRITICAL");
    line.link = QStringLiteral("https://web.example/icingaweb2/service?host=web01&service=HTTP");
    line.pluginOutput = QStringLiteral("CRITICAL - down");
    QVERIFY(tracker.servicesPass({line}, config).isEmpty());
    QVERIFY(tracker.changedQuietly());
    const NagiosObjectInfo known = tracker.knownProblems().first();
    QCOMPARE(known.objectStatus, QStringLiteral("CRITICAL"));
    QCOMPARE(known.pluginOutput, QStringLiteral("CRITICAL - down"));
    // An absolute address from the source is kept as it is.
    QCOMPARE(known.objectLink, line.link);

    // The identical line again: no news and no quiet change. The flag has to fall back with each
    // pass, or the list would seem to change all the time.
    QVERIFY(tracker.servicesPass({line}, config).isEmpty());
    QVERIFY(!tracker.changedQuietly());

    // Display names come with every pass, and what a later update starts
    // from carries them.
    line.displayName = QStringLiteral("Web shop");
    line.hostDisplayName = QStringLiteral("Front server");
    QVERIFY(tracker.servicesPass({line}, config).isEmpty());
    const NagiosObjectInfo named = tracker.knownProblems().first();
    // Display names don't touch the key. objectName stays "HTTP:web01" for lookups and filters,
    // and shownName() builds the text to show from the two display names, again service first.
    QCOMPARE(named.objectName, QStringLiteral("HTTP:web01"));
    QCOMPARE(named.shownName(), QStringLiteral("Web shop:Front server"));
    // updateOne() takes a whole line, so one built from what is known needs the display names too;
    // without them an update of the status alone would lose them.
    const std::optional<ScannedLine> again = tracker.knownLine(ProblemTracker::Service, QStringLiteral("HTTP:web01"));
    QCOMPARE(again->displayName, line.displayName);
    QCOMPARE(again->hostDisplayName, line.hostDisplayName);
}

// Passes where an object is seen in a problem state the profile does not
// report ("u"): never a recovery; it leaves the list without news and is new
// when it comes back. The news of each pass, whether each pass changed the
// list without news, and the list at the end.
void tst_ProblemTracker::unreportedStates_data()
{
    QTest::addColumn<bool>("hardOnly");
    QTest::addColumn<bool>("announceWorsening");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("news");
    QTest::addColumn<QString>("quietChanges");
    QTest::addColumn<QStringList>("shown");

    // In the second pass the entry leaves silently (y). The third announces the same WARNING again
    // as new, and the empty last page gives one recovery, for that second announcement.
    QTest::newRow("warning, unknown not reported, warning, ok: new, nothing, new, one recovery")
        << false << false << QStringList{"HTTP@web01 WARNING", "HTTP@web01 UNKNOWN u", "HTTP@web01 WARNING", ""}
        << "0 HTTP:web01 WARNING||0 HTTP:web01 WARNING|1 HTTP:web01 WARNING" << "nynn" << QStringList{};
    // An object that isn't in the list and has an unreported state changes nothing at all, hence
    // "nnn", and its absence from the last page has no entry to recover.
    QTest::newRow("first seen in a state not reported: never listed, no recovery when it goes")
        << false << false << QStringList{"HTTP@web01 UNKNOWN u", "HTTP@web01 UNKNOWN u", ""} << "||" << "nnn"
        << QStringList{};
    // Nothing is left of the host by the third pass, so its real recovery goes untold. Whoever
    // follows the news sees the host go down and hears no more of it.
    QTest::newRow("hosts: down, then unreachable not reported, then up")
        << false << false << QStringList{"web01 HOSTDOWN", "web01 HOSTUNREACHABLE u", ""} << "0 web01 HOSTDOWN||"
        << "nyn" << QStringList{};
    QTest::newRow("others stay as they are")
        << false << false << QStringList{"A@h WARNING, B@h WARNING", "A@h UNKNOWN u, B@h WARNING", "B@h WARNING"}
        << "0 A:h WARNING;0 B:h WARNING||" << "nyn" << QStringList{"B:h WARNING"};
    // The first "y" is the silent entry of a handled problem, the second its silent removal. After
    // that the empty page finds nothing to report.
    QTest::newRow("acknowledged, then not reported, then OK: nothing told")
        << false << false << QStringList{"HTTP@web01 CRITICAL a", "HTTP@web01 UNKNOWN au", ""} << "||" << "yyn"
        << QStringList{};
    // Leaving the list also ends the waiting. The hard state then arrives as a problem not seen
    // before: "n", where a waiting problem that turns hard gives "y".
    QTest::newRow("soft and waiting, then not reported: dropped; hard again: new")
        << true << false << QStringList{"HTTP@web01 CRITICAL s", "HTTP@web01 UNKNOWN su", "HTTP@web01 CRITICAL h"}
        << "||0 HTTP:web01 CRITICAL" << "yyn" << QStringList{"HTTP:web01 CRITICAL"};
    // The soft CRITICAL is shown while it waits (y), then the unreported state removes the entry
    // (y), and with it the WARNING that was told. The last pass is "n", as for any problem that
    // wasn't in the list.
    QTest::newRow("a worse state waiting to turn hard, then not reported: back is new, not worse")
        << true << true
        << QStringList{"HTTP@web01 WARNING h", "HTTP@web01 CRITICAL s", "HTTP@web01 UNKNOWN hu", "HTTP@web01 CRITICAL h"}
        << "0 HTTP:web01 WARNING|||0 HTTP:web01 CRITICAL" << "nyyn" << QStringList{"HTTP:web01 CRITICAL"};
}

void tst_ProblemTracker::unreportedStates()
{
    QFETCH(bool, hardOnly);
    QFETCH(bool, announceWorsening);
    QFETCH(QStringList, pages);

    ServerConfig config = configWith({}, {}, true);
    config.HardStatesOnly = hardOnly;
    config.AnnounceWorsening = announceWorsening;
    const Passes passes = runPasses(pages, config);
    QTEST(passes.news, "news");
    QTEST(passes.quietChanges, "quietChanges");
    QTEST(passes.shown, "shown");
}

// The moc file has to be included below because the class with Q_OBJECT is declared in a source
// file and not in a header; its generated code needs the full class above it.
VIGITRAY_TEST_MAIN(tst_ProblemTracker)
#include "tst_ProblemTracker.moc"
