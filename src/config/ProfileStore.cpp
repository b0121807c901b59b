/*
 * Loads and saves the server profiles and general settings, moving passwords out of the settings
 * file into the credential store. Loading reads the current layout or converts the older
 * single-server one; both paths use readServerConfig, which fetches the password and then checks
 * an enabled profile. Saving goes through writeServerConfig, which writes to whatever group or
 * array element is open, so its caller must select that first. A credential store failure is shown
 * to the user just once.
 */
#include "ProfileStore.h"

#include "MessageBoxes.h"
#include "PasswordStore.h"
#include "ProfileChecks.h"
#include "ServerSession.h"
#include "SettingsStore.h"

#include <QLoggingCategory>
#include <QMessageBox>

Q_LOGGING_CATEGORY(lcStore, "vigitray.config")

bool ProfileStore::loadConfiguration(QList<ServerConfig> &profiles, CommonSettings &common,
                                     const std::function<void()> &commonLoaded)
{
    auto settings = SettingsStore::open();
    // An unreadable file and a missing configuration both make this function return false; the
    // flag tells them apart.
    storeUnreadable = settings->status() != QSettings::NoError;
    if (storeUnreadable)
        return false;

    settings->beginGroup(SettingsStore::commonGroup);
    // This key marks the current layout. convertOldConfiguration writes it, so the next start
    // reads the converted file normally. The group is closed before converting because the old
    // keys lie outside it.
    if (!settings->contains(QStringLiteral("DisableLocalization"))) {
        settings->endGroup();
        return convertOldConfiguration(*settings, profiles, common, commonLoaded);
    }
    common = SettingsStore::readCommonSettings(*settings);
    settings->endGroup();

    // Called before the profiles are read, so whatever the caller does with the general settings
    // is done before a profile check opens a message box.
    commonLoaded();

    const int count = settings->beginReadArray(SettingsStore::serversArray);
    for (int i = 0; i < count; ++i) {
        settings->setArrayIndex(i);
        profiles.append(readServerConfig(*settings, true));
    }
    settings->endArray();
    return true;
}

bool ProfileStore::convertOldConfiguration(QSettings &settings, QList<ServerConfig> &profiles, CommonSettings &common,
                                           const std::function<void()> &commonLoaded)
{
    const QString address = settings.value(QStringLiteral("ServerAddress")).toString();
    if (address.isEmpty())
        return false;

    // Stored first because readServerConfig takes the name from the settings and uses it as the
    // password's key in the credential store. An address of monitor gives the name "Server
    // <monitor>", with the first word translated.
    settings.setValue(QStringLiteral("ProfileName"), tr("Server <") + address + QStringLiteral(">"));
    ServerConfig record = readServerConfig(settings, true);
    // The old layout held the whole list in one string, so it arrives as a single element to be
    // split. constFirst needs a non-empty list.
    if (!record.HostsList.isEmpty())
        record.HostsList = SettingsStore::splitOldList(record.HostsList.constFirst());
    if (!record.ServicesList.isEmpty())
        record.ServicesList = SettingsStore::splitOldList(record.ServicesList.constFirst());
    if (!record.ConfigValid) {
        QMessageBox::warning(messageParent, tr("Vigitray: warning"),
                             tr("Old configuration is found but is incorrect. Please reconfigure programm."));
        // Once stored as disabled, the profile skips the check on later starts, so this warning
        // does not come back each time.
        record.ProfileEnabled = false;
    }

    common.AvoidOverlappingMessages = true;
    common.DisableLocalization = settings.value(QStringLiteral("DisableLocalization"), false).toBool();
    common.DisableAutoUpdate = settings.value(QStringLiteral("DisableAutoUpdate"), false).toBool();
    common.NumMenuOnLMK = settings.value(QStringLiteral("NumMenuOnLMK"), 0).toInt();

    settings.beginGroup(SettingsStore::commonGroup);
    settings.setValue(QStringLiteral("AvoidOverlappingMessages"), 1);
    settings.setValue(QStringLiteral("DisableLocalization"), common.DisableLocalization);
    settings.setValue(QStringLiteral("DisableAutoUpdate"), common.DisableAutoUpdate);
    settings.setValue(QStringLiteral("NumMenuOnLMK"), common.NumMenuOnLMK);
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

    commonLoaded();
    return true;
}

