#include "CommandLine.h"
#include "SettingsStore.h"
#include "SingleInstance.h"
#include "Vigitray.h"

#include <QApplication>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

#include <cstdio>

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

} // namespace

int main(int argc, char *argv[])
{
    CommandLine commandLine;
    const CommandLine::Action action = commandLine.parse(argumentsOf(argc, argv));
    if (action != CommandLine::Action::Run)
        return answerOnTheTerminal(argc, argv, action);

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
