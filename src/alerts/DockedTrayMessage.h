// Hands a tray message to the icon once the tray host has embedded it. On an
// X11 tray the toolkit draws the message next to the icon's geometry, which
// stays empty until the icon has docked: a message raised before that (at
// start-up) would sit at the top-left corner of the screen. Such a message
// waits here; later ones replace it, as they replace a shown one.
#pragma once

#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

class DockedTrayMessage : public QObject
{
    Q_OBJECT

public:
    explicit DockedTrayMessage(QSystemTrayIcon &trayIcon, QObject *parent = nullptr);

    void show(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon, int milliseconds);
    bool isWaiting() const { return waitTimer.isActive(); }

private:
    bool iconStillDocking() const;
    void retry();

    QSystemTrayIcon &trayIcon;
    QTimer waitTimer;
    int triesLeft = 0;
    QString title;
    QString text;
    QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::NoIcon;
    int milliseconds = 0;
};
