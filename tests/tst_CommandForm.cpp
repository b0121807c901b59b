// The cmd.cgi request and answer without a network: command types, the object
// named by a link, the form's CSRF field and time, the POST body, and what
// answers captured from a real Nagios 4.4.6 say.
#include "CommandForm.h"
#include "NagiosObjectInfo.h"
#include "ServerConfig.h"
#include "TestMain.h"

#include <QFile>

namespace {

// A page that cannot be read ends the whole run through qFatal. An empty string in its place would
// let rows pass for the wrong reason, since an empty page also counts as NotCommandPage and has no
// form id.
QString capturedPage(const QString &name)
{
    QFile file(QStringLiteral(VIGITRAY_TESTS_DIR "/data/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

// Builds a record with the three fields that the target rows vary: type 0 is a host and 1 a
// service, and the name of a service record is "service:host". Everything else keeps its default.
NagiosObjectInfo object(int type, const QString &name, const QString &link)
{
    NagiosObjectInfo info;
    info.objectType = type;
    info.objectName = name;
    info.objectLink = link;
    return info;
}

} // namespace

// Qt Test calls each slot ending in _data first and then runs the slot without that ending once
// per row. The CommandForm calls are static and get all their input as arguments, so rows do not
// depend on one another.
class tst_CommandForm : public QObject
{
    Q_OBJECT

private slots:
    void commandTypes_data();
    void commandTypes();
    void targetOfAnObject_data();
    void targetOfAnObject();
    void formPathEncodesNames();
    void formFieldsOfCapturedForms();
    void addMinutes_data();
    void addMinutes();
    void postBodies_data();
    void postBodies();
    void author_data();
    void author();
    void answers_data();
    void answers();
};

// The numbers go out as cmd_typ, both in the form's path and in the POST body. The service number
// cannot be derived from the host's: 33 and 34 or 55 and 56 are neighbours, but a check is 96 for
// a host and 7 for a service.
void tst_CommandForm::commandTypes_data()
{
    QTest::addColumn<CommandKind>("kind");
    QTest::addColumn<bool>("service");
    QTest::addColumn<int>("type");
    QTest::newRow("acknowledge host") << CommandKind::Acknowledge << false << 33;
    QTest::newRow("acknowledge service") << CommandKind::Acknowledge << true << 34;
    QTest::newRow("downtime host") << CommandKind::ScheduleDowntime << false << 55;
    QTest::newRow("downtime service") << CommandKind::ScheduleDowntime << true << 56;
    QTest::newRow("check host") << CommandKind::RecheckNow << false << 96;
    QTest::newRow("check service") << CommandKind::RecheckNow << true << 7;
}

void tst_CommandForm::commandTypes()
{
    QFETCH(CommandKind, kind);
    QFETCH(bool, service);
    QFETCH(int, type);
    QCOMPARE(CommandForm::commandType(kind, service), type);
}

void tst_CommandForm::targetOfAnObject_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("service");

    const QString base = QStringLiteral("http://127.0.0.1:8080/nagios/cgi-bin/extinfo.cgi?");
    QTest::newRow("host") << 0 << "web01" << base + "type=1&host=web01" << "web01" << "";
    // In a query '+' stands for a blank and %2B for a plus. The '+' has to be turned into a blank
    // before the percent codes are decoded: the other way round, R%2BD would first become R+D and
    // then "R D".
    QTest::newRow("host with blank and plus") << 0 << "R+D Lab" << base + "type=1&host=R%2BD+Lab" << "R+D Lab" << "";
    // The record's name puts the service first, the link puts the host first; the link's
    // parameters are told apart by key.
    QTest::newRow("service") << 1 << "Disk Usage:R+D Lab" << base + "type=2&host=R%2BD+Lab&service=Disk+Usage"
                             << "R+D Lab" << "Disk Usage";
    // The record's name cannot tell which ':' divides service and host; the link can.
    QTest::newRow("colons in both names") << 1 << "check:disk:db:primary"
                                          << base + "type=2&host=db%3Aprimary&service=check%3Adisk"
                                          << "db:primary" << "check:disk";
    // A ':' may also stand unencoded in the link and still belongs to the host's name.
    QTest::newRow("service of a host with a colon") << 1 << "ping:db:primary"
                                                    << base + "type=2&host=db:primary&service=ping"
                                                    << "db:primary" << "ping";
    // The percent codes are UTF-8 bytes, two for each Cyrillic letter, so they have to be joined
    // before they are decoded to text.
    QTest::newRow("UTF-8 names") << 1 << "Диск:сервер" << base + "type=2&host=%D1%81%D0%B5%D1%80%D0%B2%D0%B5%D1%80&service=%D0%94%D0%B8%D1%81%D0%BA"
                                 << "сервер" << "Диск";
    // What follows '#' is no part of the query; kept, it would give the host "web01#comments".
    QTest::newRow("host link with a fragment") << 0 << "web01" << base + "type=1&host=web01#comments" << "web01" << "";
    // Without a usable link, the record's name.
    QTest::newRow("host without link") << 0 << "Mail Server" << "" << "Mail Server" << "";
    // The name is split at its ':' here, with the part before it as service and the part after it
    // as host.
    QTest::newRow("service without link") << 1 << "SMTP:Mail Server" << "" << "Mail Server" << "SMTP";
    // A link that names a host but no service is not usable for a service record. Taking it as it
    // is would turn a command for HTTP into one for the whole host, so the name is used.
    QTest::newRow("service link without service") << 1 << "HTTP:web01" << base + "type=1&host=web01" << "web01" << "HTTP";
}

void tst_CommandForm::targetOfAnObject()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, link);
    QFETCH(QString, host);
    QFETCH(QString, service);
    const CommandForm::Target target = CommandForm::targetOf(object(type, name, link));
    QCOMPARE(target.host, host);
    QCOMPARE(target.service, service);
    // isService() has to agree with the record's type on the fallback rows too.
    QCOMPARE(target.isService(), type == 1);
}

