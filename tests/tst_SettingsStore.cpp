// The settings store's layout, read and written through a real settings file
// in the test's own home directory.
#include "SettingsStore.h"
#include "TestMain.h"

#include <QFile>

namespace {

// Opens the settings afresh on each call. QSettings cannot be copied; returning it like this works
// because the object is built directly in the caller's variable. The tests write through one such
// object and read through another, so the values have to pass through the file.
QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morrowick"),
                     QStringLiteral("Vigitray"));
}

// Every field away from its default, in expert mode so the patterns are kept.
ServerConfig unusualRecord()
{
    // A field left at its default would pass the round trip even if the store dropped it, because
    // reading would give the same default. A new field therefore needs a value here that differs
    // from its default. The Alertmanager fields have a round trip of their own further down.
    ServerConfig c;
    c.ProfileName = QStringLiteral("Main Nagios");
    c.ProfileEnabled = false;
    c.ServerAddress = QStringLiteral("nagios.example.net");
    // With HTTPS on, this port is stored under HTTPSPort, not HTTPPort.
    c.ServerPort = QStringLiteral("8443");
    c.RequestPeriod = 42;
    c.UseHTTPS = true;
    c.AutoClose = true;
    c.AutoCloseTime = 3;
    c.UseUserDefExecDir = true;
    // Survives only because UseUserDefExecDir is on; with the flag off, reading puts the default
    // directory in its place.
    c.UserDefNagiosExecDir = QStringLiteral("/cgi-bin/nagios4/");
    c.UseUserDefHostsRequest = true;
    c.UserDefHostsRequest = QStringLiteral("status.cgi?hostgroup=web&style=hostdetail");
    c.UseUserDefSrvcsRequest = true;
    c.UserDefServicesRequest = QStringLiteral("status.cgi?host=all&servicestatustypes=16");
    c.UseHTTPAuth = true;
    c.Login = QStringLiteral("nagiosadmin");
    c.AllExceptSpecifedHosts = false;
    c.OnlyListedHosts = true;
    // Neither list has equal neighbours, since reading would drop the repeat and the records would
    // differ.
    c.HostsList = QStringList{QStringLiteral("web01"), QStringLiteral("Mail Server")};
    c.UseFilterRegExpHosts = true;
    c.AllExceptSpecifedSrvcs = false;
    c.OnlyListedSrvcs = true;
    // A colon and a space inside the entries check that the list is stored entry by entry and not
    // split at such characters.
    c.ServicesList = QStringList{QStringLiteral("HTTP:web01:web02"), QStringLiteral("Disk Usage")};
    c.UseFilterRegExpSrvcs = true;
    // This is the expert mode meant above.
    c.UseBasicRegExpConfig = false;
    c.UseHostDownStat = false;
    c.UseHostUnreachStat = false;
    c.UseSrvCritStat = false;
    c.UseSrvWarnStat = false;
    c.UseSrvUnknStat = true;
    c.UseUserDefHostsRegExp = true;
    // Backslashes, quotes and angle brackets have to come back unchanged from the escaping of the
    // settings file.
    c.UserDefHostsRegExp = QStringLiteral("<tr class='(\\w+)'><a href='([^']+)'>([^<]+)</a>");
    // The six positions in this record, 3, 0 and 7 for hosts and 2, 1 and 4 for services, all
    // differ, so two keys mixed up in the store would show.
    c.HostStatRxPos = 3;
    c.HostLinkRxPos = 0;
    c.HostNameRxPos = 7;
    c.UseUserDefSrvcsRegExp = true;
    c.UserDefSrvcsRegExp = QStringLiteral("svc=(.*)");
    c.SrvStatRxPos = 2;
    c.SrvLinkRxPos = 1;
    c.SrvNameRxPos = 4;
    c.EnableHostsMonitoring = false;
    c.ShowHostsMessages = false;
    c.EnableSrvcsMonitoring = false;
    c.ShowSrvcsMessages = false;
    c.PopupsStayOnTop = false;
    c.UseTrayMessages = true;
    c.OpenUrlFromTray = false;
    c.DisableSounds = true;
    c.FlashesInTray = false;
    c.DenySSLCert = false;
    c.HideHandledProblems = true;
    // Differs from the pages source, which is what a profile without the key gets.
    c.DataSource = ServerConfig::JsonSource;
    c.HardStatesOnly = true;
    c.AnnounceWorsening = true;
    c.CACertificate = QStringLiteral("/etc/icinga2/pki/ca.crt");
    c.IcingaWebUrl = QStringLiteral("https://mon.example.org/icingaweb2/");
    // Both limits lie inside the range accepted on reading; a value outside would come back
    // changed and break the comparison.
    c.FailAfterSeconds = 90;
    c.RequestTimeout = 45;
    return c;
}

} // namespace

