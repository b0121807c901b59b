// Alertmanager's alerts read without a network, from answers of a real
// Alertmanager 0.25 captured from the sandbox (tests/support/alertmanager)
// under tests/data/alertmanager: what each alert becomes, which answers are
// no list of alerts, and what the source makes of HTTP statuses.
#include "AlertmanagerAnswers.h"
#include "AlertmanagerSource.h"
#include "AlertsReader.h"
#include "NagiosObjectInfo.h"
#include "ServerConfig.h"
#include "ServerRequest.h"
#include "TestMain.h"

#include <QtTest>

namespace {

using AlertmanagerAnswers::captured;

// Returned by value, so a test can change fields such as the API path or the severity label on its
// own copy without touching the next row's.
ServerConfig alertmanager()
{
    return AlertmanagerAnswers::profile();
}

// "host | service | STATUS handled since | output | link" for each line
// (concatenated: outputs and links may hold "%1").
QStringList describe(const QList<ScannedLine> &lines)
{
    // One string per scanned line, in the reader's order, so that a failed list comparison names
    // the first index that differs and shows the whole line. The handled flags are printed as a
    // plain number, 0 when none is set, and a line not reported gets a suffix instead of being
    // dropped.
    QStringList out;
    for (const ScannedLine &line : lines)
        out << line.host + QStringLiteral(" | ") + line.name + QStringLiteral(" | ") + line.status + QLatin1Char(' ')
                + QString::number(line.handled) + QLatin1Char(' ') + QString::number(line.lastStateChange)
                + QStringLiteral(" | ") + line.pluginOutput + QStringLiteral(" | ") + line.link
                + (line.reported ? QString() : QStringLiteral(" (not reported)"));
    return out;
}

// When the captured alerts started.
const QString since = QStringLiteral("1797410626048");

} // namespace

// Qt Test pairs each slot with its _data slot by name: the _data slot declares typed columns and
// adds rows, then the test slot runs once per row. QFETCH and QTEST look columns up by their
// string names, so a renamed column must be changed in both.
class tst_AlertsReader : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void severities_data();
    void severities();
    void pageOfAnAlertWithoutGenerator_data();
    void pageOfAnAlertWithoutGenerator();
    void httpStatuses_data();
    void httpStatuses();
    void pollAsksTheAlertsUnderTheApiPath_data();
    void pollAsksTheAlertsUnderTheApiPath();
    void credentialsGoAsBearerTokenOrBasic_data();
    void credentialsGoAsBearerTokenOrBasic();
};

