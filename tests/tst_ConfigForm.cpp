// The configuration window as a user meets it: opening it, a profile shown
// and read back, the defaults, the host and service lists, the enable rules
// and what counts as an unsaved edit.
#include "ConfigTestHelpers.h"
#include "KeyringSandbox.h"
#include "ModalAnswerer.h"
#include "StatusPatterns.h"
#include "TestMain.h"

#include <QDir>
#include <QScreen>

using namespace ConfigTest;

namespace {

// Turns a stored record into what readConfigFromForm() should return, so that whole records can be
// compared. It works on a copy and leaves the caller's record alone.
ServerConfig formRecordOf(ServerConfig record)
{
    // A record read from the form is valid by definition.
    record.ConfigValid = true;
    return record;
}

// Gives the texts in row order, so comparing them checks the sorting of a list as well as its
// content.
QStringList listTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// Switches the profile list one entry down with the keyboard. Returns the
// number of boxes that came up meanwhile.
int switchDownAndCountBoxes(Vigitray &agent, const ModalAnswerer &answerer)
{
    // The answerer keeps every box since its creation, so just the difference belongs to this
    // switch. On the last entry the key moves nothing and the result is 0.
    const qsizetype before = answerer.boxes().size();
    QTest::keyClick(agent.configurationWindow().form().cboxProfileName, Qt::Key_Down);
    return int(answerer.boxes().size() - before);
}

using FormAction = std::function<void(Ui::VigitrayClass &)>;

} // namespace

// Both types are used as columns of test data, which needs their metatypes. The typedef gives the
// std::function type a name the macro can take.
Q_DECLARE_METATYPE(ServerConfig)
Q_DECLARE_METATYPE(FormAction)

class tst_ConfigForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensCentredOnTheFirstProfile();
    void opensOnTheNamedProfileAndOnlyActivatesWhenOpen();
    void profilesDifferingInCaseStayApart();
    void noProfileShowsLockedDefaults();
    void trayClickOption_data();
    void trayClickOption();
    void countOnIconOption();

    void showThenReadGivesTheRecord_data();
    void showThenReadGivesTheRecord();
    void readingExecDir_data();
    void readingExecDir();
    void readingPositions_data();
    void readingPositions();
    void readingRequests();

    void addingNames_data();
    void addingNames();
    void duplicateWarningShowsTheNameLiterally();
    void deletingSelectedNames();

    void httpsTickWritesItsPort();
    void trayMessagesDisableAutoClose();

    void whatCountsAsAnEdit_data();
    void whatCountsAsAnEdit();
    void showingADifferentPeriodCountsAsAnEdit();

    void dataSourceSwitchesFields_data();
    void dataSourceSwitchesFields();
};

void tst_ConfigForm::initTestCase()
{
    // Runs once before the first test, and so before any agent is created.
    KeyringSandbox::useDeadBus();
}

// Runs before every row, not just before every test. Without an empty settings directory the
// profiles of one row would be loaded by the agent of the next.
void tst_ConfigForm::init()
{
    QDir(QFileInfo(TestSupport::settingsFilePath()).path()).removeRecursively();
    // The count is shared by all agents of the process; anything but 0 means that a session of an
    // earlier row is still alive.
    QCOMPARE(ServerSession::activeSessionsCount, 0);
}

void tst_ConfigForm::cleanup()
{
    closeNameDialogs();
    // Agents live on the stack of the test, so they are gone by now and must have taken their
    // sessions with them.
    QCOMPARE(ServerSession::activeSessionsCount, 0);
}

void tst_ConfigForm::opensCentredOnTheFirstProfile()
{
    // The two profiles differ in their address, so the address field tells which of them is shown.
    QList<ServerConfig> profiles{loopbackProfile(QStringLiteral("first")), loopbackProfile(QStringLiteral("second"))};
    profiles[1].ServerAddress = QStringLiteral("127.0.0.2");
    writeStore(profiles);
    // Has to exist before the agent, because the agent's constructor can already bring up a box,
    // and nobody else would answer it.
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();

    // Left on other pages and somewhere else by an earlier opening.
    agent.configurationWindow().showAndReadConfig();
    // These four lines leave the window in a state that the next opening has to undo: other pages
    // on both tab bars and a place near the corner.
    ui.tabMain->setCurrentIndex(1);
    ui.tabConfig->setCurrentIndex(3);
    agent.configurationWindow().move(3, 4);
    agent.configurationWindow().hide();

    agent.configurationWindow().showAndReadConfig();
    QVERIFY(agent.configurationWindow().isVisible());
    // The corner is worked out from the size asked for, not the final one: 505 / 2 = 252 and 440 /
    // 2 = 220 in whole numbers. Growing the window later leaves the corner where it is.
    const QRect screen = agent.configurationWindow().screen()->geometry();
    // 505 x 440 as asked, grown to what the form's fields need (540 wide at least).
    QCOMPARE(agent.configurationWindow().geometry().topLeft(), QPoint(screen.width() / 2 - 252, screen.height() / 2 - 220));
    // expandedTo() takes the larger value for each direction by itself, so a style that needs 600
    // x 400 would give 600 x 440.
    QCOMPARE(agent.configurationWindow().size(),
             QSize(540, 440).expandedTo(agent.configurationWindow().minimumSizeHint()));
    QCOMPARE(ui.tabMain->currentIndex(), 0);
    QCOMPARE(ui.tabConfig->currentIndex(), 0);
    QCOMPARE(ui.cboxProfileName->count(), 2);
    QCOMPARE(ui.cboxProfileName->itemText(0), QStringLiteral("first"));
    QCOMPARE(ui.cboxProfileName->itemText(1), QStringLiteral("second"));
    QCOMPARE(ui.cboxProfileName->currentText(), QStringLiteral("first"));
    QCOMPARE(ui.edServerAddress->text(), QStringLiteral("127.0.0.1"));
    QVERIFY(ui.tabConfig->isEnabled());
    QVERIFY(ui.actionSaveProfile->isEnabled());
    QVERIFY(answerer.boxes().isEmpty());
}

