// The alerts as desktop notifications: one per change with the commands for
// its object as actions, one for a burst with "Problems...", and the
// session's information and error messages. Each notification's actions act
// on its own object.
#pragma once

#include "CommandKind.h"
#include "NagiosObjectInfo.h"
#include "NotificationCenter.h"

#include <QObject>
#include <QString>

class AnnouncementBurst;
struct ServerConfig;

class NotificationAlerts : public QObject
{
    Q_OBJECT

public:
    explicit NotificationAlerts(QObject *parent = nullptr);

    bool isAvailable() const { return center.isAvailable(); }
    NotificationCenter &notificationCenter() { return center; }

    void announce(const ServerConfig &config, const NagiosObjectInfo &info, int activeSessions);
    void announceBurst(const AnnouncementBurst &burst, const QString &text);
    void showMessage(const QString &title, const QString &text, bool error);
    void closeAll() { center.closeAll(); }

signals:
    void commandChosen(const QString &profileName, const NagiosObjectInfo &info, CommandKind kind);
    void problemsWindowRequested();

private:
    NotificationCenter center;
};
