// A session of an Icinga 2 profile against a real Icinga 2 (Debian's
// icinga2 on 127.0.0.1, tests/support/icinga2): the first query, news from the
// event stream long before the next poll, commands through /v1/actions, a
// wrong password and a user without rights.
//
// Icinga 2.13.6 often hands events to the stream only on a 5-second beat, so
// news is awaited up to the 10 s the stream promises, and never less.
#include "AlertTexts.h"
#include "CommandSender.h"
#include "IcingaSandbox.h"
#include "ObjectsMenuModel.h"
#include "ProblemsFeed.h"
#include "ProblemsModel.h"
#include "ServerConfig.h"
#include "ServerSession.h"
#include "SessionNews.h"
#include "TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

// The stream's promise: news within 10 s of the change.
constexpr int streamBoundMs = 10000;
// Anything else (a start, a first query, a command) only has to come.
constexpr int generousMs = 60000;

// "name STATUS handled soft|hard | output" for each listed problem.
QStringList describe(const QList<NagiosObjectInfo> &records)
{
    QStringList out;
    for (const NagiosObjectInfo &info : records)
        out << QStringLiteral("%1 %2 %3 %4 | %5")
                   .arg(info.objectName, info.objectStatus)
                   .arg(info.objectHandled)
                   .arg(QLatin1String(info.isSoft() ? "soft" : "hard"), info.pluginOutput);
    return out;
}

// A process and all its descendants (Icinga 2 runs as an umbrella process
// with a worker that serves the API), read from /proc.
QList<pid_t> processTree(pid_t root)
{
    QList<pid_t> tree{root};
    QHash<pid_t, pid_t> parents;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toLongLong(&number));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, not ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid, pid_t(fields.at(1).toLongLong()));
    }
    for (qsizetype i = 0; i < tree.size(); ++i) {
        for (auto it = parents.cbegin(); it != parents.cend(); ++it)
            if (it.value() == tree.at(i))
                tree.append(it.key());
    }
    return tree;
}

void signalAll(const QList<pid_t> &pids, int signal)
{
    for (pid_t pid : pids)
        ::kill(pid, signal);
}

} // namespace

class tst_IcingaSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void firstQueryListsTheProblems();
    void listToolTipAndProblemsTableShowThem();
    void streamTellsNewsLongBeforeThePoll();
    void acknowledgedFromOutsideIsNoNews();
    void streamOpenedAgainAfterIcingaRestarts();
    void outageKeepsTheLastKnownProblems();
    void stoppedIcingaFailsInSecondsAndComesBackLive();
    void streamLinesAreDataObtained();
    void hungIcingaIsNoticedByItsSilentStream();
    void commandsReachIcinga_data();
    void commandsReachIcinga();
    void wrongPasswordIsOneMessage();
    void userWithoutRightsIsToldWhichOne();
    void certificateMustChainToTheProfilesCa();

private:
    void waitForFirstQuery(ServerSession &session, QSignalSpy &news);

    IcingaSandbox icinga;
};

void tst_IcingaSession::initTestCase()
{
    qRegisterMetaType<QList<NagiosObjectInfo>>();
    qRegisterMetaType<ServerSession::InfoMessageType>();
    QString error;
    QVERIFY2(icinga.start(&error), qPrintable(QStringLiteral("cannot start the real Icinga 2: ") + error));
    QVERIFY2(icinga.setHostState(IcingaSandbox::hostMailServer, QStringLiteral("DOWN"), QString(), &error), qPrintable(error));
    QVERIFY2(icinga.setServiceState(IcingaSandbox::hostWeb01, QStringLiteral("HTTP"), QStringLiteral("CRITICAL"),
                                    QStringLiteral("HTTP CRITICAL - Socket timeout"), &error),
             qPrintable(error));
    QVERIFY2(icinga.setServiceState(IcingaSandbox::hostDbPrimary, QStringLiteral("MySQL"), QStringLiteral("WARNING"),
                                    QStringLiteral("MySQL WARNING - slow queries"), &error),
             qPrintable(error));
    QVERIFY2(icinga.setServiceState(IcingaSandbox::hostRndLab, QStringLiteral("HTTP"), QStringLiteral("CRITICAL"),
                                    QStringLiteral("HTTP CRITICAL - 503"), &error),
             qPrintable(error));
    int status = 0;
    icinga.api("POST", QStringLiteral("/v1/actions/acknowledge-problem"),
               R"({"type":"Service","service":"R&D Lab!HTTP","author":"test","comment":"on it"})", &status);
    QCOMPARE(status, 200);
    // IMAP needs three results to turn hard: one leaves it soft.
    QVERIFY2(icinga.setServiceState(IcingaSandbox::hostMailServer, QStringLiteral("IMAP"), QStringLiteral("CRITICAL"),
                                    QStringLiteral("IMAP CRITICAL - refused"), &error),
             qPrintable(error));
}

