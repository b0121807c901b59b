/*
 * Turns the changes found by the sessions' polls into notifications, tray balloons or popups, with
 * sound and a flashing icon, and keeps the tray icon, its tooltip and its menu up to date. News
 * enters through collect(), which gathers the passes of one poll, and announce() then decides
 * between one summary, one joint message and single alerts. Popups go to the shelf, while tray
 * messages pass through a holding queue until a tray or a notification server can show them. The
 * icon can be replaced at run time, so its path, tooltip, menu and wanted visibility are kept here
 * and applied to the new one.
 */
#include "TrayAlerts.h"

#include "AlertTexts.h"
#include "AnnouncementBurst.h"
#include "IconBadge.h"
#include "DockedTrayMessage.h"
#include "NotificationCenter.h"
#include "InformationWindow.h"
#include "ObjectsMenu.h"
#include "ObjectsMenuModel.h"
#include "OverflowWindow.h"
#include "PopupPlacement.h"
#include "SummaryWindow.h"
#include "TrayHostWatcher.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QScreen>
#include <QSoundEffect>
#include <QUrl>
#include <QWidget>

// Defined once here; PopupShelf.cpp only declares it and logs to the same category.
Q_LOGGING_CATEGORY(lcAlerts, "vigitray.alerts")

namespace {

// trayFlashed() counts these down, so one alert flashes for 12 x 400 ms = 4.8 seconds.
const int flashSteps = 12;
const int flashStepMilliseconds = 400;
const int balloonMilliseconds = 10000;
// A sound whose end is never reported (no audio device) is let go after this.
const int soundLifetimeMilliseconds = 30000;

// The session messages have always been the main object's texts.
struct VigitrayTexts
{
    Q_DECLARE_TR_FUNCTIONS(Vigitray)
};

// A Wayland client cannot choose where its windows go.
bool windowsCanBePlaced()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QRect screenGeometryOf(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

TrayAlerts::TrayAlerts(QWidget *window, const QList<ServerSession *> &sessions)
    : QObject(window),
      window(window),
      sessions(sessions),
      trayHosts(new TrayHostWatcher(this)),
      shownTrayIcon(QString::fromLatin1(AlertTexts::normalIcon))
{
    // The toolkit takes a StatusNotifier panel for its tray if there is one
    // when the first icon is made, for the whole run; else it draws the icon
    // itself in an X11 tray.
    const bool panel = TrayHostWatcher::statusNotifierHostRegistered();
    badgeFit = windowsCanBePlaced() && !panel ? IconBadge::Fit::Centred : IconBadge::Fit::Enlarged;
    setTrayIcon(shownTrayIcon);
    // On Wayland without a panel no icon is made yet. It comes with hostAppeared, or on demand
    // from systemTrayIcon().
    if (windowsCanBePlaced() || panel)
        makeTrayIcon();
    connect(trayHosts, &TrayHostWatcher::hostAppeared, this, &TrayAlerts::recreateTrayIcon);
    connect(&flashTimer, &QTimer::timeout, this, &TrayAlerts::trayFlashed);
    connect(&popups, &PopupShelf::problemsWindowRequested, this, &TrayAlerts::problemsWindowRequested);
    connect(&notifications, &NotificationAlerts::problemsWindowRequested, this,
            &TrayAlerts::problemsWindowRequested);
    connect(&notifications, &NotificationAlerts::commandChosen, this, &TrayAlerts::commandChosen);
    connect(&notifications.notificationCenter(), &NotificationCenter::serverAppeared, this,
            &TrayAlerts::releaseHeldMessages);
    popups.setOneAtATime(!windowsCanBePlaced());
}

TrayAlerts::~TrayAlerts() = default;

// Maps the setting to a valid kind: 0 and 1 stand, and whatever else it holds, such as 7, counts
// as 2.
int TrayAlerts::leftClickMenuKind() const
{
    return leftClickMenu == 0 ? 0 : leftClickMenu == 1 ? 1 : 2;
}

void TrayAlerts::showTrayMessage(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon,
                                 int milliseconds)
{
    shownTrayTitle = title;
    shownTrayText = text;
    // Behind those still held, so that they come out in order.
    heldMessages.hold({title, text, icon, milliseconds});
    releaseHeldMessages();
}

void TrayAlerts::releaseHeldMessages()
{
    if (heldMessages.isEmpty())
        return;
    const bool notificationServer = notifications.isAvailable();
    // Messages stay in the queue until one of the two ways out exists. A new server, a new icon
    // and showTrayIcon() each lead back here to try again.
    if (!notificationServer && !(trayMessage && trayMessage->showsBalloons())) {
        qCDebug(lcAlerts) << heldMessages.size() << "tray messages wait for a tray or a notification server";
        return;
    }
    // A click on a message that tells several opens none of their targets.
    if (heldMessages.size() > 1)
        forgetTrayMessageTarget();
    // The queue is emptied into a single message: with two held, the user gets one that tells
    // both, instead of a second balloon replacing the first.
    const TrayMessage message = heldMessages.takeAll();
    if (notificationServer)
        notifications.showMessage(message.title, message.text, message.icon == QSystemTrayIcon::Critical);
    else
        trayMessage->show(message);
}

void TrayAlerts::forgetTrayMessageTarget()
{
    lastTrayMessageLink.clear();
    lastTrayMessageProfile.clear();
}

// Creates the icon if there is none yet. The reference is good only until makeTrayIcon() next
// runs, as that destroys the old icon, so callers should not keep it.
QSystemTrayIcon &TrayAlerts::systemTrayIcon()
{
    if (!trayIcon)
        makeTrayIcon();
    return *trayIcon;
}

void TrayAlerts::setTrayMenu(QMenu *menu)
{
    trayMenu = menu;
    if (trayIcon)
        trayIcon->setContextMenu(menu);
    if (menu)
        connect(menu, &QMenu::aboutToShow, this, &TrayAlerts::showStaleProfilesInMenu);
}

// Runs each time the menu is about to open: the lines of the last opening are removed and new ones
// built from the sessions' present state. Sessions that are not running are left out.
void TrayAlerts::showStaleProfilesInMenu()
{
    if (!trayMenu)
        return;
    // Deleting an action also takes it out of the menu. The guarded pointers cover entries that
    // have already gone together with their menu.
    for (const QPointer<QAction> &entry : std::as_const(staleProfileEntries))
        delete entry.data();
    staleProfileEntries.clear();
    QList<AlertTexts::ProfileState> profiles;
    for (const ServerSession *session : sessions) {
        if (!session->isRunning())
            continue;
        AlertTexts::ProfileState profile;
        profile.name = session->config().ProfileName;
        profile.lastKnown = session->showsLastKnown();
        profile.noAnswerSince = session->noAnswerTime();
        profiles.append(profile);
    }
    const QStringList lines = AlertTexts::staleProfileLines(profiles);
    if (lines.isEmpty())
        return;
    // The new lines go in front of what is now the first entry, so lines A and B end up as A, B,
    // separator, old entries. In an empty menu this is null, and Qt then appends instead.
    QAction *first = trayMenu->actions().value(0);
    for (const QString &line : lines) {
        auto *entry = new QAction(line, trayMenu);
        entry->setEnabled(false);
        trayMenu->insertAction(first, entry);
        staleProfileEntries.append(entry);
    }
    // The separator is remembered as well, so that it disappears with the lines at the next
    // opening.
    staleProfileEntries.append(trayMenu->insertSeparator(first));
}

void TrayAlerts::showTrayIcon()
{
    // Remembered even while there is no icon; makeTrayIcon() reads it, so an icon made later shows
    // up without another call.
    trayIconWanted = true;
    if (trayIcon)
        trayIcon->setVisible(true);
    releaseHeldMessages();
}

// Builds a complete icon with its message helper before letting go of the old pair, and carries
// over the icon image, tooltip, menu and visibility. Used for the first icon and for replacements
// alike.
void TrayAlerts::makeTrayIcon()
{
    auto fresh = std::make_unique<QSystemTrayIcon>(shownIcon());
    fresh->setToolTip(trayToolTip);
    fresh->setContextMenu(trayMenu);
    connect(fresh.get(), &QSystemTrayIcon::activated, this, &TrayAlerts::trayIconActivated);
    connect(fresh.get(), &QSystemTrayIcon::messageClicked, this, &TrayAlerts::trayMessageClicked);
    auto message = std::make_unique<DockedTrayMessage>(*fresh);
    // The old icon's message for a tray that has gone: the new icon shows it.
    if (trayMessage) {
        if (const std::optional<TrayMessage> waiting = trayMessage->takeWaiting())
            heldMessages.putBack(*waiting);
    }
    // The order matters: the old message helper was built on the old icon, which the next line
    // destroys. Moving the pointer leaves the new icon at the same address, so the new helper's
    // reference stays good.
    trayMessage.reset();
    trayIcon = std::move(fresh);
    trayMessage = std::move(message);
    trayIcon->setVisible(trayIconWanted);
    // Sends out what was put back above, together with messages that had been waiting for a tray.
    releaseHeldMessages();
}

void TrayAlerts::setTrayIcon(const QString &path)
{
    shownTrayIcon = path;
    if (trayIcon)
        trayIcon->setIcon(shownIcon());
}

// Keeps two caches by path: the plain icons, and the same icons with the count drawn on. The
// badged ones hold for the present count only, so updateTrayToolTip() empties that cache when the
// number changes. With a count of zero, or the count switched off, the plain icon is returned.
QIcon TrayAlerts::shownIcon()
{
    auto icon = trayIcons.constFind(shownTrayIcon);
    if (icon == trayIcons.constEnd())
        icon = trayIcons.insert(shownTrayIcon, QIcon(shownTrayIcon));
    const int count = showCount ? unhandledCount : 0;
    if (count == 0)
        return *icon;
    auto badged = badgedIcons.constFind(shownTrayIcon);
    if (badged == badgedIcons.constEnd())
        badged = badgedIcons.insert(shownTrayIcon, IconBadge::withCount(*icon, count, badgeFit));
    return *badged;
}

void TrayAlerts::setShowCountOnIcon(bool show)
{
    showCount = show;
    setTrayIcon(shownTrayIcon);
}

void TrayAlerts::updateTrayIcon()
{
    setTrayIcon(AlertTexts::trayIconFor(ServerSession::activeSessionsCount, ServerSession::failedSessionsCount));
}

void TrayAlerts::updateTrayToolTip()
{
    QList<AlertTexts::ProfileState> profiles;
    int unhandled = 0;
    for (const ServerSession *session : sessions) {
        if (!session->isRunning())
            continue;
        AlertTexts::ProfileState profile;
        profile.name = session->config().ProfileName;
        profile.counts.hosts = session->problemHostsCount();
        profile.counts.services = session->problemServicesCount();
        profile.counts.handledHosts = session->handledHostsCount();
        profile.counts.handledServices = session->handledServicesCount();
        profile.obtained = session->lastAnswerTime();
        profile.lastKnown = session->showsLastKnown();
        profile.noAnswerSince = session->noAnswerTime();
        profile.waitingSince = session->waitingSince();
        profile.live = session->isLive();
        profiles.append(profile);
        // Problems still unhandled: 2 hosts and 5 services with 1 and 2 of them handled add 7 - 3
        // = 4. The lower limit of zero is applied per profile, so that one with more handled than
        // counted cannot lower the sum of the others.
        unhandled += qMax(0, profile.counts.hosts + profile.counts.services - profile.counts.handledHosts
                                 - profile.counts.handledServices);
    }
    if (unhandled != unhandledCount) {
        // Stored before the icon is set again, because shownIcon() draws this number. The path
        // stays as it is, so a flash in progress keeps its current image.
        unhandledCount = unhandled;
        badgedIcons.clear();
        setTrayIcon(shownTrayIcon);
    }
    trayToolTip = AlertTexts::toolTip(profiles);
    if (trayIcon)
        trayIcon->setToolTip(trayToolTip);
}

// An empty `profileName` puts all sessions into the menu; otherwise just those of that name. Their
// problems are read now, so the menu shows the state at the moment of opening.
void TrayAlerts::showObjectsMenu(int kind, const QString &profileName)
{
    QList<ObjectsMenuModel::ProfileProblems> profiles;
    for (const ServerSession *session : sessions) {
        if (profileName.isEmpty() || session->config().ProfileName == profileName)
            profiles.append({session->config(), session->isFailed(), session->problemHosts(),
                             session->problemServices(), session->noAnswerTime()});
    }

    ObjectsMenu menu;
    for (const ObjectsMenuModel::Entry &entry : ObjectsMenuModel::build(profiles, kind)) {
        if (entry.separator)
            menu.addSeparator();
        else
            menu.addEntry(entry);
    }

    // Asked for after the entries are in, since the size of the menu decides whether it opens to
    // the left of the cursor or above it.
    const QPoint position =
        PopupPlacement::menuPosition(QCursor::pos(), menu.sizeHint(), screenGeometryOf(window).size());
    if (window)
        window->activateWindow();
    connect(&menu, &QMenu::triggered, this, &TrayAlerts::hostsSrvcsMenuHandler);
    connect(&menu, &ObjectsMenu::commandChosen, this, &TrayAlerts::commandChosen);
    // Blocks until the menu closes. The menu lives on the stack, so its connections end with this
    // call.
    menu.exec(position);
}

// Tries the screen under the tray icon, then the main window's, then the primary one. An icon
// whose position is unknown has an invalid rectangle and is skipped; the fixed size is for the
// case of no screen at all.
QRect TrayAlerts::popupArea() const
{
    const QRect icon = trayIcon ? trayIcon->geometry() : QRect();
    const QScreen *screen = icon.isValid() ? QGuiApplication::screenAt(icon.center()) : nullptr;
    if (!screen && window)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TrayAlerts::showPopup(QWidget *popup, const ServerConfig &config, int changes, int problems)
{
    // The main window serves as the sample for frames: 804x630 outside and 800x600 inside give
    // 4x30. The shelf may delete the popup in the call below, so it must not be touched
    // afterwards.
    const QSize frameExtra = window ? window->frameGeometry().size() - window->size() : QSize(0, 0);
    popups.show(popup, popupArea(), frameExtra, changes, problems, config.PopupsStayOnTop);
}

// Takes the news of one whole poll. The test for a burst comes first, so a large poll becomes one
// summary whichever way the profile announces; below that, several changes share a message only
// when they would go out as balloons.
void TrayAlerts::announce(const ServerConfig &config, const QList<NagiosObjectInfo> &news)
{
    if (AnnouncementBurst::isBurst(news.size(), groupAbove)) {
        announceBurst(config, AnnouncementBurst(news));
    } else if (news.size() > 1 && config.UseTrayMessages && !notifies(config)) {
        // Each balloon replaces the one before: one for the whole poll.
        announcePollInOneMessage(config, news);
    } else {
        for (const NagiosObjectInfo &info : news)
            announceStatusChange(config, info);
    }
    updateTrayToolTip();
}

// While more passes follow, the news is only stored; the last pass joins it to what was stored,
// oldest first. Passes with 2, 0 and 3 changes thus lead to one announcement of 5. The tooltip is
// brought up to date either way.
void TrayAlerts::collect(const ServerSession *session, const QList<NagiosObjectInfo> &news)
{
    if (!session->morePassesFollow()) {
        QList<NagiosObjectInfo> all = pendingNews.take(session);
        announce(session->config(), all + news);
        return;
    }
    if (!news.isEmpty())
        pendingNews[session] += news;
    updateTrayToolTip();
}

// Announces what is still stored when a poll ends without a last pass through collect(). After a
// normal end the entry has already been taken, so nothing is told twice.
void TrayAlerts::pollFinished(const ServerSession *session)
{
    const auto pending = pendingNews.find(session);
    if (pending == pendingNews.end())
        return;
    const QList<NagiosObjectInfo> news = std::move(*pending);
    // Taken out before announcing, so that the map holds no entry for this poll while other code
    // runs.
    pendingNews.erase(pending);
    if (!news.isEmpty())
        announce(session->config(), news);
}

// On Wayland a notification server is used even for profiles set to popups. Without a server they
// fall back to the shelf, which shows one at a time there.
bool TrayAlerts::notifies(const ServerConfig &config) const
{
    return (config.UseTrayMessages || !windowsCanBePlaced()) && notifications.isAvailable();
}

void TrayAlerts::announcePollInOneMessage(const ServerConfig &config, const QList<NagiosObjectInfo> &news)
{
    const AnnouncementBurst poll(news);
    lastTrayMessageLink.clear();
    // Set before the message is shown: if it is joined with older held ones, releaseHeldMessages()
    // clears this target again, which it could not do for one set later.
    lastTrayMessageProfile = config.ProfileName;
    showTrayMessage(poll.title(),
                    AlertTexts::pollMessageText(news, config, ServerSession::activeSessionsCount),
                    poll.hasProblems() ? QSystemTrayIcon::Critical : QSystemTrayIcon::Information,
                    balloonMilliseconds);
    alertEffects(config, !poll.hasProblems());
}

// Tells one change by notification, balloon or popup, in that order of choice. State 0 is handled
// as a problem and state 1 as a recovery. Sound and flashing follow whichever way was taken.
void TrayAlerts::announceStatusChange(const ServerConfig &config, const NagiosObjectInfo &info)
{
    if (notifies(config)) {
        shownTrayTitle = AlertTexts::trayMessageTitle(info);
        shownTrayText = AlertTexts::trayMessageText(info, config, ServerSession::activeSessionsCount);
        notifications.announce(config, info, ServerSession::activeSessionsCount);
    } else if (config.UseTrayMessages) {
        lastTrayMessageLink = config.OpenUrlFromTray ? info.objectLink : QString();
        lastTrayMessageProfile.clear();
        showTrayMessage(AlertTexts::trayMessageTitle(info),
                        AlertTexts::trayMessageText(info, config, ServerSession::activeSessionsCount),
                        info.objectState == 0 ? QSystemTrayIcon::Critical : QSystemTrayIcon::Information,
                        balloonMilliseconds);
    } else {
        // Made hidden and without a position, as the shelf decides both. The connections come
        // before showPopup(), which may delete the popup for lack of room.
        auto *popup = new InformationWindow(nullptr, info, config, QPoint(), false);
        popup->showProfile(AlertTexts::profileHeading(config, ServerSession::activeSessionsCount));
        connect(this, &TrayAlerts::closeAllInformWin, popup, &QWidget::close);
        connect(popup, &InformationWindow::commandChosen, this, &TrayAlerts::commandChosen);
        showPopup(popup, config, 1, info.objectState == 0 ? 1 : 0);
    }
    alertEffects(config, info.objectState == 1);
}

void TrayAlerts::announceBurst(const ServerConfig &config, const AnnouncementBurst &burst)
{
    const QString text = AlertTexts::withProfileHeading(burst.text(), config, ServerSession::activeSessionsCount);
    if (notifies(config)) {
        shownTrayTitle = burst.title();
        shownTrayText = text;
        notifications.announceBurst(burst, shownTrayText);
    } else if (config.UseTrayMessages) {
        lastTrayMessageLink.clear();
        // One balloon stands for many objects, so a click opens the profile's list instead of a
        // single link.
        lastTrayMessageProfile = config.ProfileName;
        showTrayMessage(burst.title(), text,
                        burst.hasProblems() ? QSystemTrayIcon::Critical : QSystemTrayIcon::Information,
                        balloonMilliseconds);
    } else {
        auto *popup = new SummaryWindow(burst, config, QPoint(), false);
        connect(this, &TrayAlerts::closeAllInformWin, popup, &QWidget::close);
        connect(popup, &SummaryWindow::listRequested, this,
                [this](const QString &profile) { showObjectsMenu(leftClickMenuKind(), profile); });
        connect(popup, &SummaryWindow::problemsWindowRequested, this, &TrayAlerts::problemsWindowRequested);
        // If the shelf has no room, these totals are added to the overflow window: a burst of 12
        // with 2 hosts down and 3 service problems counts as 12 changes, 5 of them problems.
        showPopup(popup, config, burst.total(), burst.hostsDown() + burst.serviceProblems());
    }
    alertEffects(config, !burst.hasProblems());
}

void TrayAlerts::alertEffects(const ServerConfig &config, bool recovery)
{
    if (config.FlashesInTray)
        startTrayFlashing(recovery);
    if (!config.DisableSounds)
        playSound(recovery);
}

QSoundEffect *TrayAlerts::playingSound(bool recovery) const
{
    return recovery ? recoverySound : problemSound;
}

// Keeps at most one effect in use for problems and one for recoveries. A new one is released when
// it stops playing, fails to load or reaches its time limit, whichever comes first.
void TrayAlerts::playSound(bool recovery)
{
    QPointer<QSoundEffect> &sound = recovery ? recoverySound : problemSound;
    if (sound) {
        // Still playing (or loading): start it again rather than open a second stream.
        sound->play();
        return;
    }
    auto *effect = new QSoundEffect(this);
    sound = effect;
    connect(effect, &QSoundEffect::playingChanged, this, [this, effect] {
        if (!effect->isPlaying())
            releaseSound(effect);
    });
    connect(effect, &QSoundEffect::statusChanged, this, [this, effect] {
        if (effect->status() == QSoundEffect::Error)
            releaseSound(effect);
    });
    // The effect is the timer's context, so the timer is dropped with it and cannot fire on a
    // deleted object.
    QTimer::singleShot(soundLifetimeMilliseconds, effect, [this, effect] { releaseSound(effect); });
    // Set after the signals are connected, so that a file that fails to load is noticed.
    effect->setSource(QUrl::fromLocalFile(
        soundDirectory + QLatin1Char('/')
        + QLatin1String(recovery ? AlertTexts::recoverySoundFile : AlertTexts::problemSoundFile)));
    emit soundCreated(effect, recovery);
    effect->play();
}

// Clears the pointer at once, because the object itself lives on until the event loop deletes it,
// and playSound() must not start it again in between. A second call for the same effect does no
// harm.
void TrayAlerts::releaseSound(QSoundEffect *effect)
{
    for (QPointer<QSoundEffect> *sound : {&problemSound, &recoverySound})
        if (*sound == effect)
            sound->clear();
    effect->deleteLater();
}

void TrayAlerts::startTrayFlashing(bool recovery)
{
    // A new alert during a flash starts the count afresh and takes over the colours, so flashes do
    // not add up.
    flashStepsLeft = flashSteps;
    if (flashTimer.isActive())
        flashTimer.stop();
    flashRecovery = recovery;
    flashIcon = AlertTexts::firstFlashIcon(recovery);
    setTrayIcon(flashIcon);
    flashTimer.start(flashStepMilliseconds);
}

void TrayAlerts::trayFlashed()
{
    // The first image is set at the start, the next 11 ticks change it, and the 12th ends the
    // flash with the icon for the sessions' present state.
    if (--flashStepsLeft <= 0) {
        flashTimer.stop();
        updateTrayIcon();
        return;
    }
    if (!flashIcon.isEmpty()) {
        flashIcon = AlertTexts::nextFlashIcon(flashIcon, flashRecovery);
        setTrayIcon(flashIcon);
    }
}

void TrayAlerts::trayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger) {
        showObjectsMenu(leftClickMenuKind());
    } else if (reason == QSystemTrayIcon::MiddleClick) {
        // The middle button opens the other of the two kinds: 2 when the left one opens 1, and 1
        // when it opens 2. With other settings it does nothing.
        if (leftClickMenu == 1)
            showObjectsMenu(2);
        else if (leftClickMenu == 2)
            showObjectsMenu(1);
    }
}

void TrayAlerts::closeAllPopups()
{
    // The popups are told to close first; the shelf then forgets its queue, so that none of those
    // waiting moves up when a closed one is destroyed.
    emit closeAllInformWin();
    popups.closeAll();
    notifications.closeAll();
}

void TrayAlerts::showSessionMessage(const QString &text, ServerSession::InfoMessageType type)
{
    // Clicking a session's message should not open the link or list of an earlier alert.
    forgetTrayMessageTarget();
    updateTrayIcon();
    switch (type) {
    case ServerSession::InfoMessage:
        showTrayMessage(VigitrayTexts::tr("Vigitray: information"), text, QSystemTrayIcon::Information,
                        balloonMilliseconds);
        break;
    case ServerSession::ErrorMessage:
        updateTrayToolTip();
        showTrayMessage(VigitrayTexts::tr("Vigitray: error"), text, QSystemTrayIcon::Critical, balloonMilliseconds);
        break;
    // A fatal error shows no message from here; just the icon and the tooltip change.
    case ServerSession::FatalErrorMessage:
        updateTrayToolTip();
        break;
    default:
        break;
    }
}

void TrayAlerts::hostsSrvcsMenuHandler(QAction *action)
{
    const QString datum = action->data().toString();
    // An entry without data asks for the configuration. Other data is opened only if it is a web
    // link, and is ignored otherwise.
    if (datum.isEmpty())
        emit configurationRequested();
    else if (AlertTexts::isWebLink(datum))
        QDesktopServices::openUrl(QUrl(datum));
}

void TrayAlerts::recreateTrayIcon()
{
    makeTrayIcon();
    qCDebug(lcAlerts) << "tray icon made anew for a new tray host";
}

void TrayAlerts::trayMessageClicked()
{
    // A remembered profile comes before a link. After a session message or several joined ones
    // both are empty, and the click does nothing.
    if (!lastTrayMessageProfile.isEmpty())
        showObjectsMenu(leftClickMenuKind(), lastTrayMessageProfile);
    else if (AlertTexts::isWebLink(lastTrayMessageLink))
        QDesktopServices::openUrl(QUrl(lastTrayMessageLink));
}
