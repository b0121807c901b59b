// Sessions polling a real Nagios 4 (Debian's nagios4 and its CGIs on
// 127.0.0.1): what the first poll reports, how state changes are announced,
// HTTPS with the sandbox's self-signed certificate, and a refused password.
#include "NagiosSandbox.h"
#include "ServerConfig.h"
#include "ServerSession.h"
#include "TestMain.h"

#include <QSignalSpy>

namespace {

// Upper limit in milliseconds for each wait on a session. The QTRY macros go on as soon as their
// condition holds, so the size of this value costs time only when a test fails.
constexpr int waitMs = 30000;
// In seconds, unlike waitMs: how long Nagios gets to show a state after it was submitted.
constexpr int stateTimeoutSeconds = 60;

// "0 Mail Server HOSTDOWN" for each record of every list the spy caught.
QStringList allNews(const QSignalSpy &spy, int from = 0, int to = -1)
{
    // Flattens the emissions with index from up to, but not including, to; a negative to means
    // every emission caught so far. allNews(news, 0, 1) is the first emission alone. Emissions
    // with an empty list add nothing, so a poll without news leaves no trace in the result.
    QStringList out;
    for (int i = from; i < (to < 0 ? spy.size() : to); ++i) {
        // Argument 0 of the signal is the list of records. The two strings go into one arg() call,
        // so a "%3" inside an object name would not be taken for a place marker.
        for (const NagiosObjectInfo &info : spy.at(i).at(0).value<QList<NagiosObjectInfo>>())
            out << QStringLiteral("%1 %2 %3").arg(info.objectState).arg(info.objectName, info.objectStatus);
    }
    return out;
}

// Takes its list by value, so the caller's list keeps its order and a braced list can be passed
// directly.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// All tests but the last share one running Nagios and the problems initTestCase() sets up in it,
// and they compare against those problems exactly. A test that changes a state must therefore put
// it back before it ends. Sessions are not shared: each test builds its own, so its first poll
// reports every current problem as new. Slots ending in _data supply the rows for the slot of the
// same name.
class tst_ServerSessionNagios : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void firstPollReportsTheProblems_data();
    void firstPollReportsTheProblems();
    void linksAreTheCgiLinks();
    void stateChangesAnnouncedOnce();
    void selfSignedCertificate_data();
    void selfSignedCertificate();
    void refusedPassword_data();
    void refusedPassword();
    void morePagesThanTheCgiLimit();

private:
    // shown is the state Nagios is expected to display when that differs from the one submitted;
    // left empty, it is the same as state.
    void setHost(const QString &host, const QString &state, const QString &shown = QString());
    void setService(const QString &host, const QString &service, const QString &state);

    // One server for the whole run, started in initTestCase() and stopped in cleanupTestCase().
    NagiosSandbox m_nagios;
};

// Submits the state and then blocks until Nagios itself shows it, so a session that polls after
// the return sees the new state and not the old one.
void tst_ServerSessionNagios::setHost(const QString &host, const QString &state, const QString &shown)
{
    QString error;
    QVERIFY2(m_nagios.setHostState(host, state, &error), qPrintable(error));
    // For Branch Office, DOWN is submitted but UNREACHABLE awaited; waiting for DOWN there would
    // run into the timeout while its parent is down.
    QVERIFY2(m_nagios.waitForHostState(host, shown.isEmpty() ? state : shown, stateTimeoutSeconds, &error),
             qPrintable(error));
}

// The same submit and wait for a service. There is no separate shown state, as the tests expect a
// service to appear just as submitted.
void tst_ServerSessionNagios::setService(const QString &host, const QString &service, const QString &state)
{
    QString error;
    QVERIFY2(m_nagios.setServiceState(host, service, state, &error), qPrintable(error));
    QVERIFY2(m_nagios.waitForServiceState(host, service, state, stateTimeoutSeconds, &error),
             qPrintable(error));
}

