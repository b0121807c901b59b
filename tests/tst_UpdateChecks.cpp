// Update checks of the main object against a real HTTP server on loopback:
// when checks run, what the user is told for each answer, and that nothing
// from the version file turns into live markup.
#include "FakeHttpServer.h"
#include "HttpUpdater.h"
#include "KeyringSandbox.h"
#include "ModalAnswerer.h"
#include "ServerSession.h"
#include "TestMain.h"
#include "Vigitray.h"

#include <QDir>
#include <QSettings>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

namespace {

// Builds a whole Vigitray object per test, lets it fetch the version file from a fake server on
// loopback, and compares what the user was shown with fixed texts. Settings go to disk first and
// the server's handler is set next, because constructing the agent can already start a check. A
// check then begins by construction, menu action, timer slot, OK button or direct call, and
// waitForCheckEnd runs the event loop until the menu action is enabled again. After that the tests
// read the recorded requests, the answered boxes, the last tray message and the update timer.
const QByteArray versionFilePath = "/projects/vigitray/latest-version-fbsd.txt";
const int checkEnds = 20000; // ms; a bound for the wait, not a requirement
// The answer to a check from the menu that finds nothing newer. Timer and start-up checks leave it
// out, so its presence also tells which kind of check has ended.
const QString latestText = QStringLiteral("You are using the latest stable version of the program.");

// One profile: enabled (its session polls the given port) or disabled.
void writeSettings(bool sessionRuns, bool disableAutoUpdate, quint16 nagiosPort)
{
    // The names must be the ones the program opens its settings with, or the agent would start
    // from defaults. The object is local, so its destructor writes the values out before the
    // caller constructs an agent.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morrowick"),
                QStringLiteral("Vigitray"));
    s.beginGroup(QStringLiteral("CommonSettings"));
    s.setValue(QStringLiteral("AvoidOverlappingMessages"), true);
    // The tests compare whole English sentences, so translated texts would fail them.
    s.setValue(QStringLiteral("DisableLocalization"), true);
    s.setValue(QStringLiteral("DisableAutoUpdate"), disableAutoUpdate);
    s.setValue(QStringLiteral("NumMenuOnLMK"), 0);
    s.endGroup();
    // An array of size 1 is stored with its size and 1-based keys, so index 0 ends up as
    // NagiosServers/1/ProfileName and so on.
    s.beginWriteArray(QStringLiteral("NagiosServers"), 1);
    s.setArrayIndex(0);
    s.setValue(QStringLiteral("ProfileName"), QStringLiteral("lab"));
    s.setValue(QStringLiteral("ProfileEnabled"), sessionRuns);
    s.setValue(QStringLiteral("ServerAddress"), QStringLiteral("127.0.0.1"));
    // The port is stored as text, not as a number. It belongs to the nagios server of the running
    // test, so it differs from the port of the update server.
    s.setValue(QStringLiteral("HTTPPort"), QString::number(nagiosPort));
    s.setValue(QStringLiteral("RequestPeriod"), 600);
    s.endArray();
}

// Inserts both arguments as they are, so the link must already be in the form the box is expected
// to hold. The sentence, with its spelling, has to match the program's text letter by letter.
QString newerVersionBox(const QString &version, const QString &escapedLink)
{
    return QStringLiteral("<font>New version of programm is available: ") + version
        + QStringLiteral("<br>Current version: 1.2.0.0 (Alpha)<br>Click <a href='") + escapedLink
        + QStringLiteral("'>here</a> for download.</font>");
}

// Puts the error between single quotes after the fixed opening, so a 404 ends in "HTTP code:
// 404'".
QString trayWarning(const QString &error)
{
    return QStringLiteral("Can't get information about latest version: '") + error + QLatin1Char('\'');
}

// The links a rich text really holds, as a label would render them.
QStringList anchorsOf(const QString &html)
{
    // Parses the HTML with Qt's own rich text engine and walks every fragment of every block,
    // instead of searching the string for "<a". One link can be split over several fragments when
    // its formatting changes, so an address already seen is skipped. The result keeps the order of
    // first appearance.
    QTextDocument document;
    document.setHtml(html);
    QStringList hrefs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && !hrefs.contains(format.anchorHref()))
                hrefs.append(format.anchorHref());
        }
    }
    return hrefs;
}

} // namespace

