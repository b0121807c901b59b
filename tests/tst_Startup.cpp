// Construction of the main object against real settings files: the three
// start-up outcomes, the first run, the older layout, an unreadable file.
#include "CommandLine.h"
#include "KeyringSandbox.h"
#include "ModalAnswerer.h"
#include "ProblemsWindow.h"
#include "RenameProfile.h"
#include "ServerSession.h"
#include "TestMain.h"
#include "Vigitray.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

// Builds a whole Vigitray object on settings prepared by each test and checks which sessions run,
// which windows and message boxes appear, and what the store holds afterwards. The constructor
// does the start-up work, so the settings, the expected log messages and, where boxes may come,
// the ModalAnswerer have to be in place before it. The session counters are static and shared by
// all tests: init() and cleanup() insist that they are back at zero. The tests read the store
// through fresh QSettings objects, often while the agent is still alive.
QSettings store()
{
    // QSettings can't be copied; returning the temporary works because C++17 constructs it
    // directly in the caller's variable.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morrowick"),
                     QStringLiteral("Vigitray"));
}

// Profiles pointing at a closed loopback port: enabled ones poll, nobody answers.
void writeProfiles(const QList<QPair<QString, bool>> &profiles, bool disableAutoUpdate = true)
{
    // The values are written out at the latest when this object is destroyed on return, before the
    // test constructs its Vigitray.
    QSettings s = store();
    s.beginGroup(QStringLiteral("CommonSettings"));
    s.setValue(QStringLiteral("AvoidOverlappingMessages"), true);
    s.setValue(QStringLiteral("DisableLocalization"), true);
    // True unless a test asks otherwise; noSessionRuns() passes false to look at the update
    // command with automatic updates allowed.
    s.setValue(QStringLiteral("DisableAutoUpdate"), disableAutoUpdate);
    s.setValue(QStringLiteral("NumMenuOnLMK"), 0);
    s.endGroup();
    // The size is stored as a key of its own. Entries count from 1 in the store: setArrayIndex(0)
    // writes NagiosServers/1/..., which is the form of the keys the tests read back.
    s.beginWriteArray(QStringLiteral("NagiosServers"), int(profiles.size()));
    for (int i = 0; i < profiles.size(); ++i) {
        s.setArrayIndex(i);
        s.setValue(QStringLiteral("ProfileName"), profiles.at(i).first);
        s.setValue(QStringLiteral("ProfileEnabled"), profiles.at(i).second);
        s.setValue(QStringLiteral("ServerAddress"), QStringLiteral("127.0.0.1"));
        s.setValue(QStringLiteral("HTTPPort"), QStringLiteral("9"));
        s.setValue(QStringLiteral("RequestPeriod"), 600);
    }
    s.endArray();
}

// Returns the first visible dialog for a profile name, or null. Hidden ones are passed over: a
// closed dialog can exist until its deferred deletion is carried out, and the loop in cleanup()
// would otherwise get the same one again and again.
RenameProfile *openNameDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<RenameProfile *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// Qt Test calls initTestCase() once, and init() and cleanup() around every test, with a _data
// table around each of its rows.
class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstRunWritesDefaultsAndAsksForAProfile();
    void someSessionRuns();
    void noSessionRuns();
    void closingTheWindowOnlyHidesIt();
    void olderLayoutIsConverted();
    void invalidOlderLayoutIsStoredDisabled();
    void deletingTheSecondOfThreeKeepsOrder();
    void unreadableFileIsKept();
    void defaultsThatCannotBeReadEndTheProgram();
    void invalidStoredProfileIsKeptButDoesNotPoll();
    void commandLineAtStart_data();
    void commandLineAtStart();
};

void tst_Startup::initTestCase()
{
    // No credential store in these tests; the keyring has tests of its own.
    KeyringSandbox::useDeadBus();
}

void tst_Startup::init()
{
    // Removes the settings file with its folder, so a test that writes nothing sees a first run. A
    // folder that doesn't exist is no error.
    QDir(QFileInfo(TestSupport::settingsFilePath()).path()).removeRecursively();
    QCOMPARE(ServerSession::activeSessionsCount, 0);
}

