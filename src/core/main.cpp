#include "CommandLine.h"
#include "SettingsStore.h"
#include "SingleInstance.h"
#include "Vigitray.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QStyleFactory>
#include <QTranslator>

#include <cerrno>
#include <cstdio>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// --help, --version and mistakes are answered by a core application alone, so
// they work without a display. Returns the exit code.
int answerOnTheTerminal(int argc, char *argv[], CommandLine::Action action)
{
    QCoreApplication app(argc, argv);
    // The built-in catalogues of the system's language: ours for the texts of
    // the command line, the toolkit's for those of the parser itself.
    QTranslator programm;
    QTranslator toolkit;
    const QString locale = QLocale::system().name();
    if (programm.load(QStringLiteral("VigitrayLang_") + locale, QStringLiteral(":/translators/")))
        QCoreApplication::installTranslator(&programm);
    if (toolkit.load(QStringLiteral("qt_") + locale, QStringLiteral(":/translators/")))
        QCoreApplication::installTranslator(&toolkit);

    // Parsed again with the translators in place: the texts are made at construction.
    CommandLine commandLine;
    commandLine.parse(app.arguments());
    switch (action) {
    case CommandLine::Action::ShowHelp:
        fputs(qPrintable(commandLine.helpText()), stdout);
        return 0;
    case CommandLine::Action::ShowVersion:
        fputs(qPrintable(CommandLine::versionText() + QLatin1Char('\n')), stdout);
        return 0;
    default:
        fputs(qPrintable(commandLine.errorText() + QLatin1Char('\n')), stderr);
        return 1;
    }
}

// Where no login session gave one (root on a console, a chroot, a
// container), the program takes the runtime directory the toolkit would
// default to, /tmp/runtime-USER, made private to the user, and says so in
// XDG_RUNTIME_DIR, so that the toolkit has nothing to warn about and the
// single-instance socket stays where it always was. A directory there that
// is not the user's own, or not private, is left to the toolkit, which
// reports it.
void ensureRuntimeDirectory()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const uid_t uid = geteuid();
    const passwd *user = getpwuid(uid);
    const QString name = user ? QFile::decodeName(user->pw_name) : QString::number(uid);
    const QByteArray path = QFile::encodeName(QDir::tempPath() + QStringLiteral("/runtime-") + name);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return;
    struct stat info;
    if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != uid
        || (info.st_mode & 0777) != 0700)
        return;
    qputenv("XDG_RUNTIME_DIR", path);
}

} // namespace

int main(int argc, char *argv[])
{
    CommandLine commandLine;
    const CommandLine::Action action = commandLine.parse(argumentsOf(argc, argv));
    if (action != CommandLine::Action::Run)
        return answerOnTheTerminal(argc, argv, action);

    ensureRuntimeDirectory();
    // The program's debug lines are for whoever looks into it, who turns
    // them on with QT_LOGGING_RULES="vigitray.*.debug=true"; a normal start
    // prints nothing.
    QLoggingCategory::setFilterRules(QStringLiteral("vigitray.*.debug=false"));
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // A second start on the same settings would poll every server twice and
    // write the same file: it asks the running one to show its window instead
    // (with or without --configure).
    SingleInstance instance(SettingsStore::fileName());
    if (!instance.claim()) {
        if (instance.sendCommand(SingleInstance::configureCommand)) {
            std::fputs("Vigitray is already running; its configuration window has been opened.\n", stderr);
            return 0;
        }
        std::fputs("Vigitray is already running but did not answer.\n", stderr);
        return 1;
    }

    Vigitray agent;
    if (agent.failedToStart())
        return -1;
    agent.applyCommandLine(commandLine);
    QObject::connect(&instance, &SingleInstance::commandReceived, &agent, [&agent](const QByteArray &command) {
        if (command == SingleInstance::configureCommand)
            agent.configurationWindow().showAndReadConfig();
    });
    instance.deliverCommands();
    return app.exec();
}
