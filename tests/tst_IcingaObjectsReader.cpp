// The reading of Icinga 2's objects query: captured answers of a real Icinga
// 2.13.6 (tests/support/icinga2), the queries, and answers that must take the
// error road.
#include "IcingaObjectsReader.h"
#include "NagiosObjectInfo.h"
#include "ServerConfig.h"
#include "IcingaAnswers.h"
#include "ScannedLineText.h"
#include "TestMain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

using IcingaAnswers::captured;

QByteArray capturedWith(const QString &file, const QByteArray &from, const QByteArray &to)
{
    QByteArray answer = captured(file);
    // If the capture changes and the text to replace is gone, the row would quietly test the
    // unaltered answer. Stopping the run makes that visible.
    if (!answer.contains(from))
        qFatal("%s is not in %s", from.constData(), qPrintable(file));
    // This replaces every occurrence, so a row that means to change one object has to give a text
    // found only there.
    return answer.replace(from, to);
}

// The captured answer with the first object's last_check_result null, as
// Icinga gives it for an object that was never checked.
QByteArray withFirstCheckResultNull(const QString &file)
{
    QByteArray answer = captured(file);
    const QByteArray key = "\"last_check_result\":";
    const qsizetype start = answer.indexOf(key) + key.size();
    qsizetype end = start;
    // Counts braces from the value's opening one to find where it ends: for {"a":{}} the depth
    // goes 1, 2, 1, 0, and the loop stops at the last brace. The value must begin right after the
    // colon, and braces inside its strings are counted too, so those have to balance.
    for (int depth = 0; end < answer.size(); ++end) {
        depth += answer.at(end) == '{' ? 1 : answer.at(end) == '}' ? -1 : 0;
        if (depth == 0)
            break;
    }
    // At this point end is on the closing brace itself, hence the + 1: the whole object, both
    // braces included, gives way to null and the JSON stays valid.
    return answer.replace(start, end + 1 - start, "null");
}

using ScannedLineText::describe;
using ScannedLineText::unreported;

// The states are bits of a mask, so a row can pick some of them, and refusals() can join both
// masks into one for either kind of object.
const int allHosts = ProblemStates::hostDown | ProblemStates::hostUnreachable;
const int allServices = ProblemStates::serviceWarning | ProblemStates::serviceUnknown
                      | ProblemStates::serviceCritical;

} // namespace

// Three tests give read() an answer and check its outcome: lines that were read, an error from the
// API, or an answer that cannot be used. The other two cover what is sent to Icinga and the pages
// that the lines link to.
class tst_IcingaObjectsReader : public QObject
{
    Q_OBJECT

private slots:
    void capturedAnswers_data();
    void capturedAnswers();
    void refusals_data();
    void refusals();
    void badAnswers_data();
    void badAnswers();
    void queryAsksForEveryProblemState();
    void pagesEncodeNames_data();
    void pagesEncodeNames();
};

