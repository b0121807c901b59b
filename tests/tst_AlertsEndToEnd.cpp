// The whole program against a real Nagios 4 on loopback, on a private X
// server with a tray host and a private PulseAudio null sink: a host that goes
// down raises one red popup (or one tray message) and the problem sound, its
// link and the object menu open its page, its recovery a green one and the
// recovery sound, and a move from down to unreachable raises nothing.
// Screenshots of the popups, the menu and a tray message are saved as
// artifacts.
#include "AlertWatcher.h"
#include "KeyringSandbox.h"
#include "NagiosSandbox.h"
#include "ObjectsMenu.h"
#include "PlaybackLog.h"
#include "PulseSandbox.h"
#include "InformationWindow.h"
#include "ServerSession.h"
#include "TestMain.h"
#include "UrlRecorder.h"
#include "Vigitray.h"
#include "XSession.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSoundEffect>
#include <QTextBlock>
#include <QTextDocument>
#include <QWindow>

#ifndef VIGITRAY_ARTIFACTS_DIR
// Fallback for a build that does not pass the macro in. It has to stay a string literal, because
// artifact() joins it to "/" at compile time.
#define VIGITRAY_ARTIFACTS_DIR "artifacts"
#endif

namespace {

// A poll every 10 s; a change shows in status.cgi about a second after it is set.
constexpr int alertTimeoutMs = 45000;
// In seconds, unlike the millisecond timeouts around it, because waitForHostState takes it that
// way.
constexpr int stateTimeoutSeconds = 60;

// Serves twice: as the sign that the first connection worked, and as the tail of the balloon entry
// that AlertWatcher records for it.
const QString connectedText = QStringLiteral("Connection with the server is established.");

// Makes the directory on each call, since initTestCase removes the whole tree. mkpath also
// succeeds when the directory already exists.
QString artifact(const QString &name)
{
    QDir().mkpath(QStringLiteral(VIGITRAY_ARTIFACTS_DIR));
    return QStringLiteral(VIGITRAY_ARTIFACTS_DIR "/") + name;
}

// Lets Qt parse the label's rich text and collects the targets of its anchors in document order.
// An empty list means that the label holds no link.
QStringList linksOf(const QLabel *label)
{
    QTextDocument document;
    document.setHtml(label->text());
    QStringList hrefs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                hrefs << it.fragment().charFormat().anchorHref();
    // One link may be split into several fragments where the formatting changes, so a half-bold
    // link would give its address twice. As a result, two separate links to one page also count as
    // one.
    hrefs.removeDuplicates();
    return hrefs;
}

// Gives null while no tray message is on screen, so a caller can repeat it inside a QTRY_ macro
// until one appears.
QWidget *visibleBalloon()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (AlertWatcher::isBalloon(widget) && widget->isVisible())
            return widget;
    return nullptr;
}

} // namespace

// Qt Test runs the test slots in the order declared, with cleanup() after each. The sandboxes live
// for the whole run, while each test builds its own Vigitray and watchers on the stack, so the
// states left in Nagios are what one test can pass on to the next.
class tst_AlertsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void popups();
    void trayMessages();
    void acknowledgedProblemStaysListed();

private:
    // Must run before the test constructs its Vigitray, so that the program starts with these
    // settings.
    void writeSettings(bool trayMessages);
    // `state` is what is submitted and `shown` is what Nagios is then expected to report. Left
    // empty, `shown` means the same as `state`; they differ for a host behind a dead parent, which
    // is submitted as DOWN and reported as UNREACHABLE.
    void setHost(const QString &host, const QString &state, const QString &shown = QString());
    void checkPageOpens(const QUrl &url, const QString &host);
    QString objectLink(const QString &host) const;
    void waitUntilConnected(Vigitray &agent);
    // Adds the texts of the top menu to `texts` without clearing it, so callers pass an empty
    // list.
    void chooseFromObjectsMenu(Vigitray &agent, const QString &entry, QStringList *texts,
                               const QString &picture = QStringLiteral("objects-menu.png"));

    PulseSandbox pulse;
    NagiosSandbox nagios;
    // Stands in for the desktop's browser. Its list of addresses is emptied after each test, which
    // lets each test count its clicks from 1.
    UrlRecorder browser;
    QNetworkAccessManager network;
};