void tst_ConfigForm::opensOnTheNamedProfileAndOnlyActivatesWhenOpen()
{
    QList<ServerConfig> profiles{loopbackProfile(QStringLiteral("first")), loopbackProfile(QStringLiteral("second"))};
    profiles[1].ServerAddress = QStringLiteral("127.0.0.2");
    writeStore(profiles);
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();

    // The named profile is chosen and also loaded; checking the list alone would miss a form still
    // filled from the first profile.
    agent.configurationWindow().showAndReadConfig(QStringLiteral("second"));
    QCOMPARE(ui.cboxProfileName->currentText(), QStringLiteral("second"));
    QCOMPARE(ui.edServerAddress->text(), QStringLiteral("127.0.0.2"));
    QCOMPARE(agent.configurationWindow().readConfigFromForm().ProfileName, QStringLiteral("second"));

    // Open already: the request for another profile changes nothing.
    type(ui.edServerAddress, QStringLiteral("typed.lan"));
    // Loading "first" here would throw away the typed address without asking.
    agent.configurationWindow().showAndReadConfig(QStringLiteral("first"));
    QCOMPARE(ui.cboxProfileName->currentText(), QStringLiteral("second"));
    QCOMPARE(ui.edServerAddress->text(), QStringLiteral("typed.lan"));

    // An unknown name leaves the form as it is.
    QTest::ignoreMessage(QtDebugMsg, "Can't found session configuration for loading to GUI");
    // The expected debug message has to be announced before this call. If the message does not
    // come, the test fails.
    agent.configurationWindow().showConfigInForm(QStringLiteral("nobody"));
    QCOMPARE(ui.edServerAddress->text(), QStringLiteral("typed.lan"));
    QVERIFY(answerer.boxes().isEmpty());
}

// Profile names are told apart by letter case. A search that ignores case would stop at the first
// match, "Alpha", and the user would see and save the wrong profile.
void tst_ConfigForm::profilesDifferingInCaseStayApart()
{
    QList<ServerConfig> profiles{loopbackProfile(QStringLiteral("Alpha")), loopbackProfile(QStringLiteral("alpha"))};
    profiles[1].ServerAddress = QStringLiteral("127.0.0.2");
    writeStore(profiles);
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();

    agent.configurationWindow().showAndReadConfig(QStringLiteral("alpha"));
    // "alpha" is the second entry, so an index of 0 would mean that case was ignored.
    QCOMPARE(ui.cboxProfileName->currentIndex(), 1);
    QCOMPARE(ui.edServerAddress->text(), QStringLiteral("127.0.0.2"));
    QCOMPARE(agent.configurationWindow().readConfigFromForm().ProfileName, QStringLiteral("alpha"));

    QCOMPARE(switchDownAndCountBoxes(agent, answerer), 0); // already the last entry
    // Walking between the two with the keys checks that a switch loads the right record in both
    // directions, not just on opening.
    QTest::keyClick(ui.cboxProfileName, Qt::Key_Up);
    QCOMPARE(ui.cboxProfileName->currentText(), QStringLiteral("Alpha"));
    QCOMPARE(ui.edServerAddress->text(), QStringLiteral("127.0.0.1"));
    QTest::keyClick(ui.cboxProfileName, Qt::Key_Down);
    QCOMPARE(ui.cboxProfileName->currentText(), QStringLiteral("alpha"));
    QCOMPARE(ui.edServerAddress->text(), QStringLiteral("127.0.0.2"));
    QCOMPARE(agent.configurationWindow().readConfigFromForm().ProfileName, QStringLiteral("alpha"));
}

void tst_ConfigForm::noProfileShowsLockedDefaults()
{
    // Start-up without profiles opens the window and asks for a name.
    ModalAnswerer answerer;
    // The store is empty after init(), so the constructor itself opens the window and raises the
    // box that is counted below.
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    QCOMPARE(answerer.boxes().size(), 1);
    QVERIFY(agent.configurationWindow().isVisible());
    QCOMPARE(ui.cboxProfileName->count(), 0);
    // With no profile there is nothing to edit, so the form and each action that needs a profile
    // are locked.
    QVERIFY(!ui.tabConfig->isEnabled());
    QVERIFY(!ui.cboxProfileName->isEnabled());
    QVERIFY(!ui.cbProfileEnabled->isEnabled());
    QVERIFY(!ui.actionSaveProfile->isEnabled());
    QVERIFY(!ui.actionSetDefaultSettings->isEnabled());
    QVERIFY(!ui.actionRenameProfile->isEnabled());
    QVERIFY(!ui.actionDeleteProfile->isEnabled());
    // Creating a profile is the way out of this state, so this action has to stay usable.
    QVERIFY(ui.actionNewProfile->isEnabled());
    QVERIFY(ui.edServerAddress->text().isEmpty());
    QVERIFY(ui.cbProfileEnabled->isChecked());

    // The form holds exactly the defaults of a profile.
    ServerConfig defaults;
    // The form gives back values as they take effect, so the plain defaults have to go through the
    // same step before they can be compared.
    defaults.applyEffectiveValues();
    QCOMPARE(agent.configurationWindow().readConfigFromForm(), formRecordOf(defaults));
    // The basic mode is chosen, yet the expert fields already hold default patterns and positions,
    // so changing to expert mode starts from something usable.
    QVERIFY(ui.rbBaseRegExpConfig->isChecked());
    QCOMPARE(ui.edHostsRegExp->text(), QString::fromLatin1(defaultHostsRegExp));
    QCOMPARE(ui.edSrvcsRegExp->text(), QString::fromLatin1(defaultSrvcsRegExp));
    QCOMPARE(ui.edExecDir->text(), QString::fromLatin1(defaultExecDir));
    QCOMPARE(ui.edHostStatRxPos->text(), QStringLiteral("1"));
    QCOMPARE(ui.edSrvNameRxPos->text(), QStringLiteral("3"));
    // The SSL options depend on HTTPS, which is off by default.
    QVERIFY(!ui.grBoxSsl->isEnabled());
}

