// Commands for an object through cmd.cgi of a real Nagios 4 (Debian's nagios4
// and its CGIs on 127.0.0.1), chosen as a user would: in the submenu of the
// tray's object list and in a popup, with the dialogs answered by keys. An
// acknowledgement and a downtime show on the status pages and in the program
// as handled, without any recovery; a recheck moves the last check time. A
// user without rights, a server that fails and a second choice while a
// command is under way each get their answer, once. Runs on a private X
// server with a tray host; the submenu, the popup's menu and the dialogs are
// photographed as artifacts.
#include "AcknowledgeDialog.h"
#include "ConfigTestHelpers.h"
#include "CommandMenu.h"
#include "DesktopTestHelpers.h"
#include "DowntimeDialog.h"
#include "FakeHttpServer.h"
#include "InformationWindow.h"
#include "KeyringSandbox.h"
#include "ModalAnswerer.h"
#include "NagiosActions.h"
#include "NagiosCommand.h"
#include "NagiosSandbox.h"
#include "ProblemsWindow.h"
#include "ObjectsMenu.h"
#include "ServerSession.h"
#include "TestMain.h"
#include "Vigitray.h"
#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>

using namespace DesktopTest;

namespace {

// Takes commands from the user's choice to their effect, against one sandboxed Nagios that the
// tests share and, at the end, against a fake server. The first four tests build a whole Vigitray,
// wait until polling lists a problem, choose a command, and compare the tray message with Nagios's
// own status data. The others drive NagiosActions alone with records made by hand and wait for
// commandFinished; the last two need answers that are faulty or held back, hence the fake server.
// Nagios keeps its state between tests, so what one changes the later ones find.
constexpr int pollSeconds = 3;
// Limit in milliseconds for whatever needs a poll or a command to come through, fifteen poll
// periods of 3 s. The QTRY macros return as soon as their condition holds, so a long limit costs
// time only when a test fails.
constexpr int waitMs = 45000;
// In seconds, unlike waitMs: it goes to the sandbox's own wait functions.
constexpr int stateTimeoutSeconds = 60;

const QString adminUser = QStringLiteral("nagiosadmin");
const QString adminPassword = QStringLiteral("pass word");
// Has a valid login but no right to submit commands; userWithoutRightsIsTold depends on that
// difference.
const QString visitorUser = QStringLiteral("visitor");
const QString visitorPassword = QStringLiteral("just looking");

// Names as in the sandbox's default objects; "R+D Lab" is encoded in links.
const QString rndLab = QStringLiteral("R+D Lab");
const QString diskUsage = QStringLiteral("Disk Usage");
const QString web01 = QStringLiteral("web01");
const QString http = QStringLiteral("HTTP");
const QString mailServer = QStringLiteral("Mail Server");

// Nothing is checked on its own for an hour: only a forced check moves the
// last check time.
QString objectDefinitions()
{
    QString text;
    const auto host = [&text](const QString &name, const char *address) {
        // Both values are given to a single arg() call, which puts them in together. With chained
        // calls a percent sign and digit inside a name would be taken for the next placeholder.
        text += QStringLiteral("define host {\n    use sandbox-host\n    host_name %1\n    address %2\n"
                               "    check_interval 3600\n    retry_interval 3600\n}\n")
                    .arg(name, QString::fromLatin1(address));
    };
    const auto service = [&text](const QString &hostName, const QString &name) {
        text += QStringLiteral("define service {\n    use sandbox-service\n    host_name %1\n"
                               "    service_description %2\n    check_interval 3600\n    retry_interval 3600\n}\n")
                    .arg(hostName, name);
    };
    // Each problem gets a host of its own: web01 and R+D Lab carry the failing services, Mail
    // Server is itself down. Acknowledging one or scheduling downtime for another thus leaves
    // web01 as it was for the recheck and refusal tests.
    host(web01, "192.0.2.10");
    host(mailServer, "192.0.2.25");
    host(rndLab, "192.0.2.30");
    service(web01, http);
    service(mailServer, QStringLiteral("SMTP"));
    service(rndLab, diskUsage);
    return text;
}

// qobject_cast also accepts derived classes, so visibleCount<QDialog>() takes in message boxes and
// both command dialogs, while visibleCount<AcknowledgeDialog>() counts just that one kind.
template<typename T>
int visibleCount()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<T *>(widget) && widget->isVisible())
            ++count;
    return count;
}

// Makes a record without any polling, for the tests that have no Vigitray. The name is the
// service, a colon and the host, as in "HTTP:web01", the same form listed() is asked for. Host and
// service are percent-encoded in the link, so "Mail Server" becomes "Mail%20Server"; a bare "+" or
// "&" would change the meaning of the query.
NagiosObjectInfo serviceRecord(const QString &baseUrl, const QString &host, const QString &service)
{
    NagiosObjectInfo info;
    info.objectType = 1;
    info.objectName = service + QLatin1Char(':') + host;
    info.objectStatus = QStringLiteral("CRITICAL");
    info.objectLink = baseUrl + QStringLiteral("extinfo.cgi?type=2&host=")
        + QString::fromLatin1(QUrl::toPercentEncoding(host)) + QStringLiteral("&service=")
        + QString::fromLatin1(QUrl::toPercentEncoding(service));
    return info;
}

} // namespace

