// The Nagios page of the configuration form: a profile's Nagios-only settings
// shown and read back unchanged, the defaults a profile starts with, what the
// data source allows, and the fields it owns when a check fails.
#include "TestMain.h"

#include "NagiosServerPage.h"
#include "ui_Vigitray.h"

#include <QSignalSpy>

namespace {

// The program's real form with the page attached, built anew for each test or data row so that no
// widget state carries over.
struct Form
{
    QWidget window;
    Ui::VigitrayClass ui;
    NagiosServerPage *page = nullptr;

    Form()
    {
        // Must come before the page is created: until setupUi() has run, the widget pointers in ui
        // that the page receives are not set.
        ui.setupUi(&window);
        page = new NagiosServerPage(ui, &window);
    }
};

// A profile whose values differ from the defaults and, where possible, from each other. Positions
// 2, 3, 1 and 4, 5, 6 reveal two swapped spin values, which equal numbers would hide.
ServerConfig nagiosProfile()
{
    ServerConfig c;
    c.UseUserDefExecDir = true;
    c.UserDefNagiosExecDir = QStringLiteral("/icinga/cgi-bin/");
    c.UseUserDefHostsRequest = true;
    c.UserDefHostsRequest = QStringLiteral("status.cgi?host=all&limit=5");
    // Switched off while its text below is still set: a request that is not in use must survive
    // showing and reading as well.
    c.UseUserDefSrvcsRequest = false;
    c.UserDefServicesRequest = QStringLiteral("status.cgi?servicestatustypes=28");
    c.DataSource = ServerConfig::AutoSource;
    c.UseUserDefHostsRegExp = true;
    c.UserDefHostsRegExp = QStringLiteral("<td class='(\\w+)'>(.*)</td>");
    c.HostStatRxPos = 2;
    c.HostLinkRxPos = 3;
    c.HostNameRxPos = 1;
    c.UseUserDefSrvcsRegExp = true;
    c.UserDefSrvcsRegExp = QStringLiteral("x(y)z");
    c.SrvStatRxPos = 4;
    c.SrvLinkRxPos = 5;
    c.SrvNameRxPos = 6;
    return c;
}

// Compares just the settings this page is responsible for. It stops at the first difference and
// returns to the caller, with the test marked as failed.
void compareNagiosFields(const ServerConfig &a, const ServerConfig &b)
{
    QCOMPARE(a.UseUserDefExecDir, b.UseUserDefExecDir);
    QCOMPARE(a.UserDefNagiosExecDir, b.UserDefNagiosExecDir);
    QCOMPARE(a.UseUserDefHostsRequest, b.UseUserDefHostsRequest);
    QCOMPARE(a.UserDefHostsRequest, b.UserDefHostsRequest);
    QCOMPARE(a.UseUserDefSrvcsRequest, b.UseUserDefSrvcsRequest);
    QCOMPARE(a.UserDefServicesRequest, b.UserDefServicesRequest);
    QCOMPARE(a.DataSource, b.DataSource);
    QCOMPARE(a.UseUserDefHostsRegExp, b.UseUserDefHostsRegExp);
    QCOMPARE(a.UserDefHostsRegExp, b.UserDefHostsRegExp);
    QCOMPARE(a.HostStatRxPos, b.HostStatRxPos);
    QCOMPARE(a.HostLinkRxPos, b.HostLinkRxPos);
    QCOMPARE(a.HostNameRxPos, b.HostNameRxPos);
    QCOMPARE(a.UseUserDefSrvcsRegExp, b.UseUserDefSrvcsRegExp);
    QCOMPARE(a.UserDefSrvcsRegExp, b.UserDefSrvcsRegExp);
    QCOMPARE(a.SrvStatRxPos, b.SrvStatRxPos);
    QCOMPARE(a.SrvLinkRxPos, b.SrvLinkRxPos);
    QCOMPARE(a.SrvNameRxPos, b.SrvNameRxPos);
}

} // namespace