void tst_ServerSessionNagios::initTestCase()
{
    // The spies keep signal arguments as QVariants, and the tests take them out again with
    // value<>(); both types are registered before the first spy is made.
    qRegisterMetaType<QList<NagiosObjectInfo>>();
    qRegisterMetaType<ServerSession::InfoMessageType>();

    // HTTPS and the credentials are set before start(), so the server comes up with them. The
    // password contains a space, which makes every login of the shared tests cover that case too.
    m_nagios.setHttpsEnabled(true);
    m_nagios.setCredentials(QStringLiteral("nagiosadmin"), QStringLiteral("pass word"));
    QString error;
    // When this fails Qt Test skips the test functions, so none of them runs without a server.
    QVERIFY2(m_nagios.start(&error), qPrintable(QStringLiteral("cannot start the real Nagios: ") + error));

    // The problems every test starts from. Branch Office is down behind its
    // down parent, so Nagios shows it UNREACHABLE.
    setHost(NagiosSandbox::hostMailServer, QStringLiteral("DOWN"));
    // Has to come before Branch Office: only with this parent already down does Nagios show the
    // child as UNREACHABLE.
    setHost(NagiosSandbox::hostCoreSwitch, QStringLiteral("DOWN"));
    setHost(NagiosSandbox::hostBranchOffice, QStringLiteral("DOWN"), QStringLiteral("UNREACHABLE"));
    setService(NagiosSandbox::hostWeb01, NagiosSandbox::serviceHttp, QStringLiteral("WARNING"));
    setService(NagiosSandbox::hostMailServer, NagiosSandbox::serviceSmtp, QStringLiteral("CRITICAL"));
    setService(NagiosSandbox::hostRndLab, NagiosSandbox::serviceDiskUsage, QStringLiteral("CRITICAL"));
    // The one UNKNOWN service. It makes four service problems in all, of which a profile with
    // default flags reports three.
    setService(NagiosSandbox::hostDbPrimary, NagiosSandbox::serviceMySql, QStringLiteral("UNKNOWN"));
}

void tst_ServerSessionNagios::cleanupTestCase()
{
    m_nagios.stop();
}

void tst_ServerSessionNagios::firstPollReportsTheProblems_data()
{
    // The order in this list is the order in which the test copies the flags into the profile by
    // index, so both must change together.
    QTest::addColumn<QList<bool>>("flags"); // down, unreachable, critical, warning, unknown
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<QStringList>("services");

    // The leading 0 marks a problem; a recovery would start with 1. Services are named service
    // first, then host, as in "SMTP:Mail Server".
    const QString down = QStringLiteral("0 Mail Server HOSTDOWN");
    const QString switchDown = QStringLiteral("0 Core Switch HOSTDOWN");
    const QString unreachable = QStringLiteral("0 Branch Office HOSTUNREACHABLE");
    const QString smtp = QStringLiteral("0 SMTP:Mail Server CRITICAL");
    const QString disk = QStringLiteral("0 Disk Usage:R+D Lab CRITICAL");
    const QString http = QStringLiteral("0 HTTP:web01 WARNING");
    const QString mysql = QStringLiteral("0 MySQL:DB-Primary UNKNOWN");

    // Unknown is off here, so the MySQL service is left out although Nagios lists it.
    QTest::newRow("default flags") << QList<bool>{true, true, true, true, false}
                                   << QStringList{down, switchDown, unreachable}
                                   << QStringList{smtp, disk, http};
    QTest::newRow("every flag") << QList<bool>{true, true, true, true, true}
                                << QStringList{down, switchDown, unreachable}
                                << QStringList{smtp, disk, http, mysql};
    // Switches down off and unreachable on, which shows that the two host states are filtered
    // separately; the next row does the reverse.
    QTest::newRow("unreachable and unknown only") << QList<bool>{false, true, false, false, true}
                                                  << QStringList{unreachable} << QStringList{mysql};
    QTest::newRow("down and warning only") << QList<bool>{true, false, false, true, false}
                                           << QStringList{down, switchDown} << QStringList{http};
    // Both lists are empty, yet the test still waits for two emissions: each pass has to report
    // even when it found nothing.
    QTest::newRow("no flag") << QList<bool>{false, false, false, false, false} << QStringList{}
                             << QStringList{};
}