// Expected lines are written in the very format that describe() produces; a change to one has to
// be made in the other.
void tst_AlertsReader::answers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("severityLabel");
    QTest::addColumn<bool>("warnings");
    QTest::addColumn<bool>("read");
    // Checked apart from the lines, so a row may spell out its first few lines and still fix how
    // many there are.
    QTest::addColumn<int>("count");
    // The first lines read (all of them unless fewer than count).
    QTest::addColumn<QStringList>("lines");

    // Start of the link expected when an alert brings no address of its own: the web UI's alert
    // list with silenced and inhibited alerts shown, since the alert looked for may be either.
    const QString ui = QStringLiteral("http://am.example.org:9093/#/alerts?silenced=true&inhibited=true&active=true&filter=");
    // The flags as decimal text, because that is how describe() prints them.
    const QString silenced = QString::number(NagiosObjectInfo::Silenced);
    const QString inhibited = QString::number(NagiosObjectInfo::Inhibited);
    // Built by concatenation: the encoded filters hold "%3D" and the like.
    const auto line = [](const QString &head, const QString &state, const QString &output, const QString &link) {
        return head + QStringLiteral(" | ") + state + QLatin1Char(' ') + since + QStringLiteral(" | ") + output
            + QStringLiteral(" | ") + link;
    };
    // Takes the filter already percent-encoded: "%7Balertname%3D%22Watchdog%22%7D" stands for
    // {alertname="Watchdog"}. No arg() is used, as it could take such sequences for place markers.
    const auto page = [&ui](const char *encodedFilter) { return ui + QLatin1String(encodedFilter); };
    // The order matters: lines are compared position by position, the rows below pick entries 0
    // and 1, and pageOfAnAlertWithoutGenerator() expects InstanceDown at index 2.
    const QStringList all = {
        // No instance, no job: the profile's name is the host.
        line(QStringLiteral("Prometheus | Watchdog"), QStringLiteral("WARNING ") + silenced, QString(),
             page("%7Balertname%3D%22Watchdog%22%7D")),
        line(QStringLiteral("web01:9100 | HostDown"), QStringLiteral("CRITICAL 0"), QStringLiteral("web01 is unreachable"),
             QStringLiteral("http://prometheus.example:9090/graph?g0.expr=up%3D%3D0&g0.tab=1")),
        line(QStringLiteral("mail:9100 | InstanceDown"), QStringLiteral("CRITICAL 0"), QStringLiteral("mail is down"),
             page("%7Balertname%3D%22InstanceDown%22%2Cinstance%3D%22mail%3A9100%22%7D")),
        line(QStringLiteral("R&D Lab | ProbeFailed"), QStringLiteral("CRITICAL 0"), QStringLiteral("Probe of R&D Lab failed"),
             page("%7Balertname%3D%22ProbeFailed%22%2Cinstance%3D%22R%26D%20Lab%22%7D")),
        // Two DiskFull on one instance, told apart by their mount point.
        line(QStringLiteral("db01:9100 | DiskFull {mountpoint=/home}"), QStringLiteral("WARNING 0"),
             QStringLiteral("Only 7% left on /home"), page("%7Balertname%3D%22DiskFull%22%2Cinstance%3D%22db01%3A9100%22%7D")),
        line(QStringLiteral("mail:9100 | HighLoad"), QStringLiteral("WARNING ") + inhibited, QStringLiteral("Load 12"),
             page("%7Balertname%3D%22HighLoad%22%2Cinstance%3D%22mail%3A9100%22%7D")),
        // Without a summary the description is the output.
        line(QStringLiteral("db01:9100 | DiskFull {mountpoint=/var}"), QStringLiteral("WARNING 0"),
             QStringLiteral("Only 4% left on /var"), QStringLiteral("http://prometheus.example:9090/graph?g0.expr=disk")),
        // No instance: the job is the host.
        line(QStringLiteral("worker | QueueBacklog"), QStringLiteral("WARNING 0"),
             QStringLiteral("Queue növekszik — 5000 items"), page("%7Balertname%3D%22QueueBacklog%22%2Cjob%3D%22worker%22%7D")),
    };
    // An empty severity label means that the profile's own is kept.
    QTest::newRow("active, silenced and inhibited alerts") << QStringLiteral("alerts-mixed.json") << QString() << true
                                                           << true << 8 << all;
    // Warnings are read all the same, marked: one that was critical has not
    // recovered when it turns warning.
    QStringList criticalReported;
    // The separators around CRITICAL tie the match to the status field, so a name or an output
    // holding that word would not count.
    for (const QString &line : all)
        criticalReported << (line.contains(QLatin1String(" | CRITICAL ")) ? line : line + QStringLiteral(" (not reported)"));
    // The count stays 8: deselecting warnings changes their mark, not the number of lines.
    QTest::newRow("warnings not selected") << QStringLiteral("alerts-mixed.json") << QString() << false << true
                                           << 8 << criticalReported;
    // With another label as the severity, severity is one label more of the name.
    const QStringList byPriority = {
        all.at(0),
        QString(all.at(1)).replace(QLatin1String("HostDown | CRITICAL"), QLatin1String("HostDown {severity=critical} | WARNING")),
    };
    // Two lines are spelled out, the other six just counted. Watchdog keeps its plain name and
    // state, while HostDown turns from CRITICAL to WARNING and gains {severity=critical}, because
    // severity is now an ordinary label.
    QTest::newRow("a severity label the alerts lack: all warnings")
        << QStringLiteral("alerts-mixed.json") << QStringLiteral("priority") << true << true << 8 << byPriority;
    // An empty list is a successful reading. The rows after it also end with 0 lines, but with
    // read false, and that flag is what tells "nothing wrong" from "not understood".
    QTest::newRow("no alerts") << QStringLiteral("alerts-none.json") << QString() << true << true << 0 << QStringList();
    QTest::newRow("API v1's answer") << QStringLiteral("api-v1-alerts.json") << QString() << true << false << 0
                                     << QStringList();
    QTest::newRow("a 404 page") << QStringLiteral("not-found.txt") << QString() << true << false << 0
                                << QStringList();
    QTest::newRow("an error object") << QStringLiteral("unknown-path.json") << QString() << true << false << 0
                                     << QStringList();
    // Cut after 900 bytes, the answer must yield no lines at all, not the alerts that came whole
    // before the cut.
    QTest::newRow("cut short") << QStringLiteral("alerts-mixed.json:900") << QString() << true << false << 0
                               << QStringList();
}

