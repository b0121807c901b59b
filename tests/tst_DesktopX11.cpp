// The program on X11 (Xvfb with trayer) with dunst 1.9 as the notification
// server on a private session bus, against a real Nagios 4 on loopback (JSON
// source: the plugin's output and "since" are known). What the user meets is
// read from dunst (see tests/support/x11/dunst-session.sh): what it showed,
// recorded by a script of its own rules; what is still open, from its history
// of closed ones and its counts; and its actions, clicked through its context
// menu, whose chooser picks the wanted line.
//
// Measured on Debian 12 (dunst 1.9.0, xfce4-notifyd 0.7.3):
// - dunst runs headless under Xvfb without a window manager, also as root.
//   With timeout 0 for every urgency, notification_limit 0 and
//   idle_threshold 0 it keeps every notification open until it is closed.
// - `dunstctl action N` does not work in 1.9 (it checks the position against
//   the waiting queue, which is empty: "0 notifications currently open").
//   `dunstctl context` works: dunst writes one line per action of every open
//   notification, "#Label (summary) [ID,KEY]", to its "dmenu" program and
//   invokes the line that comes back; a call while the last menu is still
//   being handled is ignored. An action invoked this way leaves the
//   notification open. `dunstctl history` lists closed notifications with
//   id and app name (also those closed by CloseNotification), but neither
//   open ones nor the urgency: a rule's script (env DUNST_ID, DUNST_APP_NAME,
//   DUNST_SUMMARY, DUNST_BODY, DUNST_URGENCY) tells what was shown.
// - dunst 1.9 offers "actions" and "body" but not "body-markup": bodies go
//   as plain text.
// - dunst sends ActionInvoked and NotificationClosed to the notification's
//   sender only, not to the whole bus: here another program's click shows
//   that the other program got its action and nothing happened in this one;
//   the routing by id is not put to the test by dunst.
// - xfce4-notifyd 0.7.3 also starts under Xvfb on a private bus, but has no
//   command to list its notifications or invoke an action (only its windows
//   and a log file): dunst is the server used.
#include "AcknowledgeDialog.h"
#include "ConfigTestHelpers.h"
#include "InformationWindow.h"
#include "NagiosSandbox.h"
#include "ProblemsModel.h"
#include "ProblemsWindow.h"
#include "ServerSession.h"
#include "SettingsStore.h"
#include "TestMain.h"
#include "UrlRecorder.h"
#include "Vigitray.h"
#include "XSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QWindow>

#include <memory>
#include <unistd.h>

using TestSupport::visibleTopLevel;
using TestSupport::visibleTopLevels;