void tst_AlertsEndToEnd::initTestCase()
{
    KeyringSandbox::useDeadBus();
    // The tests click with the X pointer and photograph the X screen, so another Qt platform
    // plugin could not run them.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The tray host is a separate process and may still be starting, hence a wait and not a single
    // check.
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);

    QString error;
    QVERIFY2(pulse.start(&error), qPrintable(error));
    QVERIFY2(nagios.start(&error), qPrintable(error));
    // From here QDesktopServices::openUrl calls the recorder's `open` slot for web addresses, so a
    // click in the program starts no browser.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    // Pictures from an earlier run are dropped, so what is found afterwards was taken by this one.
    QDir(QStringLiteral(VIGITRAY_ARTIFACTS_DIR)).removeRecursively();
}

void tst_AlertsEndToEnd::cleanupTestCase()
{
    // The handlers point at a member of this object, so they are taken off before it is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    nagios.stop();
}

// Every host back up, parents first, for the next test.
void tst_AlertsEndToEnd::cleanup()
{
    browser.urls.clear();
    // setHost waits until Nagios shows each state, so the next test begins with no host down,
    // which waitUntilConnected insists on. Services are not reset here; a test that breaks one
    // puts it right itself.
    for (const QString &host : {NagiosSandbox::hostCoreSwitch, NagiosSandbox::hostBranchOffice,
                                NagiosSandbox::hostWeb01, NagiosSandbox::hostMailServer, NagiosSandbox::hostDbPrimary})
        setHost(host, QStringLiteral("UP"));
    // Objects released with deleteLater() would otherwise wait for an event loop that is not
    // running between tests, and their sessions would still be counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(ServerSession::activeSessionsCount, 0);
}

void tst_AlertsEndToEnd::writeSettings(bool trayMessages)
{
    // Changes are written out at the latest when this local object is destroyed, so they are on
    // disk once the function returns.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morrowick"), QStringLiteral("Vigitray"));
    // Drops whatever the previous test or the program stored, so each test starts from exactly the
    // values below.
    s.clear();
    s.beginGroup(QStringLiteral("CommonSettings"));
    s.setValue(QStringLiteral("AvoidOverlappingMessages"), true);
    s.setValue(QStringLiteral("DisableLocalization"), true);
    s.setValue(QStringLiteral("DisableAutoUpdate"), true);
    s.setValue(QStringLiteral("NumMenuOnLMK"), 0);
    s.endGroup();
    // QSettings stores array entries from 1, so index 0 lands under NagiosServers/1, next to a
    // size entry of 1.
    s.beginWriteArray(QStringLiteral("NagiosServers"), 1);
    s.setArrayIndex(0);
    s.setValue(QStringLiteral("ProfileName"), QStringLiteral("Sandbox"));
    s.setValue(QStringLiteral("ServerAddress"), NagiosSandbox::address());
    s.setValue(QStringLiteral("HTTPPort"), QString::number(nagios.httpPort()));
    // The timeouts and the 11 s wait in acknowledgedProblemStaysListed() are built on this period;
    // change them together.
    s.setValue(QStringLiteral("RequestPeriod"), 10);
    s.setValue(QStringLiteral("UseTrayMessages"), trayMessages);
    s.setValue(QStringLiteral("OpenUrlFromTray"), true);
    // Popups have to stay open: popups() still compares the position of the first one after a
    // whole recovery has passed, and later closes them all by the menu action.
    s.setValue(QStringLiteral("AutoClose"), false);
    s.endArray();
}

void tst_AlertsEndToEnd::setHost(const QString &host, const QString &state, const QString &shown)
{
    QString error;
    // Two steps, because Nagios takes in a submitted state some time before its pages show it.
    // Returning only after the second means that a later poll can see the change.
    QVERIFY2(nagios.setHostState(host, state, &error), qPrintable(error));
    QVERIFY2(nagios.waitForHostState(host, shown.isEmpty() ? state : shown, stateTimeoutSeconds, &error),
             qPrintable(error));
}

