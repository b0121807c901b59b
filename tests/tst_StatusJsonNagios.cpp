// The JSON source against a real Nagios 4 (Debian's nagios4 and its CGIs on
// 127.0.0.1): the same problems as the status pages, the plugin output of a
// check in the popup, and a soft problem announced once it turns hard.
#include "InformationWindow.h"
#include "NagiosSandbox.h"
#include "ServerConfig.h"
#include "ServerSession.h"
#include "StatusJsonReader.h"
#include "ConfigTestHelpers.h"
#include "TestMain.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTextDocumentFragment>

namespace {

// The longest wait, in milliseconds, for a session to report or for Nagios to take a command. The
// waits end as soon as their condition holds, so a large value costs time only when a test fails.
constexpr int waitMs = 30000;
// In seconds, unlike waitMs: it goes to the sandbox's own waits for a host or service state.
constexpr int stateTimeoutSeconds = 60;

// "name STATUS handled link" for each record, as both sources must agree.
QStringList describe(const QList<NagiosObjectInfo> &records)
{
    QStringList out;
    for (const NagiosObjectInfo &info : records)
        out << QStringLiteral("%1 %2 %3 %4").arg(info.objectName, info.objectStatus).arg(info.objectHandled).arg(info.objectLink);
    return out;
}

// The same without the links, for the expected lists.
QStringList withoutLinks(const QStringList &described)
{
    QStringList out;
    // Drops the last field, the link. Counting from the end keeps the blanks inside names:
    // "SMTP:Mail Server CRITICAL 0 <link>" becomes "SMTP:Mail Server CRITICAL 0". This needs a
    // link without blanks, and Nagios writes those as plus signs.
    for (const QString &line : described)
        out << line.section(QLatin1Char(' '), 0, -2);
    return out;
}

// Flattens all emissions the spy has recorded into "state name" texts, oldest first. An object
// sent in two emissions appears twice, so counting a text tells how often it was announced.
QStringList announced(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &arguments : spy) {
        for (const NagiosObjectInfo &info : arguments.at(0).value<QList<NagiosObjectInfo>>())
            out << QStringLiteral("%1 %2").arg(info.objectState).arg(info.objectName);
    }
    return out;
}

// True when the session currently lists the service, named "service:host", with the given
// softness. False can mean either that it is not listed or that it is listed with the other
// softness, so the tests wait for a true answer in both directions.
bool lists(const ServerSession &session, const QString &service, bool soft)
{
    // Kept in a local so that both iterators below belong to one list; two calls could give
    // iterators into different copies.
    const QList<NagiosObjectInfo> services = session.problemServices();
    return std::any_of(services.cbegin(), services.cend(), [&](const NagiosObjectInfo &info) {
        return info.objectName == service && info.isSoft() == soft;
    });
}

} // namespace

// Runs live sessions against a sandboxed Nagios. initTestCase() brings one instance into a known
// mix of problems, which the first two tests share and therefore must leave as they found it; the
// last test starts an instance of its own. Each test connects its spies, starts the session, waits
// until the first pass of both kinds has been reported, and only then compares or changes states.
class tst_StatusJsonNagios : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void sameProblemsAsThePages_data();
    void sameProblemsAsThePages();
    void pluginOutputInThePopup();
    void softThenHardAnnouncedOnceWhenHard();

private:
    ServerConfig config(const NagiosSandbox &nagios, ServerConfig::DataSourceKind source) const;
    void command(const QString &line);

    // Started in initTestCase() and stopped in cleanupTestCase(). States set in one test are still
    // there in the next.
    NagiosSandbox m_nagios;
};

// The sandbox's own profile with just the data source replaced, so sessions on either source talk
// to the same server with the same settings. The sandbox is a parameter because one test brings
// its own.
ServerConfig tst_StatusJsonNagios::config(const NagiosSandbox &nagios, ServerConfig::DataSourceKind source) const
{
    ServerConfig config = nagios.profile();
    config.DataSource = source;
    return config;
}

// Sends one external command to the shared sandbox. QVERIFY2 returns from this helper only, so
// after a failure the caller still runs on to its next line.
void tst_StatusJsonNagios::command(const QString &line)
{
    QString error;
    QVERIFY2(m_nagios.sendCommand(line, &error), qPrintable(line + QLatin1Char(' ') + error));
}

