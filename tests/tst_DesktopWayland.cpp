// The program natively on Wayland (headless sway as an unprivileged user),
// with mako as the notification server and waybar as the tray, against a real
// Nagios 4 on loopback. What the user meets is read from the desktop itself:
// the StatusNotifierWatcher's list of items, mako's list of notifications
// (makoctl list), whose actions are invoked as a click would (makoctl
// invoke), and sway's tree of windows (swaymsg -t get_tree), where a window
// is closed as its close button would (swaymsg kill). "Open page" goes to a
// recording stand-in for the browser. waybar and mako are also stopped and
// started again while the program runs, or left out.
#include "AcknowledgeDialog.h"
#include "ConfigTestHelpers.h"
#include "InformationWindow.h"
#include "NagiosSandbox.h"
#include "ProblemsWindow.h"
#include "ServerSession.h"
#include "TestMain.h"
#include "UrlRecorder.h"
#include "Vigitray.h"
#include "XSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <unistd.h>

namespace {

constexpr int alertTimeoutMs = 60000;
QString sessionDir;

QString sessionScript()
{
    return QStringLiteral(VIGITRAY_TESTS_DIR "/support/wayland/wayland-session.sh");
}

struct Notification
{
    uint id = 0;
    QString appName;
    QString summary;
    QString body;
    QStringList actions; // keys
    QStringList labels;
};

// What mako shows now, oldest first.
QList<Notification> shownNotifications()
{
    QString output;
    if (XSession::run(QStringLiteral("makoctl"), {QStringLiteral("list")}, &output, 10000) != 0)
        return {};
    const QJsonArray list = QJsonDocument::fromJson(output.toUtf8())
                                .object()
                                .value(QStringLiteral("data"))
                                .toArray()
                                .first()
                                .toArray();
    QList<Notification> out;
    for (const QJsonValue &value : list) {
        const QJsonObject entry = value.toObject();
        const auto field = [&entry](const char *name) {
            return entry.value(QLatin1String(name)).toObject().value(QStringLiteral("data"));
        };
        Notification n;
        n.id = uint(field("id").toInt());
        n.appName = field("app-name").toString();
        n.summary = field("summary").toString();
        n.body = field("body").toString();
        const QJsonObject actions = field("actions").toObject();
        for (auto it = actions.begin(); it != actions.end(); ++it) {
            n.actions << it.key();
            n.labels << it.value().toString();
        }
        out << n;
    }
    std::sort(out.begin(), out.end(), [](const Notification &a, const Notification &b) { return a.id < b.id; });
    return out;
}

QList<Notification> ours()
{
    QList<Notification> out;
    for (const Notification &n : shownNotifications())
        if (n.appName == QLatin1String("Vigitray"))
            out << n;
    return out;
}

QString describe(const QList<Notification> &list)
{
    QStringList out;
    for (const Notification &n : list)
        out << QStringLiteral("#%1 %2: %3 / %4").arg(n.id).arg(n.appName, n.summary, n.body);
    return out.join(QLatin1String(" | "));
}

bool invoke(uint id, const QString &action)
{
    return XSession::run(QStringLiteral("makoctl"),
                         {QStringLiteral("invoke"), QStringLiteral("-n"), QString::number(id), action})
        == 0;
}

// A part started or stopped again; the script waits up to 90 s for it.
bool sessionCommand(const QString &command)
{
    QString output;
    QString errors;
    const bool done =
        XSession::run(QStringLiteral("bash"), {sessionScript(), command, sessionDir}, &output, 300000, &errors) == 0;
    if (!done)
        qWarning().noquote() << "wayland-session.sh" << command << "failed:" << errors << output;
    return done;
}

bool onBus(const QString &name)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name);
}

const QString notificationServer = QStringLiteral("org.freedesktop.Notifications");
const QString trayWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

QStringList registeredItems()
{
    QDBusInterface watcher(trayWatcher, QStringLiteral("/StatusNotifierWatcher"), trayWatcher);
    return watcher.property("RegisteredStatusNotifierItems").toStringList();
}

// The panel lists one item, and it is this process's (the toolkit registers
// it from a connection of its own).
bool onlyOurItemRegistered()
{
    const QStringList items = registeredItems();
    if (items.size() != 1)
        return false;
    const QDBusReply<uint> pid =
        QDBusConnection::sessionBus().interface()->servicePid(items.first().section(QLatin1Char('/'), 0, 0));
    return pid.isValid() && qint64(pid.value()) == QCoreApplication::applicationPid();
}

