// One tray message as the program raises it: shown in a balloon at the
// icon, or by the desktop's notification server.
#pragma once

#include <QString>
#include <QSystemTrayIcon>

struct TrayMessage
{
    QString title;
    QString text;
    QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::NoIcon;
    int milliseconds = 0;
};
