// The pop-up menu of down hosts and problem services. It lives only while it
// is open; every entry carries the address it opens as its datum. An object's
// entry opens a submenu: its page and the commands for it.
#pragma once

#include "CommandKind.h"
#include "ObjectsMenuModel.h"

#include <QIcon>
#include <QList>
#include <QMenu>

class QAction;

class ObjectsMenu : public QMenu
{
    Q_OBJECT

public:
    explicit ObjectsMenu(QWidget *parent = nullptr);
    ~ObjectsMenu() override;

    QAction *addEntry(const QString &text, const QString &data, bool disabled);
    // An entry of the model, with the icon of its state; an object's entry
    // with its submenu.
    QAction *addEntry(const ObjectsMenuModel::Entry &entry);

    // A small coloured mark for a state: a square for a host, a disc for a
    // service. Made once per state for the whole run.
    static QIcon stateIcon(ObjectsMenuModel::StateKind state);
    const QList<QAction *> &entryActions() const { return entries; }

signals:
    // A command chosen in an object's submenu.
    void commandChosen(const QString &profileName, const NagiosObjectInfo &object, CommandKind kind);

private:
    QList<QAction *> entries;
};