// Each expected line is the text ScannedLineText::describe() makes of a problem: name, state,
// flags, state type, attempts and time in milliseconds, then the output and the page. A host has
// nothing before the slash, a service has its host there.
void tst_IcingaObjectsReader::capturedAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("hosts");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<QStringList>("lines");

    const int hard = NagiosObjectInfo::HardState;
    const int soft = NagiosObjectInfo::SoftState;
    // arg() replaces only the lowest numbered marker, so the %20 of the page's address survives as
    // long as there is one call for each marker meant. One arg() too many would overwrite the %20.
    const QString mailServer = QStringLiteral(
        "/Mail Server HOSTDOWN 0 %1 1/1 1797378201804 | PING CRITICAL - Packet loss = 100%"
        " | monitoring/host/show?host=Mail%20Server").arg(hard);
    // The acknowledged flag fills %1 and the state type %2. The %26 and %20 of the address have
    // higher numbers and are not reached by the two calls.
    const QString rndLab = QStringLiteral(
        "/R&D Lab HOSTDOWN %1 %2 1/1 1797378202834 | PING CRITICAL - Host Unreachable (192.0.2.30)"
        " | monitoring/host/show?host=R%26D%20Lab").arg(NagiosObjectInfo::Acknowledged).arg(hard);
    QTest::newRow("hosts down, one acknowledged (sticky)")
        << captured(QStringLiteral("hosts-problems.json")) << true << allHosts << QStringList{mailServer, rndLab};
    // Problems in states the profile does not report are read, marked.
    QTest::newRow("hosts: only unreachable wanted")
        << captured(QStringLiteral("hosts-problems.json")) << true << int(ProblemStates::hostUnreachable)
        << QStringList{unreported(mailServer), unreported(rndLab)};
    // The replaced text includes the time of the last state change because that is what singles
    // out Mail Server; R&D Lab must stay plainly down. The host's state is not touched, so the
    // result hangs on last_reachable alone.
    QTest::newRow("a host down behind a down parent is unreachable")
        << capturedWith(QStringLiteral("hosts-problems.json"), "\"last_reachable\":true,\"last_state_change\":1797378201",
                        "\"last_reachable\":false,\"last_state_change\":1797378201")
        << true << allHosts << QStringList{QString(mailServer).replace(QLatin1String("HOSTDOWN"), QLatin1String("HOSTUNREACHABLE")), rndLab};

    const QString disk = QStringLiteral(
        "web01/Disk Usage WARNING %1 %2 1/1 1797378191595 | DISK WARNING - free space: / 812 MB (8% inode=91%)"
        " | monitoring/service/show?host=web01&service=Disk%20Usage").arg(NagiosObjectInfo::Acknowledged).arg(hard);
    const QString http = QStringLiteral(
        "web01/HTTP CRITICAL 0 %1 1/1 1797378190834 | HTTP CRITICAL - Socket timeout after 10 seconds"
        " | monitoring/service/show?host=web01&service=HTTP").arg(hard);
    // A problem in downtime is read like any other and only carries the flag; it is not dropped
    // here.
    const QString mysql = QStringLiteral(
        "DB-Primary/MySQL UNKNOWN %1 %2 1/1 1797378192734 | UNKNOWN - cannot connect to socket"
        " | monitoring/service/show?host=DB-Primary&service=MySQL").arg(NagiosObjectInfo::InDowntime).arg(hard);
    // The long output's further lines are left out, as with Nagios.
    const QString imap = QStringLiteral(
        "Mail Server/IMAP CRITICAL 0 %1 2/3 1797378194222 | IMAP CRITICAL - connection refused"
        " | monitoring/service/show?host=Mail%20Server&service=IMAP").arg(soft);
    QTest::newRow("services: acknowledged, hard, in downtime, soft with long output")
        << captured(QStringLiteral("services-problems.json")) << false << allServices
        << QStringList{disk, http, mysql, imap};
    // The list still has four lines: the state left out of the mask marks the line of MySQL and
    // does not remove it.
    QTest::newRow("services: unknown not wanted")
        << captured(QStringLiteral("services-problems.json")) << false
        << int(ProblemStates::serviceWarning | ProblemStates::serviceCritical)
        << QStringList{disk, http, unreported(mysql), imap};
    // Even with an empty mask all four problems are read and marked, so the mask never decides how
    // many lines there are.
    QTest::newRow("services: none wanted")
        << captured(QStringLiteral("services-problems.json")) << false << 0
        << QStringList{unreported(disk), unreported(http), unreported(mysql), unreported(imap)};
    // Captured from objects made with display names: a service's own, and
    // its host's through the join.
    QTest::newRow("services with display names")
        << captured(QStringLiteral("services-display-names.json")) << false << allServices
        << QStringList{QStringLiteral("web01/HTTP CRITICAL 0 %1 1/1 1797408992244 | HTTP CRITICAL - Socket timeout after 10 seconds"
                                      " | monitoring/service/show?host=web01&service=HTTP").arg(hard),
                       QStringLiteral("app01/queue WARNING 0 %1 1/3 1797408990751 | QUEUE WARNING - 120 jobs waiting"
                                      " | monitoring/service/show?host=app01&service=queue"
                                      " shown as Application server/Job queue").arg(hard)};
    // An empty list is a good reading here: it means that nothing is wrong. The refusals below
    // have no lines either, so only the verdict tells the two apart.
    QTest::newRow("no problems: a 200 with no results")
        << captured(QStringLiteral("services-none.json")) << false << allServices << QStringList();
    // A null check result is accepted and leaves the output empty, while state, attempts and time
    // are still read. A check result of another type is a bad answer, as badAnswers_data() shows.
    QTest::newRow("an object never checked has no output")
        << withFirstCheckResultNull(QStringLiteral("hosts-problems.json")) << true << allHosts
        << QStringList{QString(mailServer).replace(QLatin1String("PING CRITICAL - Packet loss = 100%"), QString()), rndLab};
}