// QtTest calls init and cleanup around each data row, so every row gets new servers with their
// counts at zero, new settings and its own agent.
class tst_UpdateChecks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUpCheck_data();
    void startUpCheck();
    void outcome_data();
    void outcome();
    void announcedLinkIsInert_data();
    void announcedLinkIsInert();
    void secondRequestKeepsTheFirst_data();
    void secondRequestKeepsTheFirst();
    void menuCheckWithAutoUpdateDisabled();
    void quittingDuringACheck();
    void switchingAutoUpdateOnOk();

private:
    void waitForCheckEnd(Vigitray &agent);

    // Both servers live from init to cleanup. They are held by pointer so that each row can
    // replace them.
    std::unique_ptr<FakeHttpServer> updates;
    std::unique_ptr<FakeHttpServer> nagios;
};

void tst_UpdateChecks::initTestCase()
{
    // Done once, ahead of every agent the tests construct.
    KeyringSandbox::useDeadBus();
}

void tst_UpdateChecks::init()
{
    // Removes the whole folder of the settings file, so settingsFilePath must name a throwaway
    // place. A folder that does not exist yet is fine, as the result is not looked at.
    QDir(QFileInfo(TestSupport::settingsFilePath()).path()).removeRecursively();
    // The session counter is static and outlives an agent. A session left over from an earlier row
    // would spoil the counts the tests compare.
    QCOMPARE(ServerSession::activeSessionsCount, 0);

    updates = std::make_unique<FakeHttpServer>();
    // Listening comes first, because the override below and writeSettings both pass on the port
    // the server got.
    QVERIFY2(updates->listenLocal(), qPrintable(updates->errorString()));
    // The sessions' own server: an empty status page, so they have no news.
    nagios = std::make_unique<FakeHttpServer>();
    QVERIFY2(nagios->listenLocal(), qPrintable(nagios->errorString()));
    HttpUpdater::overrideServerForTests(QStringLiteral("127.0.0.1"), updates->port());
}

void tst_UpdateChecks::cleanup()
{
    // Comes before the servers are destroyed, since the override set in init, or moved by a row of
    // outcome, must not carry over to the next row.
    TestSupport::keepUpdateChecksLocal();
    // Objects given to deleteLater wait for an event loop that the test has already left. Sending
    // these events by hand deletes them now, while the servers still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    updates.reset();
    nagios.reset();
    // The test's agent went out of scope before cleanup, so it must have taken its sessions with
    // it.
    QCOMPARE(ServerSession::activeSessionsCount, 0);
}

// Call this only after a check has started: with the action still enabled it returns at once. A
// failure inside returns from this helper alone, so the calling test goes on, though it is
// recorded as failed.
void tst_UpdateChecks::waitForCheckEnd(Vigitray &agent)
{
    QTRY_VERIFY_WITH_TIMEOUT(agent.configurationWindow().form().actionCheckUpdates->isEnabled(), checkEnds);
    QVERIFY(!agent.updateChecker()->isChecking());
}

// A check at start-up needs both a running session and auto update left on. Two rows take away one
// condition each.
void tst_UpdateChecks::startUpCheck_data()
{
    QTest::addColumn<bool>("sessionRuns");
    QTest::addColumn<bool>("autoUpdateDisabled");
    QTest::addColumn<bool>("checks");

    QTest::newRow("a session runs") << true << false << true;
    QTest::newRow("auto update disabled") << true << true << false;
    QTest::newRow("no session runs") << false << false << false;
}

