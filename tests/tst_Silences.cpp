// Alertmanager's silences without a network: the alert a record stands for
// found again in a captured list of alerts, the body that silences exactly
// it, and the answers of a real Alertmanager 0.25 (tests/data/alertmanager).
#include "AlertmanagerAnswers.h"
#include "NagiosObjectInfo.h"
#include "ServerConfig.h"
#include "Silences.h"
#include "TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

using AlertmanagerAnswers::captured;

// Feeds captured Alertmanager answers and hand-made labels to labelsOf(), body() and read() of
// Silences and compares the results with tables of expected values. The tests share no state and
// follow the way of a silence: find an alert's labels by its key, build the request from labels,
// judge the reply by status and content. The profile matters to the first step, since a key's host
// may come from it instead of from the alert.
ServerConfig alertmanager()
{
    return AlertmanagerAnswers::profile();
}

} // namespace

// Qt Test calls a slot ending in _data first, then runs the slot named like it without that ending
// once for every row.
class tst_Silences : public QObject
{
    Q_OBJECT

private slots:
    void alertFoundByItsKey_data();
    void alertFoundByItsKey();
    void bodyMatchesEveryLabelForTheTimeAsked_data();
    void bodyMatchesEveryLabelForTheTimeAsked();
    void answers_data();
    void answers();
};

void tst_Silences::alertFoundByItsKey_data()
{
    QTest::addColumn<QString>("key");
    // Written as name=value and sorted by name, because a QJsonObject is walked in key order; a
    // row in another order would fail.
    QTest::addColumn<QStringList>("labels");
    // The host holds a colon: the key is matched whole.
    QTest::newRow("instance with a port") << QStringLiteral("HostDown:web01:9100")
                                          << QStringList{QStringLiteral("alertname=HostDown"),
                                                         QStringLiteral("instance=web01:9100"),
                                                         QStringLiteral("job=node"), QStringLiteral("severity=critical")};
    QTest::newRow("one of two on an instance")
        << QStringLiteral("DiskFull {mountpoint=/var}:db01:9100")
        << QStringList{QStringLiteral("alertname=DiskFull"), QStringLiteral("instance=db01:9100"),
                       QStringLiteral("job=node"), QStringLiteral("mountpoint=/var"),
                       QStringLiteral("severity=warning")};
    // The expected labels hold no instance, so "Prometheus" in the key can't be matched against a
    // label.
    QTest::newRow("host from the profile") << QStringLiteral("Watchdog:Prometheus")
                                           << QStringList{QStringLiteral("alertname=Watchdog")};
    QTest::newRow("gone") << QStringLiteral("HostDown:web02:9100") << QStringList();
    // web01:9100 does have an alert, as the first row shows, yet a key without the alert's name
    // must find nothing.
    QTest::newRow("host only") << QStringLiteral("web01:9100") << QStringList();
}

void tst_Silences::alertFoundByItsKey()
{
    QFETCH(QString, key);
    const QJsonObject labels = Silences::labelsOf(captured(QStringLiteral("alerts-mixed.json")), alertmanager(), key);
    QStringList found;
    // A key without an alert gives an empty object, so the list stays empty, as the last two rows
    // expect.
    for (auto it = labels.begin(); it != labels.end(); ++it)
        found << it.key() + QLatin1Char('=') + it.value().toString();
    QTEST(found, "labels");
}

void tst_Silences::bodyMatchesEveryLabelForTheTimeAsked_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("endsAt");
    // 120 minutes are 7200 seconds: 08:43:46.048 becomes 10:43:46.048. With 0 minutes, start and
    // end are passed in equal and the end expected is one minute later, 08:44:46.048.
    QTest::newRow("two hours") << 120 << QStringLiteral("2026-12-16T10:43:46.048Z");
    // Never ending where it starts: Alertmanager would refuse it.
    QTest::newRow("no time") << 0 << QStringLiteral("2026-12-16T08:44:46.048Z");
}

void tst_Silences::bodyMatchesEveryLabelForTheTimeAsked()
{
    QFETCH(int, minutes);
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-12-16T08:43:46.048Z"), Qt::ISODateWithMs);
    // The ampersand and the quotes must come back unchanged once the body has been written as JSON
    // and parsed again.
    const QJsonObject labels{{QStringLiteral("alertname"), QStringLiteral("ProbeFailed")},
                             {QStringLiteral("instance"), QStringLiteral("R&D \"Lab\"")}};
    const QJsonObject body = QJsonDocument::fromJson(
        Silences::body(labels, start, start.addSecs(minutes * 60), QStringLiteral("tester"), QStringLiteral("on it")))
                                 .object();
    QCOMPARE(body.value(QLatin1String("startsAt")).toString(), QStringLiteral("2026-12-16T08:43:46.048Z"));
    QTEST(body.value(QLatin1String("endsAt")).toString(), "endsAt");
    QCOMPARE(body.value(QLatin1String("createdBy")).toString(), QStringLiteral("tester"));
    QCOMPARE(body.value(QLatin1String("comment")).toString(), QStringLiteral("on it"));
    const QJsonArray matchers = body.value(QLatin1String("matchers")).toArray();
    QCOMPARE(matchers.size(), 2);
    // The matchers follow the sorted labels: alertname is 0, instance is 1. The whole object is
    // compared, so a missing or additional field fails too.
    QCOMPARE(matchers.at(1).toObject(), (QJsonObject{{QStringLiteral("name"), QStringLiteral("instance")},
                                                     {QStringLiteral("value"), QStringLiteral("R&D \"Lab\"")},
                                                     {QStringLiteral("isRegex"), false},
                                                     {QStringLiteral("isEqual"), true}}));
}

void tst_Silences::answers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("serverText");
    QTest::newRow("made") << 200 << QStringLiteral("silence-created.json") << int(Silences::Answer::Submitted)
                          << QString();
    QTest::newRow("no matchers") << 422 << QStringLiteral("silence-no-matchers.json")
                                 << int(Silences::Answer::Refused)
                                 << QStringLiteral("matchers in body should have at least 1 items");
    QTest::newRow("not JSON") << 415 << QStringLiteral("silence-form-encoded.json") << int(Silences::Answer::Refused)
                              << QStringLiteral("unsupported media type \"application/x-www-form-urlencoded\", only "
                                                "[application/json] are allowed");
    QTest::newRow("a page of text") << 404 << QStringLiteral("not-found.txt") << int(Silences::Answer::Refused)
                                    << QStringLiteral("404 page not found");
    // Status 200 alone doesn't make a success: the content must also name the new silence.
    QTest::newRow("200 without an id") << 200 << QStringLiteral("alerts-none.json") << int(Silences::Answer::Failed)
                                       << QString();
    // The same content as in the 404 row, but with a 503 the outcome is Failed and the text is not
    // passed on.
    QTest::newRow("server error") << 503 << QStringLiteral("not-found.txt") << int(Silences::Answer::Failed)
                                  << QString();
}

void tst_Silences::answers()
{
    QFETCH(int, status);
    QFETCH(QString, file);
    const Silences::Answer answer = Silences::read(status, captured(file));
    QTEST(int(answer.outcome), "outcome");
    QTEST(answer.serverText, "serverText");
    // The message is filled for Failed and empty for Submitted and Refused; a refusal is told
    // through serverText.
    QCOMPARE(answer.message.isEmpty(), answer.outcome != Silences::Answer::Failed);
}

VIGITRAY_TEST_MAIN(tst_Silences)
#include "tst_Silences.moc"