// Runs a captured answer through the reader under the row's settings, then checks the verdict, the
// number of lines and finally their text.
void tst_AlertsReader::answers()
{
    QFETCH(QString, file);
    QFETCH(QString, severityLabel);
    QFETCH(bool, warnings);
    QFETCH(bool, read);
    QFETCH(int, count);
    QFETCH(QStringList, lines);

    ServerConfig config = alertmanager();
    if (!severityLabel.isEmpty())
        config.SeverityLabel = severityLabel;
    // Set before applyEffectiveValues(), so that the call sees the row's values.
    config.UseSrvWarnStat = warnings;
    config.applyEffectiveValues();
    // "file:N": its first N bytes.
    QByteArray body = captured(file.section(QLatin1Char(':'), 0, 0));
    // For "alerts-mixed.json:900" section 0 is the file name and the rest is "900". truncate()
    // leaves a shorter body as it is, so N has to be below the file's size for the row to test
    // anything.
    if (file.contains(QLatin1Char(':')))
        body.truncate(file.section(QLatin1Char(':'), 1).toInt());
    const AlertsReader reader = AlertsReader::read(body, config);
    QCOMPARE(reader.isRead(), read);
    const QStringList got = describe(reader.lines());
    // Must come before the comparison below, which looks at no more than the expected lines and
    // would let surplus ones pass; with an empty list it would accept anything.
    QCOMPARE(got.size(), count);
    QCOMPARE(got.mid(0, lines.size()), lines);
}

void tst_AlertsReader::severities_data()
{
    QTest::addColumn<QString>("severity");
    QTest::addColumn<QString>("state");
    // The word serves as row name and as input. Case and surrounding blanks make no difference.
    for (const char *critical : {"critical", "CRITICAL", "error", "Page", "high", "disaster", " critical "})
        QTest::newRow(critical) << QString::fromLatin1(critical) << QStringLiteral("CRITICAL");
    // "crit" and "critical!" show that the whole word has to match, not a part of it; an empty or
    // unknown severity falls back to WARNING.
    for (const char *warning : {"warning", "info", "none", "", "crit", "critical!"})
        QTest::newRow(warning) << QString::fromLatin1(warning) << QStringLiteral("WARNING");
}

void tst_AlertsReader::severities()
{
    QFETCH(QString, severity);
    QTEST(AlertsReader::stateOf(severity), "state");
}

void tst_AlertsReader::pageOfAnAlertWithoutGenerator_data()
{
    QTest::addColumn<QString>("apiPath");
    QTest::addColumn<QString>("webUrl");
    QTest::addColumn<QString>("page");
    const QString filter = QStringLiteral("#/alerts?silenced=true&inhibited=true&active=true&filter="
                                          "%7Balertname%3D%22InstanceDown%22%2Cinstance%3D%22mail%3A9100%22%7D");
    // The part after the base address is the same in these rows; what varies is where the base
    // comes from. With both settings empty it is the API's own address.
    QTest::newRow("the API's own address") << QString() << QString()
                                           << QStringLiteral("http://am.example.org:9093/") + filter;
    // The path is given without slashes and must end up between two.
    QTest::newRow("behind a proxy") << QStringLiteral("alertmanager") << QString()
                                    << QStringLiteral("http://am.example.org:9093/alertmanager/") + filter;
    // The web address wins: the API path does not show up in the link, and the missing final slash
    // is added.
    QTest::newRow("a web UI of its own") << QStringLiteral("/alertmanager") << QStringLiteral("https://alerts.example.org")
                                         << QStringLiteral("https://alerts.example.org/") + filter;
}

void tst_AlertsReader::pageOfAnAlertWithoutGenerator()
{
    QFETCH(QString, apiPath);
    QFETCH(QString, webUrl);
    ServerConfig config = alertmanager();
    config.ApiPath = apiPath;
    config.AlertmanagerUrl = webUrl;
    const QList<ScannedLine> lines = AlertsReader::read(captured(QStringLiteral("alerts-mixed.json")), config).lines();
    // A failed QCOMPARE leaves the function, so at(2) below is never reached on a shorter list.
    QCOMPARE(lines.size(), 8);
    // Makes sure that index 2 is still the alert meant, one with an instance and without a link of
    // its own.
    QCOMPARE(lines.at(2).name, QStringLiteral("InstanceDown"));
    QTEST(lines.at(2).link, "page");
}

