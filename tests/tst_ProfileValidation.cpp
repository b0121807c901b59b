// The checks a profile passes before it is saved from the form and when it is
// read from the store. This process runs with Qt's certificate-only TLS
// backend, as on a machine without the TLS library, so that HTTPS is refused.
#include "ConfigTestHelpers.h"
#include "KeyringSandbox.h"
#include "ModalAnswerer.h"
#include "ProfileChecks.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QSslSocket>

using namespace ConfigTest;

namespace {

// Used to prove that a refused save leaves the file exactly as it was. If the file cannot be
// opened the result is empty, so two failed reads would compare as equal.
QByteArray settingsFileContents()
{
    QFile file(TestSupport::settingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using FormAction = std::function<void(Ui::VigitrayClass &)>;
using RecordChange = std::function<void(ServerConfig &)>;

// The store of every form test: a disabled profile without a name (the only
// way to an empty profile name in the list; being first, it is what an empty
// name shows), then the profile the tests edit.
void writeFormStore()
{
    // The unnamed profile gets index 0 and p gets index 1, which is why the test looks for the
    // session of p at position 1.
    writeStore(QList<ServerConfig>{loopbackProfile(QString(), false), loopbackProfile(QStringLiteral("p"))});
}

} // namespace

// Qt Test carries column values by meta type, so both function types must be declared before they
// can appear in a table. The macro works only outside any namespace.
Q_DECLARE_METATYPE(FormAction)
Q_DECLARE_METATYPE(RecordChange)

class tst_ProfileValidation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void invalidFormIsNotSaved_data();
    void invalidFormIsNotSaved();
    void ports_data();
    void ports();
    void validFormsPass_data();
    void validFormsPass();

    void loadTimeCheck_data();
    void loadTimeCheck();
    void invalidPatternsOnlyWarnAtStartup();
};

void tst_ProfileValidation::initTestCase()
{
    KeyringSandbox::useDeadBus();
    // Checked first, so that a Qt without this backend gives a clear message and not a series of
    // puzzling failures in the HTTPS rows.
    QVERIFY2(QSslSocket::availableBackends().contains(QStringLiteral("cert-only")),
             "Qt's certificate-only TLS backend is needed to stand for a missing TLS library");
    // Qt accepts the choice of a backend only before TLS is first used in the process, so this
    // must stay ahead of everything that touches QSslSocket. It cannot be taken back afterwards,
    // and so holds for all tests here.
    QVERIFY(QSslSocket::setActiveBackend(QStringLiteral("cert-only")));
    // The rows about HTTPS rest on this: with TLS support present they would pass the check and
    // fail the test.
    QVERIFY(!QSslSocket::supportsSsl());
}

void tst_ProfileValidation::init()
{
    // Deletes everything in the directory of the settings file, so each row begins without stored
    // profiles.
    QDir(QFileInfo(TestSupport::settingsFilePath()).path()).removeRecursively();
    QCOMPARE(ServerSession::activeSessionsCount, 0);
}

void tst_ProfileValidation::cleanup()
{
    closeNameDialogs();
    // The Vigitray of the test is gone by now, and its sessions must have gone with it.
    QCOMPARE(ServerSession::activeSessionsCount, 0);
}

// The numbers in the row names give the order in which the checks run. A row breaks one thing and
// leaves the earlier checks satisfied, except where the order itself is tested.
void tst_ProfileValidation::invalidFormIsNotSaved_data()
{
    QTest::addColumn<FormAction>("breakForm");
    QTest::addColumn<bool>("edited");
    // The object name of the tab that must be in front after the refusal.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("focus"); // empty: the field cannot take the focus
    QTest::addColumn<QString>("text");

    // Collects the cases before they become rows, because each one is added twice. The message is
    // a QString since some of the texts are put together at run time.
    struct Case
    {
        const char *name;
        FormAction breakForm;
        const char *page;
        const char *focus;
        QString text;
    };
    const QString hostStatus = QStringLiteral("Not a valid regular expression to analyze the status of hosts.");
    // The form is changed the way stored data would be shown, without a user's edit.
    const QList<Case> cases{
        {"1 profile name", [](Ui::VigitrayClass &ui) { ui.cboxProfileName->setCurrentIndex(0); },
         "tabConfigServer", "cboxProfileName", QStringLiteral("Profile name can't be empty.")},
        {"2 server address", [](Ui::VigitrayClass &ui) { ui.edServerAddress->clear(); },
         "tabConfigServer", "edServerAddress", QStringLiteral("No server address of Nagios found.")},
        {"2 before 3", [](Ui::VigitrayClass &ui) {
             // Both the address and the port are wrong, but only the address is reported: checking
             // stops at the first failure.
             ui.edServerAddress->clear();
             ui.edServerPort->setText(QStringLiteral("0"));
         },
         "tabConfigServer", "edServerAddress", QStringLiteral("No server address of Nagios found.")},
        {"3 server port", [](Ui::VigitrayClass &ui) { ui.edServerPort->setText(QStringLiteral("70000")); },
         "tabConfigServer", "edServerPort", QStringLiteral("Invalid server port number Nagios.")},
        {"4 hosts request", [](Ui::VigitrayClass &ui) {
             ui.cbHostsRequest->setChecked(true);
             ui.edHostsRequest->clear();
         },
         "tabConfigServer", "edHostsRequest", QStringLiteral("No request for the status of hosts.")},
        {"5 services request", [](Ui::VigitrayClass &ui) {
             ui.cbServicesRequest->setChecked(true);
             ui.edServicesRequest->clear();
         },
         "tabConfigServer", "edServicesRequest", QStringLiteral("No request for the status of services.")},
        {"6 user name", [](Ui::VigitrayClass &ui) {
             ui.cbUseHTTPAuth->setChecked(true);
             ui.edLogin->clear();
             // The password is filled in, so the missing user name is the only fault.
             ui.edPassword->setText(QStringLiteral("pw"));
         },
         "tabConfigServer", "edLogin", QStringLiteral("Not specified HTTP username.")},
        {"7 password", [](Ui::VigitrayClass &ui) {
             ui.cbUseHTTPAuth->setChecked(true);
             // With a user name present, the check before this one passes and the missing password
             // is reached.
             ui.edLogin->setText(QStringLiteral("nagiosadmin"));
             ui.edPassword->clear();
         },
         "tabConfigServer", "edPassword", QStringLiteral("Not specified HTTP password.")},
        {"8 hosts pattern invalid", [](Ui::VigitrayClass &ui) {
             // Expert mode makes the pattern field usable, so it can receive the focus after the
             // error. The pattern itself fails because its parenthesis is never closed.
             ui.rbExpertRegExpConfig->setChecked(true);
             ui.cbHostsRegExp->setChecked(true);
             ui.edHostsRegExp->setText(QStringLiteral("<td class='(status"));
         },
         "tabConfigRegExp", "edHostsRegExp", hostStatus},
        {"8 hosts pattern empty, basic mode", [](Ui::VigitrayClass &ui) {
             // Without expert mode the field cannot take the focus, so the row expects the tab and
             // the message but no focus. An empty pattern is refused here, although as a regular
             // expression it would be valid.
             ui.cbHostsRegExp->setChecked(true);
             ui.edHostsRegExp->clear();
         },
         "tabConfigRegExp", "", hostStatus},
        {"9 services pattern", [](Ui::VigitrayClass &ui) {
             ui.rbExpertRegExpConfig->setChecked(true);
             ui.cbSrvcsRegExp->setChecked(true);
             // A character class that is never closed.
             ui.edSrvcsRegExp->setText(QStringLiteral("[CRITICAL"));
         },
         "tabConfigRegExp", "edSrvcsRegExp",
         QStringLiteral("Not a valid regular expression to analyze the status of services.")},
        {"10 host statuses", [](Ui::VigitrayClass &ui) {
             ui.cbHostDownStat->setChecked(false);
             ui.cbHostUnreachStat->setChecked(false);
         },
         "tabConfigRegExp", "frameBasicRegExpConf", QStringLiteral("Not specified no status for the host!")},
        {"11 service statuses", [](Ui::VigitrayClass &ui) {
             // All three have to be off. UNKNOWN alone is enough to pass, as validFormsPass()
             // shows.
             ui.cbServiceCritStat->setChecked(false);
             ui.cbServiceWarnStat->setChecked(false);
             ui.cbServiceUnknownStat->setChecked(false);
         },
         "tabConfigRegExp", "frameBasicRegExpConf", QStringLiteral("Not specified no status for the service!")},
        {"12 https without the TLS library", [](Ui::VigitrayClass &ui) { ui.cbUseHttps->setChecked(true); },
         "tabConfigServer", "cbUseHttps", ProfileChecks::httpsLibraryText()},
        {"13 hosts list", [](Ui::VigitrayClass &ui) {
             // The entries count as patterns only with this box checked. The valid web-\\d+ is
             // left out of the message, and the two bad ones appear as a( and then b[, not in the
             // order in which they were added.
             ui.cbUseFilterRegExpHosts->setChecked(true);
             ui.listHosts->addItems({QStringLiteral("web-\\d+"), QStringLiteral("b["), QStringLiteral("a(")});
         },
         "tabConfigHosts", "listHosts",
         QStringLiteral("Incorrect regular expression(s) in the list of hosts: 'a(' 'b[' ")},
        {"14 services list", [](Ui::VigitrayClass &ui) {
             // The star has nothing before it to repeat, so *Disk is refused, while HTTP is a
             // valid pattern and goes unmentioned.
             ui.cbUseFilterRegExpSrvcs->setChecked(true);
             ui.listServices->addItems({QStringLiteral("*Disk"), QStringLiteral("HTTP")});
         },
         "tabConfigServices", "listServices",
         QStringLiteral("Incorrect regular expression(s) in the list of services: '*Disk' ")},
    };
    for (const Case &c : cases) {
        // Each case must be refused whether or not the user has touched the form. The 16 cases
        // thus make 32 rows.
        for (const bool edited : {false, true}) {
            QTest::addRow("%s, %s", c.name, edited ? "edited" : "as shown")
                << c.breakForm << edited << QString::fromLatin1(c.page) << QString::fromLatin1(c.focus) << c.text;
        }
    }
}

// Breaks the form, moves away from the faulty field and then saves, once directly and once from
// the menu. A refusal must show one message, lead the user back to the field, and change neither
// the file nor the session.
void tst_ProfileValidation::invalidFormIsNotSaved()
{
    QFETCH(FormAction, breakForm);
    QFETCH(bool, edited);
    QFETCH(QString, page);
    QFETCH(QString, focus);
    QFETCH(QString, text);

    writeFormStore();
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig(QStringLiteral("p"));
    QCOMPARE(ui.cboxProfileName->currentText(), QStringLiteral("p"));
    const QByteArray before = settingsFileContents();
    // A copy, taken before the form is broken, so that it can show a later change in the session.
    const ServerConfig held = agent.serverSessions().at(1)->config();

    breakForm(ui);
    // Two clicks leave the box as it was but count as edits by the user. The form is then marked
    // as changed while its values are the same as in the unedited row.
    if (edited) {
        click(ui.cbProfileEnabled);
        click(ui.cbProfileEnabled);
    }
    // Goes to other tabs and moves the focus away, so that the checks below can succeed only if
    // the refusal itself brings the user back.
    ui.tabMain->setCurrentIndex(1);
    ui.tabConfig->setCurrentWidget(ui.tabMisc);
    agent.configurationWindow().setFocus();
    // Breaking the form must not ask anything by itself, or the count after the save would be
    // wrong.
    QVERIFY(answerer.boxes().isEmpty());

    QVERIFY(!agent.configurationWindow().profileSave());
    // Exactly one message, even where several fields are wrong.
    QCOMPARE(answerer.boxes().size(), 1);
    const ModalAnswerer::Box &box = answerer.boxes().first();
    QCOMPARE(box.title, QStringLiteral("Vigitray: configuration error"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, QMessageBox::Warning);
    // Only a text that begins with a font tag is shown as rich text. The others stay plain, so
    // that characters typed by the user are not taken as markup.
    QCOMPARE(box.textFormat, text.startsWith(QStringLiteral("<font>")) ? Qt::RichText : Qt::PlainText);
    QCOMPARE(ui.tabMain->currentIndex(), 0);
    QCOMPARE(ui.tabConfig->currentWidget()->objectName(), page);
    if (!focus.isEmpty()) {
        // The focus widget can be null, and this must be ruled out before its name is read.
        QVERIFY(agent.configurationWindow().focusWidget());
        QCOMPARE(agent.configurationWindow().focusWidget()->objectName(), focus);
    }

    // Nothing stored, nothing handed to the session; the same from the menu.
    QCOMPARE(settingsFileContents(), before);
    QVERIFY(agent.serverSessions().at(1)->config() == held);
    ui.actionSaveProfile->trigger();
    // The menu command ends in the same refusal, with one further box and still no change to the
    // file.
    QCOMPARE(answerer.boxes().size(), 2);
    QCOMPARE(answerer.boxes().last().text, text);
    QCOMPARE(settingsFileContents(), before);
}

// The valid range is 1 to 65535, tested at both ends and one step outside each. An empty port is
// no error but is replaced by the default, which the user is told.
void tst_ProfileValidation::ports_data()
{
    QTest::addColumn<bool>("https");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("portAfter");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("saved");

    const QString defaulted = QStringLiteral("Server port is not specified and will be installed in the default.");
    const QString invalid = QStringLiteral("Invalid server port number Nagios.");
    QTest::newRow("0") << false << QStringLiteral("0") << QStringLiteral("0") << QStringList{invalid} << false;
    QTest::newRow("65536") << false << QStringLiteral("65536") << QStringLiteral("65536") << QStringList{invalid}
                           << false;
    QTest::newRow("1") << false << QStringLiteral("1") << QStringLiteral("1") << QStringList() << true;
    QTest::newRow("65535") << false << QStringLiteral("65535") << QStringLiteral("65535") << QStringList() << true;
    // The form fills in 80, shows the notice and saves the profile, so 80 also reaches the file.
    QTest::newRow("empty, HTTP") << false << QString() << QStringLiteral("80") << QStringList{defaulted} << true;
    // Corrected, then checking goes on, here up to the missing TLS library.
    QTest::newRow("empty, HTTPS") << true << QString() << QStringLiteral("443")
                                  << QStringList{defaulted, ProfileChecks::httpsLibraryText()} << false;
}

void tst_ProfileValidation::ports()
{
    QFETCH(bool, https);
    QFETCH(QString, typed);
    QFETCH(QString, portAfter);
    QFETCH(QStringList, boxes);
    QFETCH(bool, saved);

    writeStore(QList<ServerConfig>{loopbackProfile(QStringLiteral("p"), false)});
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();
    const QByteArray before = settingsFileContents();
    // Chosen before the port is typed, so that the check finds exactly the text of the row in the
    // field.
    if (https)
        click(ui.cbUseHttps);
    type(ui.edServerPort, typed);
    QCOMPARE(ui.edServerPort->text(), typed);

    QCOMPARE(agent.configurationWindow().profileSave(), saved);
    // Compares the number, the texts and the order of the boxes at once. With an empty port over
    // HTTPS the notice about the default comes first and the error about TLS second.
    QCOMPARE(answerer.texts(), boxes);
    if (typed.isEmpty()) {
        QCOMPARE(answerer.boxes().first().title, QStringLiteral("Vigitray: warning"));
        QCOMPARE(answerer.boxes().first().icon, QMessageBox::Information);
    }
    // The corrected port stays in the field even when a later check refuses the profile, as 443
    // does over HTTPS.
    QCOMPARE(ui.edServerPort->text(), portAfter);
    if (saved) {
        QCOMPARE(store().value(QStringLiteral("NagiosServers/1/HTTPPort")).toString(), portAfter);
        QCOMPARE(agent.serverSessions().first()->config().ServerPort, portAfter);
        VERIFY_STORE_MATCHES_SESSIONS(agent);
    } else {
        // Over HTTPS the port was corrected in the form, yet nothing of it may have been written.
        QCOMPARE(settingsFileContents(), before);
    }
}

// The counterpart of the refused forms: unusual but correct input that must be saved without a
// message.
void tst_ProfileValidation::validFormsPass_data()
{
    QTest::addColumn<FormAction>("edit");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");

    // Qt Test compares the type of a value with the type of its column. The lambda is therefore
    // wrapped in a FormAction, as its own type would not match.
    QTest::newRow("only UNKNOWN among the service states") << FormAction([](Ui::VigitrayClass &ui) {
        // The clicks toggle: CRITICAL and WARNING go off and UNKNOWN goes on, which leaves one
        // state selected.
        click(ui.cbServiceCritStat);
        click(ui.cbServiceWarnStat);
        click(ui.cbServiceUnknownStat);
    }) << QStringLiteral("UseSrvUnknStat") << QVariant(true);
    QTest::newRow("own hosts request") << FormAction([](Ui::VigitrayClass &ui) {
        click(ui.cbHostsRequest);
        type(ui.edHostsRequest, QStringLiteral("status.cgi?hostgroup=web&style=hostdetail"));
    }) << QStringLiteral("UserDefHostsRequest") << QVariant(QStringLiteral("status.cgi?hostgroup=web&style=hostdetail"));
    QTest::newRow("valid host patterns") << FormAction([](Ui::VigitrayClass &ui) {
        click(ui.cbUseFilterRegExpHosts);
        // A host enters the list the way a user adds it, by typing and then pressing the button.
        // Text left in the input field alone would not be part of the list.
        type(ui.edAddHost, QStringLiteral("web-\\d+"));
        click(ui.btnAddHost);
    }) << QStringLiteral("HostsList") << QVariant(QStringList{QStringLiteral("web-\\d+")});
    QTest::newRow("expert pattern") << FormAction([](Ui::VigitrayClass &ui) {
        // Has to come first, because the pattern field cannot be used in basic mode.
        click(ui.rbExpertRegExpConfig);
        click(ui.cbSrvcsRegExp);
        type(ui.edSrvcsRegExp, QStringLiteral("class='(status\\w+)'><a href='(\\S+)'>(.+)</a>"));
    }) << QStringLiteral("UserDefSrvcsRegExp") << QVariant(QStringLiteral("class='(status\\w+)'><a href='(\\S+)'>(.+)</a>"));
}

void tst_ProfileValidation::validFormsPass()
{
    QFETCH(FormAction, edit);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);

    writeStore(QList<ServerConfig>{loopbackProfile(QStringLiteral("p"), false)});
    ModalAnswerer answerer;
    Vigitray agent;
    agent.configurationWindow().showAndReadConfig();
    edit(agent.configurationWindow().form());
    QVERIFY(agent.configurationWindow().profileSave());
    QVERIFY(answerer.boxes().isEmpty());
    QVariant actual = store().value(QStringLiteral("NagiosServers/1/") + key);
    // A settings file can give back a bool as text and a list with one item as a plain string.
    // Converting to the expected type first keeps QCOMPARE from failing on the type when the value
    // is right.
    QVERIFY(actual.convert(stored.metaType()));
    QCOMPARE(actual, stored);
    VERIFY_STORE_MATCHES_SESSIONS(agent);
}

// The same numbered checks as for the form, now on a record. Three things differ: the messages
// name the profile, an empty port is replaced without a notice, and bad filter patterns do not
// make the profile invalid.
void tst_ProfileValidation::loadTimeCheck_data()
{
    QTest::addColumn<RecordChange>("change");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("portAfter");

    const QString prefix = QStringLiteral("Profile 'p': ");
    // Turns each lambda into a RecordChange on the way in. Port 9 is what loopbackProfile() sets,
    // so only the rows that touch the port need to name another one.
    auto row = [](const char *name, RecordChange change, bool valid, const QStringList &messages,
                  const QString &portAfter = QStringLiteral("9")) {
        QTest::newRow(name) << change << valid << messages << portAfter;
    };
    // With no name to show, the message uses a placeholder in its place.
    row("1 empty name", [](ServerConfig &r) { r.ProfileName.clear(); }, false,
        {QStringLiteral("Profile '<empty name>': Profile name can't be empty.")});
    row("2 no address", [](ServerConfig &r) { r.ServerAddress.clear(); }, false,
        {prefix + QStringLiteral("No server address of Nagios found.")});
    // The message repeats the stored value, which the form has no need to do because the field is
    // in view there. A bad port is left as it is and not replaced.
    row("3 port 0", [](ServerConfig &r) { r.ServerPort = QStringLiteral("0"); }, false,
        {prefix + QStringLiteral("Invalid server port number Nagios: 0")}, QStringLiteral("0"));
    row("3 port 65536", [](ServerConfig &r) { r.ServerPort = QStringLiteral("65536"); }, false,
        {prefix + QStringLiteral("Invalid server port number Nagios: 65536")}, QStringLiteral("65536"));
    // Becomes 80 and stays valid, without any message.
    row("3 empty port, HTTP", [](ServerConfig &r) { r.ServerPort.clear(); }, true, {}, QStringLiteral("80"));
    // The port is corrected to 443 before the HTTPS check fails, so the record comes back
    // corrected and invalid at the same time.
    row("3 empty port, HTTPS, then 12", [](ServerConfig &r) {
        r.ServerPort.clear();
        r.UseHTTPS = true;
    }, false, {prefix + ProfileChecks::httpsLibraryText()}, QStringLiteral("443"));
    row("4 hosts request", [](ServerConfig &r) {
        r.UseUserDefHostsRequest = true;
        r.UserDefHostsRequest.clear();
    }, false, {prefix + QStringLiteral("No request for the status of hosts.")});
    row("5 services request", [](ServerConfig &r) {
        r.UseUserDefSrvcsRequest = true;
        r.UserDefServicesRequest.clear();
    }, false, {prefix + QStringLiteral("No request for the status of services.")});
    row("6 user name", [](ServerConfig &r) {
        r.UseHTTPAuth = true;
        r.Password = QStringLiteral("pw");
    }, false, {prefix + QStringLiteral("Not specified HTTP username.")});
    row("7 password", [](ServerConfig &r) {
        r.UseHTTPAuth = true;
        r.Login = QStringLiteral("nagiosadmin");
    }, false, {prefix + QStringLiteral("Not specified HTTP password.")});
    row("8 hosts pattern", [](ServerConfig &r) {
        r.UseUserDefHostsRegExp = true;
        r.UserDefHostsRegExp = QStringLiteral("(unclosed");
    }, false, {prefix + QStringLiteral("Not a valid regular expression to analyze the status of hosts.")});
    // As in the form, an empty pattern is refused once its use is switched on.
    row("9 services pattern", [](ServerConfig &r) {
        r.UseUserDefSrvcsRegExp = true;
        r.UserDefSrvcsRegExp.clear();
    }, false, {prefix + QStringLiteral("Not a valid regular expression to analyze the status of services.")});
    row("10 host statuses", [](ServerConfig &r) {
        r.UseHostDownStat = false;
        r.UseHostUnreachStat = false;
    }, false, {prefix + QStringLiteral("Not specified no status for the host!")});
    // UNKNOWN is off in the loopback profile, so switching off the other two leaves no state at
    // all. The row after this one adds UNKNOWN and passes.
    row("11 service statuses", [](ServerConfig &r) {
        r.UseSrvCritStat = false;
        r.UseSrvWarnStat = false;
    }, false, {prefix + QStringLiteral("Not specified no status for the service!")});
    row("11 passes with UNKNOWN only", [](ServerConfig &r) {
        r.UseSrvCritStat = false;
        r.UseSrvWarnStat = false;
        r.UseSrvUnknStat = true;
    }, true, {});
    row("12 https", [](ServerConfig &r) { r.UseHTTPS = true; }, false,
        {prefix + ProfileChecks::httpsLibraryText()});
    // Both lists are reported, each in a box of its own, and the profile stays valid. The bad
    // patterns appear in stored order, first web( and then +x, while the correct db is not
    // mentioned.
    row("13 and 14 only warn", [](ServerConfig &r) {
        r.UseFilterRegExpHosts = true;
        r.HostsList = QStringList{QStringLiteral("web("), QStringLiteral("db"), QStringLiteral("+x")};
        r.UseFilterRegExpSrvcs = true;
        r.ServicesList = QStringList{QStringLiteral("[Disk")};
    }, true,
        {QStringLiteral("Incorrect regular expression(s) in the list of hosts: 'web(' '+x' "),
         QStringLiteral("Incorrect regular expression(s) in the list of services: '[Disk' ")});
    // The same web( passes without a warning, because UseFilterRegExpHosts is off and the entry is
    // taken as an ordinary name.
    row("names are not patterns unless asked", [](ServerConfig &r) { r.HostsList = QStringList{QStringLiteral("web(")}; },
        true, {});
}

// Calls the check directly, on a record that is not in the store, and compares its verdict, the
// port it leaves behind and the boxes it shows.
void tst_ProfileValidation::loadTimeCheck()
{
    QFETCH(RecordChange, change);
    QFETCH(bool, valid);
    QFETCH(QStringList, messages);
    QFETCH(QString, portAfter);

    // A harmless disabled profile, so that the agent starts without a box and without a session.
    // The check needs the agent only for its window.
    writeStore(QList<ServerConfig>{loopbackProfile(QStringLiteral("other"), false)});
    ModalAnswerer answerer;
    Vigitray agent;
    QVERIFY(answerer.boxes().isEmpty());

    // The second round asks for no messages. The verdict and the corrected port must be the same
    // as in the first, with no box shown.
    for (const bool showMessages : {true, false}) {
        answerer.clear();
        // Made anew in each round, because the check may change the record. A port already filled
        // in by the first round would hide a failure in the second.
        ServerConfig record = loopbackProfile(QStringLiteral("p"));
        change(record);
        QCOMPARE(ProfileStore::checkLoadedConfig(&agent.configurationWindow(), record, showMessages), valid);
        QCOMPARE(record.ServerPort, portAfter);
        QCOMPARE(answerer.texts(), showMessages ? messages : QStringList());
        for (const ModalAnswerer::Box &box : answerer.boxes()) {
            // A valid profile can still cause boxes, as in the row for checks 13 and 14. They are
            // then warnings with the information icon and not errors.
            QCOMPARE(box.title, valid ? QStringLiteral("Vigitray: warning") : QStringLiteral("Vigitray: configuration error"));
            QCOMPARE(box.icon, valid ? QMessageBox::Information : QMessageBox::Warning);
        }
    }
}

void tst_ProfileValidation::invalidPatternsOnlyWarnAtStartup()
{
    // A name that would be markup in a rich text box: shown as typed, and
    // escaped where the box must be rich.
    QList<ServerConfig> profiles{loopbackProfile(QStringLiteral("<i>filters</i>")),
                                 loopbackProfile(QStringLiteral("<i>secure</i>"))};
    // The first profile has a broken filter pattern, which is only a warning, so its session must
    // run. The second asks for HTTPS without TLS, which is an error, so its session must not.
    profiles[0].UseFilterRegExpHosts = true;
    profiles[0].HostsList = QStringList{QStringLiteral("<b>web(</b>")};
    profiles[1].UseHTTPS = true;
    // Left empty to show that the default port is filled in during the start as well.
    profiles[1].ServerPort = QString();
    writeStore(profiles);

    ModalAnswerer answerer;
    // Both boxes appear while the agent is being constructed, so the answerer must already exist.
    Vigitray agent;
    QCOMPARE(answerer.boxes().size(), 2);
    QCOMPARE(answerer.boxes().at(0).text,
             QStringLiteral("Incorrect regular expression(s) in the list of hosts: '<b>web(</b>' "));
    QCOMPARE(answerer.boxes().at(0).textFormat, Qt::PlainText);
    // This text has to be rich, so the angle brackets in the profile's name are escaped.
    // Unescaped, they would turn the name italic instead of being shown.
    QCOMPARE(answerer.boxes().at(1).text,
             QStringLiteral("Profile '&lt;i&gt;secure&lt;/i&gt;': ") + ProfileChecks::httpsLibraryText());
    QCOMPARE(answerer.boxes().at(1).textFormat, Qt::RichText);

    QVERIFY(agent.serverSessions().at(0)->config().ConfigValid);
    QVERIFY(agent.serverSessions().at(0)->isRunning());
    QVERIFY(!agent.serverSessions().at(1)->config().ConfigValid);
    QVERIFY(!agent.serverSessions().at(1)->isRunning());
    // The corrected port has reached the session's configuration although the profile is invalid
    // and not running.
    QCOMPARE(agent.serverSessions().at(1)->config().ServerPort, QStringLiteral("443"));
    QCOMPARE(ServerSession::activeSessionsCount, 1);
}

// The main() made here runs this class in a process of its own, so the TLS backend chosen in
// initTestCase() affects no other test program.
VIGITRAY_TEST_MAIN(tst_ProfileValidation)
#include "tst_ProfileValidation.moc"
