// The reading of statusjson.cgi's answers: captured answers of a real
// Nagios 4.4.6, the links it would print on its status pages, the requests,
// and answers that must take the error road.
#include "NagiosObjectInfo.h"
#include "ServerConfig.h"
#include "StatusJsonReader.h"
#include "ConfigTestHelpers.h"
#include "ScannedLineText.h"
#include "TestMain.h"

#include <QFile>
#include <QtTest>

namespace {

QByteArray captured(const QString &file)
{
    QFile answer(QStringLiteral(VIGITRAY_TESTS_DIR "/data/statusjson/") + file);
    // Stops the whole run instead of returning an empty body, which the reader would judge as
    // NotJsonCgi and so could let a row for bad answers pass for the wrong reason.
    if (!answer.open(QIODevice::ReadOnly))
        qFatal("missing captured answer %s", qPrintable(answer.fileName()));
    return answer.readAll();
}

using ScannedLineText::describe;
using ScannedLineText::unreported;

// A captured answer with one text replaced, to break it in one place.
QByteArray capturedWith(const QString &file, const QByteArray &from, const QByteArray &to)
{
    QByteArray answer = captured(file);
    // replace() does nothing when the text is absent. The row would then test an intact answer, so
    // a capture that no longer holds the text ends the run.
    if (!answer.contains(from))
        qFatal("%s is not in %s", from.constData(), qPrintable(file));
    // Replaces every occurrence, so a key that each record has is changed in all of them.
    return answer.replace(from, to);
}

// The state values are bits joined into one mask, the form in which read() takes the states a
// profile wants reported.
const int allServices = ProblemStates::serviceWarning | ProblemStates::serviceUnknown
                      | ProblemStates::serviceCritical;
const int allHosts = ProblemStates::hostDown | ProblemStates::hostUnreachable;

} // namespace

// Exercises the reader's static functions without a server: read() turns an answer body into a
// verdict and lines, hostHref() and serviceHref() build links, and requestPath() builds the query.
// Each test is a table of rows and a short body that runs one call per row. Answers come from
// files, intact for the good rows and damaged in one place for many of the bad ones.
class tst_StatusJsonReader : public QObject
{
    Q_OBJECT

private slots:
    void capturedAnswers_data();
    void capturedAnswers();
    void badAnswers_data();
    void badAnswers();
    void namesEncodedAsNagiosDoes_data();
    void namesEncodedAsNagiosDoes();
    void requestAsksForEveryProblemState_data();
    void requestAsksForEveryProblemState();
};