void tst_UpdateChecks::startUpCheck()
{
    QFETCH(bool, sessionRuns);
    QFETCH(bool, autoUpdateDisabled);
    QFETCH(bool, checks);

    writeSettings(sessionRuns, autoUpdateDisabled, nagios->port());
    // Set before the agent exists, because the row that checks sends its request from the
    // constructor.
    updates->setHandler([](const FakeHttpServer::Request &) {
        return FakeHttpServer::Response::page("1.2.0.0 http://example.org/vigitray-1.2.0.0.tbz\n");
    });
    // Declared before the agent, so it is in place during construction and is destroyed after it.
    ModalAnswerer answerer;
    Vigitray agent;
    // Sessions start within the constructor, so the count is already final here, before the event
    // loop has run.
    QCOMPARE(ServerSession::activeSessionsCount, sessionRuns ? 1 : 0);

    // A check sends its request at once, so these tell whether one started.
    QCOMPARE(agent.updateChecker()->isChecking(), checks);
    QCOMPARE(agent.configurationWindow().form().actionCheckUpdates->isEnabled(), !checks);
    // With no session the timer stays stopped even though auto update is on.
    QCOMPARE(agent.updateCheckTimer().isActive(), checks);
    if (!checks)
        return;

    waitForCheckEnd(agent);
    QCOMPARE(updates->requestCount(), 1);
    QCOMPARE(updates->requests().first().method, QByteArray("GET"));
    QCOMPARE(updates->requests().first().target, versionFilePath);
    // The port is not the default one for HTTP, so it has to be part of the Host header.
    QCOMPARE(updates->requests().first().headers.value("host"),
             QByteArray("127.0.0.1:") + QByteArray::number(updates->port()));
    // The program names itself, with the version the build states.
    QCOMPARE(updates->requests().first().headers.value("user-agent"), QByteArray("Vigitray/" VIGITRAY_VERSION));
    // Quiet: the same version is no news.
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.texts().join(QLatin1Char('|'))));
    QVERIFY(agent.updateCheckTimer().isActive());
    QVERIFY(agent.updateCheckTimer().isSingleShot());
    // One day in milliseconds: 24 * 60 * 60 * 1000 = 86400000. The timer is single shot, so the
    // next check depends on the end of this one starting it again.
    QCOMPARE(agent.updateCheckTimer().interval(), 86400000);
}

