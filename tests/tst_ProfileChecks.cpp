// The rules a profile must pass, for the settings that depend on the kind of
// server: Icinga 2's port, CA certificate and Icinga Web address, the texts
// that name the kind, and the Nagios-only requests and patterns, which an
// Icinga 2 profile does not use.
#include "ProfileChecks.h"
#include "ServerConfig.h"
#include "TestMain.h"

#include <QTemporaryFile>
#include <QtTest>

#include <functional>

using RecordChange = std::function<void(ServerConfig &)>;
// Lets a function be stored in a QVariant, which addColumn() and QFETCH need to carry one in a
// data row.
Q_DECLARE_METATYPE(RecordChange)

namespace {

const QString caFile = QStringLiteral(VIGITRAY_TESTS_DIR "/data/icinga2/ca.crt");

// A valid Icinga 2 profile from which the rows of loadTimeCheck_data() start. A row's change is
// applied after applyEffectiveValues(), so the check itself has to deal with what the row has set.
ServerConfig icingaProfile()
{
    ServerConfig record;
    record.ProfileName = QStringLiteral("p");
    record.ServerAddress = QStringLiteral("127.0.0.1");
    record.ServerType = ServerConfig::Icinga2Server;
    record.ServerPort = QStringLiteral("5665");
    record.applyEffectiveValues();
    return record;
}

} // namespace

class tst_ProfileChecks : public QObject
{
    Q_OBJECT

private slots:
    void loadTimeCheck_data();
    void loadTimeCheck();
    void formCheck_data();
    void formCheck();
};

void tst_ProfileChecks::loadTimeCheck_data()
{
    QTest::addColumn<RecordChange>("change");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("portAfter");

    // The rule texts are fetched from ProfileChecks, so rewording a rule does not break the rows.
    // For the CA certificate the error is this text, a space and the file's path.
    const QString caRule = ProfileChecks::ruleText(ProfileChecks::Rule::CACertificate);
    const QString webRule = ProfileChecks::ruleText(ProfileChecks::Rule::IcingaWebUrl);
    QTest::newRow("Icinga 2 as it comes") << RecordChange([](ServerConfig &) {}) << true << QString() << "5665";
    // The port column is compared with the record after the check, so this row shows that the
    // check writes 5665 into the emptied field.
    QTest::newRow("empty port: the API's") << RecordChange([](ServerConfig &r) { r.ServerPort.clear(); }) << true
                                           << QString() << "5665";
    QTest::newRow("CA certificate of the sandbox")
        << RecordChange([](ServerConfig &r) { r.CACertificate = caFile; }) << true << QString() << "5665";
    QTest::newRow("CA certificate missing")
        << RecordChange([](ServerConfig &r) { r.CACertificate = QStringLiteral("/nonexistent/ca.crt"); }) << false
        << caRule + QStringLiteral(" /nonexistent/ca.crt") << "5665";
    // The file exists but is JSON: being there is not enough, it must hold a certificate.
    QTest::newRow("CA certificate file holds no certificate")
        << RecordChange([](ServerConfig &r) { r.CACertificate = QStringLiteral(VIGITRAY_TESTS_DIR "/data/icinga2/hosts-problems.json"); })
        << false << caRule + QStringLiteral(" " VIGITRAY_TESTS_DIR "/data/icinga2/hosts-problems.json") << "5665";
    // The port stays 5665 from the base profile although the kind is now Nagios. A port that is
    // already filled in is not replaced by the default of the kind.
    QTest::newRow("CA certificate on a Nagios profile is checked too")
        << RecordChange([](ServerConfig &r) {
               r.ServerType = ServerConfig::NagiosServer;
               r.UseHTTPS = true;
               r.CACertificate = QStringLiteral("/nonexistent/ca.crt");
           })
        << false << caRule + QStringLiteral(" /nonexistent/ca.crt") << "5665";
    QTest::newRow("Icinga Web address")
        << RecordChange([](ServerConfig &r) { r.IcingaWebUrl = QStringLiteral("https://mon.example.org/icingaweb2/"); })
        << true << QString() << "5665";
    // Unlike the CA certificate's error, this one is the rule text alone, without the rejected
    // value.
    QTest::newRow("Icinga Web address not http")
        << RecordChange([](ServerConfig &r) { r.IcingaWebUrl = QStringLiteral("ftp://mon.example.org/"); }) << false
        << webRule << "5665";
    QTest::newRow("Icinga Web address without host")
        << RecordChange([](ServerConfig &r) { r.IcingaWebUrl = QStringLiteral("icingaweb2"); }) << false << webRule
        << "5665";
    // The same text fails in the row before for Icinga 2, so the kind of server alone decides
    // whether it is checked.
    QTest::newRow("Icinga Web address on a Nagios profile is not used")
        << RecordChange([](ServerConfig &r) {
               r.ServerType = ServerConfig::NagiosServer;
               r.IcingaWebUrl = QStringLiteral("icingaweb2");
           })
        << true << QString() << "5665";
    // An empty request and a pattern with an unclosed bracket, both switched on, would each be
    // invalid if they were checked.
    QTest::newRow("Nagios requests and patterns are no Icinga 2 matter")
        << RecordChange([](ServerConfig &r) {
               r.UseUserDefHostsRequest = true;
               r.UserDefHostsRequest.clear();
               r.UseUserDefSrvcsRegExp = true;
               r.UserDefSrvcsRegExp = QStringLiteral("(");
           })
        << true << QString() << "5665";
    // Takes up the empty request of the row before, now with the server type changed, and expects
    // the rule for it to fail.
    QTest::newRow("but they are Nagios's")
        << RecordChange([](ServerConfig &r) {
               r.ServerType = ServerConfig::NagiosServer;
               r.UseUserDefHostsRequest = true;
               r.UserDefHostsRequest.clear();
           })
        << false << ProfileChecks::ruleText(ProfileChecks::Rule::HostsRequest) << "5665";
    // The address and the port are told as those of the profile's kind.
    QTest::newRow("no address of the Icinga 2 server")
        << RecordChange([](ServerConfig &r) { r.ServerAddress.clear(); }) << false
        << "No address of the Icinga 2 server found." << "5665";
    // The messages that name the kind are spelled out here, so a wrong kind in the text is caught.
    QTest::newRow("no address of the Nagios server")
        << RecordChange([](ServerConfig &r) {
               r.ServerType = ServerConfig::NagiosServer;
               r.ServerAddress.clear();
           })
        << false << "No server address of Nagios found." << "5665";
    // Only an empty port gets the default. A wrong one is reported with its value and stays in the
    // record, so "0" is expected afterwards too.
    QTest::newRow("Icinga 2 port out of range")
        << RecordChange([](ServerConfig &r) { r.ServerPort = QStringLiteral("0"); }) << false
        << "Invalid port number of the Icinga 2 server: 0" << "0";
    QTest::newRow("Nagios port out of range")
        << RecordChange([](ServerConfig &r) {
               r.ServerType = ServerConfig::NagiosServer;
               r.ServerPort = QStringLiteral("0");
           })
        << false << "Invalid server port number Nagios: 0" << "0";
    // With both flags off no problem state of hosts is left to show, which is refused for Icinga 2
    // as for Nagios.
    QTest::newRow("state flags mean the same for Icinga 2")
        << RecordChange([](ServerConfig &r) {
               r.UseHostDownStat = false;
               r.UseHostUnreachStat = false;
           })
        << false << ProfileChecks::ruleText(ProfileChecks::Rule::HostStatuses) << "5665";
}

