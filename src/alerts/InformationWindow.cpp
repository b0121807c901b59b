#include "InformationWindow.h"

#include "AlertTexts.h"
#include "CommandMenu.h"
#include "ServerKinds.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QLabel>
#include <QPixmapCache>
#include <QUrl>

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
                                     const QPoint &position, bool showNow)
    : QWidget(parent, popupFlags(config.PopupsStayOnTop))
{
    ui.setupUi(this);

    // Name, link and status come from the server's page: the link label gets
    // escaped rich text, the status plain text.
    ui.lbHostLink->setTextFormat(Qt::RichText);
    ui.lbHostLink->setText(AlertTexts::objectAnchor(info.shownName(), info.objectLink));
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

    if (info.objectState == 0) {
        auto *menu = new CommandMenu(QString(), info.objectLink, this);
        menu->declineRecheck(ServerKinds::noRecheckText(config));
        menu->setStyleSheet(QStringLiteral("QMenu { background: palette(window); font-weight: normal }"));
        const QString link = info.objectLink;
        connect(menu->pageAction(), &QAction::triggered, this, [link] { QDesktopServices::openUrl(QUrl(link)); });
        const QString profileName = config.ProfileName;
        connect(menu, &CommandMenu::commandChosen, this,
                [this, profileName, info](CommandKind kind) { emit commandChosen(profileName, info, kind); });
        commands = menu;
        ui.tbActions->setMenu(menu);
        ui.tbActions->setStyleSheet(QStringLiteral("QToolButton { font-size: 8pt; font-weight: normal }"));
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, this,
                [this](const QPoint &at) { commands->popup(mapToGlobal(at)); });
    } else {
        ui.tbActions->hide();
    }

    setWindowTitle(tr("Vigitray: change of status"));
    const int height = 121 + showDetails(info);
    setFixedSize(280, height);
    move(position);
    ui.lbHostLink->setFocus();
    if (showNow)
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

int InformationWindow::showDetails(const NagiosObjectInfo &info)
{
    // What the JSON source adds: the plugin output, cut to the popup's width
    // and whole in the tool tip, and since when. A recovery's output is not
    // known: the last one would be the problem's.
    const bool problem = info.objectState == 0;
    const QString output = problem ? AlertTexts::outputLine(info.pluginOutput) : QString();
    const QString since = problem ? AlertTexts::sinceText(info) : QString();
    const QString labelStyle = QStringLiteral("QLabel { font-size: 9pt; font-weight: normal }");
    int extra = 0;
    ui.lbPluginOutput->setVisible(!output.isEmpty());
    if (!output.isEmpty()) {
        ui.lbPluginOutput->setStyleSheet(labelStyle);
        ui.lbPluginOutput->ensurePolished();
        const int room = 280 - layout()->contentsMargins().left() - layout()->contentsMargins().right();
        ui.lbPluginOutput->setText(ui.lbPluginOutput->fontMetrics().elidedText(output, Qt::ElideRight, room));
        ui.lbPluginOutput->setToolTip(AlertTexts::plainToolTip(info.pluginOutput));
        extra += ui.lbPluginOutput->sizeHint().height() + layout()->spacing();
    }
    ui.lbSince->setVisible(!since.isEmpty());
    if (!since.isEmpty()) {
        ui.lbSince->setStyleSheet(labelStyle);
        ui.lbSince->setText(since);
        extra += ui.lbSince->sizeHint().height() + layout()->spacing();
    }
    return extra;
}

void InformationWindow::showProfile(const QString &line)
{
    if (line.isEmpty() || lbProfile)
        return;
    // The profile's name is the user's and the address the server's: plain
    // text, cut to the popup's width, whole in the tool tip.
    lbProfile = new QLabel(this);
    lbProfile->setObjectName(QStringLiteral("lbProfile"));
    lbProfile->setTextFormat(Qt::PlainText);
    lbProfile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    lbProfile->setStyleSheet(QStringLiteral("QLabel { font-size: 9pt; font-weight: bold }"));
    lbProfile->ensurePolished();
    const int room = width() - layout()->contentsMargins().left() - layout()->contentsMargins().right();
    lbProfile->setText(lbProfile->fontMetrics().elidedText(line, Qt::ElideRight, room));
    lbProfile->setToolTip(AlertTexts::plainToolTip(line));
    static_cast<QBoxLayout *>(layout())->insertWidget(0, lbProfile);
    setFixedSize(width(), height() + lbProfile->sizeHint().height() + layout()->spacing());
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
