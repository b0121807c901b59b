// Passwords in a real Secret Service (gnome-keyring on a private bus): they go
// to the credential store, follow renames and deletions, and never reach the
// settings file, not even when the store is gone.
#include "FakeHttpServer.h"
#include "KeyringSandbox.h"
#include "ModalAnswerer.h"
#include "PasswordStore.h"
#include "ServerSession.h"
#include "TestMain.h"
#include "Vigitray.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>

namespace {

// Drives the password store and the whole Vigitray object against a private keyring, and compares
// two sides: what the store returns and what bytes the settings file holds. The helpers write a
// profile, read the raw file and look up an account. Before each test init() removes the settings
// directory and resets the store's availability, so a test writes its own profile first. One
// keyring serves all tests and nothing here empties it in between, hence the different account
// names. Slot order matters, because the last test kills the keyring daemon.
const QString secret = QStringLiteral("Zq8-secret-pw");

// Format and names must lead to the same file as TestSupport::settingsFilePath(), or the raw
// checks would look at another file than the one written here. Returning by value relies on copy
// elision, since a QSettings can't be copied.
QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morrowick"),
                     QStringLiteral("Vigitray"));
}

// Reads bytes instead of keys, so a password is found wherever it was written. A file that can't
// be opened gives an empty array, which contains no password either.
QByteArray settingsFileContents()
{
    QFile file(TestSupport::settingsFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// One disabled profile with authentication, optionally with a clear password
// as earlier versions wrote it.
void writeAuthProfile(const QString &name, const QString &clearPassword)
{
    // The destructor writes pending changes at the end of the function, so the file is complete
    // before the caller reads it or starts the program.
    QSettings s = store();
    s.beginGroup(QStringLiteral("CommonSettings"));
    s.setValue(QStringLiteral("DisableLocalization"), true);
    s.setValue(QStringLiteral("DisableAutoUpdate"), true);
    s.endGroup();
    s.beginWriteArray(QStringLiteral("NagiosServers"), 1);
    // The index counts from 0 but the stored keys count from 1: index 0 becomes
    // "NagiosServers/1/...", the path the tests use.
    s.setArrayIndex(0);
    s.setValue(QStringLiteral("ProfileName"), name);
    s.setValue(QStringLiteral("ProfileEnabled"), false);
    s.setValue(QStringLiteral("ServerAddress"), QStringLiteral("127.0.0.1"));
    s.setValue(QStringLiteral("HTTPPort"), QStringLiteral("9"));
    s.setValue(QStringLiteral("UseHTTPAuth"), true);
    s.setValue(QStringLiteral("Login"), QStringLiteral("nagiosadmin"));
    // Without a password the key is left out altogether, not written empty.
    if (!clearPassword.isEmpty())
        s.setValue(QStringLiteral("Password"), clearPassword);
    s.endArray();
}

// Each failure gives a null string. Pass result where the reason matters, for instance to tell
// NotFound from Unavailable.
QString storedPassword(const QString &account, PasswordStore::Result *result = nullptr)
{
    QString password;
    const PasswordStore::Result r = PasswordStore::readPassword(account, &password);
    if (result)
        *result = r;
    return r == PasswordStore::Result::Ok ? password : QString();
}

} // namespace

class tst_Passwords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void storeRoundTrip();
    void clearPasswordFromAnOlderFileMovesToTheStore();
    void savingPutsThePasswordInTheStoreOnly();
    void renameMovesAndDeleteRemoves();
    void hungServiceIsBoundedByTheTimeout();
    // Last: it takes the service away in the middle of a run.
    void withoutAServiceNothingIsWrittenInTheClear();

private:
    KeyringSandbox keyring;
};

void tst_Passwords::initTestCase()
{
    QString error;
    // A failure here makes Qt Test skip all test functions, so none of them runs without a
    // keyring.
    QVERIFY2(keyring.start(&error), qPrintable(error));
    PasswordStore::setTimeoutMs(3000);
}

void tst_Passwords::init()
{
    // The store remembers a failure: the timeout test leaves it unavailable, and the next test
    // needs its first write to succeed.
    PasswordStore::resetAvailability();
    QDir(QFileInfo(TestSupport::settingsFilePath()).path()).removeRecursively();
}

void tst_Passwords::cleanupTestCase()
{
    keyring.stop();
}

