// The main object: the configuration window and the owner of everything the
// program runs — sessions, the tray alerts, menus, timers, translators, updater.
#pragma once

#include "CommandKind.h"
#include "ServerConfig.h"
#include "ServerSession.h"
#include "TrayAlerts.h"
#include "ui_Vigitray.h"

#include <QDir>
#include <QList>
#include <QMenu>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <memory>

class CommandLine;
class HttpUpdater;
class ProblemsModel;
class ProblemsWindow;
class SleepWatcher;
class NagiosActions;
class QCloseEvent;

class Vigitray : public QWidget
{
    Q_OBJECT

public:
    explicit Vigitray(QWidget *parent = nullptr);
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
    Ui::VigitrayClass &form() { return ui; }
    // For tests: the update checker and its daily timer.
    HttpUpdater *updateChecker() const { return updater; }
    const QTimer &updateCheckTimer() const { return updateTimer; }
    // The problems window once it has been opened.
    ProblemsWindow *problemsWindow() const { return problemsWin.get(); }

    // Settings store operations.
    bool loadConfiguration(QList<ServerConfig> &profiles);
    bool convertOldConfiguration(QSettings &settings, QList<ServerConfig> &profiles);
    ServerConfig readServerConfig(QSettings &settings, bool showMessages);
    void writeServerConfig(QSettings &settings, const ServerConfig &record);
    int findProfileIndex(const QString &name);
    void saveProfiles(const QString &profileName, bool saveAll);
    void saveCommonSettings();
    // Writes or removes the autostart entry as "Start at login" says.
    void applyStartAtLogin();

    // Validation of a stored profile, with its messages over this window.
    bool checkLoadedConfig(QWidget *parent, ServerConfig &record, bool showMessages);

    // Application directory, sounds and catalogues.
    void prepareApplicationDirectory();
    void installTranslators(bool install);

    // Form operations.
    void showConfigInForm(const QString &profileName);
    ServerConfig readConfigFromForm();
    void showDefaultsInForm(bool clearProfileFields);
    void setProfileControlsLocked(bool locked);
    void showCommonSettings();
    void connectModifyTracking(QObject *root);

    // A command the user chose for an object of a profile, run with that
    // profile's current settings; nothing when the profile is gone.
    void requestCommand(const QString &profileName, const NagiosObjectInfo &info, CommandKind kind);
    NagiosActions *nagiosActions() const { return actions; }

public slots:
    void showAndReadConfig(QString profileName);
    void showAndReadConfig();
    void useHttpsClicked(bool use);
    void dataSourceChanged(int index);
    void useTrayMsgsClicked(bool use);
    void addHost();
    void delHost();
    void addService();
    void delService();
    bool isSavingConfigOk();
    void configSaveAndClose();
    void showAbout();
    void checkUpdates();
    void checkUpdatesQuiet();
    void checkUpdateFinished();
    void serverProfileChanged(QString profileName);
    bool profileSave();
    void profileNew();
    void profileSetDefault();
    void profileDelete();
    void profileRename();
    void profileRenamed(QString newName);
    void newProfileName(QString newName);
    void onConfigModify();
    void onConfigModify(QString text);
    void newStatusData(QList<NagiosObjectInfo> infoList);
    void reciveInfoMessage(QString errorDescr, ServerSession::InfoMessageType msgType);
    void showProblemsWindow();

private slots:
    // The combo box reports an index; the profile commands want the name.
    void profileIndexChanged(int index);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setUpProfilesMenu();
    void setUpTrayIcon();
    void connectSignals();
    void connectSession(ServerSession *session);
    void applyLoadedCommonSettings();
    // Tells the user once per run that passwords cannot be kept.
    void reportPasswordStoreProblem();
    void placeCentred();
    void startDailyUpdateTimer();
    // Profile commands: the save question for unsaved edits (false when the
    // user wanted them saved and the form was invalid), the name dialog
    // centred over this window, the warning for a name already taken.
    bool askToSaveChanges();
    void openNameDialog(const QString &title, void (Vigitray::*receiver)(QString));
    void showNameTakenWarning(const QString &newName);
    void applyAlertSettings();

    Ui::VigitrayClass ui;
    QList<ServerSession *> sessions;
    QTranslator commonTranslator;
    QTranslator programmTranslator;
    QDir appDir;
    TrayAlerts *alerts = nullptr;
    QMenu trayMenu;
    QMenu profilesMenu;
    QTimer updateTimer;
    bool quietUpdateCheck = true;
    HttpUpdater *updater = nullptr;
    NagiosActions *actions = nullptr;
    SleepWatcher *sleepWatcher = nullptr;
    QString currentProfileName;
    bool configModified = false;
    bool AvoidOverlappingMessages = true;
    bool DisableLocalization = false;
    bool DisableAutoUpdate = false;
    int NumMenuOnLMK = 0;
    int GroupAnnouncementsAbove = 10;

    bool startFailed = false;
    bool storeUnreadable = false;
    bool passwordProblemReported = false;
    ProblemsModel *problemsModel = nullptr;
    std::unique_ptr<ProblemsWindow> problemsWin;
};
