// The status page scan: the expressions built from the status flags, how a
// page is cut and matched, what a line yields, and the object links.
#include "NagiosObjectInfo.h"
#include "ServerConfig.h"
#include "StatusPageScanner.h"
#include "StatusPatterns.h"
#include "TestMain.h"

#include <QFile>

namespace {

// Nagios 4 rows, as status.cgi prints them.
const char hostDownRow[] =
    "<td align=left valign=center class='statusHOSTDOWN'><a href='extinfo.cgi?type=1&host=web01' "
    "title='10.0.0.1'>web01</a>&nbsp;</td>";
// The link spells the blank as a plus while the link text has a real blank, so a test can tell
// which of the two the name was taken from.
const char hostUnreachableRow[] =
    "<td align=left valign=center class='statusHOSTUNREACHABLE'><a href='extinfo.cgi?type=1&host=Branch+Office' "
    "title='10.0.0.9'>Branch Office</a>&nbsp;</td>";
// The cell has the same form as the two problem rows and differs in the state class, so a scan
// that skips it must have done so because of the state.
const char hostUpRow[] =
    "<td align=left valign=center class='statusHOSTUP'><a href='extinfo.cgi?type=1&host=db1' "
    "title='10.0.0.2'>db1</a>&nbsp;</td>";

// The three values go through one arg() call, which fills the place markers in a single pass. With
// chained calls a host such as "R%2BD+Lab" would break the row: its "%2" would be taken for a
// marker and replaced by the service. The service lands both in the link and in the link text,
// unchanged.
QString serviceRow(const QString &statusClass, const QString &hostInLink, const QString &service)
{
    return QStringLiteral("<td align='left' valign=center class='%1'><a href='extinfo.cgi?type=2&host=%2&service=%3'>%3</a></td>")
        .arg(statusClass, hostInLink, service);
}

// Builds the expressions straight from the five flags, without applyEffectiveValues(), so the rows
// of a data table depend on the flags given here.
ServerConfig basicConfig(bool down, bool unreach, bool crit, bool warn, bool unkn)
{
    ServerConfig config;
    config.UseBasicRegExpConfig = true;
    config.UseHostDownStat = down;
    config.UseHostUnreachStat = unreach;
    config.UseSrvCritStat = crit;
    config.UseSrvWarnStat = warn;
    config.UseSrvUnknStat = unkn;
    // Lies beyond the three groups of the expressions, so that basicExpressions() can see the
    // build set the positions itself: they must come back as 1, 2 and 3.
    config.HostStatRxPos = config.HostLinkRxPos = config.HostNameRxPos = 7;
    config.SrvStatRxPos = config.SrvLinkRxPos = config.SrvNameRxPos = 7;
    // Must come after the flags and positions are set, as it reads the former and overwrites the
    // latter in place.
    buildBasicRegExps(config);
    return config;
}

// Leaves the members at their initial values and lets applyEffectiveValues() derive the
// expressions from them, as opposed to basicConfig(), which sets the flags by hand.
ServerConfig defaultConfig()
{
    ServerConfig config;
    config.applyEffectiveValues();
    return config;
}

} // namespace

// Qt Test runs the private slots as tests. A slot named like another plus "_data" is no test of
// its own: it fills the table, and the test then runs once for each row. Columns are found by
// their name as a string, so a renamed column must be renamed in QFETCH and QTEST too, or the test
// fails at run time.
class tst_StatusPageScanner : public QObject
{
    Q_OBJECT

private slots:
    void basicExpressions_data();
    void basicExpressions();
    void defaultFlagsGiveTheDefaultHostsExpression();

    void hostLines_data();
    void hostLines();
    void serviceLines_data();
    void serviceLines();
    void capturePositions_data();
    void capturePositions();

    void capturedNagios4Pages_data();
    void capturedNagios4Pages();
    void pageIsCutAtLineFeeds();
    void invalidExpressionMatchesNothing();

    void hostInServiceLink_data();
    void hostInServiceLink();

    void objectLinks_data();
    void objectLinks();
    void requestPaths();
};

