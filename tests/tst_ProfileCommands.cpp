// The profile commands of the configuration window, driven as a user drives
// them, against a real settings file and a real credential store (an unlocked
// gnome-keyring on a private bus). After every command the file on disk must
// hold the sessions' profiles, in order.
#include "ConfigTestHelpers.h"
#include "KeyringSandbox.h"
#include "ModalAnswerer.h"
#include "PasswordStore.h"
#include "TestMain.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>

using namespace ConfigTest;

namespace {

// Stands in the keyring comparisons and in the search of the settings file at the end of the
// rename test. It has to stay a text that nothing else in that file could contain, or the search
// would find it without a leaked password.
const QString secret = QStringLiteral("Kp4-keyring-pw");

// Gives the raw bytes, so that a before and after comparison notices a change in any key, not just
// in the ones a test thinks of. A file that cannot be opened gives an empty array, the same as an
// empty file.
QByteArray settingsFileContents()
{
    QFile file(TestSupport::settingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the names back through a new QSettings object, in array order, so the result can be
// compared directly with sessionNames() and comboNames(). With no array in the file the count is 0
// and the list is empty.
QStringList storedNames()
{
    QSettings s = store();
    QStringList names;
    const int count = s.beginReadArray(SettingsStore::serversArray);
    for (int i = 0; i < count; ++i) {
        // QSettings counts from 0 here but writes entries from 1. Index 0 is therefore the entry
        // that the tests elsewhere read directly as NagiosServers/1.
        s.setArrayIndex(i);
        names.append(s.value(QStringLiteral("ProfileName")).toString());
    }
    s.endArray();
    return names;
}

// Keeps the order of the session list, because the file must hold the profiles in that same order.
QStringList sessionNames(const Vigitray &agent)
{
    QStringList names;
    for (const ServerSession *session : agent.serverSessions())
        names.append(session->config().ProfileName);
    return names;
}

QStringList comboNames(Vigitray &agent)
{
    QStringList names;
    for (int i = 0; i < agent.configurationWindow().form().cboxProfileName->count(); ++i)
        names.append(agent.configurationWindow().form().cboxProfileName->itemText(i));
    return names;
}

// An empty string comes back for every result except Ok. A caller that must tell a missing entry
// from a keyring that failed has to pass result and check it for NotFound.
QString keyringPassword(const QString &account, PasswordStore::Result *result = nullptr)
{
    QString password;
    const PasswordStore::Result r = PasswordStore::readPassword(account, &password);
    if (result)
        *result = r;
    return r == PasswordStore::Result::Ok ? password : QString();
}

// A loopback profile with HTTP authentication switched on. Once the program has started with it,
// the tests find the password in the keyring under the profile's name, so renaming or deleting the
// profile has to move or remove that entry too.
ServerConfig authProfile(const QString &name)
{
    ServerConfig c = loopbackProfile(name);
    c.UseHTTPAuth = true;
    c.Login = QStringLiteral("nagiosadmin");
    c.Password = secret;
    return c;
}

// Where the name dialog belongs: centred over the window.
QPoint centredOver(const QWidget &window, const QWidget &dialog)
{
    // For a window at (100, 50) of 800 x 600 and a dialog of 300 x 100 this gives x = 100 + 400 -
    // 150 = 350 and y = 50 + 300 - 50 = 300. The divisions drop the remainder, and since the tests
    // compare for equality, the window's own calculation must round the same way.
    const QRect w = window.geometry();
    return QPoint(w.x() + w.width() / 2 - dialog.width() / 2, w.y() + w.height() / 2 - dialog.height() / 2);
}

// What the settings file held when a session said it stopped.
QStringList namesAtStop;
// The complete log message to wait for. It must be set before the handler is installed.
QString stopLine;
// The handler that was active before, kept so that messages can be passed on to it and so that it
// can be put back.
QtMessageHandler previousHandler = nullptr;

// Reads the settings file at the very moment the session logs its stop, while the command that
// caused it is still running. A Qt message handler is a plain function and can carry no data of
// its own, which is why it works through the variables above. The whole message must match: with
// other wording namesAtStop stays empty and the delete test fails.
void recordStoreAtStop(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == stopLine)
        namesAtStop = storedNames();
    // Passed on in any case, so that the test log still shows the message.
    previousHandler(type, context, message);
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and again for each row of a
// function that has a matching _data slot. A test builds its own store and its own Vigitray, so
// none depends on the order in which they run.
class tst_ProfileCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void newProfile();
    void newProfileWithUnsavedEdits_data();
    void newProfileWithUnsavedEdits();
    void switchingWithUnsavedEdits_data();
    void switchingWithUnsavedEdits();
    void renameKeepsSessionPasswordAndEdits();
    void renameRefusesTakenNames_data();
    void renameRefusesTakenNames();
    void deleteStopsThePollingSessionFirst();
    void deletingTheLastProfileAsksForANewOne();
    void setDefault_data();
    void setDefault();
    void okStoresGeneralSettingsEvenWhenInvalid();
    void savingTheLastRunningProfileDisabledWarnsInTheTray();

private:
    // Lives as long as the test object, from initTestCase() to cleanupTestCase(). init() deletes
    // the settings but no keyring entries, so passwords can outlast a test. The two tests that use
    // authProfile() keep to different profile names, web and b.
    KeyringSandbox keyring;
};

void tst_ProfileCommands::initTestCase()
{
    QString error;
    // If the keyring does not start, Qt Test runs none of the test functions, and the error text
    // says why.
    QVERIFY2(keyring.start(&error), qPrintable(error));
    PasswordStore::setTimeoutMs(5000);
}

void tst_ProfileCommands::init()
{
    PasswordStore::resetAvailability();
    // Removes the whole directory around the settings file, not just the file, so the path must
    // point into a directory that belongs to the tests alone. If the directory does not exist yet,
    // the call does nothing.
    QDir(QFileInfo(TestSupport::settingsFilePath()).path()).removeRecursively();
    // The counter is static and outlives a Vigitray. The tests compare it with exact numbers,
    // which works only from a start at 0.
    QCOMPARE(ServerSession::activeSessionsCount, 0);
}

// Also runs after a failed test. By then the test's local Vigitray has been destroyed, so a count
// above 0 means that a session outlived it.
void tst_ProfileCommands::cleanup()
{
    // renameRefusesTakenNames() ends with a name dialog still open, and a failed check can leave
    // one behind as well. Left open, it would be found by nameDialog() in the next test.
    closeNameDialogs();
    QCOMPARE(ServerSession::activeSessionsCount, 0);
}

void tst_ProfileCommands::cleanupTestCase()
{
    keyring.stop();
}

// Follows one new profile from the command to polling: a refused name, an accepted one, the bare
// record in the file, a save refused for lack of an address, and the save that starts the session.
// The running profile Alpha must stay untouched throughout.
void tst_ProfileCommands::newProfile()
{
    writeStore(QList<ServerConfig>{loopbackProfile(QStringLiteral("Alpha"))});
    // Created before the agent, because starting the program can already show message boxes, and a
    // modal box without an answer would block the test.
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();
    // Kept to check later that creating a second profile does not stop this session.
    ServerSession *alpha = agent.serverSessions().first();
    QVERIFY(alpha->isRunning());

    ui.actionNewProfile->trigger();
    QVERIFY(answerer.boxes().isEmpty()); // nothing to save first
    // A QPointer, because the dialog is deleted after it has been answered. It then turns null,
    // where a plain pointer would dangle.
    QPointer<RenameProfile> dialog = nameDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Enter new profile name"));
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(dialog->pos(), centredOver(agent.configurationWindow(), *dialog));

    // The exact name is taken: told, and asked again.
    enterName(dialog, QStringLiteral("Alpha"));
    QCOMPARE(answerer.texts(), QStringList{"Profile name 'Alpha' is already exist.\nPlease enter another name."});
    QCOMPARE(answerer.boxes().first().title, QStringLiteral("Vigitray: configuration error"));
    QCOMPARE(answerer.boxes().first().icon, QMessageBox::Warning);
    // The deletion may need the event loop, so this waits. The wait also has to come before the
    // next nameDialog(), which could otherwise still find the old dialog.
    QTRY_VERIFY(!dialog);
    QPointer<RenameProfile> again = nameDialog();
    QVERIFY(again);
    // The refused name must leave no trace, neither a session nor a record.
    QCOMPARE(agent.serverSessions().size(), 1);
    QCOMPARE(storedNames(), QStringList{"Alpha"});

    // Another letter case is another name.
    answerer.clear();
    enterName(again, QStringLiteral("alpha"));
    QVERIFY(answerer.boxes().isEmpty()); // read back silently, although incomplete
    QTRY_VERIFY(!again);
    QCOMPARE(sessionNames(agent), (QStringList{"Alpha", "alpha"}));
    QCOMPARE(storedNames(), (QStringList{"Alpha", "alpha"}));
    {
        QSettings s = store();
        s.beginReadArray(SettingsStore::serversArray);
        s.setArrayIndex(1);
        // A new profile is stored with nothing but its name. The values the form shows below, such
        // as port 80, are therefore defaults and not stored data.
        QCOMPARE(s.childKeys(), QStringList{"ProfileName"});
        s.endArray();
    }
    VERIFY_STORE_MATCHES_SESSIONS(agent);
    ServerSession *created = agent.serverSessions().last();
    // Without an address the profile is not valid, and an invalid profile gets no running session.
    QVERIFY(!created->isRunning());
    QVERIFY(!created->config().ConfigValid);
    QVERIFY(alpha->isRunning());
    QCOMPARE(comboNames(agent), (QStringList{"Alpha", "alpha"}));
    QCOMPARE(ui.cboxProfileName->currentText(), QStringLiteral("alpha"));
    QVERIFY(ui.edServerAddress->text().isEmpty());
    QCOMPARE(ui.edServerPort->text(), QStringLiteral("80"));
    // The focus waits in the one field that the user must fill in before the profile can be saved.
    QCOMPARE(agent.configurationWindow().focusWidget(), ui.edServerAddress);
    QCOMPARE(agent.configurationWindow().readConfigFromForm().ProfileName, QStringLiteral("alpha"));
    // Made here, it tries the JSON status first and announces worse states.
    QCOMPARE(agent.configurationWindow().readConfigFromForm().DataSource, ServerConfig::AutoSource);
    QVERIFY(ui.cbAnnounceWorsening->isChecked());

    // Saving needs an address; then the new profile polls.
    ui.actionSaveProfile->trigger();
    QCOMPARE(answerer.texts(), QStringList{"No server address of Nagios found."});
    QVERIFY(!created->isRunning());
    type(ui.edServerAddress, QStringLiteral("127.0.0.1"));
    type(ui.edServerPort, QStringLiteral("9"));
    type(ui.spinBoxPeriod, QStringLiteral("600"));
    // Must be announced before the command that logs it. An announced message that never comes
    // fails the test, so this also proves that the session was started.
    QTest::ignoreMessage(QtDebugMsg, "START session for \"alpha\"");
    ui.actionSaveProfile->trigger();
    // Still the single box from the refused save, so the second save went through without a
    // message.
    QCOMPARE(answerer.boxes().size(), 1);
    QVERIFY(created->isRunning());
    QCOMPARE(created->config().ServerAddress, QStringLiteral("127.0.0.1"));
    QCOMPARE(created->config().DataSource, ServerConfig::AutoSource);
    QVERIFY(created->config().AnnounceWorsening);
    QCOMPARE(ServerSession::activeSessionsCount, 2);
    VERIFY_STORE_MATCHES_SESSIONS(agent);
}

// The stored port is 9 at the start of each row. The rows differ in what is typed over it and in
// the answer to the question about saving.
void tst_ProfileCommands::newProfileWithUnsavedEdits_data()
{
    QTest::addColumn<QString>("typedPort");
    // The button travels through the table as an int and is cast back to a StandardButton when it
    // is queued.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("dialogOpens");
    QTest::addColumn<QString>("storedPort");

    // 10 replaces 9 in the file before the name dialog opens.
    QTest::newRow("Yes saves first") << QStringLiteral("10") << int(QMessageBox::Yes) << true << QStringLiteral("10");
    // The file stays at 9 while the form goes on showing 10, and the name dialog opens all the
    // same.
    QTest::newRow("No keeps the edits in the form") << QStringLiteral("10") << int(QMessageBox::No) << true
                                                    << QStringLiteral("9");
    // Port 0 fails the check, so the save that Yes asks for does not happen. The command ends
    // there, without a name dialog, and the file keeps 9.
    QTest::newRow("Yes with an invalid form stops") << QStringLiteral("0") << int(QMessageBox::Yes) << false
                                                    << QStringLiteral("9");
}

void tst_ProfileCommands::newProfileWithUnsavedEdits()
{
    QFETCH(QString, typedPort);
    QFETCH(int, answer);
    QFETCH(bool, dialogOpens);
    QFETCH(QString, storedPort);

    // Disabled, so saving the edits starts and stops no session in this test.
    writeStore(QList<ServerConfig>{loopbackProfile(QStringLiteral("p"), false)});
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();
    type(ui.edServerPort, typedPort);

    // Has to be queued first, since the question appears and is answered inside trigger().
    answerer.queue(QMessageBox::StandardButton(answer));
    ui.actionNewProfile->trigger();
    // Guards the calls of first() below, which must not be made on an empty list.
    QVERIFY(!answerer.boxes().isEmpty());
    QCOMPARE(answerer.boxes().first().title, QStringLiteral("Vigitray: configuration changed"));
    QCOMPARE(answerer.boxes().first().text, QStringLiteral("Configuration of profile 'p' was changed. Save changes?"));
    QCOMPARE(answerer.boxes().first().icon, QMessageBox::Information);
    QCOMPARE(nameDialog() != nullptr, dialogOpens);
    QCOMPARE(store().value(QStringLiteral("NagiosServers/1/HTTPPort")).toString(), storedPort);
    // Holds in all three rows: saved, kept or refused, what the user typed stays in the form.
    QCOMPARE(ui.edServerPort->text(), typedPort);
    VERIFY_STORE_MATCHES_SESSIONS(agent);

    if (dialogOpens) {
        // Cancel: nothing is created.
        nameDialog()->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(agent.serverSessions().size(), 1);
        QCOMPARE(storedNames(), QStringList{"p"});
    }
}

void tst_ProfileCommands::switchingWithUnsavedEdits_data()
{
    QTest::addColumn<QString>("typedPort");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("shownAfter");
    QTest::addColumn<QString>("storedPort");

    // The second profile is shown and the file keeps 9.
    QTest::newRow("No drops the edits") << QStringLiteral("10") << int(QMessageBox::No) << QStringLiteral("second")
                                        << QStringLiteral("9");
    // 10 is written to the first profile before the second one is shown.
    QTest::newRow("Yes saves them") << QStringLiteral("10") << int(QMessageBox::Yes) << QStringLiteral("second")
                                    << QStringLiteral("10");
    // Port 0 cannot be saved, so the list goes back to the first profile and the edit is not lost.
    QTest::newRow("Yes with an invalid form stays") << QStringLiteral("0") << int(QMessageBox::Yes)
                                                    << QStringLiteral("first") << QStringLiteral("9");
}

void tst_ProfileCommands::switchingWithUnsavedEdits()
{
    QFETCH(QString, typedPort);
    QFETCH(int, answer);
    QFETCH(QString, shownAfter);
    QFETCH(QString, storedPort);

    QList<ServerConfig> profiles{loopbackProfile(QStringLiteral("first"), false),
                                 loopbackProfile(QStringLiteral("second"), false)};
    // Port 19 tells the two profiles apart in the form. Without it, both would show 9 and a switch
    // that failed to load the second would go unnoticed.
    profiles[1].ServerPort = QStringLiteral("19");
    writeStore(profiles);
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();
    type(ui.edServerPort, typedPort);

    answerer.queue(QMessageBox::StandardButton(answer));
    // A key press takes the same way as a user's switch in the list, including the question that
    // may undo it.
    QTest::keyClick(ui.cboxProfileName, Qt::Key_Down);
    QVERIFY(!answerer.boxes().isEmpty());
    QCOMPARE(answerer.boxes().first().text,
             QStringLiteral("Configuration of profile 'first' was changed. Save changes?"));
    QCOMPARE(ui.cboxProfileName->currentText(), shownAfter);
    QCOMPARE(store().value(QStringLiteral("NagiosServers/1/HTTPPort")).toString(), storedPort);
    VERIFY_STORE_MATCHES_SESSIONS(agent);

    if (shownAfter == QStringLiteral("second")) {
        QCOMPARE(answerer.boxes().size(), 1);
        QCOMPARE(ui.edServerPort->text(), QStringLiteral("19"));
        QCOMPARE(agent.configurationWindow().readConfigFromForm().ProfileName, QStringLiteral("second"));
        // Nothing left to ask about: back to the first, as stored.
        QTest::keyClick(ui.cboxProfileName, Qt::Key_Up);
        // Still one box. Loading the second profile into the form does not count as an edit, so
        // going back asks nothing.
        QCOMPARE(answerer.boxes().size(), 1);
        // 9 after No and 10 after Yes: the first profile is read as it was stored, and dropped
        // edits do not come back.
        QCOMPARE(ui.edServerPort->text(), storedPort);
    } else {
        // The validation message, and the edited profile stays in the form.
        QCOMPARE(answerer.texts().last(), QStringLiteral("Invalid server port number Nagios."));
        QCOMPARE(ui.edServerPort->text(), typedPort);
        QCOMPARE(agent.configurationWindow().readConfigFromForm().ProfileName, QStringLiteral("first"));
        QCOMPARE(agent.configurationWindow().focusWidget(), ui.edServerPort);
        // The edits are still unsaved: the next switch asks again.
        const qsizetype shown = answerer.boxes().size();
        answerer.queue(QMessageBox::No);
        QTest::keyClick(ui.cboxProfileName, Qt::Key_Down);
        QCOMPARE(answerer.boxes().size(), shown + 1);
        QCOMPARE(ui.cboxProfileName->currentText(), QStringLiteral("second"));
    }
}

// A rename must keep three things: the running session object, the password, which moves to an
// entry under the new name, and the unsaved edits in the form, which are neither saved nor
// dropped.
void tst_ProfileCommands::renameKeepsSessionPasswordAndEdits()
{
    writeStore(QList<ServerConfig>{authProfile(QStringLiteral("web"))});
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    QVERIFY(answerer.boxes().isEmpty());
    QCOMPARE(keyringPassword(QStringLiteral("web")), secret);
    // Remembered to prove below that the rename keeps this very object and does not replace it
    // with a new one.
    ServerSession *session = agent.serverSessions().first();
    QVERIFY(session->isRunning());

    agent.configurationWindow().showAndReadConfig();
    // The stored period is 600. The different value makes it visible whether the rename saves the
    // edit by accident.
    type(ui.spinBoxPeriod, QStringLiteral("300"));
    ui.actionRenameProfile->trigger();
    QPointer<RenameProfile> dialog = nameDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Enter new name for profile 'web'"));
    QCOMPARE(dialog->pos(), centredOver(agent.configurationWindow(), *dialog));
    QTest::ignoreMessage(QtDebugMsg, "Rename profile \"web\" to \"web 2\"");
    enterName(dialog, QStringLiteral("web 2"));
    // Unlike the command for a new profile, a rename does not ask about unsaved edits.
    QVERIFY(answerer.boxes().isEmpty());

    QCOMPARE(agent.serverSessions().size(), 1);
    QCOMPARE(agent.serverSessions().first(), session);
    QVERIFY(session->isRunning());
    QCOMPARE(session->config().ProfileName, QStringLiteral("web 2"));
    // Still the old period: the session took over the new name but not the edit in the form.
    QCOMPARE(session->config().RequestPeriod, 600);
    QCOMPARE(storedNames(), QStringList{"web 2"});
    VERIFY_STORE_MATCHES_SESSIONS(agent);
    PasswordStore::Result result;
    // Just the result matters here. The empty string alone would look the same if the keyring had
    // failed.
    keyringPassword(QStringLiteral("web"), &result);
    QCOMPARE(result, PasswordStore::Result::NotFound);
    QCOMPARE(keyringPassword(QStringLiteral("web 2")), secret);

    QCOMPARE(comboNames(agent), QStringList{"web 2"});
    QCOMPARE(ui.spinBoxPeriod->value(), 300);
    // The edit is still unsaved, and is saved under the new name.
    QTest::ignoreMessage(QtDebugMsg, "STOP session for \"web 2\"");
    QTest::ignoreMessage(QtDebugMsg, "START session for \"web 2\"");
    QVERIFY(agent.configurationWindow().profileSave());
    QCOMPARE(session->config().RequestPeriod, 300);
    QCOMPARE(store().value(QStringLiteral("NagiosServers/1/RequestPeriod")).toInt(), 300);
    QVERIFY(session->isRunning());
    VERIFY_STORE_MATCHES_SESSIONS(agent);
    // Checked last, after both the rename and the save have written the file.
    QVERIFY(!settingsFileContents().contains(secret.toUtf8()));
}

// The second row shows that a profile's present name counts as taken as well, so entering it
// unchanged is refused like any other.
void tst_ProfileCommands::renameRefusesTakenNames_data()
{
    QTest::addColumn<QString>("newName");
    QTest::newRow("another profile's name") << QStringLiteral("other");
    QTest::newRow("its own name") << QStringLiteral("mine");
}

void tst_ProfileCommands::renameRefusesTakenNames()
{
    QFETCH(QString, newName);
    writeStore(QList<ServerConfig>{loopbackProfile(QStringLiteral("mine"), false),
                                   loopbackProfile(QStringLiteral("other"), false)});
    ModalAnswerer answerer;
    Vigitray agent;
    agent.configurationWindow().showAndReadConfig();
    // Taken after the start and after the window has opened, so that anything written up to then
    // does not count as a change by the rename.
    const QByteArray before = settingsFileContents();
    agent.configurationWindow().form().actionRenameProfile->trigger();
    QPointer<RenameProfile> dialog = nameDialog();
    QVERIFY(dialog);
    enterName(dialog, newName);
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("Profile name '%1' is already exist.\n"
                                                          "Please enter another name.")
                                               .arg(newName)});
    // Once the refused dialog is gone, the one found next must be the repeated question.
    QTRY_VERIFY(!dialog);
    QVERIFY(nameDialog());
    QCOMPARE(nameDialog()->windowTitle(), QStringLiteral("Enter new name for profile 'mine'"));
    // Compared byte for byte: a refused rename must not even rewrite the file with other contents.
    QCOMPARE(settingsFileContents(), before);
    QCOMPARE(sessionNames(agent), (QStringList{"mine", "other"}));
    QCOMPARE(comboNames(agent), (QStringList{"mine", "other"}));
}

