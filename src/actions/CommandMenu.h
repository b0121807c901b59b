// The commands for one object as a menu: the submenu of an entry of the
// object list (with "Open page" first) and the popup's menu.
#pragma once

#include "CommandKind.h"

#include <QMenu>

class CommandMenu : public QMenu
{
    Q_OBJECT

public:
    // A non-empty link adds "Open page" first, with the link as its datum for
    // the handler of the whole menu. The commands carry no address as datum.
    CommandMenu(const QString &title, const QString &link, QWidget *parent = nullptr);

    QAction *commandAction(CommandKind kind) const;

signals:
    void commandChosen(CommandKind kind);

private:
    void addCommand(const QString &text, CommandKind kind);

    QList<std::pair<CommandKind, QAction *>> commands;
};
