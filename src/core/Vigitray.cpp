#include "Vigitray.h"

#include "About.h"
#include "AlertTexts.h"
#include "AutostartEntry.h"
#include "CommandLine.h"
#include "HttpUpdater.h"
#include "NagiosActions.h"
#include "PasswordStore.h"
#include "ProblemsFeed.h"
#include "ProblemsModel.h"
#include "ProblemsWindow.h"
#include "ProfileChecks.h"
#include "ProgramVersion.h"
#include "RenameProfile.h"
#include "SettingsStore.h"
#include "StatusPatterns.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QUrl>

#include <memory>

Q_LOGGING_CATEGORY(lcCore, "vigitray.core")

namespace {

const char *const updatePath = "/projects/vigitray/";
const char *const updateFileName = "latest-version-fbsd.txt";
const char *const programmCatalogPrefix = "VigitrayLang_";
const char *const commonCatalogPrefix = "qt_";
const char *const resourceCatalogDir = ":/translators/";


QRect screenGeometryOf(const QWidget *widget)
{
    const QScreen *screen = widget->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction, wiring and shutdown
// ---------------------------------------------------------------------------

Vigitray::Vigitray(QWidget *parent)
    : QWidget(parent, Qt::WindowFlags(0xf000))
    , problemsModel(new ProblemsModel(this))
{
    ui.setupUi(this);
    alerts = new TrayAlerts(this, sessions);
    placeCentred();
    setUpProfilesMenu();

    quietUpdateCheck = true;

    QList<ServerConfig> profiles;
    if (!loadConfiguration(profiles)) {
        // A file the store cannot parse would be overwritten by the defaults:
        // keep it for the user first.
        const QString keptCopy = storeUnreadable ? SettingsStore::keepUnreadableFile() : QString();
        if (!keptCopy.isEmpty()) {
            QMessageBox::warning(this, tr("Vigitray: warning"),
                                 tr("The settings file could not be read. It has been kept as\n%1\n"
                                    "and the default settings are used instead.")
                                     .arg(keptCopy));
        }
        SettingsStore::writeDefaultConfiguration();
        profiles.clear();
        if (!loadConfiguration(profiles)) {
            QMessageBox::critical(this, QStringLiteral("Vigitray"),
                                  tr("Default configuration is created but can't be read."));
            startFailed = true;
            return;
        }
    }

    updater = new HttpUpdater(QStringLiteral(VIGITRAY_UPDATE_HOST), 80, QString::fromLatin1(updatePath),
                              QString::fromLatin1(updateFileName), false, false, true);

    actions = new NagiosActions(this);
    connect(actions, &NagiosActions::confirmation, this, [this](const QString &title, const QString &text) {
        alerts->forgetTrayMessageTarget();
        alerts->showTrayMessage(title, text, QSystemTrayIcon::Information, 5000);
    });

    for (const ServerConfig &record : std::as_const(profiles))
        sessions.append(new ServerSession(record, true));
    profiles.clear();

    setUpTrayIcon();
    connectSignals();

    if (sessions.isEmpty()) {
        QMessageBox::warning(this, tr("Vigitray: configuration error."),
                             tr("No profile configurations can be found. Please configure programm before using."));
        showAndReadConfig(QString());
        configModified = false;
        profileNew();
    } else if (ServerSession::activeSessionsCount > 0) {
        if (!DisableAutoUpdate) {
            ui.actionCheckUpdates->setEnabled(false);
            updater->check();
            startDailyUpdateTimer();
        }
    } else {
        qCDebug(lcCore) << "Can't launch any server profile.";
        alerts->updateTrayToolTip();
        alerts->showTrayMessage(tr("Vigitray: error"), tr("Can't launch any server profile."),
                             QSystemTrayIcon::Critical, 10000);
    }
}

Vigitray::~Vigitray()
{
    for (ServerSession *session : std::as_const(sessions))
        delete session;
    sessions.clear();
    delete updater;
}

void Vigitray::applyCommandLine(const CommandLine &commandLine)
{
    if (commandLine.configureRequested())
        showAndReadConfig();
}

void Vigitray::placeCentred()
{
    const QRect screen = screenGeometryOf(this);
    setGeometry(screen.width() / 2 - 252, screen.height() / 2 - 220, 505, 440);
}

void Vigitray::setUpProfilesMenu()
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

void Vigitray::setUpTrayIcon()
{
    trayMenu.addAction(ui.actionProblems);
    trayMenu.addSeparator();
    trayMenu.addAction(ui.actionConfig);
    trayMenu.addSeparator();
    trayMenu.addAction(ui.actionCheckUpdates);
    trayMenu.addAction(ui.actionAbout);
    trayMenu.addSeparator();
    trayMenu.addAction(ui.actionCloseAll);
    trayMenu.addSeparator();
    trayMenu.addAction(ui.actionQuit);

    alerts->setTrayMenu(&trayMenu);
    alerts->showTrayIcon();
}

void Vigitray::connectSignals()
{
    connect(ui.btnAddHost, &QPushButton::clicked, this, &Vigitray::addHost);
    connect(ui.btnDelHost, &QPushButton::clicked, this, &Vigitray::delHost);
    connect(ui.btnAddService, &QPushButton::clicked, this, &Vigitray::addService);
    connect(ui.btnDelService, &QPushButton::clicked, this, &Vigitray::delService);
    connect(ui.btnOk, &QPushButton::clicked, this, &Vigitray::configSaveAndClose);
    connect(ui.actionQuit, &QAction::triggered, qApp, &QCoreApplication::quit);
    connect(ui.actionConfig, &QAction::triggered, this, qOverload<>(&Vigitray::showAndReadConfig));
    connect(ui.actionCloseAll, &QAction::triggered, alerts, &TrayAlerts::closeAllPopups);
    connect(alerts, &TrayAlerts::configurationRequested, this, qOverload<>(&Vigitray::showAndReadConfig));
    connect(alerts, &TrayAlerts::commandChosen, this, &Vigitray::requestCommand);
    connect(alerts, &TrayAlerts::problemsWindowRequested, this, &Vigitray::showProblemsWindow);
    connect(ui.actionAbout, &QAction::triggered, this, &Vigitray::showAbout);
    connect(ui.actionProblems, &QAction::triggered, this, &Vigitray::showProblemsWindow);
    connect(ui.cbUseTrayMessages, &QCheckBox::toggled, this, &Vigitray::useTrayMsgsClicked);
    connect(updater, &HttpUpdater::checkUpdateFinished, this, &Vigitray::checkUpdateFinished);
    connect(ui.actionCheckUpdates, &QAction::triggered, this, &Vigitray::checkUpdates);
    connect(&updateTimer, &QTimer::timeout, this, &Vigitray::checkUpdatesQuiet);
    connect(ui.cboxProfileName, &QComboBox::currentIndexChanged, this, &Vigitray::profileIndexChanged);
    connect(ui.cbUseHttps, &QCheckBox::toggled, this, &Vigitray::useHttpsClicked);
    connect(ui.cboxDataSource, &QComboBox::currentIndexChanged, this, &Vigitray::dataSourceChanged);
    connect(ui.cboxDataSource, &QComboBox::activated, this, qOverload<>(&Vigitray::onConfigModify));
    connect(ui.actionSaveProfile, &QAction::triggered, this, &Vigitray::profileSave);
    connect(ui.actionSetDefaultSettings, &QAction::triggered, this, &Vigitray::profileSetDefault);
    connect(ui.actionNewProfile, &QAction::triggered, this, &Vigitray::profileNew);
    connect(ui.actionDeleteProfile, &QAction::triggered, this, &Vigitray::profileDelete);
    connect(ui.actionRenameProfile, &QAction::triggered, this, &Vigitray::profileRename);
    connectModifyTracking(ui.tabServersConfig);
    for (ServerSession *session : std::as_const(sessions))
        connectSession(session);
}

void Vigitray::connectSession(ServerSession *session)
{
    connect(session, &ServerSession::newDataAvailable, this, &Vigitray::newStatusData);
    connect(session, &ServerSession::sendInformation, this, &Vigitray::reciveInfoMessage);
    connect(session, &ServerSession::problemsUpdated, this,
            [this] { ProblemsFeed::update(*problemsModel, sessions); });
    connect(session, &ServerSession::pollFinished, alerts, [this, session] { alerts->pollFinished(session); });
    connect(session, &QObject::destroyed, alerts, [this, session] { alerts->forgetSession(session); });
}

void Vigitray::profileIndexChanged(int index)
{
    serverProfileChanged(ui.cboxProfileName->itemText(index));
}

void Vigitray::closeEvent(QCloseEvent *event)
{
    setVisible(false);
    event->ignore();
}

// ---------------------------------------------------------------------------
// Settings store
// ---------------------------------------------------------------------------

bool Vigitray::loadConfiguration(QList<ServerConfig> &profiles)
{
    auto settings = SettingsStore::open();
    storeUnreadable = settings->status() != QSettings::NoError;
    if (storeUnreadable)
        return false;

    settings->beginGroup(SettingsStore::commonGroup);
    if (!settings->contains(QStringLiteral("DisableLocalization"))) {
        settings->endGroup();
        return convertOldConfiguration(*settings, profiles);
    }
    const CommonSettings common = SettingsStore::readCommonSettings(*settings);
    settings->endGroup();
    AvoidOverlappingMessages = common.AvoidOverlappingMessages;
    DisableLocalization = common.DisableLocalization;
    DisableAutoUpdate = common.DisableAutoUpdate;
    NumMenuOnLMK = common.NumMenuOnLMK;
    GroupAnnouncementsAbove = common.GroupAnnouncementsAbove;

    applyLoadedCommonSettings();

    const int count = settings->beginReadArray(SettingsStore::serversArray);
    for (int i = 0; i < count; ++i) {
        settings->setArrayIndex(i);
        profiles.append(readServerConfig(*settings, true));
    }
    settings->endArray();
    return true;
}

void Vigitray::applyLoadedCommonSettings()
{
    prepareApplicationDirectory();
    ui.retranslateUi(this);
    showCommonSettings();
    applyAlertSettings();
}

bool Vigitray::convertOldConfiguration(QSettings &settings, QList<ServerConfig> &profiles)
{
    const QString address = settings.value(QStringLiteral("ServerAddress")).toString();
    if (address.isEmpty())
        return false;

    settings.setValue(QStringLiteral("ProfileName"), tr("Server <") + address + QStringLiteral(">"));
    ServerConfig record = readServerConfig(settings, true);
    if (!record.HostsList.isEmpty())
        record.HostsList = SettingsStore::splitOldList(record.HostsList.constFirst());
    if (!record.ServicesList.isEmpty())
        record.ServicesList = SettingsStore::splitOldList(record.ServicesList.constFirst());
    if (!record.ConfigValid) {
        QMessageBox::warning(this, tr("Vigitray: warning"),
                             tr("Old configuration is found but is incorrect. Please reconfigure programm."));
        record.ProfileEnabled = false;
    }

    AvoidOverlappingMessages = true;
    DisableLocalization = settings.value(QStringLiteral("DisableLocalization"), false).toBool();
    DisableAutoUpdate = settings.value(QStringLiteral("DisableAutoUpdate"), false).toBool();
    NumMenuOnLMK = settings.value(QStringLiteral("NumMenuOnLMK"), 0).toInt();

    settings.beginGroup(SettingsStore::commonGroup);
    settings.setValue(QStringLiteral("AvoidOverlappingMessages"), 1);
    settings.setValue(QStringLiteral("DisableLocalization"), DisableLocalization);
    settings.setValue(QStringLiteral("DisableAutoUpdate"), DisableAutoUpdate);
    settings.setValue(QStringLiteral("NumMenuOnLMK"), NumMenuOnLMK);
    settings.endGroup();

    profiles.append(record);
    settings.beginWriteArray(SettingsStore::serversArray, 1);
    settings.setArrayIndex(0);
    writeServerConfig(settings, record);
    settings.endArray();

    // The password has moved to the credential store with the element above;
    // the clear copy goes only once it is safe there.
    if (PasswordStore::isAvailable() || record.Password.isEmpty())
        settings.remove(QStringLiteral("Password"));

    applyLoadedCommonSettings();
    return true;
}

ServerConfig Vigitray::readServerConfig(QSettings &settings, bool showMessages)
{
    ServerConfig record = SettingsStore::readServerConfig(settings);

    QString password;
    const PasswordStore::Result result = PasswordStore::readPassword(record.ProfileName, &password);
    if (result == PasswordStore::Result::Ok) {
        record.Password = password;
    } else {
        // Written in the clear by earlier versions: moved to the credential
        // store as soon as it takes it, and only then removed from the file.
        record.Password = settings.value(QStringLiteral("Password")).toString();
        if (result == PasswordStore::Result::NotFound && !record.Password.isEmpty()
            && PasswordStore::writePassword(record.ProfileName, record.Password) == PasswordStore::Result::Ok) {
            settings.remove(QStringLiteral("Password"));
        }
        if (result == PasswordStore::Result::Unavailable && record.UseHTTPAuth && record.Password.isEmpty())
            reportPasswordStoreProblem();
    }

    record.ConfigValid = record.ProfileEnabled ? checkLoadedConfig(this, record, showMessages) : true;
    return record;
}

void Vigitray::writeServerConfig(QSettings &settings, const ServerConfig &record)
{
    SettingsStore::writeServerConfig(settings, record);
    const PasswordStore::Result result = PasswordStore::writePassword(record.ProfileName, record.Password);
    if (result == PasswordStore::Result::Ok) {
        settings.remove(QStringLiteral("Password"));
    } else if (!record.Password.isEmpty()) {
        // Never written in the clear: the password stays in memory for this run.
        reportPasswordStoreProblem();
    }
}

int Vigitray::findProfileIndex(const QString &name)
{
    return SettingsStore::findProfileIndex(name);
}

void Vigitray::saveProfiles(const QString &profileName, bool saveAll)
{
    auto settings = SettingsStore::open();
    if (saveAll) {
        settings->remove(SettingsStore::serversArray);
        settings->beginWriteArray(SettingsStore::serversArray, int(sessions.size()));
        for (int i = 0; i < sessions.size(); ++i) {
            settings->setArrayIndex(i);
            writeServerConfig(*settings, sessions.at(i)->config());
        }
        settings->endArray();
        return;
    }

    ServerSession *session = nullptr;
    for (ServerSession *candidate : std::as_const(sessions)) {
        if (candidate->config().ProfileName == profileName) {
            session = candidate;
            break;
        }
    }
    if (!session)
        return;

    const int count = settings->beginReadArray(SettingsStore::serversArray);
    settings->endArray();
    const int index = findProfileIndex(profileName);
    if (index == -1) {
        qCDebug(lcCore) << "Can't found suitable configuration!";
        return;
    }
    const ServerConfig record = readConfigFromForm();
    settings->beginWriteArray(SettingsStore::serversArray, count);
    settings->setArrayIndex(index);
    writeServerConfig(*settings, record);
    settings->endArray();
    session->setConfig(record);
}

void Vigitray::saveCommonSettings()
{
    auto settings = SettingsStore::open();
    settings->beginGroup(SettingsStore::commonGroup);

    AvoidOverlappingMessages = ui.cbAvoidOverlapMsgs->isChecked();
    settings->setValue(QStringLiteral("AvoidOverlappingMessages"), AvoidOverlappingMessages);

    if (ui.cbDisableLocalization->isChecked() != DisableLocalization) {
        DisableLocalization = ui.cbDisableLocalization->isChecked();
        installTranslators(!DisableLocalization);
        ui.retranslateUi(this);
        // Retranslating changes texts only; the profile being edited stays in
        // the form, so the save that follows OK keeps its edits.
        settings->setValue(QStringLiteral("DisableLocalization"), DisableLocalization);
    }

    settings->setValue(QStringLiteral("DisableAutoUpdate"), ui.cbDisableAutoUpdate->isChecked());
    if (ui.cbDisableAutoUpdate->isChecked() != DisableAutoUpdate) {
        DisableAutoUpdate = ui.cbDisableAutoUpdate->isChecked();
        if (DisableAutoUpdate) {
            updateTimer.stop();
        } else {
            ui.actionCheckUpdates->setEnabled(false);
            updater->check();
            startDailyUpdateTimer();
        }
    }

    NumMenuOnLMK = ui.rbHostOnLMK->isChecked() ? 1 : ui.rbSrvcsOnLMK->isChecked() ? 2 : 0;
    settings->setValue(QStringLiteral("NumMenuOnLMK"), NumMenuOnLMK);
    GroupAnnouncementsAbove = ui.spinBoxGroupAbove->value();
    settings->setValue(QStringLiteral("GroupAnnouncementsAbove"), GroupAnnouncementsAbove);
    settings->endGroup();

    applyStartAtLogin();
    applyAlertSettings();
}

void Vigitray::reportPasswordStoreProblem()
{
    if (passwordProblemReported)
        return;
    passwordProblemReported = true;
    const QString text = tr("Passwords can't be kept in the desktop's credential store (%1). "
                            "Passwords you enter are used until Vigitray exits and are never "
                            "written to disk in the clear.")
                             .arg(PasswordStore::lastError());
    qCWarning(lcCore) << "Credential store unavailable; passwords are kept in memory only.";
    QMessageBox::warning(isVisible() ? this : nullptr, tr("Vigitray: warning"), text);
}

// ---------------------------------------------------------------------------
// Validation
// ---------------------------------------------------------------------------

namespace {

// Message boxes that may carry a name, address or pattern the user typed
// render it literally: only texts we build as rich text are shown as such.
QMessageBox::StandardButton showBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                    const QString &text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                    Qt::TextFormat format = Qt::PlainText)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(format);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.exec();
    return box.standardButton(box.clickedButton());
}

} // namespace