namespace {

constexpr int alertTimeoutMs = 60000;
QString sessionDir;

QString sessionScript()
{
    return QStringLiteral(VIGITRAY_TESTS_DIR "/support/x11/dunst-session.sh");
}

const QString appName = QStringLiteral("Vigitray");
const QStringList hosts{QStringLiteral("web01"), QStringLiteral("Mail Server"), QStringLiteral("db01")};
const QStringList services{QStringLiteral("ping"), QStringLiteral("Disk Usage"), QStringLiteral("HTTP"),
                           QStringLiteral("SMTP")};

// Nothing is checked on its own for an hour: a check time moves only when a
// check is forced.
QString objectDefinitions()
{
    QString text;
    for (int h = 0; h < hosts.size(); ++h) {
        text += QStringLiteral("define host {\n    use sandbox-host\n    host_name %1\n    address 192.0.2.%2\n"
                               "    check_interval 3600\n    retry_interval 3600\n}\n")
                    .arg(hosts.at(h))
                    .arg(h + 10);
        for (const QString &service : services)
            text += QStringLiteral("define service {\n    use sandbox-service\n    host_name %1\n"
                                   "    service_description %2\n    check_interval 3600\n"
                                   "    retry_interval 3600\n}\n")
                        .arg(hosts.at(h), service);
    }
    return text;
}

using Service = QPair<QString, QString>; // host, service

QList<Service> someServices(int count)
{
    QList<Service> out;
    for (const QString &service : services)
        for (const QString &host : hosts)
            out.append({host, service});
    return out.mid(0, count);
}

QString recordName(const Service &service)
{
    return service.second + QLatin1Char(':') + service.first;
}

struct Notification
{
    uint id = 0;
    QString appName;
    QString summary;
    QString body;
    QString urgency;
    QString desktopEntry;
};

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every notification dunst has shown, oldest first.
QList<Notification> received()
{
    QList<Notification> out;
    const QDir dir(sessionDir + QStringLiteral("/notified"));
    for (const QString &entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const uint id = entry.toUInt(&number);
        if (!number)
            continue; // still being written
        const QString base = dir.filePath(entry) + QLatin1Char('/');
        out << Notification{id,
                            readText(base + QStringLiteral("appname")),
                            readText(base + QStringLiteral("summary")),
                            readText(base + QStringLiteral("body")),
                            readText(base + QStringLiteral("urgency")),
                            readText(base + QStringLiteral("desktop-entry"))};
    }
    std::sort(out.begin(), out.end(), [](const Notification &a, const Notification &b) { return a.id < b.id; });
    return out;
}

QString dunstctl(const QStringList &arguments)
{
    QString output;
    if (XSession::run(QStringLiteral("dunstctl"), arguments, &output, 10000) != 0)
        return QString();
    return output;
}

// Ids of the notifications dunst has closed.
QSet<uint> closedIds()
{
    const QJsonArray list = QJsonDocument::fromJson(dunstctl({QStringLiteral("history")}).toUtf8())
                                .object()
                                .value(QStringLiteral("data"))
                                .toArray()
                                .first()
                                .toArray();
    QSet<uint> out;
    for (const QJsonValue &entry : list)
        out.insert(uint(entry.toObject().value(QStringLiteral("id")).toObject().value(QStringLiteral("data")).toInt()));
    return out;
}

// What dunst has open now, oldest first.
QList<Notification> openOnServer()
{
    const QSet<uint> closed = closedIds();
    QList<Notification> out;
    for (const Notification &n : received())
        if (!closed.contains(n.id))
            out << n;
    return out;
}

QList<Notification> ours(const QList<Notification> &list)
{
    QList<Notification> out;
    for (const Notification &n : list)
        if (n.appName == appName)
            out << n;
    return out;
}

QList<Notification> ourOpen()
{
    return ours(openOnServer());
}

// dunst's own count of what it shows or holds back.
int countOnServer()
{
    return dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}).trimmed().toInt()
        + dunstctl({QStringLiteral("count"), QStringLiteral("waiting")}).trimmed().toInt();
}

QString describe(const QList<Notification> &list)
{
    QStringList out;
    for (const Notification &n : list)
        out << QStringLiteral("#%1 %2 [%3]: %4 / %5").arg(n.id).arg(n.appName, n.urgency, n.summary, n.body);
    return out.join(QLatin1String(" | "));
}

struct MenuEntry
{
    uint id = 0;
    QString key;
    QString label;
};

// Opens dunst's context menu, in which the line holding `wanted` is chosen
// (none when it is empty), and returns the menu as it was. dunst ignores the
// call while its last menu is still being handled: it is asked again then.
QList<MenuEntry> contextMenu(const QString &wanted)
{
    const QString menu = sessionDir + QStringLiteral("/menu");
    QFile want(sessionDir + QStringLiteral("/wanted"));
    if (!want.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    want.write(wanted.toUtf8());
    want.close();
    const QDeadlineTimer deadline(30000);
    QFile::remove(menu);
    while (!QFile::exists(menu) && !deadline.hasExpired()) {
        XSession::run(QStringLiteral("dunstctl"), {QStringLiteral("context")}, nullptr, 10000);
        const QDeadlineTimer shown(2000);
        while (!QFile::exists(menu) && !shown.hasExpired())
            QTest::qWait(50);
    }
    static const QRegularExpression line(QStringLiteral("^#(.*) \\((.*)\\) \\[(\\d+),(.*)\\]$"));
    QList<MenuEntry> out;
    for (const QString &text : readText(menu).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            out << MenuEntry{match.captured(3).toUInt(), match.captured(4), match.captured(1)};
    }
    return out;
}

// Clicks the action `key` of notification `id` in dunst's menu.
bool invoke(uint id, const QString &key)
{
    for (const MenuEntry &entry : contextMenu(QStringLiteral("[%1,%2]").arg(id).arg(key)))
        if (entry.id == id && entry.key == key)
            return true;
    return false;
}

// The actions dunst offers for a notification: key=label, sorted.
QStringList offeredActions(uint id)
{
    QStringList out;
    for (const MenuEntry &entry : contextMenu(QString()))
        if (entry.id == id)
            out << entry.key + QLatin1Char('=') + entry.label;
    out.sort();
    return out;
}

QString nagiosLog(const NagiosSandbox &nagios)
{
    return readText(nagios.dir() + QStringLiteral("/var/nagios.log"));
}

} // namespace