// swaymsg with these arguments, on the session's sway; its exit code.
int swaymsg(const QStringList &arguments, QString *output = nullptr)
{
    const QStringList sockets =
        QDir(sessionDir + QStringLiteral("/run")).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
    if (sockets.isEmpty())
        return -1;
    return XSession::run(QStringLiteral("swaymsg"),
                         QStringList{QStringLiteral("-s"), sessionDir + QStringLiteral("/run/") + sockets.first()}
                             + arguments,
                         output, 10000);
}

// The ids of the windows sway shows with this title, from its tree.
QList<qint64> swayWindows(const QString &title)
{
    QString output;
    if (swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")}, &output) != 0)
        return {};
    QList<qint64> ids;
    const std::function<void(const QJsonObject &)> walk = [&](const QJsonObject &node) {
        if (node.value(QStringLiteral("name")).toString() == title && node.value(QStringLiteral("visible")).toBool())
            ids << node.value(QStringLiteral("id")).toInteger();
        for (const char *children : {"nodes", "floating_nodes"})
            for (const QJsonValue &child : node.value(QLatin1String(children)).toArray())
                walk(child.toObject());
    };
    walk(QJsonDocument::fromJson(output.toUtf8()).object());
    return ids;
}

// What the compositor does for a click on the window's close button.
bool closeSwayWindow(qint64 id)
{
    return swaymsg({QStringLiteral("[con_id=%1] kill").arg(id)}) == 0;
}

using TestSupport::visibleTopLevel;

// The nine services of the default objects on the first three hosts.
QList<QPair<QString, QString>> nineServices()
{
    QList<QPair<QString, QString>> out;
    for (const QString &host : {NagiosSandbox::hostWeb01, NagiosSandbox::hostDbPrimary, NagiosSandbox::hostMailServer})
        for (const QString &service : NagiosSandbox::defaultServices(host).mid(0, 3))
            out.append({host, service});
    return out;
}

} // namespace

class tst_DesktopWayland : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void trayIconAppearsWhenThePanelComesLate();
    void nineProblemsNineNotifications();
    void popupModeGivesNotifications();
    void objectWithoutPageOffersNoOpenPage();
    void trayItemComesBackWithThePanel();
    void popupsOneAtATimeWithoutNotificationServer();
    void trayMessagesWaitForANotificationServer();

private:
    void writeSettings(bool trayMessages, bool json = false);
    void poll(Vigitray &agent);

    NagiosSandbox nagios;
    UrlRecorder browser;
};

void tst_DesktopWayland::initTestCase()
{
    qRegisterMetaType<NagiosObjectInfo>();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QVERIFY2(!ours().size() && QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                   QStringLiteral("org.freedesktop.Notifications")),
             "mako is not on the session bus");
    // cmd.cgi takes commands from a logged-in user only.
    nagios.setCredentials(QStringLiteral("nagiosadmin"), QStringLiteral("sandbox-secret"));
    QString error;
    QVERIFY2(nagios.start(&error), qPrintable(error));
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
}

void tst_DesktopWayland::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    nagios.stop();
}

// A test that stopped mako leaves it running again for the next.
void tst_DesktopWayland::cleanup()
{
    if (!onBus(notificationServer))
        QVERIFY(sessionCommand(QStringLiteral("notifier")));
}

void tst_DesktopWayland::writeSettings(bool trayMessages, bool json)
{
    // What an earlier run left on the screen.
    XSession::run(QStringLiteral("makoctl"), {QStringLiteral("dismiss"), QStringLiteral("--all")});
    ServerConfig config = nagios.profile();
    // The test asks for each poll once the states it set are shown.
    config.RequestPeriod = 3600;
    config.UseTrayMessages = trayMessages;
    if (json)
        config.DataSource = ServerConfig::JsonSource;
    config.DisableSounds = true;
    config.FlashesInTray = false;
    ConfigTest::writeStore({config});
}

void tst_DesktopWayland::poll(Vigitray &agent)
{
    QVERIFY(QMetaObject::invokeMethod(agent.serverSessions().first(), "processTimer"));
}

