// The sandboxed Nagios that integration tests poll: a real nagios4 with its
// CGIs behind lighttpd, reached over HTTP and HTTPS with basic authentication,
// whose hosts and services change state on demand.
#include "NagiosSandbox.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslError>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

namespace {

// Bounds one whole request in fetch(). When it runs out the reply is aborted and the page comes
// back with finished false, so a silent server fails a test instead of hanging it.
constexpr int fetchTimeoutMs = 30000;
// In seconds, unlike the limit above. It is handed to the sandbox's wait functions for every
// awaited state change, recoveries in cleanup() included.
constexpr int stateTimeoutSeconds = 60;

// What fetch() brings back. A status of 0 means that no HTTP status arrived, for instance because
// the connection was refused.
struct Page
{
    // True for a reply that ended in any way before the timeout, errors and refusals too: a 401
    // gives finished true and status 401.
    bool finished = false;
    int status = 0;
    QString errorText;
    QString body;
};

} // namespace

// One sandbox is started in initTestCase() and shared by the tests, so a test may count on finding
// every host UP and every service OK. To keep that true, change states of m_sandbox through
// setHost() and setService(), which note the object for cleanup(). Tests that need another
// configuration start a local NagiosSandbox of their own.
class TestNagiosSandbox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls this after each test function, and after each data row of one, also when the
    // test failed.
    void cleanup();

    void pagesAnswerWithoutProblems_data();
    void pagesAnswerWithoutProblems();
    void everyDefaultObjectIsListed();
    void problemsAppearOnBothPages();
    void recoveredObjectsLeaveThePages();
    void wrongPasswordIsRefused_data();
    void wrongPasswordIsRefused();
    void childOfDownParentIsUnreachable();
    void secondSandboxWithoutCredentialsRunsAlongside();
    void ownObjectsBeyondTheResultLimit();

private:
    // A null user sends no Authorization header at all; an empty but non-null one would still send
    // it.
    Page fetch(const QString &url, const QString &user, const QString &password);
    Page fetchOk(const QString &url);
    // expected is the state to wait for when Nagios reports something other than what was set;
    // left empty, it means the same as state.
    void setHost(const QString &host, const QString &state, const QString &expected = QString());
    void setService(const QString &host, const QString &service, const QString &state);

    QNetworkAccessManager m_network;
    NagiosSandbox m_sandbox;
    // Objects a test changed, put back to UP / OK by cleanup().
    QStringList m_changedHosts;
    // Host and service name. An object changed twice in a test is listed twice, so cleanup() sets
    // and awaits it twice.
    QList<QPair<QString, QString>> m_changedServices;
};

