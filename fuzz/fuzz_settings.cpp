// Random settings files: whatever the store hands over, reading the profiles,
// their effective values and their load-time checks must hold up.
#include "ProfileChecks.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_settings";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Vigitray.conf");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QSettings settings(path, QSettings::IniFormat);
    settings.status();
    settings.beginGroup(SettingsStore::commonGroup);
    SettingsStore::readCommonSettings(settings);
    settings.endGroup();
    // The older single-server layout lives at the top level.
    ServerConfig old = SettingsStore::readServerConfig(settings);
    SettingsStore::splitOldList(old.HostsList.value(0));
    ProfileChecks::checkLoadedConfig(old);
    const int count = settings.beginReadArray(SettingsStore::serversArray);
    for (int i = 0; i < qMin(count, 64); ++i) {
        settings.setArrayIndex(i);
        ServerConfig record = SettingsStore::readServerConfig(settings);
        ProfileChecks::checkLoadedConfig(record);
    }
    settings.endArray();
    return 0;
}