// Pairs the same answer with different ways to start a check. A newer version opens a box however
// the check began, while "nothing new" and errors are told only to a user who asked from the menu.
void tst_UpdateChecks::outcome_data()
{
    QTest::addColumn<QString>("how");      // "menu", "timer" or "start-up"
    QTest::addColumn<QString>("server");   // "answers", "refuses" or "no host"
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("box");      // expected box text, or empty for none
    QTest::addColumn<QString>("tray");     // expected tray warning, or empty for none

    const QString none;
    const QByteArray latest = "1.2.0.0 http://example.org/vigitray-1.2.0.0.tbz\n";
    const QByteArray newer = "1.2.0.1 http://example.org/vigitray-1.2.0.1.tbz\n";
    const QString newerBox = newerVersionBox(QStringLiteral("1.2.0.1"),
                                             QStringLiteral("http://example.org/vigitray-1.2.0.1.tbz"));
    // One text serves a missing link, a refused link and a body that is too large.
    const QString unparsable = trayWarning(QStringLiteral("Can't parse information about updates location."));

    QTest::newRow("same version, menu") << "menu" << "answers" << 200 << latest << latestText << none;
    QTest::newRow("same version, timer") << "timer" << "answers" << 200 << latest << none << none;
    QTest::newRow("same version, start-up") << "start-up" << "answers" << 200 << latest << none << none;
    QTest::newRow("older version, menu") << "menu" << "answers" << 200
                                         << QByteArray("1.1.9.9 http://example.org/old.tbz") << latestText << none;

    QTest::newRow("1.2.0.1, menu") << "menu" << "answers" << 200 << newer << newerBox << none;
    QTest::newRow("1.2.0.1, timer") << "timer" << "answers" << 200 << newer << newerBox << none;
    QTest::newRow("1.2.0.1, start-up") << "start-up" << "answers" << 200 << newer << newerBox << none;
    // Parts compare as numbers: 10 is more than 2, so this is newer than 1.2.0.0. Compared as
    // text, "1.10" would sort before "1.2".
    QTest::newRow("1.10.0.0, timer")
        << "timer" << "answers" << 200 << QByteArray("1.10.0.0 http://example.org/v.tbz")
        << newerVersionBox(QStringLiteral("1.10.0.0"), QStringLiteral("http://example.org/v.tbz")) << none;
    QTest::newRow("01.02.00.01, menu")
        << "menu" << "answers" << 200 << QByteArray("01.02.00.01 http://example.org/v.tbz")
        << newerVersionBox(QStringLiteral("01.02.00.01"), QStringLiteral("http://example.org/v.tbz")) << none;

    QTest::newRow("no link, menu") << "menu" << "answers" << 200 << QByteArray("1.2.0.1\n") << none << unparsable;
    QTest::newRow("no link, timer") << "timer" << "answers" << 200 << QByteArray("1.2.0.1\n") << none << none;
    // The version is newer and well formed, so the link alone turns the answer into an error.
    QTest::newRow("javascript link, menu") << "menu" << "answers" << 200
                                           << QByteArray("1.3.0.0 javascript:alert(document.cookie)") << none
                                           << unparsable;
    QTest::newRow("HTML link, menu") << "menu" << "answers" << 200
                                     << QByteArray("1.3.0.0 <a href=\"http://evil.example/\">x</a><img src=x>")
                                     << none << unparsable;
    // Version and link have an acceptable form, so the size is what gets this refused: 27 bytes of
    // opening and 300000 letters make 300027 bytes.
    QTest::newRow("body too large, menu") << "menu" << "answers" << 200
                                          << QByteArray("1.3.0.0 http://example.org/").append(300000, 'a')
                                          << none << unparsable;

    const QString notFound =
        trayWarning(QStringLiteral("Can't get information about updates location. Server return HTTP code: 404"));
    QTest::newRow("404, menu") << "menu" << "answers" << 404 << QByteArray("not here") << none << notFound;
    QTest::newRow("404, timer") << "timer" << "answers" << 404 << QByteArray("not here") << none << none;
    QTest::newRow("500 with a version, menu")
        << "menu" << "answers" << 500 << newer << none
        << trayWarning(QStringLiteral("Can't get information about updates location. Server return HTTP code: 500"));

    // No server answers in the remaining rows, so status and body are only fillers for their
    // columns.
    QTest::newRow("refused, menu") << "menu" << "refuses" << 0 << QByteArray() << none
                                   << trayWarning(QStringLiteral("Connection refused"));
    QTest::newRow("refused, timer") << "timer" << "refuses" << 0 << QByteArray() << none << none;
    QTest::newRow("no host, menu")
        << "menu" << "no host" << 0 << QByteArray() << none
        << trayWarning(QStringLiteral("Invalid server address or path to update information."));
    QTest::newRow("no host, timer") << "timer" << "no host" << 0 << QByteArray() << none << none;
}