void tst_StatusJsonNagios::initTestCase()
{
    // QSignalSpy keeps signal arguments as QVariants, so their types have to be registered before
    // the first spy is connected.
    qRegisterMetaType<QList<NagiosObjectInfo>>();
    qRegisterMetaType<ServerSession::InfoMessageType>();

    m_nagios.setCredentials(QStringLiteral("nagiosadmin"), QStringLiteral("pass word"));
    QString error;
    QVERIFY2(m_nagios.start(&error), qPrintable(QStringLiteral("cannot start the real Nagios: ") + error));

    // Problems in every state, two of each kind handled. Branch Office is
    // down behind its down parent: UNREACHABLE.
    const auto setHost = [&](const QString &host, const QString &state, const QString &shown) {
        // The state given and the state waited for are separate because Nagios may show a host
        // differently from what its check returned. The wait runs only if the setting succeeded,
        // so error holds the message of the step that failed.
        return m_nagios.setHostState(host, state, &error)
            && m_nagios.waitForHostState(host, shown, stateTimeoutSeconds, &error);
    };
    const auto setService = [&](const QString &host, const QString &service, const QString &state) {
        return m_nagios.setServiceState(host, service, state, &error)
            && m_nagios.waitForServiceState(host, service, state, stateTimeoutSeconds, &error);
    };
    QVERIFY2(setHost(NagiosSandbox::hostMailServer, "DOWN", "DOWN"), qPrintable(error));
    QVERIFY2(setHost(NagiosSandbox::hostCoreSwitch, "DOWN", "DOWN"), qPrintable(error));
    // Comes after the other hosts, each already seen DOWN by the wait in setHost, so the parent is
    // down when this one fails and Nagios shows UNREACHABLE.
    QVERIFY2(setHost(NagiosSandbox::hostBranchOffice, "DOWN", "UNREACHABLE"), qPrintable(error));
    QVERIFY2(setService(NagiosSandbox::hostWeb01, NagiosSandbox::serviceHttp, "WARNING"), qPrintable(error));
    QVERIFY2(setService(NagiosSandbox::hostMailServer, NagiosSandbox::serviceSmtp, "CRITICAL"), qPrintable(error));
    QVERIFY2(setService(NagiosSandbox::hostRndLab, NagiosSandbox::serviceDiskUsage, "CRITICAL"), qPrintable(error));
    QVERIFY2(setService(NagiosSandbox::hostDbPrimary, NagiosSandbox::serviceMySql, "UNKNOWN"), qPrintable(error));

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The tail shared by the service and the host downtime command: start, end, then fixed (1), no
    // trigger (0), a duration, author and comment. Being fixed, the downtime begins now and covers
    // the next 3600 seconds, longer than the tests need.
    const QString window = QStringLiteral("%1;%2;1;0;3600;admin;maintenance").arg(now).arg(now + 3600);
    // Nagios accepts an acknowledgement only for an object that has a problem, so the states above
    // must have been reached first. The 2 makes it sticky: it lasts until the object recovers.
    command(QStringLiteral("ACKNOWLEDGE_SVC_PROBLEM;web01;HTTP;2;1;0;admin;on it"));
    command(QStringLiteral("SCHEDULE_SVC_DOWNTIME;R+D Lab;Disk Usage;") + window);
    command(QStringLiteral("ACKNOWLEDGE_HOST_PROBLEM;Mail Server;2;1;0;admin;on it"));
    command(QStringLiteral("SCHEDULE_HOST_DOWNTIME;Core Switch;") + window);
    // Until Nagios has taken all four.
    const auto handledCount = [this](StatusJsonReader::Kind kind) {
        const QString query = kind == StatusJsonReader::Hosts
            ? QStringLiteral("statusjson.cgi?query=hostlist&details=true")
            : QStringLiteral("statusjson.cgi?query=servicelist&details=true");
        const StatusJsonReader reader = StatusJsonReader::read(kind, m_nagios.fetch(m_nagios.baseUrl() + query), 0xff);
        return std::count_if(reader.lines().cbegin(), reader.lines().cend(),
                             [](const ScannedLine &line) { return line.handled != 0; });
    };
    // Two hosts (Mail Server acknowledged, Core Switch in downtime) and, below, two services (HTTP
    // and Disk Usage). Without these waits the first test could still read a handled value of 0.
    QVERIFY(QTest::qWaitFor([&] { return handledCount(StatusJsonReader::Hosts) == 2; }, waitMs));
    QVERIFY(QTest::qWaitFor([&] { return handledCount(StatusJsonReader::Services) == 2; }, waitMs));
}

void tst_StatusJsonNagios::cleanupTestCase()
{
    m_nagios.stop();
}

