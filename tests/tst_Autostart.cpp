// Start at login: the XDG autostart entry on its own (where it goes, what it
// says, when the desktop honours it), and the check box on the General page
// driven as a user drives it, in a home directory of the test's own.
#include "AutostartEntry.h"
#include "ConfigTestHelpers.h"
#include "KeyringSandbox.h"
#include "ModalAnswerer.h"
#include "TestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

using namespace ConfigTest;

namespace {

QString home()
{
    return TestSupport::isolateHome();
}

// Spelled out by hand instead of asking AutostartEntry, so the tests compare its answer with an
// independent path. It holds while XDG_CONFIG_HOME is unset or names .config in the test's home.
QString homeEntryPath()
{
    return home() + QStringLiteral("/.config/autostart/vigitray.desktop");
}

// Makes missing folders first and replaces whatever the file held. The result of mkpath is not
// looked at: if the folder can't be made, the open fails and the caller gets false.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// A missing file and an empty one both give an empty array, so a test that must tell them apart
// also checks that the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file and folder under the home directory with a digest of its
// contents, except the program's own settings folder, which OK rewrites.
QMap<QString, QByteArray> homeSnapshot()
{
    QMap<QString, QByteArray> snapshot;
    const QString settingsFolder = QFileInfo(TestSupport::settingsFilePath()).path();
    // Hidden is needed because everything of interest lies under .config; without it the walk
    // would skip that folder and two snapshots would match whatever changed inside.
    QDirIterator it(home(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(settingsFolder))
            continue;
        // Folders are recorded too, under a fixed word, so a folder added or removed shows up even
        // when it is empty. A SHA-256 digest is 32 bytes long and can't be mistaken for the word.
        snapshot.insert(path, it.fileInfo().isDir()
                                  ? QByteArray("folder")
                                  : QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256));
    }
    return snapshot;
}

// Opens the configuration window, sets "Start at login" with a click if it
// is not as wanted, and presses OK.
void setStartAtLogin(Vigitray &agent, bool wanted)
{
    // Opening the window comes first, since the comparison below needs the state as it is now. A
    // click only toggles, so clicking without comparing would switch off a box that is already as
    // wanted.
    agent.configurationWindow().showAndReadConfig();
    if (agent.configurationWindow().form().cbStartAtLogin->isChecked() != wanted)
        click(agent.configurationWindow().form().cbStartAtLogin);
    // A failed check in this helper marks the test as failed but returns only from the helper; the
    // calling test runs on.
    QCOMPARE(agent.configurationWindow().form().cbStartAtLogin->isChecked(), wanted);
    click(agent.configurationWindow().form().btnOk);
    QVERIFY(!agent.configurationWindow().isVisible());
}

} // namespace

// Qt Test runs initTestCase() once, then init() and cleanup() around each test, and around each
// row where a _data() function supplies rows. The tests share the home directory and
// XDG_CONFIG_HOME, which is why both are put back between them.
class tst_Autostart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void filePath_data();
    void filePath();
    void execArgument_data();
    void execArgument();
    void entryStarts_data();
    void entryStarts();
    void entryPassesTheDesktopValidator();

    void tickingWritesTheEntryAndNothingElse();
    void untickingRemovesTheEntry();
    void cancelLeavesTheEntryAlone();
    void boxShowsWhatIsOnDisk_data();
    void boxShowsWhatIsOnDisk();
    void followsXdgConfigHome();
    void failureIsReportedAndTheBoxShowsTheTruth();

private:
    // The value found at the start, set again by init() and cleanup() because filePath() and
    // followsXdgConfigHome() change the variable.
    QByteArray savedXdgConfigHome;
};

void tst_Autostart::initTestCase()
{
    KeyringSandbox::useDeadBus();
    savedXdgConfigHome = qgetenv("XDG_CONFIG_HOME");
    // Stops the run unless the configuration folder lies under the test's home: when
    // initTestCase() fails, no test runs, and so nothing is ticked or written elsewhere. The
    // variable holds bytes, hence encodeName() for the comparison.
    QVERIFY(savedXdgConfigHome.startsWith(QFile::encodeName(home())));
}

void tst_Autostart::init()
{
    qputenv("XDG_CONFIG_HOME", savedXdgConfigHome);
    QDir(QFileInfo(TestSupport::settingsFilePath()).path()).removeRecursively();
    // Either a folder or a plain file may be left at this path, the file by
    // failureIsReportedAndTheBoxShowsTheTruth(). removeRecursively() clears only the folder and
    // QFile::remove() only the file, so both are called.
    QDir(home() + QStringLiteral("/.config/autostart")).removeRecursively();
    QFile::remove(home() + QStringLiteral("/.config/autostart"));
    writeStore({loopbackProfile(QStringLiteral("first"))});
}