void tst_ServerSessionNagios::firstPollReportsTheProblems()
{
    QFETCH(QList<bool>, flags);
    QFETCH(QStringList, hosts);
    QFETCH(QStringList, services);

    // A changed copy of the sandbox's profile; the flags select what the session reports, while
    // the states in Nagios stay as they are.
    ServerConfig profile = m_nagios.profile();
    profile.UseHostDownStat = flags[0];
    profile.UseHostUnreachStat = flags[1];
    profile.UseSrvCritStat = flags[2];
    profile.UseSrvWarnStat = flags[3];
    profile.UseSrvUnknStat = flags[4];
    // A long period keeps a second poll out of the test, so the exact counts below belong to the
    // first poll alone.
    profile.RequestPeriod = 60;
    profile.applyEffectiveValues();

    ServerSession session(profile, false);
    // Both spies are attached before start(), so not even an early emission can be missed.
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    session.start();
    // The macro runs the event loop while it waits, which the session needs for its network
    // replies and timers.
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 2, waitMs);

    // The hosts pass emits first, then the services pass; Nagios orders the
    // rows, so the lists are compared as sets.
    QCOMPARE(sorted(allNews(news, 0, 1)), sorted(hosts));
    QCOMPARE(sorted(allNews(news, 1, 2)), sorted(services));
    // Two passes succeeded but only one message came: the connection is announced once, not per
    // pass.
    QCOMPARE(info.size(), 1);
    QCOMPARE(info.at(0).at(0).toString(), QStringLiteral("Connection with the server is established."));
}

// Fetches the two list pages separately from the session and checks each record's link against the
// page it should come from, then follows the link to see that it opens the right object.
void tst_ServerSessionNagios::linksAreTheCgiLinks()
{
    ServerConfig profile = m_nagios.profile();
    // Adds the MySQL service, so that the links of all four service problems are checked.
    profile.UseSrvUnknStat = true;
    profile.RequestPeriod = 60;
    profile.applyEffectiveValues();
    ServerSession session(profile, false);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    session.start();
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 2, waitMs);

    // Each fetch() below writes its HTTP status here, so it has to be checked before the next
    // fetch.
    int status = 0;
    const QString hostsPage = QString::fromUtf8(m_nagios.fetch(m_nagios.baseUrl() + NagiosSandbox::hostsRequest, &status));
    QCOMPARE(status, 200);
    const QString servicesPage = QString::fromUtf8(m_nagios.fetch(m_nagios.baseUrl() + NagiosSandbox::servicesRequest, &status));
    QCOMPARE(status, 200);

    const QList<NagiosObjectInfo> objects = session.problemHosts() + session.problemServices();
    // Three hosts and four services. Without this check the loop would pass on an empty list.
    QCOMPARE(objects.size(), 3 + 4);
    for (const NagiosObjectInfo &info : objects) {
        // The link is the CGI's own href, made absolute.
        QVERIFY2(info.objectLink.startsWith(m_nagios.baseUrl()), qPrintable(info.objectLink));
        // Cutting off the base URL leaves the relative address as the page has it. It is compared
        // as raw text, so the escaping of names such as "R+D Lab" has to match as well.
        const QString href = info.objectLink.mid(m_nagios.baseUrl().size());
        // Object type 0 is a host; anything else is treated as a service here.
        const QString &page = info.objectType == 0 ? hostsPage : servicesPage;
        QVERIFY2(page.contains(QStringLiteral("<a href='%1'").arg(href)), qPrintable(href));

        // And it opens the object's page.
        const QString objectPage = QString::fromUtf8(m_nagios.fetch(info.objectLink, &status));
        QCOMPARE(status, 200);
        // A service name is split at the colon: "SMTP:Mail Server" gives "SMTP" here and, as the
        // last section, "Mail Server" for the host below. For a host both variables hold its own
        // name.
        const QString name = info.objectType == 0 ? info.objectName : info.objectName.section(QLatin1Char(':'), 0, 0);
        const QString host = info.objectType == 0 ? info.objectName : info.objectName.section(QLatin1Char(':'), -1);
        // Status 200 alone would not tell a host page from a service page, so the heading is
        // checked as well.
        QVERIFY2(objectPage.contains(info.objectType == 0 ? QLatin1String("Host Information")
                                                          : QLatin1String("Service Information")),
                 qPrintable(info.objectLink));
        // The page's script names its object.
        QVERIFY2(objectPage.contains(QStringLiteral("return \"%1\";").arg(name)), qPrintable(info.objectLink));
        // Repeats the check above for a host, but for a service it ties the page to the right
        // host, as several hosts could have a service of the same name.
        QVERIFY2(objectPage.contains(QStringLiteral("return \"%1\";").arg(host)), qPrintable(info.objectLink));
    }
}