void tst_Passwords::storeRoundTrip()
{
    PasswordStore::Result result;
    QCOMPARE(PasswordStore::writePassword(QStringLiteral("round"), secret), PasswordStore::Result::Ok);
    QCOMPARE(storedPassword(QStringLiteral("round")), secret);
    QCOMPARE(PasswordStore::movePassword(QStringLiteral("round"), QStringLiteral("trip")), PasswordStore::Result::Ok);
    storedPassword(QStringLiteral("round"), &result);
    QCOMPARE(result, PasswordStore::Result::NotFound);
    QCOMPARE(storedPassword(QStringLiteral("trip")), secret);
    // An empty password removes the entry.
    QCOMPARE(PasswordStore::writePassword(QStringLiteral("trip"), QString()), PasswordStore::Result::Ok);
    storedPassword(QStringLiteral("trip"), &result);
    QCOMPARE(result, PasswordStore::Result::NotFound);
    // Deleting an account that doesn't exist counts as success.
    QCOMPARE(PasswordStore::deletePassword(QStringLiteral("never-there")), PasswordStore::Result::Ok);
}

void tst_Passwords::clearPasswordFromAnOlderFileMovesToTheStore()
{
    writeAuthProfile(QStringLiteral("legacy"), secret);
    // Proves that the clear password really is in the file first; otherwise its absence later
    // would show nothing.
    QVERIFY(settingsFileContents().contains(secret.toUtf8()));
    // Must exist before the agent, so that boxes raised while the agent is constructed are
    // recorded too.
    ModalAnswerer answerer;
    Vigitray agent;
    QVERIFY(answerer.boxes().isEmpty());
    QCOMPARE(agent.serverSessions().first()->config().Password, secret);
    QCOMPARE(storedPassword(QStringLiteral("legacy")), secret);
    QVERIFY(!settingsFileContents().contains(secret.toUtf8()));
    // The check above looks for the value, this one for the key: even an empty Password entry
    // would fail.
    QVERIFY(!store().contains(QStringLiteral("NagiosServers/1/Password")));
}

void tst_Passwords::savingPutsThePasswordInTheStoreOnly()
{
    writeAuthProfile(QStringLiteral("web"), QString());
    ModalAnswerer answerer;
    Vigitray agent;
    agent.configurationWindow().showAndReadConfig(QStringLiteral("web"));
    agent.configurationWindow().form().edPassword->clear();
    // Typed as key events, so the field sees the same input as from a user.
    QTest::keyClicks(agent.configurationWindow().form().edPassword, secret);
    QVERIFY(agent.configurationWindow().profileSave());
    QVERIFY(answerer.boxes().isEmpty());
    QCOMPARE(storedPassword(QStringLiteral("web")), secret);
    QVERIFY(!settingsFileContents().contains(secret.toUtf8()));
    // The login must survive the save. This also shows that the file has content, so the missing
    // password above isn't just due to an empty file.
    QCOMPARE(store().value(QStringLiteral("NagiosServers/1/Login")).toString(), QStringLiteral("nagiosadmin"));
}

void tst_Passwords::renameMovesAndDeleteRemoves()
{
    writeAuthProfile(QStringLiteral("before"), secret);
    ModalAnswerer answerer(QMessageBox::Yes);
    Vigitray agent;
    agent.configurationWindow().showAndReadConfig(QStringLiteral("before"));
    // The constructor has already moved the clear password to the account "before", so there is an
    // entry to rename. Session, settings file and store must then all agree on "after".
    agent.configurationWindow().profileRenamed(QStringLiteral("after"));
    QCOMPARE(agent.serverSessions().first()->config().ProfileName, QStringLiteral("after"));
    QCOMPARE(store().value(QStringLiteral("NagiosServers/1/ProfileName")).toString(), QStringLiteral("after"));
    PasswordStore::Result result;
    storedPassword(QStringLiteral("before"), &result);
    QCOMPARE(result, PasswordStore::Result::NotFound);
    QCOMPARE(storedPassword(QStringLiteral("after")), secret);

    agent.configurationWindow().form().actionDeleteProfile->trigger();
    QVERIFY(agent.serverSessions().isEmpty());
    storedPassword(QStringLiteral("after"), &result);
    QCOMPARE(result, PasswordStore::Result::NotFound);
    QVERIFY(!settingsFileContents().contains(secret.toUtf8()));
}

