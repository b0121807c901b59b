/*
 * Starts a throwaway PulseAudio server on a socket in its own temporary directory and waits until
 * a client can list its null sink. Only then does it set PULSE_SERVER for this process, so sound
 * code that connects later reaches this server. stop() asks the server to end, then kills it if it
 * does not.
 */
#include "PulseSandbox.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

PulseSandbox::~PulseSandbox()
{
    stop();
}

bool PulseSandbox::start(QString *error)
{
    if (!dir.isValid()) {
        *error = QStringLiteral("no temporary directory for PulseAudio");
        return false;
    }
    const QString socket = dir.path() + QStringLiteral("/native");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    // No session bus and no X: the server must not try to start either.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("PULSE_SERVER"));
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::MergedChannels);
    // A test that crashes takes its sound server with it.
    server.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    server.start(QStringLiteral("pulseaudio"),
                 {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                  QStringLiteral("--load=module-null-sink sink_name=nullsink"),
                  QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket});
    if (!server.waitForStarted(10000)) {
        *error = QStringLiteral("pulseaudio did not start: ") + server.errorString();
        return false;
    }

    address = QStringLiteral("unix:") + socket;
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (server.state() != QProcess::Running) {
            *error = QStringLiteral("pulseaudio ended: ") + QString::fromLocal8Bit(server.readAll());
            return false;
        }
        // The socket file alone does not prove that the server answers, so pactl has to list the
        // sink as well.
        if (QFileInfo::exists(socket)) {
            QProcess probe;
            QProcessEnvironment probeEnv = QProcessEnvironment::systemEnvironment();
            probeEnv.insert(QStringLiteral("PULSE_SERVER"), address);
            probe.setProcessEnvironment(probeEnv);
            probe.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
            if (probe.waitForFinished(5000) && probe.exitCode() == 0
                && probe.readAllStandardOutput().contains("nullsink")) {
                // Stays set after stop(); a failed start never gets here and leaves the variable
                // alone.
                qputenv("PULSE_SERVER", address.toLocal8Bit());
                return true;
            }
        }
        QThread::msleep(100);
    }
    *error = QStringLiteral("pulseaudio did not offer its null sink in time: ") + QString::fromLocal8Bit(server.readAll());
    stop();
    return false;
}

void PulseSandbox::stop()
{
    // Makes a second call, or one without a start, do nothing.
    if (server.state() == QProcess::NotRunning)
        return;
    server.terminate();
    if (!server.waitForFinished(5000)) {
        server.kill();
        server.waitForFinished(5000);
    }
}