class tst_DesktopX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void nineProblemsNineNotifications();
    void burstGivesOneSummary();
    void popupModeKeepsPopups();

private:
    void writeSettings(bool trayMessages);
    void poll(Vigitray &agent);
    // Waits for the first poll's message (the connection's), then closes it.
    void startQuiet(Vigitray &agent);
    void recover(Vigitray &agent, const QList<Service> &list);

    NagiosSandbox nagios;
    UrlRecorder browser;
};

void tst_DesktopX11::initTestCase()
{
    qRegisterMetaType<NagiosObjectInfo>();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QVERIFY2(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                 QStringLiteral("org.freedesktop.Notifications")),
             "dunst is not on the session bus");
    // cmd.cgi takes commands from a logged-in user only.
    nagios.setCredentials(QStringLiteral("nagiosadmin"), QStringLiteral("sandbox-secret"));
    nagios.setObjectDefinitions(objectDefinitions());
    QString error;
    QVERIFY2(nagios.start(&error), qPrintable(error));
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
}

void tst_DesktopX11::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    nagios.stop();
}

void tst_DesktopX11::writeSettings(bool trayMessages)
{
    // What an earlier test left broken.
    QList<Service> broken;
    for (const Service &service : someServices(int(hosts.size() * services.size())))
        if (nagios.statusField(service.first, service.second, QStringLiteral("current_state")) != QLatin1String("0"))
            broken << service;
    QString error;
    QVERIFY2(nagios.setServiceStates(broken, QStringLiteral("OK"), &error), qPrintable(error));
    // What an earlier run left on the screen.
    dunstctl({QStringLiteral("close-all")});
    ServerConfig config = nagios.profile();
    // The test asks for each poll once the states it set are shown.
    config.RequestPeriod = 3600;
    config.UseTrayMessages = trayMessages;
    config.DataSource = ServerConfig::JsonSource;
    config.DisableSounds = true;
    config.FlashesInTray = false;
    ConfigTest::writeStore({config});
    QSettings s = ConfigTest::store();
    s.beginGroup(SettingsStore::commonGroup);
    s.setValue(QStringLiteral("GroupAnnouncementsAbove"), 10);
    s.endGroup();
}

void tst_DesktopX11::poll(Vigitray &agent)
{
    QVERIFY(QMetaObject::invokeMethod(agent.serverSessions().first(), "processTimer"));
}

