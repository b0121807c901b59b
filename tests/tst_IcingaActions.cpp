// The commands sent to Icinga 2's /v1/actions and the reading of its
// answers: captured answers of a real Icinga 2.13.6 (tests/support/icinga2).
// What the user is told of them names Icinga 2: the answers served over
// HTTPS on loopback to the commands of an Icinga 2 profile.
#include "AcknowledgeDialog.h"
#include "DowntimeDialog.h"
#include "FakeHttpServer.h"
#include "IcingaActions.h"
#include "IcingaAnswers.h"
#include "ModalAnswerer.h"
#include "NagiosActions.h"
#include "TestMain.h"

#include <QFile>
#include <QSignalSpy>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

using IcingaAnswers::captured;

// Types a comment into the open dialog of the command and sends it with Enter.
template<typename Dialog>
bool confirmDialog()
{
    Dialog *dialog = nullptr;
    // The condition assigns the pointer while it tests it, so when the wait succeeds the dialog it
    // found is already at hand. If none shows within 10 seconds the function returns false, and
    // the caller's QVERIFY fails there instead of at a later timeout.
    if (!QTest::qWaitFor([&dialog] { return (dialog = TestSupport::visibleTopLevel<Dialog>()) != nullptr; }, 10000))
        return false;
    QTest::keyClicks(dialog->form().edComment, QStringLiteral("on it"));
    // Return goes to the same field that took the text, so the command is sent by the keyboard as
    // a user would do it. The field must still have the dialog open around it at this point.
    QTest::keyClick(dialog->form().edComment, Qt::Key_Return);
    // True means only that the keys were sent. Whether a command went out is seen by the caller
    // from commandFinished and the server's request count.
    return true;
}

} // namespace

// The first two tests call IcingaActions directly, with no network: one on the request it builds,
// one on the answer it reads. The last sends the same kinds of command through NagiosActions to a
// local HTTPS server and looks at what the user would see. Qt Test pairs each function with its
// _data table by name, so the two must be renamed together.
class tst_IcingaActions : public QObject
{
    Q_OBJECT

private slots:
    void requests_data();
    void requests();
    void answers_data();
    void answers();
    void outcomesNameIcinga2_data();
    void outcomesNameIcinga2();
};

// The rows hold only the command, the object and the expected path and body. The comment, the
// author, the duration and the time are written out a second time in requests(), so a change to
// one of them has to be made in both places.
void tst_IcingaActions::requests_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariantMap>("body");

    // A fixed time lets start_time, end_time and next_check be compared exactly. The same number
    // is passed to IcingaActions::request() in requests().
    const qint64 now = 1797378000;
    // The Cyrillic letters and the quotes must come through the JSON body unharmed, as must the
    // ampersand and quotes of the comment.
    const QString author = QStringLiteral("Анна \"ops\"");
    // A service is named to Icinga as host!service in one string, here "web01!Disk Usage", with
    // the blank left as it is because the name travels in the body and not in the path.
    QTest::newRow("acknowledge a service, sticky")
        << int(CommandKind::Acknowledge) << "web01" << "Disk Usage"
        << "/v1/actions/acknowledge-problem?verbose=1"
        << QVariantMap{{"type", "Service"}, {"service", "web01!Disk Usage"}, {"author", author},
                       {"comment", "on it & \"more\""}, {"sticky", true}, {"notify", true}, {"persistent", false}};
    // An empty service makes the command one for the host: the type becomes Host and the name goes
    // under "host" instead of "service".
    QTest::newRow("acknowledge a host")
        << int(CommandKind::Acknowledge) << "R&D Lab" << QString() << "/v1/actions/acknowledge-problem?verbose=1"
        << QVariantMap{{"type", "Host"}, {"host", "R&D Lab"}, {"author", author},
                       {"comment", "on it & \"more\""}, {"sticky", true}, {"notify", true}, {"persistent", false}};
    // The 120 minutes set in requests() become 120 * 60 = 7200 seconds, so end_time is 1797378000
    // + 7200 = 1797385200 and the duration is 7200. The times are seconds, written as doubles like
    // other JSON numbers.
    QTest::newRow("fixed downtime from now, 2 h")
        << int(CommandKind::ScheduleDowntime) << "Mail Server" << "IMAP" << "/v1/actions/schedule-downtime?verbose=1"
        << QVariantMap{{"type", "Service"}, {"service", "Mail Server!IMAP"}, {"author", author},
                       {"comment", "on it & \"more\""}, {"start_time", double(now)}, {"end_time", double(now + 7200)},
                       {"fixed", true}, {"duration", 7200.0}};
    // A recheck carries no author and no comment, although requests() sets both for this row too.
    // Its next_check is the very time passed in.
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

    // One set of options serves all rows. Only the comment and the duration are set, so the
    // sticky, notify and persistent values expected in the acknowledgement rows must come out
    // without being asked for here.
    CommandOptions options;
    options.comment = QStringLiteral("on it & \"more\"");
    options.durationMinutes = 120;
    const IcingaActions::Request request = IcingaActions::request(
        CommandKind(kind), host, service, options, QStringLiteral("Анна \"ops\""), 1797378000);
    QTEST(request.path, "path");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    QVERIFY2(document.isObject(), qPrintable(error.errorString()));
    // The body is parsed back and compared as a map, so the order of keys and the spacing are
    // free, but a field too many or too few fails the row.
    QCOMPARE(document.object().toVariantMap(), body);
}

