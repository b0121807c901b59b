// Hands a tray message to the icon once the tray host has embedded it. On an
// X11 tray the toolkit draws the message next to the icon's geometry, which
// stays empty until the icon has docked: a message raised before that (at
// start-up) would sit at the top-left corner of the screen. Such a message
// waits here; later ones replace it, as they replace a shown one.
#pragma once

#include "TrayMessage.h"

#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include <optional>

class DockedTrayMessage : public QObject
{
    Q_OBJECT

public:
    explicit DockedTrayMessage(QSystemTrayIcon &trayIcon, QObject *parent = nullptr);

    // The toolkit draws balloons for this icon: it is in an X11 tray (or
    // docking there). Without a tray, after the tray has gone, and with a
    // StatusNotifier panel, a message given to the icon would show nowhere.
    bool showsBalloons() const;
    void show(const TrayMessage &message);
    bool isWaiting() const { return waitTimer.isActive(); }
    // The message waiting for the icon to dock, which is not shown then.
    std::optional<TrayMessage> takeWaiting();

private:
    bool iconStillDocking() const;
    void retry();

    QSystemTrayIcon &trayIcon;
    QTimer waitTimer;
    int triesLeft = 0;
    TrayMessage waiting;
};
