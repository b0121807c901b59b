// The profile record's defaults and the effective values every producer of a
// record applies.
#include "ServerConfig.h"
#include "StatusPatterns.h"
#include "TestMain.h"

// Checks a freshly built record first, then how applyEffectiveValues() turns flags and typed text
// into the values in use. That call rewrites the record in place, so the same UserDef... fields
// are both its input and its result, and typed text that its flag does not allow is lost. Each
// test therefore sets the fields, makes the call and reads the same fields back. In basic mode the
// patterns are generated from the status flags, as buildBasicRegExps() does; in expert mode each
// one is either the user's or the fixed default.
class tst_ServerConfig : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void defaultPatternsAreTheGivenOnes();
    void execDir_data();
    void execDir();
    void requestsFollowTheirFlags();
    void basicModeRebuildsPatternsAndPositions();
    void expertModeKeepsUserPatternsOnlyWhenTicked();
};

void tst_ServerConfig::defaults()
{
    // applyEffectiveValues() is not called here, so these are the bare initial values of the
    // members.
    const ServerConfig c;
    QCOMPARE(c.RequestPeriod, 15);
    QCOMPARE(c.AutoCloseTime, 10);
    QCOMPARE(c.ServerPort, QStringLiteral("80"));
    QVERIFY(c.ProfileEnabled);
    QVERIFY(c.AllExceptSpecifedHosts && !c.OnlyListedHosts);
    QVERIFY(c.AllExceptSpecifedSrvcs && !c.OnlyListedSrvcs);
    QVERIFY(c.UseBasicRegExpConfig);
    QVERIFY(c.UseHostDownStat && c.UseHostUnreachStat && c.UseSrvCritStat && c.UseSrvWarnStat);
    QVERIFY(!c.UseSrvUnknStat);
    QVERIFY(c.EnableHostsMonitoring && c.ShowHostsMessages && c.EnableSrvcsMonitoring && c.ShowSrvcsMessages);
    QVERIFY(c.PopupsStayOnTop && !c.UseTrayMessages && c.OpenUrlFromTray && c.FlashesInTray);
    QVERIFY(!c.DisableSounds);
    QVERIFY(c.DenySSLCert);
    // The default already has a slash at both ends, the form that applyEffectiveValues() gives to
    // a typed directory.
    QCOMPARE(c.UserDefNagiosExecDir, QStringLiteral("/nagios/cgi-bin/"));
    // Nagios 4 shows only 100 rows unless asked for all of them.
    QCOMPARE(c.UserDefHostsRequest, QStringLiteral("status.cgi?hostgroup=all&style=hostdetail&hoststatustypes=12&limit=0"));
    QCOMPARE(c.UserDefServicesRequest, QStringLiteral("status.cgi?host=all&servicestatustypes=28&limit=0"));
    QCOMPARE(ServerConfig::defaultPort(true), QStringLiteral("443"));
}

void tst_ServerConfig::defaultPatternsAreTheGivenOnes()
{
    // Both patterns capture the status class as group 1, the link as group 2 and the name as group
    // 3. Basic mode resets the positions to these numbers, so a change to the groups must keep
    // their order.
    QCOMPARE(QString::fromLatin1(defaultHostsRegExp),
             QStringLiteral("^\\s*<td .*\\s?class=['\"](statusHOSTDOWN|statusHOSTUNREACHABLE)['\"]\\s?.*><a href=['\"](\\S+)['\"].*>(.+)</a>"));
    QCOMPARE(QString::fromLatin1(defaultSrvcsRegExp),
             QStringLiteral("^\\s*<TD .*\\s?class=['\"](statusBGCRITICAL)['\"]\\s?.*><a href=['\"](\\S+)['\"].*>(.+)</a>"));
    // With the default flags the built hosts pattern is the default one.
    ServerConfig c;
    buildBasicRegExps(c);
    QCOMPARE(c.UserDefHostsRegExp, QString::fromLatin1(defaultHostsRegExp));
    // Unlike the hosts pattern, the built services pattern differs from its default, which knows
    // only statusBGCRITICAL. The critical and warning flags are on, so both classes appear, each
    // with an optional ACK or SCHED ending. The (?:...) groups do not capture, so link and name
    // stay groups 2 and 3.
    QVERIFY(c.UserDefSrvcsRegExp.contains(
        QStringLiteral("(statusBGCRITICAL(?:ACK|SCHED)?|statusBGWARNING(?:ACK|SCHED)?)")));
}

void tst_ServerConfig::execDir_data()
{
    QTest::addColumn<bool>("userGiven");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("effective");
    // Missing slashes are added at both ends, while the "/" and "/a/b/" rows show that existing
    // ones are not doubled.
    QTest::newRow("relative") << true << "nagios/cgi-bin" << "/nagios/cgi-bin/";
    QTest::newRow("cgi-bin") << true << "cgi-bin" << "/cgi-bin/";
    QTest::newRow("slash only") << true << "/" << "/";
    QTest::newRow("empty") << true << "" << "/";
    QTest::newRow("complete") << true << "/a/b/" << "/a/b/";
    // With the flag off the default directory replaces the typed one.
    QTest::newRow("flag off ignores the text") << false << "cgi-bin" << "/nagios/cgi-bin/";
}

