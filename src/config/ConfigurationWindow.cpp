/*
 * Edits one server profile at a time in a form, together with the settings common to all profiles,
 * and turns the result into stored records and signals. showConfigInForm() loads a session's
 * configuration into the widgets, edits set configModified, and profileSave() checks the form,
 * reads it back into a ServerConfig, stores it and announces it. The window does not change
 * `sessions` itself: it emits signals such as profileAdded() and profileDeleted(), then reads the
 * list as their receivers left it. currentProfileName, shownType and page say which profile and
 * kind the form holds, and have to change along with it.
 */
#include "ConfigurationWindow.h"

#include "AutostartEntry.h"
#include "MessageBoxes.h"
#include "PasswordStore.h"
#include "ProfileChecks.h"
#include "ProfileStore.h"
#include "RenameProfile.h"
#include "ServerKindPage.h"
#include "ServerKindPages.h"
#include "ServerSession.h"
#include "SettingsStore.h"

#include <QLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QScreen>

Q_LOGGING_CATEGORY(lcConfig, "vigitray.config")

namespace {

// Falls back from the widget's screen to the primary one, and to a fixed 1024 by 768 when there is
// no screen, so callers can compute a position without a check.
QRect screenGeometryOf(const QWidget *widget)
{
    const QScreen *screen = widget->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

ConfigurationWindow::ConfigurationWindow(const QList<ServerSession *> &sessions, ProfileStore &store,
                                         QWidget *parent)
    : QWidget(parent, Qt::WindowFlags(0xf000))
    , sessions(sessions)
    , store(store)
{
    // The widgets have to exist before the pages are created on them and before any signal is
    // connected.
    ui.setupUi(this);
    // A page per kind of server; the form shows the one of the profile shown.
    pages = ServerKindPages::create(ui, this);
    // Gives `page` a value before the first profile is shown; the list of pages must not be empty.
    page = pages.front();

    placeCentred();
    setUpProfilesMenu();
    connectSignals();
}

ConfigurationWindow::~ConfigurationWindow() = default;

void ConfigurationWindow::placeCentred()
{
    const QRect screen = screenGeometryOf(this);
    // The offsets are half of the 505 by 440 size: on a 1920 by 1080 screen the corner lands at
    // 708, 320.
    setGeometry(screen.width() / 2 - 252, screen.height() / 2 - 220, 505, 440);
}

void ConfigurationWindow::setUpProfilesMenu()
{
    profilesMenu.addAction(ui.actionSaveProfile);
    profilesMenu.addAction(ui.actionSetDefaultSettings);
    profilesMenu.addAction(ui.actionRenameProfile);
    profilesMenu.addSeparator();
    profilesMenu.addAction(ui.actionNewProfile);
    profilesMenu.addAction(ui.actionDeleteProfile);
    ui.tbActionsProfiles->setMenu(&profilesMenu);
    ui.tbActionsProfiles->setPopupMode(QToolButton::InstantPopup);
}

void ConfigurationWindow::connectSignals()
{
    connect(ui.btnAddHost, &QPushButton::clicked, this, &ConfigurationWindow::addHost);
    connect(ui.btnDelHost, &QPushButton::clicked, this, &ConfigurationWindow::delHost);
    connect(ui.btnAddService, &QPushButton::clicked, this, &ConfigurationWindow::addService);
    connect(ui.btnDelService, &QPushButton::clicked, this, &ConfigurationWindow::delService);
    connect(ui.btnOk, &QPushButton::clicked, this, &ConfigurationWindow::configSaveAndClose);
    connect(ui.cbUseTrayMessages, &QCheckBox::toggled, this, &ConfigurationWindow::useTrayMsgsClicked);
    connect(ui.cboxProfileName, &QComboBox::currentIndexChanged, this, &ConfigurationWindow::profileIndexChanged);
    connect(ui.cbUseHttps, &QCheckBox::toggled, this, &ConfigurationWindow::useHttpsClicked);
    // activated() comes from the user's choice alone, so the setCurrentIndex() in showPageFor()
    // does not lead back into serverTypeChosen().
    connect(ui.cboxServerType, &QComboBox::activated, this, &ConfigurationWindow::serverTypeChosen);
    for (ServerKindPage *kindPage : pages)
        connect(kindPage, &ServerKindPage::modified, this, qOverload<>(&ConfigurationWindow::onConfigModify));
    connect(ui.actionSaveProfile, &QAction::triggered, this, &ConfigurationWindow::profileSave);
    connect(ui.actionSetDefaultSettings, &QAction::triggered, this, &ConfigurationWindow::profileSetDefault);
    connect(ui.actionNewProfile, &QAction::triggered, this, &ConfigurationWindow::profileNew);
    connect(ui.actionDeleteProfile, &QAction::triggered, this, &ConfigurationWindow::profileDelete);
    connect(ui.actionRenameProfile, &QAction::triggered, this, &ConfigurationWindow::profileRename);
    connectModifyTracking(ui.tabServersConfig);
}

void ConfigurationWindow::profileIndexChanged(int index)
{
    // Clearing the combo box arrives here as index -1, whose text is empty; showConfigInForm()
    // takes an empty name for the first session.
    serverProfileChanged(ui.cboxProfileName->itemText(index));
}

void ConfigurationWindow::closeEvent(QCloseEvent *event)
{
    // Closing only hides the window. The ignored event keeps it alive for the next
    // showAndReadConfig(), which loads the form anew.
    setVisible(false);
    event->ignore();
}

void ConfigurationWindow::setCommonSettings(const CommonSettings &settings)
{
    common = settings;
    showCommonSettings();
}

void ConfigurationWindow::retranslate()
{
    ui.retranslateUi(this);
}

// The first page that serves the record wins, so the order of `pages` matters if two could serve
// the same one. A record that no page claims gets the first page.
ServerKindPage *ConfigurationWindow::pageFor(const ServerConfig &record)
{
    for (ServerKindPage *kindPage : pages)
        if (kindPage->serves(record))
            return kindPage;
    return pages.front();
}

void ConfigurationWindow::showPageFor(const ServerConfig &record)
{
    // The combo box below has only two positions, so the exact kind is kept here;
    // readConfigFromForm() saves this value and not the box's index.
    shownType = record.ServerType;
    ui.cboxServerType->setCurrentIndex(record.isIcinga2() ? 1 : 0);
    page = pageFor(record);
    // The other kinds' widgets go before this kind's come.
    for (ServerKindPage *kindPage : pages)
        if (kindPage != page)
            kindPage->setShown(false);
    page->setShown(true);
}

void ConfigurationWindow::serverTypeChosen(int index)
{
    ServerConfig chosen;
    chosen.ServerType = index == 1 ? ServerConfig::Icinga2Server : ServerConfig::NagiosServer;
    // Choosing the entry that is already shown must not mark the profile as modified.
    if (chosen.ServerType == shownType)
        return;
    // A port still at the default of the kind it was becomes the new kind's.
    const QString port = ui.edServerPort->text();
    // Has to be worked out before showPageFor() replaces shownType, as it compares the port with
    // the default of the old kind. A port the user typed, say 8080, differs from that default and
    // is put back unchanged below.
    const bool portWasDefault = port == ServerConfig::defaultPort(shownType, ui.cbUseHttps->isChecked());
    showPageFor(chosen);
    ui.edServerPort->setText(portWasDefault ? ServerConfig::defaultPort(shownType, ui.cbUseHttps->isChecked()) : port);
    onConfigModify();
}

const ServerSession *ConfigurationWindow::sessionNamed(const QString &profileName) const
{
    // The comparison is case sensitive, so profiles whose names differ only in case stay apart.
    // The result is null for a name without a session, and callers check for that.
    for (const ServerSession *session : sessions)
        if (session->config().ProfileName == profileName)
            return session;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Validation
// ---------------------------------------------------------------------------

bool ConfigurationWindow::isSavingConfigOk()
{
    using ProfileChecks::Rule;

    // The check works on what the widgets hold now, before anything is turned into a record, so a
    // failed check leaves the stored profile and the session as they were.
    ProfileChecks::FormFields form;
    form.profileName = ui.cboxProfileName->currentText();
    form.serverAddress = ui.edServerAddress->text();
    form.serverPort = ui.edServerPort->text();
    form.useHttps = ui.cbUseHttps->isChecked();
    form.useHttpAuth = ui.cbUseHTTPAuth->isChecked();
    form.login = ui.edLogin->text();
    form.password = ui.edPassword->text();
    form.basicMode = ui.rbBaseRegExpConfig->isChecked();
    form.hostDown = ui.cbHostDownStat->isChecked();
    form.hostUnreachable = ui.cbHostUnreachStat->isChecked();
    form.serviceCritical = ui.cbServiceCritStat->isChecked();
    form.serviceWarning = ui.cbServiceWarnStat->isChecked();
    form.serviceUnknown = ui.cbServiceUnknownStat->isChecked();
    form.filterHostsByRegExp = ui.cbUseFilterRegExpHosts->isChecked();
    for (int i = 0; i < ui.listHosts->count(); ++i)
        form.hosts.append(ui.listHosts->item(i)->text());
    form.filterSrvcsByRegExp = ui.cbUseFilterRegExpSrvcs->isChecked();
    for (int i = 0; i < ui.listServices->count(); ++i)
        form.services.append(ui.listServices->item(i)->text());
    // The page of the current kind adds the fields that the shared form does not know.
    page->collect(form);

    const ProfileChecks::FormCheck check = ProfileChecks::checkForm(form, ProfileChecks::sslSupported());

    // A corrected port is no failure by itself: the user is told, the field is filled, and the
    // verdict on the other rules follows.
    if (check.portCorrected) {
        MessageBoxes::show(this, QMessageBox::Information, tr("Vigitray: warning"),
                           tr("Server port is not specified and will be installed in the default."));
        ui.edServerPort->setText(check.correctedPort);
    }
    if (check.failed == Rule::None)
        return true;

    // The server tab is the default, so only rules whose field lies on another tab set `tab`
    // below.
    QWidget *tab = ui.tabConfigServer;
    QWidget *field = nullptr;
    switch (check.failed) {
    case Rule::ProfileName:
        field = ui.cboxProfileName;
        break;
    case Rule::ServerAddress:
        field = ui.edServerAddress;
        break;
    case Rule::ServerPort:
        field = ui.edServerPort;
        break;
    case Rule::Login:
        field = ui.edLogin;
        break;
    case Rule::Password:
        field = ui.edPassword;
        break;
    case Rule::HostStatuses:
    case Rule::ServiceStatuses:
        tab = ui.tabConfigRegExp;
        field = ui.frameBasicRegExpConf;
        break;
    case Rule::Https:
        field = ui.cbUseHttps;
        break;
    case Rule::HostsList:
        tab = ui.tabConfigHosts;
        field = ui.listHosts;
        break;
    case Rule::ServicesList:
        tab = ui.tabConfigServices;
        field = ui.listServices;
        break;
    default:
        // The rules of the settings only this kind of server has.
        field = page->fieldFor(check.failed, &tab);
        break;
    }

    // The outer and inner tabs are switched before the focus is set, because a field on a hidden
    // tab could not be seen with it.
    ui.tabMain->setCurrentIndex(0);
    ui.tabConfig->setCurrentWidget(tab);
    if (field)
        field->setFocus();
    MessageBoxes::show(this, QMessageBox::Warning, tr("Vigitray: configuration error"), check.error, QMessageBox::Ok,
                       QMessageBox::NoButton, check.richText ? Qt::RichText : Qt::PlainText);
    return false;
}

// ---------------------------------------------------------------------------
// The form and the profile record
// ---------------------------------------------------------------------------

void ConfigurationWindow::showAndReadConfig()
{
    showAndReadConfig(QString());
}

void ConfigurationWindow::showAndReadConfig(QString profileName)
{
    // An open window is only brought to the front: the requested profile is not loaded, so edits
    // in progress are not overwritten.
    if (isVisible()) {
        activateWindow();
        raise();
        return;
    }
    const QRect screen = screenGeometryOf(this);
    // A QRect made of two points includes both corners, so -252 to +252 is 505 wide and -220 to
    // +219 is 440 high, the same size as in placeCentred().
    setGeometry(QRect(QPoint(screen.width() / 2 - 252, screen.height() / 2 - 220),
                      QPoint(screen.width() / 2 + 252, screen.height() / 2 + 219)));
    ui.tabMain->setCurrentIndex(0);
    ui.tabConfig->setCurrentIndex(0);
    // Cleared before the combo box is refilled: clear() and the first addItem() both reach
    // serverProfileChanged(), which would otherwise ask whether to save the old edits.
    configModified = false;
    showCommonSettings();
    ui.cboxProfileName->clear();
    for (const ServerSession *session : sessions)
        ui.cboxProfileName->addItem(session->config().ProfileName);
    // Without a session there is nothing to edit, so the form shows defaults and is locked until a
    // profile is created.
    if (sessions.isEmpty()) {
        showDefaultsInForm(true);
        setProfileControlsLocked(true);
    } else {
        showConfigInForm(profileName);
    }
    show();
    // The form's own size is too small for its fields, the more so in Russian;
    // what they need is known once the window is laid out.
    if (layout())
        layout()->activate();
    // Each dimension grows on its own and neither shrinks: 505 by 440 with a minimum of 560 by 400
    // becomes 560 by 440.
    resize(size().expandedTo(minimumSizeHint()));
}

// Copies a session's configuration into the widgets. An empty name means the first session; an
// unknown name leaves the form and currentProfileName as they are. The order of the steps matters,
// since some setters trigger slots that write to other fields.
void ConfigurationWindow::showConfigInForm(const QString &profileName)
{
    if (sessions.isEmpty())
        return;
    const ServerSession *found = profileName.isEmpty() ? sessions.constFirst() : sessionNamed(profileName);
    if (!found) {
        qCDebug(lcConfig) << "Can't found session configuration for loading to GUI";
        return;
    }
    const ServerConfig &c = found->config();
    // Comes first, because useHttpsClicked() below takes the default port from shownType and the
    // loop over the pages compares with `page`.
    showPageFor(c);

    {
        // Names may differ only in letter case; the profile's own entry wins
        // over another one that merely matches without regard to case.
        const QSignalBlocker blocker(ui.cboxProfileName);
        int entry = ui.cboxProfileName->findText(c.ProfileName, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (entry == -1)
            entry = ui.cboxProfileName->findText(c.ProfileName, Qt::MatchFixedString);
        // The blocked signal would enter serverProfileChanged(), which could ask about unsaved
        // changes and would load the profile a second time.
        ui.cboxProfileName->setCurrentIndex(entry);
    }

    ui.cbProfileEnabled->setChecked(c.ProfileEnabled);
    ui.edServerAddress->setText(c.ServerAddress);
    ui.cbUseHttps->setChecked(c.UseHTTPS);
    // Called directly because toggled() is not emitted when the box already had this value, and
    // the SSL group must match in either case.
    useHttpsClicked(c.UseHTTPS);
    // Has to follow the HTTPS box: useHttpsClicked() has just written the default port, and the
    // stored one replaces it here.
    ui.edServerPort->setText(c.ServerPort);
    // Spin boxes report values set here too, so a profile whose period or
    // auto-close time differs from what they held counts as modified.
    ui.spinBoxPeriod->setValue(c.RequestPeriod);
    ui.cbAutoClose->setChecked(c.AutoClose);
    ui.spinBoxClose->setValue(c.AutoCloseTime);
    ui.cbUseHTTPAuth->setChecked(c.UseHTTPAuth);
    ui.edLogin->setText(c.Login);
    ui.edPassword->setText(c.Password);
    ui.rbAllExceptSpecifedHosts->setChecked(c.AllExceptSpecifedHosts);
    ui.rbOnlyListedHosts->setChecked(c.OnlyListedHosts);
    ui.listHosts->clear();
    ui.listHosts->addItems(c.HostsList);
    ui.edAddHost->clear();
    ui.cbUseFilterRegExpHosts->setChecked(c.UseFilterRegExpHosts);
    ui.rbAllExceptSpecifedSrvcs->setChecked(c.AllExceptSpecifedSrvcs);
    ui.rbOnlyListedSrvcs->setChecked(c.OnlyListedSrvcs);
    ui.listServices->clear();
    ui.listServices->addItems(c.ServicesList);
    ui.edAddService->clear();
    ui.cbUseFilterRegExpSrvcs->setChecked(c.UseFilterRegExpSrvcs);
    if (c.UseBasicRegExpConfig)
        ui.rbBaseRegExpConfig->setChecked(true);
    else
        ui.rbExpertRegExpConfig->setChecked(true);
    // The frames are enabled from the record here, so only the one belonging to the chosen mode
    // accepts input after a load.
    ui.frameBasicRegExpConf->setEnabled(c.UseBasicRegExpConfig);
    ui.frameExpertRegExpConf->setEnabled(!c.UseBasicRegExpConfig);
    ui.cbHostDownStat->setChecked(c.UseHostDownStat);
    ui.cbHostUnreachStat->setChecked(c.UseHostUnreachStat);
    ui.cbServiceCritStat->setChecked(c.UseSrvCritStat);
    ui.cbServiceWarnStat->setChecked(c.UseSrvWarnStat);
    ui.cbServiceUnknownStat->setChecked(c.UseSrvUnknStat);
    ui.cbHideHandledProblems->setChecked(c.HideHandledProblems);
    ui.cbHardStatesOnly->setChecked(c.HardStatesOnly);
    ui.cbAnnounceWorsening->setChecked(c.AnnounceWorsening);
    // After the choice of expressions, which the kind's settings may narrow.
    // Every page shows the profile, so that a change of kind starts from it;
    // the page of the profile's kind comes last, as it has the last word on
    // the fields the kinds share.
    for (ServerKindPage *kindPage : pages)
        if (kindPage != page)
            kindPage->show(c);
    page->show(c);
    ui.cbEnableHosts->setChecked(c.EnableHostsMonitoring);
    ui.cbShowHosts->setChecked(c.ShowHostsMessages);
    ui.cbEnableSrvcs->setChecked(c.EnableSrvcsMonitoring);
    ui.cbShowSrvcs->setChecked(c.ShowSrvcsMessages);
    ui.cbPopupsStayOnTop->setChecked(c.PopupsStayOnTop);
    // A change of this box runs useTrayMsgsClicked(), which looks at cbAutoClose; that box
    // therefore gets its value earlier.
    ui.cbUseTrayMessages->setChecked(c.UseTrayMessages);
    ui.cbOpenUrlFromTray->setChecked(c.OpenUrlFromTray);
    ui.cbFlashInTray->setChecked(c.FlashesInTray);
    ui.cbDisableSounds->setChecked(c.DisableSounds);
    ui.rbDenyInvalidCert->setChecked(c.DenySSLCert);
    ui.rbAllowInvalidCert->setChecked(!c.DenySSLCert);

    // From here on, save, rename and delete act on this name and not on the combo box, whose
    // selection may move on before the form does.
    currentProfileName = ui.cboxProfileName->currentText();
}

// Builds the record to store in layers: first the widgets, then keys carried over from the running
// session, then the fields of the current kind's page. Fields set by none of these keep the
// defaults of ServerConfig.
ServerConfig ConfigurationWindow::readConfigFromForm()
{
    ServerConfig c;
    // When the user picks another profile, the combo box already shows the new name while the old
    // form is being saved, so its text would put these values under the wrong profile.
    c.ProfileName = currentProfileName;
    c.ProfileEnabled = ui.cbProfileEnabled->isChecked();
    c.ServerAddress = ui.edServerAddress->text();
    c.ServerPort = ui.edServerPort->text();
    c.RequestPeriod = ui.spinBoxPeriod->value();
    c.UseHTTPS = ui.cbUseHttps->isChecked();
    c.AutoClose = ui.cbAutoClose->isChecked();
    c.AutoCloseTime = ui.spinBoxClose->value();
    c.UseHTTPAuth = ui.cbUseHTTPAuth->isChecked();
    c.Login = ui.edLogin->text();
    c.Password = ui.edPassword->text();
    c.AllExceptSpecifedHosts = ui.rbAllExceptSpecifedHosts->isChecked();
    c.OnlyListedHosts = ui.rbOnlyListedHosts->isChecked();
    c.HostsList.clear();
    for (int i = 0; i < ui.listHosts->count(); ++i)
        c.HostsList.append(ui.listHosts->item(i)->text());
    c.UseFilterRegExpHosts = ui.cbUseFilterRegExpHosts->isChecked();
    c.AllExceptSpecifedSrvcs = ui.rbAllExceptSpecifedSrvcs->isChecked();
    c.OnlyListedSrvcs = ui.rbOnlyListedSrvcs->isChecked();
    c.ServicesList.clear();
    for (int i = 0; i < ui.listServices->count(); ++i)
        c.ServicesList.append(ui.listServices->item(i)->text());
    c.UseFilterRegExpSrvcs = ui.cbUseFilterRegExpSrvcs->isChecked();
    c.UseBasicRegExpConfig = ui.rbBaseRegExpConfig->isChecked();
    c.UseHostDownStat = ui.cbHostDownStat->isChecked();
    c.UseHostUnreachStat = ui.cbHostUnreachStat->isChecked();
    c.UseSrvCritStat = ui.cbServiceCritStat->isChecked();
    c.UseSrvWarnStat = ui.cbServiceWarnStat->isChecked();
    c.UseSrvUnknStat = ui.cbServiceUnknownStat->isChecked();
    c.HideHandledProblems = ui.cbHideHandledProblems->isChecked();
    c.HardStatesOnly = ui.cbHardStatesOnly->isChecked();
    c.AnnounceWorsening = ui.cbAnnounceWorsening->isChecked();
    c.EnableHostsMonitoring = ui.cbEnableHosts->isChecked();
    c.ShowHostsMessages = ui.cbShowHosts->isChecked();
    c.EnableSrvcsMonitoring = ui.cbEnableSrvcs->isChecked();
    c.ShowSrvcsMessages = ui.cbShowSrvcs->isChecked();
    c.PopupsStayOnTop = ui.cbPopupsStayOnTop->isChecked();
    c.UseTrayMessages = ui.cbUseTrayMessages->isChecked();
    c.OpenUrlFromTray = ui.cbOpenUrlFromTray->isChecked();
    c.DisableSounds = ui.cbDisableSounds->isChecked();
    c.FlashesInTray = ui.cbFlashInTray->isChecked();
    c.DenySSLCert = ui.rbDenyInvalidCert->isChecked();
    c.ServerType = shownType;
    // Keys that only another kind's page shows are kept as stored (a CA set
    // in the settings file for a Nagios profile), unless the kind changed.
    const ServerSession *session = sessionNamed(currentProfileName);
    // Keys of the settings file alone are kept as stored.
    if (session) {
        // Without a session of this name both keys stay at the defaults of ServerConfig.
        c.FailAfterSeconds = session->config().FailAfterSeconds;
        c.RequestTimeout = session->config().RequestTimeout;
    }
    // A profile switched from Nagios to Icinga 2, for example, does not take these values along;
    // it starts from the defaults and whatever its new page supplies.
    if (session && session->config().ServerType == c.ServerType) {
        c.CACertificate = session->config().CACertificate;
        c.IcingaWebUrl = session->config().IcingaWebUrl;
        // Alertmanager's keys have no page yet: a save keeps them.
        c.ApiPath = session->config().ApiPath;
        c.AlertmanagerUrl = session->config().AlertmanagerUrl;
        c.SeverityLabel = session->config().SeverityLabel;
        c.UseBearerToken = session->config().UseBearerToken;
    }
    // Runs after the carried-over keys, so a value the page has a widget for wins over the stored
    // one.
    page->read(c);
    // Has to come after the last field is filled in, as it works on the complete record.
    c.applyEffectiveValues();
    // Set without a test here: profileSave() lets only a form that passed isSavingConfigOk() get
    // this far.
    c.ConfigValid = true;
    return c;
}

// Serves three cases. clearProfileFields empties the form when no profile is left, newProfile
// prepares one just created, and with neither flag an existing profile is reset but keeps its
// name, address and kind. Only widgets change; nothing is stored.
void ConfigurationWindow::showDefaultsInForm(bool clearProfileFields, bool newProfile)
{
    const ServerConfig d;
    // A profile made here, or the form of none, starts as a Nagios one; a
    // profile reset to its defaults stays of its kind.
    if (clearProfileFields || newProfile)
        showPageFor(d);
    if (clearProfileFields) {
        // Clearing the box would otherwise call serverProfileChanged() in the middle of the reset.
        const QSignalBlocker blocker(ui.cboxProfileName);
        ui.cboxProfileName->clear();
        ui.edServerAddress->clear();
    }
    ui.cbProfileEnabled->setChecked(true);
    ui.edServerPort->setText(QString::fromLatin1(defaultHttpPort));
    ui.spinBoxPeriod->setValue(d.RequestPeriod);
    ui.cbUseHttps->setChecked(false);
    // Called directly, as the box may have been unchecked already. It puts the default port for
    // shownType without HTTPS into the port field, so a reset Icinga 2 profile gets the port of
    // its own kind.
    useHttpsClicked(false);
    ui.cbAutoClose->setChecked(false);
    ui.spinBoxClose->setValue(d.AutoCloseTime);
    ui.cbUseHTTPAuth->setChecked(false);
    ui.edLogin->clear();
    ui.edPassword->clear();
    ui.rbAllExceptSpecifedHosts->setChecked(true);
    ui.listHosts->clear();
    ui.edAddHost->clear();
    ui.cbUseFilterRegExpHosts->setChecked(false);
    ui.rbAllExceptSpecifedSrvcs->setChecked(true);
    ui.listServices->clear();
    ui.edAddService->clear();
    ui.cbUseFilterRegExpSrvcs->setChecked(false);
    ui.rbBaseRegExpConfig->setChecked(true);
    ui.cbHostDownStat->setChecked(true);
    ui.cbHostUnreachStat->setChecked(true);
    ui.cbServiceCritStat->setChecked(true);
    ui.cbServiceWarnStat->setChecked(true);
    ui.cbServiceUnknownStat->setChecked(false);
    ui.cbHideHandledProblems->setChecked(false);
    ui.cbHardStatesOnly->setChecked(false);
    // Stored profiles without the option keep their old behaviour; a new
    // one is told when a problem gets worse.
    ui.cbAnnounceWorsening->setChecked(newProfile);
    // Only the page of the current kind is reset, while loading a profile goes through all of
    // them.
    page->showDefaults(newProfile);
    ui.cbEnableHosts->setChecked(true);
    ui.cbShowHosts->setChecked(true);
    ui.cbEnableSrvcs->setChecked(true);
    ui.cbShowSrvcs->setChecked(true);
    ui.cbPopupsStayOnTop->setChecked(true);
    ui.cbUseTrayMessages->setChecked(false);
    ui.cbOpenUrlFromTray->setChecked(true);
    ui.cbFlashInTray->setChecked(true);
    ui.cbDisableSounds->setChecked(false);
    ui.rbDenyInvalidCert->setChecked(true);
}

// The action for a new profile is deliberately left out of the list: newProfileName() is what
// unlocks the form again.
void ConfigurationWindow::setProfileControlsLocked(bool locked)
{
    ui.tabConfig->setEnabled(!locked);
    ui.cboxProfileName->setEnabled(!locked);
    ui.cbProfileEnabled->setEnabled(!locked);
    ui.actionSaveProfile->setEnabled(!locked);
    ui.actionSetDefaultSettings->setEnabled(!locked);
    ui.actionRenameProfile->setEnabled(!locked);
    ui.actionDeleteProfile->setEnabled(!locked);
}

void ConfigurationWindow::showCommonSettings()
{
    ui.cbAvoidOverlapMsgs->setChecked(common.AvoidOverlappingMessages);
    ui.cbShowCountOnIcon->setChecked(common.ShowCountOnIcon);
    ui.cbDisableAutoUpdate->setChecked(common.DisableAutoUpdate);
    ui.cbDisableLocalization->setChecked(common.DisableLocalization);
    // Read from the system each time, so a change made outside the program shows up here.
    ui.cbStartAtLogin->setChecked(AutostartEntry::isEnabled());
    ui.spinBoxGroupAbove->setValue(common.GroupAnnouncementsAbove);
    // 1 is hosts and 2 is services; any other value means both lists. configSaveAndClose() writes
    // the same numbers back.
    if (common.NumMenuOnLMK == 1)
        ui.rbHostOnLMK->setChecked(true);
    else if (common.NumMenuOnLMK == 2)
        ui.rbSrvcsOnLMK->setChecked(true);
    else
        ui.rbHostsAndSrvcsOnLMK->setChecked(true);
}

void ConfigurationWindow::applyStartAtLogin()
{
    // The autostart entry is the setting: nothing about it is kept in the settings file.
    const bool wanted = ui.cbStartAtLogin->isChecked();
    // An entry already in the wanted state is not written again.
    if (wanted == AutostartEntry::isEnabled())
        return;
    QString error;
    const bool done = wanted ? AutostartEntry::enable(QCoreApplication::applicationFilePath(), &error)
                             : AutostartEntry::disable(&error);
    if (!done) {
        MessageBoxes::show(this, QMessageBox::Warning, tr("Vigitray: warning"),
                           tr("Start at login could not be changed:\n%1").arg(error));
        // After a failure the box shows the state that really holds, which also keeps the next
        // save from assuming the change was made.
        ui.cbStartAtLogin->setChecked(AutostartEntry::isEnabled());
    }
}

// Walks the widget tree and connects each button, line edit and spin box to onConfigModify(). A
// matched widget is not searched further, so the inner line edit of a spin box is not connected
// separately. clicked() and textEdited() come from the user alone, so filling those widgets from a
// record does not mark the profile as modified.
void ConfigurationWindow::connectModifyTracking(QObject *root)
{
    for (QObject *child : root->children()) {
        if (auto *button = qobject_cast<QAbstractButton *>(child)) {
            connect(button, &QAbstractButton::clicked, this, qOverload<>(&ConfigurationWindow::onConfigModify));
        } else if (auto *edit = qobject_cast<QLineEdit *>(child)) {
            connect(edit, &QLineEdit::textEdited, this, qOverload<QString>(&ConfigurationWindow::onConfigModify));
        } else if (auto *spin = qobject_cast<QSpinBox *>(child)) {
            connect(spin, &QSpinBox::textChanged, this, qOverload<QString>(&ConfigurationWindow::onConfigModify));
        } else if (!child->children().isEmpty()) {
            connectModifyTracking(child);
        }
    }
}

void ConfigurationWindow::onConfigModify()
{
    configModified = true;
}

void ConfigurationWindow::onConfigModify(QString)
{
    configModified = true;
}

// Replaces whatever port was in the field, so code that loads a stored port has to set it after
// this has run.
void ConfigurationWindow::useHttpsClicked(bool use)
{
    ui.edServerPort->setText(ServerConfig::defaultPort(shownType, use));
    ui.grBoxSsl->setEnabled(use);
}

void ConfigurationWindow::useTrayMsgsClicked(bool use)
{
    // Tray messages and automatic closing exclude each other in the form: the time can be edited
    // only when tray messages are off and cbAutoClose is checked. The values themselves are kept
    // while disabled.
    ui.cbAutoClose->setEnabled(!use);
    if (use) {
        ui.spinBoxClose->setEnabled(false);
        ui.lbMinutes->setEnabled(false);
    } else if (ui.cbAutoClose->isChecked()) {
        ui.spinBoxClose->setEnabled(true);
        ui.lbMinutes->setEnabled(true);
    }
}

namespace {

// Appends the typed name to a sorted filter list unless the list holds it
// already in some letter case; then the user is told and nothing changes.
void addListName(QWidget *parent, QLineEdit *edit, QListWidget *list, const QString &firstPiece)
{
    const QString name = edit->text();
    if (name.isEmpty())
        return;
    for (int i = 0; i < list->count(); ++i) {
        // With "web01" in the list, "WEB01" is refused. The typed text stays in the field so that
        // it can be corrected.
        if (list->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) {
            MessageBoxes::show(parent, QMessageBox::Warning, ConfigurationWindow::tr("Vigitray: warning"),
                               firstPiece + name + ConfigurationWindow::tr("\" was already added to the list."));
            return;
        }
    }
    list->addItem(name);
    edit->clear();
}

} // namespace

void ConfigurationWindow::addHost()
{
    addListName(this, ui.edAddHost, ui.listHosts, tr("Host with name \""));
}

void ConfigurationWindow::delHost()
{
    // Deleting a QListWidgetItem also takes it out of its list; selectedItems() returns a separate
    // list of pointers, so the deletion does not disturb the loop.
    qDeleteAll(ui.listHosts->selectedItems());
}

void ConfigurationWindow::addService()
{
    addListName(this, ui.edAddService, ui.listServices, tr("Service \""));
}

void ConfigurationWindow::delService()
{
    qDeleteAll(ui.listServices->selectedItems());
}

// ---------------------------------------------------------------------------
// Profile commands
// ---------------------------------------------------------------------------

void ConfigurationWindow::configSaveAndClose()
{
    // Starts from the current settings, so any that have no widget here pass through unchanged.
    CommonSettings chosen = common;
    chosen.AvoidOverlappingMessages = ui.cbAvoidOverlapMsgs->isChecked();
    chosen.ShowCountOnIcon = ui.cbShowCountOnIcon->isChecked();
    chosen.DisableLocalization = ui.cbDisableLocalization->isChecked();
    chosen.DisableAutoUpdate = ui.cbDisableAutoUpdate->isChecked();
    chosen.NumMenuOnLMK = ui.rbHostOnLMK->isChecked() ? 1 : ui.rbSrvcsOnLMK->isChecked() ? 2 : 0;
    chosen.GroupAnnouncementsAbove = ui.spinBoxGroupAbove->value();
    common = chosen;
    // The common settings and the autostart entry take effect before the profile is checked. If
    // the profile then fails, they stay applied and the window remains open.
    emit commonSettingsChosen(chosen);
    applyStartAtLogin();

    if (profileSave()) {
        hide();
        // profileSave() has already emitted this if it wrote something, so receivers have to cope
        // with getting it twice in a row.
        emit profilesChanged();
    }
}

bool ConfigurationWindow::profileSave()
{
    // The check runs even for an unmodified form, so OK does not close the window over a profile
    // that breaks a rule.
    if (!isSavingConfigOk())
        return false;
    if (!configModified)
        return true;
    saveCurrentProfile();
    configModified = false;
    emit profilesChanged();
    return true;
}

void ConfigurationWindow::saveCurrentProfile()
{
    // A profile has to exist both as a session and in the settings file; if either is missing,
    // nothing is written and no signal is sent.
    if (!sessionNamed(currentProfileName))
        return;
    const int index = SettingsStore::findProfileIndex(currentProfileName);
    if (index == -1) {
        qCDebug(lcConfig) << "Can't found suitable configuration!";
        return;
    }
    const ServerConfig record = readConfigFromForm();
    // The record is stored first and the same one is then passed on, so receivers of
    // profileSaved() get exactly what was saved.
    store.saveProfile(index, record);
    emit profileSaved(record);
}

bool ConfigurationWindow::askToSaveChanges()
{
    // Without sessions there is no profile to save the form to, so nothing is asked.
    if (!configModified || sessions.isEmpty())
        return true;
    const QMessageBox::StandardButton answer = MessageBoxes::show(
        this, QMessageBox::Information, tr("Vigitray: configuration changed"),
        tr("Configuration of profile '") + currentProfileName + tr("' was changed. Save changes?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // False means one thing only: the user wanted to save and the save failed, so the caller has
    // to leave the form alone. Answering No returns true with configModified still set, and the
    // caller decides when to clear it.
    return answer != QMessageBox::Yes || profileSave();
}

// Opens the dialog and returns at once; the name reaches `receiver` later through the signal, so
// callers cannot rely on an answer after this call.
void ConfigurationWindow::openNameDialog(const QString &title, void (ConfigurationWindow::*receiver)(QString))
{
    auto *dialog = new RenameProfile(nullptr);
    dialog->setWindowTitle(title);
    const QRect window = geometry();
    // Centres the dialog on this window: with the window at 708, 320 and 505 by 440, a dialog of
    // 300 by 100 goes to 810, 490.
    dialog->move(window.x() + window.width() / 2 - dialog->width() / 2,
                 window.y() + window.height() / 2 - dialog->height() / 2);
    connect(dialog, &RenameProfile::emitNewName, this, receiver);
    dialog->show();
}

void ConfigurationWindow::showNameTakenWarning(const QString &newName)
{
    MessageBoxes::show(this, QMessageBox::Warning, tr("Vigitray: configuration error"),
                       tr("Profile name '") + newName + tr("' is already exist.\nPlease enter another name."));
}

void ConfigurationWindow::profileNew()
{
    // Answering No keeps the edits in the form; a failed save ends here.
    if (!askToSaveChanges())
        return;
    openNameDialog(tr("Enter new profile name"), &ConfigurationWindow::newProfileName);
    emit profilesChanged();
}

void ConfigurationWindow::newProfileName(QString newName)
{
    if (newName.isEmpty())
        return;
    // A taken name starts the whole command again, including the question about unsaved changes.
    if (SettingsStore::findProfileIndex(newName) != -1) {
        showNameTakenWarning(newName);
        profileNew();
        return;
    }

    ServerConfig record;
    {
        auto settings = SettingsStore::open();
        // The read returns the present number of entries. Indexes start at 0, so with three
        // profiles the array grows to 4 and the new one is written at index 3.
        const int count = settings->beginReadArray(SettingsStore::serversArray);
        settings->endArray();
        settings->beginWriteArray(SettingsStore::serversArray, count + 1);
        settings->setArrayIndex(count);
        settings->setValue(QStringLiteral("ProfileName"), newName);

        // Selecting the new entry must not run serverProfileChanged(): the profile has no session
        // yet, so there would be nothing to load.
        disconnect(ui.cboxProfileName, &QComboBox::currentIndexChanged, this,
                   &ConfigurationWindow::profileIndexChanged);
        ui.cboxProfileName->addItem(newName);
        ui.cboxProfileName->setCurrentIndex(ui.cboxProfileName->count() - 1);
        connect(ui.cboxProfileName, &QComboBox::currentIndexChanged, this, &ConfigurationWindow::profileIndexChanged);

        ui.edServerAddress->clear();
        showDefaultsInForm(false, true);
        currentProfileName = newName;

        // Read while the array still stands at the new index, so the record comes from the entry
        // just written, which has only its name set here.
        record = store.readServerConfig(*settings, false);
        settings->endArray();
    }
    // The receiver has to add a session for the record to the list: saveCurrentProfile() does
    // nothing for a name without one.
    emit profileAdded(record);

    // Only the name has been written so far. The flag makes the next save store the defaults the
    // form shows, and leaving the profile asks about them first.
    configModified = true;
    if (!ui.tabConfig->isEnabled())
        setProfileControlsLocked(false);
    ui.edServerAddress->setFocus();
    emit profilesChanged();
}

void ConfigurationWindow::profileSetDefault()
{
    if (ui.cboxProfileName->currentText().isEmpty())
        return;
    const QMessageBox::StandardButton answer = MessageBoxes::show(
        this, QMessageBox::Warning, tr("Vigitray: changing configuration"),
        tr("This action will set default configuration for profile '") + currentProfileName + tr("'. Confirm?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // The defaults go into the form only, and the stored profile stays as it was until the user
    // saves.
    showDefaultsInForm(false);
    configModified = true;
    emit profilesChanged();
}

void ConfigurationWindow::profileRename()
{
    if (ui.cboxProfileName->currentText().isEmpty())
        return;
    openNameDialog(tr("Enter new name for profile '") + currentProfileName + QStringLiteral("'"),
                   &ConfigurationWindow::profileRenamed);
}

void ConfigurationWindow::profileRenamed(QString newName)
{
    if (newName.isEmpty())
        return;
    if (SettingsStore::findProfileIndex(newName) != -1) {
        showNameTakenWarning(newName);
        profileRename();
        return;
    }
    const int index = SettingsStore::findProfileIndex(currentProfileName);
    if (index == -1) {
        MessageBoxes::show(this, QMessageBox::Critical, tr("Vigitray: configuration error"),
                           tr("Can't find profile with name '") + currentProfileName + tr("' in configuration."));
        return;
    }

    {
        auto settings = SettingsStore::open();
        const int count = settings->beginReadArray(SettingsStore::serversArray);
        settings->endArray();
        // The array keeps its size and only the name at this index is written, so the other keys
        // of the profile and its neighbours are untouched.
        settings->beginWriteArray(SettingsStore::serversArray, count);
        settings->setArrayIndex(index);
        settings->setValue(QStringLiteral("ProfileName"), newName);
        settings->endArray();
    }

    const ServerSession *renamed = sessionNamed(currentProfileName);
    // The move is tried in any case, but a failure is reported only if the session had a password,
    // since otherwise nothing was lost.
    if (PasswordStore::movePassword(currentProfileName, newName) != PasswordStore::Result::Ok && renamed
        && !renamed->config().Password.isEmpty())
        store.reportPasswordStoreProblem();
    if (renamed) {
        qCDebug(lcConfig) << "Rename profile" << currentProfileName << "to" << newName;
        emit profileNameChanged(currentProfileName, newName);
    }

    // Changed only now, because the password move and the signal above still needed the old name.
    currentProfileName = newName;
    // Changing the text leaves the current index alone, so the profile is not loaded again and
    // unsaved edits stay in the form.
    ui.cboxProfileName->setItemText(ui.cboxProfileName->currentIndex(), newName);
}

void ConfigurationWindow::profileDelete()
{
    if (ui.cboxProfileName->currentText().isEmpty())
        return;
    const QMessageBox::StandardButton answer = MessageBoxes::show(
        this, QMessageBox::Warning, tr("Vigitray: warning"),
        tr("Really delete profile '") + currentProfileName + tr("'? This operation can't be undone."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;

    // The edits go with the profile; without this, refilling the combo box below would ask to save
    // them.
    configModified = false;
    qCDebug(lcConfig) << "DELETE" << currentProfileName;
    const ServerSession *deleted = sessionNamed(currentProfileName);
    // Noted before the signal, because its receiver may destroy the session; `deleted` must not be
    // used after that.
    const bool hadPassword = deleted && !deleted->config().Password.isEmpty();
    emit profileDeleted(currentProfileName);
    // Writes the list without the deleted profile, which relies on the receiver having removed its
    // session by the time the emit returns.
    store.saveProfiles(sessions);
    if (PasswordStore::deletePassword(currentProfileName) != PasswordStore::Result::Ok && hadPassword)
        store.reportPasswordStoreProblem();

    // Each change of the current entry shows that profile, with nothing to ask.
    ui.cboxProfileName->clear();
    for (const ServerSession *session : sessions)
        ui.cboxProfileName->addItem(session->config().ProfileName);
    currentProfileName = ui.cboxProfileName->currentText();

    if (sessions.isEmpty()) {
        showDefaultsInForm(true);
        // Filling in the defaults can set the flag through the spin boxes, although the user
        // changed nothing.
        configModified = false;
        MessageBoxes::show(this, QMessageBox::Warning, QStringLiteral("Vigitray"),
                           tr("No profiles of Nagios servers found. Please add a profile."));
        setProfileControlsLocked(true);
        ui.tabConfig->setCurrentIndex(0);
        // The last profile is gone, so the user is taken straight to the name for a new one; the
        // form stays locked until it is given.
        profileNew();
    } else {
        showConfigInForm(QString());
    }
    emit profilesChanged();
}

// Runs when the combo box has already moved to another entry while the form and currentProfileName
// still belong to the previous profile. That is why the save question comes before anything is
// loaded.
void ConfigurationWindow::serverProfileChanged(QString profileName)
{
    if (!askToSaveChanges()) {
        // The form still holds the edited profile: select it again, quietly.
        disconnect(ui.cboxProfileName, &QComboBox::currentIndexChanged, this,
                   &ConfigurationWindow::profileIndexChanged);
        ui.cboxProfileName->setCurrentIndex(
            ui.cboxProfileName->findText(currentProfileName, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        connect(ui.cboxProfileName, &QComboBox::currentIndexChanged, this, &ConfigurationWindow::profileIndexChanged);
        return;
    }
    showConfigInForm(profileName);
    // Cleared after the load and not before it, because the spin boxes report the values set by
    // showConfigInForm() as changes.
    configModified = false;
}
