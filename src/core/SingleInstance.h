// One running Vigitray per user and settings file. The first start holds a
// lock file and listens on a local socket, both in the user's runtime
// directory; a later start finds them and hands the running one a command
// word ("configure": open the configuration window) instead of running a
// second poller on the same settings. A lock left by a crashed process is
// recognised by its dead process and taken over.
#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QString>

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static const QByteArray configureCommand;

    // `key` tells apart instances that may run side by side: the settings
    // file's path, so that a start with another HOME is another instance.
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the running instance and listens for
    // commands; false when another live process is.
    bool claim();
    // Hands a command word to the running instance; true once it answered
    // that it carries it out.
    bool sendCommand(const QByteArray &command, int timeoutMs = 10000);

    // Commands that come while the program is still starting (a keyring
    // prompt, a question at start) are kept and emitted once this is called.
    void deliverCommands();

    QString socketPath() const { return socket; }
    QString lockPath() const { return lock.fileName(); }

signals:
    void commandReceived(const QByteArray &command);

private:
    void serveConnection();

    QString socket;
    QLockFile lock;
    QLocalServer server;
    bool delivering = false;
    QList<QByteArray> heldCommands;
};