QString tst_AlertsEndToEnd::objectLink(const QString &host) const
{
    // Spaces are left out of the percent encoding and then turned into plus signs, so "Branch
    // Office" becomes "Branch+Office". A real plus in a name is already %2B by then and cannot be
    // mistaken for a space. The result is compared as text with the program's own links.
    return nagios.baseUrl() + QStringLiteral("extinfo.cgi?type=1&host=")
        + QString::fromLatin1(QUrl::toPercentEncoding(host, " ")).replace(QLatin1Char(' '), QLatin1Char('+'));
}

// The address handed to the desktop answers with the object's page.
void tst_AlertsEndToEnd::checkPageOpens(const QUrl &url, const QString &host)
{
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    QEventLoop loop;
    // The loop ends on the reply or after 30 s, whichever is first. The timer is tied to the loop,
    // so it cannot fire into it once this function has returned. After a timeout the isFinished()
    // check fails and prints the address.
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    QVERIFY2(reply->isFinished(), qPrintable(url.toString()));
    // Without any HTTP answer the attribute is empty and reads as 0, so a refused connection fails
    // here too.
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    const QByteArray page = reply->readAll();
    reply->deleteLater();
    // The page holds the name in HTML form, so the name is escaped the same way before the search.
    QVERIFY2(page.contains(host.toHtmlEscaped().toUtf8()), qPrintable(url.toString()));
    QVERIFY(page.contains("Host Information") || page.contains("extinfo"));
}

void tst_AlertsEndToEnd::waitUntilConnected(Vigitray &agent)
{
    QVERIFY(agent.systemTrayIcon().isVisible());
    // The icon has no size until the tray host has docked it, and chooseFromObjectsMenu needs its
    // place on the screen to click it.
    QTRY_VERIFY_WITH_TIMEOUT(agent.systemTrayIcon().geometry().width() > 0, 10000);
    QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(agent.systemTrayIcon().geometry()));
    QTRY_COMPARE_WITH_TIMEOUT(agent.trayAlerts().lastTrayMessageText(), connectedText, alertTimeoutMs);
    // The message alone is not enough: the count shows that a poll has been read with every host
    // up. That gives the baseline against which the next state change is news.
    QTRY_VERIFY_WITH_TIMEOUT(agent.systemTrayIcon().toolTip().contains(QLatin1String("Hosts down count: 0")),
                             alertTimeoutMs);
    QCOMPARE(agent.trayAlerts().trayIconPath(), QStringLiteral(":/icons/icon16x16.png"));
}