// Holds only the group that replaces "(status_list)" in the template; the test puts it into the
// full expression. The order inside a group is fixed: down before unreachable, and critical,
// warning, unknown.
void tst_StatusPageScanner::basicExpressions_data()
{
    QTest::addColumn<ServerConfig>("config");
    QTest::addColumn<QString>("hostsGroup");
    QTest::addColumn<QString>("servicesGroup");

    // Service states also match with the suffix Nagios adds to the class of
    // an acknowledged (ACK) or downtimed (SCHED) row.
    QTest::newRow("defaults") << basicConfig(true, true, true, true, false)
                              << "(statusHOSTDOWN|statusHOSTUNREACHABLE)"
                              << "(statusBGCRITICAL(?:ACK|SCHED)?|statusBGWARNING(?:ACK|SCHED)?)";
    // The first state of each list is off here. A bar written before each later state would give
    // "(|statusHOSTUNREACHABLE)", whose empty alternative also accepts an empty class.
    QTest::newRow("unknown only, no leading bar") << basicConfig(false, true, false, false, true)
                                                  << "(statusHOSTUNREACHABLE)"
                                                  << "(statusBGUNKNOWN(?:ACK|SCHED)?)";
    QTest::newRow("all") << basicConfig(true, true, true, true, true)
                         << "(statusHOSTDOWN|statusHOSTUNREACHABLE)"
                         << "(statusBGCRITICAL(?:ACK|SCHED)?|statusBGWARNING(?:ACK|SCHED)?|statusBGUNKNOWN(?:ACK|SCHED)?)";
    // Starts the services list at its second state, so the bar must depend on what is already in
    // the list, not on which flag is being handled.
    QTest::newRow("warning and unknown") << basicConfig(true, false, false, true, true)
                                         << "(statusHOSTDOWN)"
                                         << "(statusBGWARNING(?:ACK|SCHED)?|statusBGUNKNOWN(?:ACK|SCHED)?)";
    // The parentheses stay even when they are empty. They still count as group 1, which keeps the
    // link at 2 and the name at 3.
    QTest::newRow("none") << basicConfig(false, false, false, false, false) << "()" << "()";
}

void tst_StatusPageScanner::basicExpressions()
{
    QFETCH(ServerConfig, config);
    QFETCH(QString, hostsGroup);
    QFETCH(QString, servicesGroup);

    // Not const, because replace() changes the string in place and returns it. The text to replace
    // is given as a plain string, so its parentheses are ordinary characters and not a group.
    QString hosts = QString::fromLatin1(hostsRegExpTemplate);
    QString services = QString::fromLatin1(srvcsRegExpTemplate);
    QCOMPARE(config.UserDefHostsRegExp, hosts.replace(QStringLiteral("(status_list)"), hostsGroup));
    QCOMPARE(config.UserDefSrvcsRegExp, services.replace(QStringLiteral("(status_list)"), servicesGroup));
    const QList<int> positions{config.HostStatRxPos, config.HostLinkRxPos, config.HostNameRxPos,
                               config.SrvStatRxPos,  config.SrvLinkRxPos,  config.SrvNameRxPos};
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into further macro arguments. The same goes for the string lists compared further down.
    QCOMPARE(positions, (QList<int>{1, 2, 3, 1, 2, 3}));
}

// Ties two sources together: the expression built from the default flags and the constant
// defaultHostsRegExp must stay the same text. Whoever changes the template, a default flag or the
// constant has to keep them in step.
void tst_StatusPageScanner::defaultFlagsGiveTheDefaultHostsExpression()
{
    QCOMPARE(defaultConfig().UserDefHostsRegExp, QString::fromLatin1(defaultHostsRegExp));
}

