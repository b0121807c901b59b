// The program's command line: what it asks for, and the texts printed for
// --help, --version and a mistake. Needs no display, so the entry point can
// answer --help and --version before any window system is touched.
#pragma once

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

class CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    enum class Action {
        Run,         // start the program
        ShowHelp,    // print helpText() and exit 0
        ShowVersion, // print versionText() and exit 0
        Fail,        // print errorText() and exit 1
    };

    CommandLine();

    // The first argument is the program itself, as in QCoreApplication::arguments().
    Action parse(const QStringList &arguments);

    // --configure: open the configuration window at start.
    bool configureRequested() const { return configure; }

    QString helpText() const;
    static QString versionText();
    QString errorText() const;

private:
    QCommandLineParser parser;
    QString error;
    bool configure = false;
};