void tst_IcingaObjectsReader::capturedAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, hosts);
    QFETCH(int, wanted);
    QFETCH(QStringList, lines);

    const auto kind = hosts ? IcingaObjectsReader::Hosts : IcingaObjectsReader::Services;
    const IcingaObjectsReader reader = IcingaObjectsReader::read(kind, 200, answer, wanted);
    // On failure this prints the reader's own reason, which says more than the difference from an
    // empty list would.
    QVERIFY2(reader.isRead(), qPrintable(reader.problem()));
    QCOMPARE(describe(reader.lines()), lines);
}

void tst_IcingaObjectsReader::refusals_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<bool>("hosts");
    QTest::addColumn<int>("apiError");
    QTest::addColumn<QString>("missingPermission");

    // The permission is expected as objects/query/service here but as objects/query/Service in the
    // 403 row. The comparison minds the case, so the two rows cannot share one spelling.
    QTest::newRow("2.13: a missing permission is a 404 that says so")
        << captured(QStringLiteral("services-limited-user.json")) << 404 << false << 404
        << QStringLiteral("objects/query/service");
    QTest::newRow("2.13: likewise for hosts")
        << captured(QStringLiteral("hosts-limited-user.json")) << 404 << true << 404 << QStringLiteral("objects/query/host");
    // This body does not name the permission, so the reader has to build it from the kind of
    // object that was asked for.
    QTest::newRow("newer releases: 403")
        << QByteArray(R"({"error":403,"status":"Forbidden."})") << 403 << false << 403
        << QStringLiteral("objects/query/Service");
    // The status is 404 as with a missing permission, but the permission must stay empty. The
    // reader thus has to look at the body before it blames the user's rights.
    QTest::newRow("a filter Icinga cannot parse is no empty result")
        << captured(QStringLiteral("services-bad-filter.json")) << 404 << false << 404 << QString();
    QTest::newRow("an attribute it does not know")
        << captured(QStringLiteral("services-bad-attribute.json")) << 400 << false << 400 << QString();
    QTest::newRow("wrong password")
        << captured(QStringLiteral("action-wrong-password.json")) << 401 << true << 401 << QString();
    // The body alone would read as "no problems". The status 500 must win, or a failing server
    // would look like one where all is well.
    QTest::newRow("results, but with an error status")
        << captured(QStringLiteral("services-none.json")) << 500 << false << 500 << QString();
}

void tst_IcingaObjectsReader::refusals()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, httpStatus);
    QFETCH(bool, hosts);

    const auto kind = hosts ? IcingaObjectsReader::Hosts : IcingaObjectsReader::Services;
    const IcingaObjectsReader reader = IcingaObjectsReader::read(kind, httpStatus, answer, allHosts | allServices);
    // ApiError is kept apart from NotApi and BadAnswer: the server answered as Icinga's API does,
    // but with an error.
    QCOMPARE(reader.verdict(), IcingaObjectsReader::ApiError);
    QVERIFY(reader.lines().isEmpty());
    QTEST(reader.apiError(), "apiError");
    QTEST(reader.missingPermission(), "missingPermission");
    QVERIFY(!reader.problem().isEmpty());
    // One line for the log, never the server's stack trace.
    QVERIFY(!reader.problem().contains(QLatin1Char('\n')));
}

