// The kind of server on the configuration window's Server page: choosing
// Icinga 2 shows its fields and hides Nagios's, moves a default port along,
// keeps HTTPS on and the tab order in line; saving an Icinga 2 profile writes
// its keys to the settings file and its API password to the credential store
// only (a real gnome-keyring on a private bus); a CA file that cannot be read
// or a bad Icinga Web 2 address stops the save at its field.
#include "ConfigTestHelpers.h"
#include "KeyringSandbox.h"
#include "ModalAnswerer.h"
#include "PasswordStore.h"
#include "TestMain.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QToolButton>

using namespace ConfigTest;

namespace {

// The tests work the real configuration window with keys, clicks and typed text, then compare what
// the form shows, what the settings file holds and, after a save, what the running session uses. A
// test first writes its profiles with writeStore, then creates the agent and opens the window with
// showAndReadConfig, so the stored profiles are there before anything reads them. Around each
// test, init removes the settings directory, and both init and cleanup check that no session is
// left. The keyring is started once and shared by all the tests.
const QString caFile = QStringLiteral(VIGITRAY_TESTS_DIR "/data/icinga2/ca.crt");

// Not polling: nothing listens on the API's port here.
ServerConfig icingaProfile(const QString &name)
{
    ServerConfig c = loopbackProfile(name, false);
    c.ServerType = ServerConfig::Icinga2Server;
    c.UseHTTPS = true;
    c.ServerPort = QStringLiteral("5665");
    // Called after the kind, HTTPS and the port are set, so that it works on the final fields.
    c.applyEffectiveValues();
    return c;
}

// Picks a kind of server in the list with the keyboard, as a user would.
void chooseKind(Ui::VigitrayClass &ui, int index)
{
    reveal(ui.cboxServerType);
    ui.cboxServerType->setFocus();
    // One key press moves one entry, and the index is read anew each time: from 0 to 1 takes a
    // single Down, and no key is sent if the kind is already chosen. The index must exist in the
    // list, or the loop would not end.
    while (ui.cboxServerType->currentIndex() != index)
        QTest::keyClick(ui.cboxServerType, ui.cboxServerType->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
}

// The widgets shown on their own page, whichever page is in front.
QStringList visibleOf(const QList<QWidget *> &widgets)
{
    QStringList names;
    for (QWidget *widget : widgets) {
        QWidget *page = widget;
        // Climbs until the parent is a stacked widget, which is where a tab widget keeps its
        // pages; what is left in page is the page that holds the widget.
        while (page->parentWidget() && !qobject_cast<QStackedWidget *>(page->parentWidget()))
            page = page->parentWidget();
        // Asks whether the widget would show if its page did. A plain isVisible() would be false
        // for everything on a page that is not in front.
        if (widget->isVisibleTo(page))
            names.append(widget->objectName());
    }
    return names;
}

// The order matters: visibleOf keeps it, and the results are compared as ordered lists. A widget
// added here must go into icingaWidgets or nagiosWidgets at the matching place.
QList<QWidget *> kindWidgets(Ui::VigitrayClass &ui)
{
    return {ui.lbCaCertificate, ui.edCaCertificate, ui.tbBrowseCaCertificate, ui.lbIcingaWebUrl, ui.edIcingaWebUrl,
            ui.cbExecDir, ui.edExecDir, ui.cbHostsRequest, ui.edHostsRequest, ui.cbServicesRequest,
            ui.edServicesRequest, ui.lbDataSource, ui.cboxDataSource, ui.rbExpertRegExpConfig};
}

const QStringList icingaWidgets{"lbCaCertificate", "edCaCertificate", "tbBrowseCaCertificate", "lbIcingaWebUrl",
                                "edIcingaWebUrl"};
// Together with icingaWidgets this covers all of kindWidgets, with no name in both, so one
// comparison proves that the right fields show and that the other kind's are hidden.
const QStringList nagiosWidgets{"cbExecDir",         "edExecDir",    "cbHostsRequest", "edHostsRequest",
                                "cbServicesRequest", "edServicesRequest", "lbDataSource", "cboxDataSource",
                                "rbExpertRegExpConfig"};

// Looks only at the first profile in the settings file, so a test with several profiles must write
// the one it asks about first. A key that is not there gives an invalid QVariant, which tells an
// absent value from an empty one.
QVariant storedValue(const QString &key)
{
    QSettings s = store();
    s.beginReadArray(SettingsStore::serversArray);
    s.setArrayIndex(0);
    const QVariant value = s.value(key);
    s.endArray();
    return value;
}

} // namespace

// Lets a ServerConfig be a column of test data. The macro has to stand outside the unnamed
// namespace and before the first addColumn or QFETCH of that type.
Q_DECLARE_METATYPE(ServerConfig)

class tst_IcingaServerPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void choosingTheKindSwitchesFieldsAndPort_data();
    void choosingTheKindSwitchesFieldsAndPort();
    void newProfileStartsAsNagiosAndResetKeepsTheKind();
    void tabOrder_data();
    void tabOrder();
    void browsingForTheCaFile();
    void savingAnIcingaProfile();
    void badIcingaFieldsBlockTheSave_data();
    void badIcingaFieldsBlockTheSave();

private:
    // Lives as long as the test object. init clears the settings directory but does not restart
    // this.
    KeyringSandbox keyring;
};