void tst_AlertsReader::httpStatuses_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("file");
    // The enum travels as int, cast here and again in the test, because QTEST needs the value and
    // the column to have the same type.
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("text");
    // arg() fills in the status, giving "(HTTP 404)" or "(HTTP 410)".
    const QString notThere = QStringLiteral("Alertmanager's API v2 is not at http://am.example.org:9093/api/v2/ (HTTP %1): "
                                            "check the address and the API path.");
    QTest::newRow("200 alerts") << 200 << QStringLiteral("alerts-mixed.json") << int(ProblemSource::Reading::Records)
                                << QString();
    QTest::newRow("200 none") << 200 << QStringLiteral("alerts-none.json") << int(ProblemSource::Reading::Records)
                              << QString();
    // A 200 whose body the reader rejects shares its verdict with the 404 but has a text of its
    // own, as the address did answer.
    QTest::newRow("200 not alerts") << 200 << QStringLiteral("api-v1-alerts.json")
                                    << int(ProblemSource::Reading::NotStatus)
                                    << QStringLiteral("The server's answer is not a list of Alertmanager's alerts.");
    QTest::newRow("404") << 404 << QStringLiteral("not-found.txt") << int(ProblemSource::Reading::NotStatus)
                         << notThere.arg(404);
    QTest::newRow("410") << 410 << QStringLiteral("unknown-path.json") << int(ProblemSource::Reading::NotStatus)
                         << notThere.arg(410);
    // Same body as the 404 row, yet another verdict and no text: here the status decides, not the
    // content.
    QTest::newRow("503") << 503 << QStringLiteral("not-found.txt") << int(ProblemSource::Reading::HttpError)
                         << QString();
}

void tst_AlertsReader::httpStatuses()
{
    QFETCH(int, status);
    QFETCH(QString, file);
    AlertmanagerSource source;
    // Status and body are handed straight to the source, so no server is needed.
    const ProblemSource::Reading reading = source.read(ProblemSource::Services, status, captured(file), alertmanager());
    QTEST(int(reading.verdict), "verdict");
    QTEST(reading.text, "text");
}

void tst_AlertsReader::pollAsksTheAlertsUnderTheApiPath_data()
{
    QTest::addColumn<QString>("apiPath");
    QTest::addColumn<QString>("path");
    // Whether the path comes bare or with slashes at both ends, the result has a single slash at
    // each joint.
    QTest::newRow("none") << QString() << QStringLiteral("/api/v2/alerts");
    QTest::newRow("bare") << QStringLiteral("alertmanager") << QStringLiteral("/alertmanager/api/v2/alerts");
    QTest::newRow("slashes") << QStringLiteral("/am/") << QStringLiteral("/am/api/v2/alerts");
}

void tst_AlertsReader::pollAsksTheAlertsUnderTheApiPath()
{
    QFETCH(QString, apiPath);
    ServerConfig config = alertmanager();
    config.ApiPath = apiPath;
    const QList<ProblemSource::Request> requests = AlertmanagerSource().pollRequests(config);
    // Checked first because first() must not be called on an empty list.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().part, ProblemSource::Services);
    QCOMPARE(requests.first().method, QByteArrayLiteral("GET"));
    QTEST(requests.first().pathAndQuery, "path");
}

void tst_AlertsReader::credentialsGoAsBearerTokenOrBasic_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("auth");
    QTest::addColumn<bool>("bearer");
    QTest::addColumn<QByteArray>("header");
    // Hides the function of the same name within this slot. It is an int because a row's values
    // must have exactly the column's type.
    const int alertmanager = ServerConfig::AlertmanagerServer;
    QTest::newRow("token") << alertmanager << true << true << QByteArray("Bearer s3cr3t-t0ken");
    // Basic credentials are the Base64 form of login, colon and password.
    QTest::newRow("login and password") << alertmanager << true << false
                                        << "Basic " + QByteArray("prom:s3cr3t-t0ken").toBase64();
    // Authentication switched off outweighs the bearer setting. rawHeader() returns an empty array
    // for a header that was not set, hence the empty expectation.
    QTest::newRow("no authentication") << alertmanager << false << true << QByteArray();
    // The key means nothing to the other kinds.
    QTest::newRow("Nagios") << int(ServerConfig::NagiosServer) << true << true
                            << "Basic " + QByteArray("prom:s3cr3t-t0ken").toBase64();
}

// The password field doubles as the token: with bearer on, it goes out as it is and the login is
// left out.
void tst_AlertsReader::credentialsGoAsBearerTokenOrBasic()
{
    QFETCH(int, type);
    QFETCH(bool, auth);
    QFETCH(bool, bearer);
    ServerConfig config = alertmanager();
    config.ServerType = ServerConfig::ServerKind(type);
    config.UseHTTPAuth = auth;
    config.UseBearerToken = bearer;
    config.Login = QStringLiteral("prom");
    config.Password = QStringLiteral("s3cr3t-t0ken");
    // The request is built but not sent; its header can be inspected directly.
    const QNetworkRequest request = ServerRequest::make(config, ServerRequest::url(config, QStringLiteral("/api/v2/alerts")));
    QTEST(request.rawHeader("Authorization"), "header");
}

// The class is defined in a .cpp file, so its moc output has to be included here, after the full
// definition.
VIGITRAY_TEST_MAIN(tst_AlertsReader)
#include "tst_AlertsReader.moc"