// Started at login before the panel: the icon shows once the panel is there.
void tst_DesktopWayland::trayIconAppearsWhenThePanelComesLate()
{
    writeSettings(true);
    Vigitray agent;
    QVERIFY(registeredItems().isEmpty());
    QTest::qWait(10000);

    // Counted from the watcher's arrival on the bus: how long waybar takes
    // to start is the machine's business, not the program's.
    QVERIFY(sessionCommand(QStringLiteral("panel")));
    QElapsedTimer sincePanel;
    sincePanel.start();
    QTRY_VERIFY_WITH_TIMEOUT(!registeredItems().isEmpty(), 15000);
    QVERIFY2(sincePanel.elapsed() <= 5000, qPrintable(QString::number(sincePanel.elapsed())));
    QVERIFY2(onlyOurItemRegistered(), qPrintable(registeredItems().join(QLatin1Char(' '))));
}

void tst_DesktopWayland::nineProblemsNineNotifications()
{
    writeSettings(true);
    Vigitray agent;
    ServerSession *session = agent.serverSessions().first();
    QTRY_VERIFY_WITH_TIMEOUT(session->problemServicesCount() == 0 && !agent.trayAlerts().lastTrayMessageText().isEmpty(),
                             alertTimeoutMs);
    agent.trayAlerts().closeAllPopups();
    QTRY_VERIFY_WITH_TIMEOUT(ours().isEmpty(), 10000);

    const auto services = nineServices();
    QString error;
    QVERIFY2(nagios.setServiceStates(services, QStringLiteral("CRITICAL"), &error), qPrintable(error));
    poll(agent);
    QTRY_COMPARE_WITH_TIMEOUT(ours().size(), 9, alertTimeoutMs);
    const QList<Notification> shown = ours();
    QStringList names;
    for (const Notification &n : shown) {
        QCOMPARE(n.summary, QStringLiteral("Change status of service"));
        const QStringList lines = n.body.split(QLatin1Char('\n'));
        QVERIFY2(lines.size() >= 2, qPrintable(n.body));
        QVERIFY(lines.at(0).startsWith(QLatin1String("Name: ")));
        QCOMPARE(lines.at(1), QStringLiteral("Status: CRITICAL"));
        names << lines.at(0).mid(6);
        QCOMPARE(n.actions.size(), 4);
        for (const QString &label : {QStringLiteral("Open page"), QStringLiteral("Acknowledge..."),
                                     QStringLiteral("Recheck now")})
            QVERIFY2(n.labels.contains(label), qPrintable(n.labels.join(QLatin1Char(','))));
        QVERIFY(n.actions.contains(QStringLiteral("default")));
    }
    QStringList expected;
    for (const auto &service : services)
        expected << service.second + QLatin1Char(':') + service.first;
    QStringList sortedNames = names;
    sortedNames.sort();
    expected.sort();
    QCOMPARE(sortedNames, expected);

    // A click on the third: its own page, no other.
    const Notification third = shown.at(2);
    const QString thirdName = names.at(2);
    const QString thirdService = thirdName.section(QLatin1Char(':'), 0, 0);
    const QString thirdHost = thirdName.section(QLatin1Char(':'), 1);
    QVERIFY(invoke(third.id, QStringLiteral("default")));
    QTRY_COMPARE_WITH_TIMEOUT(browser.urls.size(), 1, 10000);
    const QUrlQuery query(browser.urls.first());
    QCOMPARE(query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded).replace(QLatin1Char('+'), QLatin1Char(' ')),
             thirdHost);
    QCOMPARE(query.queryItemValue(QStringLiteral("service"), QUrl::FullyDecoded)
                 .replace(QLatin1Char('+'), QLatin1Char(' ')),
             thirdService);

    // Its "Acknowledge...": the dialog for its object, and Nagios has it.
    QVERIFY(invoke(third.id, QStringLiteral("acknowledge")));
    AcknowledgeDialog *dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = visibleTopLevel<AcknowledgeDialog>()), 10000);
    QCOMPARE(dialog->form().lbObject->text(), thirdService + QStringLiteral(" on ") + thirdHost);
    QTest::keyClicks(dialog->form().edComment, QStringLiteral("on it"));
    dialog->accept();
    QTRY_VERIFY_WITH_TIMEOUT(agent.trayAlerts().lastTrayMessageTitle() == QLatin1String("Vigitray: command sent")
                                 || visibleTopLevel<QMessageBox>(),
                             alertTimeoutMs);
    if (QMessageBox *box = visibleTopLevel<QMessageBox>())
        QFAIL(qPrintable(box->text()));
    QTRY_COMPARE_WITH_TIMEOUT(nagios.statusField(thirdHost, thirdService, QStringLiteral("problem_has_been_acknowledged")),
                              QStringLiteral("1"), alertTimeoutMs);

    // Another program's notification, clicked: nothing happens here.
    QCOMPARE(XSession::run(QStringLiteral("notify-send"),
                           {QStringLiteral("-A"), QStringLiteral("default=Open"), QStringLiteral("-A"),
                            QStringLiteral("acknowledge=Acknowledge..."), QStringLiteral("Other program"),
                            QStringLiteral("hello")},
                           nullptr, 1000),
             -1); // notify-send waits for the action; it is left waiting and ended
    uint foreign = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const Notification &n : shownNotifications())
                if (n.appName != QLatin1String("Vigitray"))
                    foreign = n.id;
            return foreign != 0;
        }(),
        10000);
    const int urlsBefore = int(browser.urls.size());
    QVERIFY(invoke(foreign, QStringLiteral("default")));
    QTest::qWait(1000);
    QCOMPARE(int(browser.urls.size()), urlsBefore);
    QVERIFY(!visibleTopLevel<AcknowledgeDialog>());
    QVERIFY(!agent.problemsWindow() || !agent.problemsWindow()->isVisible());

    XSession::run(QStringLiteral("makoctl"), {QStringLiteral("dismiss"), QStringLiteral("-n"), QString::number(foreign)});

    // "Close all messages": the server's list is empty.
    // All nine are still there.
    QList<uint> left;
    for (const Notification &n : ours())
        left << n.id;
    for (const Notification &n : shown)
        QVERIFY2(left.contains(n.id), qPrintable(describe(ours())));
    agent.configurationWindow().form().actionCloseAll->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(shownNotifications().isEmpty(), 10000);

    QVERIFY2(nagios.setServiceStates(services, QStringLiteral("OK"), &error), qPrintable(error));
    poll(agent);
    QTRY_COMPARE_WITH_TIMEOUT(session->problemServicesCount(), 0, alertTimeoutMs);
    agent.trayAlerts().closeAllPopups();
}