void tst_ConfigForm::trayClickOption_data()
{
    QTest::addColumn<int>("stored");
    // The object name of the radio button that should be chosen; the test looks the button up by
    // this name.
    QTest::addColumn<QString>("selected");
    QTest::newRow("0: hosts and services") << 0 << QStringLiteral("rbHostsAndSrvcsOnLMK");
    QTest::newRow("1: hosts") << 1 << QStringLiteral("rbHostOnLMK");
    QTest::newRow("2: services") << 2 << QStringLiteral("rbSrvcsOnLMK");
    // A value outside 0 to 2 falls back to the same choice as 0.
    QTest::newRow("7: hosts and services") << 7 << QStringLiteral("rbHostsAndSrvcsOnLMK");
}

// The button clicked before cancelling must differ from the expected one, or the second opening
// would prove nothing. It is the services button, or the hosts button when services is the
// expected choice.
void tst_ConfigForm::trayClickOption()
{
    QFETCH(int, stored);
    QFETCH(QString, selected);
    writeStore(QList<ServerConfig>{loopbackProfile(QStringLiteral("p"), false)});
    {
        // The inner block ends the life of this QSettings, which writes its values out before the
        // agent is created and reads them.
        QSettings s = store();
        s.setValue(QStringLiteral("CommonSettings/NumMenuOnLMK"), stored);
        s.setValue(QStringLiteral("CommonSettings/DisableAutoUpdate"), true);
        s.setValue(QStringLiteral("CommonSettings/AvoidOverlappingMessages"), false);
        // Gives each row its own number, 20, 21, 22 or 27, so a match shows that the stored value
        // was read.
        s.setValue(QStringLiteral("CommonSettings/GroupAnnouncementsAbove"), stored + 20);
    }
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();
    QCOMPARE(ui.spinBoxGroupAbove->value(), stored + 20);
    // Whatever was clicked and then cancelled is shown afresh on the next opening.
    click(ui.rbSrvcsOnLMK == agent.configurationWindow().findChild<QRadioButton *>(selected) ? ui.rbHostOnLMK : ui.rbSrvcsOnLMK);
    click(ui.cbAvoidOverlapMsgs);
    // 3 is not the stored number in any row, so the last check fails if the cancelled value is
    // kept.
    ui.spinBoxGroupAbove->setValue(3);
    // Cancel hides the window without storing, so the next opening has to fill the page from the
    // settings and not from what the widgets still show.
    click(ui.btnCancel);
    QVERIFY(!agent.configurationWindow().isVisible());
    agent.configurationWindow().showAndReadConfig();
    QVERIFY(agent.configurationWindow().findChild<QRadioButton *>(selected)->isChecked());
    QVERIFY(ui.cbDisableAutoUpdate->isChecked());
    QVERIFY(!ui.cbAvoidOverlapMsgs->isChecked());
    QVERIFY(ui.cbDisableLocalization->isChecked());
    QCOMPARE(ui.spinBoxGroupAbove->value(), stored + 20);
}

// The count on the tray icon: on unless the store says otherwise, and kept
// off once the box is unticked and the window saved.
void tst_ConfigForm::countOnIconOption()
{
    // Nothing is stored for the icon's count here, so the first opening shows the built-in choice.
    writeStore(QList<ServerConfig>{loopbackProfile(QStringLiteral("p"), false)});
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();
    QVERIFY(ui.cbShowCountOnIcon->isChecked());
    click(ui.cbShowCountOnIcon);
    click(ui.btnOk);
    // Waits with the event loop running, since the window need not be hidden at once after the
    // click.
    QTRY_VERIFY(!agent.configurationWindow().isVisible());
    QCOMPARE(store().value(QStringLiteral("CommonSettings/ShowCountOnIcon")), QVariant(false));
    // Opening again reads the setting back, which shows that the stored value is used and not just
    // written.
    agent.configurationWindow().showAndReadConfig();
    QVERIFY(!ui.cbShowCountOnIcon->isChecked());
}