void tst_ProfileCommands::deleteStopsThePollingSessionFirst()
{
    // The profile b is the only enabled one and stands in the middle. Its deletion brings the
    // session count to 0 and shows that the two neighbours close up in order.
    writeStore(QList<ServerConfig>{loopbackProfile(QStringLiteral("a"), false), authProfile(QStringLiteral("b")),
                                   loopbackProfile(QStringLiteral("c"), false)});
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    QCOMPARE(keyringPassword(QStringLiteral("b")), secret);
    QVERIFY(agent.serverSessions().at(1)->isRunning());
    agent.configurationWindow().showAndReadConfig(QStringLiteral("b"));

    // No keeps everything.
    answerer.queue(QMessageBox::No);
    ui.actionDeleteProfile->trigger();
    QCOMPARE(answerer.texts(), QStringList{"Really delete profile 'b'? This operation can't be undone."});
    QCOMPARE(answerer.boxes().first().title, QStringLiteral("Vigitray: warning"));
    QCOMPARE(sessionNames(agent), (QStringList{"a", "b", "c"}));

    answerer.clear();
    answerer.queue(QMessageBox::Yes);
    // Emptied first, so that the names compared below can have come only from the handler.
    namesAtStop.clear();
    stopLine = QStringLiteral("STOP session for \"b\"");
    // Installed around this one command. It has to be removed before the checks below, because a
    // failing check leaves the function at once and the handler would stay active for the tests
    // that follow.
    previousHandler = qInstallMessageHandler(recordStoreAtStop);
    ui.actionDeleteProfile->trigger();
    qInstallMessageHandler(previousHandler);

    QCOMPARE(answerer.boxes().size(), 1);
    // At the stop message the file still held all three profiles. The session was therefore
    // stopped before its record was removed, not after.
    QCOMPARE(namesAtStop, (QStringList{"a", "b", "c"}));
    QCOMPARE(ServerSession::activeSessionsCount, 0);
    QCOMPARE(sessionNames(agent), (QStringList{"a", "c"}));
    QCOMPARE(storedNames(), (QStringList{"a", "c"}));
    VERIFY_STORE_MATCHES_SESSIONS(agent);
    QCOMPARE(comboNames(agent), (QStringList{"a", "c"}));
    // The form moves to the first remaining profile.
    QCOMPARE(ui.cboxProfileName->currentText(), QStringLiteral("a"));
    QCOMPARE(agent.configurationWindow().readConfigFromForm().ProfileName, QStringLiteral("a"));
    PasswordStore::Result result;
    // The password must go with the profile. A missing entry is told from a failing keyring by the
    // result.
    keyringPassword(QStringLiteral("b"), &result);
    QCOMPARE(result, PasswordStore::Result::NotFound);
}

