// A private D-Bus session bus with an unlocked gnome-keyring on it, started by
// a test and pointed to by this process's DBUS_SESSION_BUS_ADDRESS, so the
// credential store used in tests is real but never the user's.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class KeyringSandbox
{
public:
    KeyringSandbox() = default;
    ~KeyringSandbox();

    // Starts the bus and the keyring; on failure returns false with a reason.
    bool start(QString *error);
    // Kills the keyring daemon only (the bus stays): the store stops answering.
    void killKeyring();
    // Freezes / thaws the keyring daemon: it keeps its name on the bus but
    // answers nothing, like a hung service.
    void suspendKeyring();
    void resumeKeyring();
    void stop();

    QString busAddress() const { return address; }

    // Points this process at a bus address that nobody serves.
    static void useDeadBus();

private:
    QTemporaryDir dir;
    QProcess bus;
    QProcess keyring;
    QString address;
};