void tst_StatusJsonReader::capturedAnswers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("hosts");
    // The mask of states to report, passed on to read().
    QTest::addColumn<int>("wanted");
    QTest::addColumn<QStringList>("lines");

    // The text form of one line: host/service, state, handled value, further numbers with the
    // attempts among them, then the plugin output and the link. The placeholder takes the handled
    // value, the one thing that differs between the two captures: 0 as a plain problem, 2 in
    // downtime.
    const QString smtp = QStringLiteral(
        "Mail Server/SMTP WARNING %1 2 1/1 1797351986000 | WARNING - sandbox service needs attention"
        " | extinfo.cgi?type=2&host=Mail+Server&service=SMTP");
    // Used as it stands, without arg(): the %2B in the link is an encoded plus sign, and with no
    // %1 in the text arg() would take its %2 for a placeholder.
    const QString disk = QStringLiteral(
        "R+D Lab/Disk Usage UNKNOWN 0 2 1/1 1797351986000 | UNKNOWN - sandbox service state is unknown"
        " | extinfo.cgi?type=2&host=R%2BD+Lab&service=Disk+Usage");
    const QString http = QStringLiteral(
        "web01/HTTP CRITICAL 1 2 1/1 1797351986000 | CRITICAL - sandbox service has failed"
        " | extinfo.cgi?type=2&host=web01&service=HTTP");
    // For a host the part before the slash is empty, and the link has type=1 and no service.
    const QString db = QStringLiteral(
        "/DB-Primary HOSTDOWN %1 2 1/1 1797351986000 | PING CRITICAL - sandbox host is down"
        " | extinfo.cgi?type=1&host=DB-Primary");

    QTest::newRow("services, one acknowledged") << "servicelist-problems.json" << false << allServices
                                               << QStringList{smtp.arg(0), disk, http};
    QTest::newRow("services, one in downtime") << "servicelist-handled.json" << false << allServices
                                              << QStringList{smtp.arg(2), disk, http};
    // Problems in states the profile does not report are still read, marked,
    // so that they are not taken for recoveries.
    QTest::newRow("services, only critical wanted")
        << "servicelist-problems.json" << false << ProblemStates::serviceCritical
        << QStringList{unreported(smtp.arg(0)), unreported(disk), http};
    // The mask picks by state: SMTP is WARNING and HTTP CRITICAL, so both are reported, while the
    // UNKNOWN Disk Usage is kept but marked.
    QTest::newRow("services, warning and critical wanted")
        << "servicelist-problems.json" << false << (ProblemStates::serviceWarning | ProblemStates::serviceCritical)
        << QStringList{smtp.arg(0), unreported(disk), http};
    // Even an empty mask gives all three lines, each marked as unreported.
    QTest::newRow("services, none wanted") << "servicelist-problems.json" << false << 0
                                           << QStringList{unreported(smtp.arg(0)), unreported(disk), unreported(http)};
    QTest::newRow("hosts") << "hostlist-down.json" << true << allHosts << QStringList{db.arg(0)};
    QTest::newRow("hosts, in downtime") << "hostlist-handled.json" << true << allHosts << QStringList{db.arg(2)};
    QTest::newRow("hosts, only unreachable wanted")
        << "hostlist-down.json" << true << ProblemStates::hostUnreachable << QStringList{unreported(db.arg(0))};
}

void tst_StatusJsonReader::capturedAnswers()
{
    QFETCH(QString, file);
    QFETCH(bool, hosts);
    QFETCH(int, wanted);

    const StatusJsonReader reader = StatusJsonReader::read(
        hosts ? StatusJsonReader::Hosts : StatusJsonReader::Services, captured(file), wanted);
    // Checked before the lines, so an answer that was refused shows up as a wrong verdict and not
    // as a puzzling empty list.
    QCOMPARE(reader.verdict(), StatusJsonReader::Read);
    // Compares all lines as texts, in the order of the answer, so a change in any described field
    // fails the row.
    QTEST(describe(reader.lines()), "lines");
}