void tst_ProfileCommands::deletingTheLastProfileAsksForANewOne()
{
    writeStore(QList<ServerConfig>{loopbackProfile(QStringLiteral("only"))});
    // No answer is queued in this test. Yes, given here, answers the question about deleting.
    ModalAnswerer answerer(QMessageBox::Yes);
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();
    // An unsaved edit, although the list of boxes below has no question about saving it: the
    // profile is about to go anyway.
    type(ui.edServerPort, QStringLiteral("10"));

    ui.actionDeleteProfile->trigger();
    QCOMPARE(answerer.texts(), (QStringList{"Really delete profile 'only'? This operation can't be undone.",
                                            "No profiles of Nagios servers found. Please add a profile."}));
    QCOMPARE(answerer.boxes().last().title, QStringLiteral("Vigitray"));
    // With no profile left, the form falls back to defaults and its commands are switched off,
    // except the one for a new profile, which is the way out of this state.
    QVERIFY(agent.serverSessions().isEmpty());
    QCOMPARE(ServerSession::activeSessionsCount, 0);
    QCOMPARE(storedNames(), QStringList());
    VERIFY_STORE_MATCHES_SESSIONS(agent);
    QCOMPARE(ui.cboxProfileName->count(), 0);
    QVERIFY(ui.edServerAddress->text().isEmpty());
    QCOMPARE(ui.edServerPort->text(), QStringLiteral("80"));
    QVERIFY(!ui.tabConfig->isEnabled());
    QVERIFY(!ui.cboxProfileName->isEnabled());
    QVERIFY(!ui.actionSaveProfile->isEnabled());
    QVERIFY(!ui.actionDeleteProfile->isEnabled());
    QVERIFY(ui.actionNewProfile->isEnabled());

    QPointer<RenameProfile> dialog = nameDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Enter new profile name"));
    enterName(dialog, QStringLiteral("fresh"));
    // Still the two boxes from the deletion, so creating the profile added no message.
    QCOMPARE(answerer.boxes().size(), 2);
    QVERIFY(ui.tabConfig->isEnabled());
    QVERIFY(ui.cboxProfileName->isEnabled());
    QVERIFY(ui.actionDeleteProfile->isEnabled());
    QCOMPARE(comboNames(agent), QStringList{"fresh"});
    QCOMPARE(storedNames(), QStringList{"fresh"});
    VERIFY_STORE_MATCHES_SESSIONS(agent);
}