// When "matches" is false the test stops before it looks at the later columns, so their values in
// such rows are only fillers, including the true under "reported".
void tst_StatusPageScanner::hostLines_data()
{
    QTest::addColumn<ServerConfig>("config");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("reported");

    const ServerConfig defaults = defaultConfig();
    QTest::newRow("nagios 4 down") << defaults << QString::fromLatin1(hostDownRow) << true << "web01"
                                   << "statusHOSTDOWN" << "extinfo.cgi?type=1&host=web01" << true;
    QTest::newRow("nagios 4 unreachable, name printed raw")
        << defaults << QString::fromLatin1(hostUnreachableRow) << true << "Branch Office"
        << "statusHOSTUNREACHABLE" << "extinfo.cgi?type=1&host=Branch+Office" << true;
    QTest::newRow("up is not a problem") << defaults << QString::fromLatin1(hostUpRow) << false
                                         << "" << "" << "" << true;
    QTest::newRow("upper-case tag matches, case ignored")
        << defaults << "<TD class='statusHOSTDOWN'><a href='detail.cgi?type=1&host=db1'>db1</a></TD>"
        << true << "db1" << "statusHOSTDOWN" << "detail.cgi?type=1&host=db1" << true;
    // The captures come back as the page spells them: the status stays "StatusHostDown". The row
    // is reported all the same, so the state has to be compared with the flags without regard to
    // case.
    QTest::newRow("class and attributes in other cases")
        << defaults << "<td CLASS=\"StatusHostDown\"><A HREF=\"x.cgi?host=a\">a</A></td>" << true
        << "a" << "StatusHostDown" << "x.cgi?host=a" << true;
    // A page is cut at line feeds only, so the carriage return of a CRLF page is still on the line
    // when it is matched and must do no harm.
    QTest::newRow("leading blanks and a carriage return")
        << defaults << "   \t<td class='statusHOSTDOWN'><a href='e.cgi?host=h'>h</a></td>\r" << true
        << "h" << "statusHOSTDOWN" << "e.cgi?host=h" << true;
    // Only blanks may stand before the cell. A row tag on the same line is enough to lose the
    // match.
    QTest::newRow("text before the cell") << defaults
                                          << "<tr><td class='statusHOSTDOWN'><a href='e'>h</a></td>"
                                          << false << "" << "" << "" << true;
    // A line yields at most one object. The greedy part of the expression runs over the first
    // cell, so A is passed by and B with b.cgi is what remains.
    QTest::newRow("greedy: two cells on a line give the last")
        << defaults
        << "<td class='statusHOSTDOWN'><a href='a.cgi'>A</a></td><td class='statusHOSTDOWN'><a href='b.cgi'>B</a></td>"
        << true << "B" << "statusHOSTDOWN" << "b.cgi" << true;
    // A state the flags leave out is still read, as not reported: it is no
    // recovery.
    QTest::newRow("unreachable not selected")
        << basicConfig(true, false, true, true, false) << QString::fromLatin1(hostUnreachableRow) << true
        << "Branch Office" << "statusHOSTUNREACHABLE" << "extinfo.cgi?type=1&host=Branch+Office" << false;
    // With both host flags off the built group is "()", which names no state, yet the row is read.
    // The scan therefore knows the problem states apart from the selected ones, and the flags
    // decide only about "reported".
    QTest::newRow("no flag set") << basicConfig(false, false, true, true, false) << QString::fromLatin1(hostDownRow)
                                 << true << "web01" << "statusHOSTDOWN" << "extinfo.cgi?type=1&host=web01" << false;
}

void tst_StatusPageScanner::hostLines()
{
    QFETCH(ServerConfig, config);
    QFETCH(QString, line);
    QFETCH(bool, matches);

    // Filled by scanLine() through the reference. Its fields are checked only after a match.
    ScannedLine scanned;
    QCOMPARE(StatusPageScanner::forHosts(config).scanLine(line, scanned), matches);
    if (!matches)
        return;
    // QTEST compares with the column of that name in the current row, which is why these columns
    // are not fetched above.
    QTEST(scanned.name, "name");
    QTEST(scanned.status, "status");
    QTEST(scanned.link, "link");
    QTEST(scanned.reported, "reported");
}

