// The hosts and services lists of a profile as filters: which names are
// listed, which objects are reported.
#include "HostFilter.h"
#include "ServerConfig.h"
#include "ServiceFilter.h"
#include "ServiceListFilter.h"
#include "TestMain.h"

// Checks the filter decisions with tables: a slot ending in _data fills the rows, and Qt Test
// calls the slot of the same name once for each row. That slot fetches its inputs by column name,
// builds a filter from them or calls a static helper, and compares the answer with the expected
// columns. The tables go from the parts to the whole: is a name listed, what do the flags make of
// it, how does a service entry split and match, what does a list of entries decide. Rows share no
// state, so they can be added or reordered freely.
class tst_PollingFilters : public QObject
{
    Q_OBJECT

private slots:
    void hostListed_data();
    void hostListed();
    void hostDecision_data();
    void hostDecision();

    void serviceEntryParts_data();
    void serviceEntryParts();
    void serviceEntryMatches_data();
    void serviceEntryMatches();
    void serviceDecision_data();
    void serviceDecision();
    void serviceKeyParts_data();
    void serviceKeyParts();
};

void tst_PollingFilters::hostListed_data()
{
    // Names and types must agree with the QFETCH and QTEST calls below, and the values of a row
    // must follow the order of the columns. A plain string literal is stored as a QString, so list
    // columns need an explicit QStringList.
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<bool>("useRegExp");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");

    const QStringList web{"web"};
    QTest::newRow("literal: same name") << web << false << "web" << true;
    QTest::newRow("literal: other case") << web << false << "WEB" << true;
    // A literal entry must equal the whole name apart from case, while a pattern may be found
    // anywhere in it: "web" doesn't list "web01" here but does as a pattern further down.
    QTest::newRow("literal: longer name") << web << false << "web01" << false;
    QTest::newRow("literal: contains it") << web << false << "myweb" << false;
    QTest::newRow("pattern: same name") << web << true << "web" << true;
    QTest::newRow("pattern: prefix of the name") << web << true << "web01" << true;
    QTest::newRow("pattern: inside the name") << web << true << "myweb" << true;
    QTest::newRow("pattern: case ignored") << web << true << "MyWeb" << true;
    QTest::newRow("pattern: not found") << web << true << "db1" << false;
    QTest::newRow("literal: dot taken literally") << QStringList{"a.b"} << false << "axb" << false;
    QTest::newRow("pattern: dot is any character") << QStringList{"a.b"} << true << "axb" << true;
    QTest::newRow("pattern: anchored") << QStringList{"^web$"} << true << "web01" << false;
    // "web(" has an unclosed group and is no valid pattern. It is passed over, and "^db" still
    // finds "db1".
    QTest::newRow("pattern: broken entry skipped")
        << QStringList{"web(", "^db"} << true << "db1" << true;
    // A broken pattern isn't compared literally instead: "web(" doesn't even list a host of
    // exactly that name.
    QTest::newRow("pattern: broken entry alone") << QStringList{"web("} << true << "web(" << false;
    QTest::newRow("empty list") << QStringList{} << false << "web" << false;
    QTest::newRow("literal: blank in the name") << QStringList{"mail server"} << false
                                                << "Mail Server" << true;
}

void tst_PollingFilters::hostListed()
{
    QFETCH(QStringList, list);
    QFETCH(bool, useRegExp);
    QFETCH(QString, name);

    ServerConfig config;
    config.HostsList = list;
    config.UseFilterRegExpHosts = useRegExp;
    // QTEST compares with the column named in its second argument, so the expected value needs no
    // QFETCH.
    QTEST(HostFilter(config).isHostListed(name), "listed");
}

