/*
 * Shows the problems through a proxy that filters and sorts, with two labels that follow the model
 * and the proxy. Indexes from the view belong to the proxy and must be mapped before they are used
 * as rows of the model. The layout is read once at construction and saved when the window hides.
 * Commands are not carried out here: the context menu emits them with a copy of the problem.
 */
#include "ProblemsWindow.h"

#include "AlertTexts.h"
#include "ProblemsModel.h"
#include "ProblemsProxyModel.h"
#include "ProblemStateDelegate.h"
#include "SettingsStore.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QShortcut>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString settingsGroup = QStringLiteral("ProblemsWindow");
const QString geometryKey = QStringLiteral("Geometry");
const QString columnWidthsKey = QStringLiteral("ColumnWidths");

// In pixels and in the order of ProblemsModel::Column, so a new column needs its width at the same
// position.
const int defaultColumnWidths[ProblemsModel::ColumnCount] = {100, 140, 140, 140, 120, 150, 70, 200};

} // namespace

ProblemsWindow::ProblemsWindow(ProblemsModel *model, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , model(model)
    , proxy(new ProblemsProxyModel(this))
    , edFilter(new QLineEdit(this))
    , tvProblems(new QTableView(this))
    , lbCount(new QLabel(this))
    , lbLastKnown(new QLabel(this))
{
    setWindowTitle(tr("Vigitray: problems"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/icon16x16.png")));

    edFilter->setObjectName(QStringLiteral("edFilter"));
    edFilter->setPlaceholderText(tr("Filter: text in any column"));
    edFilter->setClearButtonEnabled(true);
    tvProblems->setObjectName(QStringLiteral("tvProblems"));
    lbCount->setObjectName(QStringLiteral("lbCount"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(edFilter);
    layout->addWidget(tvProblems);
    layout->addWidget(lbLastKnown);
    layout->addWidget(lbCount);
    lbLastKnown->setObjectName(QStringLiteral("lbLastKnown"));
    lbLastKnown->setTextFormat(Qt::PlainText);
    lbLastKnown->setWordWrap(true);
    connect(model, &ProblemsModel::lastKnownProfilesChanged, this, &ProblemsWindow::updateLastKnown);
    // The signal tells only of later changes, so the label's first state has to be set here.
    updateLastKnown();

    proxy->setSourceModel(model);
    tvProblems->setModel(proxy);
    tvProblems->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvProblems->setSelectionMode(QAbstractItemView::SingleSelection);
    tvProblems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvProblems->setAlternatingRowColors(true);
    // The view does not take ownership of a delegate; the parent given here deletes it.
    tvProblems->setItemDelegateForColumn(ProblemsModel::StateColumn, new ProblemStateDelegate(tvProblems));
    tvProblems->setWordWrap(false);
    tvProblems->setTextElideMode(Qt::ElideRight);
    tvProblems->verticalHeader()->hide();
    tvProblems->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    tvProblems->horizontalHeader()->setStretchLastSection(true);
    tvProblems->horizontalHeader()->setHighlightSections(false);
    tvProblems->setSortingEnabled(true);
    // Ascending puts the worst first, because the state column sorts by severity and smaller is
    // worse.
    tvProblems->sortByColumn(ProblemsModel::StateColumn, Qt::AscendingOrder);
    tvProblems->setContextMenuPolicy(Qt::CustomContextMenu);

    // A fixed string is matched literally, so "(" or "." in the filter stands for itself.
    connect(edFilter, &QLineEdit::textChanged, proxy, &QSortFilterProxyModel::setFilterFixedString);
    connect(edFilter, &QLineEdit::returnPressed, tvProblems, qOverload<>(&QWidget::setFocus));
    connect(tvProblems, &QAbstractItemView::activated, this, &ProblemsWindow::openPage);
    connect(tvProblems, &QWidget::customContextMenuRequested, this, &ProblemsWindow::showContextMenu);
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, edFilter,
            qOverload<>(&QWidget::setFocus));
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    // The proxy drops rows before the model has let them go: count after both.
    for (QAbstractItemModel *counted : {static_cast<QAbstractItemModel *>(model), static_cast<QAbstractItemModel *>(proxy)}) {
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(counted, signal, this, &ProblemsWindow::updateCount);
        connect(counted, &QAbstractItemModel::modelReset, this, &ProblemsWindow::updateCount);
        connect(counted, &QAbstractItemModel::layoutChanged, this, &ProblemsWindow::updateCount);
    }

    // Needs the model set above: before that the header has no sections whose widths could be set.
    restoreLayout();
    updateCount();
}

ProblemsWindow::~ProblemsWindow()
{
    // A window already hidden has saved in hideEvent(). One destroyed while visible must save
    // here, since by the time the base destructor hides it, this class's override is no longer
    // called.
    if (isVisible())
        saveLayout();
}

void ProblemsWindow::bringUp()
{
    show();
    raise();
    activateWindow();
    tvProblems->setFocus();
    // A current row from an earlier showing is kept; otherwise the first row is made current so
    // that the keyboard has a starting point.
    if (!tvProblems->currentIndex().isValid() && proxy->rowCount() > 0)
        tvProblems->setCurrentIndex(proxy->index(0, 0));
}

void ProblemsWindow::openPage(const QModelIndex &index)
{
    // The proxy passes the role on to the model. An index that is no longer valid gives an empty
    // link.
    const QString link = index.data(ProblemsModel::LinkRole).toString();
    if (AlertTexts::isWebLink(link))
        QDesktopServices::openUrl(QUrl(link));
}

void ProblemsWindow::fillContextMenu(QMenu &menu, const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // A poll can change the rows while the menu is open. The persistent index follows its row and
    // turns invalid when the row goes, where a plain index could point at another problem.
    const QPersistentModelIndex row(index);
    QAction *open = menu.addAction(tr("Open page"), this, [this, row] { openPage(row); });
    open->setEnabled(AlertTexts::isWebLink(index.data(ProblemsModel::LinkRole).toString()));

    if (!isSignalConnected(QMetaMethod::fromSignal(&ProblemsWindow::commandRequested)))
        return;
    menu.addSeparator();
    // Mapped first, as row 0 of the view may be row 7 of the model. It is a copy, not a reference,
    // so the command still names the clicked object if the model drops or moves it meanwhile.
    const ProblemsModel::Problem problem = model->problemAt(proxy->mapToSource(index).row());
    const std::pair<Command, QString> commands[] = {
        {Acknowledge, tr("Acknowledge...")},
        {ScheduleDowntime, tr("Schedule downtime...")},
        {Recheck, tr("Recheck now")},
    };
    for (const auto &[command, text] : commands) {
        // The init-capture gives each action its own command; a structured binding cannot be
        // captured by plain name before C++20.
        menu.addAction(text, this, [this, problem, command = command] {
            emit commandRequested(problem.profile, problem.record, command);
        });
    }
}

void ProblemsWindow::showContextMenu(const QPoint &position)
{
    // The position is in viewport coordinates, which is why the menu is also placed through the
    // viewport and not the table, whose origin lies above the header.
    const QModelIndex index = tvProblems->indexAt(position);
    if (!index.isValid())
        return;
    QMenu menu(this);
    fillContextMenu(menu, index);
    menu.exec(tvProblems->viewport()->mapToGlobal(position));
}

void ProblemsWindow::updateLastKnown()
{
    QStringList lines;
    const auto profiles = model->lastKnownProfiles();
    // The two-argument arg() fills both places in one pass, so a profile name holding "%2" is not
    // mistaken for the place of the time.
    for (const auto &[profile, since] : profiles)
        lines.append(tr("No answer from profile '%1' since %2: its rows (greyed) are the last known problems.")
                         .arg(profile, since.toString(QStringLiteral("hh:mm"))));
    lbLastKnown->setText(lines.join(QLatin1Char('\n')));
    // Hidden when there is nothing to say, so that the layout leaves no gap for it.
    lbLastKnown->setVisible(!lines.isEmpty());
}

void ProblemsWindow::updateCount()
{
    lbCount->setText(tr("Shown: %1 of %2").arg(proxy->rowCount()).arg(model->rowCount()));
}

void ProblemsWindow::hideEvent(QHideEvent *event)
{
    saveLayout();
    QWidget::hideEvent(event);
}

void ProblemsWindow::restoreLayout()
{
    auto settings = SettingsStore::open();
    settings->beginGroup(settingsGroup);
    // Fails on the empty value of a first run or on data it cannot read; the fixed size then
    // applies.
    if (!restoreGeometry(settings->value(geometryKey).toByteArray()))
        resize(1100, 480);
    const QStringList widths = settings->value(columnWidthsKey).toStringList();
    settings->endGroup();
    for (int column = 0; column < ProblemsModel::ColumnCount; ++column) {
        // A missing entry, text that is no number and a zero all end as 0 and take the default:
        // stored "90", "0" gives 90 for the first column and 140 for the second.
        const int stored = column < widths.size() ? widths.at(column).toInt() : 0;
        tvProblems->setColumnWidth(column, stored > 0 ? stored : defaultColumnWidths[column]);
    }
}

void ProblemsWindow::saveLayout() const
{
    QStringList widths;
    for (int column = 0; column < ProblemsModel::ColumnCount; ++column)
        widths.append(QString::number(tvProblems->columnWidth(column)));
    auto settings = SettingsStore::open();
    settings->beginGroup(settingsGroup);
    settings->setValue(geometryKey, saveGeometry());
    settings->setValue(columnWidthsKey, widths);
    settings->endGroup();
}