void tst_Autostart::cleanup()
{
    // Runs after a failed test as well, so the variable does not go on naming a temporary folder
    // that is already deleted.
    qputenv("XDG_CONFIG_HOME", savedXdgConfigHome);
    // Each agent is a local of its test and is destroyed before this point, so a count above zero
    // means that a session outlived its agent.
    QCOMPARE(ServerSession::activeSessionsCount, 0);
}

void tst_Autostart::filePath_data()
{
    QTest::addColumn<QByteArray>("xdgConfigHome");
    QTest::addColumn<QString>("expected");

    const QString inHome = homeEntryPath();
    // A null array stands for "no variable at all"; filePath() tells it by isNull() and unsets the
    // variable instead of setting it to an empty value.
    QTest::newRow("unset") << QByteArray() << inHome;
    QTest::newRow("absolute") << QByteArray("/srv/cfg") << QStringLiteral("/srv/cfg/autostart/vigitray.desktop");
    // The doubled slash collapses, "." drops out and "x/.." cancels itself, which leaves /srv/cfg.
    QTest::newRow("absolute, untidy") << QByteArray("/srv//cfg/./x/../") << QStringLiteral("/srv/cfg/autostart/vigitray.desktop");
    // A relative value is invalid by the XDG base directory rules and ignored.
    QTest::newRow("relative") << QByteArray("cfg") << inHome;
    // Must fall back to the home directory, not be resolved against the current directory.
    QTest::newRow("relative climbing") << QByteArray("../../etc") << inHome;
}

void tst_Autostart::filePath()
{
    QFETCH(QByteArray, xdgConfigHome);
    QFETCH(QString, expected);

    if (xdgConfigHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", xdgConfigHome);
    QCOMPARE(AutostartEntry::filePath(), expected);
}

void tst_Autostart::execArgument_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");

    // What the entry's file holds, written out: the quoting rules of the Exec
    // key first, then the escapes of a string value on top.
    QTest::newRow("plain") << QStringLiteral("/usr/bin/vigitray") << QStringLiteral("/usr/bin/vigitray");
    // A blank only needs the quotes around the whole path; nothing inside is escaped.
    QTest::newRow("blank") << QStringLiteral("/opt/My Apps/vigitray") << QStringLiteral("\"/opt/My Apps/vigitray\"");
    // Two layers at work: quoting turns $ into \$, then the string escape doubles that backslash,
    // so the file holds \\$. The C++ literal doubles each backslash once more.
    QTest::newRow("dollar") << QStringLiteral("/opt/a$HOME/vigitray") << QStringLiteral("\"/opt/a\\\\$HOME/vigitray\"");
    QTest::newRow("double quote") << QStringLiteral("/opt/a\"b/vigitray") << QStringLiteral("\"/opt/a\\\\\"b/vigitray\"");
    QTest::newRow("backquote") << QStringLiteral("/opt/a`id`/vigitray") << QStringLiteral("\"/opt/a\\\\`id\\\\`/vigitray\"");
    // One backslash becomes two by quoting and four by the string escape.
    QTest::newRow("backslash") << QStringLiteral("/opt/a\\b/vigitray") << QStringLiteral("\"/opt/a\\\\\\\\b/vigitray\"");
    QTest::newRow("semicolon") << QStringLiteral("/opt/a;rm/vigitray") << QStringLiteral("\"/opt/a;rm/vigitray\"");
    QTest::newRow("single quote") << QStringLiteral("/opt/it's/vigitray") << QStringLiteral("\"/opt/it's/vigitray\"");
    // A percent sign starts a field code in Exec, so it is doubled. It does not call for quotes by
    // itself.
    QTest::newRow("percent") << QStringLiteral("/opt/100%u/vigitray") << QStringLiteral("/opt/100%%u/vigitray");
    // The break is written as the two characters \n. Left raw, it would end the line and
    // "Exec=x/vigitray" would become a second Exec key.
    QTest::newRow("line break") << QStringLiteral("/opt/a\nExec=x/vigitray") << QStringLiteral("\"/opt/a\\nExec=x/vigitray\"");
    QTest::newRow("non-ASCII") << QStringLiteral("/opt/Программы/vigitray") << QStringLiteral("/opt/Программы/vigitray");
}

void tst_Autostart::execArgument()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);

    QCOMPARE(AutostartEntry::execArgument(program), exec);
    // And the entry stays one Exec line, whatever the path holds.
    const QList<QByteArray> lines = AutostartEntry::contents(program).split('\n');
    // Only the start of a line counts: in the "line break" row the text Exec= appears twice, but
    // the second is inside the value.
    QCOMPARE(std::count_if(lines.cbegin(), lines.cend(), [](const QByteArray &line) { return line.startsWith("Exec="); }),
             1);
    // Checks the whole line as UTF-8 bytes, which is what the "non-ASCII" row depends on; the
    // count above says nothing about the value.
    QVERIFY(lines.contains("Exec=" + exec.toUtf8()));
}