// All rows are read with the status 200, so only the body decides. Without an object holding a
// results array the verdict is NotApi; with one, an entry that cannot be used makes it BadAnswer.
void tst_IcingaObjectsReader::badAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("verdict");

    const int notApi = IcingaObjectsReader::NotApi;
    const int bad = IcingaObjectsReader::BadAnswer;
    QTest::newRow("empty") << QByteArray() << notApi;
    QTest::newRow("a proxy's HTML page") << QByteArray("<html><body>502 Bad Gateway</body></html>") << notApi;
    QTest::newRow("a JSON array") << QByteArray("[1,2]") << notApi;
    // Valid JSON and an object, but without results, so it is not taken for an empty list of
    // problems.
    QTest::newRow("JSON of something else") << QByteArray(R"({"version":"r2.13.6"})") << notApi;
    // Cut in the middle, the answer no longer parses. None of the problems before the cut may be
    // reported, since the missing ones would seem to be resolved.
    QTest::newRow("cut short") << captured(QStringLiteral("services-problems.json")).left(700) << notApi;
    QTest::newRow("results not an array") << QByteArray(R"({"results":{}})") << notApi;
    QTest::newRow("a result that is no object") << QByteArray(R"({"results":[7]})") << bad;
    // Each entry is well-formed in itself, but its type does not fit the services that were asked
    // for.
    QTest::newRow("a host among the services")
        << capturedWith(QStringLiteral("services-problems.json"), "\"type\":\"Service\"", "\"type\":\"Host\"") << bad;
    // The attribute is still there, but as the text "1" instead of the number 1, and it must not
    // be converted. The pattern includes the key that follows, so it matches only a state standing
    // right before state_type.
    QTest::newRow("state missing")
        << capturedWith(QStringLiteral("services-problems.json"), "\"state\":1,\"state_type\"", "\"state\":\"1\",\"state_type\"")
        << bad;
    // Only the entries of web01 lose their host name; those of DB-Primary and Mail Server stay
    // good. The answer is still rejected as a whole and gives no lines.
    QTest::newRow("host name missing")
        << capturedWith(QStringLiteral("services-problems.json"), "\"host_name\":\"web01\"", "\"host_nam\":\"web01\"") << bad;
    QTest::newRow("an empty name")
        << capturedWith(QStringLiteral("services-problems.json"), "\"name\":\"HTTP\"", "\"name\":\"\"") << bad;
    // The real check result is moved under a key named "unused", which keeps the JSON valid while
    // last_check_result becomes a string.
    QTest::newRow("check result of the wrong type")
        << capturedWith(QStringLiteral("services-problems.json"), "\"last_check_result\":{",
                        "\"last_check_result\":\"CRITICAL\",\"unused\":{")
        << bad;
    // One byte over the limit, the smallest body that is too large.
    QByteArray huge(IcingaObjectsReader::maxBodyBytes + 1, ' ');
    QTest::newRow("too large") << huge << notApi;
}

void tst_IcingaObjectsReader::badAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, verdict);
    const IcingaObjectsReader reader = IcingaObjectsReader::read(IcingaObjectsReader::Services, 200, answer, allServices);
    QCOMPARE(int(reader.verdict()), verdict);
    // No partial result is handed out: a caller given some of the lines would take the objects
    // left out for healthy ones.
    QVERIFY(reader.lines().isEmpty());
}

