// Bursts against a real Nagios 4 with a generated set of over a thousand
// problems, on a private X server with a tray host: the first poll raises one
// summary with the right counts, a few new problems are announced one by one,
// more than ten at once make one summary again; with popups and with tray
// messages. The web server's access log shows who asked. A screenshot of the
// summary popup is saved as an artifact.
#include "KeyringSandbox.h"
#include "InformationWindow.h"
#include "NagiosSandbox.h"
#include "PlaybackLog.h"
#include "PulseSandbox.h"
#include "ServerSession.h"
#include "SummaryWindow.h"
#include "TestMain.h"
#include "Vigitray.h"
#include "XSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QWindow>
#include <QSettings>

#ifndef VIGITRAY_ARTIFACTS_DIR
#define VIGITRAY_ARTIFACTS_DIR "artifacts"
#endif

namespace {

// 50 hosts with 22 services each. Services 00 to 20 report a fixed state
// (even ones CRITICAL, odd ones WARNING) and are never checked again; 21 is
// the sandbox's own service, OK until the test sets it.
constexpr int hostCount = 50;
constexpr int fixedServicesPerHost = 21;
constexpr int fixedProblems = hostCount * fixedServicesPerHost;
// And hosts of their own that are down for good.
constexpr int hostsDown = 60;
const QString changingService = QStringLiteral("check-21");
constexpr int alertTimeoutMs = 60000;

QString hostName(int i)
{
    return QStringLiteral("node-%1").arg(i, 2, 10, QLatin1Char('0'));
}

QString generatedObjects()
{
    QString objects = QStringLiteral("define command {\n"
                                     "    command_name  fixed-state\n"
                                     "    command_line  /bin/sh -c 'echo \"fixed state $ARG1$\" && exit $ARG1$'\n"
                                     "}\n");
    for (int h = 0; h < hostsDown; ++h) {
        objects += QStringLiteral("define host {\n    use sandbox-host\n    host_name down-%1\n"
                                  "    address 198.51.100.%2\n    check_command fixed-state!2\n"
                                  "    check_interval 3600\n}\n")
                       .arg(h, 2, 10, QLatin1Char('0'))
                       .arg(h + 1);
    }
    for (int h = 0; h < hostCount; ++h) {
        objects += QStringLiteral("define host {\n    use sandbox-host\n    host_name %1\n"
                                  "    address 192.0.2.%2\n    check_interval 3600\n}\n")
                       .arg(hostName(h))
                       .arg(h + 1);
        for (int s = 0; s <= fixedServicesPerHost; ++s) {
            const QString fixed = s < fixedServicesPerHost
                ? QStringLiteral("    check_command fixed-state!%1\n    check_interval 3600\n").arg(s % 2 ? 1 : 2)
                : QString();
            objects += QStringLiteral("define service {\n    use sandbox-service\n    host_name %1\n"
                                      "    service_description check-%2\n%3}\n")
                           .arg(hostName(h))
                           .arg(s, 2, 10, QLatin1Char('0'))
                           .arg(fixed);
        }
    }
    return objects;
}

} // namespace

// Every alert as the toolkit shows it: popups, summaries and tray messages.
class ShownAlerts : public QObject
{
    Q_OBJECT

public:
    int popups = 0;
    QStringList summaries;     // their texts
    QStringList balloons;      // "title|text"
    QList<bool> summariesRed;
    QPointer<SummaryWindow> lastSummary;

    ShownAlerts() { qApp->installEventFilter(this); }
    ~ShownAlerts() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType()
            || !static_cast<QWidget *>(watched)->isWindow())
            return false;
        if (qobject_cast<InformationWindow *>(watched)) {
            ++popups;
        } else if (auto *summary = qobject_cast<SummaryWindow *>(watched)) {
            summaries << summary->summaryText();
            summariesRed << summary->showsProblems();
            lastSummary = summary;
        } else if (watched->inherits("QBalloonTip")) {
            QStringList texts;
            for (const QLabel *label : watched->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    texts << label->text();
            balloons << texts.join(QLatin1Char('|'));
        }
        return false;
    }
};

class tst_BurstsNagios : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void firstPollSmallAndLargeChanges_data();
    void firstPollSmallAndLargeChanges();
    void accessLogNamesTheProgram();