// Every test starts with no settings file and writes only the keys it needs. Where a test writes
// first, it does so in an inner block, whose end destroys the QSettings object and brings the
// values to the file. Profiles are elements of the array NagiosServers; QSettings counts its keys
// from 1, so setArrayIndex(0) belongs to "NagiosServers/1/".
class tst_SettingsStore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and before each data row, so no key is left
    // over from the row before.
    void init() { QFile::remove(TestSupport::settingsFilePath()); }

    void everyFieldSurvivesWriteAndRead();
    void httpsPortGoesUnderItsOwnKey();
    void missingPortTakesTheProtocolDefault();
    void storedProfileWithoutNewerKeys();
    void passwordNeverReachesTheFile();
    void adjacentRepeatsAreDropped();
    void oldLists_data();
    void oldLists();
    void defaultsAreWrittenExactly();
    void findProfileIndexIsExactAndCaseSensitive();
    void disabledProfileKeepsAnEmptyAddress();
    void dataSourceKey_data();
    void dataSourceKey();
    void serverTypeKey_data();
    void serverTypeKey();
    void timeLimitKeys_data();
    void timeLimitKeys();
    void alertmanagerKeysSurviveWriteAndRead();
};

void tst_SettingsStore::everyFieldSurvivesWriteAndRead()
{
    const ServerConfig written = unusualRecord();
    {
        // The block ends the life of the writer before the second object reads.
        QSettings s = store();
        s.beginWriteArray(QStringLiteral("NagiosServers"), 1);
        s.setArrayIndex(0);
        SettingsStore::writeServerConfig(s, written);
        s.endArray();
    }
    QSettings s = store();
    // The array has to report the size given to beginWriteArray(), one profile.
    QCOMPARE(s.beginReadArray(QStringLiteral("NagiosServers")), 1);
    s.setArrayIndex(0);
    // Reads relative to the open array element, which is why other tests can use a plain group
    // instead.
    const ServerConfig read = SettingsStore::readServerConfig(s);
    s.endArray();

    ServerConfig expected = written;
    expected.Password.clear(); // passwords live in the credential store
    // Taking the value over from the record read leaves this field out of the comparison, as it
    // can differ without any loss in the store.
    expected.ConfigValid = read.ConfigValid; // decided by validation, not stored
    QCOMPARE(read, expected);
    // Full paths work only once endArray() has been called; inside the array the key would be
    // looked up below the current element.
    QVERIFY(!s.contains(QStringLiteral("NagiosServers/1/ConfigValid")));
}

// Each protocol has its own port key, so changing a profile from HTTP to HTTPS does not lose the
// port it used before.
void tst_SettingsStore::httpsPortGoesUnderItsOwnKey()
{
    {
        QSettings s = store();
        s.beginWriteArray(QStringLiteral("NagiosServers"), 1);
        s.setArrayIndex(0);
        // The HTTP port from earlier, which writing an HTTPS profile must leave alone.
        s.setValue(QStringLiteral("HTTPPort"), QStringLiteral("8080"));
        ServerConfig c;
        c.ProfileName = QStringLiteral("tls");
        c.UseHTTPS = true;
        c.ServerPort = QStringLiteral("8443");
        SettingsStore::writeServerConfig(s, c);
        s.endArray();
    }
    QSettings s = store();
    QCOMPARE(s.value(QStringLiteral("NagiosServers/1/HTTPSPort")).toString(), QStringLiteral("8443"));
    // Had the port gone into the wrong key, this would be 8443.
    QCOMPARE(s.value(QStringLiteral("NagiosServers/1/HTTPPort")).toString(), QStringLiteral("8080"));
    s.beginReadArray(QStringLiteral("NagiosServers"));
    s.setArrayIndex(0);
    // UseHTTPS decides which of the two stored ports becomes ServerPort.
    QCOMPARE(SettingsStore::readServerConfig(s).ServerPort, QStringLiteral("8443"));
}

