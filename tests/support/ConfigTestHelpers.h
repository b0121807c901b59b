// Helpers for tests that drive the configuration window: profiles written
// straight into the settings store, the name dialog, and a comparison of the
// store on disk with the sessions of the running agent.
#pragma once

#include "RenameProfile.h"
#include "ServerSession.h"
#include "SettingsStore.h"
#include "Vigitray.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QSettings>
#include <QTest>

#include <functional>

namespace ConfigTest {

inline QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morrowick"),
                     QStringLiteral("Vigitray"));
}

// A profile that polls a closed loopback port, rarely.
// The basic status flags from letters: d u host down, unreachable; c w k
// service critical, warning, unknown. The patterns are built again.
inline void selectStates(ServerConfig &config, const QString &flags)
{
    config.UseHostDownStat = flags.contains(QLatin1Char('d'));
    config.UseHostUnreachStat = flags.contains(QLatin1Char('u'));
    config.UseSrvCritStat = flags.contains(QLatin1Char('c'));
    config.UseSrvWarnStat = flags.contains(QLatin1Char('w'));
    config.UseSrvUnknStat = flags.contains(QLatin1Char('k'));
    config.applyEffectiveValues();
}

inline ServerConfig loopbackProfile(const QString &name, bool enabled = true)
{
    ServerConfig c;
    c.ProfileName = name;
    c.ProfileEnabled = enabled;
    c.ServerAddress = QStringLiteral("127.0.0.1");
    c.ServerPort = QStringLiteral("9");
    c.RequestPeriod = 600;
    c.applyEffectiveValues();
    return c;
}

// Writes the general settings and the given profiles as the whole store. A
// profile's password is written in the clear, as older versions did: the
// agent moves it to the credential store (or keeps it in memory without one).
inline void writeStore(const QList<ServerConfig> &profiles, bool disableAutoUpdate = true)
{
    QSettings s = store();
    s.clear();
    s.beginGroup(SettingsStore::commonGroup);
    s.setValue(QStringLiteral("AvoidOverlappingMessages"), true);
    s.setValue(QStringLiteral("DisableLocalization"), true);
    s.setValue(QStringLiteral("DisableAutoUpdate"), disableAutoUpdate);
    s.setValue(QStringLiteral("NumMenuOnLMK"), 0);
    s.endGroup();
    s.beginWriteArray(SettingsStore::serversArray, int(profiles.size()));
    for (int i = 0; i < profiles.size(); ++i) {
        s.setArrayIndex(i);
        SettingsStore::writeServerConfig(s, profiles.at(i));
        if (!profiles.at(i).Password.isEmpty())
            s.setValue(QStringLiteral("Password"), profiles.at(i).Password);
    }
    s.endArray();
}

inline void writeStore(const QStringList &names)
{
    QList<ServerConfig> profiles;
    for (const QString &name : names)
        profiles.append(loopbackProfile(name));
    writeStore(profiles);
}

// Brings the page that holds a widget to the front of every tab widget
// above it, as a user would before touching the widget.
inline void reveal(QWidget *widget)
{
    for (QWidget *w = widget; w && w->parentWidget(); w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs)
            tabs->setCurrentWidget(w);
    }
}

// A mouse click on a button; check boxes and radio buttons are hit on their
// indicator, which is where their clickable area surely is.
inline void click(QAbstractButton *button)
{
    reveal(button);
    const bool indicator = qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button);
    const QPoint at = indicator ? QPoint(qMin(8, button->width() / 2), button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

// Replaces the text of a field by typing, as a user would.
inline void type(QLineEdit *edit, const QString &text)
{
    reveal(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

inline void type(QSpinBox *spin, const QString &text)
{
    reveal(spin);
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Backspace);
    QTest::keyClicks(spin, text);
}

inline QList<RenameProfile *> nameDialogs()
{
    QList<RenameProfile *> dialogs;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<RenameProfile *>(widget); dialog && dialog->isVisible())
            dialogs.append(dialog);
    }
    return dialogs;
}

inline RenameProfile *nameDialog()
{
    const QList<RenameProfile *> dialogs = nameDialogs();
    return dialogs.size() == 1 ? dialogs.first() : nullptr;
}

// Types a name into the open dialog and presses Return, as a user would.
inline void enterName(RenameProfile *dialog, const QString &name)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("edNewName"));
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

inline void closeNameDialogs()
{
    for (RenameProfile *dialog : nameDialogs())
        dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Empty when the elements of the store hold, in order, the records of the
// agent's sessions; otherwise what differs. Passwords are the credential
// store's business and validity is not stored, so neither is compared.
inline QString storeMismatch(const Vigitray &agent)
{
    const QList<ServerSession *> &sessions = agent.serverSessions();
    QSettings s = store();
    const int count = s.beginReadArray(SettingsStore::serversArray);
    QString mismatch;
    if (count != sessions.size())
        mismatch = QStringLiteral("store holds %1 profiles, sessions %2").arg(count).arg(sessions.size());
    for (int i = 0; mismatch.isEmpty() && i < count; ++i) {
        s.setArrayIndex(i);
        if (s.contains(QStringLiteral("Password")))
            mismatch = QStringLiteral("a password is in the settings file at element %1").arg(i);
        ServerConfig stored = SettingsStore::readServerConfig(s);
        ServerConfig held = sessions.at(i)->config();
        stored.Password = held.Password;
        stored.ConfigValid = held.ConfigValid;
        if (stored != held) {
            mismatch = QStringLiteral("element %1 (\"%2\") differs from session \"%3\"")
                           .arg(i)
                           .arg(stored.ProfileName, held.ProfileName);
        }
    }
    s.endArray();
    return mismatch;
}

} // namespace ConfigTest

#define VERIFY_STORE_MATCHES_SESSIONS(agent)                                                    \
    do {                                                                                        \
        const QString mismatch_ = ConfigTest::storeMismatch(agent);                             \
        QVERIFY2(mismatch_.isEmpty(), qPrintable(mismatch_));                                   \
    } while (false)