private:
    void writeSettings(bool trayMessages);
    // New problems on the changing service of these hosts, as status.cgi shows them.
    void breakServices(int from, int count, const QString &state);

    PulseSandbox pulse;
    NagiosSandbox nagios;
    int broken = 0;
    qint64 logStart = 0;
};

void tst_BurstsNagios::initTestCase()
{
    KeyringSandbox::useDeadBus();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    QString error;
    QVERIFY2(pulse.start(&error), qPrintable(error));
    nagios.setObjectDefinitions(generatedObjects());
    QVERIFY2(nagios.start(&error), qPrintable(error));
    // What the sandbox asked itself while starting is not ours.
    logStart = QFileInfo(nagios.dir() + QStringLiteral("/log/access.log")).size();
}

void tst_BurstsNagios::cleanup()
{
    breakServices(0, broken, QStringLiteral("OK"));
    broken = 0;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_BurstsNagios::writeSettings(bool trayMessages)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morrowick"), QStringLiteral("Vigitray"));
    s.clear();
    s.setValue(QStringLiteral("CommonSettings/DisableLocalization"), true);
    s.setValue(QStringLiteral("CommonSettings/DisableAutoUpdate"), true);
    s.beginWriteArray(QStringLiteral("NagiosServers"), 1);
    s.setArrayIndex(0);
    s.setValue(QStringLiteral("ProfileName"), QStringLiteral("Large"));
    s.setValue(QStringLiteral("ServerAddress"), NagiosSandbox::address());
    s.setValue(QStringLiteral("HTTPPort"), QString::number(nagios.httpPort()));
    // An hour: the test asks for each poll once the states it set are shown,
    // so that every change of a step comes in the same pass.
    s.setValue(QStringLiteral("RequestPeriod"), 3600);
    s.setValue(QStringLiteral("UseTrayMessages"), trayMessages);
    s.endArray();
}

void tst_BurstsNagios::breakServices(int from, int count, const QString &state)
{
    QString error;
    for (int h = from; h < from + count; ++h)
        QVERIFY2(nagios.setServiceState(hostName(h), changingService, state, &error), qPrintable(error));
    for (int h = from; h < from + count; ++h)
        QVERIFY2(nagios.waitForServiceState(hostName(h), changingService, state, 60, &error), qPrintable(error));
}

void tst_BurstsNagios::firstPollSmallAndLargeChanges_data()
{
    QTest::addColumn<bool>("trayMessages");
    QTest::newRow("popups") << false;
    QTest::newRow("tray messages") << true;
}