void tst_StatusJsonNagios::sameProblemsAsThePages_data()
{
    QTest::addColumn<QString>("flags"); // d u: host down, unreachable; c w k: critical, warning, unknown; h: hide handled
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<QStringList>("services");

    // The last digit is the handled value left by the commands in initTestCase(): 0 for none, 1
    // for acknowledged, 2 for in downtime.
    const QString branch = QStringLiteral("Branch Office HOSTUNREACHABLE 0");
    const QString core = QStringLiteral("Core Switch HOSTDOWN 2");
    const QString mail = QStringLiteral("Mail Server HOSTDOWN 1");
    const QString http = QStringLiteral("HTTP:web01 WARNING 1");
    const QString disk = QStringLiteral("Disk Usage:R+D Lab CRITICAL 2");
    const QString smtp = QStringLiteral("SMTP:Mail Server CRITICAL 0");
    const QString mysql = QStringLiteral("MySQL:DB-Primary UNKNOWN 0");
    // Without k the UNKNOWN MySQL service is missing. The lists are in order of name, and QTEST
    // compares the order too.
    QTest::newRow("default flags") << "ducw" << QStringList{branch, core, mail} << QStringList{disk, http, smtp};
    QTest::newRow("every state") << "ducwk" << QStringList{branch, core, mail}
                                 << QStringList{disk, http, mysql, smtp};
    QTest::newRow("down and critical only") << "dc" << QStringList{core, mail} << QStringList{disk, smtp};
    // The h flag drops everything with a handled value other than 0: Core Switch, Mail Server,
    // Disk Usage and HTTP go, though their states are selected.
    QTest::newRow("handled left out") << "ducwkh" << QStringList{branch} << QStringList{mysql, smtp};
}

void tst_StatusJsonNagios::sameProblemsAsThePages()
{
    QFETCH(QString, flags);
    ServerConfig base = config(m_nagios, ServerConfig::PagesSource);
    base.HideHandledProblems = flags.contains(QLatin1Char('h'));
    ConfigTest::selectStates(base, flags);
    // Copied after the flags are applied, so the two profiles differ in their source alone and any
    // difference in the results comes from the reading.
    ServerConfig json = base;
    json.DataSource = ServerConfig::JsonSource;

    ServerSession pages(base, false);
    ServerSession jsonSession(json, false);
    // The spies are connected before start(), or the reports of the first pass could be missed.
    QSignalSpy pagesNews(&pages, &ServerSession::newDataAvailable);
    QSignalSpy jsonNews(&jsonSession, &ServerSession::newDataAvailable);
    QSignalSpy jsonInfo(&jsonSession, &ServerSession::sendInformation);
    pages.start();
    jsonSession.start();
    // The first pass of each kind always reports.
    QTRY_VERIFY_WITH_TIMEOUT(pagesNews.size() >= 2 && jsonNews.size() >= 2, waitMs);
    QVERIFY(!jsonSession.isFailed());

    const QStringList jsonHosts = describe(jsonSession.problemHosts());
    const QStringList jsonServices = describe(jsonSession.problemServices());
    // Compares the sources with each other, links included. The table below cannot hold links, as
    // they begin with the address of the running sandbox.
    QCOMPARE(jsonHosts, describe(pages.problemHosts()));
    QCOMPARE(jsonServices, describe(pages.problemServices()));
    QTEST(withoutLinks(jsonHosts), "hosts");
    QTEST(withoutLinks(jsonServices), "services");
    // Spells out one whole link, since two sources that agree could still both be wrong.
    QVERIFY(jsonServices.contains(QStringLiteral("SMTP:Mail Server CRITICAL 0 ") + m_nagios.baseUrl()
                                  + QStringLiteral("extinfo.cgi?type=2&host=Mail+Server&service=SMTP")));
}

