// Draws the state column of the problems table: a selected row keeps its
// state's colour in that cell, so the row the user is on still tells at a
// glance how bad it is; the other cells show the selection as usual.
#pragma once

#include <QStyledItemDelegate>

class ProblemStateDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
