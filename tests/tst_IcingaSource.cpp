// The Icinga 2 problem source without a network: the queries a poll makes,
// the verdicts on the answers, and what each event of a captured stream does
// to the line an object is known by.
#include "IcingaSource.h"
#include "NagiosObjectInfo.h"
#include "ServerConfig.h"
#include "IcingaAnswers.h"
#include "TestMain.h"

#include <QFile>
#include <QtTest>

namespace {

using IcingaAnswers::captured;

// Line `n` (from 1) of the captured stream.
QByteArray eventLine(int n)
{
    return captured(QStringLiteral("events-stream.txt")).split('\n').value(n - 1);
}

// "CRITICAL 1 2 since | output | link" for a line; "none" when there is none.
QString describe(const std::optional<ScannedLine> &line)
{
    if (!line)
        return QStringLiteral("none");
    return QStringLiteral("%1 %2 %3 %4 | %5 | %6")
        .arg(line->status)
        .arg(line->handled)
        .arg(line->stateType)
        .arg(line->lastStateChange)
        .arg(line->pluginOutput, line->link);
}

ServerConfig icinga()
{
    ServerConfig config;
    config.ServerType = ServerConfig::Icinga2Server;
    config.ServerAddress = QStringLiteral("127.0.0.1");
    config.IcingaWebUrl = QStringLiteral("https://mon.example.org/icingaweb2/");
    config.applyEffectiveValues();
    return config;
}

} // namespace

class tst_IcingaSource : public QObject
{
    Q_OBJECT

private slots:
    void pollAsksBothQueries();
    void answers_data();
    void answers();
    void eventsOnKnownLines_data();
    void eventsOnKnownLines();
    void streamInPiecesGivesTheSameUpdates();
};

void tst_IcingaSource::pollAsksBothQueries()
{
    IcingaSource source;
    const QList<ProblemSource::Request> requests = source.pollRequests(icinga());
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).part, ProblemSource::Hosts);
    QCOMPARE(requests.at(1).part, ProblemSource::Services);
    for (const ProblemSource::Request &request : requests) {
        QCOMPARE(request.method, QByteArray("POST"));
        QVERIFY(request.headers.contains({QByteArray("X-HTTP-Method-Override"), QByteArray("GET")}));
        QVERIFY(request.body.contains("\"filter\""));
    }
    const ProblemSource::Request stream = source.streamRequest(icinga());
    QVERIFY(stream.pathAndQuery.startsWith(QLatin1String("/v1/events?queue=vigitray-")));
    // A queue of each source's own.
    QVERIFY(IcingaSource().streamRequest(icinga()).pathAndQuery != stream.pathAndQuery);
}

void tst_IcingaSource::answers_data()
{
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("firstLink");

    const int records = ProblemSource::Reading::Records;
    const int notStatus = ProblemSource::Reading::NotStatus;
    QTest::newRow("problems, with their Icinga Web pages")
        << 200 << captured(QStringLiteral("services-problems.json")) << records << QString()
        << "https://mon.example.org/icingaweb2/monitoring/service/show?host=web01&service=Disk%20Usage";
    QTest::newRow("no problems") << 200 << captured(QStringLiteral("services-none.json")) << records << QString() << QString();
    QTest::newRow("a user without the right")
        << 404 << captured(QStringLiteral("services-limited-user.json")) << notStatus
        << "The Icinga API user may not read the objects: it lacks the permission objects/query/service." << QString();
    QTest::newRow("a refusal in Icinga's words")
        << 400 << captured(QStringLiteral("services-bad-attribute.json")) << notStatus
        << "Icinga answers: \"Invalid field specified: last_check_result.output\"" << QString();
    QTest::newRow("a proxy's error page") << 502 << QByteArray("<html>Bad Gateway</html>")
                                          << int(ProblemSource::Reading::HttpError) << QString() << QString();
    QTest::newRow("a web page instead of the API") << 200 << QByteArray("<html>Welcome</html>") << notStatus
                                                   << "The server's answer is not one of Icinga 2's API." << QString();
}

void tst_IcingaSource::answers()
{
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, body);
    QFETCH(QString, firstLink);
    IcingaSource source;
    ServerConfig config = icinga();
    config.UseSrvUnknStat = true;
    const ProblemSource::Reading reading = source.read(ProblemSource::Services, httpStatus, body, config);
    QTEST(int(reading.verdict), "verdict");
    QTEST(reading.text, "text");
    QCOMPARE(reading.records.isEmpty() ? QString() : reading.records.first().link, firstLink);
}