class tst_NagiosServerPage : public QObject
{
    Q_OBJECT

private slots:
    void showsAndReadsBackAProfile();
    void defaults_data();
    void defaults();
    void dataSourceDecidesExpressionsAndHardStates_data();
    void dataSourceDecidesExpressionsAndHardStates();
    void fieldsOfFailedChecks_data();
    void fieldsOfFailedChecks();
    void choosingASourceCountsAsAnEdit();
};

void tst_NagiosServerPage::showsAndReadsBackAProfile()
{
    Form form;
    const ServerConfig shown = nagiosProfile();
    form.page->show(shown);
    // Starts with default values, so every match with the shown profile must have been written by
    // read().
    ServerConfig read;
    form.page->read(read);
    compareNagiosFields(read, shown);
    QVERIFY(form.page->serves(shown));

    // What the page checks comes from its own fields.
    ProfileChecks::FormFields fields;
    form.page->collect(fields);
    QCOMPARE(fields.useHostsRequest, true);
    QCOMPARE(fields.hostsRequest, shown.UserDefHostsRequest);
    // The switched-off request is handed over together with its text; the flag, not an empty
    // string, says that it is unused.
    QCOMPARE(fields.useSrvcsRequest, false);
    QCOMPARE(fields.servicesRequest, shown.UserDefServicesRequest);
    QCOMPARE(fields.useHostsRegExp, true);
    QCOMPARE(fields.hostsRegExp, shown.UserDefHostsRegExp);
    QCOMPARE(fields.useSrvcsRegExp, true);
    QCOMPARE(fields.srvcsRegExp, shown.UserDefSrvcsRegExp);
}

void tst_NagiosServerPage::defaults_data()
{
    QTest::addColumn<bool>("newProfile");
    QTest::addColumn<int>("source");
    // Resetting a stored profile leads to the pages source, while a new one starts with automatic
    // choice. The enum travels as int, which needs no metatype registration.
    QTest::newRow("stored profile reset") << false << int(ServerConfig::PagesSource);
    QTest::newRow("profile made in the window") << true << int(ServerConfig::AutoSource);
}

void tst_NagiosServerPage::defaults()
{
    QFETCH(bool, newProfile);
    QFETCH(int, source);
    Form form;
    // Fills the form with other values first, so a field that showDefaults() forgets keeps its old
    // content and fails the comparison.
    form.page->show(nagiosProfile());
    form.page->showDefaults(newProfile);

    ServerConfig read;
    form.page->read(read);
    // The flags are not assigned below and thus keep the defaults of ServerConfig itself, which
    // the page must match.
    ServerConfig expected;
    expected.UserDefNagiosExecDir = QString::fromLatin1(defaultExecDir);
    expected.UserDefHostsRequest = QString::fromLatin1(defaultHostsRequest);
    expected.UserDefServicesRequest = QString::fromLatin1(defaultServicesRequest);
    expected.UserDefHostsRegExp = QString::fromLatin1(defaultHostsRegExp);
    expected.UserDefSrvcsRegExp = QString::fromLatin1(defaultSrvcsRegExp);
    // The default expressions capture status, link and name in this order, for hosts and services
    // alike.
    expected.HostStatRxPos = expected.SrvStatRxPos = 1;
    expected.HostLinkRxPos = expected.SrvLinkRxPos = 2;
    expected.HostNameRxPos = expected.SrvNameRxPos = 3;
    expected.DataSource = ServerConfig::DataSourceKind(source);
    compareNagiosFields(read, expected);
}

// Expert mode is offered unless the source is JSON, and its frame is enabled when it is both
// offered and chosen. Hard states are offered for JSON and automatic choice. In the row "json,
// expert" the frame therefore stays disabled although expert mode is selected.
void tst_NagiosServerPage::dataSourceDecidesExpressionsAndHardStates_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("expertChosen");
    QTest::addColumn<bool>("expertOffered");
    QTest::addColumn<bool>("expertFrameEnabled");
    QTest::addColumn<bool>("hardStatesOffered");
    QTest::newRow("pages, basic") << int(ServerConfig::PagesSource) << false << true << false << false;
    QTest::newRow("pages, expert") << int(ServerConfig::PagesSource) << true << true << true << false;
    QTest::newRow("json, expert") << int(ServerConfig::JsonSource) << true << false << false << true;
    QTest::newRow("auto, expert") << int(ServerConfig::AutoSource) << true << true << true << true;
    QTest::newRow("auto, basic") << int(ServerConfig::AutoSource) << false << true << false << true;
}