// Left click on the tray icon, with the real mouse: the object menu opens at
// the cursor; it is photographed, then `entry` is clicked. An object's entry
// opens its submenu, where "Open page" is clicked.
void tst_AlertsEndToEnd::chooseFromObjectsMenu(Vigitray &agent, const QString &entry, QStringList *texts,
                                               const QString &picture)
{
    const QRect icon = agent.systemTrayIcon().geometry();
    const QPoint cursor = icon.center();
    QRect menuGeometry;
    bool clicked = false;
    QString failure;

    // The menu runs its own event loop; this timer works inside it.
    QTimer inspector;
    QElapsedTimer shownFor;
    // Set once an entry with a submenu has been clicked, which moves the timer to its second
    // stage. It turns null by itself if the program deletes the menu.
    QPointer<QMenu> submenu;
    // Each tick does one small step and returns, so the menu's loop can go on painting. The first
    // stage waits for the object menu, lets it settle, records and photographs it and clicks the
    // entry; the second waits for the submenu and clicks "Open page". The outcome is left in
    // `clicked` or `failure`, which the wait below watches.
    connect(&inspector, &QTimer::timeout, this, [&] {
        if (submenu) {
            if (!submenu->isVisible() || !submenu->windowHandle() || !submenu->windowHandle()->isExposed())
                return;
            // Stopped before the click, so that no further tick can act on a menu that is already
            // closing.
            inspector.stop();
            for (QAction *action : submenu->actions()) {
                if (action->text() == QLatin1String("Open page")) {
                    const QPoint target = submenu->mapToGlobal(submenu->actionGeometry(action).center());
                    clicked = XSession::click(target.x(), target.y());
                }
            }
            if (!clicked) {
                // Setting `failure` ends the wait below at once with a clear message, where it
                // would otherwise run out its 20 s.
                failure = QStringLiteral("no Open page in the submenu of ") + entry;
                submenu->close();
            }
            return;
        }
        auto *menu = qobject_cast<ObjectsMenu *>(QApplication::activePopupWidget());
        if (!menu || clicked || !menu->windowHandle() || !menu->windowHandle()->isExposed())
            return;
        // The first tick that sees the exposed menu only starts the clock. With ticks every 50 ms,
        // the picture is taken on the first one at 500 ms or later.
        if (!shownFor.isValid()) {
            shownFor.start();
            return;
        }
        if (shownFor.elapsed() < 500) // painted before the photograph
            return;
        inspector.stop();
        menuGeometry = menu->geometry();
        // Copied while the menu is open. Separators become "---", so callers can compare the
        // layout as well as the entries.
        for (const QAction *action : menu->actions())
            *texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
        QString error;
        // A missing icon is noted, but the entry is still clicked; the check on `failure` after
        // the wait reports it.
        for (const QAction *action : menu->actions())
            if (action->text() == entry && action->icon().isNull())
                failure = QStringLiteral("no state icon on ") + entry;
        if (!XSession::screenshot(menu->frameGeometry(), artifact(picture), &error))
            failure = error;
        for (QAction *action : menu->actions()) {
            if (action->text() == entry) {
                const QPoint target = menu->mapToGlobal(menu->actionGeometry(action).center());
                const bool done = XSession::click(target.x(), target.y());
                // For an object's entry this click only opens the submenu, so `clicked` stays
                // false and the timer is started again for the second stage.
                if (done && action->menu()) {
                    submenu = action->menu();
                    inspector.start(50);
                    return;
                }
                clicked = done;
            }
        }
        if (!clicked) {
            failure = QStringLiteral("no entry ") + entry;
            menu->close();
        }
    });
    inspector.start(50);

    QVERIFY(XSession::click(cursor.x(), cursor.y(), 1));
    QTRY_VERIFY_WITH_TIMEOUT(clicked || !failure.isEmpty(), 20000);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QTRY_VERIFY(!QApplication::activePopupWidget());

    // Opened at the cursor, to its left since the icon sits at the right edge.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY(screen.contains(menuGeometry));
    // QRect::right() is the last column inside the rectangle: a menu 200 wide at x = 700 has
    // right() 899 and ends against a cursor at 900.
    QCOMPARE(menuGeometry.right() + 1, cursor.x());
    QCOMPARE(menuGeometry.top(), cursor.y());
}

