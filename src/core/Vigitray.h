// The main object: the configuration window and the owner of everything the
// program runs — sessions, tray icon, menus, timers, translators, updater.
#pragma once

#include "CommandKind.h"
#include "ServerConfig.h"
#include "ServerSession.h"
#include "ui_Vigitray.h"

#include <QDir>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QPoint>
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
class NagiosActions;
class QSoundEffect;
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
    QSystemTrayIcon &systemTrayIcon() { return trayIcon; }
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

    // Tray.
    // Every balloon goes through here; the last one stays readable for tests.
    void showTrayMessage(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon,
                         int milliseconds);
    QString lastTrayMessageTitle() const { return shownTrayTitle; }
    QString lastTrayMessageText() const { return shownTrayText; }
    void updateTrayIcon();
    void updateTrayToolTip();
    void showObjectsMenu(int kind);
    void nextPopupPosition();
    void announceStatusChange(const ServerConfig &config, const NagiosObjectInfo &info);
    void startTrayFlashing(bool recovery);
    QString statusPageUrl(const ServerConfig &config, int kind) const;
    // For tests: the icon shown in the tray, the link a click on the last
    // balloon opens, and the effect playing the problem or recovery sound
    // (made on first use).
    QString trayIconPath() const { return shownTrayIcon; }
    QString trayMessageLink() const { return lastTrayMessageLink; }
    QSoundEffect *alertSound(bool recovery);

    // A command the user chose for an object of a profile, run with that
    // profile's current settings; nothing when the profile is gone.
    void requestCommand(const QString &profileName, const NagiosObjectInfo &info, CommandKind kind);
    NagiosActions *nagiosActions() const { return actions; }

signals:
    void closeAllInformWin();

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
    void trayFlashed();
    void trayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void closeAllPopups();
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
    void hostsSrvcsMenuHandler(QAction *action);
    void trayMessageClicked();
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
    void setTrayIcon(const QString &path);

    Ui::VigitrayClass ui;
    QList<ServerSession *> sessions;
    QTranslator commonTranslator;
    QTranslator programmTranslator;
    QDir appDir;
    QSystemTrayIcon trayIcon;
    QMenu trayMenu;
    QMenu profilesMenu;
    QTimer flashTimer;
    QTimer updateTimer;
    QPoint popupPosition;
    bool flashRecovery = false;
    bool quietUpdateCheck = true;
    QString flashIcon;
    int flashStepsLeft = 0;
    QString lastTrayMessageLink;
    HttpUpdater *updater = nullptr;
    NagiosActions *actions = nullptr;
    QString currentProfileName;
    bool configModified = false;
    bool AvoidOverlappingMessages = true;
    bool DisableLocalization = false;
    bool DisableAutoUpdate = false;
    int NumMenuOnLMK = 0;

    QString shownTrayTitle;
    QString shownTrayText;
    bool startFailed = false;
    bool storeUnreadable = false;
    bool passwordProblemReported = false;
    bool popupFlagX = true;
    bool popupFlagY = true;
    QString shownTrayIcon = QStringLiteral(":/icons/icon16x16.png"); // set by setUpTrayIcon
    // One icon per file for the whole run. The tray scales the icon to its
    // own size and keeps the result in the global pixmap cache under a key of
    // the icon's pixmap, so a fresh QIcon for every flash would add an entry
    // each time until the cache is full.
    QHash<QString, QIcon> trayIcons;
    QSoundEffect *problemSound = nullptr;
    QSoundEffect *recoverySound = nullptr;
    ProblemsModel *problemsModel = nullptr;
    std::unique_ptr<ProblemsWindow> problemsWin;
};