void tst_NagiosServerPage::dataSourceDecidesExpressionsAndHardStates()
{
    QFETCH(int, source);
    QFETCH(bool, expertChosen);
    QFETCH(bool, expertOffered);
    QFETCH(bool, expertFrameEnabled);
    QFETCH(bool, hardStatesOffered);
    // The mode is selected before show(), so the page has to combine it with the source of the
    // profile it is given.
    Form form;
    (expertChosen ? form.ui.rbExpertRegExpConfig : form.ui.rbBaseRegExpConfig)->setChecked(true);
    ServerConfig c = nagiosProfile();
    c.DataSource = ServerConfig::DataSourceKind(source);
    form.page->show(c);
    QCOMPARE(form.ui.rbExpertRegExpConfig->isEnabled(), expertOffered);
    QCOMPARE(form.ui.frameExpertRegExpConf->isEnabled(), expertFrameEnabled);
    QCOMPARE(form.ui.cbHardStatesOnly->isEnabled(), hardStatesOffered);
}

void tst_NagiosServerPage::fieldsOfFailedChecks_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("tab");
    using ProfileChecks::Rule;
    // Widgets are identified by object name, which keeps the table free of pointers into a form
    // that does not exist yet.
    QTest::newRow("hosts request") << int(Rule::HostsRequest) << "edHostsRequest" << "tabConfigServer";
    QTest::newRow("services request") << int(Rule::ServicesRequest) << "edServicesRequest" << "tabConfigServer";
    QTest::newRow("hosts expression") << int(Rule::HostsRegExp) << "edHostsRegExp" << "tabConfigRegExp";
    QTest::newRow("services expression") << int(Rule::SrvcsRegExp) << "edSrvcsRegExp" << "tabConfigRegExp";
    // The window's own rules are not the page's.
    QTest::newRow("profile name") << int(Rule::ProfileName) << QString() << QString();
    QTest::newRow("server address") << int(Rule::ServerAddress) << QString() << QString();
    QTest::newRow("hosts list") << int(Rule::HostsList) << QString() << QString();
}

void tst_NagiosServerPage::fieldsOfFailedChecks()
{
    QFETCH(int, rule);
    QFETCH(QString, field);
    QFETCH(QString, tab);
    Form form;
    // Starts as null, so a rule the page does not own leaves it null and compares equal to the
    // empty tab name.
    QWidget *foundTab = nullptr;
    const QWidget *found = form.page->fieldFor(ProfileChecks::Rule(rule), &foundTab);
    // A null pointer becomes an empty string, which lets owned and foreign rules share one
    // comparison.
    QCOMPARE(found ? found->objectName() : QString(), field);
    QCOMPARE(foundTab ? foundTab->objectName() : QString(), tab);
}

void tst_NagiosServerPage::choosingASourceCountsAsAnEdit()
{
    Form form;
    ServerConfig c = nagiosProfile();
    c.DataSource = ServerConfig::PagesSource;
    // Attached before show(), otherwise a signal sent while the profile is being displayed would
    // go unnoticed.
    QSignalSpy modified(form.page, &ServerKindPage::modified);
    // Shown by the program: no edit.
    form.page->show(c);
    QCOMPARE(modified.count(), 0);
    // Chosen by the user.
    form.ui.cboxDataSource->setFocus();
    // A real key press takes the path of a user's choice. One step down from the pages source
    // lands on JSON, and the next check also ties the order of the list to the enum values.
    QTest::keyClick(form.ui.cboxDataSource, Qt::Key_Down);
    QCOMPARE(form.ui.cboxDataSource->currentIndex(), int(ServerConfig::JsonSource));
    // One choice must be reported once, not again for the widgets that are enabled or disabled as
    // a result.
    QCOMPARE(modified.count(), 1);
}

VIGITRAY_TEST_MAIN(tst_NagiosServerPage)
#include "tst_NagiosServerPage.moc"