// The path that asks for a form carries type and names in its query, while the path to post to has
// no query because the body holds all of that.
void tst_CommandForm::formPathEncodesNames()
{
    ServerConfig config;
    config.UserDefNagiosExecDir = QStringLiteral("/nagios/cgi-bin/");
    // Both names contain characters with a meaning in a query. An unencoded '&' would end the
    // service's name after "a", and a bare '+' would be read as a blank. Blanks are written as
    // %20, not '+'.
    QCOMPARE(CommandForm::formPath(config, CommandKind::Acknowledge, {QStringLiteral("R+D Lab"), QStringLiteral("a&b=c")}),
             QStringLiteral("/nagios/cgi-bin/cmd.cgi?cmd_typ=34&host=R%2BD%20Lab&service=a%26b%3Dc"));
    // An empty service makes it a host command: the type is 96 instead of 7, and the service
    // parameter is left out rather than sent empty.
    QCOMPARE(CommandForm::formPath(config, CommandKind::RecheckNow, {QStringLiteral("web01"), QString()}),
             QStringLiteral("/nagios/cgi-bin/cmd.cgi?cmd_typ=96&host=web01"));
    QCOMPARE(CommandForm::postPath(config), QStringLiteral("/nagios/cgi-bin/cmd.cgi"));
}

// formId() and formStartTime() pick values out of the form's HTML that postBody() later needs.
// Both give an empty string when the page has no such field.
void tst_CommandForm::formFieldsOfCapturedForms()
{
    for (const QString &name : {QStringLiteral("nagios4-cmd-form-service-ack.html"),
                                QStringLiteral("nagios4-cmd-form-service-downtime.html")})
        QCOMPARE(CommandForm::formId(capturedPage(name)), QStringLiteral("8edbdab79838cb2"));
    QCOMPARE(CommandForm::formStartTime(capturedPage(QStringLiteral("nagios4-cmd-form-service-downtime.html"))),
             QStringLiteral("2026-12-15 16:27:37"));
    // An acknowledgement has no start time, so its form has no such field and the result is empty,
    // not an error.
    QCOMPARE(CommandForm::formStartTime(capturedPage(QStringLiteral("nagios4-cmd-form-service-ack.html"))), QString());
    // Answers are no forms.
    QCOMPARE(CommandForm::formId(capturedPage(QStringLiteral("nagios4-cmd-success.html"))), QString());
    // An ordinary status page holds no form id either, so an empty id tells that the page is not a
    // usable form.
    QCOMPARE(CommandForm::formId(capturedPage(QStringLiteral("nagios4-hosts.html"))), QString());
    // The input element is enough by itself; no form or page has to surround it.
    QCOMPARE(CommandForm::formId(QStringLiteral("<input type=\"hidden\" name=\"nagFormId\" value=\"abc\">")),
             QStringLiteral("abc"));
}

