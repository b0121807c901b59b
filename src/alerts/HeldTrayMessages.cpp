/*
 * Keeps the newest messages in a bounded list, counts those pushed out, and joins them into one
 * message on request. hold() appends and putBack() prepends, so the front is the oldest and the
 * first to go.
 */
#include "HeldTrayMessages.h"

#include <QStringList>

#include <algorithm>

namespace {

int seriousness(QSystemTrayIcon::MessageIcon icon)
{
    switch (icon) {
    case QSystemTrayIcon::Critical:
        return 3;
    case QSystemTrayIcon::Warning:
        return 2;
    case QSystemTrayIcon::Information:
        return 1;
    default:
        return 0;
    }
}

} // namespace

void HeldTrayMessages::hold(const TrayMessage &message)
{
    messages.append(message);
    if (messages.size() > capacity) {
        messages.removeFirst();
        ++dropped;
    }
}

void HeldTrayMessages::putBack(const TrayMessage &message)
{
    // When the list is full, the message put back is itself the one removed below, and is only
    // counted.
    messages.prepend(message);
    if (messages.size() > capacity) {
        messages.removeFirst();
        ++dropped;
    }
}

TrayMessage HeldTrayMessages::takeAll()
{
    const int count = size();
    if (count == 0)
        return TrayMessage();
    // Messages are dropped only from a full list, so a count of 1 means that this one is still in
    // it.
    if (count == 1)
        return messages.takeFirst();
    TrayMessage all;
    all.title = tr("Vigitray: %n messages", "", count);
    QStringList parts;
    // With 200 held and 5 dropped, count is 205: 195 are reported as left out, and the loop tells
    // indexes 190 to 199.
    const int leftOut = count - int(qMin<qsizetype>(messages.size(), toldInFull));
    if (leftOut > 0)
        parts << tr("%n earlier messages are left out.", "", leftOut);
    for (qsizetype i = qMax<qsizetype>(0, messages.size() - toldInFull); i < messages.size(); ++i)
        parts << messages.at(i).title + QLatin1Char('\n') + messages.at(i).text;
    all.text = parts.join(QLatin1String("\n\n"));
    // Includes held messages left out of the text, so an early critical one still sets the icon.
    for (const TrayMessage &message : std::as_const(messages)) {
        if (seriousness(message.icon) > seriousness(all.icon))
            all.icon = message.icon;
        all.milliseconds = std::max(all.milliseconds, message.milliseconds);
    }
    messages.clear();
    dropped = 0;
    return all;
}
