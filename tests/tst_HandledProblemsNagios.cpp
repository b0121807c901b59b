// A session polling a real Nagios 4 while operators acknowledge problems and
// schedule downtimes through Nagios's external commands, and while the CGIs
// cannot read the status data: what is news and what is not.
#include "NagiosSandbox.h"
#include "PollingLog.h"
#include "ServerConfig.h"
#include "ServerSession.h"
#include "TestMain.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Upper limit for one wait on the session, in milliseconds. The retrying macros go on as soon as
// their condition holds. The limit below is for Nagios itself and is in seconds.
constexpr int waitMs = 60000;
constexpr int stateTimeoutSeconds = 60;

// Flattens the lists of all signals from index "from" on into lines of state, name and status.
// State 0 is a new problem and 1 one that ended, as in "0 Mail Server HOSTDOWN". The index counts
// signals, not entries, so a signal with an empty list adds no line.
QStringList newsSince(const QSignalSpy &spy, qsizetype from)
{
    QStringList out;
    for (qsizetype i = from; i < spy.size(); ++i) {
        for (const NagiosObjectInfo &info : spy.at(i).at(0).value<QList<NagiosObjectInfo>>())
            out << QStringLiteral("%1 %2 %3").arg(info.objectState).arg(info.objectName, info.objectStatus);
    }
    return out;
}

// The handled mark of a listed problem; -1 when it is not listed.
int markOf(const ServerSession &session, const QString &name)
{
    // Hosts are listed under their own name and services as "service:host". A listed problem
    // nobody has handled gives 0, so -1 stays free for "not listed".
    const QList<NagiosObjectInfo> listed = session.problemHosts() + session.problemServices();
    for (const NagiosObjectInfo &info : listed) {
        if (info.objectName == name)
            return info.objectHandled;
    }
    return -1;
}

// Appends the arguments Nagios expects after the object: start, end, fixed, trigger id, duration,
// author and comment. With "web01;HTTP" at second 1700000000 the result is
// "web01;HTTP;1700000000;1700003600;1;0;3600;tester;maintenance". The 1 makes the downtime fixed,
// so it begins at once and lasts the hour.
QString downtimeFromNow(const QString &object)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return object + QStringLiteral(";%1;%2;1;0;3600;tester;maintenance").arg(now).arg(now + 3600);
}


} // namespace

class tst_HandledProblemsNagios : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void serviceAcknowledgedAndDowntimed();
    void hostAcknowledgedAndDowntimed();
    void failureDuringDowntimeIsListedNotAnnounced();
    void hiddenHandledProblemsLeaveSilently();
    void unreadableStatusDataKeepsTheProblems();

private:
    void setHost(const QString &host, const QString &state);
    void setService(const QString &host, const QString &service, const QString &state);
    void command(const QString &line);

    // One Nagios serves all tests, which run in the order declared. Several compare total problem
    // counts, so each test but the last puts what it broke back to OK or UP.
    NagiosSandbox m_nagios;
};

// Returns when Nagios itself has the new state. A session learns of it at a later poll, so callers
// still have to wait for the session. A failed check leaves just this helper: the test is marked
// as failed, but the caller runs on.
void tst_HandledProblemsNagios::setHost(const QString &host, const QString &state)
{
    QString error;
    QVERIFY2(m_nagios.setHostState(host, state, &error), qPrintable(error));
    QVERIFY2(m_nagios.waitForHostState(host, state, stateTimeoutSeconds, &error), qPrintable(error));
}

void tst_HandledProblemsNagios::setService(const QString &host, const QString &service, const QString &state)
{
    QString error;
    QVERIFY2(m_nagios.setServiceState(host, service, state, &error), qPrintable(error));
    QVERIFY2(m_nagios.waitForServiceState(host, service, state, stateTimeoutSeconds, &error), qPrintable(error));
}

// Sends the command without waiting for its effect; the callers wait until the session shows it.
void tst_HandledProblemsNagios::command(const QString &line)
{
    QString error;
    QVERIFY2(m_nagios.sendCommand(line, &error), qPrintable(error));
}