bool Vigitray::checkLoadedConfig(QWidget *parent, ServerConfig &record, bool showMessages)
{
    const ProfileChecks::LoadCheck check = ProfileChecks::checkLoadedConfig(record);
    if (!check.valid) {
        if (showMessages) {
            const QString prefix = ProfileChecks::profilePrefix(record.ProfileName);
            if (check.richText) {
                showBox(parent, QMessageBox::Warning, tr("Vigitray: configuration error"),
                        prefix.toHtmlEscaped() + check.error, QMessageBox::Ok, QMessageBox::NoButton,
                        Qt::RichText);
            } else {
                showBox(parent, QMessageBox::Warning, tr("Vigitray: configuration error"), prefix + check.error);
            }
        }
        return false;
    }
    if (showMessages) {
        for (const QString &warning : check.warnings)
            showBox(parent, QMessageBox::Information, tr("Vigitray: warning"), warning);
    }
    return true;
}

bool Vigitray::isSavingConfigOk()
{
    using ProfileChecks::Rule;

    ProfileChecks::FormFields form;
    form.profileName = ui.cboxProfileName->currentText();
    form.serverAddress = ui.edServerAddress->text();
    form.serverPort = ui.edServerPort->text();
    form.useHttps = ui.cbUseHttps->isChecked();
    form.useHostsRequest = ui.cbHostsRequest->isChecked();
    form.hostsRequest = ui.edHostsRequest->text();
    form.useSrvcsRequest = ui.cbServicesRequest->isChecked();
    form.servicesRequest = ui.edServicesRequest->text();
    form.useHttpAuth = ui.cbUseHTTPAuth->isChecked();
    form.login = ui.edLogin->text();
    form.password = ui.edPassword->text();
    form.useHostsRegExp = ui.cbHostsRegExp->isChecked();
    form.hostsRegExp = ui.edHostsRegExp->text();
    form.useSrvcsRegExp = ui.cbSrvcsRegExp->isChecked();
    form.srvcsRegExp = ui.edSrvcsRegExp->text();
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

    const ProfileChecks::FormCheck check = ProfileChecks::checkForm(form, ProfileChecks::sslSupported());

    if (check.portCorrected) {
        showBox(this, QMessageBox::Information, tr("Vigitray: warning"),
                tr("Server port is not specified and will be installed in the default."));
        ui.edServerPort->setText(check.correctedPort);
    }
    if (check.failed == Rule::None)
        return true;

    QWidget *page = ui.tabConfigServer;
    QWidget *field = nullptr;
    switch (check.failed) {
    case Rule::None:
        break;
    case Rule::ProfileName:
        field = ui.cboxProfileName;
        break;
    case Rule::ServerAddress:
        field = ui.edServerAddress;
        break;
    case Rule::ServerPort:
        field = ui.edServerPort;
        break;
    case Rule::HostsRequest:
        field = ui.edHostsRequest;
        break;
    case Rule::ServicesRequest:
        field = ui.edServicesRequest;
        break;
    case Rule::Login:
        field = ui.edLogin;
        break;
    case Rule::Password:
        field = ui.edPassword;
        break;
    case Rule::HostsRegExp:
        page = ui.tabConfigRegExp;
        field = ui.edHostsRegExp;
        break;
    case Rule::SrvcsRegExp:
        page = ui.tabConfigRegExp;
        field = ui.edSrvcsRegExp;
        break;
    case Rule::HostStatuses:
    case Rule::ServiceStatuses:
        page = ui.tabConfigRegExp;
        field = ui.frameBasicRegExpConf;
        break;
    case Rule::Https:
        field = ui.cbUseHttps;
        break;
    case Rule::HostsList:
        page = ui.tabConfigHosts;
        field = ui.listHosts;
        break;
    case Rule::ServicesList:
        page = ui.tabConfigServices;
        field = ui.listServices;
        break;
    }

    ui.tabMain->setCurrentIndex(0);
    ui.tabConfig->setCurrentWidget(page);
    if (field)
        field->setFocus();
    showBox(this, QMessageBox::Warning, tr("Vigitray: configuration error"), check.error, QMessageBox::Ok,
            QMessageBox::NoButton, check.richText ? Qt::RichText : Qt::PlainText);
    return false;
}

