// The window of every current problem of every profile: a filter box over a
// sortable table, the worst first. Enter or a double click opens the object's
// page; the context menu opens it too and offers the commands on the object.
// The window shows the model it is given and owns nothing of the sessions.
#pragma once

#include "NagiosObjectInfo.h"

#include <QWidget>

class ProblemsModel;
class ProblemsProxyModel;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;

class ProblemsWindow : public QWidget
{
    Q_OBJECT

public:
    // What the context menu offers beside "Open page"; the entries are there
    // only while something listens to commandRequested.
    enum Command { Acknowledge, ScheduleDowntime, Recheck };
    Q_ENUM(Command)

    explicit ProblemsWindow(ProblemsModel *model, QWidget *parent = nullptr);
    ~ProblemsWindow() override;

    // Shown, in front, with the keyboard in the table.
    void bringUp();

    QTableView *view() const { return tvProblems; }
    QLineEdit *filterEdit() const { return edFilter; }
    QLabel *lastKnownNote() const { return lbLastKnown; }
    ProblemsProxyModel *proxyModel() const { return proxy; }
    // The entries of the context menu for a row of the view.
    void fillContextMenu(QMenu &menu, const QModelIndex &index);

signals:
    void commandRequested(const QString &profileName, const NagiosObjectInfo &record, int command);

public slots:
    // Opens the page of the object in a row of the view (http and https only).
    void openPage(const QModelIndex &index);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void showContextMenu(const QPoint &position);
    void updateCount();
    void updateLastKnown();
    void restoreLayout();
    void saveLayout() const;

    ProblemsModel *model;
    ProblemsProxyModel *proxy;
    QLineEdit *edFilter;
    QTableView *tvProblems;
    QLabel *lbCount;
    // Which profiles' rows are the last known problems, under the table.
    QLabel *lbLastKnown;
};
