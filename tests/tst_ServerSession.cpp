// A session against small servers on 127.0.0.1 that the test scripts: the
// requests it sends, the passes it runs on the pages, and how it counts and
// reports every kind of failure.
#include "FakeHttpServer.h"
#include "PollingLog.h"
#include "StatusPages.h"
#include "ServerConfig.h"
#include "ServerSession.h"
#include "TestMain.h"

#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QSslConfiguration>
#include <QSslSocket>

namespace {

// Tests here script a local server, start a session on it, drive polls with tick() and check three
// things: the requests received, the recorded signals and these log lines. The log is the one
// piece of state in this file that outlives a test, so init() empties it. Being a reference, it
// shows lines the moment PollingLog adds them, and clearing it empties the collector itself.
QStringList &g_pollingLog = PollingLog::lines();

// Targets are compared byte for byte, so the order of the parameters and their spelling are part
// of what is tested, not just their meaning.
const QByteArray hostsTarget = "/nagios/cgi-bin/status.cgi?hostgroup=all&style=hostdetail&hoststatustypes=12&limit=0";
const QByteArray servicesTarget = "/nagios/cgi-bin/status.cgi?host=all&servicestatustypes=28&limit=0";


// A server that answers the two status requests with the pages of the
// objects currently set.
struct NagiosLikeServer
{
    FakeHttpServer server;
    QStringList down;
    QStringList critical;
    // Goes out with both pages, whose bodies stay complete: a test with 500 here still sends
    // readable problem rows, and the session has to ignore them because of the code alone.
    int status = 200;

    // The handler reads the lists and the status when a request arrives, so a test changes the
    // fields and then ticks; the next poll sees the new values. It captures this, so the object
    // must stay where it was built: a copy's handler would still read the fields of the original.
    NagiosLikeServer()
    {
        server.setHandler([this](const FakeHttpServer::Request &request) {
            // Anything that is not a hosts request gets the services page, so a wrong target is
            // not refused here. Tests that care about the target compare it themselves.
            return FakeHttpServer::Response::page(
                isHostsRequest(request) ? hostsPage(down) : servicesPage(critical), status);
        });
    }
};

// The period is in seconds. With the default of 15 a short test is driven by its own ticks; 1 lets
// the session's timer do the polling, and 600 keeps that timer out, so that just the session's
// retries or pollNow() send anything more.
ServerConfig configFor(quint16 port, int period = 15, const QString &name = QStringLiteral("Test"))
{
    ServerConfig config;
    config.ProfileName = name;
    config.ServerAddress = QStringLiteral("127.0.0.1");
    config.ServerPort = QString::number(port);
    config.RequestPeriod = period;
    // Has to come after the fields above are set. A test that changes the request or directory
    // fields afterwards calls it again, as userRequestsSentAsTyped() does.
    config.applyEffectiveValues();
    // Set by hand, since a session refuses to start while this is false; startStopAndCounters()
    // checks that refusal.
    config.ConfigValid = true;
    return config;
}

// Serves HTTPS with a fresh self-signed certificate for this name; returns
// why not, or nothing.
QString serveSelfSigned(FakeHttpServer &server, const QString &commonName)
{
    QSslCertificate certificate;
    QSslKey key;
    QString error;
    // An empty return value means success to the callers, so a failure that comes without a text
    // is given one here. Otherwise the test would go on without a certificate.
    if (!FakeHttpServer::makeSelfSignedCertificate(commonName, &certificate, &key, &error))
        return error.isEmpty() ? QStringLiteral("no certificate") : error;
    // Both callers do this before listenLocal(), so the first connection already finds the server
    // set up for TLS.
    server.setTls(certificate, key);
    return QString();
}

// One tick of the poll timer, as the timer itself would give it.
void tick(ServerSession &session)
{
    // The method is looked up by its name at run time: renaming processTimer, or making it neither
    // a slot nor invokable, still compiles and fails here. The session lives in the test's thread,
    // so the call is made directly and has returned before the next line of the test.
    QVERIFY(QMetaObject::invokeMethod(&session, "processTimer"));
}

// Flattens records to "STATE name" so that one comparison covers state, name and order. A new
// problem has state 0 and a recovered one state 1: web01 going down gives "0 web01", and its
// recovery "1 web01".
QStringList names(const QList<NagiosObjectInfo> &records)
{
    QStringList out;
    for (const NagiosObjectInfo &info : records)
        out << QString::number(info.objectState) + QLatin1Char(' ') + info.objectName;
    return out;
}

// The index must already exist in the spy, so callers first wait for, or check, the number of
// emissions. The list is the signal's first argument.
QList<NagiosObjectInfo> newsAt(const QSignalSpy &spy, int index)
{
    return spy.at(index).at(0).value<QList<NagiosObjectInfo>>();
}

QString textAt(const QSignalSpy &spy, int index)
{
    return spy.at(index).at(0).toString();
}

// The kind is the second argument of sendInformation; value<>() can convert it because
// initTestCase() registers the type.
ServerSession::InfoMessageType kindAt(const QSignalSpy &spy, int index)
{
    return spy.at(index).at(1).value<ServerSession::InfoMessageType>();
}

// Lets a test tell messages apart by kind where the total alone would not show that an error
// slipped in among the informative ones.
int kindCount(const QSignalSpy &spy, ServerSession::InfoMessageType kind)
{
    int count = 0;
    for (int i = 0; i < spy.size(); ++i)
        count += kindAt(spy, i) == kind ? 1 : 0;
    return count;
}

// The whole text as long as one session is active. With several, a line naming the profile comes
// before it, as twoSessionsNameTheProfile() expects.
const QString established = QStringLiteral("Connection with the server is established.");

// A failure is told as "Profile 'NAME' failed: no answer from the server
// since HH:MM." and, on the next line, what went wrong: that reason.
QString reasonAt(const QSignalSpy &spy, int index, const QString &profile = QStringLiteral("Test"))
{
    const QString text = textAt(spy, index);
    // The profile name is escaped, so characters with a meaning in patterns match literally. The
    // time is matched by its form alone, because the minute in which a test runs can't be known
    // beforehand.
    const QRegularExpression head(
        QStringLiteral("^Profile '%1' failed: no answer from the server since \\d\\d:\\d\\d\\.\n")
            .arg(QRegularExpression::escape(profile)));
    const QRegularExpressionMatch match = head.match(text);
    // For "Profile 'Test' failed: no answer from the server since 21:05." followed by a line X,
    // this returns X. Without the heading the text comes back marked, so a comparison with the
    // expected reason fails and prints what was really sent.
    return match.hasMatch() ? text.mid(match.capturedLength()) : QStringLiteral("(no failure heading) ") + text;
}

} // namespace

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each test
// and around each row of its _data function. Servers and sessions are local to their test, so they
// are gone before cleanup() looks at the counters.
class tst_ServerSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startStopAndCounters();
    void requestsAndFirstPasses();
    void userRequestsSentAsTyped();
    void newProblemsAndRecoveries();
    void emptyPageIsOnlyLogged();
    void bodies_data();
    void bodies();
    void binaryGarbageIsNoStatusPage();

    void refusedConnectionsAreCountedThenReportedOnce();
    void errorsAddUpUntilAFailureKeepsTheProblemsAsLastKnown();
    void pollNowDropsTheRequestUnderWay();
    void statusCodes_data();
    void statusCodes();
    void transportErrors_data();
    void transportErrors();
    void failedTlsHandshakeIsUnidentified();
    void unansweredRequestsAreGivenUp();
    void hangingRequestWaitsThenFailsByTime();
    void pagesThatAreNotStatusPages_data();
    void pagesThatAreNotStatusPages();

    void basicAuthenticationHeader_data();
    void basicAuthenticationHeader();
    void refusedPasswordSuspendsUntilStart();

    void selfSignedCertificate_data();
    void selfSignedCertificate();
    void connectionsAcrossPolls_data();
    void connectionsAcrossPolls();

    void setConfigKeepsOrEmptiesProblems();
    void monitoringSwitchedOffDropsItsKind();
    void twoSessionsNameTheProfile();
    void deletingAFailedSessionUncountsIt();

    void autoFallsBackToThePagesOnce_data();
    void autoFallsBackToThePagesOnce();
    void jsonSourceNeverReadsThePages();
};

void tst_ServerSession::initTestCase()
{
    // Signal spies store the arguments as QVariant, which needs these types known to the meta-type
    // system. Registering them here puts that before the first spy of the run.
    qRegisterMetaType<QList<NagiosObjectInfo>>();
    qRegisterMetaType<ServerSession::InfoMessageType>();
    PollingLog::install();
}