void tst_SettingsStore::missingPortTakesTheProtocolDefault()
{
    QSettings s = store();
    s.beginGroup(QStringLiteral("p"));
    s.setValue(QStringLiteral("UseHTTPS"), true);
    s.setValue(QStringLiteral("HTTPPort"), QStringLiteral("8080"));
    // The stored HTTP port 8080 must not stand in for the HTTPS one: without HTTPSPort the result
    // is 443.
    QCOMPARE(SettingsStore::readServerConfig(s).ServerPort, QStringLiteral("443"));
    s.setValue(QStringLiteral("UseHTTPS"), false);
    // The same stored keys with the protocol changed: now HTTPPort counts.
    QCOMPARE(SettingsStore::readServerConfig(s).ServerPort, QStringLiteral("8080"));
    s.remove(QStringLiteral("HTTPPort"));
    // With neither port stored, plain HTTP falls back to 80.
    QCOMPARE(SettingsStore::readServerConfig(s).ServerPort, QStringLiteral("80"));
}

// A profile written before handled problems could be left out still shows them.
void tst_SettingsStore::storedProfileWithoutNewerKeys()
{
    QSettings s = store();
    s.beginGroup(QStringLiteral("p"));
    s.setValue(QStringLiteral("ProfileName"), QStringLiteral("old"));
    s.setValue(QStringLiteral("ServerAddress"), QStringLiteral("nagios.example"));
    // Without the key the answer has to be false, or an old profile would suddenly hide problems.
    QVERIFY(!SettingsStore::readServerConfig(s).HideHandledProblems);
    s.setValue(QStringLiteral("HideHandledProblems"), true);
    QVERIFY(SettingsStore::readServerConfig(s).HideHandledProblems);
}

void tst_SettingsStore::passwordNeverReachesTheFile()
{
    ServerConfig c = unusualRecord();
    c.Password = QStringLiteral("s3cret-Pa55");
    {
        // The block makes sure the settings are written out before the file is opened below.
        QSettings s = store();
        s.beginGroup(QStringLiteral("p"));
        SettingsStore::writeServerConfig(s, c);
    }
    QFile file(TestSupport::settingsFilePath());
    // Opening succeeds only if the file exists, so the search below cannot pass just because
    // nothing was written.
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Searches the raw bytes of the whole file and not one key, so the password is found under
    // whatever key it might land. It has only letters, digits and a hyphen, which the settings
    // format does not escape.
    QVERIFY(!file.readAll().contains("s3cret-Pa55"));
}

// Only equal neighbours are merged, and case counts: of a, a, B, b, b, a the second a and the
// second b go, while B stays beside b and the last a stays too.
void tst_SettingsStore::adjacentRepeatsAreDropped()
{
    QSettings s = store();
    s.beginGroup(QStringLiteral("p"));
    s.setValue(QStringLiteral("HostsList"), QStringList{"a", "a", "B", "b", "b", "a"});
    s.setValue(QStringLiteral("ServicesList"), QStringList{"x", "x"});
    const ServerConfig c = SettingsStore::readServerConfig(s);
    QCOMPARE(c.HostsList, (QStringList{"a", "B", "b", "a"}));
    QCOMPARE(c.ServicesList, QStringList{"x"});
}

