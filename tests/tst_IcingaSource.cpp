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
    // Splitting takes the newline off, so a test has to add it back before feeding the line to a
    // source. An `n` past the end gives an empty array, not an assertion.
    return captured(QStringLiteral("events-stream.txt")).split('\n').value(n - 1);
}

// "CRITICAL 1 2 since | output | link" for a line, then " attempt 1/3" where
// attempts are known and " shown as HOST/NAME" where display names are, and
// " (not reported)" for a state the profile does not report; "none" when
// there is no line.
QString describe(const std::optional<ScannedLine> &line)
{
    if (!line)
        return QStringLiteral("none");
    // Output and link go in through one two-argument `arg`, which fills both places in a single
    // pass. A plugin output that itself contains something like "%6" is therefore left as it is.
    QString text = QStringLiteral("%1 %2 %3 %4 | %5 | %6")
                       .arg(line->status)
                       .arg(line->handled)
                       .arg(line->stateType)
                       .arg(line->lastStateChange)
                       .arg(line->pluginOutput, line->link);
    // Either number is enough to show the pair, so "attempt 1/0" stands for a known attempt whose
    // maximum nothing has told.
    if (line->currentAttempt > 0 || line->maxAttempts > 0)
        text += QStringLiteral(" attempt %1/%2").arg(line->currentAttempt).arg(line->maxAttempts);
    // One name is enough to add the part, and the host comes first although the condition tests
    // the object's own name first.
    if (!line->displayName.isEmpty() || !line->hostDisplayName.isEmpty())
        text += QStringLiteral(" shown as %1/%2").arg(line->hostDisplayName, line->displayName);
    if (!line->reported)
        text += QStringLiteral(" (not reported)");
    return text;
}

// The profile shared by the tests. The web address ends in a slash, and the expected links carry
// exactly one slash after "icingaweb2". Tests that need another setting change their own copy.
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

// QtTest runs the private slots in order and calls a `_data` slot first to fill the rows of the
// test it is named after. Each test function makes its own sources, because a source carries state
// between calls: the start of an unfinished stream line and what earlier queries told.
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
    void eventsUseWhatTheQueriesTold();
};

