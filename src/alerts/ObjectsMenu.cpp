#include "ObjectsMenu.h"

#include <QAction>

ObjectsMenu::ObjectsMenu(QWidget *parent)
    : QMenu(parent)
{
}

ObjectsMenu::~ObjectsMenu()
{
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