// "All except" turns the answer of the list round, "only listed" takes it as it is, and with
// neither flag the list has no say: "web01" and "db1" are both accepted.
void tst_PollingFilters::hostDecision_data()
{
    QTest::addColumn<bool>("allExcept");
    QTest::addColumn<bool>("onlyListed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");

    // The list is "web01".
    QTest::newRow("all except: listed") << true << false << "web01" << false;
    QTest::newRow("all except: other") << true << false << "db1" << true;
    QTest::newRow("only listed: listed") << false << true << "WEB01" << true;
    QTest::newRow("only listed: other") << false << true << "db1" << false;
    QTest::newRow("neither flag: listed") << false << false << "web01" << true;
    QTest::newRow("neither flag: other") << false << false << "db1" << true;
}

void tst_PollingFilters::hostDecision()
{
    QFETCH(bool, allExcept);
    QFETCH(bool, onlyListed);
    QFETCH(QString, name);

    ServerConfig config;
    // The pattern flag isn't set here, and the rows don't depend on it: "web01" gives the same
    // answers as a literal and as a pattern.
    config.HostsList = QStringList{"web01"};
    config.AllExceptSpecifedHosts = allExcept;
    config.OnlyListedHosts = onlyListed;
    QTEST(HostFilter(config).accepts(name), "accepted");
}

// An entry is split at the colons and empty parts are dropped; the first part left is the service,
// the others are hosts. "HTTP::web01:" gives "HTTP", "", "web01", "", which leaves the service
// "HTTP" and the host "web01".
void tst_PollingFilters::serviceEntryParts_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QStringList>("hosts");

    QTest::newRow("service only") << "HTTP" << "HTTP" << QStringList{};
    QTest::newRow("two hosts") << "HTTP:web01:web02" << "HTTP" << QStringList{"web01", "web02"};
    // Dropping the empty part moves "web01" to the front, so the entry names a service and no
    // host.
    QTest::newRow("leading colon: the host becomes the service") << ":web01" << "web01" << QStringList{};
    QTest::newRow("empty parts dropped") << "HTTP::web01:" << "HTTP" << QStringList{"web01"};
    QTest::newRow("nothing") << "::" << "" << QStringList{};
}

void tst_PollingFilters::serviceEntryParts()
{
    QFETCH(QString, entry);
    const ServiceFilter filter(entry);
    QTEST(filter.service, "service");
    QTEST(filter.hosts, "hosts");
}

// The service must match, and so must at least one host of the entry; an entry without hosts holds
// for every host. The pattern flag applies to both parts.
void tst_PollingFilters::serviceEntryMatches_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("useRegExp");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("matches");

    QTest::newRow("any host") << "HTTP" << false << "http" << "web01" << true;
    QTest::newRow("literal: longer service") << "HTTP" << false << "HTTPS" << "web01" << false;
    QTest::newRow("listed host") << "HTTP:web01" << false << "HTTP" << "WEB01" << true;
    QTest::newRow("other host") << "HTTP:web01" << false << "HTTP" << "web02" << false;
    QTest::newRow("second host") << "HTTP:web01:web02" << false << "HTTP" << "web02" << true;
    QTest::newRow("literal host not a pattern") << "HTTP:web" << false << "HTTP" << "web01" << false;
    QTest::newRow("empty entry") << "" << false << "" << "web01" << false;
    // An empty pattern would be found in every text, so an empty entry has to be refused
    // explicitly or it would match all services.
    QTest::newRow("empty entry, pattern") << "" << true << "HTTP" << "web01" << false;
    QTest::newRow("pattern: found in the service") << "disk" << true << "Disk Usage" << "db1" << true;
    QTest::newRow("pattern: not found") << "^disk$" << true << "Disk Usage" << "db1" << false;
    QTest::newRow("pattern: host found") << "HTTP:^web" << true << "HTTP" << "web02" << true;
    QTest::newRow("pattern: host not found") << "HTTP:^web" << true << "HTTP" << "myweb" << false;
    QTest::newRow("pattern: broken service") << "HT(TP" << true << "HT(TP" << "web01" << false;
    // Splits into "HTTP", "web(" and "db". The broken host pattern is skipped and "db" is found in
    // "db1".
    QTest::newRow("pattern: broken host skipped") << "HTTP:web(:db" << true << "HTTP" << "db1" << true;
    // A host list with nothing but broken patterns isn't the same as no host list: it matches no
    // host instead of every host.
    QTest::newRow("pattern: only a broken host") << "HTTP:web(" << true << "HTTP" << "web(" << false;
}