// Runs after the test function has returned, when its local Vigitray is already destroyed; a
// counter above zero means that a session wasn't counted down.
void tst_Startup::cleanup()
{
    while (RenameProfile *dialog = openNameDialog())
        dialog->close();
    // Deletions asked for with deleteLater() wait for an event loop; sending them here keeps
    // widgets of one test out of the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(ServerSession::activeSessionsCount, 0);
    QCOMPARE(ServerSession::failedSessionsCount, 0);
}

void tst_Startup::firstRunWritesDefaultsAndAsksForAProfile()
{
    // Has to exist before the agent: the constructor itself shows the box, and nobody else would
    // answer it.
    ModalAnswerer answerer;
    Vigitray agent;
    QVERIFY(!agent.failedToStart());

    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().title, QStringLiteral("Vigitray: configuration error."));
    QCOMPARE(answerer.boxes().first().text,
             QStringLiteral("No profile configurations can be found. Please configure programm before using."));
    QVERIFY(agent.configurationWindow().isVisible());
    QVERIFY(agent.serverSessions().isEmpty());
    // Without a profile there is nothing to edit or save, so making a new one is the action left
    // open.
    QVERIFY(!agent.configurationWindow().form().tabConfig->isEnabled());
    QVERIFY(agent.configurationWindow().form().actionNewProfile->isEnabled());
    QVERIFY(!agent.configurationWindow().form().actionSaveProfile->isEnabled());
    // No update check without a running session.
    QVERIFY(agent.configurationWindow().form().actionCheckUpdates->isEnabled());

    // The dialog is still open although the constructor has returned, so it doesn't block the
    // start. cleanup() closes it.
    RenameProfile *dialog = openNameDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Enter new profile name"));
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);

    QSettings s = store();
    QCOMPARE(s.value(QStringLiteral("CommonSettings/AvoidOverlappingMessages")).toInt(), 1);
    QCOMPARE(s.value(QStringLiteral("CommonSettings/DisableLocalization")).toBool(), false);
    QCOMPARE(s.value(QStringLiteral("CommonSettings/DisableAutoUpdate")).toBool(), false);
    QCOMPARE(s.value(QStringLiteral("CommonSettings/NumMenuOnLMK")).toInt(), 0);
    QCOMPARE(s.value(QStringLiteral("NagiosServers/size")).toInt(), 0);
}

void tst_Startup::someSessionRuns()
{
    writeProfiles({{"first", false}, {"second", true}, {"third", false}});
    ModalAnswerer answerer;
    // Must be announced before the constructor logs it. The test also fails if the message never
    // comes, so this checks that the session is started.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^START session for \"second\"$")));
    Vigitray agent;
    QVERIFY(answerer.boxes().isEmpty());
    // Disabled profiles get a session object too, in stored order, so positions match the
    // settings; activeSessionsCount counts just the one that runs.
    QCOMPARE(agent.serverSessions().size(), 3);
    QCOMPARE(ServerSession::activeSessionsCount, 1);
    QVERIFY(!agent.serverSessions().at(0)->isRunning());
    QVERIFY(agent.serverSessions().at(1)->isRunning());
    QCOMPARE(agent.serverSessions().at(2)->config().ProfileName, QStringLiteral("third"));
    QVERIFY(!agent.configurationWindow().isVisible());
    QVERIFY(agent.systemTrayIcon().isVisible());
    const QList<QAction *> trayEntries = agent.systemTrayIcon().contextMenu()->actions();
    // Separators count as entries here, so any change to the tray menu has to be followed in this
    // number.
    QCOMPARE(trayEntries.size(), 10);
    QCOMPARE(trayEntries.first()->text(), QStringLiteral("Problems..."));
    QVERIFY(trayEntries.at(1)->isSeparator());
    // The window is null until the menu entry is first triggered; code that uses problemsWindow()
    // has to expect that.
    QVERIFY(!agent.problemsWindow());
    trayEntries.first()->trigger();
    QVERIFY(agent.problemsWindow() && agent.problemsWindow()->isVisible());
    QCOMPARE(agent.problemsWindow()->windowTitle(), QStringLiteral("Vigitray: problems"));
}