void tst_StatusJsonNagios::pluginOutputInThePopup()
{
    // Longer than the popup is wide, with characters that are markup
    // elsewhere; Nagios cuts the output at "|" (performance data).
    const QString output = QStringLiteral(
        "DISK CRITICAL - free space: /srv 120 MB (1% inode=88%), /var <b>2 GB</b> & falling since the backup "
        "job of 02:00 started writing its archives");
    ServerSession session(config(m_nagios, ServerConfig::JsonSource), false);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    session.start();
    // One report for hosts and one for services. The check is broken only after both, so the
    // record found below comes from a later pass.
    QTRY_VERIFY_WITH_TIMEOUT(news.size() >= 2, waitMs);

    QString error;
    QVERIFY2(m_nagios.setServiceStateWithOutput(NagiosSandbox::hostWeb01, NagiosSandbox::serviceDiskUsage,
                                                QStringLiteral("CRITICAL"), output, &error),
             qPrintable(error));
    NagiosObjectInfo info;
    // The macro evaluates the lambda again and again until it returns true. Each round searches
    // all reports so far and copies the first match into info.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QList<QVariant> &arguments : news) {
                for (const NagiosObjectInfo &record : arguments.at(0).value<QList<NagiosObjectInfo>>()) {
                    // The host is part of the name: R+D Lab has a Disk Usage problem as well.
                    if (record.objectName == QLatin1String("Disk Usage:web01")) {
                        info = record;
                        return true;
                    }
                }
            }
            return false;
        }(),
        waitMs);
    QCOMPARE(info.pluginOutput, output);

    auto *popup = new InformationWindow(nullptr, info, session.config(), QPoint(10, 10));
    const QLabel *outputLabel = popup->form().lbPluginOutput;
    QVERIFY(outputLabel->isVisible());
    // As rich text, the label would turn the <b> in the output into bold type instead of showing
    // it.
    QCOMPARE(outputLabel->textFormat(), Qt::PlainText);
    const QString shown = outputLabel->text();
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    // With the ellipsis (U+2026) taken off, the shown text must be an unchanged beginning of the
    // output.
    QVERIFY2(output.startsWith(shown.chopped(1)), qPrintable(shown));
    // A lone ellipsis would pass both checks above, because every text starts with the empty one.
    QVERIFY(shown.size() > 20);
    // The tooltip is HTML. Read back as plain text it must give the whole output, which fails if
    // the markup characters were not escaped.
    QCOMPARE(QTextDocumentFragment::fromHtml(outputLabel->toolTip()).toPlainText(), output);
    const QString since = QStringLiteral("since ")
        + QDateTime::fromMSecsSinceEpoch(info.lastStateChange).toString(QStringLiteral("hh:mm:ss dd.MM.yyyy"));
    QCOMPARE(popup->form().lbSince->text(), since);
    // Guards the unit: seconds taken for milliseconds would give a date in 1970, far more than an
    // hour away.
    QVERIFY(qAbs(info.lastStateChange - QDateTime::currentMSecsSinceEpoch()) < 3600 * 1000);
    popup->close();

    // Back to OK, because the sandbox is shared.
    QVERIFY2(m_nagios.setServiceState(NagiosSandbox::hostWeb01, NagiosSandbox::serviceDiskUsage,
                                      QStringLiteral("OK"), &error),
             qPrintable(error));
}

void tst_StatusJsonNagios::softThenHardAnnouncedOnceWhenHard()
{
    // A service that Nagios rechecks twice, 5 s apart, before its state is hard.
    NagiosSandbox nagios;
    nagios.setObjectDefinitions(QStringLiteral(
        "define host {\n    use sandbox-host\n    host_name Retry Host\n    address 192.0.2.40\n}\n"
        "define service {\n    use sandbox-service\n    host_name Retry Host\n"
        "    service_description Flaky\n    max_check_attempts 3\n    retry_interval 5\n}\n"));
    QString error;
    QVERIFY2(nagios.start(&error), qPrintable(QStringLiteral("cannot start the real Nagios: ") + error));

    ServerConfig hardOnly = config(nagios, ServerConfig::JsonSource);
    hardOnly.HardStatesOnly = true;
    ServerSession session(hardOnly, false);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    session.start();
    QTRY_VERIFY_WITH_TIMEOUT(news.size() >= 2, waitMs);

    QVERIFY2(nagios.setServiceState(QStringLiteral("Retry Host"), QStringLiteral("Flaky"),
                                    QStringLiteral("CRITICAL"), &error),
             qPrintable(error));
    const QString flaky = QStringLiteral("Flaky:Retry Host");
    // HardStatesOnly holds back the announcement, not the record: the soft problem is listed while
    // nothing has been sent about it. The two rechecks leave roughly ten seconds to see this.
    QTRY_VERIFY_WITH_TIMEOUT(lists(session, flaky, true), waitMs);
    QVERIFY(!announced(news).contains(QStringLiteral("0 ") + flaky));

    QTRY_VERIFY_WITH_TIMEOUT(lists(session, flaky, false), waitMs);
    QCOMPARE(announced(news).count(QStringLiteral("0 ") + flaky), 1);
    const NagiosObjectInfo hard = session.problemServices().first();
    // Hard on the third attempt of three, as max_check_attempts says.
    QCOMPARE(hard.currentAttempt, 3);
    QCOMPARE(hard.maxAttempts, 3);
    QCOMPARE(hard.objectStatus, QStringLiteral("CRITICAL"));

    // Later passes see it hard again: nothing more.
    QTest::qWait(3000);
    // Compares everything announced since the start, so a repeat or news of another object fails
    // here.
    QCOMPARE(announced(news), QStringList{QStringLiteral("0 ") + flaky});
    nagios.stop();
}

VIGITRAY_TEST_MAIN(tst_StatusJsonNagios)
#include "tst_StatusJsonNagios.moc"
