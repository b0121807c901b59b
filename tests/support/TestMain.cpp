/*
 * Prepares the process environment that a test's application object will read when it is created.
 * The home directory is switched once per process and the same path is handed out afterwards,
 * while variables printed by a start script are copied in only if that script succeeded.
 */
#include "TestMain.h"

#include "HttpUpdater.h"
#include "XSession.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace TestSupport {

QString isolateHome()
{
    // Static, so the directory lasts until the process exits and is removed then.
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
    // The script waits for each part for up to 90 s.
    QString printed;
    QString errors;
    const int code = XSession::run(QStringLiteral("bash"), QStringList{script} + arguments, &printed, 300000, &errors);
    if (code != 0) {
        *output = QStringLiteral("%1 %2 failed (exit code %3)\n%4%5")
                      .arg(QFileInfo(script).fileName(), arguments.value(0))
                      .arg(code)
                      .arg(errors, printed);
        return false;
    }
    *output = printed;
    // Splits at the first "=" only: "A=b=c" sets A to "b=c". A line without "=" sets a variable of
    // that name to an empty value.
    for (const QString &line : printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        qputenv(line.section(QLatin1Char('='), 0, 0).toLatin1(), line.section(QLatin1Char('='), 1).toLocal8Bit());
    return true;
}

} // namespace TestSupport
