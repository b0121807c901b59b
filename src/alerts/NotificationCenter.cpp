/*
 * Sends notifications to the session bus's notification server and routes the server's signals
 * back to the DesktopNotification they concern. A notification waits in pending from send() until
 * the Notify reply brings its id, then sits in shown under that id until it is closed, forgotten
 * or the server changes. Notify and CloseNotification are asynchronous, but the first question for
 * capabilities blocks; its answer is kept until the name's owner changes.
 */
#include "NotificationCenter.h"

#include "DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNotifications, "vigitray.notifications")

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// A server that does not answer within this is taken as not there.
const int callTimeoutMs = 5000;

QDBusMessage call(const QString &method)
{
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

} // namespace

NotificationCenter::NotificationCenter(QObject *parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus no signal is connected and watcher stays null; isAvailable() then
    // answers false.
    if (!bus.isConnected()) {
        qCDebug(lcNotifications) << "no session bus";
        return;
    }
    // Slots are matched by their text at run time, so a change to a slot's name or parameters must
    // be repeated in these strings; the compiler does not notice a mismatch.
    bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                SLOT(actionInvoked(uint, QString)));
    bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                SLOT(notificationClosed(uint, uint)));
    // A new server knows nothing of the old one's notifications, and may offer other things.
    watcher = new QDBusServiceWatcher(service, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                capabilitiesKnown = false;
                for (const QPointer<DesktopNotification> &notification : std::as_const(shown))
                    if (notification)
                        notification->closedByServer(0);
                // Ids are numbered by the server, so an entry left here could be taken for a
                // different notification of the next server.
                shown.clear();
                // An empty owner means the name was only given up, and nobody is there to receive
                // notifications yet.
                if (!newOwner.isEmpty())
                    emit serverAppeared();
            });
}

NotificationCenter::~NotificationCenter()
{
    // Their actions would reach nobody once the program is gone.
    for (const QPointer<DesktopNotification> &notification : std::as_const(shown))
        if (notification)
            closeOnServer(notification->id());
    // The notifications tell this object when they go: while its lists still exist.
    qDeleteAll(findChildren<DesktopNotification *>(Qt::FindDirectChildrenOnly));
}

bool NotificationCenter::isAvailable() const
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // The tests run left to right, so the interface is used only once it is known to exist. A
    // service that could be started on demand but is not running counts as absent.
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service).value();
}

QStringList NotificationCenter::capabilities()
{
    if (capabilitiesKnown)
        return serverCapabilities;
    // This blocks the calling thread until the server answers, or for five seconds at most.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call(QStringLiteral("GetCapabilities")),
                                                                  QDBus::Block, callTimeoutMs);
    serverCapabilities = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        ? reply.arguments().constFirst().toStringList()
        : QStringList();
    // Only a real reply is remembered, even one with an empty list. After an error or a timeout
    // the caller gets an empty list and the next call asks again.
    capabilitiesKnown = reply.type() == QDBusMessage::ReplyMessage;
    qCDebug(lcNotifications) << "server offers" << serverCapabilities;
    return serverCapabilities;
}

void NotificationCenter::send(DesktopNotification *notification)
{
    QStringList actions;
    // Notify takes the actions as one flat list in which key and label alternate, so two actions
    // make four strings. The list stays empty for a server that offers none.
    if (offersActions()) {
        for (const auto &action : notification->actions())
            actions << action.first << action.second;
    }
    // A server that reads markup would take "<" in plugin output for a tag, so "load < 5" is sent
    // as "load &lt; 5"; other servers would show the escapes literally.
    const QString body = takesMarkup() ? notification->body().toHtmlEscaped() : notification->body();
    QVariantMap hints;
    // The notification protocol wants the urgency as a byte; a plain int in the variant would go
    // out as a different D-Bus type.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(notification->urgency())));
    // The program plays its own sounds, when the profile wants them.
    hints.insert(QStringLiteral("suppress-sound"), true);
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("vigitray"));
    QDBusMessage message = call(QStringLiteral("Notify"));
    // The order and the exact types form the signature of Notify. The 0 replaces no earlier
    // notification, and -1 leaves the display time to the server.
    message << QStringLiteral("Vigitray") << uint(0) << QStringLiteral("vigitray") << notification->summary() << body
            << actions << hints << int(-1);

    // Listed before the call, so closeAll() and openNotifications() also reach a notification that
    // has no id yet.
    pending << notification;
    auto *watch = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, callTimeoutMs), this);
    // The notification may be deleted before the reply comes; the guarded pointer is then null and
    // the handler stops early.
    const QPointer<DesktopNotification> guarded = notification;
    connect(watch, &QDBusPendingCallWatcher::finished, this, [this, watch, guarded] {
        watch->deleteLater();
        const QDBusPendingReply<uint> reply = *watch;
        pending.removeAll(guarded);
        if (!guarded)
            return;
        if (reply.isError()) {
            qCDebug(lcNotifications) << "Notify failed:" << reply.error().name();
            // A failed send ends like a closing, with reason 0, which the protocol's own reasons
            // (1 to 4) do not use.
            guarded->closedByServer(0);
            return;
        }
        // Entered before the notification learns its id, so whatever it does with the id already
        // finds the entry.
        shown.insert(reply.value(), guarded);
        guarded->shown(reply.value());
    });
}

void NotificationCenter::closeOnServer(uint id)
{
    QDBusMessage message = call(QStringLiteral("CloseNotification"));
    message << id;
    QDBusConnection::sessionBus().asyncCall(message, callTimeoutMs);
}

void NotificationCenter::forget(DesktopNotification *notification)
{
    pending.removeAll(notification);
    // The hash is keyed by id while the caller has only the pointer, so all entries are walked.
    // Entries whose object is already gone are swept out on the way.
    for (auto it = shown.begin(); it != shown.end();) {
        if (it.value() == notification || !it.value())
            it = shown.erase(it);
        else
            ++it;
    }
}

void NotificationCenter::closeAll()
{
    for (const QPointer<DesktopNotification> &notification : std::as_const(pending))
        if (notification)
            notification->close();
    for (const QPointer<DesktopNotification> &notification : std::as_const(shown))
        if (notification)
            notification->close();
}

// Pending notifications come first, then the shown ones in the hash's order, which says nothing
// about when they appeared.
QList<DesktopNotification *> NotificationCenter::openNotifications() const
{
    QList<DesktopNotification *> out;
    for (const QPointer<DesktopNotification> &notification : pending)
        if (notification)
            out << notification;
    for (const QPointer<DesktopNotification> &notification : shown)
        if (notification)
            out << notification;
    return out;
}

void NotificationCenter::actionInvoked(uint id, const QString &key)
{
    // An unknown id yields a null pointer. The entry stays in place, since the end of a
    // notification is reported by a signal of its own.
    const QPointer<DesktopNotification> notification = shown.value(id);
    if (!notification) {
        qCDebug(lcNotifications) << "action on a notification that is not ours:" << id;
        return;
    }
    notification->invoke(key);
}

void NotificationCenter::notificationClosed(uint id, uint reason)
{
    // take() removes the entry before the notification is told, so nothing it does in response can
    // find itself still listed as shown.
    const QPointer<DesktopNotification> notification = shown.take(id);
    if (notification)
        notification->closedByServer(reason);
}