void tst_IcingaServerPage::initTestCase()
{
    QString error;
    // The keyring must be up before the first test uses PasswordStore; if it does not start, Qt
    // Test runs none of the tests.
    QVERIFY2(keyring.start(&error), qPrintable(error));
    PasswordStore::setTimeoutMs(5000);
}

void tst_IcingaServerPage::init()
{
    PasswordStore::resetAvailability();
    // Takes away the whole directory and not just the file, so no profile of an earlier test is
    // read again. A directory that does not exist yet is no error.
    QDir(QFileInfo(TestSupport::settingsFilePath()).path()).removeRecursively();
    QCOMPARE(ServerSession::activeSessionsCount, 0);
}

void tst_IcingaServerPage::cleanup()
{
    closeNameDialogs();
    // The agent is a local of each test and is gone by now, also when a check failed and the test
    // returned early, so its sessions must have gone with it.
    QCOMPARE(ServerSession::activeSessionsCount, 0);
}

void tst_IcingaServerPage::cleanupTestCase()
{
    keyring.stop();
}

void tst_IcingaServerPage::choosingTheKindSwitchesFieldsAndPort_data()
{
    QTest::addColumn<ServerConfig>("stored");
    // The index in the list of kinds: 0 is Nagios, 1 is Icinga 2.
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("port");
    // True in every row: choosing Icinga 2 switches HTTPS on, and going back to Nagios does not
    // switch it off.
    QTest::addColumn<bool>("https");

    ServerConfig nagios = loopbackProfile(QStringLiteral("switched"), false);
    nagios.ServerPort = QStringLiteral("80");
    QTest::newRow("Nagios on its default port to Icinga 2") << nagios << 1 << "5665" << true;
    ServerConfig nagiosHttps = nagios;
    nagiosHttps.UseHTTPS = true;
    nagiosHttps.ServerPort = QStringLiteral("443");
    QTest::newRow("Nagios on the HTTPS default to Icinga 2") << nagiosHttps << 1 << "5665" << true;
    ServerConfig nagiosOwnPort = nagios;
    nagiosOwnPort.ServerPort = QStringLiteral("8080");
    // 8080 is not a default port, so it stays, although HTTPS is switched on by the same choice.
    QTest::newRow("Nagios on a port of its own keeps it") << nagiosOwnPort << 1 << "8080" << true;
    ServerConfig icinga = icingaProfile(QStringLiteral("switched"));
    // Gives the profile a CA to lose, for the check that a switch to Nagios drops it.
    icinga.CACertificate = caFile;
    // The port becomes 443 and not 80, because HTTPS stays on and the default follows it.
    QTest::newRow("Icinga 2 on its default port to Nagios, still HTTPS") << icinga << 0 << "443" << true;
    ServerConfig icingaOwnPort = icinga;
    icingaOwnPort.ServerPort = QStringLiteral("6443");
    QTest::newRow("Icinga 2 on a port of its own keeps it") << icingaOwnPort << 0 << "6443" << true;
}