// The verdicts fall into three groups. NotJsonCgi means the body is not an answer of this CGI at
// all, CgiError that the CGI itself reports a failure, and BadAnswer that the frame is right but
// the contents are not as expected.
void tst_StatusJsonReader::badAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("hosts");
    // Held as int, which a test column takes without the enum being declared as a meta type.
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("problem");

    const QString services = QStringLiteral("servicelist-problems.json");
    QTest::newRow("empty body") << QByteArray() << false << int(StatusJsonReader::NotJsonCgi) << QString();
    QTest::newRow("a status page") << QByteArray("<html><body><table class='status'></table></body></html>")
                                   << false << int(StatusJsonReader::NotJsonCgi) << QString();
    // Valid JSON is not enough: without the result object the CGI wraps its answers in, it counts
    // as something else.
    QTest::newRow("JSON of something else") << QByteArray(R"({"status":"ok","items":[]})") << true
                                            << int(StatusJsonReader::NotJsonCgi) << QString();
    QTest::newRow("a JSON array") << QByteArray("[1,2,3]") << true << int(StatusJsonReader::NotJsonCgi)
                                  << QString();
    // The first 900 bytes end in the middle of the document, so it does not parse.
    QTest::newRow("cut off") << captured(services).left(900) << false << int(StatusJsonReader::NotJsonCgi)
                             << QString();
    // The type matters as well as the value: a "0" in quotes is not accepted as the number 0.
    QTest::newRow("type_code as text") << capturedWith(services, "\"type_code\": 0", "\"type_code\": \"0\"")
                                       << false << int(StatusJsonReader::NotJsonCgi) << QString();
    QTest::newRow("the CGI refuses an option")
        << captured(QStringLiteral("servicelist-invalid-option.json")) << false
        << int(StatusJsonReader::CgiError)
        << QStringLiteral("Option Value Invalid: The servicestatus option value 'bogus' is invalid.");
    // The body is a good answer to the other question. The missing host list must be an error,
    // because reading it as an empty list would mean that no host has a problem.
    QTest::newRow("hosts asked, services answered") << captured(services) << true
                                                    << int(StatusJsonReader::BadAnswer) << QString();
    QTest::newRow("no data") << capturedWith(services, "\"data\"", "\"other\"") << false
                             << int(StatusJsonReader::BadAnswer) << QString();
    // Renames the key, so the records have no status any more. They must not be passed over in
    // silence, or their problems would look solved.
    QTest::newRow("status missing") << capturedWith(services, "\"status\": 16", "\"state\": 16") << false
                                    << int(StatusJsonReader::BadAnswer) << QString();
    QTest::newRow("status as text") << capturedWith(services, "\"status\": 16", "\"status\": \"16\"") << false
                                    << int(StatusJsonReader::BadAnswer) << QString();
    // JSON keeps 1 and true apart, and so must the reader.
    QTest::newRow("acknowledged as a number")
        << capturedWith(services, "\"problem_has_been_acknowledged\": true",
                        "\"problem_has_been_acknowledged\": 1")
        << false << int(StatusJsonReader::BadAnswer) << QString();
    QTest::newRow("plugin output null")
        << capturedWith(services, "\"plugin_output\": \"CRITICAL - sandbox service has failed\"",
                        "\"plugin_output\": null")
        << false << int(StatusJsonReader::BadAnswer) << QString();
    // A host's services must be an object keyed by name. The empty list is refused, not taken for
    // a host without services.
    QTest::newRow("a host's services as a list")
        << QByteArray(R"({"result":{"type_code":0},"data":{"servicelist":{"web01":[]}}})") << false
        << int(StatusJsonReader::BadAnswer) << QString();
    QTest::newRow("a host as text")
        << QByteArray(R"({"result":{"type_code":0},"data":{"hostlist":{"web01":"down"}}})") << true
        << int(StatusJsonReader::BadAnswer) << QString();
    // Valid JSON, far beyond any real answer: not even parsed.
    QByteArray huge = captured(services);
    // Puts a padding member right after the opening brace. Its text alone is maxBodyBytes long, so
    // the whole body exceeds the limit while remaining well-formed, and only its size can be the
    // reason for refusing it.
    huge.insert(huge.indexOf('{') + 1, "\"padding\":\"" + QByteArray(StatusJsonReader::maxBodyBytes, 'x') + "\",");
    QTest::newRow("huge body") << huge << false << int(StatusJsonReader::NotJsonCgi) << QString();
}

void tst_StatusJsonReader::badAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, hosts);
    QFETCH(QString, problem);

    // All states of the kind are wanted, so the mask cannot be the cause of an empty result.
    const StatusJsonReader reader = StatusJsonReader::read(
        hosts ? StatusJsonReader::Hosts : StatusJsonReader::Services, body, hosts ? allHosts : allServices);
    QTEST(int(reader.verdict()), "verdict");
    // One bad record spoils the whole answer. The row with the null output damages only the HTTP
    // record, yet the other two services must not be returned either: a partial list would make
    // the rest look recovered.
    QVERIFY(reader.lines().isEmpty());
    // Only a row that gives a text has it compared; for the others the problem text is left open.
    if (!problem.isEmpty())
        QCOMPARE(reader.problem(), problem);
}