// Runs one row: takes the base profile, applies the row's change, then checks it. The same record
// is read again afterwards because the check may correct its port, and the port is compared for
// refused profiles as well.
void tst_ProfileChecks::loadTimeCheck()
{
    QFETCH(RecordChange, change);
    ServerConfig record = icingaProfile();
    change(record);
    const ProfileChecks::LoadCheck check = ProfileChecks::checkLoadedConfig(record, true);
    // QTEST compares with the data column named in its second argument, so these names must match
    // those in loadTimeCheck_data().
    QTEST(check.valid, "valid");
    QTEST(check.error, "error");
    QTEST(record.ServerPort, "portAfter");
}

void tst_ProfileChecks::formCheck_data()
{
    QTest::addColumn<bool>("icinga2");
    QTest::addColumn<QString>("caCertificate");
    QTest::addColumn<QString>("icingaWebUrl");
    // The rule is carried as an int, with a cast on both sides, so the enum need not be registered
    // as a metatype.
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("correctedPort");

    // The form's port is left empty throughout, and the default depends on the kind: 5665 for
    // Icinga 2, 80 for Nagios.
    QTest::newRow("Icinga 2, empty port") << true << QString() << QString() << int(ProfileChecks::Rule::None) << "5665";
    QTest::newRow("Nagios, empty port") << false << QString() << QString() << int(ProfileChecks::Rule::None) << "80";
    QTest::newRow("a CA certificate that is none")
        << true << QStringLiteral("/nonexistent") << QString() << int(ProfileChecks::Rule::CACertificate) << "5665";
    QTest::newRow("a good one") << true << caFile << QString() << int(ProfileChecks::Rule::None) << "5665";
    // The CA certificate is a good one here, so the address is what fails. The space makes "mon
    // example" unusable as an address.
    QTest::newRow("an Icinga Web address that is none")
        << true << caFile << QStringLiteral("mon example") << int(ProfileChecks::Rule::IcingaWebUrl) << "5665";
}

void tst_ProfileChecks::formCheck()
{
    QFETCH(bool, icinga2);
    QFETCH(QString, caCertificate);
    QFETCH(QString, icingaWebUrl);

    // Fields not set here keep their defaults, among them the port, which is why a corrected port
    // is expected in each row.
    ProfileChecks::FormFields form;
    form.profileName = QStringLiteral("p");
    form.serverAddress = QStringLiteral("127.0.0.1");
    form.icinga2 = icinga2;
    form.caCertificate = caCertificate;
    form.icingaWebUrl = icingaWebUrl;
    // A Nagios-only field left empty: no matter for Icinga 2.
    form.useHostsRequest = icinga2;
    // Here the corrected port comes back in the result, whereas checkLoadedConfig() writes it into
    // the record.
    const ProfileChecks::FormCheck check = ProfileChecks::checkForm(form, true);
    QTEST(int(check.failed), "failed");
    // Holds for the failing rows too: a broken rule does not keep the port from being corrected.
    QVERIFY(check.portCorrected);
    QTEST(check.correctedPort, "correctedPort");
}

// Supplies main() for this test program, which is built apart from the window's test.
VIGITRAY_TEST_MAIN(tst_ProfileChecks)
#include "tst_ProfileChecks.moc"
