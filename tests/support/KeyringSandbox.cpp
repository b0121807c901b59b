/*
 * Runs a private dbus-daemon and a gnome-keyring-daemon as child processes and points this process
 * at them through its environment. start() goes strictly in order: bus, bus socket, keyring,
 * Secret Service name, and only then the environment variable. The suspend, resume and kill
 * methods act on the keyring alone, and stop() ends both children. A failed start() leaves what it
 * had launched running until stop() or the destructor.
 */
#include "KeyringSandbox.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <signal.h>

namespace {

// Works on a copy, so this process keeps its own display variables. With an empty address the
// child inherits the bus address that is set already, which is the case for the bus daemon itself.
QProcessEnvironment childEnvironment(const QString &busAddress)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without a display the keyring never asks for a password in a window.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!busAddress.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    return env;
}

} // namespace

KeyringSandbox::~KeyringSandbox()
{
    stop();
}

// The error pointer is written without a check, so callers must pass a valid one.
bool KeyringSandbox::start(QString *error)
{
    if (!dir.isValid()) {
        *error = QStringLiteral("no temporary directory");
        return false;
    }
    const QString dbusDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    const QString keyringDaemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (dbusDaemon.isEmpty() || keyringDaemon.isEmpty()) {
        *error = QStringLiteral("dbus-daemon or gnome-keyring-daemon is not installed");
        return false;
    }

    // The socket lies in the temporary directory, so each sandbox object has a bus of its own.
    address = QStringLiteral("unix:path=") + dir.path() + QStringLiteral("/bus");
    // A bus without service directories: nothing is started on demand, so a
    // killed keyring stays gone instead of coming back locked.
    const QString config = dir.path() + QStringLiteral("/bus.conf");
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("cannot write the bus configuration");
            return false;
        }
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>" + address.toUtf8() + "</listen>"
                   "<auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n");
    }
    bus.setProcessEnvironment(childEnvironment(QString()));
    // With "--nofork" the daemon stays the direct child that QProcess knows, so stop() signals the
    // right process.
    bus.start(dbusDaemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                           QStringLiteral("--nopidfile")});
    if (!bus.waitForStarted(5000)) {
        *error = QStringLiteral("dbus-daemon did not start: ") + bus.errorString();
        return false;
    }
    // Generous: a loaded machine starts a bus many times slower than an idle one.
    const QDeadlineTimer busDeadline(60000);
    // waitForStarted() only tells that the program runs; clients can connect once the socket file
    // is there. It is looked for every 20 ms, for up to 60 seconds.
    while (!QFile::exists(dir.path() + QStringLiteral("/bus"))) {
        if (busDeadline.hasExpired() || bus.state() != QProcess::Running) {
            *error = QStringLiteral("dbus-daemon did not open its socket: ") + QString::fromLocal8Bit(bus.readAllStandardError());
            return false;
        }
        QThread::msleep(20);
    }

    keyring.setProcessEnvironment(childEnvironment(address));
    keyring.setProcessChannelMode(QProcess::MergedChannels);
    keyring.start(keyringDaemon, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                  QStringLiteral("--components=secrets")});
    if (!keyring.waitForStarted(5000)) {
        *error = QStringLiteral("gnome-keyring-daemon did not start: ") + keyring.errorString();
        return false;
    }
    // With "--unlock" the daemon reads the keyring password from standard input up to its end. The
    // bytes are flushed first, and closing the channel then marks that end; without it the daemon
    // would go on waiting.
    keyring.write("vigitray-test-keyring");
    keyring.waitForBytesWritten(3000);
    keyring.closeWriteChannel();

    // The daemon is ready once it owns the Secret Service name on the bus.
    const QString dbusSend = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (keyring.state() != QProcess::Running) {
            *error = QStringLiteral("gnome-keyring-daemon exited: ") + QString::fromLocal8Bit(keyring.readAll());
            return false;
        }
        QProcess probe;
        probe.setProcessEnvironment(childEnvironment(address));
        // The question goes to the bus itself, not to the keyring, so it gets an answer even
        // before the name is registered. The reply is printed as "boolean true" once the name has
        // an owner.
        probe.start(dbusSend, {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                               QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                               QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                               QStringLiteral("string:org.freedesktop.secrets")});
        probe.waitForFinished(3000);
        if (probe.readAllStandardOutput().contains("boolean true")) {
            // Set only on success, so a failed start leaves this process on its former bus. A
            // session bus connection opened earlier keeps its old address, so start() belongs
            // before the first use of the credential store.
            qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLocal8Bit());
            return true;
        }
        QThread::msleep(100);
    }
    *error = QStringLiteral("the keyring never registered org.freedesktop.secrets on the private bus: ")
        + QString::fromLocal8Bit(keyring.readAll());
    return false;
}

// Sends a continue signal first, which changes nothing for a daemon that is not suspended. Waiting
// for the end brings the state to NotRunning, so a second call does nothing.
void KeyringSandbox::killKeyring()
{
    resumeKeyring();
    if (keyring.state() != QProcess::NotRunning) {
        keyring.kill();
        keyring.waitForFinished(5000);
    }
}

void KeyringSandbox::suspendKeyring()
{
    // The state check matters: without a process processId() is 0, and kill() with pid 0 signals
    // the whole process group, which would freeze the test itself. A stopped process still counts
    // as Running, so resumeKeyring() gets past the same check.
    if (keyring.state() == QProcess::Running)
        ::kill(pid_t(keyring.processId()), SIGSTOP);
}

void KeyringSandbox::resumeKeyring()
{
    if (keyring.state() == QProcess::Running)
        ::kill(pid_t(keyring.processId()), SIGCONT);
}

// The keyring goes first, while its bus is still up. The bus gets 3 seconds to end by itself
// before it is killed. Both steps skip a process that is not running, so calling this again from
// the destructor is fine.
void KeyringSandbox::stop()
{
    killKeyring();
    if (bus.state() != QProcess::NotRunning) {
        bus.terminate();
        if (!bus.waitForFinished(3000)) {
            bus.kill();
            bus.waitForFinished(3000);
        }
    }
}

// Changes only the environment variable; a running sandbox and its busAddress() stay as they are.
// The socket path does not exist, so a new connection fails at once instead of hanging as with
// suspendKeyring().
void KeyringSandbox::useDeadBus()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vigitray-no-bus");
}
