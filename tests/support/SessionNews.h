// What a session announced and lists, for the tests of sessions against
// real servers.
#pragma once

#include "NagiosObjectInfo.h"

#include <QList>
#include <QSignalSpy>
#include <QStringList>
#include <QVariant>

// The news a QSignalSpy on newDataAvailable caught: "STATE NAME STATUS" per
// object (state 0 a problem, 1 a recovery), in order.
inline QStringList announced(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &arguments : spy) {
        for (const NagiosObjectInfo &info : arguments.at(0).value<QList<NagiosObjectInfo>>())
            out << QStringLiteral("%1 %2 %3").arg(info.objectState).arg(info.objectName, info.objectStatus);
    }
    return out;
}

// The listed record of that name; null when none.
inline const NagiosObjectInfo *find(const QList<NagiosObjectInfo> &records, const QString &name)
{
    for (const NagiosObjectInfo &info : records) {
        if (info.objectName == name)
            return &info;
    }
    return nullptr;
}