void tst_DesktopX11::startQuiet(Vigitray &agent)
{
    ServerSession *session = agent.serverSessions().first();
    QTRY_VERIFY_WITH_TIMEOUT(session->problemServicesCount() == 0 && !agent.trayAlerts().lastTrayMessageText().isEmpty(),
                             alertTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(!ourOpen().isEmpty(), "the first poll's message never reached dunst", 10000);
    // Information: of normal urgency.
    const Notification connected = ourOpen().first();
    QCOMPARE(connected.summary, QStringLiteral("Vigitray: information"));
    QCOMPARE(connected.body, agent.trayAlerts().lastTrayMessageText());
    QCOMPARE(connected.urgency, QStringLiteral("NORMAL"));
    agent.trayAlerts().closeAllPopups();
    QTRY_VERIFY2_WITH_TIMEOUT(ourOpen().isEmpty(), qPrintable(describe(ourOpen())), 10000);
}

void tst_DesktopX11::recover(Vigitray &agent, const QList<Service> &list)
{
    QString error;
    QVERIFY2(nagios.setServiceStates(list, QStringLiteral("OK"), &error), qPrintable(error));
    poll(agent);
    QTRY_COMPARE_WITH_TIMEOUT(agent.serverSessions().first()->problemServicesCount(), 0, alertTimeoutMs);
    agent.trayAlerts().closeAllPopups();
    dunstctl({QStringLiteral("close-all")});
}

void tst_DesktopX11::nineProblemsNineNotifications()
{
    writeSettings(true);
    Vigitray agent;
    startQuiet(agent);
    if (QTest::currentTestFailed())
        return;

    const QList<Service> nine = someServices(9);
    QString error;
    QVERIFY2(nagios.setServiceStates(nine, QStringLiteral("CRITICAL"), &error), qPrintable(error));
    poll(agent);
    QTRY_VERIFY2_WITH_TIMEOUT(ourOpen().size() == 9, qPrintable(describe(ourOpen())), alertTimeoutMs);
    // No more come (one for the whole poll, or a summary, would be wrong).
    QTest::qWait(1000);
    const QList<Notification> shown = ourOpen();
    QCOMPARE(shown.size(), 9);

    QStringList names;
    for (const Notification &n : shown) {
        QCOMPARE(n.summary, QStringLiteral("Change status of service"));
        QCOMPARE(n.urgency, QStringLiteral("CRITICAL"));
        QCOMPARE(n.desktopEntry, QStringLiteral("vigitray"));
        const QString name = n.body.section(QLatin1Char('\n'), 0, 0).mid(6);
        names << name;
        const Service service{name.section(QLatin1Char(':'), 1), name.section(QLatin1Char(':'), 0, 0)};
        const qint64 changed = nagios.statusField(service.first, service.second, QStringLiteral("last_state_change"))
                                   .toLongLong();
        QVERIFY(changed > 0);
        QCOMPARE(n.body, QStringLiteral("Name: %1\nStatus: CRITICAL\nCRITICAL - sandbox service has failed\nsince %2")
                             .arg(name, QDateTime::fromSecsSinceEpoch(changed).toString(
                                            QStringLiteral("hh:mm:ss dd.MM.yyyy"))));
        QCOMPARE(offeredActions(n.id),
                 (QStringList{QStringLiteral("acknowledge=Acknowledge..."), QStringLiteral("default=Open page"),
                              QStringLiteral("open-page=Open page"), QStringLiteral("recheck=Recheck now")}));
    }
    QStringList expected;
    for (const Service &service : nine)
        expected << recordName(service);
    QStringList sortedNames = names;
    sortedNames.sort();
    expected.sort();
    QCOMPARE(sortedNames, expected);

    // A click on the third: its own page, no other.
    const Notification third = shown.at(2);
    const Service thirdService{names.at(2).section(QLatin1Char(':'), 1), names.at(2).section(QLatin1Char(':'), 0, 0)};
    QVERIFY(browser.urls.isEmpty());
    QVERIFY(invoke(third.id, QStringLiteral("default")));
    QTRY_COMPARE_WITH_TIMEOUT(browser.urls.size(), 1, 10000);
    const QUrlQuery query(browser.urls.first());
    QCOMPARE(query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded).replace(QLatin1Char('+'), QLatin1Char(' ')),
             thirdService.first);
    QCOMPARE(query.queryItemValue(QStringLiteral("service"), QUrl::FullyDecoded)
                 .replace(QLatin1Char('+'), QLatin1Char(' ')),
             thirdService.second);

    // Its "Acknowledge...": the dialog for its object, and Nagios has it.
    QVERIFY(invoke(third.id, QStringLiteral("acknowledge")));
    AcknowledgeDialog *dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = visibleTopLevel<AcknowledgeDialog>()), 10000);
    QCOMPARE(dialog->form().lbObject->text(), thirdService.second + QStringLiteral(" on ") + thirdService.first);
    QTest::keyClicks(dialog->form().edComment, QStringLiteral("on it"));
    dialog->accept();
    QTRY_VERIFY_WITH_TIMEOUT(agent.trayAlerts().lastTrayMessageTitle() == QLatin1String("Vigitray: command sent")
                                 || visibleTopLevel<QMessageBox>(),
                             alertTimeoutMs);
    if (QMessageBox *box = visibleTopLevel<QMessageBox>())
        QFAIL(qPrintable(box->text()));
    QTRY_COMPARE_WITH_TIMEOUT(
        nagios.statusField(thirdService.first, thirdService.second, QStringLiteral("problem_has_been_acknowledged")),
        QStringLiteral("1"), alertTimeoutMs);

    // The seventh's "Recheck now": Nagios checks that one again.
    const Notification seventh = shown.at(6);
    const Service seventhService{names.at(6).section(QLatin1Char(':'), 1), names.at(6).section(QLatin1Char(':'), 0, 0)};
    const QString nextCheck =
        nagios.statusField(seventhService.first, seventhService.second, QStringLiteral("next_check"));
    const qint64 lastCheck =
        nagios.statusField(seventhService.first, seventhService.second, QStringLiteral("last_check")).toLongLong();
    QVERIFY(!nextCheck.isEmpty() && lastCheck > 0);
    // Let the clock pass the second of the last check.
    QTest::qWait(1100);
    QVERIFY(invoke(seventh.id, QStringLiteral("recheck")));
    QTRY_VERIFY_WITH_TIMEOUT(nagiosLog(nagios).contains(QStringLiteral("EXTERNAL COMMAND: SCHEDULE_FORCED_SVC_CHECK;%1;%2;")
                                                            .arg(seventhService.first, seventhService.second)),
                             alertTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        nagios.statusField(seventhService.first, seventhService.second, QStringLiteral("next_check")) != nextCheck,
        alertTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        nagios.statusField(seventhService.first, seventhService.second, QStringLiteral("last_check")).toLongLong()
            > lastCheck,
        alertTimeoutMs);
    QCOMPARE(nagios.statusField(seventhService.first, seventhService.second,
                                QStringLiteral("problem_has_been_acknowledged")),
             QStringLiteral("0"));

    // Another program's notification, clicked: it gets its action, nothing
    // happens here.
    QProcess other;
    other.start(QStringLiteral("notify-send"),
                {QStringLiteral("-A"), QStringLiteral("default=Open page"), QStringLiteral("-A"),
                 QStringLiteral("acknowledge=Acknowledge..."), QStringLiteral("Change status of service"),
                 QStringLiteral("Name: other")});
    QVERIFY(other.waitForStarted());
    Notification foreign;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const Notification &n : openOnServer())
                if (n.appName != appName)
                    foreign = n;
            return foreign.id != 0;
        }(),
        10000);
    const int urlsBefore = int(browser.urls.size());
    QVERIFY(invoke(foreign.id, QStringLiteral("default")));
    QVERIFY(other.waitForFinished(10000));
    QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("default"));
    QTest::qWait(1000);
    QCOMPARE(int(browser.urls.size()), urlsBefore);
    QVERIFY(!visibleTopLevel<AcknowledgeDialog>());
    QVERIFY(!agent.problemsWindow() || !agent.problemsWindow()->isVisible());

    // "Close all messages": none of this program's is left, another
    // program's stays.
    QCOMPARE(XSession::run(QStringLiteral("notify-send"), {QStringLiteral("Other program"), QStringLiteral("stays")}),
             0);
    QTRY_VERIFY_WITH_TIMEOUT(openOnServer().size() == ourOpen().size() + 1, 10000);
    const QList<Notification> before = ourOpen();
    for (const Notification &n : shown)
        QVERIFY2(std::any_of(before.begin(), before.end(), [&n](const Notification &o) { return o.id == n.id; }),
                 qPrintable(describe(before)));
    agent.configurationWindow().form().actionCloseAll->trigger();
    QTRY_VERIFY2_WITH_TIMEOUT(ourOpen().isEmpty(), qPrintable(describe(ourOpen())), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(countOnServer(), 1, 10000);
    QCOMPARE(openOnServer().size(), 1);
    QCOMPARE(openOnServer().first().summary, QStringLiteral("Other program"));

    recover(agent, nine);
}

