/*
 * Keeps one notification's content and server id, and leaves sending and closing to the center.
 * show() hands the object over, and shown() later brings the id that close() needs.
 */
#include "DesktopNotification.h"

#include "NotificationCenter.h"

const QString DesktopNotification::defaultAction = QStringLiteral("default");

DesktopNotification::DesktopNotification(NotificationCenter &center, const QString &summary, const QString &body,
                                         Urgency urgency)
    : QObject(&center),
      center(center),
      summaryText(summary),
      bodyText(body),
      level(urgency)
{
}

DesktopNotification::~DesktopNotification()
{
    center.forget(this);
}

void DesktopNotification::addAction(const QString &key, const QString &label)
{
    actionList.append({key, label});
}

void DesktopNotification::show()
{
    center.send(this);
}

void DesktopNotification::close()
{
    // Id 0 means that no id has come yet: the wish is kept, and shown() carries it out.
    if (serverId != 0)
        center.closeOnServer(serverId);
    else
        closeWanted = true;
}

void DesktopNotification::shown(uint id)
{
    serverId = id;
    if (closeWanted)
        center.closeOnServer(id);
}

void DesktopNotification::closedByServer(uint reason)
{
    // deleteLater() waits for the event loop, so slots called directly by this signal still find
    // the object alive.
    emit closed(reason);
    deleteLater();
}