// Popups cannot be placed on Wayland: they come as notifications. The JSON
// source adds the plugin's output, which mako reads as markup: it arrives
// escaped.
void tst_DesktopWayland::popupModeGivesNotifications()
{
    writeSettings(false, true);
    Vigitray agent;
    ServerSession *session = agent.serverSessions().first();
    QTRY_VERIFY_WITH_TIMEOUT(!agent.trayAlerts().lastTrayMessageText().isEmpty(), alertTimeoutMs);
    agent.trayAlerts().closeAllPopups();
    QTRY_VERIFY2_WITH_TIMEOUT(ours().isEmpty(), qPrintable(describe(ours())), 10000);

    const auto services = nineServices().mid(0, 3);
    QString error;
    QVERIFY2(nagios.setServiceStateWithOutput(services.first().first, services.first().second,
                                              QStringLiteral("WARNING"), QStringLiteral("DISK <b>low</b> & rising"),
                                              &error),
             qPrintable(error));
    QVERIFY2(nagios.setServiceStates(services.mid(1), QStringLiteral("WARNING"), &error), qPrintable(error));
    QVERIFY2(nagios.waitForServiceState(services.first().first, services.first().second, QStringLiteral("WARNING"),
                                        60, &error),
             qPrintable(error));
    poll(agent);
    QTRY_COMPARE_WITH_TIMEOUT(ours().size(), 3, alertTimeoutMs);
    QVERIFY(!visibleTopLevel<InformationWindow>());
    int escaped = 0;
    for (const Notification &n : ours()) {
        QVERIFY2(n.body.contains(QLatin1String("Status: WARNING")), qPrintable(n.body));
        QVERIFY2(!n.body.contains(QLatin1String("<b>")), qPrintable(n.body));
        escaped += n.body.contains(QLatin1String("DISK &lt;b&gt;low&lt;/b&gt; &amp; rising"));
    }
    QCOMPARE(escaped, 1);

    agent.configurationWindow().form().actionCloseAll->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(ours().isEmpty(), 10000);
    QVERIFY2(nagios.setServiceStateWithOutput(services.first().first, services.first().second, QStringLiteral("OK"),
                                              QString(), &error),
             qPrintable(error));
    QVERIFY2(nagios.setServiceStates(services, QStringLiteral("OK"), &error), qPrintable(error));
    poll(agent);
    QTRY_COMPARE_WITH_TIMEOUT(session->problemServicesCount(), 0, alertTimeoutMs);
    agent.trayAlerts().closeAllPopups();
}