// addMinutes() has to find out the date format from the text alone and answer in the same format,
// because the server reads the result back. An empty result means that the text could not be read.
void tst_CommandForm::addMinutes_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("iso8601") << "2026-12-15 16:26:53" << 120 << "2026-12-15 18:26:53";
    QTest::newRow("iso8601 past midnight") << "2026-12-31 23:30:00" << 45 << "2027-01-01 00:15:00";
    // The 'T' between date and time is kept: 16:26:53 and 90 minutes give 17:56:53, again with a
    // 'T'.
    QTest::newRow("strict iso8601") << "2026-12-15T16:26:53" << 90 << "2026-12-15T17:56:53";
    // 15 cannot be a month, so the first number must be, and the answer stays month first.
    QTest::newRow("us, day after 12") << "12-15-2026 16:26:53" << 60 << "12-15-2026 17:26:53";
    // Here 15 comes first, so the day leads. The added hour passes midnight, which shows that the
    // day and not the month is raised.
    QTest::newRow("euro, day after 12") << "15-12-2026 23:26:53" << 60 << "16-12-2026 00:26:53";
    QTest::newRow("leap day") << "2028-02-28 23:00:00" << 120 << "2028-02-29 01:00:00";
    // Month and day that could be either: read as today, wherever today is.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Today's date is written in both orders, and each must come back in its own order. On days up
    // to the 12th both readings are valid dates, so nearness to today has to decide. The 1800
    // seconds are the 30 minutes of the row.
    for (const char *format : {"MM-dd-yyyy HH:mm:ss", "dd-MM-yyyy HH:mm:ss"})
        QTest::newRow(format) << now.toString(QLatin1String(format)) << 30
                              << now.addSecs(1800).toString(QLatin1String(format));
    // Surrounding blanks and line ends are dropped and do not come back in the result.
    QTest::newRow("blanks around") << " 2026-12-15 16:26:53\n" << 1 << "2026-12-15 16:27:53";
    QTest::newRow("not a time") << "now" << 60 << "";
    QTest::newRow("empty") << "" << 60 << "";
    // A day that does not exist is refused, not carried over into March.
    QTest::newRow("no such day") << "2026-02-30 10:00:00" << 60 << "";
}

void tst_CommandForm::addMinutes()
{
    QFETCH(QString, time);
    QFETCH(int, minutes);
    QFETCH(QString, expected);
    QCOMPARE(CommandForm::addMinutes(time, minutes), expected);
}