void tst_AlertsEndToEnd::popups()
{
    writeSettings(false);
    // Created before the agent, so that nothing the program shows while starting is missed.
    AlertWatcher watcher;
    Vigitray agent;
    PlaybackLog problemSound(agent.trayAlerts(), false);
    PlaybackLog recoverySound(agent.trayAlerts(), true);
    waitUntilConnected(agent);
    // The connection message comes as a tray message in this mode too, so no popup may exist yet.
    QVERIFY(watcher.popups.isEmpty());

    // Down: one red popup naming the host, the problem sound, the tool tip.
    setHost(NagiosSandbox::hostWeb01, QStringLiteral("DOWN"));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.popups.size(), 1, alertTimeoutMs);
    InformationWindow *down = watcher.popups.first().window;
    QVERIFY(down && down->isVisible());
    QCOMPARE(watcher.popupSummary(), QStringList{QStringLiteral("web01 HOSTDOWN")});
    QCOMPARE(linksOf(down->form().lbHostLink), QStringList{objectLink(NagiosSandbox::hostWeb01)});
    // A pixel just inside the corner lies clear of the labels and shows the window's own colour.
    QCOMPARE(down->grab().toImage().pixelColor(1, 1), QColor(Qt::red));
    QVERIFY(agent.systemTrayIcon().toolTip().contains(QLatin1String("Hosts down count: 1")));
    QTRY_COMPARE_WITH_TIMEOUT(problemSound.playedThrough(), 1, 15000);
    QCOMPARE(recoverySound.playedThrough(), 0);
    // An exposed window may not have finished drawing; the short wait after this gives the picture
    // its content.
    QTRY_VERIFY(down->windowHandle() && down->windowHandle()->isExposed());
    QTest::qWait(300);
    QString error;
    QVERIFY2(XSession::screenshot(down->frameGeometry(), artifact(QStringLiteral("popup-host-down.png")), &error),
             qPrintable(error));

    // The link, clicked with the mouse, opens the host's page.
    const QPoint link = down->form().lbHostLink->mapToGlobal(down->form().lbHostLink->rect().center());
    QVERIFY(XSession::click(link.x(), link.y()));
    QTRY_COMPARE_WITH_TIMEOUT(browser.urls.size(), 1, 10000);
    QCOMPARE(browser.urls.first(), QUrl(objectLink(NagiosSandbox::hostWeb01)));
    checkPageOpens(browser.urls.first(), NagiosSandbox::hostWeb01);

    // The left-click menu lists it; choosing it opens its page.
    QStringList menu;
    chooseFromObjectsMenu(agent, NagiosSandbox::hostWeb01, &menu);
    // Each section is a heading between two separators, followed by its objects, or by the "<
    // empty >" line when there are none.
    QCOMPARE(menu, (QStringList{QStringLiteral("---"), QStringLiteral("Down hosts: Sandbox"), QStringLiteral("---"),
                                QStringLiteral("web01"), QStringLiteral("---"),
                                QStringLiteral("Problem services: Sandbox"), QStringLiteral("---"),
                                QStringLiteral("      < empty >")}));
    QTRY_COMPARE_WITH_TIMEOUT(browser.urls.size(), 2, 10000);
    QCOMPARE(browser.urls.last(), QUrl(objectLink(NagiosSandbox::hostWeb01)));

    // Up again: one green popup and the recovery sound.
    setHost(NagiosSandbox::hostWeb01, QStringLiteral("UP"));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.popups.size(), 2, alertTimeoutMs);
    InformationWindow *up = watcher.popups.last().window;
    QVERIFY(up && up != down);
    QCOMPARE(watcher.popupSummary().last(), QStringLiteral("web01 Host UP"));
    QCOMPARE(up->grab().toImage().pixelColor(1, 1), QColor(50, 205, 50));
    // The first popup is still open, so the second must have been placed elsewhere, as
    // AvoidOverlappingMessages asks.
    QVERIFY(up->geometry().topLeft() != down->geometry().topLeft());
    QTRY_COMPARE_WITH_TIMEOUT(recoverySound.playedThrough(), 1, 15000);
    QTRY_VERIFY(up->windowHandle() && up->windowHandle()->isExposed());
    QTest::qWait(300);
    QVERIFY2(XSession::screenshot(up->frameGeometry(), artifact(QStringLiteral("popup-host-up.png")), &error),
             qPrintable(error));
    QVERIFY(agent.systemTrayIcon().toolTip().contains(QLatin1String("Hosts down count: 0")));

    // Down, then unreachable behind its parent: only the first is news. The
    // next alert (DB-Primary) comes from a poll that saw the unreachable state.
    setHost(NagiosSandbox::hostBranchOffice, QStringLiteral("DOWN"));
    // Waiting for this popup before the parent goes down makes sure that a poll saw the host as
    // DOWN. Otherwise the program might first meet it as UNREACHABLE, and the move between the two
    // would go untested.
    QTRY_COMPARE_WITH_TIMEOUT(watcher.popups.size(), 3, alertTimeoutMs);
    setHost(NagiosSandbox::hostCoreSwitch, QStringLiteral("DOWN"));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.popups.size(), 4, alertTimeoutMs);
    setHost(NagiosSandbox::hostBranchOffice, QStringLiteral("DOWN"), QStringLiteral("UNREACHABLE"));
    setHost(NagiosSandbox::hostDbPrimary, QStringLiteral("DOWN"));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.popups.size(), 5, alertTimeoutMs);
    // Time for a surplus popup to turn up. The full list is then compared, so an alert for the
    // unreachable host would show as an extra entry.
    QTest::qWait(500);
    QCOMPARE(watcher.popupSummary(),
             (QStringList{QStringLiteral("web01 HOSTDOWN"), QStringLiteral("web01 Host UP"),
                          QStringLiteral("Branch Office HOSTDOWN"), QStringLiteral("Core Switch HOSTDOWN"),
                          QStringLiteral("DB-Primary HOSTDOWN")}));
    // Core Switch, DB-Primary and the unreachable Branch Office make 3: unreachable raises no
    // alert but still counts as down. web01 is up again.
    QVERIFY(agent.systemTrayIcon().toolTip().contains(QLatin1String("Hosts down count: 3")));
    QVERIFY(watcher.balloons.size() == 1 && watcher.balloons.first().endsWith(connectedText));

    // "Close all messages" from the tray menu closes and deletes them all.
    agent.configurationWindow().form().actionCloseAll->trigger();
    // Retried because the windows may be deleted later from the event loop; each pointer turns
    // null when its window is gone.
    QTRY_VERIFY(std::all_of(watcher.popups.begin(), watcher.popups.end(),
                            [](const AlertWatcher::Popup &p) { return p.window.isNull(); }));
}