void tst_ServerSession::init()
{
    // Tests count lines from zero or compare the log from its first line, so leftovers of the
    // previous test or data row would break them.
    g_pollingLog.clear();
}

void tst_ServerSession::cleanup()
{
    // Every test deletes its sessions; nothing may stay counted.
    QCOMPARE(ServerSession::activeSessionsCount, 0);
    // The counters are static and shared by all sessions. A session that leaves without undoing
    // its share would shift the numbers of later tests; checking here blames the test that caused
    // it.
    QCOMPARE(ServerSession::failedSessionsCount, 0);
}

void tst_ServerSession::startStopAndCounters()
{
    NagiosLikeServer nagios;
    QVERIFY(nagios.server.listenLocal());

    ServerConfig invalid = configFor(nagios.server.port());
    // Neither the constructor, asked to start at once, nor an explicit start() may get an invalid
    // configuration running.
    invalid.ConfigValid = false;
    {
        ServerSession session(invalid, true);
        QVERIFY(!session.isRunning());
        session.start();
        QVERIFY(!session.isRunning());
    }
    QVERIFY(g_pollingLog.contains(QStringLiteral("Can't start session for \"Test\" - configuration is invalid.")));

    ServerConfig disabled = configFor(nagios.server.port());
    // A disabled profile is not an error: the constructor's request to start is passed over, and
    // the session does not count as active.
    disabled.ProfileEnabled = false;
    {
        ServerSession session(disabled, true);
        QVERIFY(!session.isRunning());
        QCOMPARE(ServerSession::activeSessionsCount, 0);
    }

    // The comparison at the end covers the whole log, so the lines of the two sessions above must
    // go first.
    g_pollingLog.clear();
    ServerSession session(configFor(nagios.server.port()), false);
    QVERIFY(!session.isRunning());
    session.start();
    QVERIFY(session.isRunning());
    QCOMPARE(ServerSession::activeSessionsCount, 1);
    // Starting a running session must not count it twice; otherwise one stop() would leave the
    // counter at 1 for good.
    session.start();
    QCOMPARE(ServerSession::activeSessionsCount, 1);
    session.stop();
    QVERIFY(!session.isRunning());
    QCOMPARE(ServerSession::activeSessionsCount, 0);
    session.stop();
    // On a stopped session this just starts it and logs one line. The restart() after it finds the
    // session running and logs two, a STOP and a START, and the counter stays at 1.
    session.restart();
    QVERIFY(session.isRunning());
    session.restart();
    QCOMPARE(ServerSession::activeSessionsCount, 1);
    // Renaming doesn't interrupt the session. The log lines written afterwards carry the new name,
    // so the last STOP below says "Renamed" although its START said "Test".
    session.setProfileName(QStringLiteral("Renamed"));
    QVERIFY(session.isRunning());
    session.stop();

    // One line for each call, in order, except two for the restart of the running session: eight
    // in all. The test doesn't go back to the event loop after clearing the log, so no answer from
    // the server can add a line in between.
    QCOMPARE(g_pollingLog,
             (QStringList{"START session for \"Test\"", "Session \"Test\" already running.",
                          "STOP session for \"Test\"", "Session \"Test\" already stopped",
                          "START session for \"Test\"", "STOP session for \"Test\"",
                          "START session for \"Test\"", "STOP session for \"Renamed\""}));
}

void tst_ServerSession::requestsAndFirstPasses()
{
    NagiosLikeServer nagios;
    QVERIFY(nagios.server.listenLocal());
    // Deliberately not in alphabetical order, so that the order of the news and the order of
    // problemHosts() can be told apart below.
    nagios.down = QStringList{"web01", "Mail Server"};
    nagios.critical = QStringList{"SMTP@Mail Server"};

    // Created stopped, so that both spies are connected before anything is sent.
    ServerSession session(configFor(nagios.server.port()), false);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    session.start();

    // The first poll is sent at once: the hosts page, then the services page.
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 2, 10000);
    QCOMPARE(nagios.server.requestCount(), 2);
    QCOMPARE(nagios.server.requests().at(0).target, hostsTarget);
    QCOMPARE(nagios.server.requests().at(1).target, servicesTarget);
    // Without HTTP authentication in the configuration, no credentials header may be sent, not
    // even an empty one.
    QVERIFY(!nagios.server.requests().at(0).headers.contains("authorization"));
    for (const FakeHttpServer::Request &request : nagios.server.requests())
        QCOMPARE(request.headers.value("user-agent"), QByteArray("Vigitray/" VIGITRAY_VERSION));

    // The news has the hosts in the order they were set above, whereas problemHosts(), checked
    // further down, has Mail Server before web01. A service set as SMTP@Mail Server is reported as
    // "SMTP:Mail Server".
    QCOMPARE(names(newsAt(news, 0)), (QStringList{"0 web01", "0 Mail Server"}));
    QCOMPARE(names(newsAt(news, 1)), QStringList{"0 SMTP:Mail Server"});
    const NagiosObjectInfo smtp = newsAt(news, 1).at(0);
    QCOMPARE(smtp.objectStatus, QStringLiteral("CRITICAL"));
    // The link is built from the configured address and port. The space in the host name becomes a
    // plus sign, as a query string needs.
    QCOMPARE(smtp.objectLink,
             QStringLiteral("http://127.0.0.1:%1/nagios/cgi-bin/extinfo.cgi?type=2&host=Mail+Server&service=SMTP")
                 .arg(nagios.server.port()));

    // Two pages were answered but the connection is announced once: the message belongs to the
    // change of state, not to each answer.
    QCOMPARE(info.size(), 1);
    QCOMPARE(textAt(info, 0), established);
    QCOMPARE(kindAt(info, 0), ServerSession::InfoMessage);

    QCOMPARE(session.problemHostsCount(), 2);
    QCOMPARE(session.problemServicesCount(), 1);
    QCOMPARE(names(session.problemHosts()), (QStringList{"0 Mail Server", "0 web01"}));
    QVERIFY(session.isHostListed(QStringLiteral("x")) == false);

    // Nothing changed: the next poll brings no news and no message.
    tick(session);
    QTRY_COMPARE_WITH_TIMEOUT(nagios.server.requestCount(), 4, 10000);
    // The server counts a request when it arrives, before the session has read the answer. That a
    // signal does not come can be seen only after leaving it some time to come.
    QTest::qWait(200);
    QCOMPARE(news.size(), 2);
    QCOMPARE(info.size(), 1);
}

void tst_ServerSession::userRequestsSentAsTyped()
{
    NagiosLikeServer nagios;
    QVERIFY(nagios.server.listenLocal());
    ServerConfig config = configFor(nagios.server.port());
    config.UseUserDefExecDir = true;
    // Typed without a slash in front, yet the request has to go to /cgi-bin/: the session supplies
    // the separators on both sides.
    config.UserDefNagiosExecDir = QStringLiteral("cgi-bin");
    config.UseUserDefHostsRequest = true;
    // The plus sign and %2C are there to catch a change of encoding on the way. Decoding and
    // encoding the query again could turn them into a space or %2B and a bare comma, which to the
    // server is another request.
    config.UserDefHostsRequest = QStringLiteral("status.cgi?hostgroup=all&style=hostdetail&hoststatustypes=4&sortoption=a+b%2Cc");
    config.UseUserDefSrvcsRequest = true;
    config.UserDefServicesRequest = QStringLiteral("status.cgi?host=all&servicestatustypes=16");
    // Called a second time because configFor() worked out the effective values before these
    // request fields were filled in.
    config.applyEffectiveValues();

    ServerSession session(config, true);
    QTRY_COMPARE_WITH_TIMEOUT(nagios.server.requestCount(), 2, 10000);
    QCOMPARE(nagios.server.requests().at(0).target,
             QByteArray("/cgi-bin/status.cgi?hostgroup=all&style=hostdetail&hoststatustypes=4&sortoption=a+b%2Cc"));
    QCOMPARE(nagios.server.requests().at(1).target,
             QByteArray("/cgi-bin/status.cgi?host=all&servicestatustypes=16"));
}