// Every problem state is asked for, whatever the profile reports: an object
// missing from the answer is OK or UP, never one in a state left unticked.
void tst_IcingaObjectsReader::queryAsksForEveryProblemState()
{
    const QJsonObject services =
        QJsonDocument::fromJson(IcingaObjectsReader::requestBody(IcingaObjectsReader::Services)).object();
    QCOMPARE(services.value(QLatin1String("filter")).toString(), QStringLiteral("service.state!=0"));
    // The query has to ask for exactly the list that attributes() gives, in the same order.
    QCOMPARE(services.value(QLatin1String("attrs")).toArray().toVariantList(),
             QVariant(IcingaObjectsReader::attributes(IcingaObjectsReader::Services)).toList());
    // A service's own attributes do not include its host's display name, so it is fetched through
    // the join. Hosts carry theirs themselves, and the check below makes sure that their query has
    // no join.
    QCOMPARE(services.value(QLatin1String("joins")).toArray().toVariantList(),
             QVariantList{QStringLiteral("host.display_name")});

    const QJsonObject hosts =
        QJsonDocument::fromJson(IcingaObjectsReader::requestBody(IcingaObjectsReader::Hosts)).object();
    QCOMPARE(hosts.value(QLatin1String("filter")).toString(), QStringLiteral("host.state!=0"));
    QVERIFY(!hosts.contains(QLatin1String("joins")));
    // What the reading needs, and the captured answers were asked with.
    const QJsonObject attrs = QJsonDocument::fromJson(captured(QStringLiteral("hosts-problems.json")))
                                  .object()
                                  .value(QLatin1String("results"))
                                  .toArray()
                                  .first()
                                  .toObject()
                                  .value(QLatin1String("attrs"))
                                  .toObject();
    QStringList asked = IcingaObjectsReader::attributes(IcingaObjectsReader::Hosts);
    QStringList got = attrs.keys();
    // Both lists are sorted because only their contents matter: the keys of a JSON object come in
    // alphabetical order, attributes() in its own. An attribute added on one side only then fails,
    // which is a sign that the answer has to be captured anew.
    asked.sort();
    got.sort();
    QCOMPARE(got, asked);
    QVERIFY(IcingaObjectsReader::requestPath(IcingaObjectsReader::Hosts).startsWith(QLatin1String("/v1/objects/hosts?")));
    QVERIFY(IcingaObjectsReader::requestPath(IcingaObjectsReader::Services).startsWith(QLatin1String("/v1/objects/services?")));
}

void tst_IcingaObjectsReader::pagesEncodeNames_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("page");

    QTest::newRow("plain host") << "web01" << QString() << "monitoring/host/show?host=web01";
    // The ampersand has to become %26, or the host's name would end at "R" and the rest would be
    // read as another parameter. The blank becomes %20 and not a plus sign.
    QTest::newRow("blank and ampersand") << "R&D Lab" << QString() << "monitoring/host/show?host=R%26D%20Lab";
    // Left as it is, the # would start the address's fragment and cut the name off at "load ". The
    // ? and = are encoded as well, as %3F and %3D.
    QTest::newRow("service with #, ? and =") << "db" << "load #1 ?=x" << "monitoring/service/show?host=db&service=load%20%231%20%3F%3Dx";
    // Names are encoded byte by byte from their UTF-8 form: "ü" is the two bytes C3 BC, and "Д" is
    // D0 94.
    QTest::newRow("non-ASCII") << "Zürich" << "Диск" << "monitoring/service/show?host=Z%C3%BCrich&service=%D0%94%D0%B8%D1%81%D0%BA";
}

void tst_IcingaObjectsReader::pagesEncodeNames()
{
    QFETCH(QString, host);
    QFETCH(QString, service);
    // An empty service chooses the host's page, the same convention as in the commands sent to
    // Icinga.
    const QString page = service.isEmpty() ? IcingaObjectsReader::hostPage(host)
                                           : IcingaObjectsReader::servicePage(host, service);
    QTEST(page, "page");
}

VIGITRAY_TEST_MAIN(tst_IcingaObjectsReader)
#include "tst_IcingaObjectsReader.moc"
