// The profiles and the general settings as the program keeps them: the
// settings file, passwords in the desktop's credential store, the conversion
// of the oldest file format, and the messages reading them may take.
#pragma once

#include "CommonSettings.h"
#include "ServerConfig.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QSettings>
#include <QWidget>

#include <functional>

class ServerSession;

class ProfileStore
{
    Q_DECLARE_TR_FUNCTIONS(ProfileStore)

public:
    // Messages go over this window (the configuration window).
    void setMessageParent(QWidget *window) { messageParent = window; }

    // Reads the general settings and every profile. commonLoaded runs once
    // the general settings are known and before the profiles are read, so
    // that their messages come in the chosen language. False when nothing
    // usable was read; unreadable() then tells whether the file was broken.
    bool loadConfiguration(QList<ServerConfig> &profiles, CommonSettings &common,
                           const std::function<void()> &commonLoaded);
    bool unreadable() const { return storeUnreadable; }

    ServerConfig readServerConfig(QSettings &settings, bool showMessages);
    void writeServerConfig(QSettings &settings, const ServerConfig &record);
    // One profile at its place in the store, or all of them in this order.
    void saveProfile(int index, const ServerConfig &record);
    void saveProfiles(const QList<ServerSession *> &sessions);

    // Tells the user once per run that passwords cannot be kept.
    void reportPasswordStoreProblem();

    // Validation of a stored profile, with its messages over parent.
    static bool checkLoadedConfig(QWidget *parent, ServerConfig &record, bool showMessages);

private:
    bool convertOldConfiguration(QSettings &settings, QList<ServerConfig> &profiles, CommonSettings &common,
                                 const std::function<void()> &commonLoaded);

    QPointer<QWidget> messageParent;
    bool storeUnreadable = false;
    bool passwordProblemReported = false;
};