// Records every popup as it is shown: the object and the status it names.
class PopupWatcher : public QObject
{
    Q_OBJECT

public:
    // QPointer turns null when the agent deletes a popup, so a window may vanish while its entry
    // stays. The texts in `shown` are copies and outlive the windows.
    QList<QPointer<InformationWindow>> windows;
    QStringList shown; // "name|status"

    // A filter on the application sees the events of all widgets in the main thread, so no popup
    // has to be announced. The tests create the watcher before the agent, which means that no
    // early popup is missed and that the watcher is destroyed after the agent.
    PopupWatcher() { qApp->installEventFilter(this); }
    ~PopupWatcher() override { qApp->removeEventFilter(this); }

    // Returns the earliest popup still alive whose link text contains the name, or null. As a
    // substring is enough, the host name web01 finds the popup of the service HTTP on that host.
    InformationWindow *find(const QString &name) const
    {
        for (const QPointer<InformationWindow> &window : windows)
            if (window && window->form().lbHostLink->text().contains(name))
                return window;
        return nullptr;
    }
    // Counts statuses that end in " UP", such as "Service UP". It works on the recorded texts, so
    // popups closed or deleted in the meantime still count.
    int recoveries() const
    {
        return int(std::count_if(shown.begin(), shown.end(),
                                 [](const QString &s) { return s.endsWith(QLatin1String(" UP")); }));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // A window that is hidden and shown again sends another Show event; the contains()
            // check keeps it to one entry. The texts are therefore those of the first showing, and
            // later changes to the labels are not recorded.
            if (auto *window = qobject_cast<InformationWindow *>(watched); window && !windows.contains(window)) {
                windows.append(window);
                shown << window->form().lbHostLink->text() + QLatin1Char('|') + window->form().lbStatus->text();
            }
        }
        // False passes the event on; the watcher looks on and must not swallow a Show event.
        return false;
    }
};

// Qt Test runs the slots in the order declared here, and that order matters:
// acknowledgeFromTheObjectMenu expects a problem not yet acknowledged, and the tests on web01
// expect it to be still CRITICAL. A new test that changes the sandbox has to leave the starting
// conditions of those after it intact.
class tst_NagiosCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void acknowledgeFromTheObjectMenu();
    void hostDowntimeFromTheObjectMenu();
    void recheckFromThePopup();
    void recheckFromTheProblemsWindow();
    void userWithoutRightsIsTold_data();
    void userWithoutRightsIsTold();
    void certificateSetting_data();
    void certificateSetting();
    void failingServerIsToldOnce_data();
    void failingServerIsToldOnce();
    void secondChoiceWhileUnderWaySendsNothing();

private:
    void writeSettings();
    ServerConfig profile(const QString &user, const QString &password, bool https = false) const;
    QString fetch(const QString &path);
    void waitUntilListed(Vigitray &agent, const QString &name);
    NagiosObjectInfo listed(Vigitray &agent, const QString &name);
    void chooseFromSubmenu(Vigitray &agent, const QString &entry, const QString &command, const QString &picture);
    void runAndWait(NagiosActions &actions, const ServerConfig &config, const NagiosObjectInfo &info,
                    CommandKind kind, QSignalSpy &finished);

    NagiosSandbox nagios;
    QNetworkAccessManager network;
};

void tst_NagiosCommands::initTestCase()
{
    // QSignalSpy and the test data tables keep values as QVariant, which needs these custom types
    // registered with the meta-type system.
    qRegisterMetaType<NagiosObjectInfo>();
    qRegisterMetaType<CommandKind>();
    KeyringSandbox::useDeadBus();
    // The clicks and photographs go through a real X server, so another platform plugin, such as
    // offscreen, would make the tests meaningless.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The tray host is a separate program and may still be starting, hence the wait instead of a
    // single check.
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);

    nagios.setHttpsEnabled(true);
    nagios.setCredentials(adminUser, adminPassword);
    nagios.setExtraUser(visitorUser, visitorPassword);
    nagios.setObjectDefinitions(objectDefinitions());
    QString error;
    QVERIFY2(nagios.start(&error), qPrintable(QStringLiteral("cannot start the real Nagios: ") + error));

    // Setting a state and seeing it in Nagios are two steps. The second waits until Nagios reports
    // the state, so the first agent already finds the problems at its first poll; if setting
    // fails, && skips the wait.
    const auto setService = [this](const QString &host, const QString &service, const QString &state) {
        QString failure;
        return nagios.setServiceState(host, service, state, &failure)
            && nagios.waitForServiceState(host, service, state, stateTimeoutSeconds, &failure);
    };
    QVERIFY(setService(rndLab, diskUsage, QStringLiteral("CRITICAL")));
    QVERIFY(setService(web01, http, QStringLiteral("CRITICAL")));
    QVERIFY(nagios.setHostState(mailServer, QStringLiteral("DOWN"), &error)
            && nagios.waitForHostState(mailServer, QStringLiteral("DOWN"), stateTimeoutSeconds, &error));
}

void tst_NagiosCommands::cleanupTestCase()
{
    nagios.stop();
}