void tst_SettingsStore::oldLists_data()
{
    QTest::addColumn<QString>("joined");
    QTest::addColumn<QStringList>("list");
    // Splitting gives a, b, an empty part, b, c. The empty part has to go before the repeats are
    // looked for; otherwise the two b would not be neighbours and both would stay.
    QTest::newRow("empty part and adjacent repeat") << "a|b||b|c" << QStringList{"a", "b", "c"};
    // The second a is kept, just as when a stored list is read.
    QTest::newRow("repeat that is not adjacent") << "a|b|a" << QStringList{"a", "b", "a"};
    QTest::newRow("leading and trailing bars") << "|web||" << QStringList{"web"};
    // Blanks are neither trimmed nor used as separators, so " x" keeps its leading space.
    QTest::newRow("blanks are names") << "Mail Server| x" << QStringList{"Mail Server", " x"};
    // An empty string gives an empty list, not a list with one empty name.
    QTest::newRow("nothing") << "" << QStringList{};
}

void tst_SettingsStore::oldLists()
{
    QFETCH(QString, joined);
    QFETCH(QStringList, list);
    QCOMPARE(SettingsStore::splitOldList(joined), list);
}

void tst_SettingsStore::defaultsAreWrittenExactly()
{
    {
        // Elements of an earlier array stop counting.
        QSettings s = store();
        // Two elements are announced but only the second gets a name, so that something is there
        // for the defaults to put out of use.
        s.beginWriteArray(QStringLiteral("NagiosServers"), 2);
        s.setArrayIndex(1);
        s.setValue(QStringLiteral("ProfileName"), QStringLiteral("old"));
        s.endArray();
    }
    SettingsStore::writeDefaultConfiguration();
    QSettings s = store();
    QCOMPARE(s.value(QStringLiteral("CommonSettings/AvoidOverlappingMessages")).toInt(), 1);
    QCOMPARE(s.value(QStringLiteral("CommonSettings/DisableLocalization")).toBool(), false);
    QCOMPARE(s.value(QStringLiteral("CommonSettings/DisableAutoUpdate")).toBool(), false);
    QCOMPARE(s.value(QStringLiteral("CommonSettings/NumMenuOnLMK")).toInt(), 0);
    // The size is what counts: it has to be 0, whatever keys of the earlier elements may still be
    // stored.
    QCOMPARE(s.beginReadArray(QStringLiteral("NagiosServers")), 0);
    // Closes the array, so that the full path below is looked up from the top again.
    s.endArray();
    // A key that is not there also reads as false, so the comparison above cannot show that the
    // key was written; this does.
    QVERIFY(s.contains(QStringLiteral("CommonSettings/DisableLocalization")));
}

// The result is the index counted from 0, or -1 when no profile has the name.
void tst_SettingsStore::findProfileIndexIsExactAndCaseSensitive()
{
    {
        QSettings s = store();
        s.beginWriteArray(QStringLiteral("NagiosServers"), 3);
        // "Beta" stands before "beta" on purpose: a search that ignored case would return 1 for
        // "beta" and not 2.
        const QStringList names{"alpha", "Beta", "beta"};
        for (int i = 0; i < names.size(); ++i) {
            s.setArrayIndex(i);
            s.setValue(QStringLiteral("ProfileName"), names.at(i));
        }
        s.endArray();
    }
    QCOMPARE(SettingsStore::findProfileIndex(QStringLiteral("alpha")), 0);
    QCOMPARE(SettingsStore::findProfileIndex(QStringLiteral("beta")), 2);
    QCOMPARE(SettingsStore::findProfileIndex(QStringLiteral("Beta")), 1);
    QCOMPARE(SettingsStore::findProfileIndex(QStringLiteral("ALPHA")), -1);
    // An empty name has to match nothing.
    QCOMPARE(SettingsStore::findProfileIndex(QString()), -1);
}

