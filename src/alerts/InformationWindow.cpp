#include "InformationWindow.h"

#include "AlertTexts.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QPixmapCache>

namespace {

int minuteMilliseconds = 60000;

} // namespace

Qt::WindowFlags InformationWindow::popupFlags(bool stayOnTop)
{
    Qt::WindowFlags flags = Qt::SubWindow | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint;
    if (stayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

int InformationWindow::minuteForPopups()
{
    return minuteMilliseconds;
}

InformationWindow::InformationWindow(QWidget *parent, const NagiosObjectInfo &info, const ServerConfig &config,
                                     const QPoint &position)
    : QWidget(parent, popupFlags(config.PopupsStayOnTop))
{
    ui.setupUi(this);

    // Name, link and status come from the server's page: the link label gets
    // escaped rich text, the status plain text.
    ui.lbHostLink->setTextFormat(Qt::RichText);
    ui.lbHostLink->setText(AlertTexts::objectAnchor(info.objectName, info.objectLink));
    ui.lbStatus->setTextFormat(Qt::PlainText);
    ui.lbStatus->setText(AlertTexts::statusText(info));
    ui.lbObjectName->setText(info.objectType == 1 ? tr(" Name of service:") : tr(" Hostname:"));
    ui.lbEventTime->setText(QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss dd.MM.yyyy")));

    if (info.objectState == 1)
        setStyleSheet(QStringLiteral("QWidget { background: LimeGreen ; font-size: 10pt; font-weight: bold }"));
    else
        setStyleSheet(QStringLiteral("QWidget { background: red ; font-size: 10pt; font-weight: bold; }"));
    ui.lbHostLink->setStyleSheet(QStringLiteral("QLabel { font-size: 12pt; font-weight: bold;}"));
    ui.cbAutoClose->setStyleSheet(QStringLiteral("QCheckBox { font-size: 8pt; font-weight: normal }"));

    if (config.AutoClose) {
        popupTimer.setSingleShot(true);
        popupTimer.start(config.AutoCloseTime * minuteMilliseconds);
        ui.cbAutoClose->setEnabled(true);
        ui.cbAutoClose->setChecked(true);
        connect(&popupTimer, &QTimer::timeout, this, &QWidget::close);
        connect(ui.cbAutoClose, &QCheckBox::toggled, this, &InformationWindow::processCbAutoClose);
    }

    setWindowTitle(tr("Vigitray: change of status"));
    setGeometry(position.x(), position.y(), 280, 121);
    ui.lbHostLink->setFocus();
    show();
}

InformationWindow::~InformationWindow()
{
    // The style keeps the Close button it drew in the popup's colours in the
    // global pixmap cache, under a key of this window's own palette: nothing
    // will ask for it again. Left there, every popup of a long run would add
    // one until the cache is full (10 MB). Anything else in the cache is
    // simply drawn again when next needed.
    QPixmapCache::clear();
}

void InformationWindow::setMinuteForTests(int milliseconds)
{
    minuteMilliseconds = milliseconds;
}

void InformationWindow::processCbAutoClose(bool checked)
{
    // The box starts ticked, so unticking is the only change: automatic
    // closing cannot be switched back on for this window.
    popupTimer.stop();
    ui.cbAutoClose->setEnabled(checked);
}

void InformationWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    deleteLater();
}