void tst_Startup::noSessionRuns()
{
    // Both profiles are valid but disabled. That is no configuration error, so no box is expected,
    // just the debug message and the tool tip.
    writeProfiles({{"first", false}, {"second", false}}, false);
    ModalAnswerer answerer;
    QTest::ignoreMessage(QtDebugMsg, "Can't launch any server profile.");
    Vigitray agent;
    QVERIFY(answerer.boxes().isEmpty());
    QCOMPARE(ServerSession::activeSessionsCount, 0);
    QVERIFY(agent.systemTrayIcon().toolTip().contains(QStringLiteral("No active profiles found.")));
    // No automatic check, so the menu command stays available.
    QVERIFY(agent.configurationWindow().form().actionCheckUpdates->isEnabled());
}

void tst_Startup::commandLineAtStart_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("windowOpen");

    QTest::newRow("none") << QStringList{} << false;
    QTest::newRow("--configure") << QStringList{"--configure"} << true;
    // The toolkit's own options are no reason to refuse the start or to open the window: parse()
    // must still answer Run.
    QTest::newRow("toolkit options only") << QStringList{"-platform", "offscreen"} << false;
}

void tst_Startup::commandLineAtStart()
{
    QFETCH(QStringList, options);
    QFETCH(bool, windowOpen);

    writeProfiles({{"first", false}, {"second", false}});
    ModalAnswerer answerer;
    QTest::ignoreMessage(QtDebugMsg, "Can't launch any server profile.");
    Vigitray agent;
    CommandLine commandLine;
    // The program's name comes first, as in argv; the options under test follow it.
    QCOMPARE(commandLine.parse(QStringList{QStringLiteral("vigitray")} + options), CommandLine::Action::Run);
    // A step of its own after construction: the constructor leaves the window closed when profiles
    // exist, and this call opens it for --configure.
    agent.applyCommandLine(commandLine);

    QCOMPARE(agent.configurationWindow().isVisible(), windowOpen);
    if (windowOpen) {
        // Open as the tray menu opens it: general settings read, the first profile shown.
        QCOMPARE(agent.configurationWindow().form().tabMain->currentIndex(), 0);
        QCOMPARE(agent.configurationWindow().form().cboxProfileName->count(), 2);
        QCOMPARE(agent.configurationWindow().form().cboxProfileName->currentText(), QStringLiteral("first"));
    }
    QVERIFY(answerer.boxes().isEmpty());
}

void tst_Startup::closingTheWindowOnlyHidesIt()
{
    writeProfiles({{"only", false}});
    Vigitray agent;
    agent.configurationWindow().showAndReadConfig();
    QVERIFY(agent.configurationWindow().isVisible());
    // close() returns false because the window turns the close event down, yet it is hidden
    // afterwards. The program lives on in the tray, and the menu action below can show the same
    // window again.
    QVERIFY(!agent.configurationWindow().close());
    QVERIFY(!agent.configurationWindow().isVisible());
    QVERIFY(agent.systemTrayIcon().isVisible());
    agent.configurationWindow().form().actionConfig->trigger();
    QVERIFY(agent.configurationWindow().isVisible());
}