void tst_IcingaSource::eventsOnKnownLines_data()
{
    QTest::addColumn<QByteArray>("event");
    QTest::addColumn<QString>("known"); // "STATUS marks" of the known line, empty when not known
    QTest::addColumn<bool>("applies");
    QTest::addColumn<QString>("after");

    const QString smtpPage = QStringLiteral("https://mon.example.org/icingaweb2/monitoring/service/show?host=Mail%20Server&service=SMTP");
    // Known lines are soft since 1000; a downtime's events tell no state.
    const QString known = QStringLiteral("CRITICAL 0");
    QTest::newRow("a check result of an unknown problem: a new line")
        << eventLine(1) << QString() << true
        << QStringLiteral("CRITICAL 0 2 1797378245427 | SMTP CRITICAL - 421 service not available | ") + smtpPage;
    QTest::newRow("acknowledged")
        << eventLine(3) << known << true << QStringLiteral("CRITICAL 1 2 1000 | known output | known-link");
    QTest::newRow("downtime triggered")
        << eventLine(5) << known << true << QStringLiteral("CRITICAL 2 1 1000 | known output | known-link");
    QTest::newRow("downtime removed") << eventLine(6) << QStringLiteral("CRITICAL 3") << true
                                      << QStringLiteral("CRITICAL 1 1 1000 | known output | known-link");
    QTest::newRow("a downtime's start on an object not known: nothing")
        << eventLine(4) << QString() << false << QStringLiteral("none");
    QTest::newRow("acknowledgement cleared") << eventLine(7) << QStringLiteral("CRITICAL 1") << true
                                             << QStringLiteral("CRITICAL 0 2 1000 | known output | known-link");
    QTest::newRow("back to OK: no line") << eventLine(9) << known << true << QStringLiteral("none");
    QTest::newRow("a host down")
        << eventLine(11) << QString() << true
        << QStringLiteral("HOSTDOWN 0 2 1797378249972 | PING CRITICAL - Packet loss = 100% | "
                          "https://mon.example.org/icingaweb2/monitoring/host/show?host=web01");
    QTest::newRow("a host down behind a down parent")
        << QByteArray(R"({"type":"CheckResult","host":"branch","timestamp":1797378300.5,"acknowledgement":false,)"
                      R"("downtime_depth":0,"check_result":{"output":"unreachable","vars_after":{"state":2,"state_type":1,"reachable":false}}})")
        << QString() << true
        << QStringLiteral("HOSTUNREACHABLE 0 2 1797378300500 | unreachable | "
                          "https://mon.example.org/icingaweb2/monitoring/host/show?host=branch");
    QTest::newRow("a state the profile does not select: no line")
        << QByteArray(R"({"type":"StateChange","host":"h","service":"s","state":3,"state_type":1,"timestamp":1})")
        << known << true << QStringLiteral("none");
    QTest::newRow("still critical, new output, soft to hard: since stays")
        << QByteArray(R"({"type":"CheckResult","host":"Mail Server","service":"SMTP","timestamp":2000,"check_result":)"
                      R"({"output":"SMTP CRITICAL - again","vars_after":{"state":2,"state_type":1,"reachable":true}}})")
        << known << true << QStringLiteral("CRITICAL 0 2 1000 | SMTP CRITICAL - again | known-link");
}

void tst_IcingaSource::eventsOnKnownLines()
{
    QFETCH(QByteArray, event);
    QFETCH(QString, known);

    IcingaSource source;
    const QList<ProblemSource::Update> updates = source.readStream(event + '\n', icinga());
    QCOMPARE(updates.size(), 1);
    std::optional<ScannedLine> line;
    if (!known.isEmpty()) {
        ScannedLine before;
        before.status = known.section(QLatin1Char(' '), 0, 0);
        before.handled = known.section(QLatin1Char(' '), 1).toInt();
        before.stateType = NagiosObjectInfo::SoftState;
        before.lastStateChange = 1000;
        before.pluginOutput = QStringLiteral("known output");
        before.link = QStringLiteral("known-link");
        line = before;
    }
    const bool applies = ProblemSource::apply(updates.first(), &line);
    QTEST(applies, "applies");
    QTEST(describe(line), "after");
}

void tst_IcingaSource::streamInPiecesGivesTheSameUpdates()
{
    const QByteArray stream = captured(QStringLiteral("events-stream.txt"));
    IcingaSource whole;
    IcingaSource pieces;
    const QList<ProblemSource::Update> all = whole.readStream(stream, icinga());
    QList<ProblemSource::Update> pieced;
    for (qsizetype at = 0; at < stream.size(); at += 100)
        pieced += pieces.readStream(stream.mid(at, 100), icinga());
    QCOMPARE(pieced.size(), all.size());
    QCOMPARE(all.size(), 13);
    // A new stream drops the unfinished line of the last.
    pieces.readStream(stream.left(50), icinga());
    pieces.resetStream();
    QCOMPARE(pieces.readStream(stream, icinga()).size(), 13);
}

VIGITRAY_TEST_MAIN(tst_IcingaSource)
#include "tst_IcingaSource.moc"
