// The commands for one object as a menu: the submenu of an entry of the
// object list and the popup's menu, both with "Open page" first.
#pragma once

#include "CommandKind.h"

#include <QMenu>

class CommandMenu : public QMenu
{
    Q_OBJECT

public:
    // "Open page" carries a web link as its datum, for the handler of the
    // whole menu; without one (an Icinga 2 profile with no Icinga Web
    // address) it is shown greyed. The commands carry no address as datum.
    CommandMenu(const QString &title, const QString &link, QWidget *parent = nullptr);

    QAction *pageAction() const { return page; }
    QAction *commandAction(CommandKind kind) const;
    // "Recheck now" greyed, with the reason as its tool tip (none: offered).
    void declineRecheck(const QString &why);

signals:
    void commandChosen(CommandKind kind);

private:
    void addCommand(const QString &text, CommandKind kind);

    QAction *page = nullptr;
    QList<std::pair<CommandKind, QAction *>> commands;
};
