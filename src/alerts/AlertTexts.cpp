#include "AlertTexts.h"

#include "ServerConfig.h"
#include "StatusPatterns.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

namespace AlertTexts {

const char *const normalIcon = ":/icons/icon16x16.png";
const char *const problemIcon = ":/icons/icon16x16-problem.png";
const char *const serverProblemIcon = ":/icons/icon16x16-server-problem.png";
const char *const problemFlashIcons[2] = {":/icons/icon16x16-host-down-1.png", ":/icons/icon16x16-host-down-2.png"};
const char *const recoveryFlashIcons[2] = {":/icons/icon16x16-host-up-1.png", ":/icons/icon16x16-host-up-2.png"};
const char *const problemSoundFile = "HostDown.wav";
const char *const recoverySoundFile = "HostUp.wav";

namespace {

// These texts belong to the main object's translations (lupdate reads the
// context from the macro too).
struct VigitrayTexts
{
    Q_DECLARE_TR_FUNCTIONS(Vigitray)
};

} // namespace

QString trayIconFor(int activeSessions, int failedSessions)
{
    if (activeSessions == 0)
        return QString::fromLatin1(problemIcon);
    if (failedSessions == 0)
        return QString::fromLatin1(normalIcon);
    if (activeSessions == failedSessions)
        return QString::fromLatin1(problemIcon);
    return QString::fromLatin1(serverProblemIcon);
}

QString firstFlashIcon(bool recovery)
{
    return QString::fromLatin1(recovery ? recoveryFlashIcons[0] : problemFlashIcons[0]);
}

QString nextFlashIcon(const QString &shown, bool recovery)
{
    const char *const *pair = recovery ? recoveryFlashIcons : problemFlashIcons;
    return QString::fromLatin1(shown == QLatin1String(pair[0]) ? pair[1] : pair[0]);
}

QString toolTip(int activeSessions, int hostsDown, int problemServices, const QDateTime &at)
{
    QString text = QStringLiteral("Vigitray");
    if (activeSessions == 0)
        return text + VigitrayTexts::tr("\nNo active profiles found.");
    text += VigitrayTexts::tr("\nActive profiles: ") + QString::number(activeSessions);
    text += VigitrayTexts::tr("\nHosts down count: ") + QString::number(hostsDown);
    text += VigitrayTexts::tr("\nProblem services: ") + QString::number(problemServices);
    text += VigitrayTexts::tr("\nData obtained: ") + at.toString(QStringLiteral("hh:mm:ss dd.MM.yyyy"));
    return text;
}

QString statusText(const NagiosObjectInfo &info)
{
    if (info.objectState != 0)
        return info.objectType == 1 ? QStringLiteral("Service UP") : QStringLiteral("Host UP");
    return info.objectStatus;
}

QString trayMessageTitle(const NagiosObjectInfo &info)
{
    return VigitrayTexts::tr("Change status of ")
        + (info.objectType == 1 ? VigitrayTexts::tr("service") : VigitrayTexts::tr("host"));
}

QString trayMessageText(const NagiosObjectInfo &info, const QString &profileName, int activeSessions)
{
    QString text;
    if (activeSessions > 1)
        text = VigitrayTexts::tr("Profile '") + profileName + QLatin1String("'\n");
    text += VigitrayTexts::tr("Name: ") + info.objectName + QLatin1Char('\n') + VigitrayTexts::tr("Status: ")
        + statusText(info);
    return text;
}

bool isWebLink(const QString &link)
{
    static const QRegularExpression webScheme(QStringLiteral("^https?://"));
    return webScheme.match(link).hasMatch() && QUrl(link).isValid();
}

QString objectAnchor(const QString &name, const QString &link)
{
    if (!isWebLink(link))
        return name.toHtmlEscaped();
    return QLatin1String("<a href=\"") + link.toHtmlEscaped() + QLatin1String("\">") + name.toHtmlEscaped()
        + QLatin1String("</a>");
}

QString statusPageUrl(const ServerConfig &config, int kind)
{
    return StatusPatterns::serverUrlPrefix(config)
        + (kind == 1 ? config.UserDefHostsRequest : config.UserDefServicesRequest);
}

} // namespace AlertTexts
