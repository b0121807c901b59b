// What the program shows against a real Nagios 4 stays true: a known problem
// that changes state is shown in its new state everywhere (and announced when
// it got worse, if the profile asks for it); while the web server is down or
// hangs the last known problems stay, marked as such, and its return brings
// only real news; "Data obtained" follows every poll; a wake-up from sleep
// polls at once. On a private X server with a tray host.
#include "InformationWindow.h"
#include "NagiosSandbox.h"
#include "ObjectsMenu.h"
#include "ObjectsMenuModel.h"
#include "ProblemsModel.h"
#include "PlaybackLog.h"
#include "ProblemsWindow.h"
#include "PulseSandbox.h"
#include "ServerSession.h"
#include "TestMain.h"
#include "TrayAlerts.h"
#include "Vigitray.h"
#include "XSession.h"

#include <QAbstractItemModel>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr int waitMs = 60000;
const QString httpKey = QStringLiteral("HTTP:web01");

// Every popup shown, with its status line, and every tray message about an
// object (the session's own information and error messages are not counted).
class ShownAlerts : public QObject
{
public:
    QStringList popups; // "problem|STATUS" or "recovery|Service UP"
    int statusBalloons = 0;
    // The texts of the other tray messages (the sessions' own).
    QStringList sessionBalloons;

    ShownAlerts() { qApp->installEventFilter(this); }
    ~ShownAlerts() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        if (auto *popup = qobject_cast<InformationWindow *>(watched)) {
            popups << QLatin1String(popup->commandsMenu() ? "problem|" : "recovery|")
                    + popup->form().lbStatus->text();
        } else if (watched->inherits("QBalloonTip")) {
            for (const QLabel *label : watched->findChildren<QLabel *>()) {
                if (label->text().startsWith(QLatin1String("Change status of")))
                    ++statusBalloons;
                else
                    sessionBalloons << label->text();
            }
        }
        return false;
    }
};

// The left-click list as the menu shows it: "text|enabled|icon" per entry
// ("---" for a separator), icon being the state kind drawn or "-".
QStringList shownMenu(TrayAlerts &alerts)
{
    QStringList entries;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<ObjectsMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        reader.stop();
        using ObjectsMenuModel::StateKind;
        for (const QAction *action : menu->actions()) {
            if (action->isSeparator()) {
                entries << QStringLiteral("---");
                continue;
            }
            QString icon = QStringLiteral("-");
            for (auto [kind, name] : {std::pair{StateKind::Critical, "critical"}, {StateKind::Warning, "warning"},
                                      {StateKind::HostDown, "down"}}) {
                if (!action->icon().isNull() && action->icon().cacheKey() == ObjectsMenu::stateIcon(kind).cacheKey())
                    icon = QLatin1String(name);
            }
            entries << QStringLiteral("%1|%2|%3").arg(action->text(), action->isEnabled() ? "on" : "off", icon);
        }
        menu->close();
    });
    reader.start(20);
    QTimer::singleShot(0, &alerts, [&alerts] { alerts.showObjectsMenu(0); });
    // Left empty when the list never opened: the caller's comparison says so.
    if (!QTest::qWaitFor([&] { return !entries.isEmpty() && !QApplication::activePopupWidget(); }, 60000))
        qWarning("the tray list did not open and close within 60 s");
    return entries;
}

// The entry of the HTTP service in the list, or empty.
QString httpEntry(const QStringList &menu)
{
    for (const QString &entry : menu)
        if (entry.startsWith(httpKey))
            return entry;
    return QString();
}

// "State|Handled" of the HTTP service's row in the problems window, and
// whether the row is drawn greyed.
QString problemsRow(Vigitray &agent, bool *greyed = nullptr)
{
    if (greyed)
        *greyed = false;
    agent.showProblemsWindow();
    const QAbstractItemModel *model = agent.problemsWindow()->view()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, ProblemsModel::HostColumn).data().toString() == QLatin1String("web01")
            && model->index(row, ProblemsModel::ServiceColumn).data().toString() == QLatin1String("HTTP")) {
            if (greyed)
                *greyed = model->index(row, ProblemsModel::HostColumn).data(Qt::ForegroundRole).isValid();
            return model->index(row, ProblemsModel::StateColumn).data().toString() + QLatin1Char('|')
                + model->index(row, ProblemsModel::HandledColumn).data().toString();
        }
    }
    return QString();
}

