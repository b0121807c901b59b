#include "CommandLine.h"

namespace {

// Options that QGuiApplication takes for itself (-platform offscreen,
// -display :1, -style fusion, ...). They are accepted here so that the
// command line can be checked before the application object exists;
// QApplication consumes them later.
const char *const qtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                          "display", "geometry", "qwindowgeometry", "qwindowicon",
                                          "qwindowtitle", "title", "icon", "name", "style",
                                          "stylesheet", "session"};
const char *const qtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

} // namespace

CommandLine::CommandLine()
{
    parser.setApplicationDescription(
        tr("Watches Nagios servers from the system tray and tells you when a host or a service "
           "changes state."));
    // "-platform" is one option, not the letters p, l, a...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(QStringLiteral("configure"), tr("Open the configuration window at start.")));

    for (const char *name : qtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : qtFlags) {
        QCommandLineOption option(QString::fromLatin1(name), QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

CommandLine::Action CommandLine::parse(const QStringList &arguments)
{
    error.clear();
    configure = false;
    const bool parsed = parser.parse(arguments);
    // Asking for help or the version wins over a mistake elsewhere on the line.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        return Action::ShowHelp;
    if (parser.isSet(QStringLiteral("version")))
        return Action::ShowVersion;
    if (!parsed) {
        error = parser.errorText();
        return Action::Fail;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = tr("Unexpected argument: %1").arg(parser.positionalArguments().constFirst());
        return Action::Fail;
    }
    configure = parser.isSet(QStringLiteral("configure"));
    return Action::Run;
}

QString CommandLine::helpText() const
{
    return parser.helpText();
}

QString CommandLine::versionText()
{
    return QStringLiteral("Vigitray " VIGITRAY_VERSION);
}

QString CommandLine::errorText() const
{
    return error + QLatin1Char('\n') + tr("Try \"vigitray --help\" for the options.");
}