void tst_ServerSession::newProblemsAndRecoveries()
{
    NagiosLikeServer nagios;
    QVERIFY(nagios.server.listenLocal());
    nagios.down = QStringList{"a", "b"};
    ServerSession session(configFor(nagios.server.port()), true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 2, 10000);
    QCOMPARE(names(newsAt(news, 0)), (QStringList{"0 a", "0 b"}));
    QVERIFY(newsAt(news, 1).isEmpty()); // the first services pass, empty

    // b recovers, c goes down, a stays: one list, new first.
    nagios.down = QStringList{"c", "A"};
    // The ampersand has to come through the page and its links unharmed, so that the service is
    // reported as HTTP:R&D.
    nagios.critical = QStringList{"HTTP@R&D"};
    tick(session);
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 4, 10000);
    // The host now sent as "A" is the known "a": names are compared without regard to case, so it
    // is neither new nor recovered. What remains is c with state 0 and then b with state 1.
    QCOMPARE(names(newsAt(news, 2)), (QStringList{"0 c", "1 b"}));
    QCOMPARE(names(newsAt(news, 3)), QStringList{"0 HTTP:R&D"});
    // A recovered record keeps the status of the problem that ended, so a receiver can say what
    // has recovered.
    QCOMPARE(newsAt(news, 2).at(1).objectStatus, QStringLiteral("HOSTDOWN"));

    nagios.critical.clear();
    tick(session);
    // Just one more emission for this poll: the hosts page is the same as before, and after the
    // first pass an unchanged page sends nothing.
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 5, 10000);
    QCOMPARE(names(newsAt(news, 4)), QStringList{"1 HTTP:R&D"});
    // The record keeps the spelling first seen: "a", although the server has been sending "A".
    QCOMPARE(names(session.problemHosts()), (QStringList{"0 a", "0 c"}));
}

void tst_ServerSession::emptyPageIsOnlyLogged()
{
    FakeHttpServer server;
    QVERIFY(server.listenLocal());
    // The hosts request gets an answer without a single byte of body, and the services request a
    // proper page without problems.
    server.setHandler([](const FakeHttpServer::Request &request) {
        return FakeHttpServer::Response::page(isHostsRequest(request) ? QByteArray()
                                                                      : servicesPage({}));
    });
    ServerSession session(configFor(server.port()), false);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    session.start();
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 1, 10000);
    QVERIFY(newsAt(news, 0).isEmpty()); // the services pass, not the hosts pass
    QVERIFY(g_pollingLog.contains(QStringLiteral("Empty data from hosts!")));
    // Both pages were asked for, so an empty page does not end the poll. That differs from a page
    // with foreign content, after which the services page is not requested.
    QCOMPARE(server.requestCount(), 2);
}

void tst_ServerSession::bodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("hosts");

    const QByteArray two = hostsPage({"web01", "db1"});
    // Finds where the second host's cell starts by searching from the first host's name onwards.
    // The literal must match the cell that hostsPage() writes; if that markup changes, this search
    // has to change with it.
    const qsizetype second = two.indexOf("<td class='statusHOSTDOWN'>", two.indexOf("web01"));
    // The NUL goes between the two rows, so web01 is read and db1, which comes after it, is not.
    QTest::newRow("text ends at the first NUL")
        << QByteArray(two.left(second) + '\0' + two.mid(second)) << QStringList{"0 web01"};
    QTest::newRow("UTF-8 names") << hostsPage({QString::fromUtf8("Zürich-01")})
                                 << QStringList{QString::fromUtf8("0 Zürich-01")};
    // The stray bytes come after the complete page. They are not valid UTF-8, and decoding them
    // must not cost the row that was read properly.
    QTest::newRow("broken UTF-8 survives")
        << QByteArray(hostsPage({"web01"}) + "\xff\xfe\xc3\n") << QStringList{"0 web01"};
}

// Bytes that are no status page at all: counted like any bad answer, then
// one message, and nothing read off them.
void tst_ServerSession::binaryGarbageIsNoStatusPage()
{
    QByteArray binary(4096, '\0');
    // The values run from 1 to 251, so there is no NUL that would cut the text short and turn this
    // into another case. They are the same on each run: byte 0 is 14, and byte 1 is (7919 + 13) %
    // 251 + 1 = 152. The largest product, 4095 * 7919, fits an int easily.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7919 + 13) % 251 + 1);
    FakeHttpServer server;
    QVERIFY(server.listenLocal());
    server.setHandler([binary](const FakeHttpServer::Request &) { return FakeHttpServer::Response::page(binary); });
    ServerConfig config = configFor(server.port());
    config.EnableSrvcsMonitoring = false;
    ServerSession session(config, false);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    // A bad page brings no news, and no message at first, so the end of a poll is the one signal
    // to wait for here.
    QSignalSpy polls(&session, &ServerSession::pollFinished);
    session.start();
    for (int poll = 1; poll <= 3; ++poll) {
        // The poll must have ended before the next tick, because a tick during a running request
        // sends nothing and the loop would then wait in vain.
        QTRY_COMPARE_WITH_TIMEOUT(polls.size(), poll, 10000);
        tick(session);
    }
    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 1, 10000);
    QCOMPARE(reasonAt(info, 0), QStringLiteral("The server's answer is not a Nagios status page."));
    QCOMPARE(news.size(), 0);
}

void tst_ServerSession::bodies()
{
    QFETCH(QByteArray, body);

    FakeHttpServer server;
    QVERIFY(server.listenLocal());
    server.setHandler([body](const FakeHttpServer::Request &request) {
        return FakeHttpServer::Response::page(isHostsRequest(request) ? body : servicesPage({}));
    });
    ServerConfig config = configFor(server.port());
    // With services off, a poll is one request, so the single emission waited for below can come
    // only from the body under test.
    config.EnableSrvcsMonitoring = false;
    ServerSession session(config, false);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    session.start();
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 1, 10000);
    // Compares with the "hosts" column of the current row and names that row in a failure.
    QTEST(names(newsAt(news, 0)), "hosts");
    QCOMPARE(kindCount(info, ServerSession::InfoMessage), 1);
    // Together with the line above: the one message is the informative one, so an odd body was not
    // taken for an error.
    QCOMPARE(info.size(), 1);
}

void tst_ServerSession::refusedConnectionsAreCountedThenReportedOnce()
{
    // Polled every second by its own timer.
    const quint16 port = FakeHttpServer::refusedPort();
    // The port was free a moment ago and nothing listens on it, so connections are refused at
    // once. Nobody ticks in this test: with a period of 1 s the session's own timer makes the
    // tries.
    ServerSession session(configFor(port, 1), false);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    session.start();

    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 1, 20000);
    QCOMPARE(kindAt(info, 0), ServerSession::ErrorMessage);
    QCOMPARE(reasonAt(info, 0),
             QStringLiteral("During the execution of the query\nan error occurred:\n'Connection refused'"));
    QCOMPARE(g_pollingLog.mid(1, 4), (QStringList{"Inc httpErrorsCount", "Inc httpErrorsCount",
                                                  "Inc httpErrorsCount", "Processing error"}));
    QVERIFY(session.isFailed());
    QVERIFY(session.isRunning());
    QCOMPARE(ServerSession::failedSessionsCount, 1);

    // Further failures are logged, not announced.
    QTRY_VERIFY_WITH_TIMEOUT(g_pollingLog.count(QStringLiteral("Processing error")) >= 3, 20000);
    QCOMPARE(info.size(), 1);
    // Counting stops once the profile has failed. Later errors show up as "Processing error" lines
    // while this number stays at 3.
    QCOMPARE(g_pollingLog.count(QStringLiteral("Inc httpErrorsCount")), 3);

    // The server comes up: a 200 brings the connection back, once.
    NagiosLikeServer nagios;
    // The same port has to be taken over, since the session's configuration names it. Another
    // program may have grabbed it meanwhile, hence the message.
    QVERIFY2(nagios.server.listenLocal(port), "the refused port was taken meanwhile");
    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 2, 20000);
    QCOMPARE(textAt(info, 1), established);
    QCOMPARE(kindAt(info, 1), ServerSession::InfoMessage);
    QVERIFY(!session.isFailed());
    QCOMPARE(ServerSession::failedSessionsCount, 0);

    // The count starts again: three more errors are only counted.
    nagios.server.shutDown();
    // Remembers the length of the log, so that the count below covers just the errors after the
    // recovery and not the three from before it.
    const int logged = int(g_pollingLog.size());
    QTRY_VERIFY_WITH_TIMEOUT(g_pollingLog.mid(logged).count(QStringLiteral("Inc httpErrorsCount")) == 3, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(info.size() == 3, 20000);
    QCOMPARE(kindAt(info, 2), ServerSession::ErrorMessage);
}

