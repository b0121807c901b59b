/*
 * Starts the program and carries events between the configuration window, the polling sessions,
 * the tray alerts, the problems window and the update check. The constructor reads the settings,
 * falls back to defaults when that fails, makes a session for each profile and then connects the
 * parts. From then on the sessions' results go to the alerts and to one shared problems model,
 * while saves in the window come back as changes to the sessions and to common. Profiles are
 * addressed by name between these parts. Update checks run beside this, and quietUpdateCheck
 * decides how much the user hears of them.
 */
#include "Vigitray.h"

#include "About.h"
#include "AlertTexts.h"
#include "CommandLine.h"
#include "HttpUpdater.h"
#include "NagiosActions.h"
#include "ProblemsFeed.h"
#include "ProblemsModel.h"
#include "ProblemsWindow.h"
#include "ProgramVersion.h"
#include "SettingsStore.h"
#include "MemoryTrimmer.h"
#include "SleepWatcher.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcCore, "vigitray.core")

namespace {

const char *const updatePath = "/projects/vigitray/";
const char *const updateFileName = "latest-version-fbsd.txt";
const char *const programmCatalogPrefix = "VigitrayLang_";
const char *const commonCatalogPrefix = "qt_";
const char *const resourceCatalogDir = ":/translators/";

} // namespace

// ---------------------------------------------------------------------------
// Construction, wiring and shutdown
// ---------------------------------------------------------------------------