// The expected icingaText is Icinga's own wording and the expected message is the explanation
// added to it. In these rows a submitted or refused command has an empty message, while a failed
// one has a message whether or not Icinga said anything.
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
    // The outcomes are held as int because the column is declared as int: Qt Test stops the run
    // when a value's type is not that of its column.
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
    // A 409 counts as refused and not as failed: Icinga understood the command, but the state of
    // the object rules it out. Its text is kept for the user.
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
    // This row and the one for an unknown object share the status 404 and the text "No objects
    // found.", yet expect different messages. Only the rest of the body can tell them apart, so
    // the status alone must not decide.
    QTest::newRow("2.13: a missing permission is a 404 that says so")
        << ack << 404 << captured(QStringLiteral("action-acknowledge-limited-user.json")) << failed << "No objects found."
        << "The API user lacks the permission actions/acknowledge-problem in Icinga.";
    // This body names no permission, so the name has to come from the command's kind: a downtime
    // gives actions/schedule-downtime.
    QTest::newRow("newer releases: 403") << downtime << 403 << QByteArray(R"({"error":403,"status":"Forbidden."})")
                                         << failed << "Forbidden."
                                         << "The API user lacks the permission actions/schedule-downtime in Icinga.";
    // Here the body is not even JSON, so icingaText stays empty and the message rests on the
    // status 403 and the kind of command.
    QTest::newRow("403 from a proxy in front") << recheck << 403 << QByteArray("<html>Forbidden</html>") << failed << QString()
                                               << "The API user lacks the permission actions/reschedule-check in Icinga.";
    QTest::newRow("an object Icinga does not know")
        << recheck << 404 << captured(QStringLiteral("action-recheck-unknown-object.json")) << failed << "No objects found."
        << "Icinga does not know this object.";
    // The body is well-formed and has a results array, but it is empty and the status is 500, so
    // the command counts as failed and the message gives the HTTP error.
    QTest::newRow("a filter matching nothing") << recheck << 500 << QByteArray(R"({"results":[]})") << failed << QString()
                                               << "The server answered with the HTTP error 500.";
    QTest::newRow("a proxy's page") << ack << 502 << QByteArray("<html>Bad Gateway</html>") << failed << QString()
                                    << "The server answered with the HTTP error 502.";
    // The status 200 is not enough to count a command as submitted; the body must also be an
    // answer of the API.
    QTest::newRow("200 that is no API answer") << ack << 200 << QByteArray("<html>hello</html>") << failed << QString()
                                               << "The server's answer is not one of Icinga 2's API.";
    // The HTTP status tells about the request and the code within the result about the action.
    // Here 200 comes with a result of 500, and the result decides: the outcome is failed and its
    // text "boom" is quoted in the message.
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

// In each row one of confirmation and box is filled and the other is empty. The test takes an
// empty box to mean success, so a new row has to keep to that.
void tst_IcingaActions::outcomesNameIcinga2_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("box");

    const int ack = int(CommandKind::Acknowledge);
    const int downtime = int(CommandKind::ScheduleDowntime);
    const int recheck = int(CommandKind::RecheckNow);
    QTest::newRow("acknowledgement taken") << ack << 200 << captured(QStringLiteral("action-acknowledge-success.json"))
                                           << "The acknowledgement of HTTP on web01 was sent to Icinga 2." << QString();
    QTest::newRow("downtime taken") << downtime << 200 << captured(QStringLiteral("action-downtime-success.json"))
                                    << "The downtime of HTTP on web01 was sent to Icinga 2." << QString();
    QTest::newRow("recheck taken") << recheck << 200 << captured(QStringLiteral("action-recheck-success.json"))
                                   << "A check of HTTP on web01 was asked of Icinga 2." << QString();
    // A refusal is shown with Icinga's own text in quotes. The failure in the next row shows the
    // reader's message instead, without quotes, under a different opening line.
    QTest::newRow("acknowledgement refused")
        << ack << 409 << captured(QStringLiteral("action-acknowledge-already.json")) << QString()
        << "Icinga 2 refused the command for HTTP on web01 (profile 'Icinga'):\n"
           "\"Service web01!HTTP is already acknowledged.\"";
    QTest::newRow("wrong password") << recheck << 401 << captured(QStringLiteral("action-wrong-password.json"))
                                    << QString()
                                    << "The command for HTTP on web01 (profile 'Icinga') could not be sent:\n"
                                       "Icinga refused the API user name or password.";
}

