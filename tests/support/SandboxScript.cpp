/*
 * Runs a script under bash with its two output channels merged and its input empty, and waits for
 * it in one of two ways: a local event loop when an application object exists, a blocking wait
 * otherwise. Both ways set the same flag, so a timeout is handled once, by killing the process and
 * keeping what it printed so far.
 */
#include "SandboxScript.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace SandboxScript {

bool run(const QString &script, const QStringList &arguments, int timeoutSeconds, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("/bin/bash"), QStringList{script} + arguments);
    if (!process.waitForStarted(10000)) {
        *output = QStringLiteral("cannot run ") + script + QStringLiteral(": ") + process.errorString();
        return false;
    }
    bool finished;
    if (QCoreApplication::instance()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutSeconds * 1000);
        // A process that ended before the connections were made emits no further finished signal,
        // so entering the loop would wait out the whole timeout.
        if (process.state() != QProcess::NotRunning)
            loop.exec();
        finished = process.state() == QProcess::NotRunning;
    } else {
        finished = process.waitForFinished(timeoutSeconds * 1000);
    }
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
        *output = QString::fromLocal8Bit(process.readAll())
            + QStringLiteral("\n(the sandbox script did not finish within %1 s)").arg(timeoutSeconds);
        return false;
    }
    *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace SandboxScript