// Above the threshold: one summary, whose "Problems..." opens the problems
// window with every problem in it.
void tst_DesktopX11::burstGivesOneSummary()
{
    writeSettings(true);
    auto agent = std::make_unique<Vigitray>();
    startQuiet(*agent);
    if (QTest::currentTestFailed())
        return;

    const QList<Service> twelve = someServices(12);
    QString error;
    QVERIFY2(nagios.setServiceStates(twelve, QStringLiteral("CRITICAL"), &error), qPrintable(error));
    poll(*agent);
    QTRY_VERIFY2_WITH_TIMEOUT(!ourOpen().isEmpty(), qPrintable(describe(ourOpen())), alertTimeoutMs);
    QTest::qWait(1000);
    const QList<Notification> shown = ourOpen();
    QVERIFY2(shown.size() == 1, qPrintable(describe(shown)));
    const Notification summary = shown.first();
    QCOMPARE(summary.summary, QStringLiteral("12 changes of status"));
    QVERIFY2(summary.body.contains(QLatin1String("12 service problems")), qPrintable(summary.body));
    QCOMPARE(summary.urgency, QStringLiteral("CRITICAL"));
    QCOMPARE(offeredActions(summary.id),
             (QStringList{QStringLiteral("default=Problems..."), QStringLiteral("problems=Problems...")}));

    QVERIFY(!agent->problemsWindow() || !agent->problemsWindow()->isVisible());
    QVERIFY(invoke(summary.id, QStringLiteral("problems")));
    QTRY_VERIFY_WITH_TIMEOUT(agent->problemsWindow() && agent->problemsWindow()->isVisible(), 10000);
    ProblemsWindow *window = agent->problemsWindow();
    QTRY_VERIFY(window->windowHandle() && window->windowHandle()->isExposed());
    QTRY_COMPARE_WITH_TIMEOUT(XSession::visibleWindowIds(QStringLiteral("Vigitray: problems")).size(), 1, 10000);
    QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(window->frameGeometry()));
    const QAbstractItemModel *rows = window->view()->model();
    QCOMPARE(rows->rowCount(), 12);
    QStringList listed;
    for (int row = 0; row < rows->rowCount(); ++row)
        listed << rows->index(row, ProblemsModel::ServiceColumn).data().toString() + QLatin1Char(':')
                + rows->index(row, ProblemsModel::HostColumn).data().toString();
    QStringList expected;
    for (const Service &service : twelve)
        expected << recordName(service);
    listed.sort();
    expected.sort();
    QCOMPARE(listed, expected);
    window->close();

    // Their recovery: one summary too, of normal urgency, left open. The
    // program closes what it showed when it ends.
    QVERIFY2(nagios.setServiceStates(twelve, QStringLiteral("OK"), &error), qPrintable(error));
    poll(*agent);
    QTRY_VERIFY2_WITH_TIMEOUT(ourOpen().size() == 2, qPrintable(describe(ourOpen())), alertTimeoutMs);
    const Notification recovered = ourOpen().last();
    QCOMPARE(recovered.summary, QStringLiteral("12 changes of status"));
    QVERIFY2(recovered.body.contains(QLatin1String("12 services recovered")), qPrintable(recovered.body));
    QCOMPARE(recovered.urgency, QStringLiteral("NORMAL"));
    agent.reset();
    QTRY_VERIFY2_WITH_TIMEOUT(ourOpen().isEmpty(), qPrintable(describe(ourOpen())), 10000);
}