// After a wake-up: a request sent before the machine slept is never going to
// be answered; it is let go, uncounted, and a fresh poll goes out at once.
void tst_ServerSession::pollNowDropsTheRequestUnderWay()
{
    NagiosLikeServer nagios;
    QVERIFY(nagios.server.listenLocal());
    // The handler refers to this variable, so flipping it changes the answer to the next request
    // without replacing the handler.
    bool hold = true;
    nagios.server.setHandler([&](const FakeHttpServer::Request &request) {
        if (hold)
            return FakeHttpServer::Response::hold();
        return FakeHttpServer::Response::page(isHostsRequest(request) ? hostsPage({"web01"}) : servicesPage({}));
    });
    ServerSession session(configFor(nagios.server.port(), 600), true);
    QSignalSpy polls(&session, &ServerSession::pollFinished);
    // The request must have reached the server before pollNow() is called; otherwise there would
    // be nothing under way to drop.
    QTRY_COMPARE_WITH_TIMEOUT(nagios.server.heldCount(), 1, 10000);

    g_pollingLog.clear();
    hold = false;
    session.pollNow();
    QTRY_COMPARE_WITH_TIMEOUT(polls.size(), 1, 10000);
    QCOMPARE(session.problemHostsCount(), 1);
    // Dropping the old request ends it early, which must not be taken for a failed try. Neither
    // the error count nor the time without an answer may start from it.
    QCOMPARE(g_pollingLog.count(QStringLiteral("Inc httpErrorsCount")), 0);
    QVERIFY(!session.noAnswerTime().isValid());

    // A suspended or stopped session stays as it is.
    session.stop();
    // pollNow() is no hidden start: after stop() the number of requests has to stay the same
    // through the wait.
    const int requests = nagios.server.requestCount();
    session.pollNow();
    QTest::qWait(200);
    QCOMPARE(nagios.server.requestCount(), requests);
}

void tst_ServerSession::errorsAddUpUntilAFailureKeepsTheProblemsAsLastKnown()
{
    NagiosLikeServer nagios;
    QVERIFY(nagios.server.listenLocal());
    nagios.down = QStringList{"web01"};
    ServerConfig config = configFor(nagios.server.port());
    config.EnableSrvcsMonitoring = false; // one request, one answer per poll
    ServerSession session(config, false);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    QSignalSpy polls(&session, &ServerSession::pollFinished);
    session.start();
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 1, 10000);

    // Errors between good polls are not forgiven: the fourth is a failure.
    for (int error = 1; error <= 4; ++error) {
        nagios.status = 500;
        tick(session);
        // Waits for the log line instead of a message, because the first three errors are not
        // announced at all.
        QTRY_COMPARE_WITH_TIMEOUT(g_pollingLog.count(QStringLiteral("HTTP code: 500")), error, 10000);
        if (error == 4)
            break;
        nagios.status = 200;
        tick(session);
        // One poll came first, and each round adds a bad and a good one: 3, 5 and 7 finished polls
        // after errors 1, 2 and 3.
        QTRY_COMPARE_WITH_TIMEOUT(polls.size(), 2 * error + 1, 10000);
        QCOMPARE(nagios.server.requestCount(), 2 * error + 1);
        // Still just the first "established" message. A good answer after a counted error is no
        // new connection, because the profile had not failed.
        QCOMPARE(info.size(), 1);
    }
    // The fourth error is not counted any more; it turns into the failure. The good polls in
    // between did not reset the number.
    QCOMPARE(g_pollingLog.count(QStringLiteral("Inc httpErrorsCount")), 3);
    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 2, 10000);
    QCOMPARE(kindAt(info, 1), ServerSession::ErrorMessage);

    // The failure keeps the problems as last known ones, with the time the
    // server stopped answering; once it answers again nothing of it is news.
    QCOMPARE(session.problemHostsCount(), 1);
    QVERIFY(session.showsLastKnown());
    QVERIFY(session.noAnswerTime().isValid());
    QVERIFY(session.lastAnswerTime() <= session.noAnswerTime());
    QCOMPARE(news.size(), 1);
    nagios.status = 200;
    tick(session);
    // Seven polls up to the third good one, then the one that failed and the one that recovered
    // make nine.
    QTRY_COMPARE_WITH_TIMEOUT(polls.size(), 9, 10000);
    QTest::qWait(100);
    // web01 was kept through the failure, so finding it on the page again is not a new problem.
    // Had the list been emptied, a second emission would come here.
    QCOMPARE(news.size(), 1);
    QVERIFY(!session.showsLastKnown());
    QVERIFY(!session.noAnswerTime().isValid());
    QCOMPARE(info.size(), 3);
    QCOMPARE(textAt(info, 2), established);
}

void tst_ServerSession::statusCodes_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("404") << 404;
    QTest::newRow("500") << 500;
    QTest::newRow("403") << 403;
    QTest::newRow("400") << 400;
    // Following the redirect could end on a page with status 200 that belongs to something else;
    // the code itself has to be reported.
    QTest::newRow("redirect not followed") << 302;
    // 204 belongs to the success codes, but it brings no page to read, so it counts as an error
    // like the rest.
    QTest::newRow("no content") << 204;
}

void tst_ServerSession::statusCodes()
{
    QFETCH(int, status);
    NagiosLikeServer nagios;
    nagios.status = status;
    QVERIFY(nagios.server.listenLocal());
    ServerSession session(configFor(nagios.server.port()), false);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    session.start();

    // Both requests of a poll are answered, and each answer is an error.
    QTRY_COMPARE_WITH_TIMEOUT(nagios.server.requestCount(), 2, 10000);
    // The second poll is needed to pass the limit: two polls of two requests give four errors.
    tick(session);
    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 1, 10000);
    QCOMPARE(nagios.server.requestCount(), 4);
    QCOMPARE(kindAt(info, 0), ServerSession::ErrorMessage);
    QCOMPARE(reasonAt(info, 0), QStringLiteral("HTTP error ocurred: server '127.0.0.1' return error %1\n"
                                             "Monitoring for this profile is impossible.")
                                  .arg(status));
    // All four answers are logged with their code but three are counted, because the fourth is the
    // one that gets reported. Unlike a broken connection, an error code does not keep the services
    // request of the same poll from being sent.
    QCOMPARE(g_pollingLog.count(QStringLiteral("HTTP code: %1").arg(status)), 4);
    QCOMPARE(g_pollingLog.count(QStringLiteral("Inc httpErrorsCount")), 3);
}

void tst_ServerSession::transportErrors_data()
{
    QTest::addColumn<FakeHttpServer::Response>("response");
    QTest::addColumn<QString>("text");

    const QString during = QStringLiteral("During the execution of the query\nan error occurred:\n'%1'");
    QTest::newRow("closed without an answer")
        << FakeHttpServer::Response::close() << during.arg(QStringLiteral("Connection closed"));
    QTest::newRow("no HTTP at all")
        << FakeHttpServer::Response::raw("SSH-2.0-OpenSSH_9.2\r\n\r\n")
        << during.arg(QStringLiteral("Connection closed"));
    // The header promises 5000 bytes and six arrive before the connection closes. Although the
    // code is 200, the cut page must not be read as one with fewer problems.
    QTest::newRow("body shorter than its length")
        << FakeHttpServer::Response::raw("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n<html>")
        << during.arg(QStringLiteral("Connection closed"));
    QTest::newRow("malformed status line")
        << FakeHttpServer::Response::raw("HTTP/1.1 abc def\r\n\r\n") << during.arg(QStringLiteral("Connection closed"));
    // The length is given because the data contains NUL bytes, at which a plain literal would end:
    // six bytes and the six letters make 12. The literal is split because the b of "binary" is a
    // hexadecimal digit and would otherwise become part of the escape before it.
    QTest::newRow("binary bytes")
        << FakeHttpServer::Response::raw(QByteArray("\x16\x03\x01\x00\xff\x00" "binary", 12))
        << during.arg(QStringLiteral("Connection closed"));
    // Qt reports a 407 as an error of the proxy, so the message has the form of a connection error
    // and not "return error 407".
    QTest::newRow("proxy authentication required")
        << FakeHttpServer::Response::raw("HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n")
        << during.arg(QStringLiteral("Proxy requires authentication"));
}

