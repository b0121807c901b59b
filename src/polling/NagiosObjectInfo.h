// One host or service as read from a status page, or announced as recovered.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

struct NagiosObjectInfo
{
    // Whether someone is on it: a problem can be acknowledged, in a scheduled
    // downtime, or both; an Alertmanager alert silenced or inhibited. Not part
    // of the state: handling a problem is no news.
    enum HandledMark { NotHandled = 0, Acknowledged = 1, InDowntime = 2, Silenced = 4, Inhibited = 8 };
    // Whether Nagios is still retrying the check (soft) or has settled on the
    // state (hard). The status pages do not tell; only the JSON source does.
    enum StateType { StateTypeUnknown = 0, SoftState = 1, HardState = 2 };

    int objectType = 0;  // 0 host, 1 service
    int objectState = 0; // 0 in a problem state, 1 back to normal
    QString objectName;  // host name, or "service:host" for a service
    QString objectLink;  // absolute address of the object's Nagios page
    QString objectStatus; // HOSTDOWN, CRITICAL, ... without the class prefix or handled suffix
    int objectHandled = NotHandled; // HandledMark bits
    // Known from the JSON source only; empty or 0 from the status pages.
    QString pluginOutput;   // first line of the check's output, as Nagios gives it
    int objectStateType = StateTypeUnknown;
    qint64 lastStateChange = 0; // ms since the epoch, 0 when not known
    int currentAttempt = 0;
    int maxAttempts = 0;
    // Where the server names objects for people (Icinga 2's display_name):
    // the object's own name to show, and for a service its host's. Empty when
    // the server gives none; objectName stays the key, the link and what
    // commands are sent for.
    QString displayName;
    QString hostDisplayName;
    // In the news only: the status a known problem had before it got worse.
    // Empty for a new problem and a recovery.
    QString previousStatus;

    // The names the screens show: the display names where known, else the
    // names of objectName. shownName() is "service:host" for a service, as
    // objectName is.
    QString shownHost() const;
    QString shownService() const;
    QString shownName() const;

    bool isHandled() const { return objectHandled != NotHandled; }
    bool isWorsening() const { return objectState == 0 && !previousStatus.isEmpty(); }
    // Unknown counts as hard: what the pages list is a problem as it stands.
    bool isSoft() const { return objectStateType == SoftState; }

    bool operator==(const NagiosObjectInfo &other) const
    {
        return objectName == other.objectName && objectType == other.objectType
            && objectState == other.objectState;
    }
    bool operator!=(const NagiosObjectInfo &other) const { return !(*this == other); }
};

inline QString NagiosObjectInfo::shownHost() const
{
    if (objectType == 0)
        return displayName.isEmpty() ? objectName : displayName;
    if (!hostDisplayName.isEmpty())
        return hostDisplayName;
    return objectName.mid(objectName.lastIndexOf(QLatin1Char(':')) + 1);
}

inline QString NagiosObjectInfo::shownService() const
{
    if (objectType == 0)
        return QString();
    if (!displayName.isEmpty())
        return displayName;
    const qsizetype colon = objectName.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? objectName : objectName.left(colon);
}

inline QString NagiosObjectInfo::shownName() const
{
    if (objectType == 0)
        return shownHost();
    if (displayName.isEmpty() && hostDisplayName.isEmpty())
        return objectName;
    return shownService() + QLatin1Char(':') + shownHost();
}

Q_DECLARE_METATYPE(NagiosObjectInfo)