void tst_ProfileCommands::setDefault_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes") << int(QMessageBox::Yes);
    QTest::newRow("No") << int(QMessageBox::No);
}

void tst_ProfileCommands::setDefault()
{
    QFETCH(int, answer);
    ServerConfig record = loopbackProfile(QStringLiteral("p"), false);
    // These values must disappear from the form with Yes and stay there with No.
    record.HostsList = QStringList{QStringLiteral("db")};
    record.UseTrayMessages = true;
    record.UseSrvUnknStat = true;
    // The second profile is there so that the test can switch away at the end and see whether the
    // program asks about saving.
    writeStore(QList<ServerConfig>{record, loopbackProfile(QStringLiteral("q"), false)});
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();
    const QByteArray before = settingsFileContents();

    answerer.queue(QMessageBox::StandardButton(answer));
    ui.actionSetDefaultSettings->trigger();
    QCOMPARE(answerer.texts(),
             QStringList{"This action will set default configuration for profile 'p'. Confirm?"});
    QCOMPARE(answerer.boxes().first().title, QStringLiteral("Vigitray: changing configuration"));
    QCOMPARE(answerer.boxes().first().icon, QMessageBox::Warning);
    // The command changes the form alone. Even with Yes, nothing reaches the file until the
    // profile is saved.
    QCOMPARE(settingsFileContents(), before);

    const ServerConfig shown = agent.configurationWindow().readConfigFromForm();
    if (answer == QMessageBox::Yes) {
        // Builds the expected result from a default profile that keeps just the name and the
        // address of the old one. The effective values are applied and the valid flag is set,
        // because the comparison covers the whole record.
        ServerConfig defaults;
        defaults.ProfileName = QStringLiteral("p");
        defaults.ServerAddress = QStringLiteral("127.0.0.1");
        defaults.applyEffectiveValues();
        defaults.ConfigValid = true;
        QCOMPARE(shown, defaults);
        QCOMPARE(ui.cboxProfileName->currentText(), QStringLiteral("p"));
    } else {
        QCOMPARE(shown.HostsList, QStringList{"db"});
        QVERIFY(shown.UseTrayMessages);
    }
    // The reset counts as an unsaved edit.
    answerer.queue(QMessageBox::No);
    QTest::keyClick(ui.cboxProfileName, Qt::Key_Down);
    // With Yes there are two boxes, the confirmation and the question about saving. With No the
    // form was never changed, so the confirmation remains the only one. The question is answered
    // with No, so the file must still be the same.
    QCOMPARE(answerer.boxes().size(), answer == QMessageBox::Yes ? 2 : 1);
    QCOMPARE(settingsFileContents(), before);
}