void tst_UpdateChecks::outcome()
{
    QFETCH(QString, how);
    QFETCH(QString, server);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, box);
    QFETCH(QString, tray);

    const bool atStartUp = how == QLatin1String("start-up");
    // Only start-up rows run a session. In the others a session would make the constructor start a
    // check of its own, and the menu action would be disabled before the test could trigger it.
    writeSettings(atStartUp, false, nagios->port());
    // Status and body are captured by value because the server keeps the handler until cleanup,
    // after this function's locals are gone.
    updates->setHandler([status, body](const FakeHttpServer::Request &) {
        return FakeHttpServer::Response::page(body, status);
    });
    // Replaces the override from init. It has to happen before the agent is constructed, as a
    // start-up check uses the address at once.
    if (server == QLatin1String("refuses"))
        HttpUpdater::overrideServerForTests(QStringLiteral("127.0.0.1"), FakeHttpServer::refusedPort());
    else if (server == QLatin1String("no host"))
        HttpUpdater::overrideServerForTests(QString(), updates->port());

    ModalAnswerer answerer;
    Vigitray agent;
    // Taken before a menu or timer check starts, so a later change of the text can be told from
    // what was there already.
    const QString trayBefore = agent.trayAlerts().lastTrayMessageText();
    if (how == QLatin1String("menu")) {
        QVERIFY(agent.configurationWindow().form().actionCheckUpdates->isEnabled());
        agent.configurationWindow().form().actionCheckUpdates->trigger();
    } else if (how == QLatin1String("timer")) {
        agent.checkUpdatesQuiet(); // what the daily timer calls
    }
    waitForCheckEnd(agent);

    // Exactly one request shows that the answer was not fetched twice. Where no server answers,
    // the count of 0 shows that nothing reached the update server by another way.
    if (server == QLatin1String("answers")) {
        QCOMPARE(updates->requestCount(), 1);
        QCOMPARE(updates->requests().first().target, versionFilePath);
    } else {
        QCOMPARE(updates->requestCount(), 0);
    }

    if (box.isEmpty()) {
        QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.texts().join(QLatin1Char('|'))));
    } else {
        // One box only: a newer version must not be announced twice for one check.
        QCOMPARE(answerer.boxes().size(), 1);
        QCOMPARE(answerer.boxes().first().title, QStringLiteral("Vigitray"));
        QCOMPARE(answerer.boxes().first().icon, QMessageBox::Information);
        QCOMPARE(answerer.boxes().first().text, box);
    }
    if (tray.isEmpty()) {
        // The sessions may have said their own word meanwhile; the checker said nothing.
        QVERIFY2(agent.trayAlerts().lastTrayMessageText() == trayBefore
                     || agent.trayAlerts().lastTrayMessageTitle() != QStringLiteral("Vigitray"),
                 qPrintable(agent.trayAlerts().lastTrayMessageText()));
    } else {
        QCOMPARE(agent.trayAlerts().lastTrayMessageTitle(), QStringLiteral("Vigitray"));
        QCOMPARE(agent.trayAlerts().lastTrayMessageText(), tray);
    }

    // Every check, of any kind and outcome, restarts the daily countdown.
    QVERIFY(agent.updateCheckTimer().isActive());
    // This holds because each row leaves auto update on. With it off, a menu check leaves the
    // timer stopped, as menuCheckWithAutoUpdateDisabled shows.
    QVERIFY(agent.updateCheckTimer().isSingleShot());
    QCOMPARE(agent.updateCheckTimer().interval(), 86400000);
}

void tst_UpdateChecks::announcedLinkIsInert_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("href"); // what the box links to

    // The box writes href between single quotes, so a raw quote would end the attribute and let
    // onmouseover become one of its own. Each quote becomes %27, while the equals sign and
    // parentheses stay as they are.
    QTest::newRow("quotes that would end the attribute")
        << QStringLiteral("http://example.org/a'onmouseover='alert(1)'")
        << QStringLiteral("http://example.org/a%27onmouseover=%27alert(1)%27");
    QTest::newRow("entity in the query") << QStringLiteral("http://example.org/get?a=1&amp;b=2")
                                         << QStringLiteral("http://example.org/get?a=1&amp;b=2");
    // The test sends the letter as the single Latin-1 byte E9, and the box must carry its UTF-8
    // form, C3 A9, in percent notation.
    QTest::newRow("non-ASCII path") << QStringLiteral("http://example.org/caf\u00e9.tbz")
                                    << QStringLiteral("http://example.org/caf%C3%A9.tbz");
}

void tst_UpdateChecks::announcedLinkIsInert()
{
    QFETCH(QString, link);
    QFETCH(QString, href);

    // No session and auto update on: nothing is checked at start-up, so the box below can only
    // come from the menu.
    writeSettings(false, false, nagios->port());
    const QByteArray body = "1.3.0.0 " + link.toLatin1() + "\n";
    updates->setHandler([body](const FakeHttpServer::Request &) { return FakeHttpServer::Response::page(body); });
    ModalAnswerer answerer;
    Vigitray agent;
    agent.configurationWindow().form().actionCheckUpdates->trigger();
    waitForCheckEnd(agent);

    QCOMPARE(answerer.boxes().size(), 1);
    const QString text = answerer.boxes().first().text;
    QCOMPARE(text, newerVersionBox(QStringLiteral("1.3.0.0"), href));
    // Rendered, the box holds one link, to the address of the file, and no
    // attribute or markup of the file's making.
    QCOMPARE(anchorsOf(text), QStringList{href});
    // Compares the visible words as well. Text that broke out of the attribute would show up here.
    // simplified() turns the line breaks into single spaces, so one plain sentence is enough.
    QTextDocument rendered;
    rendered.setHtml(text);
    QCOMPARE(rendered.toPlainText().simplified(),
             QStringLiteral("New version of programm is available: 1.3.0.0 Current version: 1.2.0.0 (Alpha) "
                            "Click here for download."));
}