// Links as Nagios 4.4.6's status.cgi printed them for these names.
void tst_StatusJsonReader::namesEncodedAsNagiosDoes_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("href");

    QTest::newRow("plain") << "web01" << "HTTP" << "extinfo.cgi?type=2&host=web01&service=HTTP";
    // A blank becomes a plus sign, so a real plus must become %2B, or "R+D Lab" would be read back
    // as "R D Lab".
    QTest::newRow("blanks and a plus") << "R+D Lab" << "Disk Usage"
                                       << "extinfo.cgi?type=2&host=R%2BD+Lab&service=Disk+Usage";
    QTest::newRow("UTF-8 and punctuation")
        << QStringLiteral("B\u00fcro-\u00c4 \u0421\u0435\u0440\u0432\u0435\u0440")
        << "a:b/c@d#e[f]{g}.j_k-l+m"
        << "extinfo.cgi?type=2&host=B%C3%BCro-%C3%84+%D0%A1%D0%B5%D1%80%D0%B2%D0%B5%D1%80"
           "&service=a%3Ab%2Fc%40d%23e%5Bf%5D%7Bg%7D.j_k-l%2Bm";
    // The null service marks the row as a host; the test then calls hostHref().
    QTest::newRow("a host") << "Mail Server" << QString() << "extinfo.cgi?type=1&host=Mail+Server";
}

void tst_StatusJsonReader::namesEncodedAsNagiosDoes()
{
    QFETCH(QString, host);
    QFETCH(QString, service);
    // Asks isNull(), not isEmpty(): only a default-constructed QString selects the host link.
    QTEST(service.isNull() ? StatusJsonReader::hostHref(host) : StatusJsonReader::serviceHref(host, service),
          "href");
}

// Every problem state is asked for, whatever the profile reports: an object
// missing from a complete answer is OK or UP, never one in an unticked state.
void tst_StatusJsonReader::requestAsksForEveryProblemState_data()
{
    QTest::addColumn<bool>("hosts");
    QTest::addColumn<QString>("flags"); // d u: host down, unreachable; c w k: critical, warning, unknown
    QTest::addColumn<QString>("path");

    const QString hostlist = QStringLiteral("/nagios/cgi-bin/statusjson.cgi?query=hostlist&details=true&hoststatus=");
    const QString servicelist =
        QStringLiteral("/nagios/cgi-bin/statusjson.cgi?query=servicelist&details=true&servicestatus=");
    // The three host rows expect the same path although their flags differ, and so do the service
    // rows below. A filter that followed the flags would fail the rows with fewer states.
    QTest::newRow("hosts, both") << true << "du" << hostlist + "down+unreachable";
    QTest::newRow("hosts, down") << true << "d" << hostlist + "down+unreachable";
    // With no state selected the filter is still complete; it is neither empty nor left out.
    QTest::newRow("hosts, none") << true << "" << hostlist + "down+unreachable";
    QTest::newRow("services, default flags") << false << "cw" << servicelist + "warning+unknown+critical";
    QTest::newRow("services, all") << false << "cwk" << servicelist + "warning+unknown+critical";
    QTest::newRow("services, unknown") << false << "k" << servicelist + "warning+unknown+critical";
}

void tst_StatusJsonReader::requestAsksForEveryProblemState()
{
    QFETCH(bool, hosts);
    QFETCH(QString, flags);
    ServerConfig config;
    // Only the state flags are set; everything else in the profile keeps its default, including
    // what the start of the path depends on.
    ConfigTest::selectStates(config, flags);
    QTEST(StatusJsonReader::requestPath(hosts ? StatusJsonReader::Hosts : StatusJsonReader::Services, config),
          "path");
}

VIGITRAY_TEST_MAIN(tst_StatusJsonReader)
#include "tst_StatusJsonReader.moc"
