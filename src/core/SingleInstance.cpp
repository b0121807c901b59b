#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <utility>

Q_LOGGING_CATEGORY(lcInstance, "vigitray.instance")

namespace {

const QByteArray okAnswer = QByteArrayLiteral("ok");
const QByteArray unknownAnswer = QByteArrayLiteral("unknown");
// Commands are single words on a line of their own; anything longer is not one.
const qint64 maxLineBytes = 64;

QString runtimeDirectory()
{
    // XDG_RUNTIME_DIR, or a private directory Qt makes for the user in /tmp.
    QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (directory.isEmpty())
        directory = QDir::tempPath();
    return directory;
}

QString baseName(const QString &key)
{
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return runtimeDirectory() + QStringLiteral("/vigitray-") + QString::fromLatin1(hash);
}

} // namespace

const QByteArray SingleInstance::configureCommand = QByteArrayLiteral("configure");

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent),
      socket(baseName(key) + QStringLiteral(".socket")),
      lock(baseName(key) + QStringLiteral(".lock"))
{
    // Only a dead owner makes the lock stale, never its age: a run lasts months.
    lock.setStaleLockTime(0);
    connect(&server, &QLocalServer::newConnection, this, [this] {
        while (server.hasPendingConnections())
            serveConnection();
    });
}

SingleInstance::~SingleInstance()
{
    server.close();
}

bool SingleInstance::claim()
{
    // The caller tells the user in one line; nothing else is printed here.
    if (!lock.tryLock(0))
        return false;
    // A socket file left by a process that was killed answers nobody.
    QLocalServer::removeServer(socket);
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(socket))
        qCWarning(lcInstance) << "Can't listen for other starts:" << server.errorString();
    return true;
}

bool SingleInstance::sendCommand(const QByteArray &command, int timeoutMs)
{
    QLocalSocket client;
    client.connectToServer(socket);
    if (!client.waitForConnected(timeoutMs))
        return false;
    client.write(command + '\n');
    if (!client.waitForBytesWritten(timeoutMs))
        return false;
    while (!client.canReadLine()) {
        if (!client.waitForReadyRead(timeoutMs))
            return false;
    }
    return client.readLine(maxLineBytes).trimmed() == okAnswer;
}

void SingleInstance::serveConnection()
{
    QLocalSocket *connection = server.nextPendingConnection();
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    connect(connection, &QLocalSocket::readyRead, this, [this, connection] {
        if (!connection->canReadLine()) {
            if (connection->bytesAvailable() > maxLineBytes)
                connection->disconnectFromServer();
            return;
        }
        const QByteArray word = connection->readLine(maxLineBytes).trimmed();
        const bool known = word == configureCommand;
        connection->write((known ? okAnswer : unknownAnswer) + '\n');
        connection->flush();
        connection->disconnectFromServer();
        qCDebug(lcInstance) << "Command from another start:" << word;
        if (!known)
            return;
        if (delivering)
            emit commandReceived(word);
        else if (!heldCommands.contains(word))
            heldCommands.append(word);
    });
}

void SingleInstance::deliverCommands()
{
    delivering = true;
    const QList<QByteArray> held = std::exchange(heldCommands, {});
    for (const QByteArray &word : held)
        emit commandReceived(word);
}
