// Layout of the settings store: the keys of a profile element, the
// program-wide options, the first-run defaults and the older single-server
// layout. Passwords are not handled here (see PasswordStore).
#pragma once

#include "CommonSettings.h"
#include "ServerConfig.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

class SettingsStore
{
public:
    static const QString organisationName; // "Morrowick"
    static const QString applicationName;  // "Vigitray"
    static const QString commonGroup;      // "CommonSettings"
    static const QString serversArray;     // "NagiosServers"

    // A settings object on the store, for one operation.
    static std::unique_ptr<QSettings> open();

    // Path of the file the store lives in.
    static QString fileName();

    // Reads the keys of the element (or group) the settings object points at,
    // with defaults and effective values, adjacent repeats dropped from the
    // lists. Password and ConfigValid are left for the caller.
    static ServerConfig readServerConfig(QSettings &settings);
    // Writes every key of the record in field order; the port goes under
    // HTTPSPort or HTTPPort by the record's UseHTTPS, the other is left alone.
    // No password is written.
    static void writeServerConfig(QSettings &settings, const ServerConfig &record);

    static void writeDefaultConfiguration();

    // Array index of the element whose ProfileName equals name exactly, or -1.
    static int findProfileIndex(const QString &name);

    // Reads the options of group CommonSettings (the caller opens the group).
    static CommonSettings readCommonSettings(QSettings &settings);

    // Runs of equal adjacent names reduced to the first (case-sensitive).
    static QStringList withoutAdjacentRepeats(const QStringList &names);
    // An older-layout list: one string of names joined by "|".
    static QStringList splitOldList(const QString &joined);

    // Copies a settings file that cannot be read next to itself, and moves the
    // original out of the way so that defaults can be written. Returns the
    // path of the copy, or an empty string when there was nothing to keep.
    static QString keepUnreadableFile();
};