// The whole body is compared byte by byte, so the order of the fields counts as well as their
// values. An empty body means that no command can be built.
void tst_CommandForm::postBodies_data()
{
    QTest::addColumn<CommandKind>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("service");
    QTest::addColumn<CommandOptions>("options");
    QTest::addColumn<QString>("startTime");
    QTest::addColumn<QByteArray>("body");

    // Only the comment is set; the expected body shows the defaults of the rest: sticky and
    // notification on, persistent off.
    CommandOptions ack;
    // Holds the characters that would break a form body if sent plainly: '&' and '=' divide
    // fields, '%' starts a code and '+' means a blank.
    ack.comment = QStringLiteral("50% & rising=bad; see #12 + more");
    QTest::newRow("acknowledge service, encoded")
        << CommandKind::Acknowledge << "R+D Lab" << "Disk Usage" << ack << ""
        << QByteArray("cmd_typ=34&cmd_mod=2&host=R%2BD%20Lab&service=Disk%20Usage&sticky_ack=on&send_notification=on"
                      "&com_author=ops%20team&com_data=50%25%20%26%20rising%3Dbad%3B%20see%20%2312%20%2B%20more"
                      "&nagFormId=f0rm");
    // A choice that is off is left out of the body, as a browser does with an unticked box; it is
    // not sent as "off".
    CommandOptions plain;
    plain.comment = QStringLiteral("down");
    plain.sticky = false;
    plain.sendNotification = false;
    plain.persistentComment = true;
    QTest::newRow("acknowledge host, choices off")
        << CommandKind::Acknowledge << "web01" << "" << plain << ""
        << QByteArray("cmd_typ=33&cmd_mod=2&host=web01&persistent=on&com_author=ops%20team&com_data=down&nagFormId=f0rm");
    // The 90 minutes are used twice: start 23:00 plus 90 gives the end 00:30 on the next day, and
    // they are split into hours=1 and minutes=30. Downtime is fixed unless told otherwise.
    CommandOptions downtime;
    downtime.comment = QStringLiteral("patching");
    downtime.durationMinutes = 90;
    QTest::newRow("host downtime, fixed")
        << CommandKind::ScheduleDowntime << "Mail Server" << "" << downtime << "2026-12-15 23:00:00"
        << QByteArray("cmd_typ=55&cmd_mod=2&host=Mail%20Server&com_author=ops%20team&com_data=patching&trigger=0"
                      "&start_time=2026-12-15%2023%3A00%3A00&end_time=2026-12-16%2000%3A30%3A00&fixed=1&hours=1"
                      "&minutes=30&childoptions=0&nagFormId=f0rm");
    // The earlier row holds its own copy of the options, so this changes just the rows that
    // follow. A flexible downtime sends the same end time and duration with fixed=0. The field
    // childoptions is there for a host and missing for a service.
    downtime.fixed = false;
    QTest::newRow("service downtime, flexible")
        << CommandKind::ScheduleDowntime << "web01" << "HTTP" << downtime << "2026-12-15T10:00:00"
        << QByteArray("cmd_typ=56&cmd_mod=2&host=web01&service=HTTP&com_author=ops%20team&com_data=patching&trigger=0"
                      "&start_time=2026-12-15T10%3A00%3A00&end_time=2026-12-15T11%3A30%3A00&fixed=0&hours=1"
                      "&minutes=30&nagFormId=f0rm");
    // No end time can be worked out from "tomorrow", so the result is an empty body rather than
    // one with a missing or wrong end.
    QTest::newRow("downtime, unknown time format") << CommandKind::ScheduleDowntime << "web01" << "" << downtime
                                                   << "tomorrow" << QByteArray();
    // A check sends the start time and force_check but neither author nor comment, so default
    // options are enough.
    QTest::newRow("service check") << CommandKind::RecheckNow << "web01" << "HTTP" << CommandOptions()
                                   << "2026-12-15 16:26:54"
                                   << QByteArray("cmd_typ=7&cmd_mod=2&host=web01&service=HTTP"
                                                 "&start_time=2026-12-15%2016%3A26%3A54&force_check=on&nagFormId=f0rm");
    QTest::newRow("host check") << CommandKind::RecheckNow << "web01" << "" << CommandOptions() << "2026-12-15 16:26:54"
                                << QByteArray("cmd_typ=96&cmd_mod=2&host=web01&start_time=2026-12-15%2016%3A26%3A54"
                                              "&force_check=on&nagFormId=f0rm");
    // The time has to come from the caller; without one there is no body.
    QTest::newRow("check without a time") << CommandKind::RecheckNow << "web01" << "" << CommandOptions() << ""
                                          << QByteArray();
}

void tst_CommandForm::postBodies()
{
    QFETCH(CommandKind, kind);
    QFETCH(QString, host);
    QFETCH(QString, service);
    QFETCH(CommandOptions, options);
    QFETCH(QString, startTime);
    QFETCH(QByteArray, body);
    // The braces build the target from host and service; an empty service makes it a host. Author
    // and form id are the same for every row, with a blank in the author to show that it is
    // encoded too.
    QCOMPARE(CommandForm::postBody(kind, {host, service}, options, QStringLiteral("ops team"), QStringLiteral("f0rm"),
                                   startTime),
             body);
}