// Each row is a whole record that has to survive the way through the store and the form. The
// values differ from the defaults on purpose: a field that is forgotten on either way would
// otherwise go unnoticed.
void tst_ConfigForm::showThenReadGivesTheRecord_data()
{
    QTest::addColumn<ServerConfig>("record");

    QTest::newRow("loopback") << loopbackProfile(QStringLiteral("plain"));

    ServerConfig expert = loopbackProfile(QStringLiteral("expert"), false);
    expert.UseBasicRegExpConfig = false;
    expert.UseUserDefHostsRegExp = true;
    expert.UserDefHostsRegExp = QStringLiteral("^<td class='(host\\w+)'><a href='(\\S+)'>(.+)</a>");
    // The positions differ from one another, here and for the services below, so two exchanged
    // fields are noticed. No page is matched in this test; the pattern is just text to be kept.
    expert.HostStatRxPos = 4;
    expert.HostLinkRxPos = 5;
    expert.HostNameRxPos = 6;
    expert.UseUserDefSrvcsRegExp = false;
    expert.SrvStatRxPos = 3;
    expert.SrvLinkRxPos = 1;
    expert.SrvNameRxPos = 2;
    expert.UseHostUnreachStat = false;
    expert.UseSrvUnknStat = true;
    // Has to come after the fields are set, because it works out the effective values from them.
    expert.applyEffectiveValues();
    QTest::newRow("expert patterns and positions") << expert;

    ServerConfig https = loopbackProfile(QStringLiteral("https"), false);
    https.UseHTTPS = true;
    // Ticking HTTPS by hand writes 443 into the port field. This row shows that showing a stored
    // profile keeps the profile's own port.
    https.ServerPort = QStringLiteral("8443");
    https.DenySSLCert = false;
    https.HideHandledProblems = true;
    https.RequestPeriod = 45;
    https.AutoClose = true;
    https.AutoCloseTime = 25;
    QTest::newRow("https on its own port") << https;

    ServerConfig server = loopbackProfile(QStringLiteral("server"), false);
    server.UseUserDefExecDir = true;
    // Written with a slash at both ends. Reading the form adds missing ones, and the record would
    // then no longer be equal.
    server.UserDefNagiosExecDir = QStringLiteral("/cgi-bin/nagios4/");
    server.UseUserDefHostsRequest = true;
    server.UserDefHostsRequest = QStringLiteral("status.cgi?hostgroup=web&style=hostdetail");
    server.UseUserDefSrvcsRequest = true;
    server.UserDefServicesRequest = QStringLiteral("status.cgi?host=web1");
    server.UseHTTPAuth = true;
    server.Login = QStringLiteral("nagiosadmin");
    server.Password = QStringLiteral("s3cret");
    QTest::newRow("directory, requests and authentication") << server;

    ServerConfig lists = loopbackProfile(QStringLiteral("lists"), false);
    // The two modes are radio buttons in the form, so exactly one may be set; a record with both
    // or neither could not come back unchanged. The services keep their default mode.
    lists.AllExceptSpecifedHosts = false;
    lists.OnlyListedHosts = true;
    // One entry is an expression, which must come back with its backslash. Both lists are in
    // sorted order already, so sorting in the form does not change them.
    lists.HostsList = QStringList{QStringLiteral("db1"), QStringLiteral("web-\\d+")};
    lists.UseFilterRegExpHosts = true;
    lists.ServicesList = QStringList{QStringLiteral("Disk"), QStringLiteral("HTTP")};
    QTest::newRow("filter lists") << lists;

    // Flags of messages and sounds, in a mix of on and off, so that one box read in place of
    // another shows up.
    ServerConfig misc = loopbackProfile(QStringLiteral("misc"), false);
    misc.EnableHostsMonitoring = false;
    misc.ShowHostsMessages = false;
    misc.EnableSrvcsMonitoring = true;
    misc.ShowSrvcsMessages = false;
    misc.PopupsStayOnTop = false;
    misc.UseTrayMessages = true;
    misc.OpenUrlFromTray = false;
    misc.DisableSounds = true;
    misc.FlashesInTray = false;
    QTest::newRow("misc flags flipped") << misc;

    ServerConfig json = loopbackProfile(QStringLiteral("json"), false);
    json.DataSource = ServerConfig::JsonSource;
    json.HardStatesOnly = true;
    json.AnnounceWorsening = true;
    QTest::newRow("JSON source, hard states only, worse states announced") << json;

    // A copy of the expert record, so patterns and positions have to be kept although the source
    // may not need them.
    ServerConfig automatic = expert;
    automatic.ProfileName = QStringLiteral("auto");
    automatic.DataSource = ServerConfig::AutoSource;
    QTest::newRow("automatic source with expert patterns") << automatic;

    const QString caFile = QStringLiteral(VIGITRAY_TESTS_DIR "/data/icinga2/ca.crt");
    ServerConfig icinga = loopbackProfile(QStringLiteral("icinga"), false);
    icinga.ServerType = ServerConfig::Icinga2Server;
    icinga.ServerPort = QStringLiteral("5665");
    // Has to follow the choice of server type, as effective values can depend on it.
    icinga.applyEffectiveValues();
    QTest::newRow("Icinga 2 on the API's port") << icinga;

    // Starts from the record above and sets a port other than 5665, so the stored port has to win
    // over the usual one.
    ServerConfig icingaFull = icinga;
    icingaFull.ServerPort = QStringLiteral("6443");
    icingaFull.CACertificate = caFile;
    // The web address belongs to a separate page for people; host and port of the API are kept in
    // other fields.
    icingaFull.IcingaWebUrl = QStringLiteral("https://monitor.example.org/icingaweb2");
    icingaFull.UseHTTPAuth = true;
    icingaFull.Login = QStringLiteral("vigitray");
    icingaFull.Password = QStringLiteral("api s3cret");
    icingaFull.HardStatesOnly = true;
    icingaFull.DenySSLCert = false;
    QTest::newRow("Icinga 2 with a CA, Icinga Web 2 and an API user") << icingaFull;

    // Set in the settings file, not on the Nagios page: kept as stored.
    ServerConfig nagiosWithCa = https;
    // A new name keeps the copied profile apart from the "https" record it came from.
    nagiosWithCa.ProfileName = QStringLiteral("nagios CA");
    nagiosWithCa.DenySSLCert = true;
    nagiosWithCa.CACertificate = caFile;
    QTest::newRow("Nagios with a CA certificate from the file") << nagiosWithCa;

    // Alertmanager has no page of its own yet: its keys are kept as stored.
    ServerConfig prometheus = loopbackProfile(QStringLiteral("prometheus"), false);
    prometheus.ServerType = ServerConfig::AlertmanagerServer;
    prometheus.ServerPort = QStringLiteral("9093");
    prometheus.ApiPath = QStringLiteral("/alertmanager");
    prometheus.AlertmanagerUrl = QStringLiteral("https://alerts.example.org/");
    prometheus.SeverityLabel = QStringLiteral("priority");
    prometheus.UseBearerToken = true;
    // Called last, when type and keys are complete; the form has to return the record as it is
    // after this step.
    prometheus.applyEffectiveValues();
    QTest::newRow("Alertmanager with every key of its own") << prometheus;
}