void tst_IcingaServerPage::choosingTheKindSwitchesFieldsAndPort()
{
    QFETCH(ServerConfig, stored);
    QFETCH(int, chosen);
    QFETCH(QString, port);
    QFETCH(bool, https);
    // The second profile gives the Down key below somewhere to go; its name also sorts after
    // "switched".
    writeStore(QList<ServerConfig>{stored, loopbackProfile(QStringLiteral("zzz other"))});
    // The question about saving is answered with No, so the file must still hold the old kind at
    // the end.
    ModalAnswerer answerer(QMessageBox::No);
    Vigitray agent;
    ConfigurationWindow &window = agent.configurationWindow();
    Ui::VigitrayClass &ui = window.form();
    window.showAndReadConfig();
    const bool startsIcinga = stored.isIcinga2();
    QCOMPARE(ui.cboxServerType->currentIndex(), startsIcinga ? 1 : 0);
    QCOMPARE(ui.cboxServerType->currentText(), startsIcinga ? QStringLiteral("Icinga 2") : QStringLiteral("Nagios"));
    QCOMPARE(visibleOf(kindWidgets(ui)), startsIcinga ? icingaWidgets : nagiosWidgets);
    // With Icinga 2 the HTTPS box is locked, since its API is served over HTTPS only.
    QCOMPARE(ui.cbUseHttps->isEnabled(), !startsIcinga);

    chooseKind(ui, chosen);
    const bool icinga = chosen == 1;
    QCOMPARE(visibleOf(kindWidgets(ui)), icinga ? icingaWidgets : nagiosWidgets);
    QCOMPARE(ui.edServerPort->text(), port);
    QCOMPARE(ui.cbUseHttps->isChecked(), https);
    QCOMPARE(ui.cbUseHttps->isEnabled(), !icinga);
    // Icinga 2 tells soft states whatever the Nagios data source says.
    QCOMPARE(ui.cbHardStatesOnly->isEnabled(), icinga || stored.DataSource != ServerConfig::PagesSource);
    // Reads the form as it stands, before any save, so it sees the kind just chosen.
    const ServerConfig read = window.readConfigFromForm();
    QCOMPARE(read.ServerType, icinga ? ServerConfig::Icinga2Server : ServerConfig::NagiosServer);
    QCOMPARE(read.ServerPort, port);
    // A Nagios profile made of an Icinga 2 one does not keep its CA unseen.
    QCOMPARE(read.CACertificate, icinga ? stored.CACertificate : QString());

    // The change of kind is an edit: leaving the profile asks to save it.
    QVERIFY(answerer.boxes().isEmpty());
    QTest::keyClick(ui.cboxProfileName, Qt::Key_Down);
    QCOMPARE(answerer.texts(), QStringList{"Configuration of profile 'switched' was changed. Save changes?"});
    // The form now shows the other profile, a Nagios one, so its fields and the HTTPS box must
    // follow whatever was chosen before.
    QCOMPARE(ui.cboxServerType->currentIndex(), 0);
    QCOMPARE(visibleOf(kindWidgets(ui)), nagiosWidgets);
    QVERIFY(ui.cbUseHttps->isEnabled());
    QCOMPARE(storedValue(QStringLiteral("ServerType")).toString(), ServerConfig::serverTypeName(stored.ServerType));
}