void tst_IcingaSource::pollAsksBothQueries()
{
    IcingaSource source;
    const QList<ProblemSource::Request> requests = source.pollRequests(icinga());
    // QCOMPARE leaves the function when it fails, so the indexed reads below never reach past the
    // list. The order, hosts before services, is part of what is checked.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).part, ProblemSource::Hosts);
    QCOMPARE(requests.at(1).part, ProblemSource::Services);
    for (const ProblemSource::Request &request : requests) {
        QCOMPARE(request.method, QByteArray("POST"));
        // Icinga takes a query with a filter in its body as a POST that this header turns into a
        // GET. Without the header the POST would not be handled as a query.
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

    // The verdict column is declared as int, and QtTest wants the type of each value to match its
    // column, so the enum values are converted before they are streamed in.
    const int records = ProblemSource::Reading::Records;
    const int notStatus = ProblemSource::Reading::NotStatus;
    QTest::newRow("problems, with their Icinga Web pages")
        << 200 << captured(QStringLiteral("services-problems.json")) << records << QString()
        << "https://mon.example.org/icingaweb2/monitoring/service/show?host=web01&service=Disk%20Usage";
    // An empty result is still a good answer: the verdict is Records with no text, and only the
    // list is empty.
    QTest::newRow("no problems") << 200 << captured(QStringLiteral("services-none.json")) << records << QString() << QString();
    // A 404 with Icinga's own body is not treated as a plain HTTP error: it becomes NotStatus,
    // with a text naming the permission that is lacking.
    QTest::newRow("a user without the right")
        << 404 << captured(QStringLiteral("services-limited-user.json")) << notStatus
        << "The Icinga API user may not read the objects: it lacks the permission objects/query/service." << QString();
    QTest::newRow("a refusal in Icinga's words")
        << 400 << captured(QStringLiteral("services-bad-attribute.json")) << notStatus
        << "Icinga answers: \"Invalid field specified: last_check_result.output\"" << QString();
    // Compare with the next row: both bodies are HTML, but status 502 gives HttpError without a
    // text, while status 200 gives NotStatus with one.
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
    // QTEST fetches the expected value from the named column itself, which is why `verdict` and
    // `text` are not fetched above.
    QTEST(int(reading.verdict), "verdict");
    QTEST(reading.text, "text");
    // `first()` must not be called on an empty list, so rows without records compare an empty link
    // instead.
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
        << QStringLiteral("CRITICAL 0 2 1797378245427 | SMTP CRITICAL - 421 service not available | ") + smtpPage
               + QStringLiteral(" attempt 1/0");
    // The second figure goes from 0 to 1, and the soft 1 becomes the hard 2. Time, output and link
    // stay those of the known line.
    QTest::newRow("acknowledged")
        << eventLine(3) << known << true << QStringLiteral("CRITICAL 1 2 1000 | known output | known-link");
    // The second figure adds up marks: 1 for acknowledged, 2 for in downtime, 3 for both. Here 0
    // becomes 2, and the state type stays soft.
    QTest::newRow("downtime triggered")
        << eventLine(5) << known << true << QStringLiteral("CRITICAL 2 1 1000 | known output | known-link");
    // Only the downtime's 2 is taken away from 3, so the acknowledgement's 1 remains.
    QTest::newRow("downtime removed") << eventLine(6) << QStringLiteral("CRITICAL 3") << true
                                      << QStringLiteral("CRITICAL 1 1 1000 | known output | known-link");
    QTest::newRow("a downtime's start on an object not known: nothing")
        << eventLine(4) << QString() << false << QStringLiteral("none");
    QTest::newRow("acknowledgement cleared") << eventLine(7) << QStringLiteral("CRITICAL 1") << true
                                             << QStringLiteral("CRITICAL 0 2 1000 | known output | known-link");
    // The event applies and empties the line, unlike events that do not apply, where "none" means
    // there was no line to begin with.
    QTest::newRow("back to OK: no line") << eventLine(9) << known << true << QStringLiteral("none");
    QTest::newRow("a host down")
        << eventLine(11) << QString() << true
        << QStringLiteral("HOSTDOWN 0 2 1797378249972 | PING CRITICAL - Packet loss = 100% | "
                          "https://mon.example.org/icingaweb2/monitoring/host/show?host=web01 attempt 1/0");
    // State 2 with `reachable` false gives HOSTUNREACHABLE instead of HOSTDOWN. Event times are in
    // seconds and lines keep milliseconds: 1797378300.5 becomes 1797378300500. The event has no
    // attempt, so the text shows none.
    QTest::newRow("a host down behind a down parent")
        << QByteArray(R"({"type":"CheckResult","host":"branch","timestamp":1797378300.5,"acknowledgement":false,)"
                      R"("downtime_depth":0,"check_result":{"output":"unreachable","vars_after":{"state":2,"state_type":1,"reachable":false}}})")
        << QString() << true
        << QStringLiteral("HOSTUNREACHABLE 0 2 1797378300500 | unreachable | "
                          "https://mon.example.org/icingaweb2/monitoring/host/show?host=branch");
    // Still a problem, in a state the profile does not report: the known line
    // stays, marked, so that the tracker drops it without a recovery.
    QTest::newRow("a known problem moves to a state the profile does not select")
        << QByteArray(R"({"type":"StateChange","host":"h","service":"s","state":3,"state_type":1,"timestamp":7})")
        << known << true << QStringLiteral("UNKNOWN 0 2 7000 | known output | known-link (not reported)");
    QTest::newRow("an object not known, in a state the profile does not select: nothing")
        << QByteArray(R"({"type":"StateChange","host":"h","service":"s","state":3,"state_type":1,"timestamp":1})")
        << QString() << false << QStringLiteral("none");
    // The status is CRITICAL before and after, so the time stays 1000 and the event's 2000 seconds
    // are not taken over. In the row that moves to UNKNOWN the status changes, and 7 seconds
    // become 7000.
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
    // The added newline completes the line; a source holds back text that has none yet.
    const QList<ProblemSource::Update> updates = source.readStream(event + '\n', icinga());
    // Even an event that ends up changing nothing yields an update. Whether it matters is decided
    // in `apply`, which sees the known line.
    QCOMPARE(updates.size(), 1);
    std::optional<ScannedLine> line;
    // An empty `known` leaves the optional unset, which is how an object without a line is handed
    // to `apply`.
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
    // `apply` works on the optional in place: it can fill it, change it or empty it, and its
    // result tells whether the event had any effect.
    const bool applies = ProblemSource::apply(updates.first(), &line);
    QTEST(applies, "applies");
    QTEST(describe(line), "after");
}

// An event names an object by its names only; a line it makes new takes the
// display names and the number of attempts from the last query that held
// the object.
void tst_IcingaSource::eventsUseWhatTheQueriesTold()
{
    IcingaSource source;
    ServerConfig config = icinga();
    config.UseSrvUnknStat = true;
    // This must come before `readStream` on the same source, since the display names and the
    // maximum of 3 attempts are remembered from this answer.
    const ProblemSource::Reading reading = source.read(ProblemSource::Services, 200,
                                                       captured(QStringLiteral("services-display-names.json")), config);
    QCOMPARE(int(reading.verdict), int(ProblemSource::Reading::Records));
    // The event itself gives attempt 2, soft state type 0, shown as 1, and time 5, shown as 5000.
    // The 3 in "2/3" and both display names can only come from the query.
    const QByteArray event(R"({"type":"StateChange","host":"app01","service":"queue","state":2,"state_type":0,)"
                           R"("timestamp":5,"check_result":{"output":"queue stuck","vars_after":{"attempt":2,"state":2,"state_type":0}}})");
    const QList<ProblemSource::Update> updates = source.readStream(event + '\n', config);
    QCOMPARE(updates.size(), 1);
    std::optional<ScannedLine> line;
    QVERIFY(ProblemSource::apply(updates.first(), &line));
    QCOMPARE(describe(line),
             QStringLiteral("CRITICAL 0 1 5000 | queue stuck | "
                            "https://mon.example.org/icingaweb2/monitoring/service/show?host=app01&service=queue"
                            " attempt 2/3 shown as Application server/Job queue"));

    // Of an object no query held, the event alone: names and the attempt.
    IcingaSource fresh;
    std::optional<ScannedLine> unknownBefore;
    QVERIFY(ProblemSource::apply(fresh.readStream(event + '\n', config).first(), &unknownBefore));
    QVERIFY(unknownBefore->displayName.isEmpty());
    QCOMPARE(unknownBefore->currentAttempt, 2);
    QCOMPARE(unknownBefore->maxAttempts, 0);
}

void tst_IcingaSource::streamInPiecesGivesTheSameUpdates()
{
    const QByteArray stream = captured(QStringLiteral("events-stream.txt"));
    IcingaSource whole;
    IcingaSource pieces;
    const QList<ProblemSource::Update> all = whole.readStream(stream, icinga());
    QList<ProblemSource::Update> pieced;
    // Cuts at every 100 bytes pay no heed to line ends, so a call may return no update at all and
    // a later one completes the event. `mid` shortens the last piece by itself.
    for (qsizetype at = 0; at < stream.size(); at += 100)
        pieced += pieces.readStream(stream.mid(at, 100), icinga());
    QCOMPARE(pieced.size(), all.size());
    QCOMPARE(all.size(), 13);
    // A new stream drops the unfinished line of the last.
    pieces.readStream(stream.left(50), icinga());
    // Without this, the 50 bytes left over would be joined to the first line of the next stream
    // and spoil that event.
    pieces.resetStream();
    QCOMPARE(pieces.readStream(stream, icinga()).size(), 13);
}

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
VIGITRAY_TEST_MAIN(tst_IcingaSource)
#include "tst_IcingaSource.moc"