// Reading must not fill in an address for a disabled profile; it stays empty.
void tst_SettingsStore::disabledProfileKeepsAnEmptyAddress()
{
    QSettings s = store();
    s.beginGroup(QStringLiteral("p"));
    s.setValue(QStringLiteral("ProfileEnabled"), false);
    s.setValue(QStringLiteral("UseUserDefExecDir"), false);
    s.setValue(QStringLiteral("UserDefNagiosExecDir"), QStringLiteral("whatever"));
    const ServerConfig c = SettingsStore::readServerConfig(s);
    QVERIFY(!c.ProfileEnabled);
    QVERIFY(c.ServerAddress.isEmpty());
    // The stored text "whatever" is ignored because the flag for an own directory is off, and the
    // default takes its place.
    QCOMPARE(c.UserDefNagiosExecDir, QStringLiteral("/nagios/cgi-bin/"));
}

void tst_SettingsStore::dataSourceKey_data()
{
    // An invalid QVariant tells the test to leave the key out, which is a different case from a
    // key with an empty value.
    QTest::addColumn<QVariant>("stored"); // invalid: no key at all
    QTest::addColumn<int>("read");
    QTest::addColumn<QString>("written");

    QTest::newRow("no key: the pages, as before") << QVariant() << int(ServerConfig::PagesSource) << "pages";
    QTest::newRow("pages") << QVariant("pages") << int(ServerConfig::PagesSource) << "pages";
    QTest::newRow("json") << QVariant("json") << int(ServerConfig::JsonSource) << "json";
    QTest::newRow("auto") << QVariant("auto") << int(ServerConfig::AutoSource) << "auto";
    // Blanks around the value and its case are ignored when reading, and writing back gives the
    // plain form: " JSON" becomes "json".
    QTest::newRow("edited by hand") << QVariant(" JSON") << int(ServerConfig::JsonSource) << "json";
    // A value that is not known is treated like no key, and the next write replaces it with
    // "pages".
    QTest::newRow("unknown value") << QVariant("soap") << int(ServerConfig::PagesSource) << "pages";
}

void tst_SettingsStore::dataSourceKey()
{
    // The column "read" is not fetched here, because QTEST looks it up by its name.
    QFETCH(QVariant, stored);
    QFETCH(QString, written);
    {
        QSettings s = store();
        s.beginWriteArray(QStringLiteral("NagiosServers"), 1);
        s.setArrayIndex(0);
        s.setValue(QStringLiteral("ProfileName"), QStringLiteral("p"));
        // Storing an invalid QVariant would still create the key, so it has to be skipped
        // altogether.
        if (stored.isValid())
            s.setValue(QStringLiteral("DataSource"), stored);
        s.endArray();
    }
    QSettings s = store();
    s.beginReadArray(QStringLiteral("NagiosServers"));
    s.setArrayIndex(0);
    const ServerConfig read = SettingsStore::readServerConfig(s);
    s.endArray();
    QTEST(int(read.DataSource), "read");
    QVERIFY(!read.HardStatesOnly);
    // Profiles stored before the option keep announcing only new problems.
    QVERIFY(!read.AnnounceWorsening);

    // Writes the record back unchanged through the same object, to see which text the store
    // chooses for the value read.
    s.beginWriteArray(QStringLiteral("NagiosServers"), 1);
    s.setArrayIndex(0);
    SettingsStore::writeServerConfig(s, read);
    s.endArray();
    QCOMPARE(s.value(QStringLiteral("NagiosServers/1/DataSource")).toString(), written);
    QCOMPARE(s.value(QStringLiteral("NagiosServers/1/HardStatesOnly")).toBool(), false);
    // Compared as text because a key that was not written would give an empty string; toBool()
    // would be false either way.
    QCOMPARE(s.value(QStringLiteral("NagiosServers/1/AnnounceWorsening")).toString(), QStringLiteral("false"));
}

