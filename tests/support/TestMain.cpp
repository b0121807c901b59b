#include "TestMain.h"

#include "HttpUpdater.h"
#include "XSession.h"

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

bool startFromScript(const QString &script, const QStringList &arguments, QString *output)
{
    if (XSession::run(QStringLiteral("bash"), QStringList{script} + arguments, output, 60000) != 0)
        return false;
    for (const QString &line : output->split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        qputenv(line.section(QLatin1Char('='), 0, 0).toLatin1(), line.section(QLatin1Char('='), 1).toLocal8Bit());
    return true;
}

} // namespace TestSupport