// Runs after each test, also after one that a failed check left early. A dialog or popup still
// open would otherwise be found by visibleTopLevel() or take the clicks of the next test.
void tst_NagiosCommands::cleanup()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox *>(widget) || qobject_cast<QDialog *>(widget)
            || qobject_cast<InformationWindow *>(widget))
            widget->close();
    // Widgets that are deleted later go only when such events are handled, and no event loop runs
    // between tests. Delivering the events here makes the windows disappear now and not in the
    // middle of the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The administrator's profile, polling often, with popups and without
// sounds or flashing. No credential store answers in this test: the password
// written to the store stays in memory.
void tst_NagiosCommands::writeSettings()
{
    ServerConfig config = profile(adminUser, adminPassword);
    // Three seconds let a change in Nagios reach the program's lists well inside waitMs.
    config.RequestPeriod = pollSeconds;
    // Popups must stay open, since recheckFromThePopup finds one and clicks its button.
    config.AutoClose = false;
    config.DisableSounds = true;
    config.FlashesInTray = false;
    // The store holds this single profile, which is why listed() can take the first session and
    // why the problems window test names "Sandbox".
    ConfigTest::writeStore({config});
}

// The profile name follows the user: "Sandbox" for the administrator, "Visitor" for anyone else,
// and the expected message texts contain these names. Tests with a fake server take this profile
// and then replace the port in their copy.
ServerConfig tst_NagiosCommands::profile(const QString &user, const QString &password, bool https) const
{
    ServerConfig config;
    config.ProfileName = user == adminUser ? QStringLiteral("Sandbox") : QStringLiteral("Visitor");
    config.ServerAddress = NagiosSandbox::address();
    config.UseHTTPS = https;
    config.ServerPort = QString::number(https ? nagios.httpsPort() : nagios.httpPort());
    config.UseHTTPAuth = true;
    config.Login = user;
    config.Password = password;
    config.applyEffectiveValues();
    config.ConfigValid = true;
    return config;
}

// A page of the sandbox's CGIs as the administrator sees it.
QString tst_NagiosCommands::fetch(const QString &path)
{
    QNetworkRequest request(QUrl(nagios.baseUrl() + path));
    // The credentials are sent with the first request instead of after a 401 challenge, so one
    // round trip is enough.
    request.setRawHeader("Authorization", "Basic " + (adminUser + QLatin1Char(':') + adminPassword).toUtf8().toBase64());
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait after 30 s if the server does not answer; the page is then whatever has
    // arrived, possibly nothing. With the loop as context object, a timer still pending when the
    // loop is destroyed does not fire.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    const QString page = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    return page;
}

// Looks the object up afresh in the first session's problem hosts and services. An empty record
// comes back when there is no session yet or the object is not listed, so callers can retry on
// objectName until it equals the name.
NagiosObjectInfo tst_NagiosCommands::listed(Vigitray &agent, const QString &name)
{
    const ServerSession *session = agent.serverSessions().value(0);
    if (!session)
        return {};
    for (const NagiosObjectInfo &info : session->problemHosts() + session->problemServices())
        if (info.objectName == name)
            return info;
    return {};
}