void tst_PollingFilters::serviceEntryMatches()
{
    QFETCH(QString, entry);
    QFETCH(bool, useRegExp);
    QFETCH(QString, service);
    QFETCH(QString, host);
    const ServiceFilter filter(entry);
    QTEST(filter.matches(service, host, useRegExp), "matches");
    // A filter answers the same when asked again: patterns are kept compiled.
    QTEST(filter.matches(service, host, useRegExp), "matches");
}

// One matching entry is enough for a service to count as listed. With "HTTP:web01", HTTP on web01
// is accepted under "only listed" and refused under "all except"; for HTTP on web02 it is the
// other way round.
void tst_PollingFilters::serviceDecision_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<bool>("onlyListed");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("accepted");

    const QStringList httpOnWeb01{"HTTP:web01"};
    QTest::newRow("only listed: HTTP on web01") << httpOnWeb01 << true << "HTTP" << "web01" << true;
    QTest::newRow("only listed: HTTP on web02") << httpOnWeb01 << true << "HTTP" << "web02" << false;
    QTest::newRow("only listed: other service") << httpOnWeb01 << true << "SMTP" << "web01" << false;
    QTest::newRow("all except: HTTP on web01") << httpOnWeb01 << false << "HTTP" << "web01" << false;
    QTest::newRow("all except: HTTP on web02") << httpOnWeb01 << false << "HTTP" << "web02" << true;
    // "SMTP" doesn't match, so the search has to go on to the second entry.
    QTest::newRow("later entry matches") << QStringList{"SMTP", "HTTP:web02"} << true << "HTTP"
                                         << "web02" << true;
    QTest::newRow("decoded host name") << QStringList{"SMTP:Mail Server"} << true << "SMTP"
                                       << "Mail Server" << true;
}

void tst_PollingFilters::serviceDecision()
{
    QFETCH(QStringList, list);
    QFETCH(bool, onlyListed);
    QFETCH(QString, service);
    QFETCH(QString, host);

    ServerConfig config;
    config.ServicesList = list;
    config.OnlyListedSrvcs = onlyListed;
    // Both flags come from one column and are always opposite, so each row tests exactly one of
    // the two modes.
    config.AllExceptSpecifedSrvcs = !onlyListed;
    QTEST(ServiceListFilter(config).accepts(service, host), "accepted");
}

// A key is read from both ends: the service is the part before the first colon, the host the part
// after the last. In "a:b:c" the middle part "b" belongs to neither.
void tst_PollingFilters::serviceKeyParts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("host");

    QTest::newRow("plain") << "HTTP:web01" << "HTTP" << "web01";
    QTest::newRow("blank in the host") << "SMTP:Mail Server" << "SMTP" << "Mail Server";
    QTest::newRow("colon inside: first and last part") << "a:b:c" << "a" << "c";
    // A trailing colon gives an empty host; the service isn't taken in its place.
    QTest::newRow("empty host") << "HTTP:" << "HTTP" << "";
}

void tst_PollingFilters::serviceKeyParts()
{
    QFETCH(QString, key);
    // Both helpers are static, so a key can be split without a filter or a configuration.
    QTEST(ServiceListFilter::serviceOfKey(key), "service");
    QTEST(ServiceListFilter::hostOfKey(key), "host");
}

// The Q_OBJECT class is declared in this source file, so its moc output has to be included here,
// after the class.
VIGITRAY_TEST_MAIN(tst_PollingFilters)
#include "tst_PollingFilters.moc"