void tst_IcingaServerPage::newProfileStartsAsNagiosAndResetKeepsTheKind()
{
    // Port, CA file and web address all differ from the defaults, so the reset has something to
    // change in each.
    ServerConfig stored = icingaProfile(QStringLiteral("Icinga"));
    stored.ServerPort = QStringLiteral("6443");
    stored.CACertificate = caFile;
    stored.IcingaWebUrl = QStringLiteral("https://127.0.0.1/icingaweb2");
    writeStore(QList<ServerConfig>{stored});
    ModalAnswerer answerer(QMessageBox::Yes);
    Vigitray agent;
    ConfigurationWindow &window = agent.configurationWindow();
    Ui::VigitrayClass &ui = window.form();
    window.showAndReadConfig();
    QCOMPARE(ui.edCaCertificate->text(), caFile);

    // Reset to the defaults: still an Icinga 2 profile, on the API's port.
    ui.actionSetDefaultSettings->trigger();
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(ui.cboxServerType->currentIndex(), 1);
    QCOMPARE(ui.edServerPort->text(), QStringLiteral("5665"));
    QVERIFY(ui.cbUseHttps->isChecked());
    QVERIFY(ui.edCaCertificate->text().isEmpty());
    QVERIFY(ui.edIcingaWebUrl->text().isEmpty());
    // Asked of the window and not of the page, as visibleOf does, so this also needs the Server
    // page to be in front.
    QVERIFY(ui.edIcingaWebUrl->isVisibleTo(&window));

    // A profile made in the window is a Nagios one; the reset is saved first.
    ui.actionNewProfile->trigger();
    // The pointer turns null when the dialog is deleted; waiting for that below tells that the
    // name was accepted and the dialog is gone.
    QPointer<RenameProfile> dialog = nameDialog();
    QVERIFY(dialog);
    enterName(dialog, QStringLiteral("Fresh"));
    QTRY_VERIFY(!dialog);
    QCOMPARE(ui.cboxProfileName->currentText(), QStringLiteral("Fresh"));
    QCOMPARE(ui.cboxServerType->currentIndex(), 0);
    // Port 80 without HTTPS: nothing is carried over from the Icinga 2 profile that filled the
    // form a moment ago.
    QCOMPARE(ui.edServerPort->text(), QStringLiteral("80"));
    QVERIFY(!ui.cbUseHttps->isChecked());
    QVERIFY(ui.cbUseHttps->isEnabled());
    QCOMPARE(visibleOf(kindWidgets(ui)), nagiosWidgets);
    // The file held 6443 at first, so 5665 can only come from the reset.
    QCOMPARE(storedValue(QStringLiteral("HTTPSPort")).toString(), QStringLiteral("5665"));
    QCOMPARE(storedValue(QStringLiteral("ServerType")).toString(), QStringLiteral("icinga2"));
}

void tst_IcingaServerPage::tabOrder_data()
{
    QTest::addColumn<bool>("icinga");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("Nagios") << false
                            << QStringList{"cboxServerType", "edServerAddress", "edServerPort", "spinBoxPeriod",
                                           "cbUseHttps", "cbAutoClose", "cbExecDir", "cbHostsRequest",
                                           "cbServicesRequest", "cboxDataSource", "cbUseHTTPAuth", "edLogin",
                                           "edPassword"};
    // cbUseHttps is missing from this list because the box is disabled for Icinga 2, and Tab
    // passes over disabled widgets.
    QTest::newRow("Icinga 2") << true
                              << QStringList{"cboxServerType", "edServerAddress", "edServerPort", "spinBoxPeriod",
                                             "edCaCertificate", "tbBrowseCaCertificate", "edIcingaWebUrl",
                                             "cbAutoClose", "cbUseHTTPAuth", "edLogin", "edPassword"};
}

void tst_IcingaServerPage::tabOrder()
{
    QFETCH(bool, icinga);
    QFETCH(QStringList, order);
    ServerConfig stored = icinga ? icingaProfile(QStringLiteral("Lab")) : loopbackProfile(QStringLiteral("Lab"));
    stored.UseHTTPAuth = true;
    stored.Login = QStringLiteral("vigitray");
    stored.Password = QStringLiteral("secret");
    writeStore(QList<ServerConfig>{stored});
    ModalAnswerer answerer;
    Vigitray agent;
    ConfigurationWindow &window = agent.configurationWindow();
    window.showAndReadConfig();
    window.activateWindow();
    // A widget gets the keyboard focus only in the active window, so the walk cannot begin before
    // this.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // From the kind of server, Tab walks down the page.
    window.form().cboxServerType->setFocus();
    QStringList walked{window.focusWidget()->objectName()};
    // The starting widget is already in the list, so 13 names take 12 Tabs and 11 names take 10.
    // Counting the steps, instead of waiting for the last name, ends the walk even if the order is
    // wrong and leaves a full list to compare.
    while (walked.size() < order.size()) {
        QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
        QWidget *focused = window.focusWidget();
        // A spin box takes the focus in its text field.
        if (focused->parentWidget() && qobject_cast<QAbstractSpinBox *>(focused->parentWidget()))
            focused = focused->parentWidget();
        walked.append(focused->objectName());
    }
    QCOMPARE(walked, order);
}