void tst_IcingaSession::waitForFirstQuery(ServerSession &session, QSignalSpy &news)
{
    // Hosts and services: two passes, each with its news.
    QTRY_VERIFY_WITH_TIMEOUT(news.size() >= 2, generousMs);
    QVERIFY(!session.isFailed());
}

void tst_IcingaSession::firstQueryListsTheProblems()
{
    ServerSession session(icinga.profile(), true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    waitForFirstQuery(session, news);

    QCOMPARE(describe(session.problemHosts()), QStringList{QStringLiteral("Mail Server HOSTDOWN 0 hard | PING CRITICAL - Packet loss = 100%")});
    QCOMPARE(describe(session.problemServices()),
             (QStringList{QStringLiteral("HTTP:R&D Lab CRITICAL 1 hard | HTTP CRITICAL - 503"),
                          QStringLiteral("HTTP:web01 CRITICAL 0 hard | HTTP CRITICAL - Socket timeout"),
                          QStringLiteral("IMAP:Mail Server CRITICAL 0 soft | IMAP CRITICAL - refused"),
                          QStringLiteral("MySQL:DB-Primary WARNING 0 hard | MySQL WARNING - slow queries")}));
    // Without an Icinga Web address no page is offered.
    QVERIFY(session.problemHosts().first().objectLink.isEmpty());

    ServerConfig withWeb = icinga.profile();
    withWeb.IcingaWebUrl = QStringLiteral("https://mon.example.org/icingaweb2");
    ServerSession linked(withWeb, true);
    QSignalSpy linkedNews(&linked, &ServerSession::newDataAvailable);
    waitForFirstQuery(linked, linkedNews);
    QCOMPARE(find(linked.problemServices(), QStringLiteral("HTTP:R&D Lab"))->objectLink,
             QStringLiteral("https://mon.example.org/icingaweb2/monitoring/service/show?host=R%26D%20Lab&service=HTTP"));
}

void tst_IcingaSession::listToolTipAndProblemsTableShowThem()
{
    ServerSession session(icinga.profile(), true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    waitForFirstQuery(session, news);

    // The left-click list: hosts, then services, each with its output.
    ObjectsMenuModel::ProfileProblems problems;
    problems.config = session.config();
    problems.hosts = session.problemHosts();
    problems.services = session.problemServices();
    QStringList entries;
    for (const ObjectsMenuModel::Entry &entry : ObjectsMenuModel::build({problems}, 0)) {
        if (entry.isObject())
            entries << entry.object.objectName;
    }
    QCOMPARE(entries, (QStringList{QStringLiteral("Mail Server"), QStringLiteral("HTTP:R&D Lab"),
                                   QStringLiteral("HTTP:web01"), QStringLiteral("IMAP:Mail Server"),
                                   QStringLiteral("MySQL:DB-Primary")}));

    // The tool tip's counts, handled ones among them.
    AlertTexts::ProfileState state;
    state.name = session.config().ProfileName;
    state.counts.hosts = session.problemHostsCount();
    state.counts.services = session.problemServicesCount();
    state.counts.handledHosts = session.handledHostsCount();
    state.counts.handledServices = session.handledServicesCount();
    state.obtained = QDateTime::currentDateTime();
    const QString toolTip = AlertTexts::toolTip({state});
    QCOMPARE(state.counts.hosts, 1);
    QCOMPARE(state.counts.services, 4);
    QCOMPARE(state.counts.handledServices, 1);
    QVERIFY2(toolTip.contains(QLatin1String("Hosts down count: 1\nProblem services: 4 (1 handled)")), qPrintable(toolTip));

    // The problems window's table: states, marks, soft or hard, output.
    ProblemsModel model;
    ProblemsFeed::update(model, {&session});
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column : {ProblemsModel::HostColumn, ProblemsModel::ServiceColumn, ProblemsModel::StateColumn,
                           ProblemsModel::HandledColumn, ProblemsModel::AttemptsColumn, ProblemsModel::OutputColumn})
            cells << model.index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    QCOMPARE(rows, (QStringList{
                       QStringLiteral("DB-Primary|MySQL|WARNING||1/1|MySQL WARNING - slow queries"),
                       QStringLiteral("Mail Server|IMAP|CRITICAL||1/3 (soft)|IMAP CRITICAL - refused"),
                       QStringLiteral("Mail Server||HOSTDOWN||1/1|PING CRITICAL - Packet loss = 100%"),
                       QStringLiteral("R&D Lab|HTTP|CRITICAL|acknowledged|1/1|HTTP CRITICAL - 503"),
                       QStringLiteral("web01|HTTP|CRITICAL||1/1|HTTP CRITICAL - Socket timeout")}));
}

void tst_IcingaSession::streamTellsNewsLongBeforeThePoll()
{
    // A period of 5 minutes: only the stream can tell within 10 s.
    ServerSession session(icinga.profile(IcingaSandbox::userVigitray, 300), true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    waitForFirstQuery(session, news);
    // The stream is opened with the session; give it its first beat.
    QTest::qWait(6000);
    news.clear();

    QString error;
    QElapsedTimer sinceChange;
    QVERIFY2(icinga.setServiceState(IcingaSandbox::hostWeb01, QStringLiteral("Disk Usage"), QStringLiteral("CRITICAL"),
                                    QStringLiteral("DISK CRITICAL - / 99%"), &error),
             qPrintable(error));
    sinceChange.start();
    QTRY_VERIFY_WITH_TIMEOUT(announced(news).contains(QStringLiteral("0 Disk Usage:web01 CRITICAL")), streamBoundMs);
    QVERIFY(sinceChange.elapsed() <= streamBoundMs);
    QCOMPARE(find(session.problemServices(), QStringLiteral("Disk Usage:web01"))->pluginOutput,
             QStringLiteral("DISK CRITICAL - / 99%"));

    news.clear();
    QVERIFY2(icinga.setServiceState(IcingaSandbox::hostWeb01, QStringLiteral("Disk Usage"), QStringLiteral("OK"),
                                    QString(), &error),
             qPrintable(error));
    sinceChange.restart();
    QTRY_VERIFY_WITH_TIMEOUT(announced(news).contains(QStringLiteral("1 Disk Usage:web01 CRITICAL")), streamBoundMs);
    QVERIFY(sinceChange.elapsed() <= streamBoundMs);
    // One recovery, and nothing else, while another beat goes by.
    QTest::qWait(6000);
    QCOMPARE(announced(news), QStringList{QStringLiteral("1 Disk Usage:web01 CRITICAL")});
    QVERIFY(!find(session.problemServices(), QStringLiteral("Disk Usage:web01")));
}

void tst_IcingaSession::acknowledgedFromOutsideIsNoNews()
{
    ServerSession session(icinga.profile(IcingaSandbox::userVigitray, 300), true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    waitForFirstQuery(session, news);
    QTest::qWait(6000);
    news.clear();

    int status = 0;
    icinga.api("POST", QStringLiteral("/v1/actions/acknowledge-problem"),
               R"({"type":"Service","service":"DB-Primary!MySQL","author":"someone else","comment":"mine"})", &status);
    QCOMPARE(status, 200);
    QTRY_VERIFY_WITH_TIMEOUT(find(session.problemServices(), QStringLiteral("MySQL:DB-Primary"))->isHandled(),
                             streamBoundMs);
    QCOMPARE(announced(news), QStringList());
}

void tst_IcingaSession::streamOpenedAgainAfterIcingaRestarts()
{
    ServerSession session(icinga.profile(IcingaSandbox::userVigitray, 300), true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QSignalSpy messages(&session, &ServerSession::sendInformation);
    waitForFirstQuery(session, news);
    const QStringList listed = describe(session.problemServices());
    QTest::qWait(6000);
    news.clear();
    messages.clear();

    // Stopped and started again with the same problems: the stream drops and
    // is opened again; nothing is news, nothing is lost.
    QString error;
    QVERIFY2(icinga.pause(&error), qPrintable(error));
    QTest::qWait(5000);
    QVERIFY2(icinga.resume(&error), qPrintable(error));
    QCOMPARE(announced(news), QStringList());
    QCOMPARE(describe(session.problemServices()), listed);

    // A change right after the return is told once the stream is back (a
    // stream opened after a drop is renewed once Icinga has settled, with a
    // poll for what happened meanwhile): the poll of the period is minutes away.
    QVERIFY2(icinga.setServiceState(IcingaSandbox::hostDbPrimary, QStringLiteral("ping"), QStringLiteral("CRITICAL"),
                                    QStringLiteral("PING CRITICAL - lost"), &error),
             qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(announced(news).contains(QStringLiteral("0 ping:DB-Primary CRITICAL")), 2 * generousMs);
    QCOMPARE(announced(news), QStringList{QStringLiteral("0 ping:DB-Primary CRITICAL")});
    QCOMPARE(messages.size(), 0);

    // Settled: the stream tells the next change within its bound.
    QTest::qWait(30000);
    news.clear();
    QVERIFY2(icinga.setServiceState(IcingaSandbox::hostDbPrimary, QStringLiteral("ping"), QStringLiteral("OK"), QString(), &error),
             qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(announced(news).contains(QStringLiteral("1 ping:DB-Primary CRITICAL")), streamBoundMs);
}

void tst_IcingaSession::outageKeepsTheLastKnownProblems()
{
    // Polls every 2 s notice the outage: the profile fails, its problems stay
    // listed as last known, and its return brings no news.
    ServerSession session(icinga.profile(IcingaSandbox::userVigitray, 2), true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    waitForFirstQuery(session, news);
    const QStringList listed = describe(session.problemServices());
    QVERIFY(!listed.isEmpty());
    news.clear();

    QString error;
    QVERIFY2(icinga.pause(&error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(session.isFailed(), generousMs);
    QCOMPARE(describe(session.problemServices()), listed);
    QVERIFY2(icinga.resume(&error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(!session.isFailed(), generousMs);
    // A few more polls and a beat of the reopened stream.
    QTest::qWait(6000);
    QCOMPARE(announced(news), QStringList());
    QCOMPARE(describe(session.problemServices()), listed);
}

void tst_IcingaSession::stoppedIcingaFailsInSecondsAndComesBackLive()
{
    // A period of 5 minutes: the stream's drop is what tells.
    ServerSession session(icinga.profile(IcingaSandbox::userVigitray, 300), true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QSignalSpy messages(&session, &ServerSession::sendInformation);
    waitForFirstQuery(session, news);
    QTRY_VERIFY_WITH_TIMEOUT(session.isLive(), generousMs);
    const QStringList listed = describe(session.problemServices());
    QTest::qWait(6000);
    news.clear();
    messages.clear();

    // Stopped: failed within 90 s, told once, naming the profile and the
    // time of the first request that went unanswered.
    QString error;
    const QDateTime stopped = QDateTime::currentDateTime();
    QElapsedTimer sinceStop;
    sinceStop.start();
    QVERIFY2(icinga.pause(&error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(session.isFailed(), 90000 - int(sinceStop.elapsed()));
    QVERIFY(!session.isLive());
    const QDateTime since = session.noAnswerTime();
    QVERIFY2(since >= stopped.addSecs(-1) && since <= QDateTime::currentDateTime(), qPrintable(since.toString()));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).at(1).value<ServerSession::InfoMessageType>(), ServerSession::ErrorMessage);
    const QString failure = messages.at(0).at(0).toString();
    QVERIFY2(failure.startsWith(QStringLiteral("Profile 'Icinga' failed: no answer from the server since %1.\n")
                                    .arg(since.toString(QStringLiteral("hh:mm")))),
             qPrintable(failure));
    QCOMPARE(describe(session.problemServices()), listed);

    // Started again: the stream reopens, the return is told once, nothing
    // is announced again.
    QVERIFY2(icinga.resume(&error), qPrintable(error));
    QElapsedTimer sinceStart;
    sinceStart.start();
    // A change 10 s after the start is announced within 15 s.
    QTest::qWait(qMax(0, 10000 - int(sinceStart.elapsed())));
    QVERIFY2(icinga.setServiceState(IcingaSandbox::hostDbPrimary, QStringLiteral("ping"), QStringLiteral("CRITICAL"),
                                    QStringLiteral("PING CRITICAL - lost"), &error),
             qPrintable(error));
    QElapsedTimer sinceChange;
    sinceChange.start();
    QTRY_VERIFY_WITH_TIMEOUT(announced(news).contains(QStringLiteral("0 ping:DB-Primary CRITICAL")), 15000);
    qInfo("change announced %lld ms after it was made, %lld ms after the start", qlonglong(sinceChange.elapsed()),
          qlonglong(sinceStart.elapsed()));
    QVERIFY(!session.isFailed());
    QTRY_VERIFY_WITH_TIMEOUT(session.isLive(), generousMs);
    QCOMPARE(announced(news), QStringList{QStringLiteral("0 ping:DB-Primary CRITICAL")});
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(1).at(0).toString(), QStringLiteral("Connection with the server is established."));
    QVERIFY(!session.noAnswerTime().isValid());

    // Put back for the other tests.
    QVERIFY2(icinga.setServiceState(IcingaSandbox::hostDbPrimary, QStringLiteral("ping"), QStringLiteral("OK"), QString(), &error),
             qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(announced(news).contains(QStringLiteral("1 ping:DB-Primary CRITICAL")), generousMs);
}

void tst_IcingaSession::streamLinesAreDataObtained()
{
    ServerSession session(icinga.profile(IcingaSandbox::userVigitray, 300), true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    waitForFirstQuery(session, news);
    QTRY_VERIFY_WITH_TIMEOUT(session.isLive(), generousMs);
    QTest::qWait(6000);
    QSignalSpy polls(&session, &ServerSession::pollFinished);
    news.clear();
    const QDateTime before = session.lastAnswerTime();
    QVERIFY(before.isValid());

    // The check result of an object that is OK and stays OK: no news, but
    // the stream's beat, and the data is as of then.
    QString error;
    QVERIFY2(icinga.setServiceState(IcingaSandbox::hostWeb01, QStringLiteral("ping"), QStringLiteral("OK"), QString(), &error),
             qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(session.lastAnswerTime() > before, streamBoundMs);
    QCOMPARE(polls.size(), 0);
    QCOMPARE(announced(news), QStringList());
    QVERIFY(session.isLive());
}

void tst_IcingaSession::hungIcingaIsNoticedByItsSilentStream()
{
    // A period of 5 minutes, and a server that hangs without closing
    // anything: only the stream's silence can tell before the next poll.
    ServerSession session(icinga.profile(IcingaSandbox::userVigitray, 300), true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QSignalSpy messages(&session, &ServerSession::sendInformation);
    waitForFirstQuery(session, news);
    QTRY_VERIFY_WITH_TIMEOUT(session.isLive(), generousMs);
    // Two results of one object a moment apart teach the stream's pace (a
    // silence of at least a minute is allowed whatever it is).
    QString error;
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(icinga.setServiceState(IcingaSandbox::hostWeb01, QStringLiteral("ping"), QStringLiteral("OK"),
                                        QString(), &error),
                 qPrintable(error));
        QTest::qWait(1500);
    }
    QTest::qWait(6000);
    news.clear();
    messages.clear();

    QFile pidFile(icinga.dir() + QStringLiteral("/run/icinga2.pid"));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
    QVERIFY(pid > 1);
    const QList<pid_t> daemon = processTree(pid);
    QVERIFY(daemon.size() >= 2);
    signalAll(daemon, SIGSTOP);
    const auto resume = qScopeGuard([daemon] { signalAll(daemon, SIGCONT); });
    QElapsedTimer sinceHang;
    sinceHang.start();
    // The silent stream is opened again with a poll, which gets no answer:
    // failed long before the poll of the period would have been sent.
    QTRY_VERIFY_WITH_TIMEOUT(session.isFailed(), 200000);
    qInfo("failed %lld ms after Icinga hung", qlonglong(sinceHang.elapsed()));
    QCOMPARE(messages.size(), 1);

    // Going on again: back, nothing announced again, the stream live.
    signalAll(daemon, SIGCONT);
    QTRY_VERIFY_WITH_TIMEOUT(!session.isFailed(), 2 * generousMs);
    QTRY_VERIFY_WITH_TIMEOUT(session.isLive(), 2 * generousMs);
    QCOMPARE(announced(news), QStringList());
    QCOMPARE(messages.size(), 2);
}

void tst_IcingaSession::commandsReachIcinga_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("attribute");
    QTest::newRow("acknowledge") << int(CommandKind::Acknowledge) << "acknowledgement";
    QTest::newRow("downtime") << int(CommandKind::ScheduleDowntime) << "downtime_depth";
    QTest::newRow("recheck") << int(CommandKind::RecheckNow) << "last_check";
}

void tst_IcingaSession::commandsReachIcinga()
{
    QFETCH(int, kind);
    QFETCH(QString, attribute);

    ServerSession session(icinga.profile(), true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    waitForFirstQuery(session, news);
    // A copy of the list: the record must outlive the statement (the stream
    // goes on changing what the session holds).
    const QList<NagiosObjectInfo> services = session.problemServices();
    const NagiosObjectInfo *web01Http = find(services, QStringLiteral("HTTP:web01"));
    QVERIFY(web01Http);
    const double before = icinga.attribute(IcingaSandbox::hostWeb01, QStringLiteral("HTTP"), attribute).toDouble();

    CommandOptions options;
    options.comment = QStringLiteral("looked at by the test");
    options.durationMinutes = 30;
    std::unique_ptr<CommandSender> sender(
        CommandSender::create(session.config(), *web01Http, CommandKind(kind), options, QStringLiteral("tester")));
    QSignalSpy finished(sender.get(), &CommandSender::finished);
    sender->start();
    QVERIFY(finished.wait(generousMs));
    QVERIFY2(sender->outcome() == CommandSender::Submitted, qPrintable(sender->errorText()));
    QTRY_VERIFY_WITH_TIMEOUT(
        icinga.attribute(IcingaSandbox::hostWeb01, QStringLiteral("HTTP"), attribute).toDouble() > before, generousMs);

    if (CommandKind(kind) == CommandKind::Acknowledge) {
        // Again: Icinga's own words, quoted.
        std::unique_ptr<CommandSender> again(
            CommandSender::create(session.config(), *web01Http, CommandKind(kind), options, QStringLiteral("tester")));
        QSignalSpy againFinished(again.get(), &CommandSender::finished);
        again->start();
        QVERIFY(againFinished.wait(generousMs));
        QCOMPARE(again->outcome(), CommandSender::Refused);
        QCOMPARE(again->errorText(), QStringLiteral("Service web01!HTTP is already acknowledged."));
    }
}

void tst_IcingaSession::wrongPasswordIsOneMessage()
{
    ServerConfig config = icinga.profile(IcingaSandbox::userVigitray, 1);
    config.Password += QLatin1String("-wrong");
    ServerSession session(config, true);
    QSignalSpy messages(&session, &ServerSession::sendInformation);
    QTRY_VERIFY_WITH_TIMEOUT(session.isFailed(), generousMs);
    // Suspended after the one message: a few periods bring no other.
    QTest::qWait(4000);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().at(1).value<ServerSession::InfoMessageType>(), ServerSession::FatalErrorMessage);
    QVERIFY(messages.first().at(0).toString().contains(QLatin1String("invalid password or username")));
}

void tst_IcingaSession::userWithoutRightsIsToldWhichOne()
{
    ServerSession session(icinga.profile(IcingaSandbox::userLimited, 1), true);
    QSignalSpy messages(&session, &ServerSession::sendInformation);
    QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), generousMs);
    const QString text = messages.first().at(0).toString();
    QVERIFY2(text.contains(QLatin1String("lacks the permission objects/query/host")), qPrintable(text));
    QVERIFY(session.problemHosts().isEmpty());
}

void tst_IcingaSession::certificateMustChainToTheProfilesCa()
{
    // Trusting another CA than the one that signed the server's certificate:
    // refused, and said so.
    ServerConfig config = icinga.profile(IcingaSandbox::userVigitray, 1);
    config.CACertificate = icinga.foreignCaCertificate();
    ServerSession session(config, true);
    QSignalSpy messages(&session, &ServerSession::sendInformation);
    QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), generousMs);
    QCOMPARE(messages.first().at(1).value<ServerSession::InfoMessageType>(), ServerSession::FatalErrorMessage);
    QVERIFY(session.problemServices().isEmpty());

    // The same CA for a command: it is not sent.
    NagiosObjectInfo web01;
    web01.objectName = IcingaSandbox::hostWeb01;
    std::unique_ptr<CommandSender> sender(CommandSender::create(config, web01, CommandKind::RecheckNow,
                                                                CommandOptions(), QStringLiteral("tester")));
    QSignalSpy finished(sender.get(), &CommandSender::finished);
    sender->start();
    QVERIFY(finished.wait(generousMs));
    QCOMPARE(sender->outcome(), CommandSender::Failed);
}

VIGITRAY_TEST_MAIN(tst_IcingaSession)
#include "tst_IcingaSession.moc"