// ---------------------------------------------------------------------------
// Application directory, sounds and catalogues
// ---------------------------------------------------------------------------

void Vigitray::prepareApplicationDirectory()
{
    appDir.setPath(QDir::homePath() + QStringLiteral("/.") + SettingsStore::organisationName
                   + QLatin1Char('/') + SettingsStore::applicationName);
    if (!appDir.exists()) {
        qCDebug(lcCore) << "Creating application directory.";
        if (!appDir.mkpath(appDir.path())) {
            qCDebug(lcCore) << "Can't create application directory. Using system TEMP directory as application directory";
            appDir.setPath(QDir::tempPath());
        }
    }

    // Qt 6 reads and writes UTF-8 throughout; there is no codec to choose.
    installTranslators(!DisableLocalization);

    // A file already there is the user's choice and stays.
    for (const char *sound : {AlertTexts::problemSoundFile, AlertTexts::recoverySoundFile}) {
        const QString target = appDir.filePath(QString::fromLatin1(sound));
        if (!QFileInfo::exists(target)
            && QFile::copy(QStringLiteral(":/sounds/") + QString::fromLatin1(sound), target)) {
            // Copies from the resources are read-only; the user may want to replace them.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
}

void Vigitray::installTranslators(bool install)
{
    if (!install) {
        qCDebug(lcCore) << "Uninstall translators.";
        if (!programmTranslator.isEmpty())
            QCoreApplication::removeTranslator(&programmTranslator);
        if (!commonTranslator.isEmpty())
            QCoreApplication::removeTranslator(&commonTranslator);
        return;
    }

    const QString locale = QLocale::system().name();
    qCDebug(lcCore) << "Installing translators. System locale is:" << locale;

    const struct {
        QTranslator *translator;
        const char *prefix;
        const char *what;
    } catalogues[] = {
        {&programmTranslator, programmCatalogPrefix, "programm"},
        {&commonTranslator, commonCatalogPrefix, "common"},
    };
    for (const auto &catalogue : catalogues) {
        // Loaded again below; a translator stays in the application's list only once.
        QCoreApplication::removeTranslator(catalogue.translator);

        // The name and the directory go separately, so that the lookup
        // shortens only the name (VigitrayLang_ru_RU, VigitrayLang_ru, ...).
        const QString name = QString::fromLatin1(catalogue.prefix) + locale;
        if (!catalogue.translator->load(name, appDir.path())) {
            qCDebug(lcCore).noquote() << QStringLiteral("Can't load %1 translator '%2' from filesystem. "
                                                        "Loading from internal programm resources.")
                                             .arg(QLatin1String(catalogue.what), name);
            qCDebug(lcCore).nospace() << "Loading " << QString::fromLatin1(resourceCatalogDir) + name;
            // A miss leaves the translator empty, which is reported below.
            (void)catalogue.translator->load(name, QString::fromLatin1(resourceCatalogDir));
        }
    }

    if (programmTranslator.isEmpty())
        qCDebug(lcCore) << "Error: empty programmTranslator! Can't install.";
    else
        QCoreApplication::installTranslator(&programmTranslator);
    if (commonTranslator.isEmpty())
        qCDebug(lcCore) << "Error: empty commonTranslator! Cant't install.";
    else
        QCoreApplication::installTranslator(&commonTranslator);
}

// ---------------------------------------------------------------------------
// Configuration form
// ---------------------------------------------------------------------------

void Vigitray::showAndReadConfig()
{
    showAndReadConfig(QString());
}

void Vigitray::showAndReadConfig(QString profileName)
{
    if (isVisible()) {
        activateWindow();
        raise();
        return;
    }
    const QRect screen = screenGeometryOf(this);
    setGeometry(QRect(QPoint(screen.width() / 2 - 252, screen.height() / 2 - 220),
                      QPoint(screen.width() / 2 + 252, screen.height() / 2 + 219)));
    ui.tabMain->setCurrentIndex(0);
    ui.tabConfig->setCurrentIndex(0);
    configModified = false;
    showCommonSettings();
    ui.cboxProfileName->clear();
    for (const ServerSession *session : std::as_const(sessions))
        ui.cboxProfileName->addItem(session->config().ProfileName);
    if (sessions.isEmpty()) {
        showDefaultsInForm(true);
        setProfileControlsLocked(true);
    } else {
        showConfigInForm(profileName);
    }
    show();
}

void Vigitray::showConfigInForm(const QString &profileName)
{
    if (sessions.isEmpty())
        return;
    const ServerSession *found = nullptr;
    if (profileName.isEmpty()) {
        found = sessions.constFirst();
    } else {
        for (const ServerSession *session : std::as_const(sessions)) {
            if (session->config().ProfileName == profileName) {
                found = session;
                break;
            }
        }
    }
    if (!found) {
        qCDebug(lcCore) << "Can't found session configuration for loading to GUI";
        return;
    }
    const ServerConfig &c = found->config();

    {
        // Names may differ only in letter case; the profile's own entry wins
        // over another one that merely matches without regard to case.
        const QSignalBlocker blocker(ui.cboxProfileName);
        int entry = ui.cboxProfileName->findText(c.ProfileName, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (entry == -1)
            entry = ui.cboxProfileName->findText(c.ProfileName, Qt::MatchFixedString);
        ui.cboxProfileName->setCurrentIndex(entry);
    }

    ui.cbProfileEnabled->setChecked(c.ProfileEnabled);
    ui.edServerAddress->setText(c.ServerAddress);
    ui.cbUseHttps->setChecked(c.UseHTTPS);
    useHttpsClicked(c.UseHTTPS);
    ui.edServerPort->setText(c.ServerPort);
    // Spin boxes report values set here too, so a profile whose period or
    // auto-close time differs from what they held counts as modified.
    ui.spinBoxPeriod->setValue(c.RequestPeriod);
    ui.cbAutoClose->setChecked(c.AutoClose);
    ui.spinBoxClose->setValue(c.AutoCloseTime);
    ui.cbExecDir->setChecked(c.UseUserDefExecDir);
    ui.edExecDir->setText(c.UserDefNagiosExecDir);
    ui.cbHostsRequest->setChecked(c.UseUserDefHostsRequest);
    ui.edHostsRequest->setText(c.UserDefHostsRequest);
    ui.cbServicesRequest->setChecked(c.UseUserDefSrvcsRequest);
    ui.edServicesRequest->setText(c.UserDefServicesRequest);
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
    ui.frameBasicRegExpConf->setEnabled(c.UseBasicRegExpConfig);
    ui.frameExpertRegExpConf->setEnabled(!c.UseBasicRegExpConfig);
    ui.cbHostDownStat->setChecked(c.UseHostDownStat);
    ui.cbHostUnreachStat->setChecked(c.UseHostUnreachStat);
    ui.cbServiceCritStat->setChecked(c.UseSrvCritStat);
    ui.cbServiceWarnStat->setChecked(c.UseSrvWarnStat);
    ui.cbServiceUnknownStat->setChecked(c.UseSrvUnknStat);
    ui.cbHideHandledProblems->setChecked(c.HideHandledProblems);
    ui.cbHardStatesOnly->setChecked(c.HardStatesOnly);
    ui.cboxDataSource->setCurrentIndex(c.DataSource);
    dataSourceChanged(c.DataSource);
    ui.cbHostsRegExp->setChecked(c.UseUserDefHostsRegExp);
    ui.edHostsRegExp->setText(c.UserDefHostsRegExp);
    ui.edHostStatRxPos->setText(QString::number(c.HostStatRxPos));
    ui.edHostLinkRxPos->setText(QString::number(c.HostLinkRxPos));
    ui.edHostNameRxPos->setText(QString::number(c.HostNameRxPos));
    ui.cbSrvcsRegExp->setChecked(c.UseUserDefSrvcsRegExp);
    ui.edSrvcsRegExp->setText(c.UserDefSrvcsRegExp);
    ui.edSrvStatRxPos->setText(QString::number(c.SrvStatRxPos));
    ui.edSrvLinkRxPos->setText(QString::number(c.SrvLinkRxPos));
    ui.edSrvNameRxPos->setText(QString::number(c.SrvNameRxPos));
    ui.cbEnableHosts->setChecked(c.EnableHostsMonitoring);
    ui.cbShowHosts->setChecked(c.ShowHostsMessages);
    ui.cbEnableSrvcs->setChecked(c.EnableSrvcsMonitoring);
    ui.cbShowSrvcs->setChecked(c.ShowSrvcsMessages);
    ui.cbPopupsStayOnTop->setChecked(c.PopupsStayOnTop);
    ui.cbUseTrayMessages->setChecked(c.UseTrayMessages);
    ui.cbOpenUrlFromTray->setChecked(c.OpenUrlFromTray);
    ui.cbFlashInTray->setChecked(c.FlashesInTray);
    ui.cbDisableSounds->setChecked(c.DisableSounds);
    ui.rbDenyInvalidCert->setChecked(c.DenySSLCert);
    ui.rbAllowInvalidCert->setChecked(!c.DenySSLCert);

    currentProfileName = ui.cboxProfileName->currentText();
}

ServerConfig Vigitray::readConfigFromForm()
{
    ServerConfig c;
    c.ProfileName = currentProfileName;
    c.ProfileEnabled = ui.cbProfileEnabled->isChecked();
    c.ServerAddress = ui.edServerAddress->text();
    c.ServerPort = ui.edServerPort->text();
    c.RequestPeriod = ui.spinBoxPeriod->value();
    c.UseHTTPS = ui.cbUseHttps->isChecked();
    c.AutoClose = ui.cbAutoClose->isChecked();
    c.AutoCloseTime = ui.spinBoxClose->value();
    c.UseUserDefExecDir = ui.cbExecDir->isChecked();
    c.UserDefNagiosExecDir = ui.edExecDir->text();
    c.UseUserDefHostsRequest = ui.cbHostsRequest->isChecked();
    c.UserDefHostsRequest = ui.edHostsRequest->text();
    c.UseUserDefSrvcsRequest = ui.cbServicesRequest->isChecked();
    c.UserDefServicesRequest = ui.edServicesRequest->text();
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
    c.DataSource = ServerConfig::DataSourceKind(qBound(0, ui.cboxDataSource->currentIndex(), 2));
    c.HardStatesOnly = ui.cbHardStatesOnly->isChecked();
    c.UseUserDefHostsRegExp = ui.cbHostsRegExp->isChecked();
    c.UserDefHostsRegExp = ui.edHostsRegExp->text();
    c.HostStatRxPos = ui.edHostStatRxPos->text().toInt();
    c.HostLinkRxPos = ui.edHostLinkRxPos->text().toInt();
    c.HostNameRxPos = ui.edHostNameRxPos->text().toInt();
    c.UseUserDefSrvcsRegExp = ui.cbSrvcsRegExp->isChecked();
    c.UserDefSrvcsRegExp = ui.edSrvcsRegExp->text();
    c.SrvStatRxPos = ui.edSrvStatRxPos->text().toInt();
    c.SrvLinkRxPos = ui.edSrvLinkRxPos->text().toInt();
    c.SrvNameRxPos = ui.edSrvNameRxPos->text().toInt();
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
    c.applyEffectiveValues();
    c.ConfigValid = true;
    return c;
}

void Vigitray::showDefaultsInForm(bool clearProfileFields)
{
    const ServerConfig d;
    if (clearProfileFields) {
        const QSignalBlocker blocker(ui.cboxProfileName);
        ui.cboxProfileName->clear();
        ui.edServerAddress->clear();
    }
    ui.cbProfileEnabled->setChecked(true);
    ui.edServerPort->setText(QString::fromLatin1(defaultHttpPort));
    ui.spinBoxPeriod->setValue(d.RequestPeriod);
    ui.cbUseHttps->setChecked(false);
    useHttpsClicked(false);
    ui.cbAutoClose->setChecked(false);
    ui.spinBoxClose->setValue(d.AutoCloseTime);
    ui.cbExecDir->setChecked(false);
    ui.edExecDir->setText(QString::fromLatin1(defaultExecDir));
    ui.cbHostsRequest->setChecked(false);
    ui.edHostsRequest->setText(QString::fromLatin1(defaultHostsRequest));
    ui.cbServicesRequest->setChecked(false);
    ui.edServicesRequest->setText(QString::fromLatin1(defaultServicesRequest));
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
    ui.cboxDataSource->setCurrentIndex(d.DataSource);
    dataSourceChanged(d.DataSource);
    ui.cbHostsRegExp->setChecked(false);
    ui.edHostsRegExp->setText(QString::fromLatin1(defaultHostsRegExp));
    ui.edHostStatRxPos->setText(QStringLiteral("1"));
    ui.edHostLinkRxPos->setText(QStringLiteral("2"));
    ui.edHostNameRxPos->setText(QStringLiteral("3"));
    ui.cbSrvcsRegExp->setChecked(false);
    ui.edSrvcsRegExp->setText(QString::fromLatin1(defaultSrvcsRegExp));
    ui.edSrvStatRxPos->setText(QStringLiteral("1"));
    ui.edSrvLinkRxPos->setText(QStringLiteral("2"));
    ui.edSrvNameRxPos->setText(QStringLiteral("3"));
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

void Vigitray::setProfileControlsLocked(bool locked)
{
    ui.tabConfig->setEnabled(!locked);
    ui.cboxProfileName->setEnabled(!locked);
    ui.cbProfileEnabled->setEnabled(!locked);
    ui.actionSaveProfile->setEnabled(!locked);
    ui.actionSetDefaultSettings->setEnabled(!locked);
    ui.actionRenameProfile->setEnabled(!locked);
    ui.actionDeleteProfile->setEnabled(!locked);
}

void Vigitray::showCommonSettings()
{
    ui.cbAvoidOverlapMsgs->setChecked(AvoidOverlappingMessages);
    ui.cbDisableAutoUpdate->setChecked(DisableAutoUpdate);
    ui.cbDisableLocalization->setChecked(DisableLocalization);
    ui.cbStartAtLogin->setChecked(AutostartEntry::isEnabled());
    ui.spinBoxGroupAbove->setValue(GroupAnnouncementsAbove);
    if (NumMenuOnLMK == 1)
        ui.rbHostOnLMK->setChecked(true);
    else if (NumMenuOnLMK == 2)
        ui.rbSrvcsOnLMK->setChecked(true);
    else
        ui.rbHostsAndSrvcsOnLMK->setChecked(true);
}

void Vigitray::applyStartAtLogin()
{
    // The autostart entry is the setting: nothing about it is kept in the settings file.
    const bool wanted = ui.cbStartAtLogin->isChecked();
    if (wanted == AutostartEntry::isEnabled())
        return;
    QString error;
    const bool done = wanted ? AutostartEntry::enable(QCoreApplication::applicationFilePath(), &error)
                             : AutostartEntry::disable(&error);
    if (!done) {
        showBox(this, QMessageBox::Warning, tr("Vigitray: warning"),
                tr("Start at login could not be changed:\n%1").arg(error));
        ui.cbStartAtLogin->setChecked(AutostartEntry::isEnabled());
    }
}

void Vigitray::connectModifyTracking(QObject *root)
{
    for (QObject *child : root->children()) {
        if (auto *button = qobject_cast<QAbstractButton *>(child)) {
            connect(button, &QAbstractButton::clicked, this, qOverload<>(&Vigitray::onConfigModify));
        } else if (auto *edit = qobject_cast<QLineEdit *>(child)) {
            connect(edit, &QLineEdit::textEdited, this, qOverload<QString>(&Vigitray::onConfigModify));
        } else if (auto *spin = qobject_cast<QSpinBox *>(child)) {
            connect(spin, &QSpinBox::textChanged, this, qOverload<QString>(&Vigitray::onConfigModify));
        } else if (!child->children().isEmpty()) {
            connectModifyTracking(child);
        }
    }
}

void Vigitray::onConfigModify()
{
    configModified = true;
}

void Vigitray::onConfigModify(QString)
{
    configModified = true;
}

void Vigitray::useHttpsClicked(bool use)
{
    ui.edServerPort->setText(ServerConfig::defaultPort(use));
    ui.grBoxSsl->setEnabled(use);
}

void Vigitray::dataSourceChanged(int index)
{
    // The JSON status needs no expressions; only the pages tell no soft state.
    const bool json = index == ServerConfig::JsonSource;
    ui.rbExpertRegExpConfig->setEnabled(!json);
    ui.frameExpertRegExpConf->setEnabled(!json && ui.rbExpertRegExpConfig->isChecked());
    ui.cbHardStatesOnly->setEnabled(index != ServerConfig::PagesSource);
}

void Vigitray::useTrayMsgsClicked(bool use)
{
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
        if (list->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) {
            showBox(parent, QMessageBox::Warning, Vigitray::tr("Vigitray: warning"),
                    firstPiece + name + Vigitray::tr("\" was already added to the list."));
            return;
        }
    }
    list->addItem(name);
    edit->clear();
}

} // namespace

void Vigitray::addHost()
{
    addListName(this, ui.edAddHost, ui.listHosts, tr("Host with name \""));
}

void Vigitray::delHost()
{
    qDeleteAll(ui.listHosts->selectedItems());
}

void Vigitray::addService()
{
    addListName(this, ui.edAddService, ui.listServices, tr("Service \""));
}

void Vigitray::delService()
{
    qDeleteAll(ui.listServices->selectedItems());
}

// ---------------------------------------------------------------------------
// Profile commands
// ---------------------------------------------------------------------------

bool Vigitray::profileSave()
{
    if (!isSavingConfigOk())
        return false;
    if (!configModified)
        return true;
    saveProfiles(currentProfileName, false);
    configModified = false;
    if (ServerSession::activeSessionsCount < 1) {
        qCDebug(lcCore) << "No active profile configurations found.";
        alerts->updateTrayToolTip();
        alerts->showTrayMessage(tr("Vigitray: error"), tr("No active profile configurations found."),
                        QSystemTrayIcon::Critical, 10000);
    }
    alerts->updateTrayIcon();
    alerts->updateTrayToolTip();
    return true;
}

void Vigitray::configSaveAndClose()
{
    saveCommonSettings();
    if (profileSave()) {
        hide();
        alerts->updateTrayToolTip();
    }
}

bool Vigitray::askToSaveChanges()
{
    if (!configModified || sessions.isEmpty())
        return true;
    const QMessageBox::StandardButton answer =
        showBox(this, QMessageBox::Information, tr("Vigitray: configuration changed"),
                tr("Configuration of profile '") + currentProfileName + tr("' was changed. Save changes?"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    return answer != QMessageBox::Yes || profileSave();
}

void Vigitray::openNameDialog(const QString &title, void (Vigitray::*receiver)(QString))
{
    auto *dialog = new RenameProfile(nullptr);
    dialog->setWindowTitle(title);
    const QRect window = geometry();
    dialog->move(window.x() + window.width() / 2 - dialog->width() / 2,
                 window.y() + window.height() / 2 - dialog->height() / 2);
    connect(dialog, &RenameProfile::emitNewName, this, receiver);
    dialog->show();
}

void Vigitray::showNameTakenWarning(const QString &newName)
{
    showBox(this, QMessageBox::Warning, tr("Vigitray: configuration error"),
            tr("Profile name '") + newName + tr("' is already exist.\nPlease enter another name."));
}

void Vigitray::profileNew()
{
    // Answering No keeps the edits in the form; a failed save ends here.
    if (!askToSaveChanges())
        return;
    openNameDialog(tr("Enter new profile name"), &Vigitray::newProfileName);
    alerts->updateTrayToolTip();
    alerts->updateTrayIcon();
}

void Vigitray::newProfileName(QString newName)
{
    if (newName.isEmpty())
        return;
    if (findProfileIndex(newName) != -1) {
        showNameTakenWarning(newName);
        profileNew();
        return;
    }

    ServerSession *session = nullptr;
    {
        auto settings = SettingsStore::open();
        const int count = settings->beginReadArray(SettingsStore::serversArray);
        settings->endArray();
        settings->beginWriteArray(SettingsStore::serversArray, count + 1);
        settings->setArrayIndex(count);
        settings->setValue(QStringLiteral("ProfileName"), newName);

        disconnect(ui.cboxProfileName, &QComboBox::currentIndexChanged, this, &Vigitray::profileIndexChanged);
        ui.cboxProfileName->addItem(newName);
        ui.cboxProfileName->setCurrentIndex(ui.cboxProfileName->count() - 1);
        connect(ui.cboxProfileName, &QComboBox::currentIndexChanged, this, &Vigitray::profileIndexChanged);

        ui.edServerAddress->clear();
        showDefaultsInForm(false);
        // A stored profile without a source reads the pages as it always
        // did; one made here tries the JSON status first.
        ui.cboxDataSource->setCurrentIndex(ServerConfig::AutoSource);
        dataSourceChanged(ServerConfig::AutoSource);
        currentProfileName = newName;

        const ServerConfig record = readServerConfig(*settings, false);
        settings->endArray();
        session = new ServerSession(record, false);
        sessions.append(session);
    }

    configModified = true;
    if (!ui.tabConfig->isEnabled())
        setProfileControlsLocked(false);
    connectSession(session);
    ui.edServerAddress->setFocus();
    alerts->updateTrayToolTip();
    alerts->updateTrayIcon();
}

void Vigitray::profileSetDefault()
{
    if (ui.cboxProfileName->currentText().isEmpty())
        return;
    const QMessageBox::StandardButton answer = showBox(
        this, QMessageBox::Warning, tr("Vigitray: changing configuration"),
        tr("This action will set default configuration for profile '") + currentProfileName + tr("'. Confirm?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    showDefaultsInForm(false);
    configModified = true;
    alerts->updateTrayToolTip();
    alerts->updateTrayIcon();
}

void Vigitray::profileRename()
{
    if (ui.cboxProfileName->currentText().isEmpty())
        return;
    openNameDialog(tr("Enter new name for profile '") + currentProfileName + QStringLiteral("'"),
                   &Vigitray::profileRenamed);
}

void Vigitray::profileRenamed(QString newName)
{
    if (newName.isEmpty())
        return;
    if (findProfileIndex(newName) != -1) {
        showNameTakenWarning(newName);
        profileRename();
        return;
    }
    const int index = findProfileIndex(currentProfileName);
    if (index == -1) {
        showBox(this, QMessageBox::Critical, tr("Vigitray: configuration error"),
                tr("Can't find profile with name '") + currentProfileName + tr("' in configuration."));
        return;
    }

    {
        auto settings = SettingsStore::open();
        const int count = settings->beginReadArray(SettingsStore::serversArray);
        settings->endArray();
        settings->beginWriteArray(SettingsStore::serversArray, count);
        settings->setArrayIndex(index);
        settings->setValue(QStringLiteral("ProfileName"), newName);
        settings->endArray();
    }

    ServerSession *renamed = nullptr;
    for (ServerSession *session : std::as_const(sessions)) {
        if (session->config().ProfileName == currentProfileName) {
            renamed = session;
            break;
        }
    }
    if (PasswordStore::movePassword(currentProfileName, newName) != PasswordStore::Result::Ok && renamed
        && !renamed->config().Password.isEmpty())
        reportPasswordStoreProblem();
    if (renamed) {
        qCDebug(lcCore) << "Rename profile" << currentProfileName << "to" << newName;
        renamed->setProfileName(newName);
    }

    currentProfileName = newName;
    ui.cboxProfileName->setItemText(ui.cboxProfileName->currentIndex(), newName);
}

void Vigitray::profileDelete()
{
    if (ui.cboxProfileName->currentText().isEmpty())
        return;
    const QMessageBox::StandardButton answer = showBox(
        this, QMessageBox::Warning, tr("Vigitray: warning"),
        tr("Really delete profile '") + currentProfileName + tr("'? This operation can't be undone."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;

    configModified = false;
    qCDebug(lcCore) << "DELETE" << currentProfileName;
    bool hadPassword = false;
    for (int i = 0; i < sessions.size(); ++i) {
        if (sessions.at(i)->config().ProfileName == currentProfileName) {
            ServerSession *session = sessions.takeAt(i);
            hadPassword = !session->config().Password.isEmpty();
            if (session->isRunning())
                session->stop();
            delete session;
            break;
        }
    }
    saveProfiles(QString(), true);
    ProblemsFeed::update(*problemsModel, sessions);
    if (PasswordStore::deletePassword(currentProfileName) != PasswordStore::Result::Ok && hadPassword)
        reportPasswordStoreProblem();

    // Each change of the current entry shows that profile, with nothing to ask.
    ui.cboxProfileName->clear();
    for (const ServerSession *session : std::as_const(sessions))
        ui.cboxProfileName->addItem(session->config().ProfileName);
    currentProfileName = ui.cboxProfileName->currentText();

    if (sessions.isEmpty()) {
        showDefaultsInForm(true);
        configModified = false;
        showBox(this, QMessageBox::Warning, QStringLiteral("Vigitray"),
                tr("No profiles of Nagios servers found. Please add a profile."));
        setProfileControlsLocked(true);
        ui.tabConfig->setCurrentIndex(0);
        profileNew();
    } else {
        showConfigInForm(QString());
    }
    alerts->updateTrayToolTip();
    alerts->updateTrayIcon();
}

void Vigitray::serverProfileChanged(QString profileName)
{
    if (!askToSaveChanges()) {
        // The form still holds the edited profile: select it again, quietly.
        disconnect(ui.cboxProfileName, &QComboBox::currentIndexChanged, this, &Vigitray::profileIndexChanged);
        ui.cboxProfileName->setCurrentIndex(
            ui.cboxProfileName->findText(currentProfileName, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        connect(ui.cboxProfileName, &QComboBox::currentIndexChanged, this, &Vigitray::profileIndexChanged);
        return;
    }
    showConfigInForm(profileName);
    configModified = false;
}

void Vigitray::showAbout()
{
    auto *about = new About(nullptr);
    about->show();
}

// ---------------------------------------------------------------------------
// Alerts and tray: the work is TrayAlerts'; these pass the sessions' news on
// ---------------------------------------------------------------------------

QSystemTrayIcon &Vigitray::systemTrayIcon()
{
    return alerts->systemTrayIcon();
}

void Vigitray::applyAlertSettings()
{
    alerts->setAvoidOverlappingMessages(AvoidOverlappingMessages);
    alerts->setLeftClickMenu(NumMenuOnLMK);
    alerts->setGroupAnnouncementsAbove(GroupAnnouncementsAbove);
    alerts->setSoundDirectory(appDir.path());
}

void Vigitray::newStatusData(QList<NagiosObjectInfo> infoList)
{
    const auto *session = qobject_cast<const ServerSession *>(sender());
    if (!session) {
        qCDebug(lcCore) << "Unknown sender! Exit from function.";
        return;
    }
    alerts->collect(session, infoList);
}

void Vigitray::reciveInfoMessage(QString errorDescr, ServerSession::InfoMessageType msgType)
{
    alerts->showSessionMessage(errorDescr, msgType);
    if (msgType != ServerSession::FatalErrorMessage)
        return;

    // The box runs a nested event loop in which the profile may be deleted.
    const QPointer<ServerSession> session = qobject_cast<ServerSession *>(sender());
    const QString profileName = session ? session->config().ProfileName : QString();
    QMessageBox box(QMessageBox::Critical, tr("Vigitray: error"),
                    errorDescr
                        + tr("\n\"Yes\" - terminate programm's execution.\n\"No\" - continue programm's "
                             "execution without changing configuration.\n\"Cancel\" - open settings."),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Cancel);
    // The description may carry the server's words; never markup.
    box.setTextFormat(Qt::PlainText);
    const int answer = box.exec();
    if (answer == QMessageBox::Yes) {
        QCoreApplication::quit();
    } else if (answer == QMessageBox::No) {
        if (session)
            session->start();
    } else {
        showAndReadConfig(profileName);
    }
}

void Vigitray::requestCommand(const QString &profileName, const NagiosObjectInfo &info, CommandKind kind)
{
    for (const ServerSession *session : std::as_const(sessions))
        if (session->config().ProfileName == profileName)
            actions->request(session->config(), info, kind);
}

void Vigitray::showProblemsWindow()
{
    ProblemsFeed::update(*problemsModel, sessions);
    if (!problemsWin) {
        problemsWin = std::make_unique<ProblemsWindow>(problemsModel);
        connect(problemsWin.get(), &ProblemsWindow::commandRequested, this,
                [this](const QString &profileName, const NagiosObjectInfo &record, int command) {
                    static const CommandKind kinds[] = {CommandKind::Acknowledge, CommandKind::ScheduleDowntime,
                                                        CommandKind::RecheckNow};
                    if (command >= ProblemsWindow::Acknowledge && command <= ProblemsWindow::Recheck)
                        requestCommand(profileName, record, kinds[command]);
                });
    }
    problemsWin->bringUp();
}

// ---------------------------------------------------------------------------
// Update checks
// ---------------------------------------------------------------------------

namespace {

const int updateCheckPeriod = 86400000; // 24 hours

// The version file comes over plain HTTP, so nothing from it goes into the
// rich text of the box as markup. The link (already known to be an http or
// https URL) sits in a single-quoted attribute; Qt's rich text takes attribute
// values literally, without entities, so the quote is percent-encoded rather
// than written as "&#39;", which would corrupt the address.
QString hrefFor(const QString &link)
{
    return QString::fromLatin1(QUrl(link).toEncoded()).replace(QLatin1Char('\''), QLatin1String("%27"));
}

} // namespace

void Vigitray::checkUpdates()
{
    // A check already running ends and reports as it was started (a check
    // the user asked for stays loud); the updater ignores a second one anyway.
    if (updater->isChecking())
        return;
    ui.actionCheckUpdates->setEnabled(false);
    quietUpdateCheck = false;
    updater->check();
}

void Vigitray::checkUpdatesQuiet()
{
    if (updater->isChecking())
        return;
    ui.actionCheckUpdates->setEnabled(false);
    quietUpdateCheck = true;
    updater->check();
}

void Vigitray::checkUpdateFinished()
{
    if (!updater->hasError()) {
        if (updater->versionNumber() > ProgramVersion::packed()) {
            QMessageBox box(QMessageBox::Information, QStringLiteral("Vigitray"),
                            tr("<font>New version of programm is available: ")
                                + updater->versionString().toHtmlEscaped() + tr("<br>Current version: ")
                                + ProgramVersion::displayText() + tr("<br>Click <a href='")
                                + hrefFor(updater->downloadLink())
                                + tr("'>here</a> for download.</font>"),
                            QMessageBox::Ok, this);
            box.setTextFormat(Qt::RichText);
            box.exec();
        } else if (!quietUpdateCheck) {
            QMessageBox::information(this, QStringLiteral("Vigitray"),
                                     tr("You are using the latest stable version of the program."));
        }
    } else if (!quietUpdateCheck) {
        alerts->forgetTrayMessageTarget();
        alerts->showTrayMessage(QStringLiteral("Vigitray"),
                        tr("Can't get information about latest version: '") + updater->errorString()
                            + QLatin1Char('\''),
                        QSystemTrayIcon::Warning, 10000);
    }

    quietUpdateCheck = true;
    if (!DisableAutoUpdate)
        startDailyUpdateTimer();
    ui.actionCheckUpdates->setEnabled(true);
}

void Vigitray::startDailyUpdateTimer()
{
    // Single-shot: the next automatic check comes 24 hours after this one ends.
    updateTimer.setSingleShot(true);
    updateTimer.setInterval(updateCheckPeriod);
    updateTimer.start();
}
