// The commands sent to Icinga 2's /v1/actions and the reading of its
// answers: captured answers of a real Icinga 2.13.6 (tests/support/icinga2).
#include "IcingaActions.h"
#include "IcingaAnswers.h"
#include "TestMain.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

using IcingaAnswers::captured;

} // namespace

class tst_IcingaActions : public QObject
{
    Q_OBJECT

private slots:
    void requests_data();
    void requests();
    void answers_data();
    void answers();
};

void tst_IcingaActions::requests_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariantMap>("body");

    const qint64 now = 1797378000;
    const QString author = QStringLiteral("Анна \"ops\"");
    QTest::newRow("acknowledge a service, sticky")
        << int(CommandKind::Acknowledge) << "web01" << "Disk Usage"
        << "/v1/actions/acknowledge-problem?verbose=1"
        << QVariantMap{{"type", "Service"}, {"service", "web01!Disk Usage"}, {"author", author},
                       {"comment", "on it & \"more\""}, {"sticky", true}, {"notify", true}, {"persistent", false}};
    QTest::newRow("acknowledge a host")
        << int(CommandKind::Acknowledge) << "R&D Lab" << QString() << "/v1/actions/acknowledge-problem?verbose=1"
        << QVariantMap{{"type", "Host"}, {"host", "R&D Lab"}, {"author", author},
                       {"comment", "on it & \"more\""}, {"sticky", true}, {"notify", true}, {"persistent", false}};
    QTest::newRow("fixed downtime from now, 2 h")
        << int(CommandKind::ScheduleDowntime) << "Mail Server" << "IMAP" << "/v1/actions/schedule-downtime?verbose=1"
        << QVariantMap{{"type", "Service"}, {"service", "Mail Server!IMAP"}, {"author", author},
                       {"comment", "on it & \"more\""}, {"start_time", double(now)}, {"end_time", double(now + 7200)},
                       {"fixed", true}, {"duration", 7200.0}};
    QTest::newRow("forced recheck of a host")
        << int(CommandKind::RecheckNow) << "web01" << QString() << "/v1/actions/reschedule-check?verbose=1"
        << QVariantMap{{"type", "Host"}, {"host", "web01"}, {"force", true}, {"next_check", double(now)}};
}

void tst_IcingaActions::requests()
{
    QFETCH(int, kind);
    QFETCH(QString, host);
    QFETCH(QString, service);
    QFETCH(QVariantMap, body);

    CommandOptions options;
    options.comment = QStringLiteral("on it & \"more\"");
    options.durationMinutes = 120;
    const IcingaActions::Request request = IcingaActions::request(
        CommandKind(kind), host, service, options, QStringLiteral("Анна \"ops\""), 1797378000);
    QTEST(request.path, "path");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    QVERIFY2(document.isObject(), qPrintable(error.errorString()));
    QCOMPARE(document.object().toVariantMap(), body);
}

void tst_IcingaActions::answers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("icingaText");
    QTest::addColumn<QString>("message");

    const int ack = int(CommandKind::Acknowledge);
    const int downtime = int(CommandKind::ScheduleDowntime);
    const int recheck = int(CommandKind::RecheckNow);
    const int submitted = IcingaActions::Answer::Submitted;
    const int refused = IcingaActions::Answer::Refused;
    const int failed = IcingaActions::Answer::Failed;

    QTest::newRow("acknowledged") << ack << 200 << captured(QStringLiteral("action-acknowledge-success.json"))
                                  << submitted << "Successfully acknowledged problem for object 'web01!HTTP'." << QString();
    QTest::newRow("downtime") << downtime << 200 << captured(QStringLiteral("action-downtime-success.json")) << submitted
                              << "Successfully scheduled downtime 'Mail Server!6d6e66bf-714c-4c7c-afd9-01705e32c986' for object 'Mail Server'."
                              << QString();
    QTest::newRow("recheck") << recheck << 200 << captured(QStringLiteral("action-recheck-success.json")) << submitted
                             << "Successfully rescheduled check for object 'web01!HTTP'." << QString();
    QTest::newRow("409 already acknowledged") << ack << 409 << captured(QStringLiteral("action-acknowledge-already.json"))
                                              << refused << "Service web01!HTTP is already acknowledged." << QString();
    QTest::newRow("409 the object is OK") << ack << 409 << captured(QStringLiteral("action-acknowledge-ok.json"))
                                          << refused << "Service web01!ping is OK." << QString();
    QTest::newRow("400 a field missing, in Icinga's words")
        << downtime << 400 << captured(QStringLiteral("action-downtime-no-comment.json")) << refused
        << "Options 'start_time', 'end_time', 'author' and 'comment' are required" << QString();
    QTest::newRow("401 wrong password") << recheck << 401 << captured(QStringLiteral("action-wrong-password.json"))
                                        << failed << "Unauthorized. Please check your user credentials."
                                        << "Icinga refused the API user name or password.";
    QTest::newRow("2.13: a missing permission is a 404 that says so")
        << ack << 404 << captured(QStringLiteral("action-acknowledge-limited-user.json")) << failed << "No objects found."
        << "The API user lacks the permission actions/acknowledge-problem in Icinga.";
    QTest::newRow("newer releases: 403") << downtime << 403 << QByteArray(R"({"error":403,"status":"Forbidden."})")
                                         << failed << "Forbidden."
                                         << "The API user lacks the permission actions/schedule-downtime in Icinga.";
    QTest::newRow("403 from a proxy in front") << recheck << 403 << QByteArray("<html>Forbidden</html>") << failed << QString()
                                               << "The API user lacks the permission actions/reschedule-check in Icinga.";
    QTest::newRow("an object Icinga does not know")
        << recheck << 404 << captured(QStringLiteral("action-recheck-unknown-object.json")) << failed << "No objects found."
        << "Icinga does not know this object.";
    QTest::newRow("a filter matching nothing") << recheck << 500 << QByteArray(R"({"results":[]})") << failed << QString()
                                               << "The server answered with the HTTP error 500.";
    QTest::newRow("a proxy's page") << ack << 502 << QByteArray("<html>Bad Gateway</html>") << failed << QString()
                                    << "The server answered with the HTTP error 502.";
    QTest::newRow("200 that is no API answer") << ack << 200 << QByteArray("<html>hello</html>") << failed << QString()
                                               << "The server's answer is not one of Icinga 2's API.";
    QTest::newRow("200 whose result failed") << ack << 200 << QByteArray(R"({"results":[{"code":500,"status":"boom"}]})")
                                             << failed << "boom" << "Icinga could not carry out the command: boom";
}

void tst_IcingaActions::answers()
{
    QFETCH(int, kind);
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, answer);

    const IcingaActions::Answer read = IcingaActions::read(CommandKind(kind), httpStatus, answer);
    QTEST(int(read.outcome), "outcome");
    QTEST(read.icingaText, "icingaText");
    QTEST(read.message, "message");
}

VIGITRAY_TEST_MAIN(tst_IcingaActions)
#include "tst_IcingaActions.moc"
