/*
 * Switches starting at login on and off by writing or deleting one desktop entry, and reads the
 * state back from the same file, so no flag is kept in memory. The file's path is worked out again
 * from the environment on each call, and turning on, turning off and asking all go through it. The
 * text to write is built whole, with the program's path escaped in two passes, and replaces the
 * earlier file in one step.
 */
#include "AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

const char *const entryName = "vigitray.desktop";

// Characters that the desktop entry format wants quoted in an argument.
const QString reservedInExec = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

} // namespace

QString AutostartEntry::filePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // By the XDG base directory rules a relative path is invalid and ignored.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    // cleanPath() folds doubled slashes, so a base of /home/u/.config/ still gives
    // /home/u/.config/autostart/vigitray.desktop.
    return QDir::cleanPath(base + QStringLiteral("/autostart/") + QLatin1String(entryName));
}

bool AutostartEntry::isEnabled()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return entryStarts(file.readAll());
}

bool AutostartEntry::entryStarts(const QByteArray &entry)
{
    bool inMainGroup = false;
    for (const QByteArray &rawLine : entry.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            // Keys count in the main group alone: a Hidden=true in another group, or before the
            // first header, must not switch the entry off.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const int equals = line.indexOf('=');
        if (!inMainGroup || equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (key == "Hidden" && value == "true")
            return false;
        if (key == "X-GNOME-Autostart-enabled" && value == "false")
            return false;
    }
    // Neither key is required, so an entry without them starts, and so does an empty text.
    return true;
}

QString AutostartEntry::execArgument(const QString &program)
{
    QString argument;
    // With /opt/my $app the space and the $ ask for quotes; this pass gives "/opt/my \$app" with
    // its quotes, and the pass below doubles the backslash to "/opt/my \\$app".
    const bool quote = std::any_of(program.cbegin(), program.cend(),
                                   [](QChar c) { return reservedInExec.contains(c); });
    for (const QChar c : program) {
        if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
                      || c == QLatin1Char('\\')))
            argument += QLatin1Char('\\');
        // A percent sign begins a field code in Exec, so a literal one is doubled, whether quoted
        // or not.
        if (c == QLatin1Char('%'))
            argument += QLatin1Char('%');
        argument += c;
    }
    if (quote)
        argument = QLatin1Char('"') + argument + QLatin1Char('"');

    // The value is then a string of the desktop entry format, whose own
    // escapes come first when it is read: a backslash is written twice, and
    // line breaks and tabs as escapes, so that the entry stays one line.
    QString value;
    for (const QChar c : std::as_const(argument)) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QByteArray AutostartEntry::contents(const QString &program)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Vigitray\n"
           "Comment=Watch Nagios and Icinga servers from the system tray\n"
           "Exec="
        + execArgument(program).toUtf8()
        + "\n"
          "Icon=vigitray\n"
          "Terminal=false\n"
          "X-GNOME-Autostart-enabled=true\n";
}

bool AutostartEntry::enable(const QString &program, QString *error)
{
    const QString path = filePath();
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder)) {
        *error = tr("Can't create the folder %1.").arg(folder);
        return false;
    }
    // QSaveFile writes beside the target and renames on commit(), so a failed write leaves an
    // earlier entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents(program)) < 0 || !file.commit()) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

bool AutostartEntry::disable(QString *error)
{
    QFile file(filePath());
    // A missing entry already is the wanted state and counts as success.
    if (!file.exists() || file.remove())
        return true;
    *error = file.fileName() + QStringLiteral(": ") + file.errorString();
    return false;
}