ServerConfig ProfileStore::readServerConfig(QSettings &settings, bool showMessages)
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
        // Without a password from either place, a profile that uses HTTP authentication is
        // affected, so the user is told. A clear copy still in the file is used instead, without a
        // message.
        if (result == PasswordStore::Result::Unavailable && record.UseHTTPAuth && record.Password.isEmpty())
            reportPasswordStoreProblem();
    }

    // A disabled profile counts as valid without being checked, and so shows no messages.
    record.ConfigValid = record.ProfileEnabled ? checkLoadedConfig(messageParent, record, showMessages) : true;
    return record;
}

void ProfileStore::writeServerConfig(QSettings &settings, const ServerConfig &record)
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

void ProfileStore::saveProfile(int index, const ServerConfig &record)
{
    auto settings = SettingsStore::open();
    // The array is opened for reading just to learn its size, which beginWriteArray then stores
    // again. With three profiles and index 1, the second is rewritten and the size stays 3. The
    // index must be below the size, as a given size does not grow with it.
    const int count = settings->beginReadArray(SettingsStore::serversArray);
    settings->endArray();
    settings->beginWriteArray(SettingsStore::serversArray, count);
    settings->setArrayIndex(index);
    writeServerConfig(*settings, record);
    settings->endArray();
}

void ProfileStore::saveProfiles(const QList<ServerSession *> &sessions)
{
    auto settings = SettingsStore::open();
    // Clears the old elements first: going from three profiles to two would otherwise leave the
    // third one's keys in the file.
    settings->remove(SettingsStore::serversArray);
    settings->beginWriteArray(SettingsStore::serversArray, int(sessions.size()));
    for (int i = 0; i < sessions.size(); ++i) {
        settings->setArrayIndex(i);
        writeServerConfig(*settings, sessions.at(i)->config());
    }
    settings->endArray();
}

void ProfileStore::reportPasswordStoreProblem()
{
    if (passwordProblemReported)
        return;
    // Set before the box opens, because its event loop could lead back here and open a second one.
    passwordProblemReported = true;
    const QString text = tr("Passwords can't be kept in the desktop's credential store (%1). "
                            "Passwords you enter are used until Vigitray exits and are never "
                            "written to disk in the clear.")
                             .arg(PasswordStore::lastError());
    qCWarning(lcStore) << "Credential store unavailable; passwords are kept in memory only.";
    QMessageBox::warning(messageParent && messageParent->isVisible() ? messageParent.data() : nullptr,
                         tr("Vigitray: warning"), text);
}

bool ProfileStore::checkLoadedConfig(QWidget *parent, ServerConfig &record, bool showMessages)
{
    const ProfileChecks::LoadCheck check = ProfileChecks::checkLoadedConfig(record);
    if (!check.valid) {
        if (showMessages) {
            const QString prefix = ProfileChecks::profilePrefix(record.ProfileName);
            if (check.richText) {
                // The prefix holds the profile name, so it is escaped to keep a "<" in it from
                // being read as a tag; the error text is already rich text.
                MessageBoxes::show(parent, QMessageBox::Warning, tr("Vigitray: configuration error"),
                                   prefix.toHtmlEscaped() + check.error, QMessageBox::Ok, QMessageBox::NoButton,
                                   Qt::RichText);
            } else {
                MessageBoxes::show(parent, QMessageBox::Warning, tr("Vigitray: configuration error"),
                                   prefix + check.error);
            }
        }
        return false;
    }
    if (showMessages) {
        for (const QString &warning : check.warnings)
            MessageBoxes::show(parent, QMessageBox::Information, tr("Vigitray: warning"), warning);
    }
    return true;
}
