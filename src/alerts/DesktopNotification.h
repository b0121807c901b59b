// One message of the desktop's notification server (org.freedesktop.
// Notifications on the session bus). It knows the id the server gave it; the
// NotificationCenter passes it the server's signals for that id only, so an
// action always acts on the notification that was clicked, never on another
// one or on another program's. It deletes itself once the server closed it.
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class NotificationCenter;

class DesktopNotification : public QObject
{
    Q_OBJECT

public:
    enum Urgency { Low = 0, Normal = 1, Critical = 2 };

    // The key of the action a click on the notification's body invokes.
    static const QString defaultAction;

    DesktopNotification(NotificationCenter &center, const QString &summary, const QString &body, Urgency urgency);
    ~DesktopNotification() override;

    // Offered only when the server shows actions.
    void addAction(const QString &key, const QString &label);
    // Sends it to the server.
    void show();
    // Asks the server to take it away; done as soon as the server has
    // answered, if it has not yet.
    void close();

    uint id() const { return serverId; }
    QString summary() const { return summaryText; }
    QString body() const { return bodyText; }
    Urgency urgency() const { return level; }
    QList<QPair<QString, QString>> actions() const { return actionList; }

signals:
    void actionInvoked(const QString &key);
    void closed(uint reason);

private:
    friend class NotificationCenter;
    void shown(uint id);
    void invoke(const QString &key) { emit actionInvoked(key); }
    void closedByServer(uint reason);

    NotificationCenter &center;
    QString summaryText;
    QString bodyText;
    Urgency level;
    QList<QPair<QString, QString>> actionList;
    uint serverId = 0;
    bool closeWanted = false;
};
