// What the user sees and hears of the sessions' news: the tray icon with its
// tool tip and flashing, popups and balloons (one summary for a burst),
// sounds, and the object menus of a click on the icon. Vigitray owns it, the
// tray's context menu and the sessions; this only reads the sessions.
#pragma once

#include "CommandKind.h"
#include "HeldTrayMessages.h"
#include "IconBadge.h"
#include "NagiosObjectInfo.h"
#include "NotificationAlerts.h"
#include "PopupShelf.h"
#include "ServerConfig.h"
#include "ServerSession.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

class AnnouncementBurst;
class TrayHostWatcher;
class DockedTrayMessage;
class QAction;
class QMenu;
class QSoundEffect;
class QWidget;

class TrayAlerts : public QObject
{
    Q_OBJECT

public:
    // `window` is the configuration window: popups and menus go on its
    // screen. `sessions` is the owner's list, read at every use.
    TrayAlerts(QWidget *window, const QList<ServerSession *> &sessions);
    ~TrayAlerts() override;

    // General settings that concern alerts.
    void setAvoidOverlappingMessages(bool avoid) { popups.setAvoidOverlapping(avoid); }
    void setLeftClickMenu(int numMenuOnLmk) { leftClickMenu = numMenuOnLmk; }
    int leftClickMenuKind() const;
    // The number of unhandled problems of all profiles in a badge on the icon.
    void setShowCountOnIcon(bool show);
    int iconCount() const { return showCount ? unhandledCount : 0; }
    void setGroupAnnouncementsAbove(int count) { groupAbove = count; }
    // Where HostDown.wav and HostUp.wav are read from.
    void setSoundDirectory(const QString &directory) { soundDirectory = directory; }

    // Made on first use where it was not made yet (see makeTrayIcon()).
    QSystemTrayIcon &systemTrayIcon();
    // While a running profile's server does not answer, the menu starts with
    // a line for each such profile when it opens ("kit: no answer since 21:05").
    void setTrayMenu(QMenu *menu);
    void showTrayIcon();
    const PopupShelf &popupShelf() const { return popups; }
    NotificationAlerts &desktopNotifications() { return notifications; }

    // Every balloon goes through here; the last one stays readable for tests.
    // One raised before the icon has docked is shown once it has; those
    // raised while nothing can show them wait until something can.
    void showTrayMessage(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon,
                         int milliseconds);
    QString lastTrayMessageTitle() const { return shownTrayTitle; }
    QString lastTrayMessageText() const { return shownTrayText; }
    // A balloon that is not about an object: a click on it opens nothing.
    void forgetTrayMessageTarget();

    void updateTrayIcon();
    void updateTrayToolTip();
    // kind 0 both lists, 1 hosts, 2 services; an empty profile name lists
    // every profile.
    void showObjectsMenu(int kind, const QString &profileName = QString());
    void announceStatusChange(const ServerConfig &config, const NagiosObjectInfo &info);
    void announceBurst(const ServerConfig &config, const AnnouncementBurst &burst);
    // The news of one poll of one session: one by one, or one summary.
    void announce(const ServerConfig &config, const QList<NagiosObjectInfo> &news);
    // The news of a pass of `session`, kept until its poll is over, so that a
    // poll's hosts and services are announced together (one summary for a
    // burst of both). The tool tip follows every pass.
    void collect(const ServerSession *session, const QList<NagiosObjectInfo> &news);
    // The poll of `session` is over: what it brought is announced.
    void pollFinished(const ServerSession *session);
    void forgetSession(const ServerSession *session) { pendingNews.remove(session); }
    void startTrayFlashing(bool recovery);
    // Information and error messages of a session.
    void showSessionMessage(const QString &text, ServerSession::InfoMessageType type);

