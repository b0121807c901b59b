// The main object: the owner and switchboard of everything the program runs —
// sessions, the configuration window, the tray alerts and menu, timers,
// translators, the update checker. The sessions are the working copy of the
// profiles: the window reads them and tells what the user saved.
#pragma once

#include "CommandKind.h"
#include "CommonSettings.h"
#include "ConfigurationWindow.h"
#include "ProfileStore.h"
#include "ServerConfig.h"
#include "ServerSession.h"
#include "TrayAlerts.h"

#include <QDir>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTranslator>

#include <memory>

class CommandLine;
class HttpUpdater;
class ProblemsModel;
class ProblemsWindow;
class SleepWatcher;
class NagiosActions;

class Vigitray : public QObject
{
    Q_OBJECT

public:
    explicit Vigitray(QObject *parent = nullptr);
    ~Vigitray() override;

    // The construction could not read even the first-run defaults; the entry
    // point then ends the process with -1 without running the event loop.
    bool failedToStart() const { return startFailed; }

    // Does what a parsed command line asks of the running program (--configure
    // opens the configuration window). Called once at start; a command line
    // handed over by a later start of the program can be applied the same way.
    void applyCommandLine(const CommandLine &commandLine);

    // Read access for tests and the demo.
    const QList<ServerSession *> &serverSessions() const { return sessions; }
    QSystemTrayIcon &systemTrayIcon();
    TrayAlerts &trayAlerts() { return *alerts; }
    ConfigurationWindow &configurationWindow() { return *window; }
    // For tests: the update checker and its daily timer.
    HttpUpdater *updateChecker() const { return updater; }
    const QTimer &updateCheckTimer() const { return updateTimer; }
    // The problems window once it has been opened.
    ProblemsWindow *problemsWindow() const { return problemsWin.get(); }

    // Reads the settings store, applying the general settings on the way.
    bool loadConfiguration(QList<ServerConfig> &profiles);

    // Application directory, sounds and catalogues.
    void prepareApplicationDirectory();
    void installTranslators(bool install);

    // A command the user chose for an object of a profile, run with that
    // profile's current settings; nothing when the profile is gone.
    void requestCommand(const QString &profileName, const NagiosObjectInfo &info, CommandKind kind);
    NagiosActions *nagiosActions() const { return actions; }

public slots:
    void showAbout();
    void checkUpdates();
    void checkUpdatesQuiet();
    void checkUpdateFinished();
    void newStatusData(QList<NagiosObjectInfo> infoList);
    void reciveInfoMessage(QString errorDescr, ServerSession::InfoMessageType msgType);
    void showProblemsWindow();

private:
    void setUpTrayIcon();
    void connectSignals();
    void connectSession(ServerSession *session);
    void applyLoadedCommonSettings();
    void startDailyUpdateTimer();
    void applyAlertSettings();
    ServerSession *sessionNamed(const QString &profileName) const;

    // What the user saved in the configuration window.
    void applyCommonSettings(const CommonSettings &chosen);
    void takeSavedProfile(const ServerConfig &record);
    void addProfile(const ServerConfig &record);
    void renameProfile(const QString &oldName, const QString &newName);
    void deleteProfile(const QString &profileName);
    void updateTray();

    QList<ServerSession *> sessions;
    ProfileStore store;
    std::unique_ptr<ConfigurationWindow> window;
    // The window's form: the tray menu and the update check use its actions.
    Ui::VigitrayClass &ui;
    QTranslator commonTranslator;
    QTranslator programmTranslator;
    QDir appDir;
    TrayAlerts *alerts = nullptr;
    QMenu trayMenu;
    QTimer updateTimer;
    bool quietUpdateCheck = true;
    HttpUpdater *updater = nullptr;
    NagiosActions *actions = nullptr;
    SleepWatcher *sleepWatcher = nullptr;
    CommonSettings common;

    bool startFailed = false;
    ProblemsModel *problemsModel = nullptr;
    std::unique_ptr<ProblemsWindow> problemsWin;
};