// Makes the asynchronous network call look synchronous: a local event loop runs until the reply
// finishes or the timer fires, whichever comes first.
Page TestNagiosSandbox::fetch(const QString &url, const QString &user, const QString &password)
{
    QNetworkRequest request{ QUrl(url) };
    if (!user.isNull()) {
        // The header goes out with the first request, without waiting for a challenge. Basic
        // authentication splits the decoded text at the first colon, so a colon inside the
        // password survives, while one in the user name would not.
        request.setRawHeader("Authorization",
                             "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64());
    }
    // get() merely starts the request. The handlers connected below are in place before
    // loop.exec() lets the reply make progress.
    QNetworkReply *reply = m_network.get(request);
    // The sandbox's certificate is self-signed.
    connect(reply, &QNetworkReply::sslErrors, reply,
            [reply](const QList<QSslError> &) { reply->ignoreSslErrors(); });
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(fetchTimeoutMs);
    loop.exec();

    Page page;
    // Has to be read before abort(), which itself puts the reply into the finished state and would
    // hide the timeout.
    page.finished = reply->isFinished();
    if (!page.finished)
        reply->abort();
    // Without a status line the attribute is an invalid QVariant, and toInt() turns that into 0.
    page.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    page.errorText = reply->errorString();
    page.body = QString::fromUtf8(reply->readAll());
    // The manager leaves deleting replies to its caller. Without this, the replies of all tests
    // would pile up until m_network is destroyed.
    reply->deleteLater();
    return page;
}

// Fetches with the sandbox's own credentials. Problems are logged, not verified: QVERIFY expands
// to a plain return, which does not compile in a function that returns a Page. Callers that depend
// on the status compare it themselves.
Page TestNagiosSandbox::fetchOk(const QString &url)
{
    Page page = fetch(url, m_sandbox.user(), m_sandbox.password());
    // Silence is told apart from a wrong answer first, since the status of an unfinished reply
    // says nothing useful.
    if (!page.finished)
        qWarning("no answer from %s within %d ms", qPrintable(url), fetchTimeoutMs);
    else if (page.status != 200)
        qWarning("%s answered %d: %s", qPrintable(url), page.status, qPrintable(page.errorText));
    return page;
}

// Sets a state and blocks until Nagios reports it, so the caller can fetch pages right afterwards.
// A failing QVERIFY2 leaves just this helper: the test is marked as failed, but the caller's next
// line still runs.
void TestNagiosSandbox::setHost(const QString &host, const QString &state, const QString &expected)
{
    QString error;
    // Noted before the change is tried, so that cleanup() restores the host even if setting or
    // waiting fails halfway.
    m_changedHosts.append(host);
    QVERIFY2(m_sandbox.setHostState(host, state, &error), qPrintable(error));
    // With DOWN and no expected state this waits for DOWN; with DOWN and UNREACHABLE it sets the
    // first and waits for the second.
    QVERIFY2(
        m_sandbox.waitForHostState(host, expected.isEmpty() ? state : expected, stateTimeoutSeconds, &error),
        qPrintable(error));
}

// Counterpart of setHost() for a service, with the same order: note, set, wait. There is no
// separate expected state; the one set is the one awaited.
void TestNagiosSandbox::setService(const QString &host, const QString &service, const QString &state)
{
    QString error;
    m_changedServices.append({ host, service });
    QVERIFY2(m_sandbox.setServiceState(host, service, state, &error), qPrintable(error));
    QVERIFY2(m_sandbox.waitForServiceState(host, service, state, stateTimeoutSeconds, &error),
             qPrintable(error));
}

void TestNagiosSandbox::initTestCase()
{
    // A sandbox that sets neither HTTPS nor credentials serves plain HTTP to anybody, which
    // secondSandboxWithoutCredentialsRunsAlongside() relies on.
    m_sandbox.setHttpsEnabled(true);
    // The blank and the colon in the password are deliberate test data: they have to pass through
    // the server's password check and the header built in fetch().
    m_sandbox.setCredentials(QStringLiteral("nagiosadmin"), QStringLiteral("s3cret pass:word"));
    QString error;
    QElapsedTimer clock;
    clock.start();
    QVERIFY2(m_sandbox.start(&error), qPrintable(QStringLiteral("cannot start the real Nagios: ") + error));
    qInfo("Nagios sandbox up in %lld ms: %s and %s", clock.elapsed(), qPrintable(m_sandbox.baseUrl()),
          qPrintable(m_sandbox.httpsBaseUrl()));
    QVERIFY(m_sandbox.isRunning());
    QVERIFY(m_sandbox.httpPort() != 0);
    QVERIFY(m_sandbox.httpsPort() != 0);
    QVERIFY(m_sandbox.httpPort() != m_sandbox.httpsPort());
    // Both daemons must keep their pid files inside the sandbox directory, the one that
    // cleanupTestCase() expects to be gone after stop().
    QVERIFY(QFileInfo(m_sandbox.dir() + QStringLiteral("/nagios.pid")).isFile());
    QVERIFY(QFileInfo(m_sandbox.dir() + QStringLiteral("/lighttpd.pid")).isFile());
}

void TestNagiosSandbox::cleanupTestCase()
{
    // Copied before stop(), so the check below looks at the directory that was really in use.
    const QString dir = m_sandbox.dir();
    m_sandbox.stop();
    QVERIFY(!m_sandbox.isRunning());
    QVERIFY2(!QFileInfo::exists(dir), qPrintable(dir));
    QTcpSocket socket;
    socket.connectToHost(NagiosSandbox::address(), m_sandbox.httpPort());
    // waitForConnected() returns false on a refused connection as well as after five seconds
    // without an answer; either counts as stopped.
    QVERIFY2(!socket.waitForConnected(5000), "lighttpd still answers after stop()");
}

// Sets every changed object back first and waits afterwards, so the recoveries overlap instead of
// adding up. With nothing changed, all loops are empty and the call costs nothing. If a step
// fails, the function returns before the lists are cleared, and the next cleanup() tries the same
// objects again.
void TestNagiosSandbox::cleanup()
{
    QString error;
    // std::as_const keeps the range loop from detaching, and so copying, the implicitly shared
    // list.
    for (const auto &service : std::as_const(m_changedServices)) {
        QVERIFY2(m_sandbox.setServiceState(service.first, service.second, QStringLiteral("OK"), &error),
                 qPrintable(error));
    }
    for (const QString &host : std::as_const(m_changedHosts))
        QVERIFY2(m_sandbox.setHostState(host, QStringLiteral("UP"), &error), qPrintable(error));
    // Hosts are awaited after all of them have been set. A child such as the branch office can
    // then leave UNREACHABLE while its parent recovers too.
    for (const QString &host : std::as_const(m_changedHosts)) {
        QVERIFY2(m_sandbox.waitForHostState(host, QStringLiteral("UP"), stateTimeoutSeconds, &error),
                 qPrintable(error));
    }
    for (const auto &service : std::as_const(m_changedServices)) {
        QVERIFY2(m_sandbox.waitForServiceState(service.first, service.second, QStringLiteral("OK"),
                                               stateTimeoutSeconds, &error),
                 qPrintable(error));
    }
    m_changedHosts.clear();
    m_changedServices.clear();
}

void TestNagiosSandbox::pagesAnswerWithoutProblems_data()
{
    QTest::addColumn<bool>("https");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

void TestNagiosSandbox::pagesAnswerWithoutProblems()
{
    QFETCH(bool, https);
    const QString base = https ? m_sandbox.httpsBaseUrl() : m_sandbox.baseUrl();

    // The request constants are relative, starting at the CGI's file name or an equivalent, and
    // are simply appended to the base URL.
    const Page hosts = fetchOk(base + NagiosSandbox::hostsRequest);
    QCOMPARE(hosts.status, 200);
    // Finding the title first gives the negative checks below their meaning: an error page or an
    // empty body would lack the problem classes as well.
    QVERIFY(hosts.body.contains(QLatin1String("Host Status Details")));
    QVERIFY(!hosts.body.contains(QLatin1String("statusHOSTDOWN")));
    QVERIFY(!hosts.body.contains(QLatin1String("statusHOSTUNREACHABLE")));
    // Links with type=1 lead to hosts and those with type=2 to services, so this rules out a host
    // row of any class.
    QVERIFY(!hosts.body.contains(QLatin1String("extinfo.cgi?type=1&")));

    const Page services = fetchOk(base + NagiosSandbox::servicesRequest);
    QCOMPARE(services.status, 200);
    QVERIFY(services.body.contains(QLatin1String("Service Status Details")));
    QVERIFY(!services.body.contains(QLatin1String("statusBGCRITICAL")));
    QVERIFY(!services.body.contains(QLatin1String("statusBGWARNING")));
    QVERIFY(!services.body.contains(QLatin1String("statusBGUNKNOWN")));
    QVERIFY(!services.body.contains(QLatin1String("extinfo.cgi?type=2&")));
}

void TestNagiosSandbox::everyDefaultObjectIsListed()
{
    // Every service of every host, whatever its state: all are checked (none
    // pending). Rows in an OK state alternate between the classes statusEven
    // and statusOdd.
    const Page page = fetchOk(m_sandbox.baseUrl() + QStringLiteral("status.cgi?host=all&limit=0"));
    QCOMPARE(page.status, 200);
    QVERIFY(!page.body.contains(QLatin1String("PENDING")));
    // Mimics how the CGI encodes names in links. Blanks are exempted from percent encoding and
    // become plus signs afterwards, so "R+D Lab" turns into "R%2BD Lab" and then "R%2BD+Lab".
    // Replacing blanks first would encode the new plus signs as well.
    const auto encoded = [](const QString &name) {
        return QString::fromLatin1(QUrl::toPercentEncoding(name, " "))
            .replace(QLatin1Char(' '), QLatin1Char('+'));
    };
    int services = 0;
    for (const QString &host : NagiosSandbox::defaultHosts()) {
        for (const QString &service : NagiosSandbox::defaultServices(host)) {
            // All three strings go into one arg() call, which fills the placeholders in a single
            // pass. Chained calls would mistake the %2 inside an inserted "R%2BD+Lab" for the next
            // placeholder.
            const QString cell = QStringLiteral("><a href='extinfo.cgi?type=2&host=%1&service=%2'>%3</a>")
                                     .arg(encoded(host), encoded(service), service);
            QVERIFY2(page.body.contains(QStringLiteral("class='statusEven'") + cell)
                         || page.body.contains(QStringLiteral("class='statusOdd'") + cell),
                     qPrintable(cell));
            ++services;
        }
    }
    // Guards the loops themselves: with an empty host or service list they would check nothing and
    // still pass.
    QCOMPARE(services, 16);
    // As many links as expected services means that the page holds no row beyond those found
    // above.
    QCOMPARE(page.body.count(QLatin1String("<a href='extinfo.cgi?type=2&")), services);
}

void TestNagiosSandbox::problemsAppearOnBothPages()
{
    // The host and the three services belong to four different hosts, so each row on the pages can
    // be traced to one change. Every call waits, hence all four states hold before the first
    // fetch.
    setHost(NagiosSandbox::hostMailServer, QStringLiteral("DOWN"));
    setService(NagiosSandbox::hostRndLab, NagiosSandbox::serviceDiskUsage, QStringLiteral("CRITICAL"));
    setService(NagiosSandbox::hostWeb01, NagiosSandbox::serviceHttp, QStringLiteral("WARNING"));
    setService(NagiosSandbox::hostDbPrimary, NagiosSandbox::serviceMySql, QStringLiteral("UNKNOWN"));

    for (const QString &base : { m_sandbox.baseUrl(), m_sandbox.httpsBaseUrl() }) {
        const Page hosts = fetchOk(base + NagiosSandbox::hostsRequest);
        QCOMPARE(hosts.status, 200);
        // The name cell is one line: class, relative link with the name
        // URL-encoded (blank as "+"), the address as title, the raw name.
        QVERIFY2(hosts.body.contains(QLatin1String("<td align=left valign=center class='statusHOSTDOWN'><a "
                                                   "href='extinfo.cgi?type=1&host=Mail+Server' "
                                                   "title='192.0.2.25'>Mail Server</a>&nbsp;</td>")),
                 qPrintable(hosts.body));
        // One host is down and its row carries one such link, so a second match would mean another
        // host is listed.
        QCOMPARE(hosts.body.count(QLatin1String("extinfo.cgi?type=1&")), 1);

        const Page services = fetchOk(base + NagiosSandbox::servicesRequest);
        QCOMPARE(services.status, 200);
        // The link shows both encodings at once: %2B is the plus sign of the host name, and the
        // bare + stands for a blank.
        QVERIFY2(services.body.contains(QLatin1String(
                     "<td align='left' valign=center class='statusBGCRITICAL'><a "
                     "href='extinfo.cgi?type=2&host=R%2BD+Lab&service=Disk+Usage'>Disk Usage</a></td>")),
                 qPrintable(services.body));
        QVERIFY(services.body.contains(QLatin1String(
            "class='statusBGWARNING'><a href='extinfo.cgi?type=2&host=web01&service=HTTP'>HTTP</a>")));
        QVERIFY(services.body.contains(QLatin1String(
            "class='statusBGUNKNOWN'><a href='extinfo.cgi?type=2&host=DB-Primary&service=MySQL'>MySQL</a>")));
        // The services of the host that is down are still OK: not on this page.
        QVERIFY(!services.body.contains(QLatin1String("host=Mail+Server&service=")));
        QCOMPARE(services.body.count(QLatin1String("<a href='extinfo.cgi?type=2&")), 3);
    }

    // The row pattern the program uses by default finds the host line.
    const QRegularExpression hostRow(
        QStringLiteral("^\\s*<td .*\\s?class=['\"](statusHOSTDOWN|statusHOSTUNREACHABLE)['\"]\\s?.*><a "
                       "href=['\"](\\S+)['\"].*>(.+)</a>"),
        QRegularExpression::CaseInsensitiveOption);
    const Page hosts = fetchOk(m_sandbox.baseUrl() + NagiosSandbox::hostsRequest);
    QStringList found;
    // Matched line by line because ^ without the multiline option anchors at the start of the
    // subject only; run on the whole body, the pattern could match just its first line.
    for (const QString &line : hosts.body.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = hostRow.match(line);
        if (match.hasMatch())
            found << match.captured(1) + QLatin1Char('|') + match.captured(2);
    }
    // Comparing the whole list also proves that no heading or other line of the page matches by
    // accident. Captures 1 and 2 are the class and the link.
    QCOMPARE(found, QStringList{ QStringLiteral("statusHOSTDOWN|extinfo.cgi?type=1&host=Mail+Server") });
}

void TestNagiosSandbox::recoveredObjectsLeaveThePages()
{
    setHost(NagiosSandbox::hostWeb01, QStringLiteral("DOWN"));
    setService(NagiosSandbox::hostMailServer, NagiosSandbox::serviceSmtp, QStringLiteral("CRITICAL"));
    // The closing quote ties the match to the host's own link; a link to one of its services would
    // continue with &service= instead. Seeing the object here first makes its later absence a real
    // change.
    QVERIFY(fetchOk(m_sandbox.baseUrl() + NagiosSandbox::hostsRequest)
                .body.contains(QLatin1String("host=web01'")));
    QVERIFY(fetchOk(m_sandbox.baseUrl() + NagiosSandbox::servicesRequest)
                .body.contains(QLatin1String("host=Mail+Server&service=SMTP'")));

    // Goes through the helpers again so that the recovery is awaited before the pages are fetched.
    setHost(NagiosSandbox::hostWeb01, QStringLiteral("UP"));
    setService(NagiosSandbox::hostMailServer, NagiosSandbox::serviceSmtp, QStringLiteral("OK"));
    QVERIFY(!fetchOk(m_sandbox.baseUrl() + NagiosSandbox::hostsRequest)
                 .body.contains(QLatin1String("extinfo.cgi?type=1&")));
    QVERIFY(!fetchOk(m_sandbox.baseUrl() + NagiosSandbox::servicesRequest)
                 .body.contains(QLatin1String("extinfo.cgi?type=2&")));
}

void TestNagiosSandbox::wrongPasswordIsRefused_data()
{
    QTest::addColumn<bool>("https");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("http, wrong password")
        << false << QStringLiteral("nagiosadmin") << QStringLiteral("wrong");
    QTest::newRow("https, wrong password")
        << true << QStringLiteral("nagiosadmin") << QStringLiteral("wrong");
    // Uses the valid password, so the refusal can come from the user name alone.
    QTest::newRow("http, unknown user")
        << false << QStringLiteral("guest") << QStringLiteral("s3cret pass:word");
    // Null strings make fetch() leave out the header, which differs from sending empty
    // credentials.
    QTest::newRow("http, no credentials") << false << QString() << QString();
    QTest::newRow("https, no credentials") << true << QString() << QString();
}

void TestNagiosSandbox::wrongPasswordIsRefused()
{
    QFETCH(bool, https);
    QFETCH(QString, user);
    QFETCH(QString, password);
    const QString base = https ? m_sandbox.httpsBaseUrl() : m_sandbox.baseUrl();
    const Page page = fetch(base + NagiosSandbox::hostsRequest, user, password);
    // Checked before the status, so a timeout is reported as such and not as a puzzling comparison
    // with 401.
    QVERIFY2(page.finished, "no answer");
    QCOMPARE(page.status, 401);
    QVERIFY(!page.body.contains(QLatin1String("Host Status Details")));
}

void TestNagiosSandbox::childOfDownParentIsUnreachable()
{
    // The order matters: Nagios calls a failing host UNREACHABLE instead of DOWN when its parents
    // are not up, so the switch must be confirmed DOWN before the branch office fails.
    setHost(NagiosSandbox::hostCoreSwitch, QStringLiteral("DOWN"));
    setHost(NagiosSandbox::hostBranchOffice, QStringLiteral("DOWN"), QStringLiteral("UNREACHABLE"));

    const Page hosts = fetchOk(m_sandbox.baseUrl() + NagiosSandbox::hostsRequest);
    QCOMPARE(hosts.status, 200);
    QVERIFY2(hosts.body.contains(QLatin1String(
                 "class='statusHOSTUNREACHABLE'><a href='extinfo.cgi?type=1&host=Branch+Office' "
                 "title='192.0.2.40'>Branch Office</a>")),
             qPrintable(hosts.body));
    QVERIFY(hosts.body.contains(
        QLatin1String("class='statusHOSTDOWN'><a href='extinfo.cgi?type=1&host=Core+Switch' "
                      "title='192.0.2.1'>Core Switch</a>")));
    // Both changed hosts are listed, and no other host is drawn into the outage.
    QCOMPARE(hosts.body.count(QLatin1String("extinfo.cgi?type=1&")), 2);
}

void TestNagiosSandbox::secondSandboxWithoutCredentialsRunsAlongside()
{
    // Handled directly, not through setHost() and setService(), which act on m_sandbox and would
    // make cleanup() restore objects there.
    NagiosSandbox open;
    QString error;
    QVERIFY2(open.start(&error), qPrintable(QStringLiteral("cannot start a second real Nagios: ") + error));
    QVERIFY(open.httpPort() != m_sandbox.httpPort());
    QVERIFY(open.httpPort() != m_sandbox.httpsPort());
    // HTTPS was not enabled for this instance, so it has no such address.
    QVERIFY(open.httpsBaseUrl().isEmpty());
    QVERIFY(open.dir() != m_sandbox.dir());

    QVERIFY2(open.setHostState(NagiosSandbox::hostDbPrimary, QStringLiteral("DOWN"), &error),
             qPrintable(error));
    QVERIFY2(open.waitForHostState(NagiosSandbox::hostDbPrimary, QStringLiteral("DOWN"), stateTimeoutSeconds,
                                   &error),
             qPrintable(error));

    // Without credentials, everything is visible to anybody.
    const Page page = fetch(open.baseUrl() + NagiosSandbox::hostsRequest, QString(), QString());
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains(
        QLatin1String("class='statusHOSTDOWN'><a href='extinfo.cgi?type=1&host=DB-Primary' "
                      "title='192.0.2.20'>DB-Primary</a>")));
    const Page all
        = fetch(open.baseUrl() + QStringLiteral("status.cgi?host=all&limit=0"), QString(), QString());
    QCOMPARE(all.status, 200);
    QCOMPARE(all.body.count(QLatin1String("<a href='extinfo.cgi?type=2&")), 16);

    // The first sandbox did not notice.
    QVERIFY(!fetchOk(m_sandbox.baseUrl() + NagiosSandbox::hostsRequest)
                 .body.contains(QLatin1String("DB-Primary")));

    // Directory and port are copied while the instance runs; both are needed after stop().
    const QString dir = open.dir();
    const quint16 port = open.httpPort();
    open.stop();
    QVERIFY(!QFileInfo::exists(dir));
    QTcpSocket socket;
    socket.connectToHost(NagiosSandbox::address(), port);
    QVERIFY2(!socket.waitForConnected(5000), "the second lighttpd still answers after stop()");
    // Stopping one instance must not take down the daemons of the other, which later tests still
    // use.
    QCOMPARE(fetchOk(m_sandbox.baseUrl() + NagiosSandbox::hostsRequest).status, 200);
}

void TestNagiosSandbox::ownObjectsBeyondTheResultLimit()
{
    // More rows than the CGIs' result_limit (100): only limit=0 lists them all.
    constexpr int hostCount = 105;
    QString definitions;
    for (int i = 1; i <= hostCount; ++i) {
        // The first arg() fills both %1 with the number padded to three digits, the second fills
        // %2 unpadded: 7 gives node-007 and 192.0.2.7. At 105 hosts the last octet stays within
        // its range.
        definitions += QStringLiteral("define host {\n    use sandbox-host\n    host_name node-%1\n"
                                      "    address 192.0.2.%2\n}\n"
                                      "define service {\n    use sandbox-service\n    host_name node-%1\n"
                                      "    service_description Load Average\n}\n")
                           .arg(i, 3, 10, QLatin1Char('0'))
                           .arg(i);
    }
    NagiosSandbox own;
    // Set before start(), and used in place of the default objects, not in addition to them.
    own.setObjectDefinitions(definitions);
    QString error;
    QVERIFY2(own.start(&error), qPrintable(QStringLiteral("cannot start a real Nagios with own objects: ") + error));

    QVERIFY2(own.setServiceState(QStringLiteral("node-105"), QStringLiteral("Load Average"),
                                 QStringLiteral("CRITICAL"), &error),
             qPrintable(error));
    QVERIFY2(own.waitForServiceState(QStringLiteral("node-105"), QStringLiteral("Load Average"),
                                     QStringLiteral("CRITICAL"), stateTimeoutSeconds, &error),
             qPrintable(error));
    QString unknownHostError;
    // web01 is a default host, so its being unknown here shows that the own definitions replaced
    // the defaults. The error has its own variable because failure is the expected outcome.
    QVERIFY(!own.setHostState(NagiosSandbox::hostWeb01, QStringLiteral("DOWN"), &unknownHostError));
    QVERIFY2(unknownHostError.contains(QLatin1String("no host")), qPrintable(unknownHostError));

    // Occurs once per service row, so counting it counts rows.
    const QLatin1String serviceLink("<a href='extinfo.cgi?type=2&");
    const Page limited = fetch(own.baseUrl() + QStringLiteral("status.cgi?host=all"), QString(), QString());
    QCOMPARE(limited.status, 200);
    // Nagios 4.4.6 counts "Results 0 - 100": one row more than the limit.
    QCOMPARE(limited.body.count(serviceLink), 101);
    QVERIFY(limited.body.contains(QLatin1String("Results 0 - 100 of 105 Matching Services")));
    const Page all = fetch(own.baseUrl() + QStringLiteral("status.cgi?host=all&limit=0"), QString(), QString());
    QCOMPARE(all.status, 200);
    QCOMPARE(all.body.count(serviceLink), hostCount);
    // The problem list holds one row out of 105 services, the one made CRITICAL above.
    const Page problems = fetch(own.baseUrl() + NagiosSandbox::servicesRequest, QString(), QString());
    QCOMPARE(problems.status, 200);
    QVERIFY(problems.body.contains(QLatin1String(
        "class='statusBGCRITICAL'><a href='extinfo.cgi?type=2&host=node-105&service=Load+Average'>Load Average</a>")));
    QCOMPARE(problems.body.count(serviceLink), 1);
}

// The class with Q_OBJECT is defined in a .cpp, so the output of moc has to be included after it,
// as the last line does.
VIGITRAY_TEST_MAIN(TestNagiosSandbox)
#include "tst_NagiosSandbox.moc"
