/*
 * Counts the changes that got no popup of their own and shows the running total in a single
 * window. The constructor builds the widgets, then calls add(0, 0) to fill in the text and colour.
 * Later calls to add() raise the two totals, rewrite the labels and may turn the window red.
 */
#include "OverflowWindow.h"

#include "InformationWindow.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmapCache>
#include <QPushButton>
#include <QVBoxLayout>

OverflowWindow::OverflowWindow(bool stayOnTop)
    : QWidget(nullptr, InformationWindow::popupFlags(stayOnTop))
{
    lbSummary = new QLabel(this);
    lbSummary->setTextFormat(Qt::PlainText);
    lbSummary->setWordWrap(true);
    lbSummary->setStyleSheet(QStringLiteral("QLabel { font-size: 12pt; font-weight: bold;}"));
    lbEventTime = new QLabel(this);
    btnProblems = new QPushButton(tr("Problems..."), this);
    btnProblems->setToolTip(tr("Every current problem of every profile in one window"));
    closeButton = new QPushButton(tr("Ok"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnProblems);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    layout->addWidget(lbSummary, 1);
    layout->addWidget(lbEventTime);
    layout->addLayout(buttons);

    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(btnProblems, &QPushButton::clicked, this, &OverflowWindow::problemsWindowRequested);
    setWindowTitle(tr("Vigitray: more changes of status"));
    // PopupShelf reserves room with fixedSize() before this window exists, so the real size has to
    // match it.
    setFixedSize(fixedSize());
    add(0, 0);
}

OverflowWindow::~OverflowWindow()
{
    // Same reason as the single-change popup: the style's pieces drawn in
    // this window's colours are never asked for again.
    QPixmapCache::clear();
}

void OverflowWindow::add(int more, int moreProblems)
{
    // Read before the totals change, so that the style sheet is set again only when the colour
    // flips. After add(0, 0) the window is green; add(3, 1) turns it red, and add(2, 0) then
    // leaves the sheet alone at 5 changes.
    const bool wasRed = problems > 0;
    changes += more;
    problems += moreProblems;
    lbSummary->setText(tr("%Ln more changes", nullptr, changes));
    lbEventTime->setText(QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss dd.MM.yyyy")));
    if (styleSheet().isEmpty() || wasRed != (problems > 0))
        setStyleSheet(problems > 0
                          ? QStringLiteral("QWidget { background: red ; font-size: 10pt; font-weight: bold; }")
                          : QStringLiteral("QWidget { background: LimeGreen ; font-size: 10pt; font-weight: bold }"));
}

QString OverflowWindow::summaryText() const
{
    return lbSummary->text();
}

void OverflowWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    // Deletion ends this count: the shelf's guarded pointer turns null, and a later overflow
    // starts again from zero in a new window.
    deleteLater();
}
