/*
 * Builds one window that sums up a burst of changes, coloured once by whether the burst has
 * problems. The constructor copies what it needs from the burst and the configuration, so neither
 * is kept. Clicks leave as signals that carry the stored profile name, and the owner opens the
 * list or the problems window. Closing, by button, timer or from outside, ends in closeEvent(),
 * which schedules the deletion.
 */
#include "SummaryWindow.h"

#include "AnnouncementBurst.h"
#include "InformationWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QPushButton>
#include <QVBoxLayout>

SummaryWindow::SummaryWindow(const AnnouncementBurst &burst, const ServerConfig &config, const QPoint &position,
                             bool showNow)
    : QWidget(nullptr, InformationWindow::popupFlags(config.PopupsStayOnTop)),
      profile(config.ProfileName),
      problems(burst.hasProblems())
{
    // The profile's name is the user's text: plain text, like everything here.
    auto *lbProfile = new QLabel(tr("Profile: %1").arg(config.ProfileName), this);
    lbProfile->setTextFormat(Qt::PlainText);
    lbSummary = new QLabel(burst.text(), this);
    lbSummary->setTextFormat(Qt::PlainText);
    lbSummary->setWordWrap(true);
    lbSummary->setStyleSheet(QStringLiteral("QLabel { font-size: 12pt; font-weight: bold;}"));
    auto *lbEventTime =
        new QLabel(QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss dd.MM.yyyy")), this);

    cbAutoClose = new QCheckBox(tr("Close automatically"), this);
    cbAutoClose->setStyleSheet(QStringLiteral("QCheckBox { font-size: 8pt; font-weight: normal }"));
    // Stays greyed out unless the profile closes its popups by itself; the AutoClose branch below
    // enables it.
    cbAutoClose->setEnabled(false);
    btnShowList = new QPushButton(tr("Show the list"), this);
    btnProblems = new QPushButton(tr("Problems..."), this);
    btnProblems->setToolTip(tr("Every current problem of every profile in one window"));
    closeButton = new QPushButton(tr("Ok"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cbAutoClose, 1);
    buttons->addWidget(btnShowList);
    buttons->addWidget(btnProblems);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    layout->addWidget(lbProfile);
    layout->addWidget(lbSummary, 1);
    layout->addWidget(lbEventTime);
    layout->addLayout(buttons);

    setStyleSheet(problems ? QStringLiteral("QWidget { background: red ; font-size: 10pt; font-weight: bold; }")
                           : QStringLiteral("QWidget { background: LimeGreen ; font-size: 10pt; font-weight: bold }"));

    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // The button's own signal knows no profile, so the lambda adds the stored name.
    connect(btnShowList, &QPushButton::clicked, this, [this] { emit listRequested(profile); });
    connect(btnProblems, &QPushButton::clicked, this, &SummaryWindow::problemsWindowRequested);
    if (config.AutoClose) {
        popupTimer.setSingleShot(true);
        popupTimer.start(config.AutoCloseTime * InformationWindow::minuteForPopups());
        cbAutoClose->setEnabled(true);
        // Ticked before `toggled` is connected below. The other way round, this very call would
        // stop the timer that has just been started.
        cbAutoClose->setChecked(true);
        connect(&popupTimer, &QTimer::timeout, this, &QWidget::close);
        // Unticking the box keeps the window open for good: the timer stops and the box is
        // disabled, so the countdown cannot be started again.
        connect(cbAutoClose, &QCheckBox::toggled, this, [this] {
            popupTimer.stop();
            cbAutoClose->setEnabled(false);
        });
    }

    setWindowTitle(burst.title());
    resize(280, 121);
    move(position);
    // With `showNow` false the window stays hidden, so that PopupShelf can measure and move it
    // before it appears.
    if (showNow)
        show();
}

SummaryWindow::~SummaryWindow()
{
    // Same reason as the single-change popup: the style's pieces drawn in
    // this window's colours are never asked for again.
    QPixmapCache::clear();
}

QString SummaryWindow::summaryText() const
{
    return lbSummary->text();
}

void SummaryWindow::mouseReleaseEvent(QMouseEvent *event)
{
    // Reached by clicks on the bare window and on its labels, which pass the mouse on to their
    // parent; the push buttons keep their clicks to themselves. The window stays open after the
    // request.
    if (event->button() == Qt::LeftButton)
        emit listRequested(profile);
    QWidget::mouseReleaseEvent(event);
}

void SummaryWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    // Deferred, because the close may come from a signal of this window's own button or timer,
    // which must outlive the call.
    deleteLater();
}