void tst_ServerSession::transportErrors()
{
    QFETCH(FakeHttpServer::Response, response);
    QFETCH(QString, text);

    FakeHttpServer server;
    QVERIFY(server.listenLocal());
    server.setHandler([response](const FakeHttpServer::Request &) { return response; });
    ServerSession session(configFor(server.port()), false);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    session.start();

    // A failed connection takes the rest of its poll with it: the services
    // page is never asked for, and each poll counts one error.
    for (int poll = 1; poll <= 3; ++poll) {
        // The log shows one more counted error after each poll. With two requests in each poll, as
        // in statusCodes(), the number would outrun the loop variable.
        QTRY_COMPARE_WITH_TIMEOUT(g_pollingLog.count(QStringLiteral("Inc httpErrorsCount")), poll, 10000);
        tick(session);
    }
    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 1, 10000);
    // The list covers each request of the test, the one after the last tick included, and none of
    // them may be for the services page.
    for (const FakeHttpServer::Request &request : server.requests())
        QCOMPARE(request.target, hostsTarget);
    QCOMPARE(kindAt(info, 0), ServerSession::ErrorMessage);
    QCOMPARE(reasonAt(info, 0), text);
}

void tst_ServerSession::failedTlsHandshakeIsUnidentified()
{
    // HTTPS to a server that speaks plain HTTP at once: no client error of
    // the listed kinds.
    FakeHttpServer server;
    // The client waits for a TLS handshake and gets readable text instead, so the connection
    // breaks before a request or a certificate is exchanged.
    server.setGreeting("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    QVERIFY(server.listenLocal());
    ServerConfig config = configFor(server.port());
    config.UseHTTPS = true;
    // Certificate errors are allowed, so what fails here is the handshake itself and not the rule
    // about certificates.
    config.DenySSLCert = false;
    ServerSession session(config, false);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    session.start();
    for (int poll = 1; poll <= 3; ++poll) {
        QTRY_COMPARE_WITH_TIMEOUT(g_pollingLog.count(QStringLiteral("Inc httpErrorsCount")), poll, 10000);
        tick(session);
    }
    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 1, 10000);
    QCOMPARE(kindAt(info, 0), ServerSession::ErrorMessage);
    QCOMPARE(reasonAt(info, 0), QStringLiteral("HTTP error ocurred: unidentified error.\n"
                                             "Monitoring for this profile is impossible."));
}

void tst_ServerSession::unansweredRequestsAreGivenUp()
{
    FakeHttpServer server;
    QVERIFY(server.listenLocal());
    server.setHandler([](const FakeHttpServer::Request &) { return FakeHttpServer::Response::hold(); });
    // A period far away: only the retries poll.
    ServerConfig config = configFor(server.port(), 600);
    // Short, to keep the test brief, yet longer than the tolerance of one second used for the
    // times below.
    config.RequestTimeout = 2;
    config.EnableSrvcsMonitoring = false;
    ServerSession session(config, false);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    const QDateTime started = QDateTime::currentDateTime();
    session.start();
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(), 1, 10000);

    // A tick while the request waits sends nothing more: never more than one
    // request waits.
    tick(session);
    QTest::qWait(50);
    QCOMPARE(server.requestCount(), 1);

    // Each request is given up after RequestTimeout, and tried again soon
    // (5 s, then 10 s): the third in a row makes the profile failed.
    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 1, 60000);
    // The tries take about 2 + 5 + 2 + 10 + 2 = 21 s, far less than the period of 600 s, so the
    // second and third requests come from the retries.
    QCOMPARE(server.requestCount(), 3);
    QCOMPARE(g_pollingLog.count(QStringLiteral("Inc httpErrorsCount")), 3);
    QCOMPARE(kindAt(info, 0), ServerSession::ErrorMessage);
    QCOMPARE(reasonAt(info, 0), QStringLiteral("HTTP error ocurred: connection is timed out.\n"
                                               "Monitoring for this profile is impossible."));
    // Since the first request went out, not since it was given up.
    QVERIFY(session.isFailed());
    // Measured from the moment a request was given up, the time would be at least 2 s late and
    // fall outside this tolerance.
    QVERIFY(qAbs(session.noAnswerTime().secsTo(started)) <= 1);
    QVERIFY(textAt(info, 0).contains(session.noAnswerTime().toString(QStringLiteral("hh:mm"))));

    // Late answers: only the request in flight counts.
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    // The failed profile goes on trying, so another request reaches the server and is held there.
    // The test needs one that is still waiting before it can answer it.
    QTRY_COMPARE_WITH_TIMEOUT(server.heldCount() >= 1, true, 30000);
    // Replaced before the held request is answered: any further request would get the page with
    // "stale", so that name in the news would betray that the wrong answer had been used.
    server.setHandler([](const FakeHttpServer::Request &) {
        return FakeHttpServer::Response::page(hostsPage({"stale"}));
    });
    server.releaseHeld(FakeHttpServer::Response::page(hostsPage({"current"})));
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 1, 10000);
    QCOMPARE(names(newsAt(news, 0)), QStringList{"0 current"});
    // The late answer counts as a full recovery: the connection is announced again and the time
    // without an answer is cleared.
    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 2, 10000);
    QCOMPARE(textAt(info, 1), established);
    QVERIFY(!session.noAnswerTime().isValid());
}

void tst_ServerSession::hangingRequestWaitsThenFailsByTime()
{
    FakeHttpServer server;
    QVERIFY(server.listenLocal());
    server.setHandler([](const FakeHttpServer::Request &) { return FakeHttpServer::Response::hold(); });
    ServerConfig config = configFor(server.port(), 600);
    // Lies between the 10 s after which waiting is told and the 30 s after which the request is
    // given up. The three stages therefore come one by one: waiting, failed at 14 s, request given
    // up at 30 s.
    config.FailAfterSeconds = 14;
    ServerSession session(config, false);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    QSignalSpy updated(&session, &ServerSession::problemsUpdated);
    const QDateTime started = QDateTime::currentDateTime();
    session.start();
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(), 1, 10000);
    // A request that has just gone out is normal, so it is not shown as waiting yet.
    QVERIFY(!session.waitingSince().isValid());

    // Waiting is told after 10 s (problemsUpdated refreshes the tool tip),
    // with the time the request went out.
    QTRY_VERIFY_WITH_TIMEOUT(session.waitingSince().isValid(), 20000);
    QVERIFY(!updated.isEmpty());
    QVERIFY(qAbs(session.waitingSince().secsTo(started)) <= 1);
    QVERIFY(!session.isFailed());
    QCOMPARE(info.size(), 0);

    // No answer for FailAfterSeconds: failed, though no try has failed yet.
    QTRY_VERIFY_WITH_TIMEOUT(session.isFailed(), 30000);
    // This failure comes from the clock alone. The request is still open, so nothing has been
    // counted, and yet the profile is reported.
    QCOMPARE(g_pollingLog.count(QStringLiteral("Inc httpErrorsCount")), 0);
    QCOMPARE(info.size(), 1);
    QCOMPARE(kindAt(info, 0), ServerSession::ErrorMessage);
    QCOMPARE(reasonAt(info, 0), QStringLiteral("HTTP error ocurred: connection is timed out.\n"
                                               "Monitoring for this profile is impossible."));
    QVERIFY(qAbs(session.noAnswerTime().secsTo(started)) <= 1);
    // Failed is no longer "waiting".
    QVERIFY(!session.waitingSince().isValid());

    // The request is given up after RequestTimeout (30 s): counted, not told again.
    QTRY_COMPARE_WITH_TIMEOUT(g_pollingLog.count(QStringLiteral("Inc httpErrorsCount")), 1, 40000);
    // Giving up the request afterwards adds to the count but finds the profile failed already, so
    // the user gets no second message about the same silence.
    QCOMPARE(info.size(), 1);
}

void tst_ServerSession::pagesThatAreNotStatusPages_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("message");

    // A form served with status 200 looks like success to HTTP; the content alone gives it away.
    QTest::newRow("single sign-on login page")
        << QByteArray("<html><body>\n<form action='/sso/login'><input name='user'><input type='password'></form>\n"
                      "</body></html>\n")
        << QStringLiteral("The server's answer is not a Nagios status page.");
    QFile restarting(QStringLiteral(VIGITRAY_TESTS_DIR "/data/nagios4-error-no-status.html"));
    QVERIFY(restarting.open(QIODevice::ReadOnly));
    // Here the server explains itself, so the message quotes the error from the page instead of
    // the general sentence.
    QTest::newRow("Nagios restarting") << restarting.readAll()
                                       << QStringLiteral("Nagios answers: \"Error: Could not read host and service "
                                                         "status information!\"");
}