Vigitray::Vigitray(QObject *parent)
    : QObject(parent)
    , window(std::make_unique<ConfigurationWindow>(sessions, store))
    , ui(window->form())
    , problemsModel(new ProblemsModel(this))
{
    // Messages about the settings and the profiles come over the window.
    store.setMessageParent(window.get());
    // Has to exist before loadConfiguration(): the callback that runs in the middle of loading
    // ends in applyAlertSettings(), which uses alerts.
    alerts = new TrayAlerts(window.get(), sessions);

    // The check made at start is silent unless it finds a newer version.
    quietUpdateCheck = true;

    QList<ServerConfig> profiles;
    if (!loadConfiguration(profiles)) {
        // A file the store cannot parse would be overwritten by the defaults:
        // keep it for the user first.
        const QString keptCopy = store.unreadable() ? SettingsStore::keepUnreadableFile() : QString();
        if (!keptCopy.isEmpty()) {
            QMessageBox::warning(window.get(), tr("Vigitray: warning"),
                                 tr("The settings file could not be read. It has been kept as\n%1\n"
                                    "and the default settings are used instead.")
                                     .arg(keptCopy));
        }
        SettingsStore::writeDefaultConfiguration();
        // The second read starts from an empty list, so that nothing a failed first read left
        // there mixes with the defaults.
        profiles.clear();
        if (!loadConfiguration(profiles)) {
            QMessageBox::critical(window.get(), QStringLiteral("Vigitray"),
                                  tr("Default configuration is created but can't be read."));
            // Leaves before the updater, the actions and the signal connections are set up.
            // Functions that use them, such as checkUpdates(), must not be called on an object
            // that failed here.
            startFailed = true;
            return;
        }
    }

    updater = new HttpUpdater(QStringLiteral(VIGITRAY_UPDATE_HOST), 80, QString::fromLatin1(updatePath),
                              QString::fromLatin1(updateFileName), false, false, true);

    actions = new NagiosActions(this);
    sleepWatcher = new SleepWatcher(this);
    new MemoryTrimmer(this);
    connect(actions, &NagiosActions::confirmation, this, [this](const QString &title, const QString &text) {
        alerts->forgetTrayMessageTarget();
        alerts->showTrayMessage(title, text, QSystemTrayIcon::Information, 5000);
    });

    // The sessions have to be in the list before connectSignals(), which connects those it finds
    // there; profiles that come later are connected in addProfile().
    for (const ServerConfig &record : std::as_const(profiles))
        sessions.append(new ServerSession(record, true));
    profiles.clear();

    setUpTrayIcon();
    // Needs the updater, the sleep watcher and the alerts made above, since it connects to their
    // signals.
    connectSignals();

    if (sessions.isEmpty()) {
        QMessageBox::warning(window.get(), tr("Vigitray: configuration error."),
                             tr("No profile configurations can be found. Please configure programm before using."));
        window->showAndReadConfig(QString());
        window->profileNew();
    } else if (ServerSession::activeSessionsCount > 0) {
        // Without an active session no automatic check begins here. The daily timer then first
        // starts when a check the user asked for ends, or when automatic checks are switched on in
        // the settings.
        if (!common.DisableAutoUpdate) {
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
    // Deleted in the body, before window and the other members go, because the destroyed signal of
    // a session calls alerts->forgetSession().
    for (ServerSession *session : std::as_const(sessions))
        delete session;
    // The list held bare pointers; emptying it keeps later member destructors from finding deleted
    // sessions in it.
    sessions.clear();
    delete updater;
}

void Vigitray::applyCommandLine(const CommandLine &commandLine)
{
    if (commandLine.configureRequested())
        window->showAndReadConfig();
}

void Vigitray::setUpTrayIcon()
{
    // These are the form's own actions, not copies, so disabling actionCheckUpdates during a check
    // greys the menu entry as well.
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
    // exit(), not quit(): quit() first asks every window to close, which the
    // configuration window refuses (it only hides), so Exit would do nothing.
    connect(ui.actionQuit, &QAction::triggered, qApp, [] { QCoreApplication::exit(0); });
    connect(ui.actionConfig, &QAction::triggered, window.get(), qOverload<>(&ConfigurationWindow::showAndReadConfig));
    connect(ui.actionCloseAll, &QAction::triggered, alerts, &TrayAlerts::closeAllPopups);
    connect(alerts, &TrayAlerts::configurationRequested, window.get(),
            qOverload<>(&ConfigurationWindow::showAndReadConfig));
    connect(alerts, &TrayAlerts::commandChosen, this, &Vigitray::requestCommand);
    connect(alerts, &TrayAlerts::problemsWindowRequested, this, &Vigitray::showProblemsWindow);
    connect(ui.actionAbout, &QAction::triggered, this, &Vigitray::showAbout);
    connect(ui.actionProblems, &QAction::triggered, this, &Vigitray::showProblemsWindow);
    connect(updater, &HttpUpdater::checkUpdateFinished, this, &Vigitray::checkUpdateFinished);
    connect(ui.actionCheckUpdates, &QAction::triggered, this, &Vigitray::checkUpdates);
    connect(&updateTimer, &QTimer::timeout, this, &Vigitray::checkUpdatesQuiet);
    connect(window.get(), &ConfigurationWindow::commonSettingsChosen, this, &Vigitray::applyCommonSettings);
    connect(window.get(), &ConfigurationWindow::profileSaved, this, &Vigitray::takeSavedProfile);
    connect(window.get(), &ConfigurationWindow::profileAdded, this, &Vigitray::addProfile);
    connect(window.get(), &ConfigurationWindow::profileNameChanged, this, &Vigitray::renameProfile);
    connect(window.get(), &ConfigurationWindow::profileDeleted, this, &Vigitray::deleteProfile);
    connect(window.get(), &ConfigurationWindow::profilesChanged, this, &Vigitray::updateTray);
    for (ServerSession *session : std::as_const(sessions))
        connectSession(session);
    // What the sessions know dates from before the sleep, so they are asked for a poll at once
    // instead of waiting for their next turn.
    connect(sleepWatcher, &SleepWatcher::resumed, this, [this] {
        for (ServerSession *session : std::as_const(sessions))
            session->pollNow();
    });
}

void Vigitray::connectSession(ServerSession *session)
{
    connect(session, &ServerSession::newDataAvailable, this, &Vigitray::newStatusData);
    connect(session, &ServerSession::sendInformation, this, &Vigitray::reciveInfoMessage);
    // One session's news rebuilds the model from the whole session list, so the rows of the other
    // profiles stay in it.
    connect(session, &ServerSession::problemsUpdated, this, [this] {
        ProblemsFeed::update(*problemsModel, sessions);
        alerts->updateTrayToolTip();
    });
    connect(session, &ServerSession::pollFinished, alerts, [this, session] { alerts->pollFinished(session); });
    // destroyed is emitted by the QObject destructor, when the ServerSession part is already gone.
    // forgetSession() may compare this pointer with those it keeps but must not call through it.
    connect(session, &QObject::destroyed, alerts, [this, session] { alerts->forgetSession(session); });
}

// The window and the alerts name a profile by its text, and this turns the name into a session.
// The comparison is exact, case included; with duplicate names the first in the list is taken, and
// an unknown name gives null, which callers have to test.
ServerSession *Vigitray::sessionNamed(const QString &profileName) const
{
    for (ServerSession *session : sessions)
        if (session->config().ProfileName == profileName)
            return session;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Settings: what is read at start and what the user saves
// ---------------------------------------------------------------------------

bool Vigitray::loadConfiguration(QList<ServerConfig> &profiles)
{
    // The store fills common in place and runs the callback before it reads the profiles, so the
    // callback already sees the loaded values.
    return store.loadConfiguration(profiles, common, [this] { applyLoadedCommonSettings(); });
}

// Can run twice in one start, when a first load gets as far as the general settings, fails, and is
// repeated on the defaults. The steps therefore have to stand repetition.
void Vigitray::applyLoadedCommonSettings()
{
    // Comes first because it sets appDir and installs the translators: retranslate() needs the new
    // texts, and applyAlertSettings() hands appDir on as the sound directory.
    prepareApplicationDirectory();
    window->retranslate();
    window->setCommonSettings(common);
    applyAlertSettings();
}

// Takes over what the user chose, value by value, into common and the settings file. Where a
// change has an effect of its own, the old value in common is compared before it is overwritten;
// copying the whole of chosen at the top would make those comparisons find no difference.
void Vigitray::applyCommonSettings(const CommonSettings &chosen)
{
    auto settings = SettingsStore::open();
    settings->beginGroup(SettingsStore::commonGroup);

    common.AvoidOverlappingMessages = chosen.AvoidOverlappingMessages;
    settings->setValue(QStringLiteral("AvoidOverlappingMessages"), common.AvoidOverlappingMessages);
    common.ShowCountOnIcon = chosen.ShowCountOnIcon;
    settings->setValue(QStringLiteral("ShowCountOnIcon"), common.ShowCountOnIcon);

    if (chosen.DisableLocalization != common.DisableLocalization) {
        common.DisableLocalization = chosen.DisableLocalization;
        // The translators change before retranslate(), which would otherwise fill the window with
        // texts in the old language again.
        installTranslators(!common.DisableLocalization);
        window->retranslate();
        // Retranslating changes texts only; the profile being edited stays in
        // the form, so the save that follows OK keeps its edits.
        settings->setValue(QStringLiteral("DisableLocalization"), common.DisableLocalization);
    }

    // Written whether changed or not, while the timer and the check below react to a change alone;
    // pressing OK again does not start another check.
    settings->setValue(QStringLiteral("DisableAutoUpdate"), chosen.DisableAutoUpdate);
    if (chosen.DisableAutoUpdate != common.DisableAutoUpdate) {
        common.DisableAutoUpdate = chosen.DisableAutoUpdate;
        if (common.DisableAutoUpdate) {
            updateTimer.stop();
        } else {
            ui.actionCheckUpdates->setEnabled(false);
            // quietUpdateCheck is not set here. It is true between checks, so this one stays
            // silent unless it finds a newer version.
            updater->check();
            startDailyUpdateTimer();
        }
    }

    common.NumMenuOnLMK = chosen.NumMenuOnLMK;
    settings->setValue(QStringLiteral("NumMenuOnLMK"), common.NumMenuOnLMK);
    common.GroupAnnouncementsAbove = chosen.GroupAnnouncementsAbove;
    settings->setValue(QStringLiteral("GroupAnnouncementsAbove"), common.GroupAnnouncementsAbove);
    settings->endGroup();

    // Comes after the copies above, because it reads the values from common and not from chosen.
    applyAlertSettings();
}

void Vigitray::takeSavedProfile(const ServerConfig &record)
{
    // A name without a session is passed over silently, so a renamed profile must go through
    // renameProfile() before its record arrives here under the new name.
    if (ServerSession *session = sessionNamed(record.ProfileName))
        session->setConfig(record);
    // Counted after setConfig(), so that an effect of the saved profile on the number of active
    // sessions is included. The message appears after each save that leaves none active.
    if (ServerSession::activeSessionsCount < 1) {
        qCDebug(lcCore) << "No active profile configurations found.";
        alerts->updateTrayToolTip();
        alerts->showTrayMessage(tr("Vigitray: error"), tr("No active profile configurations found."),
                                QSystemTrayIcon::Critical, 10000);
    }
}

void Vigitray::addProfile(const ServerConfig &record)
{
    auto *session = new ServerSession(record, false);
    sessions.append(session);
    // This session missed the loop in connectSignals(). Without this call its results would reach
    // neither the alerts nor the problems model.
    connectSession(session);
}

void Vigitray::renameProfile(const QString &oldName, const QString &newName)
{
    if (ServerSession *session = sessionNamed(oldName))
        session->setProfileName(newName);
}

void Vigitray::deleteProfile(const QString &profileName)
{
    if (ServerSession *session = sessionNamed(profileName)) {
        // Taken out of the list first, so that code run by stop() or by the destructor no longer
        // finds the session there.
        sessions.removeOne(session);
        if (session->isRunning())
            session->stop();
        delete session;
    }
    // Rebuilt from the remaining sessions, which drops the deleted profile's rows from the
    // problems window.
    ProblemsFeed::update(*problemsModel, sessions);
}

void Vigitray::updateTray()
{
    alerts->updateTrayToolTip();
    alerts->updateTrayIcon();
}

// ---------------------------------------------------------------------------
// Application directory, sounds and catalogues
// ---------------------------------------------------------------------------

void Vigitray::prepareApplicationDirectory()
{
    // Set before the translators are installed and the sounds are copied, as both use this path.
    // If the directory cannot be made, the temporary directory takes its place for catalogues and
    // sounds alike.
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
    installTranslators(!common.DisableLocalization);

    // A file already there is the user's choice and stays.
    for (const char *sound : {AlertTexts::problemSoundFile, AlertTexts::recoverySoundFile}) {
        // The check runs at each start, so a sound file the user deleted comes back as the
        // built-in one, while a replaced file is kept.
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
    // Removing takes the translators out of use but leaves them loaded; switching localization on
    // again reloads them below, for the locale of that moment.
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
        // The application directory is searched through all shortened names before the resources
        // are tried. With locale ru_RU, a VigitrayLang_ru in the directory therefore wins over a
        // VigitrayLang_ru_RU in the resources.
        if (!catalogue.translator->load(name, appDir.path())) {
            qCDebug(lcCore).noquote() << QStringLiteral("Can't load %1 translator '%2' from filesystem. "
                                                        "Loading from internal programm resources.")
                                             .arg(QLatin1String(catalogue.what), name);
            qCDebug(lcCore).nospace() << "Loading " << QString::fromLatin1(resourceCatalogDir) + name;
            // A miss leaves the translator empty, which is reported below.
            (void)catalogue.translator->load(name, QString::fromLatin1(resourceCatalogDir));
        }
    }

    // The two are installed independently, so a missing Qt catalogue does not keep the program's
    // own translation out, nor the other way round.
    if (programmTranslator.isEmpty())
        qCDebug(lcCore) << "Error: empty programmTranslator! Can't install.";
    else
        QCoreApplication::installTranslator(&programmTranslator);
    if (commonTranslator.isEmpty())
        qCDebug(lcCore) << "Error: empty commonTranslator! Cant't install.";
    else
        QCoreApplication::installTranslator(&commonTranslator);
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

// Passes the general settings the alerts need from common, after loading and after a save. The
// alerts are told and do not look, so a new alert setting has to be added here too.
void Vigitray::applyAlertSettings()
{
    alerts->setAvoidOverlappingMessages(common.AvoidOverlappingMessages);
    alerts->setShowCountOnIcon(common.ShowCountOnIcon);
    alerts->setLeftClickMenu(common.NumMenuOnLMK);
    alerts->setGroupAnnouncementsAbove(common.GroupAnnouncementsAbove);
    alerts->setSoundDirectory(appDir.path());
}

void Vigitray::newStatusData(QList<NagiosObjectInfo> infoList)
{
    // sender() gives the session only while this runs as the slot of a session's signal. Called
    // directly, or through another object, it yields null here and the data is dropped.
    const auto *session = qobject_cast<const ServerSession *>(sender());
    if (!session) {
        qCDebug(lcCore) << "Unknown sender! Exit from function.";
        return;
    }
    alerts->collect(session, infoList);
}

void Vigitray::reciveInfoMessage(QString errorDescr, ServerSession::InfoMessageType msgType)
{
    // Messages of every type go to the alerts; a fatal error additionally asks the user what to do
    // with the session.
    alerts->showSessionMessage(errorDescr, msgType);
    if (msgType != ServerSession::FatalErrorMessage)
        return;

    // The box runs a nested event loop in which the profile may be deleted.
    const QPointer<ServerSession> session = qobject_cast<ServerSession *>(sender());
    // Copied before the box opens, because opening the settings needs the name even when the
    // session is deleted in the meantime.
    const QString profileName = session ? session->config().ProfileName : QString();
    QMessageBox box(QMessageBox::Critical, tr("Vigitray: error"),
                    errorDescr
                        + tr("\n\"Yes\" - terminate programm's execution.\n\"No\" - continue programm's "
                             "execution without changing configuration.\n\"Cancel\" - open settings."),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, window.get());
    // Enter and Escape both lead to the settings, the choice that neither ends the program nor
    // starts the session again.
    box.setDefaultButton(QMessageBox::Cancel);
    // The description may carry the server's words; never markup.
    box.setTextFormat(Qt::PlainText);
    const int answer = box.exec();
    if (answer == QMessageBox::Yes) {
        QCoreApplication::quit();
    } else if (answer == QMessageBox::No) {
        // The pointer turns null if the profile was deleted while the box was open, and then there
        // is nothing to start.
        if (session)
            session->start();
    } else {
        window->showAndReadConfig(profileName);
    }
}

void Vigitray::requestCommand(const QString &profileName, const NagiosObjectInfo &info, CommandKind kind)
{
    // The name is looked up when the command is chosen, not when its menu or row was built. If the
    // profile has been deleted or renamed since, no session matches and no request is made.
    for (const ServerSession *session : std::as_const(sessions))
        if (session->config().ProfileName == profileName)
            actions->request(session->config(), info, kind);
}

void Vigitray::showProblemsWindow()
{
    // Filled before the window appears, so that it opens with the sessions' present state and not
    // that of the last update.
    ProblemsFeed::update(*problemsModel, sessions);
    if (!problemsWin) {
        problemsWin = std::make_unique<ProblemsWindow>(problemsModel);
        // Connected where the window is created and nowhere else. The window is kept for later
        // calls, and connecting on each call would send one command several times.
        connect(problemsWin.get(), &ProblemsWindow::commandRequested, this,
                [this](const QString &profileName, const NagiosObjectInfo &record, int command) {
                    // Indexed by the window's command number, so the order must match that of
                    // ProblemsWindow from Acknowledge to Recheck, counted from zero. The range
                    // test keeps other numbers from reading past the array.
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
    // For example, a path /a'b.txt becomes /a%27b.txt; left as it is, the quote would end the
    // attribute after /a.
    return QString::fromLatin1(QUrl(link).toEncoded()).replace(QLatin1Char('\''), QLatin1String("%27"));
}

} // namespace

void Vigitray::checkUpdates()
{
    // A check already running ends and reports as it was started (a check
    // the user asked for stays loud); the updater ignores a second one anyway.
    if (updater->isChecking())
        return;
    // Stays disabled until checkUpdateFinished() enables it again, which happens after errors too.
    ui.actionCheckUpdates->setEnabled(false);
    quietUpdateCheck = false;
    updater->check();
}

// The daily timer's way in: a failure or an up-to-date program passes without a word, but a newer
// version is still announced.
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
        // The packed form compares part by part as plain numbers: 1.10 is 0x010A0000 and so newer
        // than 1.9 with 0x01090000, where a text comparison would say the opposite.
        // versionNumber() must be packed in the same way.
        if (updater->versionNumber() > ProgramVersion::packed()) {
            QMessageBox box(QMessageBox::Information, QStringLiteral("Vigitray"),
                            tr("<font>New version of programm is available: ")
                                + updater->versionString().toHtmlEscaped() + tr("<br>Current version: ")
                                + ProgramVersion::displayText() + tr("<br>Click <a href='")
                                + hrefFor(updater->downloadLink())
                                + tr("'>here</a> for download.</font>"),
                            QMessageBox::Ok, window.get());
            box.setTextFormat(Qt::RichText);
            // Blocks until the user closes the box, so the timer's restart and the re-enabling of
            // the action below wait for that as well.
            box.exec();
        } else if (!quietUpdateCheck) {
            QMessageBox::information(window.get(), QStringLiteral("Vigitray"),
                                     tr("You are using the latest stable version of the program."));
        }
    } else if (!quietUpdateCheck) {
        alerts->forgetTrayMessageTarget();
        alerts->showTrayMessage(QStringLiteral("Vigitray"),
                        tr("Can't get information about latest version: '") + updater->errorString()
                            + QLatin1Char('\''),
                        QSystemTrayIcon::Warning, 10000);
    }

    // Back to silent for the next check. applyCommonSettings() relies on this, since it starts a
    // check without setting the flag.
    quietUpdateCheck = true;
    // Read at the end of the check, because the user may have switched automatic checks off while
    // it ran; starting the timer regardless would undo that.
    if (!common.DisableAutoUpdate)
        startDailyUpdateTimer();
    ui.actionCheckUpdates->setEnabled(true);
}

// Starting a running timer begins its period anew, so the call made along with a check and the one
// at its end leave a single pending timeout.
void Vigitray::startDailyUpdateTimer()
{
    // Single-shot: the next automatic check comes 24 hours after this one ends.
    updateTimer.setSingleShot(true);
    updateTimer.setInterval(updateCheckPeriod);
    updateTimer.start();
}