// The name comes from the link text but the host only from the link itself, so these rows mostly
// vary the class and the host part of the link. As for hosts, the values after a false "matches"
// are fillers.
void tst_StatusPageScanner::serviceLines_data()
{
    QTest::addColumn<ServerConfig>("config");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("reported");

    const ServerConfig defaults = defaultConfig();
    QTest::newRow("critical") << defaults << serviceRow("statusBGCRITICAL", "web01", "HTTP") << true
                              << "HTTP" << "web01" << "statusBGCRITICAL" << true;
    // The plus stays in the name: serviceRow() printed it in the link text, and link text is not
    // decoded. Only the host, which comes out of the link, is.
    QTest::newRow("warning") << defaults << serviceRow("statusBGWARNING", "db1", "Disk+Usage") << true
                             << "Disk+Usage" << "db1" << "statusBGWARNING" << true;
    // A state that is not selected must still be seen, marked as not reported. Dropping the line
    // would make the service look recovered.
    QTest::newRow("unknown not selected by default")
        << defaults << serviceRow("statusBGUNKNOWN", "db1", "MySQL") << true << "MySQL" << "db1" << "statusBGUNKNOWN"
        << false;
    QTest::newRow("unknown selected") << basicConfig(true, true, false, false, true)
                                      << serviceRow("statusBGUNKNOWN", "db1", "MySQL") << true
                                      << "MySQL" << "db1" << "statusBGUNKNOWN" << true;
    QTest::newRow("no service flag") << basicConfig(true, true, false, false, false)
                                     << serviceRow("statusBGCRITICAL", "web01", "HTTP") << true << "HTTP"
                                     << "web01" << "statusBGCRITICAL" << false;
    // Reading states the flags leave out stops at the problem states. An OK row stays unread even
    // when no service flag is set.
    QTest::newRow("ok is never read") << basicConfig(true, true, false, false, false)
                                      << serviceRow("statusOK", "web01", "HTTP") << false << "" << "" << "" << true;
    // The status keeps its suffix, while "reported" follows the flag of the plain state, here
    // critical.
    QTest::newRow("acknowledged critical is still read")
        << defaults << serviceRow("statusBGCRITICALACK", "web01", "HTTP") << true << "HTTP" << "web01"
        << "statusBGCRITICALACK" << true;
    QTest::newRow("downtimed warning is still read")
        << defaults << serviceRow("statusBGWARNINGSCHED", "web01", "HTTP") << true << "HTTP" << "web01"
        << "statusBGWARNINGSCHED" << true;
    // The suffix does not get a state past its flag: UNKNOWN with ACK is judged like plain UNKNOWN
    // and is not reported.
    QTest::newRow("acknowledged unknown, unknown not selected")
        << defaults << serviceRow("statusBGUNKNOWNACK", "web01", "HTTP") << true << "HTTP" << "web01"
        << "statusBGUNKNOWNACK" << false;
    // After the state only ACK, SCHED or the end of the attribute may follow. "ITY" is none of
    // these, so the line is not read as critical.
    QTest::newRow("class that merely starts like a state")
        << defaults << serviceRow("statusBGCRITICALITY", "web01", "HTTP") << false << "" << "" << "" << true;
    QTest::newRow("blank in host name as plus")
        << defaults << serviceRow("statusBGCRITICAL", "Mail+Server", "SMTP") << true << "SMTP"
        << "Mail Server" << "statusBGCRITICAL" << true;
    QTest::newRow("percent escape in host name")
        << defaults << serviceRow("statusBGCRITICAL", "R%26D", "HTTP") << true << "HTTP" << "R&D"
        << "statusBGCRITICAL" << true;
    // Shows the order of decoding: pluses become blanks first, then the escapes are resolved.
    // "R%2BD+Lab" turns into "R%2BD Lab" and then "R+D Lab". The other way round the decoded plus
    // would be lost too, giving "R D Lab".
    QTest::newRow("encoded plus stays a plus")
        << defaults << serviceRow("statusBGWARNING", "R%2BD+Lab", "HTTP") << true << "HTTP"
        << "R+D Lab" << "statusBGWARNING" << true;
    // The class and the link text would do, but without a host the service cannot be told from one
    // of the same name elsewhere, so the whole line is rejected.
    QTest::newRow("no host in the link")
        << defaults
        << "<td align='left' valign=center class='statusBGCRITICAL'><a href='detail.cgi?type=2&service=HTTP'>HTTP</a></td>"
        << false << "" << "" << "" << true;
}

void tst_StatusPageScanner::serviceLines()
{
    QFETCH(ServerConfig, config);
    QFETCH(QString, line);
    QFETCH(bool, matches);

    ScannedLine scanned;
    QCOMPARE(StatusPageScanner::forServices(config).scanLine(line, scanned), matches);
    if (!matches)
        return;
    QTEST(scanned.name, "name");
    QTEST(scanned.host, "host");
    QTEST(scanned.status, "status");
    QTEST(scanned.reported, "reported");
}

// A position is the number of a group in the pattern used by the test, which has three: 1 is the
// class, 2 the link and 3 the link text.
void tst_StatusPageScanner::capturePositions_data()
{
    QTest::addColumn<int>("statusPos");
    QTest::addColumn<int>("linkPos");
    QTest::addColumn<int>("namePos");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("link");

    QTest::newRow("in order") << 1 << 2 << 3 << "web01" << "statusHOSTDOWN"
                              << "extinfo.cgi?type=1&host=web01";
    // Nothing checks that a group holds what its field expects: status takes group 3, "web01",
    // link takes group 1, the class, and name takes group 2, the link.
    QTest::newRow("swapped") << 3 << 1 << 2 << "extinfo.cgi?type=1&host=web01" << "web01"
                             << "statusHOSTDOWN";
    // The pattern has no group 4. The line still matches and the name is just empty.
    QTest::newRow("name beyond the groups") << 1 << 2 << 4 << "" << "statusHOSTDOWN"
                                            << "extinfo.cgi?type=1&host=web01";
    // The whole match runs from "class=" to the closing link tag, so the start of the cell and the
    // "&nbsp;" after the link are not in it.
    QTest::newRow("zero is the whole match") << 1 << 2 << 0 << "class='statusHOSTDOWN'><a href='extinfo.cgi?type=1&host=web01' title='10.0.0.1'>web01</a>"
                                             << "statusHOSTDOWN" << "extinfo.cgi?type=1&host=web01";
}

