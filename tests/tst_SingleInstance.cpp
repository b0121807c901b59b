// One running instance per user and settings file: the guard itself in this
// process, then the real program started twice with the same HOME, and again
// after the first was killed with SIGKILL. And a plain start, as root on a
// console gets it, prints nothing.
#include "ConfigTestHelpers.h"
#include "SingleInstance.h"
#include "TestMain.h"
#include "XSession.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <future>
#include <pwd.h>
#include <unistd.h>

#ifndef VIGITRAY_BINARY
#error "VIGITRAY_BINARY must name the program under test"
#endif

class tst_SingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void secondGuardHandsItsCommandOver_data();
    void secondGuardHandsItsCommandOver();
    void commandsWaitUntilTheProgramHasStarted();
    void anotherKeyIsAnotherInstance();
    void secondStartOpensTheFirstsWindowAndExits();
    void killedInstanceNeverBlocksTheNextStart();
    void plainStartPrintsNothing();

private:
    // A process of the program with this test's HOME and runtime directory.
    QProcess *startProgram();
    // The same on the X display in DISPLAY, without a runtime directory,
    // without a bus and with the program's own logging rules, as a start on a
    // console or in a chroot; the default runtime directory lies in `tmp`.
    QProcess *startPlainProgram(const QString &tmp);
    void waitForSocket();

    QTemporaryDir runtime;
    QList<QProcess *> processes;
    QHash<QProcess *, QByteArray> errors; // standard error of each, as it came
};

void tst_SingleInstance::initTestCase()
{
    QVERIFY(runtime.isValid());
    QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QVERIFY(QFileInfo::exists(QStringLiteral(VIGITRAY_BINARY)));

    // One disabled profile: the program starts without a question and polls nothing.
    ConfigTest::writeStore(QList<ServerConfig>{ConfigTest::loopbackProfile(QStringLiteral("Off"), false)});
}

void tst_SingleInstance::secondGuardHandsItsCommandOver_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("carriedOut");
    QTest::newRow("configure") << SingleInstance::configureCommand << true;
    QTest::newRow("unknown word") << QByteArray("quit") << false;
    QTest::newRow("empty line") << QByteArray() << false;
}

void tst_SingleInstance::secondGuardHandsItsCommandOver()
{
    QFETCH(QByteArray, command);
    QFETCH(bool, carriedOut);

    const QString key = QDir::homePath() + QStringLiteral("/guard.conf");
    SingleInstance first(key);
    QVERIFY(first.claim());
    QVERIFY(first.socketPath().startsWith(runtime.path() + QLatin1Char('/')));
    QSignalSpy commands(&first, &SingleInstance::commandReceived);
    first.deliverCommands();

    SingleInstance second(key);
    QVERIFY(!second.claim());
    QCOMPARE(second.socketPath(), first.socketPath());

    // The sender blocks until the answer; the running one answers from its
    // event loop, so the sender has a thread of its own.
    std::future<bool> answered = std::async(std::launch::async, [&key, &command] {
        SingleInstance sender(key);
        return sender.sendCommand(command, 5000);
    });
    QTRY_VERIFY(answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    QCOMPARE(answered.get(), carriedOut);
    QCOMPARE(commands.size(), carriedOut ? 1 : 0);
    if (carriedOut)
        QCOMPARE(commands.first().first().toByteArray(), command);
}

// A second start while the first is still starting (waiting for the keyring,
// say) is answered at once; the window opens once the program is up, once
// however often it was asked for meanwhile.
void tst_SingleInstance::commandsWaitUntilTheProgramHasStarted()
{
    const QString key = QDir::homePath() + QStringLiteral("/starting.conf");
    SingleInstance first(key);
    QVERIFY(first.claim());
    QSignalSpy commands(&first, &SingleInstance::commandReceived);

    for (int i = 0; i < 2; ++i) {
        std::future<bool> answered = std::async(std::launch::async, [&key] {
            SingleInstance sender(key);
            return sender.sendCommand(SingleInstance::configureCommand, 5000);
        });
        QTRY_VERIFY(answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        QVERIFY(answered.get());
    }
    QCoreApplication::processEvents();
    QCOMPARE(commands.size(), 0);

    first.deliverCommands();
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().first().toByteArray(), SingleInstance::configureCommand);
}

void tst_SingleInstance::anotherKeyIsAnotherInstance()
{
    SingleInstance first(QDir::homePath() + QStringLiteral("/a.conf"));
    SingleInstance other(QDir::homePath() + QStringLiteral("/b.conf"));
    QVERIFY(first.claim());
    QVERIFY(other.claim());
    QVERIFY(first.socketPath() != other.socketPath());
}

QProcess *tst_SingleInstance::startPlainProgram(const QString &tmp)
{
    auto *process = new QProcess(this);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    environment.insert(QStringLiteral("TMPDIR"), tmp);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    process->setProcessEnvironment(environment);
    connect(process, &QProcess::readyReadStandardError, this,
            [this, process] { errors[process] += process->readAllStandardError(); });
    process->start(QStringLiteral(VIGITRAY_BINARY), {});
    processes << process;
    return process;
}

QProcess *tst_SingleInstance::startProgram()
{
    auto *process = new QProcess(this);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;vigitray.instance.debug=true"));
    process->setProcessEnvironment(environment);
    connect(process, &QProcess::readyReadStandardError, this,
            [this, process] { errors[process] += process->readAllStandardError(); });
    process->start(QStringLiteral(VIGITRAY_BINARY), {});
    processes << process;
    return process;
}

void tst_SingleInstance::waitForSocket()
{
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(runtime.path()).entryList({QStringLiteral("vigitray-*.socket")}, QDir::System).isEmpty(),
                             20000);
}