void tst_HandledProblemsNagios::initTestCase()
{
    // Registered before any spy is created, because a QSignalSpy can record only argument types
    // the meta-type system knows.
    qRegisterMetaType<QList<NagiosObjectInfo>>();
    qRegisterMetaType<ServerSession::InfoMessageType>();
    m_nagios.setCredentials(QStringLiteral("nagiosadmin"), QStringLiteral("secret"));
    QString error;
    QVERIFY2(m_nagios.start(&error), qPrintable(QStringLiteral("cannot start the real Nagios: ") + error));
}

void tst_HandledProblemsNagios::cleanupTestCase()
{
    m_nagios.stop();
}

void tst_HandledProblemsNagios::serviceAcknowledgedAndDowntimed()
{
    const QString key = NagiosSandbox::serviceHttp + QLatin1Char(':') + NagiosSandbox::hostWeb01;
    // The service fails before the session exists, so the first poll that lists it reports it as a
    // new problem.
    setService(NagiosSandbox::hostWeb01, NagiosSandbox::serviceHttp, QStringLiteral("CRITICAL"));
    ServerSession session(m_nagios.profile(), true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QTRY_VERIFY_WITH_TIMEOUT(newsSince(news, 0).contains(QStringLiteral("0 ") + key + QStringLiteral(" CRITICAL")), waitMs);
    const qsizetype start = news.size();

    // The numbers are sticky, notify and persistent. With 2 the acknowledgement holds until the
    // service is OK again, and the zeros send no notification and do not keep the comment.
    command(QStringLiteral("ACKNOWLEDGE_SVC_PROBLEM;web01;HTTP;2;0;0;tester;on it"));
    QTRY_COMPARE_WITH_TIMEOUT(markOf(session, key), int(NagiosObjectInfo::Acknowledged), waitMs);
    // An acknowledged problem is still a problem: it counts in both totals.
    QCOMPARE(session.problemServicesCount(), 1);
    QCOMPARE(session.handledServicesCount(), 1);

    command(QStringLiteral("REMOVE_SVC_ACKNOWLEDGEMENT;web01;HTTP"));
    QTRY_COMPARE_WITH_TIMEOUT(markOf(session, key), int(NagiosObjectInfo::NotHandled), waitMs);
    QCOMPARE(session.handledServicesCount(), 0);

    // The acknowledgement is gone by now, so the mark has to be InDowntime alone. The host test
    // covers both together.
    command(QStringLiteral("SCHEDULE_SVC_DOWNTIME;") + downtimeFromNow(QStringLiteral("web01;HTTP")));
    QTRY_COMPARE_WITH_TIMEOUT(markOf(session, key), int(NagiosObjectInfo::InDowntime), waitMs);
    // Marks came and went: lists were emitted for the tool tip, but empty.
    QCOMPARE(newsSince(news, start), QStringList());

    setService(NagiosSandbox::hostWeb01, NagiosSandbox::serviceHttp, QStringLiteral("OK"));
    QTRY_COMPARE_WITH_TIMEOUT(markOf(session, key), -1, waitMs);
    // The extra polls give a repeated recovery time to show up; the exact comparison below would
    // then fail.
    QTest::qWait(3000); // a few more polls
    // The end of a problem is told even though it was in downtime, and the line carries the status
    // it had before, CRITICAL, not OK.
    QCOMPARE(newsSince(news, start), QStringList{QStringLiteral("1 ") + key + QStringLiteral(" CRITICAL")});
}

void tst_HandledProblemsNagios::hostAcknowledgedAndDowntimed()
{
    const QString host = NagiosSandbox::hostMailServer;
    setHost(host, QStringLiteral("DOWN"));
    ServerSession session(m_nagios.profile(), true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QTRY_VERIFY_WITH_TIMEOUT(newsSince(news, 0).contains(QStringLiteral("0 Mail Server HOSTDOWN")), waitMs);
    const qsizetype start = news.size();

    // The hosts page marks a handled host by icons in its row only.
    command(QStringLiteral("ACKNOWLEDGE_HOST_PROBLEM;Mail Server;2;0;0;tester;on it"));
    QTRY_COMPARE_WITH_TIMEOUT(markOf(session, host), int(NagiosObjectInfo::Acknowledged), waitMs);
    command(QStringLiteral("SCHEDULE_HOST_DOWNTIME;") + downtimeFromNow(host));
    // The marks are bit flags. The acknowledgement was not removed before the downtime, so both
    // bits are expected at once.
    QTRY_COMPARE_WITH_TIMEOUT(markOf(session, host),
                              int(NagiosObjectInfo::Acknowledged | NagiosObjectInfo::InDowntime), waitMs);
    QCOMPARE(session.problemHostsCount(), 1);
    // A host handled in two ways still counts once.
    QCOMPARE(session.handledHostsCount(), 1);
    QCOMPARE(newsSince(news, start), QStringList());

    setHost(host, QStringLiteral("UP"));
    QTRY_COMPARE_WITH_TIMEOUT(markOf(session, host), -1, waitMs);
    QTest::qWait(3000);
    QCOMPARE(newsSince(news, start), QStringList{QStringLiteral("1 Mail Server HOSTDOWN")});
}

void tst_HandledProblemsNagios::failureDuringDowntimeIsListedNotAnnounced()
{
    const QString key = NagiosSandbox::serviceMySql + QLatin1Char(':') + NagiosSandbox::hostDbPrimary;
    ServerSession session(m_nagios.profile(), true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    // Waiting for the first results puts the service on record as healthy, so that its failure
    // below is a change the session could announce.
    QTRY_VERIFY_WITH_TIMEOUT(news.size() >= 2, waitMs); // both first passes
    const qsizetype start = news.size();

    // The downtime has to come before the failure. In the reverse order a poll in between could
    // see an unhandled problem and rightly announce it.
    command(QStringLiteral("SCHEDULE_SVC_DOWNTIME;") + downtimeFromNow(QStringLiteral("DB-Primary;MySQL")));
    setService(NagiosSandbox::hostDbPrimary, NagiosSandbox::serviceMySql, QStringLiteral("CRITICAL"));
    QTRY_COMPARE_WITH_TIMEOUT(markOf(session, key), int(NagiosObjectInfo::InDowntime), waitMs);
    QTest::qWait(2000);
    QCOMPARE(newsSince(news, start), QStringList());
    QCOMPARE(session.handledServicesCount(), 1);

    // Also returns the service to OK for the tests that follow, which count all problem services.
    setService(NagiosSandbox::hostDbPrimary, NagiosSandbox::serviceMySql, QStringLiteral("OK"));
    QTRY_COMPARE_WITH_TIMEOUT(markOf(session, key), -1, waitMs);
}

void tst_HandledProblemsNagios::hiddenHandledProblemsLeaveSilently()
{
    const QString key = NagiosSandbox::serviceDiskUsage + QLatin1Char(':') + NagiosSandbox::hostRndLab;
    setService(NagiosSandbox::hostRndLab, NagiosSandbox::serviceDiskUsage, QStringLiteral("CRITICAL"));
    ServerConfig hiding = m_nagios.profile();
    // Changes a copy of the sandbox's profile, for this session alone.
    hiding.HideHandledProblems = true;
    ServerSession session(hiding, true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    // The setting leaves unhandled problems alone, so this one is first announced and listed as
    // usual.
    QTRY_VERIFY_WITH_TIMEOUT(newsSince(news, 0).contains(QStringLiteral("0 ") + key + QStringLiteral(" CRITICAL")), waitMs);
    QCOMPARE(session.problemServicesCount(), 1);
    const qsizetype start = news.size();

    command(QStringLiteral("ACKNOWLEDGE_SVC_PROBLEM;R+D Lab;Disk Usage;2;0;0;tester;on it"));
    // Once acknowledged, the problem drops out of the list and out of both counts. It has not
    // ended, so no line with state 1 may appear.
    QTRY_COMPARE_WITH_TIMEOUT(session.problemServicesCount(), 0, waitMs);
    QCOMPARE(markOf(session, key), -1);
    QCOMPARE(session.handledServicesCount(), 0);
    QCOMPARE(newsSince(news, start), QStringList());

    // Back on the list once the acknowledgement goes, still without news.
    command(QStringLiteral("REMOVE_SVC_ACKNOWLEDGEMENT;R+D Lab;Disk Usage"));
    QTRY_COMPARE_WITH_TIMEOUT(session.problemServicesCount(), 1, waitMs);
    QCOMPARE(newsSince(news, start), QStringList());
    setService(NagiosSandbox::hostRndLab, NagiosSandbox::serviceDiskUsage, QStringLiteral("OK"));
}

// While Nagios restarts its CGIs answer 200 with an error page. Nothing of
// it may pass for recoveries; the problems that come back are no news, and
// one that really ended meanwhile is told once.
void tst_HandledProblemsNagios::unreadableStatusDataKeepsTheProblems()
{
    // One host and one service stay broken throughout, while the Disk Usage service on web01
    // recovers during the outage. That separates problems that merely return from one that ended.
    setHost(NagiosSandbox::hostCoreSwitch, QStringLiteral("DOWN"));
    setService(NagiosSandbox::hostWeb01, NagiosSandbox::serviceDiskUsage, QStringLiteral("WARNING"));
    setService(NagiosSandbox::hostDbPrimary, NagiosSandbox::serviceDiskUsage, QStringLiteral("CRITICAL"));
    const QString recovering = NagiosSandbox::serviceDiskUsage + QLatin1Char(':') + NagiosSandbox::hostWeb01;

    ServerSession session(m_nagios.profile(), true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QSignalSpy messages(&session, &ServerSession::sendInformation);
    // A mark of 0 for both means the session has read hosts and services, so the counts taken next
    // are complete.
    QTRY_VERIFY_WITH_TIMEOUT(markOf(session, recovering) == 0 && markOf(session, QStringLiteral("Core Switch")) == 0,
                             waitMs);
    const qsizetype start = news.size();
    const qsizetype messagesStart = messages.size();
    const int hostsKnown = session.problemHostsCount();
    const int servicesKnown = session.problemServicesCount();

    // Old lines are cleared before the log is installed, and it is removed right after the failure
    // message. The count below therefore covers just the polls in between.
    PollingLog::lines().clear();
    PollingLog::install();
    QString error;
    QVERIFY2(m_nagios.setStatusDataReadable(false, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), messagesStart + 1, waitMs);
    PollingLog::uninstall();
    // The failure names the profile and since when, then what went wrong.
    const QString failure = messages.last().at(0).toString();
    // Only the beginning is compared because the time that follows differs on each run.
    QVERIFY2(failure.startsWith(QLatin1String("Profile 'Sandbox' failed: no answer from the server since ")), qPrintable(failure));
    // section() from index 1 gives everything after the first line break, so any further line in
    // the message would fail the comparison.
    QCOMPARE(failure.section(QLatin1Char('\n'), 1),
             QStringLiteral("Nagios answers: \"Error: Could not read host and service status information!\""));
    QCOMPARE(messages.last().at(1).value<ServerSession::InfoMessageType>(), ServerSession::ErrorMessage);
    // Three bad answers in a row: counted, and the third makes it failed.
    QCOMPARE(PollingLog::lines().count(QStringLiteral("Inc httpErrorsCount")), 3);
    QVERIFY(session.isFailed());

    // The service recovers while the session gets nothing but error pages, so the session cannot
    // know of it yet.
    setService(NagiosSandbox::hostWeb01, NagiosSandbox::serviceDiskUsage, QStringLiteral("OK"));
    QTest::qWait(3000); // more polls of error pages: silence
    QCOMPARE(messages.size(), messagesStart + 1);
    QCOMPARE(newsSince(news, start), QStringList());
    // Both counts stay as they were before the outage, and the services still include the one that
    // has recovered.
    QCOMPARE(session.problemHostsCount(), hostsKnown);
    QCOMPARE(session.problemServicesCount(), servicesKnown);

    QVERIFY2(m_nagios.setStatusDataReadable(true, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(markOf(session, recovering), -1, waitMs);
    QTest::qWait(2000);
    // The problems that persisted are matched with those kept from before and give no line with
    // state 0. The recovery missed during the outage is the single entry.
    QCOMPARE(newsSince(news, start), QStringList{QStringLiteral("1 ") + recovering + QStringLiteral(" WARNING")});
    // Two messages for the whole outage: one for the failure and one for the return.
    QCOMPARE(messages.size(), messagesStart + 2);
    QCOMPARE(messages.last().at(0).toString(), QStringLiteral("Connection with the server is established."));
    QVERIFY(!session.isFailed());
    // The service count is not compared here, since it is now lower by the one that recovered.
    QCOMPARE(session.problemHostsCount(), hostsKnown);
}

VIGITRAY_TEST_MAIN(tst_HandledProblemsNagios)
#include "tst_HandledProblemsNagios.moc"