// Popups can be placed on X11: they stay windows even with a notification
// server; only tray messages become notifications.
void tst_DesktopX11::popupModeKeepsPopups()
{
    writeSettings(false);
    Vigitray agent;
    startQuiet(agent);
    if (QTest::currentTestFailed())
        return;
    const QSet<uint> earlier = [] {
        QSet<uint> ids;
        for (const Notification &n : received())
            ids.insert(n.id);
        return ids;
    }();

    const QList<Service> three = someServices(3);
    QString error;
    QVERIFY2(nagios.setServiceStates(three, QStringLiteral("WARNING"), &error), qPrintable(error));
    poll(agent);
    QTRY_COMPARE_WITH_TIMEOUT(visibleTopLevels<InformationWindow>().size(), 3, alertTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(XSession::visibleWindowIds(QStringLiteral("Vigitray: change of status")).size(), 3, 10000);
    QTest::qWait(1000);
    QList<Notification> arrived;
    for (const Notification &n : received())
        if (!earlier.contains(n.id))
            arrived << n;
    QVERIFY2(arrived.isEmpty(), qPrintable(describe(arrived)));

    agent.trayAlerts().closeAllPopups();
    QTRY_COMPARE_WITH_TIMEOUT(XSession::visibleWindowIds(QStringLiteral("Vigitray: change of status")).size(), 0, 10000);
    recover(agent, three);
}

int main(int argc, char *argv[])
{
    TestSupport::isolateHome();
    TestSupport::keepUpdateChecksLocal();
    XSession desktop;
    desktop.setScreenSize(1280, 800);
    QString error;
    if (!desktop.start(&error)) {
        fprintf(stderr, "FAIL!  : no X session with a tray: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vigitray-dunst-XXXXXX"));
    dir.setAutoRemove(true);
    sessionDir = dir.path();
    QString output;
    if (!TestSupport::startFromScript(sessionScript(),
                                      {QStringLiteral("start"), sessionDir, QString::number(getpid())}, &output)) {
        fprintf(stderr, "FAIL!  : no notification server (dunst): %s\n", qPrintable(output));
        return 1;
    }
    const int result = TestSupport::execInApplication<tst_DesktopX11>(argc, argv);
    XSession::run(QStringLiteral("bash"), {sessionScript(), QStringLiteral("stop"), sessionDir});
    return result;
}

#include "tst_DesktopX11.moc"
