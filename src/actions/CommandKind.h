// What the user may ask Nagios to do about one host or service, and what the
// dialogs ask for each.
#pragma once

#include <QMetaType>
#include <QString>

enum class CommandKind { Acknowledge, ScheduleDowntime, RecheckNow };

struct CommandOptions
{
    QString comment;
    // Acknowledge.
    bool sticky = true;
    bool sendNotification = true;
    bool persistentComment = false;
    // Schedule downtime, from now on.
    int durationMinutes = 120;
    bool fixed = true;
};

Q_DECLARE_METATYPE(CommandKind)
Q_DECLARE_METATYPE(CommandOptions)