void tst_ConfigForm::showThenReadGivesTheRecord()
{
    QFETCH(ServerConfig, record);
    // Another profile first, so that showing ours really changes every field.
    ServerConfig other = loopbackProfile(QStringLiteral("zzz other"), false);
    // The order of this list is the order in the store and in the window, so the record is entry
    // 1.
    writeStore(QList<ServerConfig>{other, record});
    ModalAnswerer answerer;
    Vigitray agent;
    QVERIFY(answerer.boxes().isEmpty());
    // Entry 0 is "zzz other" although its name would sort last. The steps below rely on this order
    // when they press Down and Up.
    QCOMPARE(agent.serverSessions().at(1)->config().ProfileName, record.ProfileName);
    agent.configurationWindow().showAndReadConfig();
    QCOMPARE(agent.configurationWindow().readConfigFromForm(), formRecordOf(agent.serverSessions().at(0)->config()));

    QTest::keyClick(agent.configurationWindow().form().cboxProfileName, Qt::Key_Down);
    // Compared twice: with the running session's record, which covers the form, and then with the
    // original, which covers the store as well.
    QCOMPARE(agent.configurationWindow().readConfigFromForm(), formRecordOf(agent.serverSessions().at(1)->config()));
    QCOMPARE(agent.configurationWindow().readConfigFromForm(), formRecordOf(record));
    // And back: nothing of the kind shown before stays behind.
    QTest::keyClick(agent.configurationWindow().form().cboxProfileName, Qt::Key_Up);
    QCOMPARE(agent.configurationWindow().readConfigFromForm(), formRecordOf(agent.serverSessions().at(0)->config()));
    QVERIFY(answerer.boxes().isEmpty());
}

void tst_ConfigForm::readingExecDir_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("read");
    // A slash is added at each end where one is missing, since the CGI's name is later put
    // directly behind the directory.
    QTest::newRow("slashes added") << QStringLiteral("nagios/cgi-bin") << true << QStringLiteral("/nagios/cgi-bin/");
    QTest::newRow("root stays") << QStringLiteral("/") << true << QStringLiteral("/");
    // Empty and "/" both give one slash, not two.
    QTest::newRow("empty becomes root") << QString() << true << QStringLiteral("/");
    // What was typed is ignored as soon as the box is unticked, and the default directory is used.
    QTest::newRow("unticked gives the default") << QStringLiteral("cgi") << false << QStringLiteral("/nagios/cgi-bin/");
}

void tst_ConfigForm::readingExecDir()
{
    QFETCH(QString, typed);
    QFETCH(bool, ticked);
    QFETCH(QString, read);
    writeStore(QStringList{QStringLiteral("p")});
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();
    // The profile starts with the box unticked, so this click ticks it and opens the field for
    // typing.
    click(ui.cbExecDir);
    QVERIFY(ui.edExecDir->isEnabled());
    type(ui.edExecDir, typed);
    // The second click unticks it again. It comes after typing because a disabled field would take
    // no keys.
    if (!ticked)
        click(ui.cbExecDir);
    QCOMPARE(ui.edExecDir->text(), typed); // a disabled field keeps what was typed
    QCOMPARE(agent.configurationWindow().readConfigFromForm().UserDefNagiosExecDir, read);
    QCOMPARE(agent.configurationWindow().readConfigFromForm().UseUserDefExecDir, ticked);
}

// Positions say which group of the pattern holds a value. In expert mode the typed number counts;
// the basic mode builds its own pattern and so brings its own positions.
void tst_ConfigForm::readingPositions_data()
{
    QTest::addColumn<bool>("basic");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("read");
    QTest::newRow("expert, digit") << false << QStringLiteral("7") << 7;
    // An empty field is read as 0.
    QTest::newRow("expert, empty") << false << QString() << 0;
    // The typed 7 is still in the field, but the basic pattern has the state in group 1, so 1 is
    // read.
    QTest::newRow("basic, digit") << true << QStringLiteral("7") << 1;
}

void tst_ConfigForm::readingPositions()
{
    QFETCH(bool, basic);
    QFETCH(QString, typed);
    QFETCH(int, read);
    writeStore(QStringList{QStringLiteral("p")});
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();
    // Expert mode and the tick are both needed before the position field takes keys. Going back to
    // basic comes after typing, so the test can tell the shown text from the value read.
    click(ui.rbExpertRegExpConfig);
    click(ui.cbHostsRegExp);
    type(ui.edHostStatRxPos, typed);
    QCOMPARE(ui.edHostStatRxPos->text(), typed);
    if (basic)
        click(ui.rbBaseRegExpConfig);
    const ServerConfig c = agent.configurationWindow().readConfigFromForm();
    QCOMPARE(c.HostStatRxPos, read);
    QCOMPARE(c.UseBasicRegExpConfig, basic);
    if (basic) {
        // Building the patterns once more from the record just read has to give the same text, so
        // the form has used the built pattern and not the one in the expert field.
        ServerConfig built = c;
        buildBasicRegExps(built);
        QCOMPARE(c.UserDefHostsRegExp, built.UserDefHostsRegExp);
        QCOMPARE(c.HostNameRxPos, 3);
    } else {
        // Only the position was changed, so the pattern is still the default one.
        QCOMPARE(c.UserDefHostsRegExp, QString::fromLatin1(defaultHostsRegExp));
    }
}

void tst_ConfigForm::readingRequests()
{
    writeStore(QStringList{QStringLiteral("p")});
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();
    // Both requests are typed the same way, but the second box is unticked again at the end. Its
    // typed text is then ignored and the default is read, while the first one keeps what was
    // typed.
    click(ui.cbHostsRequest);
    type(ui.edHostsRequest, QStringLiteral("status.cgi?hostgroup=web"));
    click(ui.cbServicesRequest);
    type(ui.edServicesRequest, QStringLiteral("status.cgi?host=web1"));
    click(ui.cbServicesRequest);
    const ServerConfig c = agent.configurationWindow().readConfigFromForm();
    QCOMPARE(c.UserDefHostsRequest, QStringLiteral("status.cgi?hostgroup=web"));
    QCOMPARE(c.UserDefServicesRequest, QString::fromLatin1(defaultServicesRequest));
}