// The login is taken when authentication is on and a login is set. In the other cases the name
// handed in by the caller, "alice" here, stands in for it.
void tst_CommandForm::author_data()
{
    QTest::addColumn<bool>("useAuth");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("expected");
    QTest::newRow("login") << true << "nagiosadmin" << "nagiosadmin";
    QTest::newRow("authentication off") << false << "nagiosadmin" << "alice";
    QTest::newRow("no login") << true << "" << "alice";
}

void tst_CommandForm::author()
{
    QFETCH(bool, useAuth);
    QFETCH(QString, login);
    QFETCH(QString, expected);
    ServerConfig config;
    config.UseHTTPAuth = useAuth;
    config.Login = login;
    QCOMPARE(CommandForm::author(config, QStringLiteral("alice")), expected);
}

// parseAnswer() sorts a page into submitted, refused with the server's own words, or not an answer
// at all. The outcome is kept as int, so the column needs no metatype for the enum.
void tst_CommandForm::answers_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("error");

    const auto page = [](const char *name) { return capturedPage(QString::fromLatin1(name)); };
    QTest::newRow("submitted") << page("nagios4-cmd-success.html") << int(CommandForm::Answer::Submitted) << "";
    QTest::newRow("no CSRF pair") << page("nagios4-cmd-no-csrf.html") << int(CommandForm::Answer::Refused)
                                  << "Error: Invalid or missing CSRF cookie!";
    QTest::newRow("not authorized") << page("nagios4-cmd-not-authorized.html") << int(CommandForm::Answer::Refused)
                                    << "Sorry, but you are not authorized to commit the specified command.";
    // The server answers an unknown service just as it answers a missing right, so the text cannot
    // tell the two apart.
    QTest::newRow("unknown service") << page("nagios4-cmd-unknown-service.html") << int(CommandForm::Answer::Refused)
                                     << "Sorry, but you are not authorized to commit the specified command.";
    QTest::newRow("commands disabled")
        << page("nagios4-cmd-commands-disabled.html") << int(CommandForm::Answer::Refused)
        << "Sorry, but Nagios is currently not checking for external commands, so your command will not be committed!";
    QTest::newRow("no comment") << page("nagios4-cmd-no-comment.html") << int(CommandForm::Answer::Refused)
                                << "Comment was not entered";
    QTest::newRow("bad time") << page("nagios4-cmd-bad-time.html") << int(CommandForm::Answer::Refused)
                              << "Start or end time not valid";
    // Quotes, brackets and the path in the message come through unchanged.
    QTest::newRow("no command file") << page("nagios4-cmd-no-command-file.html") << int(CommandForm::Answer::Refused)
                                     << "Error: Could not stat() command file '/tmp/sb15/var/rw/nagios.cmd'!";
    // Tags are removed before entities are decoded. In the other order &lt;script&gt; would become
    // a tag and vanish from the message, while here it stays as the text <script>.
    QTest::newRow("markup in the error is text")
        << "<P><DIV CLASS='errorMessage'>Bad <b>host</b> &lt;script&gt; &amp; more</DIV></P>"
        << int(CommandForm::Answer::Refused) << "Bad host <script> & more";
    // A form comes from the same CGI but reports nothing about a command, so it must not count as
    // submitted or refused.
    QTest::newRow("a form") << page("nagios4-cmd-form-service-ack.html") << int(CommandForm::Answer::NotCommandPage)
                            << "";
    QTest::newRow("a status page") << page("nagios4-hosts.html") << int(CommandForm::Answer::NotCommandPage) << "";
    QTest::newRow("empty") << "" << int(CommandForm::Answer::NotCommandPage) << "";
}

void tst_CommandForm::answers()
{
    QFETCH(QString, page);
    QFETCH(int, outcome);
    QFETCH(QString, error);
    const CommandForm::Answer answer = CommandForm::parseAnswer(page);
    QCOMPARE(int(answer.outcome), outcome);
    QCOMPARE(answer.nagiosError, error);
}

VIGITRAY_TEST_MAIN(tst_CommandForm)
#include "tst_CommandForm.moc"