void tst_Startup::olderLayoutIsConverted()
{
    {
        // The older layout has its keys at the top level, with no NagiosServers array. The inner
        // block ends the object's life, and so writes the values, before the agent reads them.
        QSettings s = store();
        s.setValue(QStringLiteral("ServerAddress"), QStringLiteral("nagios.old.lan"));
        s.setValue(QStringLiteral("HTTPPort"), QStringLiteral("8080"));
        s.setValue(QStringLiteral("RequestPeriod"), 600);
        // Split at the bars, "a|b||b|c" gives a, b, an empty part, b and c; the empty part and the
        // second b are dropped, leaving a, b, c.
        s.setValue(QStringLiteral("HostsList"), QStringLiteral("a|b||b|c"));
        // Services are not reduced like hosts: the second HTTP stays, so three entries are
        // expected.
        s.setValue(QStringLiteral("ServicesList"), QStringLiteral("HTTP|Disk|HTTP"));
        s.setValue(QStringLiteral("DisableAutoUpdate"), true);
        s.setValue(QStringLiteral("NumMenuOnLMK"), 2);
        s.setValue(QStringLiteral("DisableLocalization"), true);
    }
    ModalAnswerer answerer;
    Vigitray agent;
    QVERIFY(answerer.boxes().isEmpty());
    QCOMPARE(agent.serverSessions().size(), 1);
    const ServerConfig &c = agent.serverSessions().first()->config();
    // The older layout has no profile name, so one is made from the server address.
    QCOMPARE(c.ProfileName, QStringLiteral("Server <nagios.old.lan>"));
    QCOMPARE(c.ServerPort, QStringLiteral("8080"));
    QCOMPARE(c.HostsList, (QStringList{"a", "b", "c"}));
    QCOMPARE(c.ServicesList, (QStringList{"HTTP", "Disk", "HTTP"}));
    QVERIFY(agent.serverSessions().first()->isRunning());

    QSettings s = store();
    // This key was not in the older settings; the conversion adds it with 1, while the values
    // given above are carried over.
    QCOMPARE(s.value(QStringLiteral("CommonSettings/AvoidOverlappingMessages")).toInt(), 1);
    QCOMPARE(s.value(QStringLiteral("CommonSettings/DisableAutoUpdate")).toBool(), true);
    QCOMPARE(s.value(QStringLiteral("CommonSettings/NumMenuOnLMK")).toInt(), 2);
    QCOMPARE(s.value(QStringLiteral("NagiosServers/size")).toInt(), 1);
    QCOMPARE(s.value(QStringLiteral("NagiosServers/1/ProfileName")).toString(), c.ProfileName);
    QCOMPARE(s.value(QStringLiteral("NagiosServers/1/HostsList")).toStringList(), (QStringList{"a", "b", "c"}));
    // The other top-level keys stay as they were.
    QCOMPARE(s.value(QStringLiteral("ServerAddress")).toString(), QStringLiteral("nagios.old.lan"));
    QVERIFY(agent.configurationWindow().form().rbSrvcsOnLMK->isChecked());
}

void tst_Startup::invalidOlderLayoutIsStoredDisabled()
{
    {
        QSettings s = store();
        s.setValue(QStringLiteral("ServerAddress"), QStringLiteral("nagios.old.lan"));
        // With both host states switched off no host could ever be reported, which makes the
        // converted profile invalid.
        s.setValue(QStringLiteral("UseHostDownStat"), false);
        s.setValue(QStringLiteral("UseHostUnreachStat"), false);
    }
    ModalAnswerer answerer;
    Vigitray agent;
    // The order counts: first what is wrong with the profile, then the message about the old
    // configuration as a whole.
    QCOMPARE(answerer.texts(),
             (QStringList{"Profile 'Server <nagios.old.lan>': Not specified no status for the host!",
                          "Old configuration is found but is incorrect. Please reconfigure programm."}));
    QCOMPARE(agent.serverSessions().size(), 1);
    // The profile is kept for the user to correct but switched off, both in memory and in the
    // store.
    QVERIFY(!agent.serverSessions().first()->config().ProfileEnabled);
    QCOMPARE(store().value(QStringLiteral("NagiosServers/1/ProfileEnabled")).toBool(), false);
}

void tst_Startup::deletingTheSecondOfThreeKeepsOrder()
{
    writeProfiles({{"first", false}, {"second", true}, {"third", false}});
    // Answers the question with Yes; deletion goes ahead only after that confirmation.
    ModalAnswerer answerer(QMessageBox::Yes);
    Vigitray agent;
    agent.configurationWindow().showAndReadConfig(QStringLiteral("second"));
    QCOMPARE(agent.configurationWindow().form().cboxProfileName->currentText(), QStringLiteral("second"));
    // The deleted profile is the running one, so its session must be stopped on the way; the
    // message has to be announced before the action is triggered.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^STOP session for \"second\"$")));
    agent.configurationWindow().form().actionDeleteProfile->trigger();
    QVERIFY2(answerer.boxes().size() == 1, qPrintable(answerer.texts().join(QLatin1Char('|'))));
    QCOMPARE(answerer.boxes().first().text,
             QStringLiteral("Really delete profile 'second'? This operation can't be undone."));

    QCOMPARE(ServerSession::activeSessionsCount, 0);
    QSettings s = store();
    // The entries close up: "third" moves from index 3 to 2, and the old entry 3 must be gone as
    // well, not merely left out by the smaller size.
    QCOMPARE(s.value(QStringLiteral("NagiosServers/size")).toInt(), 2);
    QCOMPARE(s.value(QStringLiteral("NagiosServers/1/ProfileName")).toString(), QStringLiteral("first"));
    QCOMPARE(s.value(QStringLiteral("NagiosServers/2/ProfileName")).toString(), QStringLiteral("third"));
    QVERIFY(!s.contains(QStringLiteral("NagiosServers/3/ProfileName")));
    QCOMPARE(agent.configurationWindow().form().cboxProfileName->count(), 2);
    QCOMPARE(agent.configurationWindow().form().cboxProfileName->currentText(), QStringLiteral("first"));
}

