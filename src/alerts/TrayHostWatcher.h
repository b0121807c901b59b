// Tells when a tray host turns up: a StatusNotifierWatcher registering on
// the session bus (panels of KDE, GNOME's extension, waybar...), or on X11 a
// new owner of the system tray selection. The toolkit's tray icon only looks
// for a host when it is made, so its owner makes it anew on hostAppeared().
#pragma once

#include <QObject>
#include <QTimer>

class QDBusServiceWatcher;

class TrayHostWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TrayHostWatcher(QObject *parent = nullptr);

    // A StatusNotifierWatcher with a host (a panel that shows the items) is
    // on the session bus now. The toolkit asks this once, when its first
    // tray icon is made, and keeps the answer for the whole run.
    static bool statusNotifierHostRegistered();

signals:
    void hostAppeared();

private:
    void checkSelectionOwner();
    void waitForHost();

    QDBusServiceWatcher *watcher = nullptr;
    QTimer selectionTimer;
    QTimer hostTimer;
    int hostChecksLeft = 0;
    unsigned int selectionAtom = 0;
    unsigned int selectionOwner = 0;
};