void tst_AlertsEndToEnd::trayMessages()
{
    writeSettings(true);
    AlertWatcher watcher;
    Vigitray agent;
    PlaybackLog problemSound(agent.trayAlerts(), false);
    PlaybackLog recoverySound(agent.trayAlerts(), true);
    waitUntilConnected(agent);
    // A message raised before the icon has docked waits until it has.
    QTRY_COMPARE_WITH_TIMEOUT(watcher.balloons, QStringList{QStringLiteral("Vigitray: information|") + connectedText},
                              alertTimeoutMs);

    // The watcher records a tray message as its title, a bar and its text, so this is the start of
    // each host entry.
    const QString hostTitle = QStringLiteral("Change status of host|");
    setHost(NagiosSandbox::hostMailServer, QStringLiteral("DOWN"));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.balloons.size(), 2, alertTimeoutMs);
    QCOMPARE(watcher.balloons.last(), hostTitle + QStringLiteral("Name: Mail Server\nStatus: HOSTDOWN"));
    QTRY_COMPARE_WITH_TIMEOUT(problemSound.playedThrough(), 1, 15000);
    QVERIFY(agent.systemTrayIcon().toolTip().contains(QLatin1String("Hosts down count: 1")));

    // A click on the message opens the host's page.
    QWidget *balloon = nullptr;
    // The assignment inside the condition looks the balloon up afresh on each try and leaves it
    // set for the lines below.
    QTRY_VERIFY((balloon = visibleBalloon()) && balloon->windowHandle() && balloon->windowHandle()->isExposed());
    QTest::qWait(300);
    QString error;
    QVERIFY2(XSession::screenshot(balloon->frameGeometry(), artifact(QStringLiteral("tray-message.png")), &error),
             qPrintable(error));
    const QPoint centre = balloon->geometry().center();
    QVERIFY(XSession::click(centre.x(), centre.y()));
    QTRY_COMPARE_WITH_TIMEOUT(browser.urls.size(), 1, 10000);
    QCOMPARE(browser.urls.first(), QUrl(objectLink(NagiosSandbox::hostMailServer)));
    checkPageOpens(browser.urls.first(), NagiosSandbox::hostMailServer);

    setHost(NagiosSandbox::hostMailServer, QStringLiteral("UP"));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.balloons.size(), 3, alertTimeoutMs);
    QCOMPARE(watcher.balloons.last(), hostTitle + QStringLiteral("Name: Mail Server\nStatus: Host UP"));
    QTRY_COMPARE_WITH_TIMEOUT(recoverySound.playedThrough(), 1, 15000);

    setHost(NagiosSandbox::hostBranchOffice, QStringLiteral("DOWN"));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.balloons.size(), 4, alertTimeoutMs);
    setHost(NagiosSandbox::hostCoreSwitch, QStringLiteral("DOWN"));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.balloons.size(), 5, alertTimeoutMs);
    setHost(NagiosSandbox::hostBranchOffice, QStringLiteral("DOWN"), QStringLiteral("UNREACHABLE"));
    setHost(NagiosSandbox::hostDbPrimary, QStringLiteral("DOWN"));
    // Connection, Mail Server down and up, Branch Office, Core Switch and DB-Primary make 6; the
    // move to unreachable adds none.
    QTRY_COMPARE_WITH_TIMEOUT(watcher.balloons.size(), 6, alertTimeoutMs);
    QTest::qWait(500);
    QCOMPARE(watcher.balloons,
             (QStringList{QStringLiteral("Vigitray: information|") + connectedText,
                          hostTitle + QStringLiteral("Name: Mail Server\nStatus: HOSTDOWN"),
                          hostTitle + QStringLiteral("Name: Mail Server\nStatus: Host UP"),
                          hostTitle + QStringLiteral("Name: Branch Office\nStatus: HOSTDOWN"),
                          hostTitle + QStringLiteral("Name: Core Switch\nStatus: HOSTDOWN"),
                          hostTitle + QStringLiteral("Name: DB-Primary\nStatus: HOSTDOWN")}));
    QVERIFY(watcher.popups.isEmpty());
    QVERIFY(watcher.balloonsPlainText);
    // The link follows the newest message, so after several alerts it is the last host's.
    QCOMPARE(agent.trayAlerts().trayMessageLink(), objectLink(NagiosSandbox::hostDbPrimary));
}