void tst_SingleInstance::secondStartOpensTheFirstsWindowAndExits()
{
    QProcess *first = startProgram();
    QVERIFY(first->waitForStarted());
    waitForSocket();

    QProcess *second = startProgram();
    QVERIFY(second->waitForFinished(30000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    const QList<QByteArray> lines = (errors[second] + second->readAllStandardError()).trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains("already running"), lines.first().constData());

    // The first one is still there and was asked to open its window.
    QCOMPARE(first->state(), QProcess::Running);
    QTRY_VERIFY_WITH_TIMEOUT(errors[first].contains("Command from another start: \"configure\""), 10000);
    first->terminate();
    QVERIFY(first->waitForFinished(10000));
}

void tst_SingleInstance::killedInstanceNeverBlocksTheNextStart()
{
    QProcess *first = startProgram();
    QVERIFY(first->waitForStarted());
    waitForSocket();
    ::kill(pid_t(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(10000));
    // Its lock and socket are left behind, as after a crash.
    QVERIFY(!QDir(runtime.path()).entryList({QStringLiteral("vigitray-*.lock")}, QDir::Files | QDir::Hidden).isEmpty());

    QProcess *next = startProgram();
    QVERIFY(next->waitForStarted());
    // The lock names its owner's process on its first line: now the new one.
    const QString lock = runtime.path() + QLatin1Char('/')
        + QDir(runtime.path()).entryList({QStringLiteral("vigitray-*.lock")}, QDir::Files | QDir::Hidden).first();
    const auto lockOwner = [&lock] {
        QFile file(lock);
        return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toLongLong() : 0;
    };
    QTRY_COMPARE_WITH_TIMEOUT(lockOwner(), next->processId(), 20000);
    // Still running after a second start has come and gone: it is the instance now.
    QProcess *probe = startProgram();
    QVERIFY(probe->waitForFinished(30000));
    QCOMPARE(probe->exitCode(), 0);
    QCOMPARE(next->state(), QProcess::Running);
    QTRY_VERIFY_WITH_TIMEOUT(errors[next].contains("Command from another start"), 10000);
    next->terminate();
    QVERIFY(next->waitForFinished(10000));
}

// Without XDG_RUNTIME_DIR the program keeps its socket in a private runtime
// directory of the user's under the temporary directory, as the toolkit
// would, and nothing reaches standard error: neither the toolkit's warning
// about the missing variable nor the program's debug lines.
void tst_SingleInstance::plainStartPrintsNothing()
{
    // A real X server with a tray: what the toolkit says on a screen without
    // one (offscreen) is not the program's start.
    XSession desktop;
    QString error;
    QVERIFY2(desktop.start(&error), qPrintable(error));
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString runtimeDir = tmp.path() + QStringLiteral("/runtime-") + QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
    QProcess *first = startPlainProgram(tmp.path());
    QVERIFY(first->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(
        !QDir(runtimeDir).entryList({QStringLiteral("vigitray-*.socket")}, QDir::System).isEmpty(), 60000);
    QCOMPARE(QFileInfo(runtimeDir).permissions() & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                 | QFile::ExeUser);

    // Once the first has answered a second start, it has started completely.
    QProcess *second = startPlainProgram(tmp.path());
    QVERIFY(second->waitForFinished(60000));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
    first->terminate();
    QVERIFY(first->waitForFinished(10000));
    QCOMPARE(QString::fromLocal8Bit(errors[first] + first->readAllStandardError()), QString());
    // The second says what it did, and no more.
    QCOMPARE(QString::fromLocal8Bit(errors[second] + second->readAllStandardError()),
             QStringLiteral("Vigitray is already running; its configuration window has been opened.\n"));
}

VIGITRAY_TEST_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
