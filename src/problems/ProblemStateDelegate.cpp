/*
 * Clears the selected flag on cells that bring their own background, before they are painted.
 */
#include "ProblemStateDelegate.h"

void ProblemStateDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->backgroundBrush.style() != Qt::NoBrush)
        option->state &= ~QStyle::State_Selected;
}
