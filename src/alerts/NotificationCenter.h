// The program's side of the desktop's notification server: whether there is
// one and what it offers, and the one receiver of its ActionInvoked and
// NotificationClosed signals, which it hands to the DesktopNotification with
// that id. Ids it did not give out (another program's notifications) are
// ignored.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

class DesktopNotification;
class QDBusServiceWatcher;

class NotificationCenter : public QObject
{
    Q_OBJECT

public:
    explicit NotificationCenter(QObject *parent = nullptr);
    ~NotificationCenter() override;

    // A notification server is on the session bus now.
    bool isAvailable() const;
    // What it offers ("actions", "body-markup", ...); asked once per server.
    QStringList capabilities();
    bool offersActions() { return capabilities().contains(QLatin1String("actions")); }
    bool takesMarkup() { return capabilities().contains(QLatin1String("body-markup")); }

    // Closes every notification of this program that is still open.
    void closeAll();
    // This program's notifications the server has not closed yet.
    QList<DesktopNotification *> openNotifications() const;

signals:
    // A notification server has taken the name (the first, or a new one).
    void serverAppeared();

private:
    friend class DesktopNotification;
    void send(DesktopNotification *notification);
    void closeOnServer(uint id);
    void forget(DesktopNotification *notification);

private slots:
    void actionInvoked(uint id, const QString &key);
    void notificationClosed(uint id, uint reason);

private:
    QDBusServiceWatcher *watcher = nullptr;
    QStringList serverCapabilities;
    bool capabilitiesKnown = false;
    QList<QPointer<DesktopNotification>> pending;
    QHash<uint, QPointer<DesktopNotification>> shown;
};