// Three ways for a second check to arrive while the user's own one is still waiting for its
// answer.
void tst_UpdateChecks::secondRequestKeepsTheFirst_data()
{
    QTest::addColumn<QString>("second");

    QTest::newRow("daily timer") << "timer";
    QTest::newRow("auto update turned on") << "settings";
    QTest::newRow("updater asked directly") << "updater";
}

void tst_UpdateChecks::secondRequestKeepsTheFirst()
{
    QFETCH(QString, second);

    const bool viaSettings = second == QLatin1String("settings");
    // The settings row starts with auto update disabled, so that clearing the box and pressing OK
    // is a real change. The other rows start with it on.
    writeSettings(false, viaSettings, nagios->port());
    // A held request keeps the first check open for as long as the test needs.
    updates->setHandler([](const FakeHttpServer::Request &) { return FakeHttpServer::Response::hold(); });
    ModalAnswerer answerer;
    Vigitray agent;

    agent.configurationWindow().form().actionCheckUpdates->trigger();
    // Waits until the server has the request. Without this the second check could come first on
    // the wire, and releaseHeld would have nothing to answer.
    QTRY_COMPARE_WITH_TIMEOUT(updates->heldCount(), 1, checkEnds);

    if (second == QLatin1String("timer")) {
        agent.checkUpdatesQuiet();
    } else if (viaSettings) {
        // Loads the stored settings into the form first, so the check box is the only thing that
        // differs when OK is pressed.
        agent.configurationWindow().showAndReadConfig();
        agent.configurationWindow().form().cbDisableAutoUpdate->setChecked(false);
        QTest::mouseClick(agent.configurationWindow().form().btnOk, Qt::LeftButton);
    } else {
        // Goes past the agent and its disabled menu action, so the updater itself has to turn the
        // second call away.
        agent.updateChecker()->check();
    }
    QVERIFY(agent.updateChecker()->isChecking());
    QVERIFY(!agent.configurationWindow().form().actionCheckUpdates->isEnabled());

    // The version is the running one on purpose: a quiet check would say nothing about it, so the
    // text expected below proves that the check still counts as the user's.
    updates->releaseHeld(FakeHttpServer::Response::page("1.2.0.0 http://example.org/v.tbz\n"));
    waitForCheckEnd(agent);
    // The user's check was neither lost nor made quiet, and no second
    // request went out.
    QCOMPARE(answerer.texts(), QStringList{latestText});
    QCOMPARE(updates->requestCount(), 1);
    QVERIFY(agent.updateCheckTimer().isActive());

    // And the updater is free again for the next one.
    updates->setHandler([](const FakeHttpServer::Request &) {
        return FakeHttpServer::Response::page("1.2.0.0 http://example.org/v.tbz\n");
    });
    // The handler had to be replaced before this, or the new request would be held as well and the
    // wait would run out.
    agent.configurationWindow().form().actionCheckUpdates->trigger();
    waitForCheckEnd(agent);
    QCOMPARE(answerer.texts(), (QStringList{latestText, latestText}));
    QCOMPARE(updates->requestCount(), 2);
}

// Destroys the agent while its request is open. The inner block ends the agent's life early, while
// the server and the answerer stay to be questioned afterwards.
void tst_UpdateChecks::quittingDuringACheck()
{
    writeSettings(false, false, nagios->port());
    updates->setHandler([](const FakeHttpServer::Request &) { return FakeHttpServer::Response::hold(); });
    ModalAnswerer answerer;
    {
        Vigitray agent;
        agent.configurationWindow().form().actionCheckUpdates->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(updates->heldCount(), 1, checkEnds);
    }
    // The request is dropped with its connection, and nobody is told anything.
    QTRY_COMPARE_WITH_TIMEOUT(updates->heldCount(), 0, checkEnds);
    QVERIFY(answerer.boxes().isEmpty());
}