// Follows one session through a new problem, a change between two problem states and two
// recoveries. Each step notes the number of emissions, changes a state, waits for the news, waits
// a few polls longer and then compares the whole list, so a repeated or an extra announcement
// fails the test.
void tst_ServerSessionNagios::stateChangesAnnouncedOnce()
{
    ServerSession session(m_nagios.profile(), false); // polled every second
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    session.start();
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 2, waitMs);
    const QString rnd = NagiosSandbox::hostRndLab;

    // A host set down: new at the next poll, and only then.
    int from = int(news.size());
    setHost(rnd, QStringLiteral("DOWN"));
    QTRY_VERIFY_WITH_TIMEOUT(allNews(news, from).contains(QStringLiteral("0 R+D Lab HOSTDOWN")), waitMs);
    // About three more polls with the host still down; each would add a second entry if known
    // problems were announced again.
    QTest::qWait(3000);
    QCOMPARE(allNews(news, from), QStringList{"0 R+D Lab HOSTDOWN"});

    // Its parent back up, Branch Office turns from UNREACHABLE to DOWN: no
    // news about it, only the parent's recovery.
    from = int(news.size());
    // The parent goes up first. Otherwise Nagios would go on showing Branch Office as UNREACHABLE,
    // and the wait for DOWN below could not succeed.
    setHost(NagiosSandbox::hostCoreSwitch, QStringLiteral("UP"));
    QString error;
    QVERIFY2(m_nagios.setHostState(NagiosSandbox::hostBranchOffice, QStringLiteral("DOWN"), &error), qPrintable(error));
    QVERIFY2(m_nagios.waitForHostState(NagiosSandbox::hostBranchOffice, QStringLiteral("DOWN"), stateTimeoutSeconds, &error),
             qPrintable(error));
    // The 1 marks a recovery. The status text is still that of the problem that ended, HOSTDOWN,
    // and not UP.
    QTRY_VERIFY_WITH_TIMEOUT(allNews(news, from).contains(QStringLiteral("1 Core Switch HOSTDOWN")), waitMs);
    QTest::qWait(3000);
    // An announcement for Branch Office would show up here as a second entry, such as "0 Branch
    // Office HOSTDOWN".
    QCOMPARE(allNews(news, from), QStringList{"1 Core Switch HOSTDOWN"});

    // Up again: one recovery.
    from = int(news.size());
    setHost(rnd, QStringLiteral("UP"));
    QTRY_VERIFY_WITH_TIMEOUT(allNews(news, from).contains(QStringLiteral("1 R+D Lab HOSTDOWN")), waitMs);
    QTest::qWait(3000);
    QCOMPARE(allNews(news, from), QStringList{"1 R+D Lab HOSTDOWN"});

    // Back to where the other tests start.
    setHost(NagiosSandbox::hostCoreSwitch, QStringLiteral("DOWN"));
    setHost(NagiosSandbox::hostBranchOffice, QStringLiteral("DOWN"), QStringLiteral("UNREACHABLE"));
    // from still points before the recovery of R+D Lab, so that entry is in the list too; hence
    // contains() and not an exact comparison.
    QTRY_VERIFY_WITH_TIMEOUT(allNews(news, from).contains(QStringLiteral("0 Core Switch HOSTDOWN")), waitMs);
    // Mail Server, Core Switch and Branch Office: R+D Lab is no longer counted.
    QCOMPARE(session.problemHostsCount(), 3);
}

