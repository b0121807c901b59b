// What the sandboxes driven by a script (tests/support/*/…-sandbox.sh with
// the commands start DIR --port P --owner-pid PID --timeout S [--keep-state]
// and stop DIR) share: a private temporary directory, a free port on
// 127.0.0.1, a watchdog that stops the server once this process has gone,
// and a stop and start again that keeps what the server stored.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QNetworkRequest;
class QTemporaryDir;

class ScriptSandbox
{
public:
    virtual ~ScriptSandbox();
    ScriptSandbox(const ScriptSandbox &) = delete;
    ScriptSandbox &operator=(const ScriptSandbox &) = delete;

    // Creates a temporary directory, picks a free port on 127.0.0.1 and
    // starts the server; returns once the script says it is ready. On
    // failure returns false with the reason in *error, and leaves nothing
    // running.
    bool start(QString *error = nullptr);
    // Stops the server and removes the directory; also done by the destructor.
    void stop();
    // Stops only the server; the directory and what the server saved stay,
    // for resume(), which starts it again on the same port.
    bool pause(QString *error = nullptr);
    bool resume(QString *error = nullptr);
    bool isRunning() const { return m_running; }

    quint16 port() const { return m_port; }
    QString dir() const;
    QString scriptPath() const { return m_script; }

protected:
    // `name` for messages ("Icinga 2"), `folder` for the directory's name
    // ("icinga2"); a start may take up to startTimeoutSeconds.
    ScriptSandbox(const QString &script, const QString &name, const QString &folder, int startTimeoutSeconds);

    bool runScript(const QStringList &arguments, int timeoutSeconds, QString *output) const;
    // A command of the script, its output as the error when it fails.
    bool runCommand(const QStringList &arguments, QString *error) const;

    // One request to the server, with the event loop running meanwhile.
    // Status 0 when nothing answered.
    static QByteArray send(const QNetworkRequest &request, const QByteArray &method, const QByteArray &body,
                           int *status);

    static constexpr int commandTimeoutSeconds = 60;

private:
    QString m_script;
    QString m_name;
    QString m_folder;
    int m_startTimeoutSeconds;
    quint16 m_port = 0;
    bool m_running = false;
    std::unique_ptr<QTemporaryDir> m_dir;
};
