/*
 * Turns status changes, bursts and plain messages into DesktopNotification objects that share one
 * NotificationCenter. The announcing methods attach the actions, then connect the handler, and
 * call show() last, so the notification goes out with its complete list. A chosen action either
 * opens the object's page here or leaves as a signal for the receiver to carry out.
 */
#include "NotificationAlerts.h"

#include "AlertTexts.h"
#include "AnnouncementBurst.h"
#include "DesktopNotification.h"
#include "ServerConfig.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

namespace {

// The actions carry the words of the popup's command menu and of the burst's
// summary window, and their translations.
struct CommandTexts
{
    Q_DECLARE_TR_FUNCTIONS(CommandMenu)
};
struct SummaryTexts
{
    Q_DECLARE_TR_FUNCTIONS(SummaryWindow)
};

// These keys go out with the notification and come back in actionInvoked, where the handlers
// compare them; the translated label plays no part.
const QString openPageAction = QStringLiteral("open-page");
const QString acknowledgeAction = QStringLiteral("acknowledge");
const QString recheckAction = QStringLiteral("recheck");
const QString problemsAction = QStringLiteral("problems");

} // namespace

NotificationAlerts::NotificationAlerts(QObject *parent)
    : QObject(parent)
{
}

void NotificationAlerts::announce(const ServerConfig &config, const NagiosObjectInfo &info, int activeSessions)
{
    // A state of 0 is a problem; other values go out at normal urgency and without the command
    // actions.
    const bool problem = info.objectState == 0;
    auto *notification = new DesktopNotification(center, AlertTexts::trayMessageTitle(info),
                                                 AlertTexts::notificationText(info, config, activeSessions),
                                                 problem ? DesktopNotification::Critical : DesktopNotification::Normal);
    const bool webLink = AlertTexts::isWebLink(info.objectLink);
    if (webLink) {
        // Only the default action depends on OpenUrlFromTray; the listed action is there for every
        // web link.
        if (config.OpenUrlFromTray)
            notification->addAction(DesktopNotification::defaultAction, CommandTexts::tr("Open page"));
        notification->addAction(openPageAction, CommandTexts::tr("Open page"));
    }
    if (problem) {
        notification->addAction(acknowledgeAction, CommandTexts::tr("Acknowledge..."));
        notification->addAction(recheckAction, CommandTexts::tr("Recheck now"));
    }
    const QString profileName = config.ProfileName;
    // The handler keeps its own copies of the record and the profile's name, because the user may
    // choose an action long after the references passed in have ended.
    connect(notification, &DesktopNotification::actionInvoked, this, [this, info, profileName](const QString &key) {
        if (key == DesktopNotification::defaultAction || key == openPageAction) {
            // The key arrives as a mere string, so the link is tested again here instead of
            // relying on the action having been offered.
            if (AlertTexts::isWebLink(info.objectLink))
                QDesktopServices::openUrl(QUrl(info.objectLink));
        } else if (key == acknowledgeAction) {
            emit commandChosen(profileName, info, CommandKind::Acknowledge);
        } else if (key == recheckAction) {
            emit commandChosen(profileName, info, CommandKind::RecheckNow);
        }
    });
    notification->show();
}

void NotificationAlerts::announceBurst(const AnnouncementBurst &burst, const QString &text)
{
    auto *notification =
        new DesktopNotification(center, burst.title(), text,
                                burst.hasProblems() ? DesktopNotification::Critical : DesktopNotification::Normal);
    // The same label goes out under two keys, and the handler treats both alike.
    notification->addAction(DesktopNotification::defaultAction, SummaryTexts::tr("Problems..."));
    notification->addAction(problemsAction, SummaryTexts::tr("Problems..."));
    connect(notification, &DesktopNotification::actionInvoked, this, [this](const QString &key) {
        if (key == DesktopNotification::defaultAction || key == problemsAction)
            emit problemsWindowRequested();
    });
    notification->show();
}

void NotificationAlerts::showMessage(const QString &title, const QString &text, bool error)
{
    auto *notification = new DesktopNotification(center, title, text,
                                                 error ? DesktopNotification::Critical : DesktopNotification::Normal);
    notification->show();
}