void tst_StatusPageScanner::capturePositions()
{
    QFETCH(int, statusPos);
    QFETCH(int, linkPos);
    QFETCH(int, namePos);

    // An expert pattern that starts at the class, so that position 0 shows.
    const QString pattern =
        QStringLiteral("class='(statusHOSTDOWN)'><a href='(\\S+)'.*>(.+)</a>");
    // The constructor takes the positions in the order status, link, name. It is called directly
    // here, so no ServerConfig has a say in the pattern or the positions.
    const StatusPageScanner scanner(StatusPageScanner::HostsPage, pattern, statusPos, linkPos, namePos);
    ScannedLine scanned;
    QVERIFY(scanner.scanLine(QString::fromLatin1(hostDownRow), scanned));
    QTEST(scanned.name, "name");
    QTEST(scanned.status, "status");
    QTEST(scanned.link, "link");
}

// Each expected object is one string, "name|status|link", with a fourth part only if there are
// marks. A service is written as "service:host". Marks are joined by a plus in the order ack,
// downtime, not reported. The strings stand in the order of the rows on the page. The link stays
// encoded, as in "R%2BD+Lab", while the name is readable.
void tst_StatusPageScanner::capturedNagios4Pages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<ServerConfig>("config");
    QTest::addColumn<QStringList>("objects");

    const QString hosts = QStringLiteral("nagios4-hosts.html");
    const QString services = QStringLiteral("nagios4-services.html");
    QTest::newRow("hosts, default flags")
        << hosts << basicConfig(true, true, true, true, false)
        << QStringList{"Branch Office|statusHOSTUNREACHABLE|extinfo.cgi?type=1&host=Branch+Office",
                       "Core Switch|statusHOSTDOWN|extinfo.cgi?type=1&host=Core+Switch",
                       "Mail Server|statusHOSTDOWN|extinfo.cgi?type=1&host=Mail+Server",
                       "R+D Lab|statusHOSTDOWN|extinfo.cgi?type=1&host=R%2BD+Lab"};
    // States the flags leave out are read too, as not reported.
    QTest::newRow("hosts, unreachable only")
        << hosts << basicConfig(false, true, true, true, false)
        << QStringList{"Branch Office|statusHOSTUNREACHABLE|extinfo.cgi?type=1&host=Branch+Office",
                       "Core Switch|statusHOSTDOWN|extinfo.cgi?type=1&host=Core+Switch|not reported",
                       "Mail Server|statusHOSTDOWN|extinfo.cgi?type=1&host=Mail+Server|not reported",
                       "R+D Lab|statusHOSTDOWN|extinfo.cgi?type=1&host=R%2BD+Lab|not reported"};
    QTest::newRow("services, default flags")
        << services << basicConfig(true, true, true, true, false)
        << QStringList{"MySQL:DB-Primary|statusBGUNKNOWN|extinfo.cgi?type=2&host=DB-Primary&service=MySQL|not reported",
                       "SMTP:Mail Server|statusBGCRITICAL|extinfo.cgi?type=2&host=Mail+Server&service=SMTP",
                       "Disk Usage:R+D Lab|statusBGCRITICAL|extinfo.cgi?type=2&host=R%2BD+Lab&service=Disk+Usage",
                       "HTTP:web01|statusBGWARNING|extinfo.cgi?type=2&host=web01&service=HTTP"};
    // The same page as in the row before with other flags: the same four services come back in the
    // same order, and only the "not reported" marks change sides.
    QTest::newRow("services, unknown only")
        << services << basicConfig(true, true, false, false, true)
        << QStringList{"MySQL:DB-Primary|statusBGUNKNOWN|extinfo.cgi?type=2&host=DB-Primary&service=MySQL",
                       "SMTP:Mail Server|statusBGCRITICAL|extinfo.cgi?type=2&host=Mail+Server&service=SMTP|not reported",
                       "Disk Usage:R+D Lab|statusBGCRITICAL|extinfo.cgi?type=2&host=R%2BD+Lab&service=Disk+Usage|not reported",
                       "HTTP:web01|statusBGWARNING|extinfo.cgi?type=2&host=web01&service=HTTP|not reported"};

    // Acknowledged and downtimed objects: the hosts page shows them by icons
    // in the row only, the services page by the class suffix and the icons.
    const QString handledHosts = QStringLiteral("nagios4-hosts-handled.html");
    const QString handledServices = QStringLiteral("nagios4-services-handled.html");
    // The class is the plain state in all five rows, so the marks can come only from the icons.
    // web01 has both kinds and gets both marks.
    QTest::newRow("handled hosts")
        << handledHosts << basicConfig(true, true, true, true, false)
        << QStringList{"Branch Office|statusHOSTUNREACHABLE|extinfo.cgi?type=1&host=Branch+Office|ack",
                       "Core Switch|statusHOSTDOWN|extinfo.cgi?type=1&host=Core+Switch",
                       "Mail Server|statusHOSTDOWN|extinfo.cgi?type=1&host=Mail+Server|ack",
                       "R+D Lab|statusHOSTDOWN|extinfo.cgi?type=1&host=R%2BD+Lab|downtime",
                       "web01|statusHOSTDOWN|extinfo.cgi?type=1&host=web01|ack+downtime"};
    // The class can carry one suffix only. SMTP on Mail Server has the class statusBGCRITICALACK
    // but is in downtime as well, so its second mark has to come from the icons.
    QTest::newRow("handled services, default flags")
        << handledServices << basicConfig(true, true, true, true, false)
        << QStringList{"Disk Usage:DB-Primary|statusBGUNKNOWNSCHED|extinfo.cgi?type=2&host=DB-Primary&service=Disk+Usage|downtime+not reported",
                       "MySQL:DB-Primary|statusBGWARNINGSCHED|extinfo.cgi?type=2&host=DB-Primary&service=MySQL|downtime",
                       "IMAP:Mail Server|statusBGUNKNOWNACK|extinfo.cgi?type=2&host=Mail+Server&service=IMAP|ack+not reported",
                       "SMTP:Mail Server|statusBGCRITICALACK|extinfo.cgi?type=2&host=Mail+Server&service=SMTP|ack+downtime",
                       "HTTP:R+D Lab|statusBGWARNING|extinfo.cgi?type=2&host=R%2BD+Lab&service=HTTP",
                       "Disk Usage:web01|statusBGCRITICALACK|extinfo.cgi?type=2&host=web01&service=Disk+Usage|ack",
                       "HTTP:web01|statusBGCRITICAL|extinfo.cgi?type=2&host=web01&service=HTTP"};
    QTest::newRow("handled services, unknown only")
        << handledServices << basicConfig(true, true, false, false, true)
        << QStringList{"Disk Usage:DB-Primary|statusBGUNKNOWNSCHED|extinfo.cgi?type=2&host=DB-Primary&service=Disk+Usage|downtime",
                       "MySQL:DB-Primary|statusBGWARNINGSCHED|extinfo.cgi?type=2&host=DB-Primary&service=MySQL|downtime+not reported",
                       "IMAP:Mail Server|statusBGUNKNOWNACK|extinfo.cgi?type=2&host=Mail+Server&service=IMAP|ack",
                       "SMTP:Mail Server|statusBGCRITICALACK|extinfo.cgi?type=2&host=Mail+Server&service=SMTP|ack+downtime+not reported",
                       "HTTP:R+D Lab|statusBGWARNING|extinfo.cgi?type=2&host=R%2BD+Lab&service=HTTP|not reported",
                       "Disk Usage:web01|statusBGCRITICALACK|extinfo.cgi?type=2&host=web01&service=Disk+Usage|ack+not reported",
                       "HTTP:web01|statusBGCRITICAL|extinfo.cgi?type=2&host=web01&service=HTTP|not reported"};
    // An expression typed by the user works as typed: this one names the
    // plain class only, so the handled rows are not read.
    ServerConfig typed = basicConfig(true, true, true, true, false);
    // Both switches matter: basic mode is turned off so that the expression is not built from the
    // flags, and the next one selects the typed text. They must be set before
    // applyEffectiveValues() is called below.
    typed.UseBasicRegExpConfig = false;
    typed.UseUserDefSrvcsRegExp = true;
    // Its groups stand in the order class, link, name, like those of the built expressions. The
    // quote has to follow the state directly, so "statusBGCRITICALACK" does not match.
    typed.UserDefSrvcsRegExp = QStringLiteral(
        "^\\s*<TD .*\\s?class=['\"](statusBGCRITICAL|statusBGWARNING)['\"]\\s?.*><a href=['\"](\\S+)['\"].*>(.+)</a>");
    typed.applyEffectiveValues();
    // Two of the seven services on this page have a class without a suffix. The other five are
    // absent altogether, not listed as "not reported": a typed expression is not widened to states
    // or suffixes it does not name.
    QTest::newRow("handled services, typed expression without suffixes")
        << handledServices << typed
        << QStringList{"HTTP:R+D Lab|statusBGWARNING|extinfo.cgi?type=2&host=R%2BD+Lab&service=HTTP",
                       "HTTP:web01|statusBGCRITICAL|extinfo.cgi?type=2&host=web01&service=HTTP"};
}

