// The configuration window: the form, its checks, the profile commands and
// the mapping between the form and a profile record. The settings only one
// kind of server has are on that kind's page (ServerKindPage). The window
// reads the profiles from the sessions, their working copy, and tells its
// owner through signals what the user saved, added, renamed or deleted.
#pragma once

#include "CommonSettings.h"
#include "ServerConfig.h"
#include "ui_Vigitray.h"

#include <QList>
#include <QMenu>
#include <QWidget>

#include <vector>

class ProfileStore;
class QCloseEvent;
class ServerKindPage;
class ServerSession;

class ConfigurationWindow : public QWidget
{
    Q_OBJECT

public:
    ConfigurationWindow(const QList<ServerSession *> &sessions, ProfileStore &store, QWidget *parent = nullptr);
    ~ConfigurationWindow() override;

    Ui::VigitrayClass &form() { return ui; }

    // The general settings as the program runs with them; shown in the form.
    void setCommonSettings(const CommonSettings &settings);
    // The form's texts again, after the catalogues changed.
    void retranslate();

    // Form operations.
    void showConfigInForm(const QString &profileName);
    ServerConfig readConfigFromForm();
    void showDefaultsInForm(bool clearProfileFields, bool newProfile = false);
    void setProfileControlsLocked(bool locked);
    void showCommonSettings();
    void connectModifyTracking(QObject *root);
    // Writes or removes the autostart entry as "Start at login" says.
    void applyStartAtLogin();

public slots:
    void showAndReadConfig(QString profileName);
    void showAndReadConfig();
    void useHttpsClicked(bool use);
    void useTrayMsgsClicked(bool use);
    void addHost();
    void delHost();
    void addService();
    void delService();
    bool isSavingConfigOk();
    void configSaveAndClose();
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

signals:
    // What the user chose on the general settings page, on OK.
    void commonSettingsChosen(const CommonSettings &settings);
    // A profile written to the store: the session of that name takes it.
    void profileSaved(const ServerConfig &record);
    // A profile made here, already in the store: a new session for it.
    void profileAdded(const ServerConfig &record);
    void profileNameChanged(const QString &oldName, const QString &newName);
    // A profile gone from the window; the store is written after the session goes.
    void profileDeleted(const QString &name);
    // Profiles were added, saved or deleted: the tray shows them again.
    void profilesChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    // The combo box reports an index; the profile commands want the name.
    void profileIndexChanged(int index);

private:
    void placeCentred();
    void setUpProfilesMenu();
    void connectSignals();
    ServerKindPage *pageFor(const ServerConfig &record);
    void showPageFor(const ServerConfig &record);
    // The user chose another kind of server for the profile shown.
    void serverTypeChosen(int index);
    const ServerSession *sessionNamed(const QString &profileName) const;
    void saveCurrentProfile();
    // Profile commands: the save question for unsaved edits (false when the
    // user wanted them saved and the form was invalid), the name dialog
    // centred over this window, the warning for a name already taken.
    bool askToSaveChanges();
    void openNameDialog(const QString &title, void (ConfigurationWindow::*receiver)(QString));
    void showNameTakenWarning(const QString &newName);

    Ui::VigitrayClass ui;
    const QList<ServerSession *> &sessions;
    ProfileStore &store;
    QMenu profilesMenu;
    // One page per kind of server; page is the one of the profile shown.
    std::vector<ServerKindPage *> pages;
    ServerKindPage *page = nullptr;
    ServerConfig::ServerKind shownType = ServerConfig::NagiosServer;
    CommonSettings common;
    QString currentProfileName;
    bool configModified = false;
};