void tst_BurstsNagios::firstPollSmallAndLargeChanges()
{
    QFETCH(bool, trayMessages);
    writeSettings(trayMessages);
    ShownAlerts shown;
    Vigitray agent;
    PlaybackLog problemSound(agent.trayAlerts(), false);
    ServerSession *session = agent.serverSessions().first();
    const auto poll = [session] { QVERIFY(QMetaObject::invokeMethod(session, "processTimer")); };
    const QString connected = QStringLiteral("Vigitray: information|Connection with the server is established.");
    // Hosts and services of one poll make one summary.
    const QString firstSummary = QStringLiteral("%1 hosts down, %2 service problems")
                                     .arg(hostsDown)
                                     .arg(QLocale().toString(fixedProblems));

    // The first poll: sixty hosts down, over a thousand service problems.
    QTRY_COMPARE_WITH_TIMEOUT(session->problemServicesCount(), fixedProblems, alertTimeoutMs);
    QCOMPARE(session->problemHostsCount(), hostsDown);
    // The connection message, and the summary.
    QTRY_COMPARE_WITH_TIMEOUT(shown.summaries.size() + shown.balloons.size(), 2, alertTimeoutMs);
    QTest::qWait(1000);
    QCOMPARE(shown.popups, 0);
    if (trayMessages) {
        QCOMPARE(shown.summaries, QStringList());
        QCOMPARE(shown.balloons,
                 (QStringList{connected, QLocale().toString(fixedProblems + hostsDown)
                                             + QStringLiteral(" changes of status|") + firstSummary}));
    } else {
        QCOMPARE(shown.summaries, QStringList{firstSummary});
        QCOMPARE(shown.summariesRed, QList<bool>{true});
        QCOMPARE(shown.balloons, QStringList{connected});
        SummaryWindow *window = shown.lastSummary;
        QTRY_VERIFY(window && window->windowHandle() && window->windowHandle()->isExposed());
        QTest::qWait(300);
        QDir().mkpath(QStringLiteral(VIGITRAY_ARTIFACTS_DIR));
        QString error;
        QVERIFY2(XSession::screenshot(window->frameGeometry(),
                                      QStringLiteral(VIGITRAY_ARTIFACTS_DIR "/summary-popup.png"), &error),
                 qPrintable(error));
    }
    QVERIFY(agent.systemTrayIcon().toolTip().contains(
        QStringLiteral("Problem services: %1").arg(fixedProblems)));
    QTRY_COMPARE_WITH_TIMEOUT(problemSound.playedThrough(), 1, 15000);
    QCOMPARE(problemSound.created, 1);

    // Three new problems: three popups of their own, or one tray message
    // that names each, since a balloon replaces the one before.
    const int balloonsBefore = int(shown.balloons.size());
    breakServices(0, 3, QStringLiteral("CRITICAL"));
    broken = 3;
    poll();
    QTRY_COMPARE_WITH_TIMEOUT(shown.popups + shown.balloons.size() - balloonsBefore, trayMessages ? 1 : 3,
                              alertTimeoutMs);
    QTest::qWait(1000);
    QCOMPARE(shown.popups, trayMessages ? 0 : 3);
    QCOMPARE(shown.summaries.size(), trayMessages ? 0 : 1);
    if (trayMessages) {
        QStringList lines = shown.balloons.last().section(QLatin1Char('|'), 1).split(QLatin1Char('\n'));
        lines.sort();
        QCOMPARE(shown.balloons.last().section(QLatin1Char('|'), 0, 0), QStringLiteral("3 changes of status"));
        QCOMPARE(lines, (QStringList{QStringLiteral("%1:%2: CRITICAL").arg(changingService, hostName(0)),
                                     QStringLiteral("%1:%2: CRITICAL").arg(changingService, hostName(1)),
                                     QStringLiteral("%1:%2: CRITICAL").arg(changingService, hostName(2))}));
    }

    // Eleven more in one pass: one summary.
    breakServices(3, 11, QStringLiteral("WARNING"));
    broken = 14;
    poll();
    const QString elevenSummary = QStringLiteral("11 service problems");
    if (trayMessages) {
        QTRY_COMPARE_WITH_TIMEOUT(shown.balloons.last(),
                                  QStringLiteral("11 changes of status|") + elevenSummary, alertTimeoutMs);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(shown.summaries.size(), 2, alertTimeoutMs);
        QCOMPARE(shown.summaries.last(), elevenSummary);
    }
    QTest::qWait(1000);
    QCOMPARE(shown.popups, trayMessages ? 0 : 3);
    QCOMPARE(shown.balloons.size() - balloonsBefore, trayMessages ? 2 : 0);
    QCOMPARE(session->problemServicesCount(), fixedProblems + 14);
    agent.trayAlerts().closeAllPopups();
}

// An administrator reading the web server's log can tell the program's requests.
void tst_BurstsNagios::accessLogNamesTheProgram()
{
    // lighttpd buffers its access log and writes it out about once a second,
    // so the last requests may reach the file a moment after their answers.
    QStringList foreign;
    const auto statusRequests = [this, &foreign] {
        QFile log(nagios.dir() + QStringLiteral("/log/access.log"));
        if (!log.open(QIODevice::ReadOnly) || !log.seek(logStart))
            return -1;
        int count = 0;
        foreign.clear();
        while (!log.atEnd()) {
            const QByteArray line = log.readLine().trimmed();
            if (!line.contains("/nagios/cgi-bin/status.cgi"))
                continue;
            ++count;
            if (!line.endsWith("\"Vigitray/" VIGITRAY_VERSION "\""))
                foreign.append(QString::fromUtf8(line));
        }
        return count;
    };
    // Two pages a poll, three polls a run, two runs.
    QTRY_VERIFY_WITH_TIMEOUT(statusRequests() >= 12, 15000);
    QCOMPARE(foreign, QStringList());
}

VIGITRAY_DESKTOP_TEST_MAIN(tst_BurstsNagios)
#include "tst_BurstsNagios.moc"