// An object without a web page (an Icinga 2 profile without an Icinga Web
// address): its notification offers the commands, but neither "Open page"
// nor a click on itself.
void tst_DesktopWayland::objectWithoutPageOffersNoOpenPage()
{
    writeSettings(true);
    Vigitray agent;
    QTRY_VERIFY_WITH_TIMEOUT(!agent.trayAlerts().lastTrayMessageText().isEmpty(), alertTimeoutMs);
    agent.trayAlerts().closeAllPopups();
    QTRY_VERIFY2_WITH_TIMEOUT(ours().isEmpty(), qPrintable(describe(ours())), 10000);

    NagiosObjectInfo info;
    info.objectType = 1;
    info.objectName = QStringLiteral("HTTP:web01");
    info.objectStatus = QStringLiteral("CRITICAL");
    agent.trayAlerts().announceStatusChange(agent.serverSessions().first()->config(), info);
    QTRY_COMPARE_WITH_TIMEOUT(ours().size(), 1, 10000);
    const Notification shown = ours().first();
    QVERIFY2(shown.body.startsWith(QLatin1String("Name: HTTP:web01")), qPrintable(shown.body));
    QStringList labels = shown.labels;
    labels.sort();
    QCOMPARE(labels, (QStringList{QStringLiteral("Acknowledge..."), QStringLiteral("Recheck now")}));
    QVERIFY(!shown.actions.contains(QStringLiteral("default")));
    agent.trayAlerts().closeAllPopups();
}

// The panel restarts (a crash, a new configuration): the item is in the new one.
void tst_DesktopWayland::trayItemComesBackWithThePanel()
{
    if (!onBus(trayWatcher))
        QVERIFY(sessionCommand(QStringLiteral("panel")));
    writeSettings(true);
    Vigitray agent;
    QTRY_VERIFY_WITH_TIMEOUT(onlyOurItemRegistered(), 15000);

    QVERIFY(sessionCommand(QStringLiteral("panel-stop")));
    QVERIFY(!onBus(trayWatcher));
    QVERIFY(sessionCommand(QStringLiteral("panel")));
    QTRY_VERIFY2_WITH_TIMEOUT(onlyOurItemRegistered(), qPrintable(registeredItems().join(QLatin1Char(' '))), 15000);
}

// No notification server: popups are windows, which sway puts all on one
// spot, so they come one at a time, the next once the one shown is closed.
void tst_DesktopWayland::popupsOneAtATimeWithoutNotificationServer()
{
    QString error;
    QVERIFY(sessionCommand(QStringLiteral("notifier-stop")));
    writeSettings(false);
    Vigitray agent;
    ServerSession *session = agent.serverSessions().first();
    QTRY_VERIFY_WITH_TIMEOUT(!agent.trayAlerts().lastTrayMessageText().isEmpty(), alertTimeoutMs);

    const auto services = nineServices().mid(0, 3);
    QVERIFY2(nagios.setServiceStates(services, QStringLiteral("CRITICAL"), &error), qPrintable(error));
    poll(agent);
    QTRY_COMPARE_WITH_TIMEOUT(session->problemServicesCount(), 3, alertTimeoutMs);
    const QString title = QStringLiteral("Vigitray: change of status");
    QStringList names;
    qint64 closed = 0;
    for (int shown = 1; shown <= services.size(); ++shown) {
        QList<qint64> windows;
        QTRY_VERIFY_WITH_TIMEOUT((windows = swayWindows(title)).size() == 1 && windows.first() != closed, 15000);
        // A while later it is still the only one.
        QTest::qWait(1000);
        QCOMPARE(swayWindows(title), windows);
        InformationWindow *popup = visibleTopLevel<InformationWindow>();
        QVERIFY(popup);
        names << popup->form().lbHostLink->text().remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        closed = windows.first();
        QVERIFY(closeSwayWindow(closed));
    }
    QTRY_VERIFY_WITH_TIMEOUT(swayWindows(title).isEmpty(), 15000);
    QTest::qWait(1000);
    QVERIFY(swayWindows(title).isEmpty());
    QStringList expected;
    for (const auto &service : services)
        expected << service.second + QLatin1Char(':') + service.first;
    names.sort();
    expected.sort();
    QCOMPARE(names, expected);

    QVERIFY2(nagios.setServiceStates(services, QStringLiteral("OK"), &error), qPrintable(error));
    poll(agent);
    QTRY_COMPARE_WITH_TIMEOUT(session->problemServicesCount(), 0, alertTimeoutMs);
    agent.trayAlerts().closeAllPopups();
}