void tst_StatusPageScanner::capturedNagios4Pages()
{
    QFETCH(QString, file);
    QFETCH(ServerConfig, config);

    QFile page(QStringLiteral(VIGITRAY_TESTS_DIR "/data/") + file);
    // Leaves the test if the page cannot be opened, with the path in the message, so an absent
    // file is not mistaken for a page without objects.
    QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
    const QString text = QString::fromUtf8(page.readAll());
    // The file name picks the scanner, so a new services page must have "services" in its name and
    // a hosts page must not.
    const bool services = file.contains(QLatin1String("services"));
    const StatusPageScanner scanner =
        services ? StatusPageScanner::forServices(config) : StatusPageScanner::forHosts(config);
    QStringList objects;
    for (const ScannedLine &line : scanner.scan(text)) {
        // The same service name occurs on several hosts, for example HTTP on R+D Lab and on web01,
        // so the host is needed to tell the rows apart.
        const QString name = services ? line.name + QLatin1Char(':') + line.host : line.name;
        QStringList marks;
        // The marks are single bits of one value and are tested one by one, since an object can be
        // acknowledged and in downtime at once.
        if (line.handled & NagiosObjectInfo::Acknowledged)
            marks << QStringLiteral("ack");
        if (line.handled & NagiosObjectInfo::InDowntime)
            marks << QStringLiteral("downtime");
        if (!line.reported)
            marks << QStringLiteral("not reported");
        // The third bar is written only when there are marks, so an unmarked object ends with its
        // link.
        objects << name + QLatin1Char('|') + line.status + QLatin1Char('|') + line.link
                       + (marks.isEmpty() ? QString() : QLatin1Char('|') + marks.join(QLatin1Char('+')));
    }
    QTEST(objects, "objects");
}