QString statusOf(const ServerSession &session, const QString &key)
{
    for (const NagiosObjectInfo &info : session.problemServices())
        if (info.objectName == key)
            return info.objectStatus;
    return QString();
}

} // namespace

class tst_CurrentStateNagios : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void knownProblemsShowTheirCurrentState_data();
    void knownProblemsShowTheirCurrentState();
    void outagesKeepTheLastKnownProblems_data();
    void outagesKeepTheLastKnownProblems();
    void dataObtainedFollowsEveryPoll();
    void wakeFromSleepPollsAtOnce();

private:
    void writeSettings(bool announceWorsening, int period = 3600);
    void startLoginManagerStandIn();
    void setService(const QString &state);
    void web(NagiosSandbox::WebServerAction action);

    NagiosSandbox m_nagios;
    // Sounds really play (on a null sink), so each one ends and the next is a new one.
    PulseSandbox m_pulse;
    QProcess m_bus;
    QString m_busAddress;
};

void tst_CurrentStateNagios::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    QString error;
    QVERIFY2(m_pulse.start(&error), qPrintable(error));
    QVERIFY2(m_nagios.start(&error), qPrintable(QStringLiteral("cannot start the real Nagios: ") + error));
    // Before any program object: the system bus is looked up once per process.
    startLoginManagerStandIn();
}

// The login manager cannot run here: a private bus stands in for the system
// bus, and the test owns logind's name on it and sends its signals.
void tst_CurrentStateNagios::startLoginManagerStandIn()
{
    // Given by CTest: Qt reads it once, before any test runs.
    m_busAddress = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    QVERIFY2(m_busAddress.startsWith(QLatin1String("unix:path=")), "DBUS_SYSTEM_BUS_ADDRESS names no socket");
    QFile::remove(m_busAddress.mid(10));
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                QStringLiteral("--print-address=1"),
                                                QStringLiteral("--address=") + m_busAddress});
    QVERIFY2(m_bus.waitForStarted(), "dbus-daemon did not start");
    QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
    QDBusConnection standIn = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("login1-stand-in"));
    QVERIFY(standIn.isConnected());
    QVERIFY(standIn.registerService(QStringLiteral("org.freedesktop.login1")));
}

void tst_CurrentStateNagios::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("login1-stand-in"));
    m_bus.terminate();
    m_bus.waitForFinished();
}

