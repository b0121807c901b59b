#include "TestMain.h"

#include "HttpUpdater.h"

#include <QDir>
#include <QTemporaryDir>

namespace TestSupport {

QString isolateHome()
{
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/vigitray-test-home-XXXXXX"));
    static bool done = false;
    if (!done) {
        done = true;
        const QByteArray path = QFile::encodeName(home.path());
        qputenv("HOME", path);
        qputenv("XDG_CONFIG_HOME", path + "/.config");
        QDir().mkpath(home.path() + QStringLiteral("/.config"));
    }
    return home.path();
}

void keepUpdateChecksLocal()
{
    HttpUpdater::overrideServerForTests(QStringLiteral("127.0.0.1"), 9);
}

QString settingsFilePath()
{
    return isolateHome() + QStringLiteral("/.config/Morrowick/Vigitray.conf");
}

} // namespace TestSupport