// Mixes CRLF, bare line feeds and empty lines, and ends without a line feed, so the last row shows
// that the rest of the page after the last cut is scanned too.
void tst_StatusPageScanner::pageIsCutAtLineFeeds()
{
    const QString page = QStringLiteral("<html>\r\n\n\n") + QString::fromLatin1(hostDownRow)
        + QStringLiteral("\r\n") + QString::fromLatin1(hostUpRow) + QStringLiteral("\n\n")
        + QString::fromLatin1(hostUnreachableRow) + QStringLiteral("\n")
        + QStringLiteral("<td class='statusHOSTDOWN'><a href='e.cgi?host=last'>last</a>");
    const QList<ScannedLine> lines = StatusPageScanner::forHosts(defaultConfig()).scan(page);
    QStringList names;
    for (const ScannedLine &line : lines)
        names << line.name;
    // web01 must come out although its line ends in a carriage return. db1 is missing because it
    // is up, not because of the cutting.
    QCOMPARE(names, (QStringList{"web01", "Branch Office", "last"}));
}

void tst_StatusPageScanner::invalidExpressionMatchesNothing()
{
    // Two parentheses open and one closes, so the pattern does not compile. The positions are
    // ordinary ones, which leaves the pattern as the only reason for isValid() to be false.
    const StatusPageScanner scanner(StatusPageScanner::HostsPage,
                                    QStringLiteral("<td (class=(statusHOSTDOWN)"), 1, 2, 3);
    QVERIFY(!scanner.isValid());
    // The page holds a row that a working hosts expression would read. A broken expression gives
    // an empty list, which by itself looks like a page without problems; isValid() is what tells
    // the two apart.
    QVERIFY(scanner.scan(QString::fromLatin1(hostDownRow)).isEmpty());
}

// QString() as the expected host means that none was found, which the test keeps apart from an
// empty one.
void tst_StatusPageScanner::hostInServiceLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("host");

    QTest::newRow("plain") << "detail.cgi?type=2&host=web01&service=HTTP" << "web01";
    // A dollar sign ends the host just as an ampersand does, and is not part of it.
    QTest::newRow("ends with a dollar") << "x.cgi?host=web01$" << "web01";
    // The host reaches to the last ampersand of the link, not to the next one. With a single
    // parameter after the host, as in the rows above, both are the same; here "&service=HTTP" ends
    // up in the host.
    QTest::newRow("greedy up to the last ampersand")
        << "extinfo.cgi?type=2&host=web01&service=HTTP&x=1" << "web01&service=HTTP";
    // The host needs an ampersand or a dollar after it. With neither, the result is null, even
    // though a host is there to read.
    QTest::newRow("host last, nothing after") << "extinfo.cgi?type=2&host=web01" << QString();
    QTest::newRow("no host") << "detail.cgi?type=2&service=HTTP" << QString();
    QTest::newRow("case-sensitive") << "detail.cgi?type=2&HOST=web01&service=HTTP" << QString();
    QTest::newRow("plus and escapes decoded") << "e.cgi?host=Mail+Server&service=SMTP" << "Mail Server";
    // The bytes C3 and A9 make one character, so the escapes have to be gathered as bytes and read
    // as UTF-8 together, not turned into characters one at a time.
    QTest::newRow("utf-8 escape") << "e.cgi?host=caf%C3%A9&service=HTTP" << QString::fromUtf8("café");
    // "zz" are not hex digits, so the percent sign and what follows stay as they are and the host
    // is still returned.
    QTest::newRow("bad escape left alone") << "e.cgi?host=100%zz&service=HTTP" << "100%zz";
    // The ampersand ends the host, which leaves "%4" with one digit instead of two. It is kept as
    // text.
    QTest::newRow("cut escape left alone") << "e.cgi?host=a%4&" << "a%4";
}