void tst_CurrentStateNagios::cleanup()
{
    web(NagiosSandbox::StartWebServer);
    web(NagiosSandbox::ResumeWebServer);
    setService(QStringLiteral("OK"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_CurrentStateNagios::writeSettings(bool announceWorsening, int period)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morrowick"), QStringLiteral("Vigitray"));
    s.clear();
    s.setValue(QStringLiteral("CommonSettings/DisableLocalization"), true);
    s.setValue(QStringLiteral("CommonSettings/DisableAutoUpdate"), true);
    s.beginWriteArray(QStringLiteral("NagiosServers"), 1);
    s.setArrayIndex(0);
    s.setValue(QStringLiteral("ProfileName"), QStringLiteral("Sandbox"));
    s.setValue(QStringLiteral("ServerAddress"), NagiosSandbox::address());
    s.setValue(QStringLiteral("HTTPPort"), QString::number(m_nagios.httpPort()));
    // Polls are asked for by the test, once the states it set are shown.
    s.setValue(QStringLiteral("RequestPeriod"), period);
    s.setValue(QStringLiteral("DisableSounds"), false);
    s.setValue(QStringLiteral("AnnounceWorsening"), announceWorsening);
    s.endArray();
}

void tst_CurrentStateNagios::setService(const QString &state)
{
    QString error;
    QVERIFY2(m_nagios.setServiceState(NagiosSandbox::hostWeb01, NagiosSandbox::serviceHttp, state, &error),
             qPrintable(error));
    QVERIFY2(m_nagios.waitForServiceState(NagiosSandbox::hostWeb01, NagiosSandbox::serviceHttp, state, 60, &error),
             qPrintable(error));
}

void tst_CurrentStateNagios::web(NagiosSandbox::WebServerAction action)
{
    QString error;
    QVERIFY2(m_nagios.controlWebServer(action, &error), qPrintable(error));
}

namespace {

void poll(ServerSession *session)
{
    QSignalSpy finished(session, &ServerSession::pollFinished);
    QVERIFY(QMetaObject::invokeMethod(session, "processTimer"));
    QVERIFY(finished.wait(waitMs));
}

} // namespace

void tst_CurrentStateNagios::knownProblemsShowTheirCurrentState_data()
{
    QTest::addColumn<bool>("announceWorsening");
    QTest::newRow("worsening announced") << true;
    QTest::newRow("worsening not announced") << false;
}

void tst_CurrentStateNagios::knownProblemsShowTheirCurrentState()
{
    QFETCH(bool, announceWorsening);
    writeSettings(announceWorsening);
    setService(QStringLiteral("WARNING"));
    ShownAlerts shown;
    Vigitray agent;
    ServerSession *session = agent.serverSessions().first();
    PlaybackLog problemSound(agent.trayAlerts(), false);
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(*session, httpKey), QStringLiteral("WARNING"), waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(shown.popups, QStringList{"problem|WARNING"}, waitMs);
    QCOMPARE(httpEntry(shownMenu(agent.trayAlerts())).section(QLatin1Char('|'), 1), QStringLiteral("on|warning"));
    QCOMPARE(problemsRow(agent), QStringLiteral("WARNING|"));
    QTRY_VERIFY_WITH_TIMEOUT(!agent.trayAlerts().playingSound(false), waitMs);
    const int soundsBefore = problemSound.created;

    // Worse: red popup naming both states when asked for; shown critical either way.
    setService(QStringLiteral("CRITICAL"));
    poll(session);
    QCOMPARE(statusOf(*session, httpKey), QStringLiteral("CRITICAL"));
    QTest::qWait(1000);
    const QStringList afterWorse = announceWorsening
        ? QStringList{"problem|WARNING", "problem|CRITICAL (was WARNING)"}
        : QStringList{"problem|WARNING"};
    QCOMPARE(shown.popups, afterWorse);
    QCOMPARE(problemSound.created, soundsBefore + (announceWorsening ? 1 : 0));
    QCOMPARE(httpEntry(shownMenu(agent.trayAlerts())).section(QLatin1Char('|'), 1), QStringLiteral("on|critical"));
    QCOMPARE(problemsRow(agent), QStringLiteral("CRITICAL|"));
    QVERIFY(agent.systemTrayIcon().toolTip().contains(QLatin1String("Problem services: 1")));

    // Better: shown, never announced.
    setService(QStringLiteral("WARNING"));
    poll(session);
    QCOMPARE(statusOf(*session, httpKey), QStringLiteral("WARNING"));
    QTest::qWait(1000);
    QCOMPARE(shown.popups, afterWorse);
    QCOMPARE(problemsRow(agent), QStringLiteral("WARNING|"));
    QCOMPARE(httpEntry(shownMenu(agent.trayAlerts())).section(QLatin1Char('|'), 1), QStringLiteral("on|warning"));

    // Over: one recovery.
    setService(QStringLiteral("OK"));
    poll(session);
    QTest::qWait(1000);
    QCOMPARE(shown.popups, afterWorse + QStringList{"recovery|Service UP"});
    QCOMPARE(shown.statusBalloons, 0);
}

void tst_CurrentStateNagios::outagesKeepTheLastKnownProblems_data()
{
    QTest::addColumn<bool>("hang");
    QTest::addColumn<bool>("recoveredMeanwhile");
    QTest::newRow("connections refused") << false << false;
    QTest::newRow("connections refused, one problem over meanwhile") << false << true;
    QTest::newRow("requests time out") << true << false;
}

void tst_CurrentStateNagios::outagesKeepTheLastKnownProblems()
{
    QFETCH(bool, hang);
    QFETCH(bool, recoveredMeanwhile);
    // Polled every 10 s by the session's own timer.
    writeSettings(true, 10);
    setService(QStringLiteral("CRITICAL"));
    ShownAlerts shown;
    Vigitray agent;
    ServerSession *session = agent.serverSessions().first();
    int sounds = 0;
    connect(&agent.trayAlerts(), &TrayAlerts::soundCreated, this, [&sounds] { ++sounds; });
    QTRY_COMPARE_WITH_TIMEOUT(shown.popups, QStringList{"problem|CRITICAL"}, waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!agent.trayAlerts().playingSound(false), waitMs);
    const int soundsBefore = sounds;

    // Stopped halfway between two polls, so that the bounds below hold
    // however the polls fall.
    QSignalSpy finished(session, &ServerSession::pollFinished);
    QVERIFY(finished.wait(waitMs));
    QTest::qWait(5000);
    QSignalSpy messages(session, &ServerSession::sendInformation);
    const QDateTime stopped = QDateTime::currentDateTime();
    QElapsedTimer sinceStop;
    sinceStop.start();
    web(hang ? NagiosSandbox::PauseWebServer : NagiosSandbox::StopWebServer);
    if (recoveredMeanwhile)
        setService(QStringLiteral("OK"));
    if (hang) {
        // A request waiting longer than 10 s is told within 20 s.
        QTRY_VERIFY2_WITH_TIMEOUT(agent.systemTrayIcon().toolTip().contains(
                                      QLatin1String("\nSandbox: waiting for an answer since ")),
                                  qPrintable(agent.systemTrayIcon().toolTip()), 20000 - int(sinceStop.elapsed()));
        QVERIFY(!session->isFailed());
    }
    // Failed within 70 s of a hang (no answer for 60 s), within 30 s of
    // refused connections (three failed tries: at once, after 5 s, after 10 s).
    QTRY_VERIFY_WITH_TIMEOUT(session->isFailed(), (hang ? 70000 : 30000) - int(sinceStop.elapsed()));
    QCOMPARE(session->problemServicesCount(), 1);
    // Since the first request that went unanswered: one sent after the stop,
    // at most a period later.
    const QDateTime since = session->noAnswerTime();
    QVERIFY2(since >= stopped.addSecs(-1) && since <= stopped.addSecs(11), qPrintable(since.toString()));
    const QString sinceText = since.toString(QStringLiteral("hh:mm"));
    // One tray message says so at once, naming the profile and since when.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).at(1).value<ServerSession::InfoMessageType>(), ServerSession::ErrorMessage);
    QVERIFY2(messages.at(0).at(0).toString().startsWith(
                 QStringLiteral("Profile 'Sandbox' failed: no answer from the server since %1.\n").arg(sinceText)),
             qPrintable(messages.at(0).at(0).toString()));
    QTRY_VERIFY_WITH_TIMEOUT(shown.sessionBalloons.contains(messages.at(0).at(0).toString()), 10000);

    // What the user meets says that this is the last known state.
    const QString toolTip = agent.systemTrayIcon().toolTip();
    QVERIFY2(QRegularExpression(QStringLiteral("\nSandbox: no answer since %1 \\(problems as of \\d\\d:\\d\\d\\)$")
                                    .arg(sinceText))
                 .match(toolTip)
                 .hasMatch(),
             qPrintable(toolTip));
    QVERIFY2(!toolTip.contains(QLatin1String("Problem services")), qPrintable(toolTip));
    const QStringList menu = shownMenu(agent.trayAlerts());
    const int heading = int(menu.indexOf(QRegularExpression(
        QStringLiteral("^no answer since \\d\\d:\\d\\d \u2014 last known problems\\|off\\|-$"))));
    QVERIFY2(heading >= 0, qPrintable(menu.join(QLatin1Char('\n'))));
    QCOMPARE(httpEntry(menu).section(QLatin1Char('|'), 1), QStringLiteral("off|critical"));
    QVERIFY(menu.indexOf(httpEntry(menu)) > heading);
    bool greyed = false;
    QCOMPARE(problemsRow(agent, &greyed), QStringLiteral("CRITICAL|last known"));
    QVERIFY(greyed);
    QVERIFY(agent.problemsWindow()->lastKnownNote()->isVisible());
    QVERIFY(agent.problemsWindow()->lastKnownNote()->text().contains(QLatin1String("'Sandbox'")));

    // Back, with the same problems or one of them over: the session finds
    // it by itself, retrying never later than its period.
    web(hang ? NagiosSandbox::ResumeWebServer : NagiosSandbox::StartWebServer);
    QTRY_VERIFY_WITH_TIMEOUT(!session->isFailed(), waitMs);
    QVERIFY(finished.wait(waitMs));
    QVERIFY(finished.wait(waitMs));
    QTest::qWait(1000);
    const QStringList expected = recoveredMeanwhile ? QStringList{"problem|CRITICAL", "recovery|Service UP"}
                                                    : QStringList{"problem|CRITICAL"};
    QCOMPARE(shown.popups, expected);
    QCOMPARE(shown.statusBalloons, 0);
    QCOMPARE(sounds, soundsBefore + (recoveredMeanwhile ? 1 : 0));
    QCOMPARE(problemsRow(agent, &greyed), recoveredMeanwhile ? QString() : QStringLiteral("CRITICAL|"));
    QVERIFY(!greyed);
    QVERIFY(!agent.problemsWindow()->lastKnownNote()->isVisible());
    QVERIFY(agent.systemTrayIcon().toolTip().contains(
        QStringLiteral("Problem services: %1").arg(recoveredMeanwhile ? 0 : 1)));
    // The session said it lost the server once, and that it is back.
    QCOMPARE(messages.size(), 2);
}

void tst_CurrentStateNagios::dataObtainedFollowsEveryPoll()
{
    writeSettings(false);
    Vigitray agent;
    ServerSession *session = agent.serverSessions().first();
    const QRegularExpression obtained(QStringLiteral("Data obtained: (\\S+ \\S+)$"));
    QTRY_VERIFY_WITH_TIMEOUT(obtained.match(agent.systemTrayIcon().toolTip()).hasMatch(), waitMs);
    QString last = obtained.match(agent.systemTrayIcon().toolTip()).captured(1);
    for (int i = 0; i < 2; ++i) {
        // Times are shown to the second; nothing changes on the server.
        QTest::qWait(1100);
        poll(session);
        const QString now = obtained.match(agent.systemTrayIcon().toolTip()).captured(1);
        QVERIFY2(now != last, qPrintable(now));
        QCOMPARE(now, session->lastAnswerTime().toString(QStringLiteral("hh:mm:ss dd.MM.yyyy")));
        last = now;
    }
}

void tst_CurrentStateNagios::wakeFromSleepPollsAtOnce()
{
    QDBusConnection standIn(QStringLiteral("login1-stand-in"));
    QVERIFY(standIn.isConnected());
    writeSettings(false, 600);
    Vigitray agent;
    ServerSession *session = agent.serverSessions().first();
    QSignalSpy finished(session, &ServerSession::pollFinished);
    QVERIFY(finished.wait(waitMs));
    const auto statusRequests = [this] {
        QFile log(m_nagios.dir() + QStringLiteral("/log/access.log"));
        return log.open(QIODevice::ReadOnly) ? log.readAll().count("status.cgi") : -1;
    };
    // lighttpd writes its log out about once a second.
    QTest::qWait(1500);
    const qsizetype before = statusRequests();
    QVERIFY(before > 0);

    QDBusMessage woke = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                   QStringLiteral("org.freedesktop.login1.Manager"),
                                                   QStringLiteral("PrepareForSleep"));
    woke << false;
    QVERIFY(standIn.send(woke));
    // The period is ten minutes: only the wake-up can bring this poll.
    QVERIFY(finished.wait(2000));
    QTRY_VERIFY_WITH_TIMEOUT(statusRequests() > before, 5000);
    QVERIFY(!session->isFailed());
}

VIGITRAY_DESKTOP_TEST_MAIN(tst_CurrentStateNagios)
#include "tst_CurrentStateNagios.moc"
