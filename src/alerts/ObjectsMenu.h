// The pop-up menu of down hosts and problem services. It lives only while it
// is open; every entry carries the address it opens as its datum.
#pragma once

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
    const QList<QAction *> &entryActions() const { return entries; }

private:
    QList<QAction *> entries;
};
