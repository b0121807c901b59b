/*
 * Controls a test server through a script's start and stop commands, with a temporary directory as
 * the link between them. The directory and the running flag decide what a call does: a stop needs
 * both, while pausing and resuming need only the directory. start() makes a fresh directory and
 * port for each attempt, and commands other than the final stop go through SandboxScript::run(),
 * which keeps the event loop turning.
 */
#include "ScriptSandbox.h"

#include "SandboxScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Listening on port 0 lets the system choose a port. The server closes on return, so the port is
// free but not reserved, and another process may take it before the script does; start() tries
// again then. 0 means that listening failed.
quint16 pickFreePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

} // namespace

ScriptSandbox::ScriptSandbox(const QString &script, const QString &name, const QString &folder,
                             int startTimeoutSeconds)
    : m_script(script)
    , m_name(name)
    , m_folder(folder)
    , m_startTimeoutSeconds(startTimeoutSeconds)
{
}

ScriptSandbox::~ScriptSandbox()
{
    stop();
}

QString ScriptSandbox::dir() const
{
    return m_dir ? m_dir->path() : QString();
}

bool ScriptSandbox::start(QString *error)
{
    // A second start() first ends the earlier server, while its directory is still known.
    stop();
    QString reason;
    // Only a lost race for the port is worth another try.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vigitray-%1-XXXXXX").arg(m_folder));
        if (!m_dir->isValid()) {
            reason = QStringLiteral("cannot create a temporary directory: ") + m_dir->errorString();
            break;
        }
        m_port = pickFreePort();
        if (m_port == 0) {
            reason = QStringLiteral("no free port on 127.0.0.1");
            break;
        }
        QString output;
        m_running = true; // so that stop() cleans up after a half-done start
        // The script is given 30 s less than this process waits, so it can give up and print its
        // reason before it is killed: with 120 s here it gets 90 s.
        if (runScript({QStringLiteral("start"), dir(), QStringLiteral("--port"), QString::number(m_port),
                       QStringLiteral("--owner-pid"), QString::number(QCoreApplication::applicationPid()),
                       QStringLiteral("--timeout"), QString::number(m_startTimeoutSeconds - 30)},
                      m_startTimeoutSeconds, &output))
            return true;
        reason = QStringLiteral("the %1 sandbox did not start: ").arg(m_name) + output.trimmed();
        // Drops this attempt's directory as well, so a retry begins with an empty one. The output
        // is already copied into reason.
        stop();
        if (!output.contains(QLatin1String("address already in use"), Qt::CaseInsensitive))
            break;
    }
    m_dir.reset();
    if (error)
        *error = reason;
    return false;
}

// The directory goes last because the stop command needs its path. Calling this again, or before
// any start, does nothing.
void ScriptSandbox::stop()
{
    if (m_dir && m_running) {
        // Synchronous: also called from the destructor, maybe without an event loop.
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("/bin/bash"), {m_script, QStringLiteral("stop"), dir()});
        if (!process.waitForFinished(commandTimeoutSeconds * 1000)) {
            qWarning("%s sandbox: the stop command hangs; killing it", qPrintable(m_name));
            process.kill();
            process.waitForFinished(5000);
        } else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            qWarning("%s sandbox: stop failed: %s", qPrintable(m_name), process.readAll().constData());
        }
    }
    m_running = false;
    m_dir.reset();
}

// Leaves m_dir and m_running set, so a later stop() still runs the stop command and removes the
// directory.
bool ScriptSandbox::pause(QString *error)
{
    if (!m_dir) {
        if (error)
            *error = QStringLiteral("the %1 sandbox was never started").arg(m_name);
        return false;
    }
    return runCommand({QStringLiteral("stop"), dir()}, error);
}

// Passes the directory that pause() kept and no port, so the script has to find the port in what
// it stored there.
bool ScriptSandbox::resume(QString *error)
{
    if (!m_dir) {
        if (error)
            *error = QStringLiteral("the %1 sandbox was never started").arg(m_name);
        return false;
    }
    QString output;
    if (runScript({QStringLiteral("start"), dir(), QStringLiteral("--keep-state"), QStringLiteral("--timeout"),
                   QString::number(m_startTimeoutSeconds - 30)},
                  m_startTimeoutSeconds, &output))
        return true;
    if (error)
        *error = output.trimmed();
    return false;
}

bool ScriptSandbox::runScript(const QStringList &arguments, int timeoutSeconds, QString *output) const
{
    return SandboxScript::run(m_script, arguments, timeoutSeconds, output);
}

bool ScriptSandbox::runCommand(const QStringList &arguments, QString *error) const
{
    QString output;
    if (runScript(arguments, commandTimeoutSeconds, &output))
        return true;
    if (error)
        *error = output.trimmed();
    return false;
}

// When the time runs out first, the reply carries no status attribute and toInt() turns that into
// 0. The timer is tied to the loop, so it cannot fire once this has returned. The reply is deleted
// before the network manager that owns it goes out of scope.
QByteArray ScriptSandbox::send(const QNetworkRequest &request, const QByteArray &method, const QByteArray &body,
                               int *status)
{
    QNetworkAccessManager network;
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(commandTimeoutSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    delete reply;
    return answer;
}