// 200 answers without status: counted like failed requests, one message
// after the third, the known problems kept; the status page coming back with
// the same problems brings no news.
void tst_ServerSession::pagesThatAreNotStatusPages()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, message);

    NagiosLikeServer nagios;
    nagios.down = QStringList{QStringLiteral("web01")};
    nagios.critical = QStringList{QStringLiteral("HTTP@web01")};
    QVERIFY(nagios.server.listenLocal());
    ServerSession session(configFor(nagios.server.port()), false);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    session.start();
    // A good poll comes first, so that there are known problems which the bad answers could
    // wrongly remove.
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 2, 10000);
    QCOMPARE(session.problemHostsCount(), 1);
    QCOMPARE(session.problemServicesCount(), 1);
    QCOMPARE(info.size(), 1); // connection established

    nagios.server.setHandler([page](const FakeHttpServer::Request &) { return FakeHttpServer::Response::page(page); });
    for (int poll = 1; poll <= 5; ++poll) {
        // Taken anew in each round, because the check below is about this poll alone: exactly one
        // request more.
        const int requests = nagios.server.requestCount();
        tick(session);
        // The hosts page is not a status page: the poll ends there.
        QTRY_COMPARE_WITH_TIMEOUT(g_pollingLog.count(QStringLiteral("Not a status page from \"Test\"")), poll, 10000);
        // Leaves time for a services request to arrive, if the session were wrongly to send one.
        QTest::qWait(50);
        QCOMPARE(nagios.server.requestCount(), requests + 1);
        // The third bad answer in a row makes the profile failed.
        QCOMPARE(info.size(), poll < 3 ? 1 : 2);
    }
    QCOMPARE(kindAt(info, 1), ServerSession::ErrorMessage);
    QCOMPARE(reasonAt(info, 1), message);
    QVERIFY(session.isFailed());
    QCOMPARE(news.size(), 2);
    // No rows on a foreign page does not mean that the problems are over. Both lists keep their
    // entry, and no recovery is announced.
    QCOMPARE(session.problemHostsCount(), 1);
    QCOMPARE(session.problemServicesCount(), 1);

    // The real pages again, with the same problems: polling goes on silently.
    nagios.server.setHandler([&nagios](const FakeHttpServer::Request &request) {
        return FakeHttpServer::Response::page(isHostsRequest(request) ? hostsPage(nagios.down)
                                                                      : servicesPage(nagios.critical));
    });
    tick(session);
    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 3, 10000);
    QCOMPARE(textAt(info, 2), established);
    // Two requests from the first poll and five from the bad ones make seven, so the eighth is the
    // hosts request of the good poll. The wait after it gives the services answer time to come in.
    QTRY_VERIFY_WITH_TIMEOUT(!session.isFailed() && nagios.server.requestCount() >= 8, 10000);
    QTest::qWait(100);
    QCOMPARE(news.size(), 2);
    QCOMPARE(session.problemHostsCount(), 1);
    QCOMPARE(session.problemServicesCount(), 1);
}

void tst_ServerSession::basicAuthenticationHeader_data()
{
    QTest::addColumn<bool>("useAuth");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("header");

    // The missing header is looked up as an empty byte array, which is what this row expects.
    QTest::newRow("off") << false << "nagiosadmin" << "secret" << QByteArray();
    QTest::newRow("on") << true << "nagiosadmin" << "secret"
                        << QByteArray("Basic " + QByteArray("nagiosadmin:secret").toBase64());
    // Login and password are joined and turned into UTF-8 before the Base64 step. The colon inside
    // the password is harmless, because the first colon is the one that separates it from the
    // login.
    QTest::newRow("non-ASCII password") << true << "admin" << QString::fromUtf8("pässwörd:1")
                                        << QByteArray("Basic " + QString::fromUtf8("admin:pässwörd:1").toUtf8().toBase64());
}

void tst_ServerSession::basicAuthenticationHeader()
{
    QFETCH(bool, useAuth);
    QFETCH(QString, login);
    QFETCH(QString, password);

    NagiosLikeServer nagios;
    QVERIFY(nagios.server.listenLocal());
    ServerConfig config = configFor(nagios.server.port());
    config.UseHTTPAuth = useAuth;
    config.Login = login;
    config.Password = password;
    ServerSession session(config, true);
    QTRY_COMPARE_WITH_TIMEOUT(nagios.server.requestCount(), 2, 10000);
    for (const FakeHttpServer::Request &request : nagios.server.requests())
        QTEST(request.headers.value("authorization"), "header");
    // Neither the user nor the password goes to the log.
    for (const QString &line : std::as_const(g_pollingLog)) {
        // Holds for the whole log of this run, the lines about starting and polling included, and
        // for each row, even the one with authentication off.
        QVERIFY(!line.contains(login));
        QVERIFY(!line.contains(password));
    }
}

void tst_ServerSession::refusedPasswordSuspendsUntilStart()
{
    NagiosLikeServer nagios;
    nagios.status = 401;
    QVERIFY(nagios.server.listenLocal());
    // A period of one second makes a forgotten suspension visible quickly: the waits below would
    // let several polls through.
    ServerConfig config = configFor(nagios.server.port(), 1);
    config.UseHTTPAuth = true;
    config.Login = QStringLiteral("nagiosadmin");
    config.Password = QStringLiteral("wrong");
    ServerSession session(config, false);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    // The receiver shows a modal box: a nested event loop, here for 2.5
    // periods, while the message is being reported.
    bool reported = false;
    // Connected after the spy, so the spy has recorded the message before the nested loop starts.
    connect(&session, &ServerSession::sendInformation, this,
            [&reported](const QString &, ServerSession::InfoMessageType kind) {
                if (kind != ServerSession::FatalErrorMessage || reported)
                    return;
                QEventLoop box;
                // During these 2.5 s the session's timer is free to fire, so a session that
                // suspended itself only after the report would send more requests here.
                QTimer::singleShot(2500, &box, &QEventLoop::quit);
                box.exec();
                // Set after the box has closed, so the wait in the test ends when the report is
                // over and not while it is still open.
                reported = true;
            });
    session.start();

    QTRY_VERIFY_WITH_TIMEOUT(reported, 15000);
    QCOMPARE(info.size(), 1);
    QCOMPARE(kindAt(info, 0), ServerSession::FatalErrorMessage);
    QCOMPARE(textAt(info, 0), QStringLiteral("HTTP error ocurred: invalid password or username.\n"
                                             "Monitoring for this profile is impossible."));
    QVERIFY(session.isFailed());
    QVERIFY(session.isRunning());
    // Suspended: the services request of that poll was dropped, and the
    // timer sends nothing more, during the report or after it.
    QTest::qWait(1500);
    // The hosts request that got the 401 is the only one. Asking again with the same refused
    // password could get an account locked on some servers.
    QCOMPARE(nagios.server.requestCount(), 1);
    QCOMPARE(info.size(), 1);

    // Resumed one period later, as after a fresh start.
    nagios.status = 200;
    // The session still counts as running, but here start() lifts the suspension instead of being
    // passed over as in startStopAndCounters().
    session.start();
    // Checked before the event loop runs again, so it shows that start() itself sends nothing in
    // this case.
    QCOMPARE(nagios.server.requestCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 2, 10000);
    QVERIFY(newsAt(news, 0).isEmpty());
    QVERIFY(newsAt(news, 1).isEmpty());
    QCOMPARE(info.size(), 2);
    QCOMPARE(textAt(info, 1), established);
    QVERIFY(!session.isFailed());
    QCOMPARE(g_pollingLog.count(QStringLiteral("Processing error")), 1);
}

void tst_ServerSession::selfSignedCertificate_data()
{
    QTest::addColumn<bool>("denyCertificate");
    QTest::newRow("certificate errors allowed") << false;
    QTest::newRow("certificate errors refused") << true;
}