void tst_NagiosCommands::waitUntilListed(Vigitray &agent, const QString &name)
{
    // An icon has a size only once the tray host has taken it in. chooseFromSubmenu clicks the
    // centre of this geometry, so without the wait the click could land elsewhere.
    QTRY_VERIFY_WITH_TIMEOUT(agent.systemTrayIcon().geometry().width() > 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(listed(agent, name).objectName, name, waitMs);
}

// Left click on the tray icon, with the real mouse; in the object list, a
// click on `entry` opens its submenu, which is photographed with the list;
// then `command` is clicked in it.
void tst_NagiosCommands::chooseFromSubmenu(Vigitray &agent, const QString &entry, const QString &command,
                                           const QString &picture)
{
    const QPoint cursor = agent.systemTrayIcon().geometry().center();
    // State of the inspector below: 0 waits for the object list, 1 for the submenu, 2 means that
    // the command was clicked, 3 that the attempt ended without a click. The test waits for 2 or 3
    // and then tells them apart by `failure`.
    int step = 0;
    QString failure;
    QStringList submenuTexts;
    // Runs from the first time a menu is seen exposed; invalid means not seen yet. Each menu gets
    // 300 ms to be painted and settle before it is used.
    QElapsedTimer shownFor;
    QPointer<ObjectsMenu> list;

    // The menus run their own event loops; this timer works inside them.
    QTimer inspector;
    connect(&inspector, &QTimer::timeout, this, [&] {
        QWidget *popup = QApplication::activePopupWidget();
        if (step == 0) {
            auto *menu = qobject_cast<ObjectsMenu *>(popup);
            if (!isExposed(menu))
                return;
            if (!shownFor.isValid())
                shownFor.start();
            if (shownFor.elapsed() < 300)
                return;
            list = menu;
            for (QAction *action : menu->actions()) {
                // The entry must also have a submenu: a plain entry with the same text would open
                // no menu for step 1 to find.
                if (action->text() == entry && action->menu()) {
                    // actionGeometry() is relative to the menu, while the X server's mouse needs
                    // screen coordinates.
                    const QPoint target = menu->mapToGlobal(menu->actionGeometry(action).center());
                    if (XSession::click(target.x(), target.y()))
                        step = 1;
                }
            }
            if (step == 0) {
                failure = QStringLiteral("no entry with a submenu: ") + entry;
                // An open menu keeps the popup grab and perhaps an event loop of its own, so it is
                // closed on failure to let the waiting test go on and report.
                menu->close();
                step = 3;
            }
            // The submenu needs its own 300 ms; without this reset the time of the list would
            // count for it.
            shownFor.invalidate();
        } else if (step == 1) {
            // activePopupWidget() gives the popup opened last, so the cast succeeds only when the
            // submenu has come up over the list.
            auto *submenu = qobject_cast<CommandMenu *>(popup);
            if (!isExposed(submenu))
                return;
            if (!shownFor.isValid())
                shownFor.start();
            if (shownFor.elapsed() < 300) // painted before the photograph
                return;
            // Texts and photograph are taken before the click, because choosing a command closes
            // both menus. The texts are compared after the menus are gone.
            for (const QAction *action : submenu->actions())
                submenuTexts << action->text();
            QString error;
            const QRect both = list ? list->frameGeometry().united(submenu->frameGeometry()) : submenu->frameGeometry();
            if (!XSession::screenshot(both, artifact(picture), &error))
                failure = error;
            // Failure is assumed first; only a click that worked turns 3 into 2. If the command is
            // not in the submenu or the click fails, 3 stays and the submenu is closed below.
            step = 3;
            for (QAction *action : submenu->actions()) {
                if (action->text() == command) {
                    const QPoint target = submenu->mapToGlobal(submenu->actionGeometry(action).center());
                    if (XSession::click(target.x(), target.y()))
                        step = 2;
                }
            }
            if (step != 2) {
                // Appended, so that an error of the photograph is not lost.
                failure += QStringLiteral(" no command ") + command;
                submenu->close();
            }
        }
    });
    // Started before the click on the tray icon, as a menu's own loop may hold up everything after
    // that click until the menu closes.
    inspector.start(50);

    QVERIFY(XSession::click(cursor.x(), cursor.y(), 1));
    QTRY_VERIFY_WITH_TIMEOUT(step >= 2, 20000);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // The exact list in order, expected for services and hosts alike.
    QCOMPARE(submenuTexts, (QStringList{QStringLiteral("Open page"), QStringLiteral("Acknowledge..."),
                                        QStringLiteral("Schedule downtime..."), QStringLiteral("Recheck now")}));
}

void tst_NagiosCommands::acknowledgeFromTheObjectMenu()
{
    writeSettings();
    PopupWatcher popups;
    Vigitray agent;
    const QString name = diskUsage + QLatin1Char(':') + rndLab;
    waitUntilListed(agent, name);
    // The starting point is checked on both sides, in the program and in Nagios, so that a later
    // change can only come from the command sent here.
    QCOMPARE(listed(agent, name).objectHandled, int(NagiosObjectInfo::NotHandled));
    QCOMPARE(nagios.statusField(rndLab, diskUsage, QStringLiteral("problem_has_been_acknowledged")), QStringLiteral("0"));

    chooseFromSubmenu(agent, name, QStringLiteral("Acknowledge..."), QStringLiteral("commands-submenu.png"));

    // The dialog: a comment typed, then Enter.
    AcknowledgeDialog *dialog = nullptr;
    // The assignment sits inside the condition on purpose: each retry looks again, and `dialog`
    // ends up as the window that passed. Waiting for exposure makes the typing and the photograph
    // hit a dialog already on the screen.
    QTRY_VERIFY_WITH_TIMEOUT((dialog = visibleTopLevel<AcknowledgeDialog>()) && isExposed(dialog), 10000);
    QCOMPARE(dialog->form().lbObject->text(), QStringLiteral("Disk Usage on R+D Lab"));
    // An empty comment must not be sent, so OK stays disabled until something is typed.
    QVERIFY(!dialog->form().buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    // The comment holds characters with a meaning on the way: "&" separates form fields, "%"
    // starts an escape and ";" separates the arguments of a Nagios external command. Wrong
    // encoding would cut or alter the text.
    QTest::keyClicks(dialog->form().edComment, QStringLiteral("Disk replaced & resyncing; 50% done"));
    QVERIFY(dialog->form().buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    QTest::qWait(300);
    QString error;
    QVERIFY2(XSession::screenshot(dialog->frameGeometry(), artifact(QStringLiteral("acknowledge-dialog.png")), &error),
             qPrintable(error));
    QTest::keyClick(dialog->form().edComment, Qt::Key_Return);
    QTRY_VERIFY(!visibleTopLevel<AcknowledgeDialog>());

    QTRY_COMPARE_WITH_TIMEOUT(agent.trayAlerts().lastTrayMessageTitle(), QStringLiteral("Vigitray: command sent"), waitMs);
    QCOMPARE(agent.trayAlerts().lastTrayMessageText(),
             QStringLiteral("The acknowledgement of Disk Usage on R+D Lab was sent to Nagios."));

    // Nagios has it, with the comment as typed and the login as author.
    QTRY_COMPARE_WITH_TIMEOUT(nagios.statusField(rndLab, diskUsage, QStringLiteral("problem_has_been_acknowledged")),
                              QStringLiteral("1"), waitMs);
    // Opens and reads the log anew at each call, since Nagios keeps appending to it. A file that
    // cannot be opened gives an empty array, which just makes the wait go on.
    const auto logged = [this] {
        QFile log(nagios.dir() + QStringLiteral("/var/nagios.log"));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    };
    QTRY_VERIFY_WITH_TIMEOUT(
        logged().contains("EXTERNAL COMMAND: ACKNOWLEDGE_SVC_PROBLEM;R+D Lab;Disk Usage;2;1;0;nagiosadmin;"
                          "Disk replaced & resyncing"),
        waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(fetch(QStringLiteral("status.cgi?host=all&servicestatustypes=28&limit=0"))
                                 .contains(QLatin1String("This service problem has been acknowledged")),
                             waitMs);

    // The program marks it handled, and never calls it a recovery.
    QTRY_COMPARE_WITH_TIMEOUT(listed(agent, name).objectHandled & NagiosObjectInfo::Acknowledged,
                              int(NagiosObjectInfo::Acknowledged), waitMs);
    // Two poll periods, 2 * 3 * 1000 = 6000 ms, give the program time to poll again with the
    // acknowledgement in place. A problem wrongly dropped from the list would show up as a
    // recovery in that time.
    QTest::qWait(2 * pollSeconds * 1000);
    QCOMPARE(listed(agent, name).objectName, name);
    QCOMPARE(popups.recoveries(), 0);
    QVERIFY2(!popups.shown.join(QLatin1Char('\n')).contains(QLatin1String("Service UP")),
             qPrintable(popups.shown.join(QLatin1Char('\n'))));
    QVERIFY(agent.systemTrayIcon().toolTip().contains(QLatin1String("handled")));
}

void tst_NagiosCommands::hostDowntimeFromTheObjectMenu()
{
    writeSettings();
    PopupWatcher popups;
    Vigitray agent;
    waitUntilListed(agent, mailServer);
    // An empty service name asks for the status of the host itself.
    QCOMPARE(nagios.statusField(mailServer, QString(), QStringLiteral("scheduled_downtime_depth")), QStringLiteral("0"));

    chooseFromSubmenu(agent, mailServer, QStringLiteral("Schedule downtime..."),
                      QStringLiteral("commands-submenu-host.png"));
    DowntimeDialog *dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = visibleTopLevel<DowntimeDialog>()) && isExposed(dialog), 10000);
    QCOMPARE(dialog->form().lbObject->text(), mailServer);
    // One hour and 30 minutes are the 90 minutes that the second dialog has to offer below.
    dialog->form().sbHours->setValue(1);
    dialog->form().sbMinutes->setValue(30);
    QTest::keyClicks(dialog->form().edComment, QStringLiteral("Moving racks"));
    QTest::qWait(300);
    QString error;
    QVERIFY2(XSession::screenshot(dialog->frameGeometry(), artifact(QStringLiteral("downtime-dialog.png")), &error),
             qPrintable(error));
    // Key_Enter is the key of the number pad; the acknowledgement test uses Key_Return, so both
    // keys are covered.
    QTest::keyClick(dialog->form().edComment, Qt::Key_Enter);

    QTRY_COMPARE_WITH_TIMEOUT(agent.trayAlerts().lastTrayMessageText(),
                              QStringLiteral("The downtime of Mail Server was sent to Nagios."), waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(nagios.statusField(mailServer, QString(), QStringLiteral("scheduled_downtime_depth")),
                              QStringLiteral("1"), waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(fetch(QStringLiteral("extinfo.cgi?type=1&host=Mail+Server"))
                                 .contains(QLatin1String("Moving racks")),
                             waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(listed(agent, mailServer).objectHandled & NagiosObjectInfo::InDowntime,
                              int(NagiosObjectInfo::InDowntime), waitMs);
    QCOMPARE(popups.recoveries(), 0);

    // The next dialog of the run offers the same comment and length again.
    agent.nagiosActions()->request(agent.serverSessions().first()->config(), listed(agent, mailServer),
                                   CommandKind::ScheduleDowntime);
    QTRY_VERIFY((dialog = visibleTopLevel<DowntimeDialog>()));
    QCOMPARE(dialog->form().edComment->text(), QStringLiteral("Moving racks"));
    QCOMPARE(dialog->options().durationMinutes, 90);
    dialog->reject();
}

void tst_NagiosCommands::recheckFromThePopup()
{
    writeSettings();
    PopupWatcher popups;
    Vigitray agent;
    const QString name = http + QLatin1Char(':') + web01;
    InformationWindow *popup = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((popup = popups.find(web01)) && isExposed(popup), waitMs);
    QVERIFY(popup->commandsMenu());
    QVERIFY(popup->form().tbActions->isVisible());

    // The time is in whole seconds. A recheck within the same second would leave the value equal,
    // and the later test for "greater than" would fail, hence the 1100 ms pause.
    const qint64 before = nagios.statusField(web01, http, QStringLiteral("last_check")).toLongLong();
    QVERIFY(before > 0);
    // Let the clock pass the second of the last check.
    QTest::qWait(1100);

    // The popup's button opens its menu; "Recheck now" is clicked.
    bool clicked = false;
    QString failure;
    QTimer inspector;
    QElapsedTimer shownFor;
    connect(&inspector, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<CommandMenu *>(QApplication::activePopupWidget());
        // The timer may fire again before the clicked menu has closed; `clicked` prevents a second
        // click, which could hit whatever lies underneath.
        if (!isExposed(menu) || clicked)
            return;
        if (!shownFor.isValid())
            shownFor.start();
        if (shownFor.elapsed() < 300)
            return;
        QString error;
        if (!XSession::screenshot(popup->frameGeometry().united(menu->frameGeometry()),
                                  artifact(QStringLiteral("popup-commands.png")), &error))
            failure = error;
        // The action is found by its kind and not by its text, so a new label would not break this
        // step.
        QAction *recheck = menu->commandAction(CommandKind::RecheckNow);
        const QPoint target = menu->mapToGlobal(menu->actionGeometry(recheck).center());
        clicked = XSession::click(target.x(), target.y());
        if (!clicked)
            menu->close();
    });
    inspector.start(50);
    const QPoint button = popup->form().tbActions->mapToGlobal(popup->form().tbActions->rect().center());
    QVERIFY(XSession::click(button.x(), button.y()));
    QTRY_VERIFY_WITH_TIMEOUT(clicked, 20000);
    inspector.stop();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QTRY_COMPARE_WITH_TIMEOUT(agent.trayAlerts().lastTrayMessageText(), QStringLiteral("A check of HTTP on web01 was asked of Nagios."),
                              waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(nagios.statusField(web01, http, QStringLiteral("last_check")).toLongLong() > before,
                             waitMs);
    // The forced check moves the time only: the service has to stay CRITICAL, or the command would
    // look like a recovery.
    QCOMPARE(listed(agent, name).objectStatus, QStringLiteral("CRITICAL"));
}

// The problems window hands its commands to the same place as the menus.
void tst_NagiosCommands::recheckFromTheProblemsWindow()
{
    writeSettings();
    Vigitray agent;
    const QString name = http + QLatin1Char(':') + web01;
    waitUntilListed(agent, name);
    const qint64 before = nagios.statusField(web01, http, QStringLiteral("last_check")).toLongLong();
    QTest::qWait(1100);

    agent.showProblemsWindow();
    QVERIFY(agent.problemsWindow());
    // The signal is emitted by hand in place of a click in the window, so this covers the path
    // from the window to the command. The profile is passed by name and must match the one in
    // writeSettings().
    emit agent.problemsWindow()->commandRequested(QStringLiteral("Sandbox"), listed(agent, name),
                                                  ProblemsWindow::Recheck);
    QTRY_COMPARE_WITH_TIMEOUT(agent.trayAlerts().lastTrayMessageText(), QStringLiteral("A check of HTTP on web01 was asked of Nagios."),
                              waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(nagios.statusField(web01, http, QStringLiteral("last_check")).toLongLong() > before,
                             waitMs);
}

// Sends one command and returns when exactly one more commandFinished has come. request() returns
// while the acknowledgement dialog is still open, so the dialog is answered here afterwards. The
// downtime dialog has no such branch: a caller with that kind would wait until the limit.
void tst_NagiosCommands::runAndWait(NagiosActions &actions, const ServerConfig &config, const NagiosObjectInfo &info,
                                    CommandKind kind, QSignalSpy &finished)
{
    const int before = int(finished.size());
    actions.request(config, info, kind);
    if (kind == CommandKind::Acknowledge) {
        AcknowledgeDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleTopLevel<AcknowledgeDialog>()));
        QTest::keyClicks(dialog->form().edComment, QStringLiteral("mine"));
        QTest::keyClick(dialog->form().edComment, Qt::Key_Return);
    }
    // The cast keeps both sides the same type, as QCOMPARE demands, whatever integer type size()
    // has.
    QTRY_COMPARE_WITH_TIMEOUT(int(finished.size()), before + 1, waitMs);
}

void tst_NagiosCommands::userWithoutRightsIsTold_data()
{
    QTest::addColumn<CommandKind>("kind");
    QTest::addColumn<QString>("object");
    QTest::newRow("recheck") << CommandKind::RecheckNow << "HTTP on web01";
    QTest::newRow("acknowledge") << CommandKind::Acknowledge << "HTTP on web01";
}

void tst_NagiosCommands::userWithoutRightsIsTold()
{
    QFETCH(CommandKind, kind);
    QFETCH(QString, object);
    ModalAnswerer answerer;
    NagiosActions actions;
    QSignalSpy finished(&actions, &NagiosActions::commandFinished);
    QSignalSpy confirmations(&actions, &NagiosActions::confirmation);
    // Remembered instead of assumed, so the test at the end shows that the refused command changed
    // nothing, whatever state earlier tests left.
    const QString acknowledged = nagios.statusField(web01, http, QStringLiteral("problem_has_been_acknowledged"));

    runAndWait(actions, profile(visitorUser, visitorPassword), serviceRecord(nagios.baseUrl(), web01, http), kind,
               finished);
    // The fourth argument of commandFinished is the outcome. Refused means that Nagios itself said
    // no, as opposed to Failed, where the command did not get through.
    QCOMPARE(finished.first().at(3).toInt(), int(NagiosCommand::Refused));
    QTRY_COMPARE(answerer.boxes().size(), 1);
    const ModalAnswerer::Box box = answerer.boxes().first();
    QCOMPARE(box.text, QStringLiteral("Nagios refused the command for %1 (profile 'Visitor'):\n"
                                      "\"Sorry, but you are not authorized to commit the specified command.\"")
                           .arg(object));
    // The box quotes words that came from the server; as plain text, any markup in them is shown
    // and not interpreted.
    QCOMPARE(box.textFormat, Qt::PlainText);
    QCOMPARE(box.icon, QMessageBox::Warning);
    QVERIFY(confirmations.isEmpty());
    QCOMPARE(nagios.statusField(web01, http, QStringLiteral("problem_has_been_acknowledged")), acknowledged);
}

// The same self-signed certificate serves both rows; only the profile's setting differs, so the
// outcome depends on that alone.
void tst_NagiosCommands::certificateSetting_data()
{
    QTest::addColumn<bool>("denyBadCertificates");
    QTest::addColumn<int>("outcome");
    QTest::newRow("self-signed refused") << true << int(NagiosCommand::Failed);
    QTest::newRow("self-signed allowed") << false << int(NagiosCommand::Submitted);
}

void tst_NagiosCommands::certificateSetting()
{
    QFETCH(bool, denyBadCertificates);
    QFETCH(int, outcome);
    ModalAnswerer answerer;
    NagiosActions actions;
    QSignalSpy finished(&actions, &NagiosActions::commandFinished);
    QSignalSpy confirmations(&actions, &NagiosActions::confirmation);
    ServerConfig config = profile(adminUser, adminPassword, true);
    config.DenySSLCert = denyBadCertificates;

    runAndWait(actions, config, serviceRecord(nagios.httpsBaseUrl(), web01, http), CommandKind::RecheckNow, finished);
    QCOMPARE(finished.first().at(3).toInt(), outcome);
    if (outcome == NagiosCommand::Submitted) {
        QCOMPARE(confirmations.size(), 1);
        QVERIFY(answerer.boxes().isEmpty());
    } else {
        QTRY_COMPARE(answerer.boxes().size(), 1);
        // Only the start of the message is compared, since the wording of the certificate errors
        // that follow comes from the TLS library.
        QVERIFY2(answerer.boxes().first().text.contains(
                     QStringLiteral("Server certificate 127.0.0.1:%1 contains the following errors:\n1) ")
                         .arg(nagios.httpsPort())),
                 qPrintable(answerer.boxes().first().text));
        QVERIFY(confirmations.isEmpty());
    }
}

void tst_NagiosCommands::failingServerIsToldOnce_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("HTTP 500") << "500" << "The server answered with the HTTP error 500.";
    QTest::newRow("connection refused") << "refused"
                                        << "During the execution of the query\nan error occurred:\n'Connection refused'";
    QTest::newRow("not cmd.cgi") << "other page" << "The server's answer is not a page of Nagios's cmd.cgi.";
    QTest::newRow("wrong password") << "401" << "The server refused the login name or password.";
}

// Each row gives the failure one way of happening and the text that must explain it. The first
// lines of the message are the same for all rows, and `reason` is the part that differs.
void tst_NagiosCommands::failingServerIsToldOnce()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    FakeHttpServer server;
    QVERIFY(server.listenLocal());
    server.setHandler([fault](const FakeHttpServer::Request &) {
        if (fault == QLatin1String("500"))
            return FakeHttpServer::Response::page("<html><body>Internal Server Error</body></html>", 500);
        if (fault == QLatin1String("401"))
            return FakeHttpServer::Response::page("<html><body>Unauthorized</body></html>", 401);
        return FakeHttpServer::Response::page("<html><body>Welcome to our intranet</body></html>");
    });
    ServerConfig config = profile(adminUser, adminPassword);
    // For "refused" the profile points to a port where nobody listens, so the fake server sees no
    // request at all. The record's link has no port; the profile's port decides where the command
    // goes.
    config.ServerPort = QString::number(fault == QLatin1String("refused") ? FakeHttpServer::refusedPort() : server.port());

    ModalAnswerer answerer;
    NagiosActions actions;
    QSignalSpy finished(&actions, &NagiosActions::commandFinished);
    runAndWait(actions, config, serviceRecord(QStringLiteral("http://127.0.0.1/nagios/cgi-bin/"), web01, http),
               CommandKind::RecheckNow, finished);
    QCOMPARE(finished.first().at(3).toInt(), int(NagiosCommand::Failed));
    QTRY_COMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().text,
             QStringLiteral("The command for HTTP on web01 (profile 'Sandbox') could not be sent:\n") + reason);

    // Nothing is tried again.
    const int requests = server.requestCount();
    // At most one request: none when the connection is refused, one in the other rows. The pause
    // of three seconds then shows that no retry, second signal or second box follows.
    QVERIFY(requests <= 1);
    QTest::qWait(3000);
    QCOMPARE(server.requestCount(), requests);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(answerer.boxes().size(), 1);
    // A failed command must release its object, or it could not be chosen again.
    QVERIFY(!actions.isBusy(config.ProfileName, serviceRecord(QString(), web01, http)));
}

// While the form of a command is on its way, choosing any command for the same
// object again sends nothing and opens nothing; the one under way then ends
// with the form's cookie and field sent back.
void tst_NagiosCommands::secondChoiceWhileUnderWaySendsNothing()
{
    QFile formFile(QStringLiteral(VIGITRAY_TESTS_DIR "/data/nagios4-cmd-form-service-downtime.html"));
    QFile successFile(QStringLiteral(VIGITRAY_TESTS_DIR "/data/nagios4-cmd-success.html"));
    QVERIFY(formFile.open(QIODevice::ReadOnly) && successFile.open(QIODevice::ReadOnly));
    const QByteArray successPage = successFile.readAll();
    FakeHttpServer::Response form = FakeHttpServer::Response::page(formFile.readAll());
    // The cookie's path covers cmd.cgi, so it has to come back with the POST. Only name and value
    // return; path and HttpOnly are for the client, which is why the comparison below has neither.
    form.headers.append(std::pair<QByteArray, QByteArray>(
        "Set-Cookie", "NagFormId=8edbdab79838cb2; path=/nagios/cgi-bin/; HttpOnly"));

    FakeHttpServer server;
    QVERIFY(server.listenLocal());
    // The first request is accepted but left unanswered, which keeps the command under way for as
    // long as the test wants.
    server.setHandler([](const FakeHttpServer::Request &) { return FakeHttpServer::Response::hold(); });
    ServerConfig config = profile(adminUser, adminPassword);
    config.ServerPort = QString::number(server.port());
    const NagiosObjectInfo info = serviceRecord(QStringLiteral("http://127.0.0.1/nagios/cgi-bin/"), web01, http);

    ModalAnswerer answerer;
    NagiosActions actions;
    QSignalSpy finished(&actions, &NagiosActions::commandFinished);
    actions.request(config, info, CommandKind::RecheckNow);
    QTRY_COMPARE_WITH_TIMEOUT(server.heldCount(), 1, waitMs);
    QVERIFY(actions.isBusy(config.ProfileName, info));
    // All three kinds are tried, since the block is per object and not per command. The half
    // second after them gives a wrongly sent request or dialog time to appear.
    actions.request(config, info, CommandKind::RecheckNow);
    actions.request(config, info, CommandKind::Acknowledge);
    actions.request(config, info, CommandKind::ScheduleDowntime);
    QTest::qWait(500);
    QCOMPARE(server.requestCount(), 1);
    QCOMPARE(visibleCount<QDialog>(), 0);

    // Another object of the same profile is not held up.
    actions.request(config, serviceRecord(QStringLiteral("http://127.0.0.1/nagios/cgi-bin/"), mailServer,
                                          QStringLiteral("SMTP")),
                    CommandKind::Acknowledge);
    QTRY_COMPARE(visibleCount<AcknowledgeDialog>(), 1);
    visibleTopLevel<AcknowledgeDialog>()->reject();

    // The new handler must be in place before the form is released: the POST follows as soon as
    // the form arrives, and the old handler would hold that too.
    server.setHandler([successPage](const FakeHttpServer::Request &) {
        return FakeHttpServer::Response::page(successPage);
    });
    server.releaseHeld(form);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, waitMs);
    QCOMPARE(finished.first().at(3).toInt(), int(NagiosCommand::Submitted));
    // One GET for the form and one POST to submit it; the three choices in between and the
    // rejected dialog have added nothing.
    QCOMPARE(server.requestCount(), 2);
    const FakeHttpServer::Request get = server.requests().at(0);
    const FakeHttpServer::Request post = server.requests().at(1);
    QCOMPARE(get.method, QByteArray("GET"));
    QCOMPARE(get.target, QByteArray("/nagios/cgi-bin/cmd.cgi?cmd_typ=7&host=web01&service=HTTP"));
    QCOMPARE(post.method, QByteArray("POST"));
    QCOMPARE(post.target, QByteArray("/nagios/cgi-bin/cmd.cgi"));
    QCOMPARE(post.headers.value("cookie"), QByteArray("NagFormId=8edbdab79838cb2"));
    QCOMPARE(post.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // Both requests must carry the program's name and the login, not just the first.
    for (const FakeHttpServer::Request &request : server.requests()) {
        QCOMPARE(request.headers.value("user-agent"), QByteArray("Vigitray/" VIGITRAY_VERSION));
        QCOMPARE(request.headers.value("authorization"),
                 "Basic " + (adminUser + QLatin1Char(':') + adminPassword).toUtf8().toBase64());
    }
    QVERIFY(!actions.isBusy(config.ProfileName, info));
    QVERIFY(answerer.boxes().isEmpty());
}

VIGITRAY_DESKTOP_TEST_MAIN(tst_NagiosCommands)
#include "tst_NagiosCommands.moc"