// Tray messages with neither a panel nor a notification server: nothing can
// show them, and they wait. A panel alone does not help on Wayland (the
// toolkit's tray sends its messages to the notification server); once mako
// is there, one notification tells all that waited.
void tst_DesktopWayland::trayMessagesWaitForANotificationServer()
{
    QString error;
    QVERIFY(sessionCommand(QStringLiteral("notifier-stop")));
    if (onBus(trayWatcher))
        QVERIFY(sessionCommand(QStringLiteral("panel-stop")));
    writeSettings(true);
    Vigitray agent;
    ServerSession *session = agent.serverSessions().first();
    const QString connected = QStringLiteral("Connection with the server is established.");
    QTRY_COMPARE_WITH_TIMEOUT(agent.trayAlerts().lastTrayMessageText(), connected, alertTimeoutMs);

    const auto services = nineServices().mid(0, 2);
    QVERIFY2(nagios.setServiceStates(services, QStringLiteral("CRITICAL"), &error), qPrintable(error));
    poll(agent);
    QTRY_COMPARE_WITH_TIMEOUT(session->problemServicesCount(), 2, alertTimeoutMs);
    QCOMPARE(agent.trayAlerts().lastTrayMessageTitle(), QStringLiteral("2 changes of status"));

    QVERIFY(sessionCommand(QStringLiteral("panel")));
    QTRY_VERIFY_WITH_TIMEOUT(onlyOurItemRegistered(), 15000);
    QVERIFY(sessionCommand(QStringLiteral("notifier")));
    QTRY_COMPARE_WITH_TIMEOUT(ours().size(), 1, alertTimeoutMs);
    const Notification told = ours().first();
    QCOMPARE(told.summary, QStringLiteral("Vigitray: 2 messages"));
    QVERIFY2(told.body.startsWith(QStringLiteral("Vigitray: information\n") + connected
                                  + QStringLiteral("\n\n2 changes of status\n")),
             qPrintable(told.body));
    for (const auto &service : services)
        QVERIFY2(told.body.contains(service.second + QLatin1Char(':') + service.first + QStringLiteral(": CRITICAL")),
                 qPrintable(told.body));
    QTest::qWait(1000);
    QCOMPARE(ours().size(), 1);

    QVERIFY2(nagios.setServiceStates(services, QStringLiteral("OK"), &error), qPrintable(error));
    poll(agent);
    QTRY_COMPARE_WITH_TIMEOUT(session->problemServicesCount(), 0, alertTimeoutMs);
    agent.trayAlerts().closeAllPopups();
}

int main(int argc, char *argv[])
{
    TestSupport::isolateHome();
    TestSupport::keepUpdateChecksLocal();
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vigitray-wayland-XXXXXX"));
    dir.setAutoRemove(true);
    sessionDir = dir.path();
    QString output;
    if (!TestSupport::startFromScript(sessionScript(),
                                      {QStringLiteral("start"), sessionDir, QString::number(getpid())}, &output)) {
        fprintf(stderr, "FAIL!  : no Wayland desktop (sway, mako): %s\n", qPrintable(output));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "wayland");
    const int result = TestSupport::execInApplication<tst_DesktopWayland>(argc, argv);
    XSession::run(QStringLiteral("bash"), {sessionScript(), QStringLiteral("stop"), sessionDir});
    return result;
}

#include "tst_DesktopWayland.moc"
