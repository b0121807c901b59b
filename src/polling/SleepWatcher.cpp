/*
 * Subscribes to logind's PrepareForSleep signal on the system bus and emits resumed() when the
 * machine is back.
 */
#include "SleepWatcher.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPolling)

SleepWatcher::SleepWatcher(QObject *parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qCDebug(lcPolling) << "No system bus: wake-ups from sleep are not noticed" << bus.lastError().message();
        return;
    }
    // The slot is looked up by its signature text, so renaming prepareForSleep(bool) would still
    // compile but end the notices.
    watching = bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                           this, SLOT(prepareForSleep(bool)));
}

void SleepWatcher::prepareForSleep(bool sleeping)
{
    qCDebug(lcPolling) << (sleeping ? "The machine goes to sleep" : "The machine woke from sleep");
    if (!sleeping)
        emit resumed();
}
