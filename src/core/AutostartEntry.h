// The XDG autostart entry that starts Vigitray at login:
// $XDG_CONFIG_HOME/autostart/vigitray.desktop (~/.config/autostart when the
// variable is unset or not an absolute path). Nothing else is written.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

class AutostartEntry
{
    Q_DECLARE_TR_FUNCTIONS(AutostartEntry)

public:
    // Where the entry lives, from the environment of this moment.
    static QString filePath();

    // True when the entry is there and the desktop would honour it: an entry
    // marked Hidden=true, or switched off by GNOME's X-GNOME-Autostart-enabled=false,
    // does not start anything.
    static bool isEnabled();

    // Writes the entry (creating the autostart directory if needed) or
    // removes it. On failure returns false and describes why in *error.
    static bool enable(const QString &program, QString *error);
    static bool disable(QString *error);

    // The entry's contents for the given executable.
    static QByteArray contents(const QString &program);

    // The executable as one argument of a desktop entry's Exec key: quoted
    // and escaped when the path holds anything but plain characters.
    static QString execArgument(const QString &program);

    // Whether the text of a desktop entry lets it start.
    static bool entryStarts(const QByteArray &entry);
};