// OK saves two kinds of settings with different rules: the general ones are written at once, while
// the profile must pass its checks first.
void tst_ProfileCommands::okStoresGeneralSettingsEvenWhenInvalid()
{
    writeStore(QList<ServerConfig>{loopbackProfile(QStringLiteral("p"), false)});
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();
    click(ui.rbSrvcsOnLMK);
    click(ui.cbAvoidOverlapMsgs);
    ui.spinBoxGroupAbove->setValue(0);
    // Makes the profile invalid while the general settings above stay correct.
    type(ui.edServerAddress, QString());

    click(ui.btnOk);
    QCOMPARE(answerer.texts(), QStringList{"No server address of Nagios found."});
    QVERIFY(agent.configurationWindow().isVisible());
    QCOMPARE(ui.tabMain->currentIndex(), 0);
    QCOMPARE(agent.configurationWindow().focusWidget(), ui.edServerAddress);
    // The general settings have reached the file although the window refused to close. The
    // profile's address further down is still the old one.
    QCOMPARE(store().value(QStringLiteral("CommonSettings/NumMenuOnLMK")).toInt(), 2);
    QCOMPARE(store().value(QStringLiteral("CommonSettings/AvoidOverlappingMessages")).toBool(), false);
    QCOMPARE(store().value(QStringLiteral("CommonSettings/GroupAnnouncementsAbove")).toInt(), 0);
    QCOMPARE(store().value(QStringLiteral("NagiosServers/1/ServerAddress")).toString(), QStringLiteral("127.0.0.1"));

    type(ui.edServerAddress, QStringLiteral("127.0.0.3"));
    click(ui.btnOk);
    // Still the one box from the first attempt, so this time the profile was saved and the window
    // closed.
    QCOMPARE(answerer.boxes().size(), 1);
    QVERIFY(!agent.configurationWindow().isVisible());
    QCOMPARE(store().value(QStringLiteral("NagiosServers/1/ServerAddress")).toString(), QStringLiteral("127.0.0.3"));
    VERIFY_STORE_MATCHES_SESSIONS(agent);
}