void tst_IcingaServerPage::browsingForTheCaFile()
{
    // The second profile is there to be moved to at the end, which brings up the question about
    // saving.
    writeStore(QList<ServerConfig>{icingaProfile(QStringLiteral("Icinga")), loopbackProfile(QStringLiteral("other"))});
    ModalAnswerer answerer(QMessageBox::No);
    Vigitray agent;
    ConfigurationWindow &window = agent.configurationWindow();
    Ui::VigitrayClass &ui = window.form();
    window.showAndReadConfig();

    // "..." opens a file dialog; the file chosen there fills the field.
    QString title;
    // Set at the very end of the callback. A failed check inside it only leaves the callback, not
    // the test, so the wait for this flag is what makes the test fail.
    bool answered = false;
    // Set up before the click, because a modal dialog runs its own event loop and the click may
    // not return until it closes; the timer then fires inside that loop.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(TestSupport::visibleTopLevel<QFileDialog>());
        QFileDialog *dialog = TestSupport::visibleTopLevel<QFileDialog>();
        // Copied while the dialog exists, and compared after it has closed.
        title = dialog->windowTitle();
        // The cast in the next statement is needed because accept() is protected in QFileDialog
        // and public in QDialog. It is virtual, so the file dialog's own version still runs.
        dialog->selectFile(caFile);
        // As the dialog's Open button does.
        static_cast<QDialog *>(dialog)->accept();
        answered = true;
    });
    click(ui.tbBrowseCaCertificate);
    QTRY_VERIFY(answered);
    QCOMPARE(title, QStringLiteral("Vigitray: CA certificate file"));
    QCOMPARE(ui.edCaCertificate->text(), caFile);
    QCOMPARE(window.readConfigFromForm().CACertificate, caFile);

    // A file chosen is an edit.
    QTest::keyClick(ui.cboxProfileName, Qt::Key_Down);
    QCOMPARE(answerer.texts(), QStringList{"Configuration of profile 'Icinga' was changed. Save changes?"});
}

void tst_IcingaServerPage::savingAnIcingaProfile()
{
    ServerConfig lab = loopbackProfile(QStringLiteral("Lab"));
    // A default port, so that choosing Icinga 2 moves it: the test types no port and still expects
    // 5665 in the file.
    lab.ServerPort = QStringLiteral("80");
    writeStore(QList<ServerConfig>{lab});
    ModalAnswerer answerer;
    Vigitray agent;
    ConfigurationWindow &window = agent.configurationWindow();
    Ui::VigitrayClass &ui = window.form();
    window.showAndReadConfig();

    // The kind comes first, since the CA and web address fields are hidden while the profile is a
    // Nagios one.
    chooseKind(ui, 1);
    type(ui.edServerAddress, QStringLiteral("127.0.0.1"));
    type(ui.edCaCertificate, caFile);
    type(ui.edIcingaWebUrl, QStringLiteral("https://127.0.0.1/icingaweb2"));
    click(ui.cbUseHTTPAuth);
    type(ui.edLogin, QStringLiteral("vigitray"));
    const QString apiPassword = QStringLiteral("Icinga API pw");
    type(ui.edPassword, apiPassword);
    ui.actionSaveProfile->trigger();
    // Any box would mean that the save was stopped or had something to ask; its text becomes the
    // failure message.
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.texts().join(QLatin1Char('\n'))));

    QCOMPARE(storedValue(QStringLiteral("ServerType")).toString(), QStringLiteral("icinga2"));
    QCOMPARE(storedValue(QStringLiteral("HTTPSPort")).toString(), QStringLiteral("5665"));
    QCOMPARE(storedValue(QStringLiteral("UseHTTPS")).toBool(), true);
    QCOMPARE(storedValue(QStringLiteral("CACertificate")).toString(), caFile);
    QCOMPARE(storedValue(QStringLiteral("IcingaWebUrl")).toString(), QStringLiteral("https://127.0.0.1/icingaweb2"));
    QCOMPARE(storedValue(QStringLiteral("Login")).toString(), QStringLiteral("vigitray"));
    // The key must be absent altogether, not just empty.
    QVERIFY(!storedValue(QStringLiteral("Password")).isValid());
    QFile file(TestSupport::settingsFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Searches the raw bytes of the whole file, so the password would be found under any other key
    // too.
    QVERIFY(!file.readAll().contains(apiPassword.toUtf8()));
    QString inKeyring;
    // The entry is looked up by the profile's name, and the password comes back through the
    // pointer.
    QCOMPARE(PasswordStore::readPassword(QStringLiteral("Lab"), &inKeyring), PasswordStore::Result::Ok);
    QCOMPARE(inKeyring, apiPassword);

    // The save must also reach the session that is running, which holds the password in memory
    // although the settings file does not.
    const ServerConfig &session = agent.serverSessions().first()->config();
    QVERIFY(session.isIcinga2());
    QCOMPARE(session.CACertificate, caFile);
    QCOMPARE(session.Password, apiPassword);
    VERIFY_STORE_MATCHES_SESSIONS(agent);

    // Shown again as saved.
    window.hide();
    // Opening the window again fills the form anew, the password included, which the settings file
    // alone could not supply.
    window.showAndReadConfig();
    QCOMPARE(ui.cboxServerType->currentText(), QStringLiteral("Icinga 2"));
    QCOMPARE(ui.edIcingaWebUrl->text(), QStringLiteral("https://127.0.0.1/icingaweb2"));
    QCOMPARE(ui.edPassword->text(), apiPassword);
}