void tst_ServerSessionNagios::selfSignedCertificate_data()
{
    QTest::addColumn<bool>("denyCertificate");
    QTest::newRow("allowed") << false;
    QTest::newRow("refused") << true;
}

void tst_ServerSessionNagios::selfSignedCertificate()
{
    QFETCH(bool, denyCertificate);
    // The argument true asks for the HTTPS profile; only the certificate setting differs between
    // the two rows.
    ServerConfig profile = m_nagios.profile(true);
    profile.DenySSLCert = denyCertificate;
    ServerSession session(profile, false);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    session.start();

    if (!denyCertificate) {
        QTRY_COMPARE_WITH_TIMEOUT(news.size(), 2, waitMs);
        // No range is given, so hosts and services come in one list. MySQL is absent because the
        // profile keeps its default flags.
        QCOMPARE(sorted(allNews(news)),
                 sorted({"0 Mail Server HOSTDOWN", "0 Core Switch HOSTDOWN",
                         "0 Branch Office HOSTUNREACHABLE", "0 SMTP:Mail Server CRITICAL",
                         "0 Disk Usage:R+D Lab CRITICAL", "0 HTTP:web01 WARNING"}));
        // Links have to follow the protocol that was polled, not fall back to the plain HTTP
        // address.
        QVERIFY(session.problemHosts().at(0).objectLink.startsWith(m_nagios.httpsBaseUrl()));
        QCOMPARE(info.size(), 1);
        // Argument 0 of sendInformation is the text, argument 1 its type.
        QCOMPARE(info.at(0).at(1).value<ServerSession::InfoMessageType>(), ServerSession::InfoMessage);
        return;
    }

    // Waits for the message and not for news, since a refused connection brings no data.
    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 1, waitMs);
    QCOMPARE(info.at(0).at(1).value<ServerSession::InfoMessageType>(), ServerSession::FatalErrorMessage);
    const QString text = info.at(0).at(0).toString();
    // Start and end of the text are compared exactly. The description of the certificate error
    // between them is only searched for "self-signed", so its other wording may vary.
    const QString head = QStringLiteral("Server certificate 127.0.0.1:%1 contains the following errors:\n1) ")
                             .arg(m_nagios.httpsPort());
    QVERIFY2(text.startsWith(head), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("self-signed")), qPrintable(text));
    QVERIFY2(text.endsWith(QLatin1String("\nOn the tab \"Misc\" in configuration window, you can allow SSL "
                                         "certificates which contain errors.\n")),
             qPrintable(text));
    QVERIFY(session.isFailed());
    // Suspended: nothing more over three periods.
    QTest::qWait(3500);
    QCOMPARE(info.size(), 1);
    QVERIFY(news.isEmpty());
}

void tst_ServerSessionNagios::refusedPassword_data()
{
    QTest::addColumn<bool>("useAuth");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << true << "not the password";
    // Sends no login at all; the session is expected to report it with the same text as a wrong
    // password.
    QTest::newRow("no credentials") << false << "";
}