void tst_ConfigForm::addingNames_data()
{
    QTest::addColumn<bool>("services");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listAfter");
    QTest::addColumn<QString>("entryAfter");
    QTest::addColumn<QString>("warning");

    // The start of both lists. "Web2" stands before "db1" because capitals sort before small
    // letters.
    const QStringList listed{QStringLiteral("Web2"), QStringLiteral("db1")};
    // "app" lands between the two, after the capital W and before d. An accepted name empties the
    // entry field, ready for the next one.
    QTest::newRow("host: new name, sorted in")
        << false << QStringLiteral("app") << QStringList{"Web2", "app", "db1"} << QString() << QString();
    // A name that differs just in letter case counts as already listed. The list stays as it was
    // and the entry keeps its text, so it can be corrected.
    QTest::newRow("host: other letter case")
        << false << QStringLiteral("WEB2") << listed << QStringLiteral("WEB2")
        << QStringLiteral("Host with name \"WEB2\" was already added to the list.");
    // Names are not trimmed, so " db1" does not clash with "db1". The blank sorts before any
    // letter and puts it first.
    QTest::newRow("host: leading blank is another name")
        << false << QStringLiteral(" db1") << QStringList{" db1", "Web2", "db1"} << QString() << QString();
    // Nothing is added, and no warning appears.
    QTest::newRow("host: empty entry") << false << QString() << listed << QString() << QString();
    // The service list follows the same rules with a text of its own.
    QTest::newRow("service: same name")
        << true << QStringLiteral("db1") << listed << QStringLiteral("db1")
        << QStringLiteral("Service \"db1\" was already added to the list.");
    QTest::newRow("service: new name") << true << QStringLiteral("disk") << QStringList{"Web2", "db1", "disk"}
                                       << QString() << QString();
}

void tst_ConfigForm::addingNames()
{
    QFETCH(bool, services);
    QFETCH(QString, typed);
    QFETCH(QStringList, listAfter);
    QFETCH(QString, entryAfter);
    QFETCH(QString, warning);

    ServerConfig record = loopbackProfile(QStringLiteral("p"));
    record.HostsList = QStringList{QStringLiteral("Web2"), QStringLiteral("db1")};
    // Both lists start out equal, so one set of expected results serves hosts and services.
    record.ServicesList = record.HostsList;
    writeStore(QList<ServerConfig>{record});
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();
    // From here on the test uses just these two pointers and does not care which list it works on.
    QLineEdit *entry = services ? ui.edAddService : ui.edAddHost;
    QListWidget *list = services ? ui.listServices : ui.listHosts;
    // The stored order is shown unchanged before anything is added.
    QCOMPARE(listTexts(list), record.HostsList);

    type(entry, typed);
    // Return in the entry field presses Add.
    QTest::keyClick(entry, Qt::Key_Return);

    QCOMPARE(listTexts(list), listAfter);
    QCOMPARE(entry->text(), entryAfter);
    if (warning.isEmpty()) {
        QVERIFY(answerer.boxes().isEmpty());
    } else {
        // Exactly one box, since Return must press Add once and not also the window's default
        // button.
        QCOMPARE(answerer.boxes().size(), 1);
        QCOMPARE(answerer.boxes().first().title, QStringLiteral("Vigitray: warning"));
        QCOMPARE(answerer.boxes().first().text, warning);
        QCOMPARE(answerer.boxes().first().icon, QMessageBox::Warning);
    }
    // The form reads the list as it shows it.
    QCOMPARE(services ? agent.configurationWindow().readConfigFromForm().ServicesList : agent.configurationWindow().readConfigFromForm().HostsList, listAfter);
}

// A name can hold anything, also markup. The warning has to show it as typed.
void tst_ConfigForm::duplicateWarningShowsTheNameLiterally()
{
    ServerConfig record = loopbackProfile(QStringLiteral("p"));
    record.HostsList = QStringList{QStringLiteral("<b>x</b>")};
    writeStore(QList<ServerConfig>{record});
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();
    // Differs from the listed name in case alone, so it counts as a duplicate; the warning quotes
    // the typed form and not the listed one.
    type(ui.edAddHost, QStringLiteral("<B>X</B>"));
    click(ui.btnAddHost);
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().text, QStringLiteral("Host with name \"<B>X</B>\" was already added to the list."));
    // With automatic detection a message box would take text with tags for rich text and show a
    // bold X instead of the name.
    QCOMPARE(answerer.boxes().first().textFormat, Qt::PlainText);
}

void tst_ConfigForm::deletingSelectedNames()
{
    ServerConfig record = loopbackProfile(QStringLiteral("p"));
    // Five hosts are enough for a selection with gaps at the start, in the middle and at the end.
    record.HostsList = QStringList{"a", "b", "c", "d", "e"};
    record.ServicesList = QStringList{"HTTP", "SSH"};
    writeStore(QList<ServerConfig>{record});
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();

    click(ui.btnDelHost); // nothing selected: nothing happens
    QCOMPARE(ui.listHosts->count(), 5);

    // Has to come before the rows' places are asked for, because the clicks below go to positions
    // inside the visible list.
    reveal(ui.listHosts);
    auto itemCentre = [&ui](int row) { return ui.listHosts->visualItemRect(ui.listHosts->item(row)).center(); };
    QTest::mouseClick(ui.listHosts->viewport(), Qt::LeftButton, Qt::NoModifier, itemCentre(0));
    // Control adds to the selection; a plain click would drop the row chosen before.
    QTest::mouseClick(ui.listHosts->viewport(), Qt::LeftButton, Qt::ControlModifier, itemCentre(2));
    QTest::mouseClick(ui.listHosts->viewport(), Qt::LeftButton, Qt::ControlModifier, itemCentre(4));
    QCOMPARE(ui.listHosts->selectedItems().size(), 3);
    click(ui.btnDelHost);
    // Rows 0, 2 and 4 are removed. Each removal moves the later rows up, so deleting by row
    // numbers noted beforehand would hit wrong ones: with "a" gone, row 2 is "d".
    QCOMPARE(listTexts(ui.listHosts), (QStringList{"b", "d"}));
    // Each Delete button works on its own list.
    QCOMPARE(listTexts(ui.listServices), (QStringList{"HTTP", "SSH"}));

    ui.listServices->item(1)->setSelected(true);
    click(ui.btnDelService);
    QCOMPARE(listTexts(ui.listServices), QStringList{"HTTP"});
    QVERIFY(answerer.boxes().isEmpty());
}

