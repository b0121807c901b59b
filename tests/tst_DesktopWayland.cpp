// The program natively on Wayland (headless sway as an unprivileged user),
// with mako as the notification server and waybar as the tray, against a real
// Nagios 4 on loopback. What the user meets is read from the desktop itself:
// the StatusNotifierWatcher's list of items, and mako's list of
// notifications (makoctl list), whose actions are invoked as a click would
// (makoctl invoke). "Open page" goes to a recording stand-in for the browser.
#include "AcknowledgeDialog.h"
#include "ConfigTestHelpers.h"
#include "InformationWindow.h"
#include "NagiosSandbox.h"
#include "ProblemsWindow.h"
#include "ServerSession.h"
#include "TestMain.h"
#include "TopLevels.h"
#include "UrlRecorder.h"
#include "Vigitray.h"
#include "XSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QUrlQuery>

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

QStringList registeredItems()
{
    QDBusInterface watcher(QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                           QStringLiteral("org.kde.StatusNotifierWatcher"));
    return watcher.property("RegisteredStatusNotifierItems").toStringList();
}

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
    void trayIconAppearsWhenThePanelComesLate();
    void nineProblemsNineNotifications();
    void popupModeGivesNotifications();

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

    QElapsedTimer sincePanel;
    sincePanel.start();
    QString output;
    QCOMPARE(XSession::run(QStringLiteral("bash"), {sessionScript(), QStringLiteral("panel"), sessionDir}, &output,
                           30000),
             0);
    QTRY_VERIFY_WITH_TIMEOUT(!registeredItems().isEmpty(), 15000);
    QVERIFY2(sincePanel.elapsed() <= 5000, qPrintable(QString::number(sincePanel.elapsed())));
    // The item is this process's (the toolkit registers it from a connection of its own).
    QCOMPARE(registeredItems().size(), 1);
    const QString item = registeredItems().first();
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(item.section(QLatin1Char('/'), 0, 0));
    QVERIFY2(pid.isValid(), qPrintable(item));
    QCOMPARE(qint64(pid.value()), QCoreApplication::applicationPid());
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

int main(int argc, char *argv[])
{
    TestSupport::isolateHome();
    TestSupport::keepUpdateChecksLocal();
    QTemporaryDir dir(QStringLiteral("/tmp/vigitray-wayland-XXXXXX"));
    dir.setAutoRemove(true);
    sessionDir = dir.path();
    QString output;
    if (!TestSupport::startFromScript(sessionScript(), {QStringLiteral("start"), sessionDir}, &output)) {
        fprintf(stderr, "FAIL!  : no Wayland desktop (sway, mako): %s\n", qPrintable(output));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "wayland");
    const int result = TestSupport::execInApplication<tst_DesktopWayland>(argc, argv);
    XSession::run(QStringLiteral("bash"), {sessionScript(), QStringLiteral("stop"), sessionDir});
    return result;
}

#include "tst_DesktopWayland.moc"