void tst_SettingsStore::serverTypeKey_data()
{
    QTest::addColumn<QVariant>("stored");
    // Set only in the row with a port of its own; elsewhere the expected port is the default for
    // the server type and protocol.
    QTest::addColumn<QVariant>("storedHttpsPort");
    QTest::addColumn<int>("read");
    QTest::addColumn<bool>("https");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("written");

    QTest::newRow("no key: Nagios, as before") << QVariant() << QVariant() << int(ServerConfig::NagiosServer) << false
                                               << "80" << "nagios";
    QTest::newRow("nagios") << QVariant("nagios") << QVariant() << int(ServerConfig::NagiosServer) << false << "80"
                            << "nagios";
    // The test stores UseHTTPS as false, so the expected true can only come from the server type.
    QTest::newRow("icinga2: always HTTPS, the API's port")
        << QVariant("icinga2") << QVariant() << int(ServerConfig::Icinga2Server) << true << "5665" << "icinga2";
    QTest::newRow("icinga2 on a port of its own")
        << QVariant("icinga2") << QVariant("15665") << int(ServerConfig::Icinga2Server) << true << "15665" << "icinga2";
    // As with the data source, blanks and case do not matter and the plain form is written back.
    QTest::newRow("edited by hand") << QVariant(" Icinga2 ") << QVariant() << int(ServerConfig::Icinga2Server) << true
                                    << "5665" << "icinga2";
    QTest::newRow("alertmanager: HTTP on 9093") << QVariant("alertmanager") << QVariant()
                                                << int(ServerConfig::AlertmanagerServer) << false << "9093"
                                                << "alertmanager";
    // An unknown type falls back to Nagios, with plain HTTP on port 80.
    QTest::newRow("unknown value") << QVariant("zabbix") << QVariant() << int(ServerConfig::NagiosServer) << false
                                   << "80" << "nagios";
}

void tst_SettingsStore::serverTypeKey()
{
    QFETCH(QVariant, stored);
    QFETCH(QVariant, storedHttpsPort);
    QFETCH(QString, port);
    QFETCH(QString, written);
    {
        QSettings s = store();
        s.beginWriteArray(QStringLiteral("NagiosServers"), 1);
        s.setArrayIndex(0);
        s.setValue(QStringLiteral("ProfileName"), QStringLiteral("p"));
        // Stored explicitly, so that the Icinga 2 rows show the type overruling it.
        s.setValue(QStringLiteral("UseHTTPS"), false);
        if (stored.isValid())
            s.setValue(QStringLiteral("ServerType"), stored);
        if (storedHttpsPort.isValid())
            s.setValue(QStringLiteral("HTTPSPort"), storedHttpsPort);
        s.endArray();
    }
    QSettings s = store();
    s.beginReadArray(QStringLiteral("NagiosServers"));
    s.setArrayIndex(0);
    const ServerConfig read = SettingsStore::readServerConfig(s);
    s.endArray();
    QTEST(int(read.ServerType), "read");
    QTEST(read.UseHTTPS, "https");
    QCOMPARE(read.ServerPort, port);
    // These keys are not stored in any row, and an unset value has to read as empty for every
    // server type.
    QVERIFY(read.CACertificate.isEmpty());
    QVERIFY(read.IcingaWebUrl.isEmpty());

    s.beginWriteArray(QStringLiteral("NagiosServers"), 1);
    s.setArrayIndex(0);
    SettingsStore::writeServerConfig(s, read);
    s.endArray();
    QCOMPARE(s.value(QStringLiteral("NagiosServers/1/ServerType")).toString(), written);
    // The API's port is kept where an HTTPS port is.
    if (read.ServerType == ServerConfig::Icinga2Server)
        QCOMPARE(s.value(QStringLiteral("NagiosServers/1/HTTPSPort")).toString(), port);
}

// Reading brings both limits into a fixed range. The rows show 10 to 3600 for FailAfterSeconds and
// a lowest value of 5 for RequestTimeout, with 60 and 30 as the defaults.
void tst_SettingsStore::timeLimitKeys_data()
{
    QTest::addColumn<QVariant>("storedFailAfter");
    QTest::addColumn<QVariant>("storedTimeout");
    QTest::addColumn<int>("failAfter");
    QTest::addColumn<int>("timeout");

    QTest::newRow("a profile stored without them: the defaults") << QVariant() << QVariant() << 60 << 30;
    QTest::newRow("as stored") << QVariant(120) << QVariant(15) << 120 << 15;
    QTest::newRow("below the range: the lowest") << QVariant(1) << QVariant(0) << 10 << 5;
    // Goes past the top with one key and below the bottom with the other: 99999 becomes 3600, and
    // -3 becomes 5.
    QTest::newRow("above the range: the highest") << QVariant(99999) << QVariant(-3) << 3600 << 5;
    // Text that is no number must be told apart from 0. Plain conversion would give 0, which the
    // range would turn into 10 and 5 and not into the defaults.
    QTest::newRow("no number: the defaults") << QVariant(QStringLiteral("soon")) << QVariant(QStringLiteral(""))
                                             << 60 << 30;
}