void tst_ConfigForm::httpsTickWritesItsPort()
{
    writeStore(QStringList{QStringLiteral("p")});
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();
    // The port of the test profile, neither 80 nor 443, so both values below must come from the
    // tick.
    QCOMPARE(ui.edServerPort->text(), QStringLiteral("9"));
    QVERIFY(!ui.grBoxSsl->isEnabled());

    type(ui.edServerPort, QStringLiteral("8080"));
    QCOMPARE(ui.edServerPort->text(), QStringLiteral("8080"));
    // Ticking replaces whatever port was typed, 8080 here, with the usual one for HTTPS. A port of
    // one's own has to be typed after the tick.
    click(ui.cbUseHttps);
    QCOMPARE(ui.edServerPort->text(), QStringLiteral("443"));
    QVERIFY(ui.grBoxSsl->isEnabled());
    type(ui.edServerPort, QStringLiteral("8443"));
    // Unticking writes 80. Neither the 8080 typed first nor the 8443 typed last comes back.
    click(ui.cbUseHttps);
    QCOMPARE(ui.edServerPort->text(), QStringLiteral("80"));
    QVERIFY(!ui.grBoxSsl->isEnabled());
}

void tst_ConfigForm::trayMessagesDisableAutoClose()
{
    writeStore(QStringList{QStringLiteral("p")});
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();

    // The closing time can be set once auto-close is ticked.
    click(ui.cbAutoClose);
    QVERIFY(ui.spinBoxClose->isEnabled());
    // Tray messages take the place of popup windows, so the options for popups are locked, while
    // opening the address from a tray message becomes available.
    click(ui.cbUseTrayMessages);
    QVERIFY(!ui.cbAutoClose->isEnabled());
    QVERIFY(!ui.spinBoxClose->isEnabled());
    QVERIFY(!ui.lbMinutes->isEnabled());
    QVERIFY(!ui.cbPopupsStayOnTop->isEnabled());
    QVERIFY(ui.cbOpenUrlFromTray->isEnabled());
    // The tick of auto-close was kept while it was locked, so its time field opens again together
    // with it.
    click(ui.cbUseTrayMessages);
    QVERIFY(ui.cbAutoClose->isEnabled());
    QVERIFY(ui.spinBoxClose->isEnabled());
    QVERIFY(ui.lbMinutes->isEnabled());

    // Without auto-close ticked, unticking leaves the time fields as they are.
    click(ui.cbAutoClose);
    // From here auto-close is off, and the second round has to leave the time field locked
    // although it unlocks the box itself.
    QVERIFY(!ui.spinBoxClose->isEnabled());
    click(ui.cbUseTrayMessages);
    QVERIFY(!ui.lbMinutes->isEnabled());
    click(ui.cbUseTrayMessages);
    QVERIFY(ui.cbAutoClose->isEnabled());
    QVERIFY(!ui.spinBoxClose->isEnabled());
    QVERIFY(!ui.lbMinutes->isEnabled());
}

void tst_ConfigForm::whatCountsAsAnEdit_data()
{
    // Each row carries its own action as a function, which the test calls with the form once the
    // window is open.
    QTest::addColumn<FormAction>("action");
    QTest::addColumn<bool>("edited");

    QTest::newRow("typing an address") << FormAction([](Ui::VigitrayClass &ui) {
        type(ui.edServerAddress, QStringLiteral("typed.lan"));
    }) << true;
    QTest::newRow("ticking a box") << FormAction([](Ui::VigitrayClass &ui) { click(ui.cbDisableSounds); }) << true;
    QTest::newRow("choosing a radio button")
        << FormAction([](Ui::VigitrayClass &ui) { click(ui.rbOnlyListedSrvcs); }) << true;
    // A key press changes the number as a user would. A value set by the program can count as
    // well, which a separate test covers.
    QTest::newRow("period by keyboard") << FormAction([](Ui::VigitrayClass &ui) {
        reveal(ui.spinBoxPeriod);
        QTest::keyClick(ui.spinBoxPeriod, Qt::Key_Down);
    }) << true;
    // Pressing the button counts by itself; whether the list really changed is not looked at. The
    // same goes for Delete in the next row.
    QTest::newRow("Add with an empty entry") << FormAction([](Ui::VigitrayClass &ui) { click(ui.btnAddHost); }) << true;
    QTest::newRow("Delete with nothing selected")
        << FormAction([](Ui::VigitrayClass &ui) { click(ui.btnDelService); }) << true;
    // These settings belong to the program and not to a profile, so a switch of profiles would not
    // lose them.
    QTest::newRow("general settings page")
        << FormAction([](Ui::VigitrayClass &ui) { click(ui.cbDisableAutoUpdate); }) << false;
    // Turning pages changes no value. The way ends on the profile page, where the list for the
    // switch is.
    QTest::newRow("looking at other pages") << FormAction([](Ui::VigitrayClass &ui) {
        ui.tabConfig->setCurrentIndex(4);
        ui.tabMain->setCurrentIndex(1);
        ui.tabMain->setCurrentIndex(0);
    }) << false;
    QTest::newRow("nothing") << FormAction([](Ui::VigitrayClass &) {}) << false;
}