void tst_IcingaServerPage::badIcingaFieldsBlockTheSave_data()
{
    // The object name of the line edit to type into, which is how the test finds it.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such CA file") << "edCaCertificate" << "/nonexistent/ca.crt"
                                     << "The CA certificate file cannot be read or holds no PEM certificate.";
    // This file exists and can be read, so it is refused for its content; the row above fails
    // because there is no file. Both give the same message.
    QTest::newRow("a CA file without a certificate")
        << "edCaCertificate" << QStringLiteral(VIGITRAY_TESTS_DIR "/data/icinga2/hosts-problems.json")
        << "The CA certificate file cannot be read or holds no PEM certificate.";
    QTest::newRow("Icinga Web 2 without a scheme") << "edIcingaWebUrl" << "monitor.example.org/icingaweb2"
                                                   << "The address of Icinga Web 2 must be an http or https address.";
    QTest::newRow("Icinga Web 2 over ftp") << "edIcingaWebUrl" << "ftp://monitor.example.org/"
                                           << "The address of Icinga Web 2 must be an http or https address.";
    QTest::newRow("no address") << "edServerAddress" << QString() << "No address of the Icinga 2 server found.";
    // The highest TCP port is 65535.
    QTest::newRow("port out of range") << "edServerPort" << "70000" << "Invalid port number of the Icinga 2 server.";
}

void tst_IcingaServerPage::badIcingaFieldsBlockTheSave()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // The stored profile is in order, so the one field changed by the row is the only cause for a
    // message, and exactly one is expected.
    writeStore(QList<ServerConfig>{icingaProfile(QStringLiteral("Icinga"))});
    ModalAnswerer answerer;
    Vigitray agent;
    ConfigurationWindow &window = agent.configurationWindow();
    Ui::VigitrayClass &ui = window.form();
    window.showAndReadConfig();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    auto *edit = window.findChild<QLineEdit *>(field);
    // findChild gives null for a wrong name or another widget type, so a mistyped row fails here
    // and not inside type().
    QVERIFY(edit);
    type(edit, typed);
    // Left on another page, as a user may be.
    ui.tabConfig->setCurrentWidget(ui.tabConfigServices);
    ui.btnOk->click();
    QCOMPARE(answerer.texts(), QStringList{message});
    QCOMPARE(answerer.boxes().first().title, QStringLiteral("Vigitray: configuration error"));
    QVERIFY(window.isVisible());
    // The refused save must bring the Server page back to the front and put the focus in the field
    // at fault, from whichever page OK was pressed.
    QCOMPARE(ui.tabConfig->currentWidget(), ui.tabConfigServer);
    QCOMPARE(window.focusWidget(), edit);
    // Nothing was written.
    QCOMPARE(storedValue(QStringLiteral("CACertificate")).toString(), QString());
    QCOMPARE(storedValue(QStringLiteral("IcingaWebUrl")).toString(), QString());
    // These three still hold what writeStore put there, so the refused text did not reach the
    // file.
    QCOMPARE(storedValue(QStringLiteral("ServerAddress")).toString(), QStringLiteral("127.0.0.1"));
}

VIGITRAY_TEST_MAIN(tst_IcingaServerPage)
#include "tst_IcingaServerPage.moc"