void tst_UpdateChecks::menuCheckWithAutoUpdateDisabled()
{
    // A session runs, so the disabled setting is the only thing that keeps the start-up check
    // away.
    writeSettings(true, true, nagios->port());
    updates->setHandler([](const FakeHttpServer::Request &) {
        return FakeHttpServer::Response::page("1.2.0.0 http://example.org/v.tbz\n");
    });
    ModalAnswerer answerer;
    Vigitray agent;
    QCOMPARE(ServerSession::activeSessionsCount, 1);
    QVERIFY(!agent.updateChecker()->isChecking());
    QVERIFY(!agent.updateCheckTimer().isActive());

    agent.configurationWindow().form().actionCheckUpdates->trigger();
    // The action is disabled as soon as it is triggered, before any answer can arrive, which gives
    // waitForCheckEnd a change to wait for.
    QVERIFY(!agent.configurationWindow().form().actionCheckUpdates->isEnabled());
    waitForCheckEnd(agent);
    QCOMPARE(answerer.texts(), QStringList{latestText});
    QCOMPARE(updates->requestCount(), 1);
    // A check from the menu must not bring the daily timer to life against the setting.
    QVERIFY(!agent.updateCheckTimer().isActive());
}

void tst_UpdateChecks::switchingAutoUpdateOnOk()
{
    // Starts with a running session and auto update off, then presses OK three times: with the
    // setting changed, unchanged and changed back.
    writeSettings(true, true, nagios->port());
    updates->setHandler([](const FakeHttpServer::Request &) {
        return FakeHttpServer::Response::page("1.2.0.0 http://example.org/v.tbz\n");
    });
    ModalAnswerer answerer;
    Vigitray agent;
    QVERIFY(!agent.updateCheckTimer().isActive());

    // Turned on: a quiet check at once, and the daily timer.
    agent.configurationWindow().showAndReadConfig();
    // The box has the negative sense: checked means no automatic checks.
    QVERIFY(agent.configurationWindow().form().cbDisableAutoUpdate->isChecked());
    agent.configurationWindow().form().cbDisableAutoUpdate->setChecked(false);
    QTest::mouseClick(agent.configurationWindow().form().btnOk, Qt::LeftButton);
    // The click is delivered directly, so the check has already started when mouseClick returns.
    QVERIFY(agent.updateChecker()->isChecking());
    QVERIFY(!agent.configurationWindow().form().actionCheckUpdates->isEnabled());
    QVERIFY(agent.updateCheckTimer().isActive());
    waitForCheckEnd(agent);
    QCOMPARE(updates->requestCount(), 1);
    // The server names the running version and the check is a quiet one, so no box may appear.
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.texts().join(QLatin1Char('|'))));
    QVERIFY(agent.updateCheckTimer().isActive());
    QCOMPARE(agent.updateCheckTimer().interval(), 86400000);

    // OK again without a change: no check.
    agent.configurationWindow().showAndReadConfig();
    // Saving other settings must not cause a request each time, so only a change from off to on
    // starts a check.
    QTest::mouseClick(agent.configurationWindow().form().btnOk, Qt::LeftButton);
    QVERIFY(!agent.updateChecker()->isChecking());

    // Turned off: the timer stops, and no check.
    agent.configurationWindow().showAndReadConfig();
    agent.configurationWindow().form().cbDisableAutoUpdate->setChecked(true);
    QTest::mouseClick(agent.configurationWindow().form().btnOk, Qt::LeftButton);
    // Stopping the timer at once matters: otherwise the countdown begun above would still end in a
    // check.
    QVERIFY(!agent.updateCheckTimer().isActive());
    QVERIFY(!agent.updateChecker()->isChecking());
    QVERIFY(agent.configurationWindow().form().actionCheckUpdates->isEnabled());
    // Reads the value back through a separate settings object, which shows that OK stored it and
    // did not only change the running agent.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morrowick"),
                QStringLiteral("Vigitray"));
    QCOMPARE(s.value(QStringLiteral("CommonSettings/DisableAutoUpdate")).toBool(), true);
}

// The class has Q_OBJECT in a .cpp file, so the output of moc must be included after it for the
// program to link.
VIGITRAY_TEST_MAIN(tst_UpdateChecks)
#include "tst_UpdateChecks.moc"