void tst_ServerSessionNagios::refusedPassword()
{
    QFETCH(bool, useAuth);
    QFETCH(QString, password);
    ServerConfig profile = m_nagios.profile();
    profile.UseHTTPAuth = useAuth;
    profile.Password = password;
    ServerSession session(profile, false);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    session.start();

    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 1, waitMs);
    QCOMPARE(info.at(0).at(1).value<ServerSession::InfoMessageType>(), ServerSession::FatalErrorMessage);
    QCOMPARE(info.at(0).at(0).toString(), QStringLiteral("HTTP error ocurred: invalid password or username.\n"
                                                         "Monitoring for this profile is impossible."));
    // Failed and running at once: the session is suspended by the refusal, but it has not been
    // stopped.
    QVERIFY(session.isFailed());
    QVERIFY(session.isRunning());
    // Suspended: three periods pass without a poll.
    QTest::qWait(3500);
    QCOMPARE(info.size(), 1);

    // start() resumes; the password is still refused, once more.
    session.start();
    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 2, waitMs);
    QCOMPARE(info.at(1).at(1).value<ServerSession::InfoMessageType>(), ServerSession::FatalErrorMessage);

    // With the right password the session polls again.
    ServerConfig right = m_nagios.profile();
    // The new configuration is enough to resume, with no call of start(). The failed state has to
    // be gone when the call returns, before any reply has arrived.
    session.setConfig(right);
    QVERIFY(!session.isFailed());
    // The refused polls emitted no data, so these two are the session's first hosts and services
    // passes.
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 2, waitMs);
    QCOMPARE(info.size(), 3);
    QCOMPARE(info.at(2).at(0).toString(), QStringLiteral("Connection with the server is established."));
}

void tst_ServerSessionNagios::morePagesThanTheCgiLimit()
{
    // More problems than status.cgi lists by default (100 rows): the default
    // requests ask for all of them.
    constexpr int count = 120;
    // By the Nagios plugin convention exit code 2 is CRITICAL for a service, and for a host check
    // it counts as DOWN, so all these objects turn into problems without a state being submitted.
    QString definitions = QStringLiteral(
        "define command {\n    command_name sandbox-always-down\n    command_line /bin/sh -c 'echo DOWN; exit 2'\n}\n"
        "define command {\n    command_name sandbox-always-critical\n    command_line /bin/sh -c 'echo CRITICAL; exit 2'\n}\n");
    for (int i = 1; i <= count; ++i) {
        definitions += QStringLiteral("define host {\n    use sandbox-host\n    host_name node-%1\n"
                                      "    address 192.0.2.%2\n    check_command sandbox-always-down\n}\n"
                                      "define service {\n    use sandbox-service\n    host_name node-%1\n"
                                      "    service_description Load Average\n"
                                      "    check_command sandbox-always-critical\n}\n")
                           .arg(i, 3, 10, QLatin1Char('0'))
                           .arg(i % 250 + 1);
    }
    // A server of its own, because the definitions have to be set before start(), and because 240
    // more problems would break the exact lists of the other tests.
    NagiosSandbox big;
    big.setObjectDefinitions(definitions);
    QString error;
    QVERIFY2(big.start(&error), qPrintable(QStringLiteral("cannot start a real Nagios with own objects: ") + error));

    // Built from a plain ServerConfig with no requests of its own, since it is the default
    // requests that are tested here.
    ServerConfig profile;
    profile.ProfileName = QStringLiteral("Big");
    profile.ServerAddress = NagiosSandbox::address();
    profile.ServerPort = QString::number(big.httpPort());
    profile.RequestPeriod = 60;
    profile.applyEffectiveValues();
    // Validation would normally decide this; the profile is put together by hand, so it is set by
    // hand.
    profile.ConfigValid = true;
    ServerSession session(profile, false);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    session.start();
    // Still one emission per pass, however many rows the page has.
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 2, waitMs);
    QCOMPARE(session.problemHostsCount(), count);
    QCOMPARE(session.problemServicesCount(), count);
    // The last row is the one a cut-off list would lose. It is node-120 because the padded names
    // sort by number.
    QCOMPARE(session.problemServices().last().objectName, QStringLiteral("Load Average:node-120"));
    QCOMPARE(session.problemServices().last().objectStatus, QStringLiteral("CRITICAL"));
}

VIGITRAY_TEST_MAIN(tst_ServerSessionNagios)
#include "tst_ServerSessionNagios.moc"