void tst_ConfigForm::whatCountsAsAnEdit()
{
    QFETCH(FormAction, action);
    QFETCH(bool, edited);
    writeStore(QList<ServerConfig>{loopbackProfile(QStringLiteral("first"), false),
                                   loopbackProfile(QStringLiteral("second"), false)});
    // The question is answered with No: the edits are dropped and nothing is stored.
    ModalAnswerer answerer(QMessageBox::No);
    Vigitray agent;
    agent.configurationWindow().showAndReadConfig();
    action(agent.configurationWindow().form());
    // The action itself must not bring up a box, or the count of the switch would say nothing.
    QVERIFY(answerer.boxes().isEmpty());
    // Unsaved edits make the switch ask first.
    QCOMPARE(switchDownAndCountBoxes(agent, answerer), edited ? 1 : 0);
    if (edited)
        QCOMPARE(answerer.boxes().first().title, QStringLiteral("Vigitray: configuration changed"));
    // Answering No gives up the edits but still carries out the switch.
    QCOMPARE(agent.configurationWindow().form().cboxProfileName->currentText(), QStringLiteral("second"));
}

void tst_ConfigForm::showingADifferentPeriodCountsAsAnEdit()
{
    // Spin boxes report values the program sets as well: opening the window
    // on a profile whose period differs from the first one's counts as a
    // change, so the next switch asks. A switch itself clears the flag, so
    // the switches after it ask nothing.
    QList<ServerConfig> profiles{loopbackProfile(QStringLiteral("first"), false),
                                 loopbackProfile(QStringLiteral("second"), false),
                                 loopbackProfile(QStringLiteral("third"), false)};
    // The periods are 600, 30 and 90, all different, so each change of profile changes the spin
    // box.
    profiles[1].RequestPeriod = 30;
    profiles[1].AutoCloseTime = 3;
    profiles[2].RequestPeriod = 90;
    writeStore(profiles);
    ModalAnswerer answerer(QMessageBox::No);
    Vigitray agent;
    // The form ends up with 30 where the first profile has 600. That change sets the flag although
    // nobody touched the form.
    agent.configurationWindow().showAndReadConfig(QStringLiteral("second"));
    QCOMPARE(agent.configurationWindow().form().spinBoxPeriod->value(), 30);
    // This switch asks because of the flag. Going on to 90 changes the spin box once more, but the
    // flag is cleared afterwards.
    QCOMPARE(switchDownAndCountBoxes(agent, answerer), 1);
    QCOMPARE(agent.configurationWindow().form().spinBoxPeriod->value(), 90);
    // Jumps from the third profile to the first, 90 to 600. The number of boxes stays at 1, so a
    // switch leaves no flag behind.
    QTest::keyClick(agent.configurationWindow().form().cboxProfileName, Qt::Key_Home);
    QCOMPARE(agent.configurationWindow().form().spinBoxPeriod->value(), 600);
    QCOMPARE(answerer.boxes().size(), 1);
    // Nothing was stored by answering No.
    QCOMPARE(agent.serverSessions().at(1)->config().RequestPeriod, 30);
}

// The JSON status needs no expressions, and only the pages tell no soft state.
void tst_ConfigForm::dataSourceSwitchesFields_data()
{
    // The column "expert" is what the profile has stored; the last three say which fields should
    // be usable for the chosen source.
    QTest::addColumn<bool>("expert");
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("expertChoice");
    QTest::addColumn<bool>("expertFields");
    QTest::addColumn<bool>("hardStatesOnly");

    // Pages need patterns, so the expert fields are open, but they give no soft states, so the
    // choice of hard states alone is locked.
    QTest::newRow("pages, expert") << true << int(ServerConfig::PagesSource) << true << true << false;
    // Expert mode is stored, yet its fields are locked because this source does not use them.
    QTest::newRow("json, expert") << true << int(ServerConfig::JsonSource) << false << false << true;
    // The automatic source can end up with either kind of data, so the fields of both stay open.
    QTest::newRow("auto, expert") << true << int(ServerConfig::AutoSource) << true << true << true;
    QTest::newRow("json, basic") << false << int(ServerConfig::JsonSource) << false << false << true;
    // Expert mode may be chosen but is not, so its fields stay locked.
    QTest::newRow("auto, basic") << false << int(ServerConfig::AutoSource) << true << false << true;
}

void tst_ConfigForm::dataSourceSwitchesFields()
{
    QFETCH(bool, expert);
    QFETCH(int, source);
    ServerConfig record = loopbackProfile(QStringLiteral("p"), false);
    record.UseBasicRegExpConfig = !expert;
    // Needed after the mode is changed, so that the patterns stored with the profile fit it.
    record.applyEffectiveValues();
    writeStore(QList<ServerConfig>{record});
    ModalAnswerer answerer;
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();
    // The pages are what a profile uses unless told otherwise, so the rows below start from there.
    QCOMPARE(ui.cboxDataSource->currentIndex(), int(ServerConfig::PagesSource));

    // Through json first, so that every field has to come back.
    ui.cboxDataSource->setCurrentIndex(ServerConfig::JsonSource);
    // The entries of the box stand in the order of the enum, so its values serve as indexes. In
    // the rows for JSON this call changes nothing more.
    ui.cboxDataSource->setCurrentIndex(source);
    // QTEST compares with the named column of the current row.
    QTEST(ui.rbExpertRegExpConfig->isEnabled(), "expertChoice");
    QTEST(ui.frameExpertRegExpConf->isEnabled(), "expertFields");
    QTEST(ui.cbHardStatesOnly->isEnabled(), "hardStatesOnly");
    // The fields of the basic mode depend on the stored mode alone; the source does not lock them.
    QCOMPARE(ui.frameBasicRegExpConf->isEnabled(), !expert);
    // The chosen index has to come back as the matching enum value, so a new entry in the box
    // needs its place in the enum too.
    QCOMPARE(agent.configurationWindow().readConfigFromForm().DataSource, ServerConfig::DataSourceKind(source));
}

VIGITRAY_TEST_MAIN(tst_ConfigForm)
#include "tst_ConfigForm.moc"