void tst_ProfileCommands::savingTheLastRunningProfileDisabledWarnsInTheTray()
{
    writeStore(QList<ServerConfig>{loopbackProfile(QStringLiteral("p"))});
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    // One running session, so disabling this profile leaves none.
    QCOMPARE(ServerSession::activeSessionsCount, 1);
    agent.configurationWindow().showAndReadConfig();
    click(ui.cbProfileEnabled);
    QTest::ignoreMessage(QtDebugMsg, "No active profile configurations found.");
    ui.actionSaveProfile->trigger();
    // The warning goes to the tray and the log, and does not stop the user with a message box.
    QVERIFY(answerer.boxes().isEmpty());
    QCOMPARE(ServerSession::activeSessionsCount, 0);
    QCOMPARE(agent.trayAlerts().lastTrayMessageTitle(), QStringLiteral("Vigitray: error"));
    QCOMPARE(agent.trayAlerts().lastTrayMessageText(), QStringLiteral("No active profile configurations found."));
    QCOMPARE(store().value(QStringLiteral("NagiosServers/1/ProfileEnabled")).toBool(), false);
    VERIFY_STORE_MATCHES_SESSIONS(agent);
}

// Supplies main(). The moc file included after it is needed because a class with Q_OBJECT is
// defined in this source file and not in a header.
VIGITRAY_TEST_MAIN(tst_ProfileCommands)
#include "tst_ProfileCommands.moc"
