/*
 * Turns the model's entries into menu actions and passes on the commands chosen in their submenus.
 * Each action is kept both in the menu and in entries, and an object's action gets a CommandMenu
 * whose signal is sent on with the profile's name and the record. The state icons are drawn on
 * first use and shared by all menus.
 */
#include "ObjectsMenu.h"

#include "CommandMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>

ObjectsMenu::ObjectsMenu(QWidget *parent)
    : QMenu(parent)
{
}

ObjectsMenu::~ObjectsMenu()
{
    // The actions are also children of the menu; deleting them here takes them off it, so QObject
    // does not delete them again.
    qDeleteAll(entries);
    entries.clear();
}

QAction *ObjectsMenu::addEntry(const QString &text, const QString &data, bool disabled)
{
    auto *action = new QAction(this);
    // Names come from the server; "&" must show as itself, not as a mnemonic.
    action->setText(QString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
    action->setData(data);
    action->setEnabled(!disabled);
    entries.append(action);
    addAction(action);
    return action;
}

QAction *ObjectsMenu::addEntry(const ObjectsMenuModel::Entry &entry)
{
    QAction *action = addEntry(entry.text, entry.datum, !entry.enabled);
    if (entry.isObject()) {
        // The title is the action's text, in which "&" is already doubled, and not the entry's raw
        // text.
        auto *commands = new CommandMenu(action->text(), entry.datum, this);
        commands->declineRecheck(entry.noRecheck);
        // The handler needs its own copies, because the entry is only a reference and a command is
        // chosen after this call has returned.
        const QString profileName = entry.profileName;
        const NagiosObjectInfo object = entry.object;
        connect(commands, &CommandMenu::commandChosen, this,
                [this, profileName, object](CommandKind kind) { emit commandChosen(profileName, object, kind); });
        action->setMenu(commands);
    }
    if (entry.state != ObjectsMenuModel::StateKind::None)
        action->setIcon(stateIcon(entry.state));
    if (!entry.toolTip.isEmpty()) {
        // Entries of the JSON source carry the whole plugin output there;
        // without such entries the menu shows no tool tips at all.
        action->setToolTip(entry.toolTip);
        setToolTipsVisible(true);
    }
    return action;
}

QIcon ObjectsMenu::stateIcon(ObjectsMenuModel::StateKind state)
{
    using ObjectsMenuModel::StateKind;
    static QHash<int, QIcon> icons;
    // A static's initialiser runs once, so the clean-up routine is registered once, however many
    // icons are made.
    static const bool cleanUp = [] {
        // Pixmaps go before the application object does.
        qAddPostRoutine([] { icons.clear(); });
        return true;
    }();
    Q_UNUSED(cleanUp);
    const auto found = icons.constFind(int(state));
    if (found != icons.cend())
        return *found;

    QColor colour;
    bool host = false;
    // A down host and a critical service share their colour; the shape alone tells them apart.
    // None returns before anything is drawn or stored.
    switch (state) {
    case StateKind::HostDown: colour = QColor(0xe0, 0x20, 0x20); host = true; break;
    case StateKind::HostUnreachable: colour = QColor(0x90, 0x10, 0x10); host = true; break;
    case StateKind::Critical: colour = QColor(0xe0, 0x20, 0x20); break;
    case StateKind::Warning: colour = QColor(0xf0, 0xc0, 0x00); break;
    case StateKind::Unknown: colour = QColor(0xf0, 0x80, 0x00); break;
    case StateKind::None: return QIcon();
    }
    // With a one-pixel pen centred on its edge, a shape from 2.5 to 13.5 covers pixels 2 to 14
    // exactly, which leaves two clear pixels on each side of the 16.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour.darker(160), 1));
    painter.setBrush(colour);
    if (host)
        painter.drawRect(QRectF(2.5, 2.5, 11, 11));
    else
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    // Painting must end before the pixmap is copied into the icon.
    painter.end();
    return *icons.insert(int(state), QIcon(pixmap));
}