void tst_ServerSession::selfSignedCertificate()
{
    QFETCH(bool, denyCertificate);
    // Without TLS support in Qt both rows would fail in ways that look like faults of the session;
    // this stops them with the real cause.
    QVERIFY(QSslSocket::supportsSsl());

    NagiosLikeServer nagios;
    // A name other than the address: two errors to number.
    const QString error = serveSelfSigned(nagios.server, QStringLiteral("nagios.test"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    nagios.down = QStringList{"web01"};
    QVERIFY(nagios.server.listenLocal());

    ServerConfig config = configFor(nagios.server.port());
    config.UseHTTPS = true;
    config.DenySSLCert = denyCertificate;
    ServerSession session(config, false);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    session.start();

    if (!denyCertificate) {
        QTRY_COMPARE_WITH_TIMEOUT(news.size(), 2, 10000);
        QCOMPARE(names(newsAt(news, 0)), QStringList{"0 web01"});
        // The links opened from a record must use the same scheme as the polls, or they would lead
        // to a port that speaks TLS with plain HTTP.
        QVERIFY(newsAt(news, 0).at(0).objectLink.startsWith(
            QStringLiteral("https://127.0.0.1:%1/nagios/cgi-bin/").arg(nagios.server.port())));
        QCOMPARE(info.size(), 1);
        QCOMPARE(textAt(info, 0), established);
        return;
    }

    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 1, 10000);
    QCOMPARE(kindAt(info, 0), ServerSession::FatalErrorMessage);
    const QString text = textAt(info, 0);
    const QString head = QStringLiteral("Server certificate 127.0.0.1:%1 contains the following errors:\n")
                             .arg(nagios.server.port());
    const QString tail = QStringLiteral("On the tab \"Misc\" in configuration window, you can allow SSL certificates which contain errors.\n");
    QVERIFY2(text.startsWith(head) && text.endsWith(tail), qPrintable(text));
    // Takes out what stands between the fixed beginning and end: the numbered list of errors, one
    // on each line.
    const QStringList errors = text.mid(head.size(), text.size() - head.size() - tail.size())
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors.at(0).startsWith(QLatin1String("1) ")), qPrintable(text));
    QVERIFY2(errors.at(1).startsWith(QLatin1String("2) ")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("self-signed")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("host name")), qPrintable(text));
    // The connection is dropped before a request is written, so a login in the configuration would
    // not reach a server whose certificate was refused.
    QCOMPARE(nagios.server.requestCount(), 0);
    QVERIFY(news.isEmpty());
    QTest::qWait(300);
    QCOMPARE(info.size(), 1);
}

void tst_ServerSession::connectionsAcrossPolls_data()
{
    QTest::addColumn<bool>("https");
    QTest::addColumn<bool>("offerHttp2");
    QTest::addColumn<int>("connections");
    // Plain HTTP keeps its connection from poll to poll; over TLS each poll
    // has one of its own (both of its requests on it), so the TLS state a
    // kept connection gathers can't grow through a long run.
    QTest::newRow("plain HTTP, kept alive") << false << false << 1;
    QTest::newRow("HTTPS, one connection a poll") << true << false << 3;
    QTest::newRow("HTTPS server offering HTTP/2") << true << true << 3;
}

void tst_ServerSession::connectionsAcrossPolls()
{
    QFETCH(bool, https);
    QFETCH(bool, offerHttp2);
    QFETCH(int, connections);

    NagiosLikeServer nagios;
    if (https) {
        // The certificate is made for the address itself this time, and its remaining errors are
        // allowed below, so the connections are not cut short by the certificate.
        const QString error = serveSelfSigned(nagios.server, QStringLiteral("127.0.0.1"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        nagios.server.setOfferHttp2(offerHttp2);
    }
    QVERIFY(nagios.server.listenLocal());

    ServerConfig config = configFor(nagios.server.port());
    config.UseHTTPS = https;
    config.DenySSLCert = false;
    ServerSession session(config, false);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);

    // Every poll changes both pages, so each of its two answers brings news.
    for (int poll = 0; poll < 3; ++poll) {
        // Polls 0 and 2 have the problems and poll 1 has none, so the news is in turn new,
        // recovered and new again. An unchanged page would send nothing, and the loop could not
        // tell when its answer was in.
        nagios.down = poll % 2 ? QStringList() : QStringList{"web01"};
        nagios.critical = poll % 2 ? QStringList() : QStringList{"HTTP@web01"};
        if (poll == 0)
            session.start();
        else
            tick(session);
        // Waits for 2, 4 and then 6 emissions, so both answers of a poll are in before the next
        // tick.
        QTRY_COMPARE_WITH_TIMEOUT(news.size(), 2 * (poll + 1), 10000);
    }

    QCOMPARE(nagios.server.requestCount(), 6);
    for (const FakeHttpServer::Request &request : nagios.server.requests())
        QCOMPARE(request.method, QByteArray("GET"));
    // Six requests in three polls: one connection for all of them with plain HTTP, or three with
    // TLS, each shared by the two requests of its poll.
    QCOMPARE(nagios.server.connectionCount(), connections);
    if (https) {
        // HTTP/1.1 even where the server would speak HTTP/2.
        QCOMPARE(nagios.server.negotiatedProtocols().size(), connections);
        for (const QByteArray &protocol : nagios.server.negotiatedProtocols())
            QVERIFY2(protocol != QSslConfiguration::ALPNProtocolHTTP2, protocol.constData());
    }
    QCOMPARE(info.size(), 1);
    QVERIFY(!session.isFailed());
}

void tst_ServerSession::setConfigKeepsOrEmptiesProblems()
{
    NagiosLikeServer nagios;
    NagiosLikeServer other;
    QVERIFY(nagios.server.listenLocal());
    QVERIFY(other.server.listenLocal());
    // The same problem on both servers: if it is announced after the move to the other one, that
    // can only be because the list was emptied.
    nagios.down = other.down = QStringList{"web01"};

    ServerConfig config = configFor(nagios.server.port());
    ServerSession session(config, true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 2, 10000);
    QCOMPARE(names(newsAt(news, 0)), QStringList{"0 web01"});

    // Only the period changes: restarted, nothing announced again.
    config.RequestPeriod = 20;
    g_pollingLog.clear();
    session.setConfig(config);
    // The restart happens inside setConfig(), so its two lines are there at once, before any event
    // is handled.
    QCOMPARE(g_pollingLog.mid(0, 2),
             (QStringList{"STOP session for \"Test\"", "START session for \"Test\""}));
    QCOMPARE(session.problemHostsCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 4, 10000);
    QVERIFY(newsAt(news, 2).isEmpty()); // first passes after a start emit, empty
    QVERIFY(newsAt(news, 3).isEmpty());

    // Another server: the list is emptied and the problem is new again.
    config.ServerPort = QString::number(other.server.port());
    session.setConfig(config);
    // Checked before the event loop runs: the problems of the old server have to vanish with the
    // change itself, not with the first answer of the new one.
    QCOMPARE(session.problemHostsCount(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 6, 10000);
    QCOMPARE(names(newsAt(news, 4)), QStringList{"0 web01"});

    // A disabled profile: stopped and emptied.
    config.ProfileEnabled = false;
    session.setConfig(config);
    QVERIFY(!session.isRunning());
    // Otherwise the problems of a switched-off profile would stay listed with nothing left to
    // update them.
    QCOMPARE(session.problemHostsCount(), 0);
}

void tst_ServerSession::monitoringSwitchedOffDropsItsKind()
{
    NagiosLikeServer nagios;
    QVERIFY(nagios.server.listenLocal());
    nagios.down = QStringList{"web01"};
    nagios.critical = QStringList{"HTTP@web01"};
    ServerConfig config = configFor(nagios.server.port());
    ServerSession session(config, true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 2, 10000);
    QCOMPARE(session.problemServicesCount(), 1);

    config.EnableHostsMonitoring = false;
    session.setConfig(config);
    // The hosts go at once, while the services, which are still monitored, keep their entry.
    QCOMPARE(session.problemHostsCount(), 0);
    QCOMPARE(session.problemServicesCount(), 1);
    const int before = nagios.server.requestCount();
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 3, 10000);
    QTest::qWait(100);
    // One request for the whole poll. The 100 ms before it would let a hosts request show up if
    // one were still sent.
    QCOMPARE(nagios.server.requestCount(), before + 1);
    QCOMPARE(nagios.server.requests().last().target, servicesTarget);

    config.EnableSrvcsMonitoring = false;
    session.setConfig(config);
    QCOMPARE(session.problemServicesCount(), 0);
}

void tst_ServerSession::twoSessionsNameTheProfile()
{
    const quint16 refused = FakeHttpServer::refusedPort();
    NagiosLikeServer nagios;
    QVERIFY(nagios.server.listenLocal());
    // Started by the constructor before its spy exists. Nothing is lost, because answers are
    // handled in the event loop, which first runs after the spies are connected.
    ServerSession working(configFor(nagios.server.port(), 15, QStringLiteral("Working")), true);
    ServerSession failing(configFor(refused, 1, QStringLiteral("Failing")), false);
    QSignalSpy workingInfo(&working, &ServerSession::sendInformation);
    QSignalSpy failingInfo(&failing, &ServerSession::sendInformation);
    failing.start();
    QCOMPARE(ServerSession::activeSessionsCount, 2);

    QTRY_COMPARE_WITH_TIMEOUT(failingInfo.size(), 1, 20000);
    // The failure names its profile itself, with one profile as with several.
    QVERIFY2(reasonAt(failingInfo, 0, QStringLiteral("Failing")).startsWith(QLatin1String("During the execution")),
             qPrintable(textAt(failingInfo, 0)));
    QCOMPARE(ServerSession::failedSessionsCount, 1);

    tick(working);
    working.restart();
    QTRY_COMPARE_WITH_TIMEOUT(workingInfo.size(), 1, 10000);
    // Two sessions are active, so the message names its profile on a line in front. Tests with a
    // single session expect the bare text.
    QCOMPARE(textAt(workingInfo, 0), QStringLiteral("Profile 'Working'\n") + established);
}

void tst_ServerSession::deletingAFailedSessionUncountsIt()
{
    NagiosLikeServer nagios;
    nagios.status = 401;
    QVERIFY(nagios.server.listenLocal());
    // On the heap, so that it can be deleted in the middle of the test, while it is in the failed
    // state.
    auto *session = new ServerSession(configFor(nagios.server.port()), true);
    QSignalSpy info(session, &ServerSession::sendInformation);
    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 1, 10000);
    QCOMPARE(ServerSession::failedSessionsCount, 1);
    delete session;
    // The destructor has to take back both counts, that of the failed sessions and that of the
    // active ones.
    QCOMPARE(ServerSession::failedSessionsCount, 0);
    QCOMPARE(ServerSession::activeSessionsCount, 0);

    // setConfig clears the failed state too.
    ServerSession again(configFor(nagios.server.port()), true);
    QSignalSpy againInfo(&again, &ServerSession::sendInformation);
    QTRY_COMPARE_WITH_TIMEOUT(againInfo.size(), 1, 10000);
    QVERIFY(again.isFailed());
    ServerConfig config = again.config();
    config.ProfileEnabled = false;
    again.setConfig(config);
    // The old failure says nothing about the new configuration, so it is cleared there, and the
    // shared counter goes down with it.
    QVERIFY(!again.isFailed());
    QCOMPARE(ServerSession::failedSessionsCount, 0);
}

