// Helpers of the localization tests: a settings file with one quiet
// profile, the texts of the window and of the toolkit in one list each, and
// the core's debug lines about the application directory and catalogues.
#pragma once

#include "Vigitray.h"

#include <QAbstractButton>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>

#include <algorithm>

namespace LocalizationHelpers {

inline QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morrowick"),
                     QStringLiteral("Vigitray"));
}

// One profile, not polling, that the form can save as it stands.
inline void writeSettings(bool disableLocalization)
{
    QSettings s = store();
    s.clear();
    s.beginGroup(QStringLiteral("CommonSettings"));
    s.setValue(QStringLiteral("AvoidOverlappingMessages"), true);
    s.setValue(QStringLiteral("DisableLocalization"), disableLocalization);
    s.setValue(QStringLiteral("DisableAutoUpdate"), true);
    s.setValue(QStringLiteral("NumMenuOnLMK"), 0);
    s.endGroup();
    s.beginWriteArray(QStringLiteral("NagiosServers"), 1);
    s.setArrayIndex(0);
    s.setValue(QStringLiteral("ProfileName"), QStringLiteral("Lab"));
    s.setValue(QStringLiteral("ProfileEnabled"), false);
    s.setValue(QStringLiteral("ServerAddress"), QStringLiteral("127.0.0.1"));
    s.setValue(QStringLiteral("HTTPPort"), QStringLiteral("9"));
    s.setValue(QStringLiteral("RequestPeriod"), 600);
    s.endArray();
}

inline QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

// Texts of the toolkit's own: a message box's standard buttons.
inline QStringList standardButtonTexts()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Vigitray"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text(),
            box.button(QMessageBox::Cancel)->text()};
}

// Texts of the window, the tray menu and the profile menu, one language at a time.
inline QStringList programTexts(Vigitray &agent)
{
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    QStringList texts{ui.tabMain->tabText(0),
                      ui.tabMain->tabText(1),
                      ui.tabConfig->tabText(4),
                      ui.cbDisableLocalization->text(),
                      ui.btnCancel->text()};
    texts << actionTexts(agent.systemTrayIcon().contextMenu());
    texts << actionTexts(ui.tbActionsProfiles->menu());
    return texts;
}

inline const QStringList englishProgramTexts{
    QStringLiteral("Servers settings"), QStringLiteral("General settings"), QStringLiteral("Misc"),
    QStringLiteral("Disable localization"), QStringLiteral("Cancel"),
    // tray menu
    QStringLiteral("Problems..."), QStringLiteral("Configuration"), QStringLiteral("Check for updates"), QStringLiteral("About"),
    QStringLiteral("Close all messages"), QStringLiteral("Exit"),
    // profile menu
    QStringLiteral("Save profile"), QStringLiteral("Default settings"), QStringLiteral("Rename profile"),
    QStringLiteral("New profile"), QStringLiteral("Delete profile")};

inline const QStringList englishButtons{QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Cancel")};

// The core's debug lines about the application directory and the
// catalogues, as long as it lives.
class DirectoryLog
{
public:
    DirectoryLog()
    {
        collected().clear();
        previous = qInstallMessageHandler(&DirectoryLog::handle);
    }
    ~DirectoryLog() { qInstallMessageHandler(previous); }

    QStringList lines() const { return collected(); }

private:
    static QStringList &collected()
    {
        static QStringList lines;
        return lines;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        static const QStringList beginnings{
            QStringLiteral("Creating application directory"), QStringLiteral("Can't create application directory"),
            QStringLiteral("Installing translators"),         QStringLiteral("Can't load "),
            QStringLiteral("Loading "),                       QStringLiteral("Error: empty "),
            QStringLiteral("Uninstall translators")};
        if (qstrcmp(context.category, "vigitray.core") == 0
            && std::any_of(beginnings.begin(), beginnings.end(),
                           [&](const QString &b) { return message.startsWith(b); }))
            collected() << message;
        if (previous)
            previous(type, context, message);
    }

    static inline QtMessageHandler previous = nullptr;
};

} // namespace LocalizationHelpers