    // For tests: the icon shown in the tray, the link a click on the last
    // balloon opens, the profile whose list it opens, and the sound of a
    // kind that is playing now (null when none is: sounds exist only while
    // they play).
    QString trayIconPath() const { return shownTrayIcon; }
    QString trayMessageLink() const { return lastTrayMessageLink; }
    QString trayMessageProfile() const { return lastTrayMessageProfile; }
    QSoundEffect *playingSound(bool recovery) const;

signals:
    void closeAllInformWin();
    // The user chose an entry that opens the configuration window.
    void configurationRequested();
    // The summary of a burst asks for the problems window.
    void problemsWindowRequested();
    // A command for an object, chosen in its menu entry or its popup.
    void commandChosen(const QString &profileName, const NagiosObjectInfo &info, CommandKind kind);
    // A sound is about to play (tests listen to its playback).
    void soundCreated(QSoundEffect *effect, bool recovery);

public slots:
    void trayFlashed();
    void trayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void closeAllPopups();
    void hostsSrvcsMenuHandler(QAction *action);
    void trayMessageClicked();
    // A tray host has appeared: the icon is made anew so that it docks there.
    void recreateTrayIcon();
    // Shows the tray messages held so far, if a tray or a notification server can now.
    void releaseHeldMessages();

private:
    void showStaleProfilesInMenu();
    void setTrayIcon(const QString &path);
    // On Wayland the toolkit's icon only docks if a panel was there when the
    // first icon was made: without one it waits for the panel.
    void makeTrayIcon();
    // The icon of shownTrayIcon, with the badge when there is one.
    QIcon shownIcon();
    // The free area of the screen the tray icon is on.
    QRect popupArea() const;
    void showPopup(QWidget *popup, const ServerConfig &config, int changes, int problems);
    // Tray messages, and popups where windows cannot be placed, go to the
    // desktop's notification server when there is one.
    bool notifies(const ServerConfig &config) const;
    void announcePollInOneMessage(const ServerConfig &config, const QList<NagiosObjectInfo> &news);
    void alertEffects(const ServerConfig &config, bool recovery);
    void playSound(bool recovery);
    void releaseSound(QSoundEffect *effect);

    QWidget *window;
    const QList<ServerSession *> &sessions;
    std::unique_ptr<QSystemTrayIcon> trayIcon;
    TrayHostWatcher *trayHosts = nullptr;
    QPointer<QMenu> trayMenu;
    // The lines showStaleProfilesInMenu() put at the top of trayMenu.
    QList<QPointer<QAction>> staleProfileEntries;
    QString trayToolTip = QStringLiteral("Vigitray");
    bool trayIconWanted = false;
    bool showCount = true;
    int unhandledCount = 0;
    // Badged icons for the current count only.
    QHash<QString, QIcon> badgedIcons;
    IconBadge::Fit badgeFit = IconBadge::Fit::Enlarged;
    // Made anew with the icon, whose message it hands on.
    std::unique_ptr<DockedTrayMessage> trayMessage;
    HeldTrayMessages heldMessages;
    QTimer flashTimer;
    PopupShelf popups;
    NotificationAlerts notifications;
    bool flashRecovery = false;
    QString flashIcon;
    int flashStepsLeft = 0;
    int leftClickMenu = 0;
    int groupAbove = 10;
    QString soundDirectory;
    QString shownTrayTitle;
    QString shownTrayText;
    QString lastTrayMessageLink;
    QString lastTrayMessageProfile;
    QString shownTrayIcon;
    // One icon per file for the whole run. The tray scales the icon to its
    // own size and keeps the result in the global pixmap cache under a key of
    // the icon's pixmap, so a fresh QIcon for every flash would add an entry
    // each time until the cache is full.
    QHash<QString, QIcon> trayIcons;
    // A loaded sound effect keeps an audio stream open, which costs CPU all
    // the time: each one lives only while it plays.
    QHash<const ServerSession *, QList<NagiosObjectInfo>> pendingNews;
    QPointer<QSoundEffect> problemSound;
    QPointer<QSoundEffect> recoverySound;
};