// Follows a command all the way: NagiosActions takes the profile and the object, the dialog is
// answered where there is one, the request goes over HTTPS to the fake server, and the captured
// answer ends as either a confirmation signal or a message box.
void tst_IcingaActions::outcomesNameIcinga2()
{
    QFETCH(int, kind);
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, answer);
    QFETCH(QString, confirmation);
    QFETCH(QString, box);

    QSslCertificate certificate;
    QSslKey key;
    QString error;
    QVERIFY2(FakeHttpServer::makeSelfSignedCertificate(QStringLiteral("127.0.0.1"), &certificate, &key, &error),
             qPrintable(error));
    FakeHttpServer server;
    server.setTls(certificate, key);
    QVERIFY(server.listenLocal());
    // Every request gets the row's answer, whatever its path, so the path has to be checked
    // separately at the end. The answer and status are captured by value and do not depend on the
    // test's locals.
    server.setHandler([answer, httpStatus](const FakeHttpServer::Request &) {
        FakeHttpServer::Response response = FakeHttpServer::Response::page(answer, httpStatus);
        response.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        return response;
    });

    ServerConfig config;
    config.ProfileName = QStringLiteral("Icinga");
    config.ServerType = ServerConfig::Icinga2Server;
    config.ServerAddress = QStringLiteral("127.0.0.1");
    // The port is read from the server after listenLocal() has succeeded, which is why the profile
    // is filled in after the server is started.
    config.ServerPort = QString::number(server.port());
    config.UseHTTPS = true;
    // The server's certificate is self-signed, so the profile is set not to insist on a valid one.
    config.DenySSLCert = false;
    config.UseHTTPAuth = true;
    config.Login = QStringLiteral("vigitray");
    config.Password = QStringLiteral("secret");
    NagiosObjectInfo info;
    info.objectType = 1;
    // The object's name has the service first, "HTTP:web01", the reverse of Icinga's own
    // "web01!HTTP". The texts expected in the rows turn it into "HTTP on web01".
    info.objectName = QStringLiteral("HTTP:web01");
    info.objectStatus = QStringLiteral("CRITICAL");
    info.objectLink = QStringLiteral("https://127.0.0.1/icingaweb2/monitoring/service/show?host=web01&service=HTTP");

    // The answerer and both spies are in place before the request, so that no box or signal can
    // come before there is something to record it.
    ModalAnswerer answerer;
    NagiosActions actions;
    QSignalSpy finished(&actions, &NagiosActions::commandFinished);
    QSignalSpy confirmations(&actions, &NagiosActions::confirmation);
    actions.request(config, info, CommandKind(kind));
    // Acknowledgements and downtimes wait for their dialog. A recheck is expected to go out with
    // no further input, so that row falls through both branches.
    if (CommandKind(kind) == CommandKind::Acknowledge)
        QVERIFY(confirmDialog<AcknowledgeDialog>());
    else if (CommandKind(kind) == CommandKind::ScheduleDowntime)
        QVERIFY(confirmDialog<DowntimeDialog>());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    // Exactly one request must have reached the server: a command repeated or preceded by a query
    // would make it more.
    QCOMPARE(server.requestCount(), 1);
    QVERIFY(server.requests().first().target.startsWith("/v1/actions/"));

    if (box.isEmpty()) {
        QCOMPARE(confirmations.size(), 1);
        QCOMPARE(confirmations.first().at(0).toString(), QStringLiteral("Vigitray: command sent"));
        QCOMPARE(confirmations.first().at(1).toString(), confirmation);
        // That no box appears cannot be waited for as an event, so the test lets the event loop
        // run another 200 ms before it looks.
        QTest::qWait(200);
        QVERIFY(answerer.boxes().isEmpty());
    } else {
        // The box may open after commandFinished has been emitted, so its arrival is polled for.
        // Once it is there, no confirmation may have been given as well.
        QTRY_COMPARE(answerer.boxes().size(), 1);
        QCOMPARE(answerer.boxes().first().title, QStringLiteral("Vigitray: command not carried out"));
        QCOMPARE(answerer.boxes().first().text, box);
        QVERIFY(confirmations.isEmpty());
    }
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it for its meta-object to be compiled.
VIGITRAY_TEST_MAIN(tst_IcingaActions)
#include "tst_IcingaActions.moc"