void tst_Passwords::hungServiceIsBoundedByTheTimeout()
{
    // Stored while the service still answers, so a failed read below can't simply mean a missing
    // entry.
    QCOMPARE(PasswordStore::writePassword(QStringLiteral("hung"), secret), PasswordStore::Result::Ok);
    keyring.suspendKeyring();
    QElapsedTimer clock;
    clock.start();
    PasswordStore::Result result;
    storedPassword(QStringLiteral("hung"), &result);
    const qint64 waited = clock.elapsed();
    // Resumed before the first check, because a failing QCOMPARE leaves the function at once and
    // would leave the daemon suspended for the next test.
    keyring.resumeKeyring();
    QCOMPARE(result, PasswordStore::Result::Unavailable);
    // Once the store failed, further reads give up at once.
    QVERIFY(!PasswordStore::isAvailable());
    // The daemon runs again by now, yet the answer stays Unavailable: the remembered failure
    // decides until resetAvailability().
    storedPassword(QStringLiteral("hung"), &result);
    QCOMPARE(result, PasswordStore::Result::Unavailable);
    // Twenty times the configured 3000 ms, so a slow machine passes and only a wait without a real
    // bound fails.
    QVERIFY2(waited < 60000, "a hung credential store must not block for ever");
}

void tst_Passwords::withoutAServiceNothingIsWrittenInTheClear()
{
    // A profile that polls a loopback server while the credential store dies.
    FakeHttpServer nagios;
    // Every request gets the same empty result list, so polling goes on without service problems
    // to report.
    nagios.setHandler([](const FakeHttpServer::Request &) {
        return FakeHttpServer::Response::page("<html>\n<div class='itemTotalsTitle'>Results 1 - 0 of 0 Matching Services</div>\n</html>\n");
    });
    QVERIFY(nagios.listenLocal());
    writeAuthProfile(QStringLiteral("offline"), QString());
    {
        // The inner block destroys the settings object, and so writes the file, before the agent
        // reads it.
        QSettings s = store();
        s.setValue(QStringLiteral("NagiosServers/1/ProfileEnabled"), true);
        s.setValue(QStringLiteral("NagiosServers/1/HTTPPort"), QString::number(nagios.port()));
        s.setValue(QStringLiteral("NagiosServers/1/RequestPeriod"), 1);
    }
    QCOMPARE(PasswordStore::writePassword(QStringLiteral("offline"), QStringLiteral("first")),
             PasswordStore::Result::Ok);
    {
        // The agent is destroyed at the end of this block, so the final checks also cover what it
        // writes while closing.
        ModalAnswerer answerer;
        Vigitray agent;
        QVERIFY(answerer.boxes().isEmpty());
        ServerSession *session = agent.serverSessions().first();
        QVERIFY(session->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(nagios.requestCount() >= 2, 20000);

        // The keyring daemon dies; the bus stays (losing the session bus ends
        // every client of the desktop session, this one included).
        keyring.killKeyring();

        agent.configurationWindow().showAndReadConfig(QStringLiteral("offline"));
        agent.configurationWindow().form().edPassword->clear();
        QTest::keyClicks(agent.configurationWindow().form().edPassword, secret);
        QVERIFY(agent.configurationWindow().profileSave());
        // Told clearly, once.
        QCOMPARE(answerer.boxes().size(), 1);
        QCOMPARE(answerer.boxes().first().title, QStringLiteral("Vigitray: warning"));
        QVERIFY(answerer.boxes().first().text.startsWith(QStringLiteral("Passwords can't be kept")));
        // The password is kept for this run, and polling goes on with it.
        session = agent.serverSessions().first();
        QCOMPARE(session->config().Password, secret);
        QVERIFY(session->isRunning());
        // Counted after the save. Two more requests are awaited because the first may still have
        // been under way with the old password.
        const int before = nagios.requestCount();
        QTRY_VERIFY_WITH_TIMEOUT(nagios.requestCount() >= before + 2, 20000);
        const QByteArray expected = "Basic " + QByteArray("nagiosadmin:" + secret.toUtf8()).toBase64();
        QCOMPARE(nagios.requests().last().headers.value("authorization"), expected);

        agent.configurationWindow().profileRenamed(QStringLiteral("offline2"));
        // Still one box: the rename meets the same dead store but must not warn again.
        QCOMPARE(answerer.boxes().size(), 1);
    }
    // Nothing was written in the clear.
    QVERIFY(!settingsFileContents().contains(secret.toUtf8()));
    QVERIFY(!store().contains(QStringLiteral("NagiosServers/1/Password")));
}

VIGITRAY_TEST_MAIN(tst_Passwords)
#include "tst_Passwords.moc"
