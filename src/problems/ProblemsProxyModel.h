// The problems table as the window shows it: the worst first (see
// ProblemsModel::SeverityRole), then by host, service and profile; any
// column sorts, ties keep that order; a filter text matches any column.
#pragma once

#include <QSortFilterProxyModel>

class ProblemsProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ProblemsProxyModel(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