// A server with status pages only: whatever it answers to statusjson.cgi.
struct PagesOnlyServer : NagiosLikeServer
{
    int jsonStatus = 404;
    QByteArray jsonBody;

    // The base constructor has installed its own handler by now and this one replaces it. The
    // status pages are always sent without an error here: the status field of the base has no
    // effect, and jsonStatus applies to statusjson.cgi alone.
    PagesOnlyServer()
    {
        server.setHandler([this](const FakeHttpServer::Request &request) {
            if (request.target.contains("statusjson.cgi"))
                return FakeHttpServer::Response::page(jsonBody, jsonStatus);
            return FakeHttpServer::Response::page(
                isHostsRequest(request) ? hostsPage(down) : servicesPage(critical));
        });
    }

    int jsonRequests() const
    {
        // Counts from the server's own list of requests, so it includes those that were answered
        // with an error.
        return int(std::count_if(server.requests().cbegin(), server.requests().cend(),
                                 [](const FakeHttpServer::Request &r) { return r.target.contains("statusjson.cgi"); }));
    }
};

void tst_ServerSession::autoFallsBackToThePagesOnce_data()
{
    QTest::addColumn<int>("jsonStatus");
    QTest::addColumn<QByteArray>("jsonBody");
    QTest::newRow("404") << 404 << QByteArray("<html><body>Not Found</body></html>");
    // In this row and the next two the code is 200, so the session has to judge the content. The
    // last one is even valid JSON, but not the status of Nagios.
    QTest::newRow("a status page in its place") << 200 << hostsPage({"x"});
    QTest::newRow("a login page") << 200 << QByteArray("<html><form action='/login'><input name='user'></form></html>");
    QTest::newRow("JSON of another program") << 200 << QByteArray(R"({"error":"no such endpoint"})");
}

void tst_ServerSession::autoFallsBackToThePagesOnce()
{
    QFETCH(int, jsonStatus);
    QFETCH(QByteArray, jsonBody);
    PagesOnlyServer nagios;
    nagios.jsonStatus = jsonStatus;
    nagios.jsonBody = jsonBody;
    nagios.down = QStringList{"a"};
    nagios.critical = QStringList{"HTTP@web01"};
    QVERIFY(nagios.server.listenLocal());
    ServerConfig config = configFor(nagios.server.port());
    config.DataSource = ServerConfig::AutoSource;
    ServerSession session(config, false);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    QSignalSpy polls(&session, &ServerSession::pollFinished);
    session.start();

    // The first poll asks for the JSON status once, then reads both pages.
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 2, 10000);
    QCOMPARE(names(newsAt(news, 0)), QStringList{"0 a"});
    QCOMPARE(names(newsAt(news, 1)), QStringList{"0 HTTP:web01"});
    QCOMPARE(nagios.server.requests().at(0).target,
             QByteArray("/nagios/cgi-bin/statusjson.cgi?query=hostlist&details=true&hoststatus=down+unreachable"));
    // One JSON request and the two pages: the failed attempt does not cost a whole poll, because
    // the pages are read in the same one.
    QCOMPARE(nagios.server.requestCount(), 3);

    nagios.down.clear();
    tick(session);
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 3, 10000);
    QCOMPARE(names(newsAt(news, 2)), QStringList{"1 a"});
    // A tick while the poll is still under way would wait for the next one.
    QTRY_COMPARE_WITH_TIMEOUT(polls.size(), 2, 10000);
    tick(session);
    QTRY_COMPARE_WITH_TIMEOUT(nagios.server.requestCount(), 7, 10000);
    // Seven requests are 3 + 2 + 2: the later polls go straight to the pages. Asking for the JSON
    // status again each time would add a useless request to every poll.
    QCOMPARE(nagios.jsonRequests(), 1);

    const QString fallback = QStringLiteral("The server offers no JSON status (statusjson.cgi); "
                                            "the status pages are read instead.");
    // The texts are collected and counted, because whether the fallback or the connection is
    // announced first does not matter here.
    QStringList told;
    for (int i = 0; i < info.size(); ++i) {
        QCOMPARE(kindAt(info, i), ServerSession::InfoMessage);
        told << textAt(info, i);
    }
    QCOMPARE(told.count(fallback), 1);
    // Falling back is the expected way on such servers, so the failed JSON request must not be
    // reported as an error.
    QCOMPARE(kindCount(info, ServerSession::ErrorMessage), 0);
}

void tst_ServerSession::jsonSourceNeverReadsThePages()
{
    PagesOnlyServer nagios;
    nagios.jsonStatus = 200;
    // A perfectly readable status page, but not what was asked for: with this source it must be
    // refused and not read as a substitute.
    nagios.jsonBody = hostsPage({"x"});
    nagios.down = QStringList{"a"};
    QVERIFY(nagios.server.listenLocal());
    ServerConfig config = configFor(nagios.server.port());
    config.DataSource = ServerConfig::JsonSource;
    ServerSession session(config, false);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    QSignalSpy polls(&session, &ServerSession::pollFinished);
    session.start();

    // Counted like any bad answer, then one message; the first bad answer
    // of a poll ends it.
    for (int poll = 1; poll <= 3; ++poll) {
        QTRY_COMPARE_WITH_TIMEOUT(polls.size(), poll, 10000);
        // One request for each poll: after the bad answer neither the services query nor a page is
        // asked for.
        QCOMPARE(nagios.server.requestCount(), poll);
        tick(session);
    }
    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 1, 10000);
    QCOMPARE(kindAt(info, 0), ServerSession::ErrorMessage);
    QCOMPARE(reasonAt(info, 0), QStringLiteral("The server's answer is not the JSON status of Nagios (statusjson.cgi)."));
    // Each request the server has seen went to statusjson.cgi, so the pages were not touched even
    // after the failure.
    QCOMPARE(nagios.jsonRequests(), nagios.server.requestCount());
    QCOMPARE(news.size(), 0);
}

// The .moc file included below is needed because the class with Q_OBJECT is defined in this source
// file and not in a header.
VIGITRAY_TEST_MAIN(tst_ServerSession)
#include "tst_ServerSession.moc"