void tst_Startup::unreadableFileIsKept()
{
    const QString path = TestSupport::settingsFilePath();
    QDir().mkpath(QFileInfo(path).path());
    // The group header lacks its closing bracket, which QSettings reports as a format error. The
    // last line is there to show that content the program doesn't know survives in the copy.
    const QByteArray broken = "[CommonSettings\nDisableLocalization=false\nmine=precious\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(broken);
    }
    ModalAnswerer answerer;
    Vigitray agent;
    QVERIFY(!agent.failedToStart());
    // Only the first box is pinned down. The defaults that replace the file hold no profiles, so
    // the boxes of a first run may follow.
    QVERIFY(answerer.boxes().size() >= 1);
    const QString told = answerer.boxes().first().text;
    QVERIFY2(told.contains(path + QStringLiteral(".unreadable-")), qPrintable(told));

    // The part after "unreadable-" differs from run to run, so the copy is found by pattern;
    // exactly one must exist, equal to the original byte for byte.
    const QStringList copies = QDir(QFileInfo(path).path()).entryList({QStringLiteral("Vigitray.conf.unreadable-*")});
    QCOMPARE(copies.size(), 1);
    QFile copy(QFileInfo(path).path() + QLatin1Char('/') + copies.first());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), broken);
    QVERIFY(told.contains(copy.fileName()));
    // The defaults took its place.
    QCOMPARE(store().value(QStringLiteral("CommonSettings/AvoidOverlappingMessages")).toInt(), 1);
}

void tst_Startup::defaultsThatCannotBeReadEndTheProgram()
{
    // The store's folder is a file: nothing can be written there, not even defaults.
    const QString folder = QFileInfo(TestSupport::settingsFilePath()).path();
    // Creates the parent only, so that the folder's own name is free for the file that blocks it.
    QDir().mkpath(QFileInfo(folder).path());
    {
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    ModalAnswerer answerer;
    Vigitray agent;
    // The constructor doesn't end the process; it sets this state, and whoever constructs the
    // agent has to ask for it.
    QVERIFY(agent.failedToStart());
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().title, QStringLiteral("Vigitray"));
    QCOMPARE(answerer.boxes().first().text, QStringLiteral("Default configuration is created but can't be read."));
    QCOMPARE(answerer.boxes().first().icon, QMessageBox::Critical);
    QVERIFY(!agent.systemTrayIcon().isVisible());
    // init() clears a folder, not a file of that name, so the blocker has to be removed here or
    // later tests couldn't store anything.
    QFile::remove(folder);
}

void tst_Startup::invalidStoredProfileIsKeptButDoesNotPoll()
{
    writeProfiles({{"good", true}, {"bad", true}});
    {
        QSettings s = store();
        // Index 2 is "bad", the second profile written above. Its empty address makes it invalid
        // although it is enabled.
        s.setValue(QStringLiteral("NagiosServers/2/ServerAddress"), QString());
    }
    ModalAnswerer answerer;
    Vigitray agent;
    QCOMPARE(answerer.texts(), QStringList{"Profile 'bad': No server address of Nagios found."});
    QCOMPARE(answerer.boxes().first().title, QStringLiteral("Vigitray: configuration error"));
    // The invalid profile keeps its place in the list, so indexes still match the store;
    // ConfigValid marks it, and the good one polls regardless.
    QCOMPARE(agent.serverSessions().size(), 2);
    QVERIFY(agent.serverSessions().at(0)->isRunning());
    QVERIFY(!agent.serverSessions().at(1)->isRunning());
    QVERIFY(!agent.serverSessions().at(1)->config().ConfigValid);
}

VIGITRAY_TEST_MAIN(tst_Startup)
#include "tst_Startup.moc"
