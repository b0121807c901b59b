/*
 * Sorts problem rows by the values the source model gives under SortRole. lessThan() walks a chain
 * of columns and compareColumn() fetches both rows' values for each, leaving the comparison to
 * compareValues(). The first column that differs decides.
 */
#include "ProblemsProxyModel.h"

#include "ProblemsModel.h"

#include <QDateTime>

namespace {

// Both values come from the same column, so the type of the left one picks the comparison for
// both.
int compareValues(const QVariant &left, const QVariant &right)
{
    if (left.userType() == QMetaType::QString)
        return QString::compare(left.toString(), right.toString(), Qt::CaseInsensitive);
    if (left.userType() == QMetaType::QDateTime) {
        const QDateTime a = left.toDateTime();
        const QDateTime b = right.toDateTime();
        return a < b ? -1 : b < a ? 1 : 0;
    }
    const int a = left.toInt();
    const int b = right.toInt();
    return a < b ? -1 : b < a ? 1 : 0;
}

int compareColumn(const QModelIndex &left, const QModelIndex &right, int column)
{
    return compareValues(left.siblingAtColumn(column).data(ProblemsModel::SortRole),
                         right.siblingAtColumn(column).data(ProblemsModel::SortRole));
}

} // namespace

ProblemsProxyModel::ProblemsProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setFilterKeyColumn(-1);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

bool ProblemsProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // With the host column sorted, two rows of host "web1" tie, so their severity decides, then
    // the service.
    for (const int column : {left.column(), int(ProblemsModel::StateColumn), int(ProblemsModel::HostColumn),
                             int(ProblemsModel::ServiceColumn), int(ProblemsModel::ProfileColumn)}) {
        if (const int order = compareColumn(left, right, column))
            return order < 0;
    }
    return false;
}