void tst_StatusPageScanner::hostInServiceLink()
{
    QFETCH(QString, link);
    QFETCH(QString, host);
    const QString found = StatusPageScanner::hostFromServiceLink(link);
    // Compared separately because QCOMPARE takes a null and an empty string as equal, and the rows
    // without a host depend on the difference.
    QCOMPARE(found.isNull(), host.isNull());
    QCOMPARE(found, host);
}

void tst_StatusPageScanner::objectLinks_data()
{
    QTest::addColumn<bool>("https");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("link");

    QTest::newRow("https 81") << true << "81" << "extinfo.cgi?type=1&host=db1"
                              << "https://nagios.example:81/nagios/cgi-bin/extinfo.cgi?type=1&host=db1";
    // The port is left out when it is the usual one of the scheme. Compare the next row, where the
    // same 443 is written out because the scheme is http.
    QTest::newRow("https 443") << true << "443" << "extinfo.cgi?type=1&host=db1"
                               << "https://nagios.example/nagios/cgi-bin/extinfo.cgi?type=1&host=db1";
    QTest::newRow("http 443") << false << "443" << "e.cgi" << "http://nagios.example:443/nagios/cgi-bin/e.cgi";
    QTest::newRow("http 80") << false << "80" << "e.cgi" << "http://nagios.example/nagios/cgi-bin/e.cgi";
    // The link is appended as it stands, without a look at whether it already has a scheme or a
    // host.
    QTest::newRow("absolute href prefixed all the same")
        << false << "80" << "http://other/x" << "http://nagios.example/nagios/cgi-bin/http://other/x";
    // Character references such as "&amp;" are not resolved on the way, so the link holds the text
    // of the page.
    QTest::newRow("references kept") << false << "8080" << "e.cgi?a=1&amp;b=2"
                                     << "http://nagios.example:8080/nagios/cgi-bin/e.cgi?a=1&amp;b=2";
}

void tst_StatusPageScanner::objectLinks()
{
    QFETCH(bool, https);
    QFETCH(QString, port);
    QFETCH(QString, href);

    // The "/nagios/cgi-bin/" in the expected links comes from these defaults. Address, scheme and
    // port are set after applyEffectiveValues(), so objectLink() has to read them when it is
    // called.
    ServerConfig config = defaultConfig();
    config.ServerAddress = QStringLiteral("nagios.example");
    config.UseHTTPS = https;
    config.ServerPort = port;
    QTEST(StatusPatterns::objectLink(config, href), "link");
}

void tst_StatusPageScanner::requestPaths()
{
    ServerConfig config;
    config.applyEffectiveValues();
    QCOMPARE(StatusPatterns::hostsRequestPath(config),
             QStringLiteral("/nagios/cgi-bin/status.cgi?hostgroup=all&style=hostdetail&hoststatustypes=12&limit=0"));
    QCOMPARE(StatusPatterns::servicesRequestPath(config),
             QStringLiteral("/nagios/cgi-bin/status.cgi?host=all&servicestatustypes=28&limit=0"));

    // Each value of the user has a switch of its own, and both are set here. The config is the one
    // already used above, so the second applyEffectiveValues() must replace the values the first
    // one settled.
    config.UseUserDefExecDir = true;
    // Given without slashes: the path still comes out as "/cgi-bin/" followed by the request, so
    // they are added where needed.
    config.UserDefNagiosExecDir = QStringLiteral("cgi-bin");
    config.UseUserDefHostsRequest = true;
    config.UserDefHostsRequest = QStringLiteral("status.cgi?hoststatustypes=4");
    config.applyEffectiveValues();
    // The request of the user replaces the default one as a whole. Nothing is added to it, not
    // even the "limit=0" that both default requests end with.
    QCOMPARE(StatusPatterns::hostsRequestPath(config), QStringLiteral("/cgi-bin/status.cgi?hoststatustypes=4"));
}

// The include below brings in the meta-object code generated from this file. It is needed because
// the class with Q_OBJECT is declared in a source file and not in a header, and it has to come
// after the class.
VIGITRAY_TEST_MAIN(tst_StatusPageScanner)
#include "tst_StatusPageScanner.moc"
