/*
 * Reports through hostAppeared() that a tray icon could dock now, using two independent sources.
 * On the session bus, a registration of the watcher service starts hostTimer, and waitForHost()
 * polls until a host is registered or the tries run out. On X11, selectionTimer compares the owner
 * of the tray selection with the last one seen. The constructor sets up whichever source the
 * platform offers; with neither, the object stays silent.
 */
#include "TrayHostWatcher.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <xcb/xcb.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcTrayHost, "vigitray.trayhost")

namespace {

const QString statusNotifierWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
// X11 has no event for a new selection owner without the XFixes extension;
// a look every two seconds costs one round trip.
const int selectionCheckMs = 2000;

// Null without an application object or on a platform other than X11, so callers have to check.
xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The screen of DISPLAY (":1.0" -> 0), where the tray of that screen lives.
int x11ScreenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    // The dot is searched for after the colon, so dots in a host name do not count; ":1" has none
    // and gives screen 0.
    const int dot = display.indexOf('.', colon + 1);
    return colon >= 0 && dot > colon ? display.mid(dot + 1).toInt() : 0;
}

// The watcher's panel registers as its host a moment after the watcher
// itself appears; the icon is made once it has (or after two seconds anyway).
const int hostCheckMs = 100;
const int hostChecks = 20;

} // namespace

bool TrayHostWatcher::statusNotifierHostRegistered()
{
    QDBusInterface watcher(statusNotifierWatcher, QStringLiteral("/StatusNotifierWatcher"), statusNotifierWatcher,
                           QDBusConnection::sessionBus());
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

void TrayHostWatcher::waitForHost()
{
    // The count drops first: of 20 ticks at 100 ms, the last one reaches 0 and reports without
    // asking the bus again.
    if (--hostChecksLeft > 0 && !statusNotifierHostRegistered())
        return;
    hostTimer.stop();
    emit hostAppeared();
}

TrayHostWatcher::TrayHostWatcher(QObject *parent)
    : QObject(parent)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        watcher = new QDBusServiceWatcher(statusNotifierWatcher, bus, QDBusServiceWatcher::WatchForRegistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
            qCDebug(lcTrayHost) << "a StatusNotifierWatcher appeared";
            hostChecksLeft = hostChecks;
            hostTimer.start(hostCheckMs);
        });
        connect(&hostTimer, &QTimer::timeout, this, &TrayHostWatcher::waitForHost);
    }

    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(x11ScreenNumber());
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, name.size(), name.constData()), nullptr);
    if (!atom)
        return;
    selectionAtom = atom->atom;
    std::free(atom);
    // This first look runs before the timer is active, so an owner already present is recorded but
    // not reported.
    checkSelectionOwner();
    connect(&selectionTimer, &QTimer::timeout, this, &TrayHostWatcher::checkSelectionOwner);
    selectionTimer.start(selectionCheckMs);
}

void TrayHostWatcher::checkSelectionOwner()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !selectionAtom)
        return;
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selectionAtom), nullptr);
    // A missing reply counts as no owner.
    const unsigned int owner = reply ? reply->owner : 0;
    std::free(reply);
    if (owner == selectionOwner)
        return;
    const bool appeared = owner != 0;
    // A vanished owner is stored as 0 too, so the next tray differs from it and is reported.
    selectionOwner = owner;
    if (appeared && selectionTimer.isActive()) {
        qCDebug(lcTrayHost) << "a new system tray owner";
        emit hostAppeared();
    }
}