void tst_SettingsStore::timeLimitKeys()
{
    QFETCH(QVariant, storedFailAfter);
    QFETCH(QVariant, storedTimeout);
    {
        QSettings s = store();
        s.beginWriteArray(QStringLiteral("NagiosServers"), 1);
        s.setArrayIndex(0);
        s.setValue(QStringLiteral("ProfileName"), QStringLiteral("p"));
        if (storedFailAfter.isValid())
            s.setValue(QStringLiteral("FailAfterSeconds"), storedFailAfter);
        if (storedTimeout.isValid())
            s.setValue(QStringLiteral("RequestTimeout"), storedTimeout);
        s.endArray();
    }
    QSettings s = store();
    s.beginReadArray(QStringLiteral("NagiosServers"));
    s.setArrayIndex(0);
    const ServerConfig read = SettingsStore::readServerConfig(s);
    s.endArray();
    QTEST(read.FailAfterSeconds, "failAfter");
    QTEST(read.RequestTimeout, "timeout");

    // Written back as read.
    s.beginWriteArray(QStringLiteral("NagiosServers"), 1);
    s.setArrayIndex(0);
    SettingsStore::writeServerConfig(s, read);
    s.endArray();
    // What goes back is the corrected value: a stored 1 was read as 10 and is now stored as 10.
    QTEST(s.value(QStringLiteral("NagiosServers/1/FailAfterSeconds")).toInt(), "failAfter");
    QTEST(s.value(QStringLiteral("NagiosServers/1/RequestTimeout")).toInt(), "timeout");
}

// The round trip for the fields that only matter for Alertmanager and that the large record above
// leaves at their defaults.
void tst_SettingsStore::alertmanagerKeysSurviveWriteAndRead()
{
    ServerConfig written;
    written.ProfileName = QStringLiteral("Prometheus");
    written.ServerType = ServerConfig::AlertmanagerServer;
    written.ServerAddress = QStringLiteral("prom.example.org");
    written.UseHTTPS = true;
    // Differs from 9093, the port an Alertmanager profile gets over HTTP when none is stored.
    written.ServerPort = QStringLiteral("443");
    written.UseHTTPAuth = true;
    written.ApiPath = QStringLiteral("/alertmanager");
    written.AlertmanagerUrl = QStringLiteral("https://alerts.example.org/");
    written.SeverityLabel = QStringLiteral("priority");
    written.UseBearerToken = true;
    written.applyEffectiveValues(); // as a profile read back has them
    {
        QSettings s = store();
        s.beginWriteArray(QStringLiteral("NagiosServers"), 1);
        s.setArrayIndex(0);
        SettingsStore::writeServerConfig(s, written);
        s.endArray();
    }
    QSettings s = store();
    // Checked by full path before the array is opened, which pins down the names of the keys and
    // not only that reading and writing agree with each other.
    QCOMPARE(s.value(QStringLiteral("NagiosServers/1/ApiPath")).toString(), QStringLiteral("/alertmanager"));
    QCOMPARE(s.value(QStringLiteral("NagiosServers/1/UseBearerToken")).toBool(), true);
    s.beginReadArray(QStringLiteral("NagiosServers"));
    s.setArrayIndex(0);
    const ServerConfig read = SettingsStore::readServerConfig(s);
    s.endArray();
    // No password was set, so unlike in the first test only the validity has to be evened out
    // before the comparison.
    ServerConfig expected = written;
    expected.ConfigValid = read.ConfigValid;
    QCOMPARE(read, expected);
}

VIGITRAY_TEST_MAIN(tst_SettingsStore)
#include "tst_SettingsStore.moc"