// An operator acknowledges a critical service in Nagios while the program
// runs: no green popup, and the list and the tool tip still hold it, marked.
void tst_AlertsEndToEnd::acknowledgedProblemStaysListed()
{
    writeSettings(false);
    AlertWatcher watcher;
    Vigitray agent;
    PlaybackLog recoverySound(agent.trayAlerts(), true);
    waitUntilConnected(agent);

    QString error;
    QVERIFY2(nagios.setServiceState(NagiosSandbox::hostWeb01, NagiosSandbox::serviceHttp, QStringLiteral("CRITICAL"),
                                    &error),
             qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.popupSummary(), QStringList{QStringLiteral("HTTP:web01 CRITICAL")},
                              alertTimeoutMs);

    // The 2 makes the acknowledgement sticky, so it holds until the service recovers.
    QVERIFY2(nagios.sendCommand(QStringLiteral("ACKNOWLEDGE_SVC_PROBLEM;web01;HTTP;2;0;0;tester;on it"), &error),
             qPrintable(error));
    // The service stays in the total of 1 and is also counted as handled. Seeing this proves that
    // a poll has read the acknowledgement.
    QTRY_VERIFY_WITH_TIMEOUT(agent.systemTrayIcon().toolTip().contains(QLatin1String("Problem services: 1 (1 handled)")),
                             alertTimeoutMs);
    // Longer than the 10 s period, so a false recovery raised one poll late would be caught by the
    // two checks below.
    QTest::qWait(11000); // one more poll
    QCOMPARE(watcher.popupSummary(), QStringList{QStringLiteral("HTTP:web01 CRITICAL")});
    QCOMPARE(recoverySound.playedThrough(), 0);

    QStringList menu;
    chooseFromObjectsMenu(agent, QStringLiteral("HTTP:web01 (acknowledged)"), &menu,
                          QStringLiteral("objects-menu-handled.png"));
    // The first three entries are the "Down hosts" heading and its separators. No host is down, so
    // the rest starts with the empty line.
    QCOMPARE(menu.mid(3), (QStringList{QStringLiteral("      < empty >"), QStringLiteral("---"),
                                       QStringLiteral("Problem services: Sandbox"), QStringLiteral("---"),
                                       QStringLiteral("HTTP:web01 (acknowledged)")}));
    QTRY_COMPARE_WITH_TIMEOUT(browser.urls.size(), 1, 10000);

    // Puts the service right for later runs of the sandbox, as cleanup() resets hosts only, and
    // shows that a real recovery is still announced after an acknowledgement.
    QVERIFY2(nagios.setServiceState(NagiosSandbox::hostWeb01, NagiosSandbox::serviceHttp, QStringLiteral("OK"), &error),
             qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.popupSummary().size(), 2, alertTimeoutMs);
    QCOMPARE(watcher.popupSummary().last(), QStringLiteral("HTTP:web01 Service UP"));
}

// The moc file is included after this because a class with Q_OBJECT is defined in this source file
// and not in a header.
VIGITRAY_DESKTOP_TEST_MAIN(tst_AlertsEndToEnd)
#include "tst_AlertsEndToEnd.moc"
