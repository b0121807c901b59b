// The entries of the menu of down hosts and problem services, built from what
// each profile's session knows, without any widget.
#pragma once

#include "NagiosObjectInfo.h"
#include "ServerConfig.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace ObjectsMenuModel {

// The state an object entry shows as its icon.
enum class StateKind { None, HostDown, HostUnreachable, Critical, Warning, Unknown };

// From the status as read; None for a status of a user's own expression
// that names none of Nagios's problem states.
StateKind stateKindOf(const NagiosObjectInfo &info);

struct Entry
{
    QString text;
    QString datum; // address opened when chosen; empty opens the configuration
    bool enabled = true;
    bool separator = false;
    StateKind state = StateKind::None;
    // Rich text that shows the whole plugin output and since when; empty
    // when the source gives neither.
    QString toolTip;
    // An object's entry: its profile and record, for the commands of its
    // submenu. Empty for the other entries.
    QString profileName;
    NagiosObjectInfo object;
    // Why its kind of server takes no recheck; empty when it does.
    QString noRecheck;

    bool isObject() const { return !profileName.isEmpty() && !object.objectName.isEmpty(); }

    static Entry makeSeparator();
    bool operator==(const Entry &other) const;
};

// What one session offers the menu. A failed profile's problems are the
// last known ones: listed greyed under the time its server stopped answering.
struct ProfileProblems
{
    ServerConfig config;
    bool failed = false;
    QList<NagiosObjectInfo> hosts;
    QList<NagiosObjectInfo> services;
    QDateTime noAnswerSince;
};

// kind 0: hosts then services of every profile; 1 hosts only; 2 services only.
// Disabled profiles are left out; with nothing to show, one entry opens the
// configuration.
QList<Entry> build(const QList<ProfileProblems> &profiles, int kind);

} // namespace ObjectsMenuModel
