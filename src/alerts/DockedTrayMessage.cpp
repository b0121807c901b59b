#include "DockedTrayMessage.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QWidget>
#include <QWindow>

#include <algorithm>

Q_LOGGING_CATEGORY(lcDockedMessage, "vigitray.alerts.dock")

namespace {

const int retryMilliseconds = 50;
// A tray host that never embeds the icon: the message is shown anyway after
// about 30 s, where the toolkit puts it.
const int maximumTries = 600;

// The toolkit's own window for an icon in an X11 tray (XEmbed). It asks the
// tray host to dock it and is mapped, hence exposed, only once the host has
// embedded it; until then its geometry is the corner of the screen. Trays
// that talk D-Bus (StatusNotifierItem) have no such window and send messages
// to the notification server, so nothing is waited for there.
const QWidget *xembedIconWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto found = std::find_if(windows.cbegin(), windows.cend(), [](const QWidget *window) {
        return window->isVisible() && window->objectName() == QLatin1String("QSystemTrayIconSys");
    });
    return found == windows.cend() ? nullptr : *found;
}

} // namespace

DockedTrayMessage::DockedTrayMessage(QSystemTrayIcon &trayIcon, QObject *parent)
    : QObject(parent), trayIcon(trayIcon)
{
    waitTimer.setInterval(retryMilliseconds);
    connect(&waitTimer, &QTimer::timeout, this, &DockedTrayMessage::retry);
}

bool DockedTrayMessage::showsBalloons() const
{
    return trayIcon.isVisible() && xembedIconWindow();
}

void DockedTrayMessage::show(const TrayMessage &message)
{
    if (!iconStillDocking()) {
        waitTimer.stop();
        trayIcon.showMessage(message.title, message.text, message.icon, message.milliseconds);
        return;
    }
    qCDebug(lcDockedMessage) << "the message waits for the icon to dock:" << message.title;
    waiting = message;
    triesLeft = maximumTries;
    waitTimer.start();
}

std::optional<TrayMessage> DockedTrayMessage::takeWaiting()
{
    if (!waitTimer.isActive())
        return std::nullopt;
    waitTimer.stop();
    return waiting;
}

bool DockedTrayMessage::iconStillDocking() const
{
    if (!trayIcon.isVisible())
        return false;
    const QWidget *window = xembedIconWindow();
    return window && window->windowHandle() && !window->windowHandle()->isExposed();
}

void DockedTrayMessage::retry()
{
    if (iconStillDocking() && --triesLeft > 0)
        return;
    waitTimer.stop();
    qCDebug(lcDockedMessage) << "icon at" << trayIcon.geometry() << "- showing the message" << waiting.title;
    trayIcon.showMessage(waiting.title, waiting.text, waiting.icon, waiting.milliseconds);
}