void tst_Autostart::entryStarts_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("starts");

    // Ends with a line break, so a key appended to it lands on a line of its own in the [Desktop
    // Entry] group.
    const QByteArray head = "[Desktop Entry]\nType=Application\nName=Vigitray\nExec=vigitray\n";
    QTest::newRow("ours") << AutostartEntry::contents(QStringLiteral("/usr/bin/vigitray")) << true;
    QTest::newRow("plain") << head << true;
    QTest::newRow("hidden") << head + "Hidden=true\n" << false;
    QTest::newRow("hidden, blanks around =") << head + "Hidden = true\n" << false;
    QTest::newRow("not hidden") << head + "Hidden=false\n" << true;
    QTest::newRow("switched off in GNOME") << head + "X-GNOME-Autostart-enabled=false\n" << false;
    QTest::newRow("switched on in GNOME") << head + "X-GNOME-Autostart-enabled=true\n" << true;
    // The new header ends the main group, so this Hidden belongs to the action and must not switch
    // off the entry. The next row is the reverse: the main group counts even when it is not the
    // first.
    QTest::newRow("hidden in another group") << head + "[Desktop Action x]\nHidden=true\n" << true;
    QTest::newRow("hidden after another group")
        << QByteArray("[Other]\nName=x\n[Desktop Entry]\nExec=vigitray\nHidden=true\n") << false;
}

void tst_Autostart::entryStarts()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, starts);

    QCOMPARE(AutostartEntry::entryStarts(entry), starts);
    // The same bytes are judged again from disk, so isEnabled() must look in the right file and
    // reach the same verdict as entryStarts().
    QVERIFY(writeFile(homeEntryPath(), entry));
    QCOMPARE(AutostartEntry::isEnabled(), starts);
}

void tst_Autostart::entryPassesTheDesktopValidator()
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // A missing validator fails the test; it is not skipped.
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate not found (package desktop-file-utils)");
    QTemporaryDir dir;
    // The second path holds a blank, a dollar sign, a backslash and a double quote, so quoting and
    // both layers of escapes go through the validator together.
    for (const QString &program : {QStringLiteral("/usr/bin/vigitray"), QStringLiteral("/opt/My $Apps/a\\b\"c/vigitray")}) {
        const QString path = dir.filePath(QStringLiteral("vigitray.desktop"));
        QVERIFY(writeFile(path, AutostartEntry::contents(program)));
        QProcess process;
        process.start(validator, {path});
        QVERIFY(process.waitForFinished(30000));
        const QByteArray output = process.readAllStandardOutput() + process.readAllStandardError();
        // Any output counts as a failure, even with exit code 0, so mere warnings are caught too.
        QVERIFY2(process.exitCode() == 0 && output.trimmed().isEmpty(), output.constData());
    }
}

void tst_Autostart::tickingWritesTheEntryAndNothingElse()
{
    // Declared before the agent and so destroyed after it, which keeps it in place while the agent
    // shuts down.
    ModalAnswerer answerer;
    Vigitray agent;
    agent.configurationWindow().showAndReadConfig();
    QVERIFY(!agent.configurationWindow().form().cbStartAtLogin->isChecked());
    agent.configurationWindow().hide();
    // Taken after the window has been opened and hidden once, so anything the first opening may
    // leave on disk is in both snapshots.
    const QMap<QString, QByteArray> before = homeSnapshot();

    setStartAtLogin(agent, true);
    QCOMPARE(readFile(homeEntryPath()), AutostartEntry::contents(QCoreApplication::applicationFilePath()));

    QMap<QString, QByteArray> after = homeSnapshot();
    // remove() returns how many keys it took out, so this also proves that the entry was in the
    // snapshot.
    QVERIFY(after.remove(homeEntryPath()) == 1);
    // The autostart folder is made when there is none.
    after.remove(QFileInfo(homeEntryPath()).path());
    QCOMPARE(after, before);

    agent.configurationWindow().showAndReadConfig();
    QVERIFY(agent.configurationWindow().form().cbStartAtLogin->isChecked());
    QVERIFY(answerer.boxes().isEmpty());
}

void tst_Autostart::untickingRemovesTheEntry()
{
    ModalAnswerer answerer;
    Vigitray agent;
    setStartAtLogin(agent, true);
    QVERIFY(QFileInfo::exists(homeEntryPath()));
    const QMap<QString, QByteArray> before = homeSnapshot();

    setStartAtLogin(agent, false);
    QVERIFY(!QFileInfo::exists(homeEntryPath()));
    QMap<QString, QByteArray> after = homeSnapshot();
    // Puts the removed entry back into the later snapshot. The two then match only if nothing else
    // went with it: the autostart folder itself has to stay.
    after.insert(homeEntryPath(), before.value(homeEntryPath()));
    QCOMPARE(after, before);

    agent.configurationWindow().showAndReadConfig();
    QVERIFY(!agent.configurationWindow().form().cbStartAtLogin->isChecked());
    QVERIFY(answerer.boxes().isEmpty());
}