void tst_ServerConfig::execDir()
{
    QFETCH(bool, userGiven);
    QFETCH(QString, typed);
    QFETCH(QString, effective);
    ServerConfig c;
    c.UseUserDefExecDir = userGiven;
    c.UserDefNagiosExecDir = typed;
    c.applyEffectiveValues();
    QCOMPARE(c.UserDefNagiosExecDir, effective);
}

void tst_ServerConfig::requestsFollowTheirFlags()
{
    ServerConfig c;
    c.UserDefHostsRequest = QStringLiteral("mine.cgi?x=1");
    c.UserDefServicesRequest = QStringLiteral("theirs.cgi");
    c.applyEffectiveValues();
    // Both request flags are off in a new record, so the defaults overwrite the typed requests.
    QCOMPARE(c.UserDefHostsRequest, QString::fromLatin1(defaultHostsRequest));
    QCOMPARE(c.UserDefServicesRequest, QString::fromLatin1(defaultServicesRequest));

    c.UseUserDefHostsRequest = c.UseUserDefSrvcsRequest = true;
    // The texts have to be set again, because the first call replaced them in the record.
    c.UserDefHostsRequest = QStringLiteral("/mine.cgi?x=1");
    c.UserDefServicesRequest = QStringLiteral("theirs.cgi");
    c.applyEffectiveValues();
    // Requests are used as typed: no slash handling, nothing appended.
    QCOMPARE(c.UserDefHostsRequest, QStringLiteral("/mine.cgi?x=1"));
    QCOMPARE(c.UserDefServicesRequest, QStringLiteral("theirs.cgi"));
}

void tst_ServerConfig::basicModeRebuildsPatternsAndPositions()
{
    ServerConfig c;
    // Ticking the user pattern has no effect here, because UseBasicRegExpConfig is on by default
    // and takes precedence.
    c.UseUserDefHostsRegExp = true;
    c.UserDefHostsRegExp = QStringLiteral("user (a)(b)(c)");
    c.HostStatRxPos = 4;
    c.HostLinkRxPos = 5;
    c.HostNameRxPos = 6;
    c.SrvNameRxPos = 9;
    c.UseHostDownStat = false;
    c.UseSrvCritStat = c.UseSrvWarnStat = false;
    c.UseSrvUnknStat = true;
    c.applyEffectiveValues();
    // The odd positions set above give way to the group numbers of the generated pattern: 4, 5, 6
    // become 1, 2, 3 and the service name's 9 becomes 3.
    QCOMPARE(c.HostStatRxPos, 1);
    QCOMPARE(c.HostLinkRxPos, 2);
    QCOMPARE(c.HostNameRxPos, 3);
    QCOMPARE(c.SrvNameRxPos, 3);
    // Only the classes whose flags are on are listed, so one host class and one service class
    // remain. Host classes get no ACK or SCHED ending.
    QVERIFY(c.UserDefHostsRegExp.contains(QStringLiteral("class=['\"](statusHOSTUNREACHABLE)['\"]")));
    QVERIFY(c.UserDefSrvcsRegExp.contains(QStringLiteral("class=['\"](statusBGUNKNOWN(?:ACK|SCHED)?)['\"]")));

    c.UseHostUnreachStat = false;
    c.applyEffectiveValues();
    // With both host flags off the status group is empty but still there, so link and name keep
    // their numbers, and only an empty class attribute can match. The second call also shows that
    // the pattern is built anew from the flags.
    QVERIFY(c.UserDefHostsRegExp.contains(QStringLiteral("class=['\"]()['\"]")));
}

void tst_ServerConfig::expertModeKeepsUserPatternsOnlyWhenTicked()
{
    ServerConfig c;
    c.UseBasicRegExpConfig = false;
    c.UseUserDefHostsRegExp = true;
    c.UserDefHostsRegExp = QStringLiteral("^host (\\w+)");
    // UseUserDefSrvcsRegExp is left unticked, so this text is replaced by the fixed default and
    // not by a pattern built from the flags. The two patterns are decided separately.
    c.UserDefSrvcsRegExp = QStringLiteral("ignored");
    c.HostNameRxPos = 1;
    c.applyEffectiveValues();
    QCOMPARE(c.UserDefHostsRegExp, QStringLiteral("^host (\\w+)"));
    QCOMPARE(c.UserDefSrvcsRegExp, QString::fromLatin1(defaultSrvcsRegExp));
    // Expert mode leaves the positions alone; 1 fits the single group of the user's pattern, where
    // the basic mode's 3 would find nothing.
    QCOMPARE(c.HostNameRxPos, 1);
}

VIGITRAY_TEST_MAIN(tst_ServerConfig)
#include "tst_ServerConfig.moc"