void tst_Autostart::cancelLeavesTheEntryAlone()
{
    ModalAnswerer answerer;
    Vigitray agent;
    // Covers both directions: first a tick is cancelled with no entry on disk, then an untick with
    // one. The order matters, as the second pass leaves the entry behind.
    for (const bool present : {false, true}) {
        if (present)
            setStartAtLogin(agent, true);
        agent.configurationWindow().showAndReadConfig();
        click(agent.configurationWindow().form().cbStartAtLogin);
        click(agent.configurationWindow().form().btnCancel);
        QCOMPARE(QFileInfo::exists(homeEntryPath()), present);
        // Opened again to see that the cancelled click is forgotten and the box follows the disk.
        agent.configurationWindow().showAndReadConfig();
        QCOMPARE(agent.configurationWindow().form().cbStartAtLogin->isChecked(), present);
        agent.configurationWindow().hide();
    }
}

void tst_Autostart::boxShowsWhatIsOnDisk_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("ticked");

    QTest::newRow("none") << QByteArray() << false;
    // Differs from what the program would write, yet it starts at login, so the box is ticked. The
    // byte comparison after OK shows that it is not rewritten in the program's own form.
    QTest::newRow("someone else's") << QByteArray("[Desktop Entry]\nType=Application\nExec=/usr/bin/vigitray\n") << true;
    QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nType=Application\nExec=vigitray\nHidden=true\n") << false;
}

void tst_Autostart::boxShowsWhatIsOnDisk()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, ticked);

    ModalAnswerer answerer;
    Vigitray agent;
    // Written while the program runs: the window shows the file of the moment it opens.
    if (!entry.isEmpty())
        QVERIFY(writeFile(homeEntryPath(), entry));
    agent.configurationWindow().showAndReadConfig();
    QCOMPARE(agent.configurationWindow().form().cbStartAtLogin->isChecked(), ticked);

    // OK with the box as shown leaves the file as it was.
    click(agent.configurationWindow().form().btnOk);
    // Needed beside the comparison of contents, which would also pass in the "none" row if OK had
    // created an empty file.
    QCOMPARE(QFileInfo::exists(homeEntryPath()), !entry.isEmpty());
    QCOMPARE(readFile(homeEntryPath()), entry);

    // Ticking a hidden entry makes it start again.
    if (!ticked) {
        setStartAtLogin(agent, true);
        QVERIFY(AutostartEntry::isEnabled());
    }
}

void tst_Autostart::followsXdgConfigHome()
{
    QTemporaryDir elsewhere;
    // Set before the agent is made, so the agent has this value from its start. The folder is
    // declared earlier still and outlives the agent.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(elsewhere.path()));
    const QString entry = elsewhere.filePath(QStringLiteral("autostart/vigitray.desktop"));

    ModalAnswerer answerer;
    Vigitray agent;
    setStartAtLogin(agent, true);
    QVERIFY(QFileInfo::exists(entry));
    QVERIFY(!QFileInfo::exists(homeEntryPath()));

    // Removal has to follow the variable as well, not just writing.
    setStartAtLogin(agent, false);
    QVERIFY(!QFileInfo::exists(entry));
}

void tst_Autostart::failureIsReportedAndTheBoxShowsTheTruth()
{
    // A file where the autostart folder should be: nothing can be written
    // there, not even by root.
    QVERIFY(writeFile(home() + QStringLiteral("/.config/autostart"), "not a folder"));

    ModalAnswerer answerer;
    Vigitray agent;
    agent.configurationWindow().showAndReadConfig();
    // The box starts unticked, as no entry can exist below a plain file, so this click asks for
    // one to be written.
    click(agent.configurationWindow().form().cbStartAtLogin);
    click(agent.configurationWindow().form().btnOk);

    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().title, QStringLiteral("Vigitray: warning"));
    QCOMPARE(answerer.boxes().first().text,
             QStringLiteral("Start at login could not be changed:\nCan't create the folder %1.")
                 .arg(home() + QStringLiteral("/.config/autostart")));
    // The click had ticked the box; after the failure it must be unticked again, since there is no
    // entry.
    QVERIFY(!agent.configurationWindow().form().cbStartAtLogin->isChecked());
    // The file in the way must survive: the program may not delete it to make room for the folder.
    QCOMPARE(readFile(home() + QStringLiteral("/.config/autostart")), QByteArray("not a folder"));
}

VIGITRAY_TEST_MAIN(tst_Autostart)
#include "tst_Autostart.moc"
