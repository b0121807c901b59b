// A session of an Icinga 2 profile against a real Icinga 2 (tests/support/
// icinga2), with a period of five minutes, so that whatever happens within a
// minute of a change comes from the event stream: a service that moves to a
// state the profile does not report (UNKNOWN, by default) is no recovery,
// and objects are shown by their display names while links and commands
// keep the object names. Objects with display names are made at run time
// through the API, so the sandbox's own objects stay as other tests know them.
#include "AlertTexts.h"
#include "CommandForm.h"
#include "IcingaSandbox.h"
#include "ObjectsMenuModel.h"
#include "ProblemsFeed.h"
#include "ProblemsModel.h"
#include "ServerConfig.h"
#include "ServerSession.h"
#include "TestMain.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Far below the period: what comes within it comes from the stream.
constexpr int streamMs = 60000;
constexpr int period = 300;
// Icinga 2.13 hands events to the stream on a 5-second beat: one beat and a
// margin, to see that nothing more comes.
constexpr int beatMs = 6000;

const QString appHost = QStringLiteral("app01");
const QString queueService = QStringLiteral("queue");

QList<NagiosObjectInfo> newsOf(const QSignalSpy &spy)
{
    QList<NagiosObjectInfo> out;
    for (const QList<QVariant> &arguments : spy)
        out += arguments.at(0).value<QList<NagiosObjectInfo>>();
    return out;
}

// "state name status" of each record the session told.
QStringList announced(const QSignalSpy &spy)
{
    QStringList out;
    for (const NagiosObjectInfo &info : newsOf(spy))
        out << QStringLiteral("%1 %2 %3").arg(info.objectState).arg(info.objectName, info.objectStatus);
    return out;
}

const NagiosObjectInfo *find(const QList<NagiosObjectInfo> &records, const QString &name)
{
    for (const NagiosObjectInfo &info : records) {
        if (info.objectName == name)
            return &info;
    }
    return nullptr;
}

// The problems table's row of one object: host, service, state, attempts.
QString tableRow(ServerSession &session, const QString &service)
{
    ProblemsModel model;
    ProblemsFeed::update(model, {&session});
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.problemAt(row).record.objectName != service)
            continue;
        QStringList cells;
        for (int column : {ProblemsModel::HostColumn, ProblemsModel::ServiceColumn, ProblemsModel::StateColumn,
                           ProblemsModel::AttemptsColumn})
            cells << model.index(row, column).data().toString();
        return cells.join(QLatin1Char('|'));
    }
    return QString();
}

} // namespace

class tst_IcingaStreamStates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eventToAStateNotReportedIsNoRecovery();
    void displayNamesShownNamesKept();

private:
    void startSession(ServerSession &session, QSignalSpy &news);
    void setQueue(const QString &state, const QString &output = QString());

    IcingaSandbox icinga;
};

void tst_IcingaStreamStates::initTestCase()
{
    qRegisterMetaType<QList<NagiosObjectInfo>>();
    qRegisterMetaType<ServerSession::InfoMessageType>();
    QString error;
    QVERIFY2(icinga.start(&error), qPrintable(QStringLiteral("cannot start the real Icinga 2: ") + error));
    int status = 0;
    const QByteArray answer =
        icinga.api("PUT", QStringLiteral("/v1/objects/hosts/") + appHost,
                   R"({"templates":["sandbox-host"],"attrs":{"display_name":"Application server"}})", &status);
    QVERIFY2(status == 200, answer.constData());
    const QByteArray serviceAnswer = icinga.api(
        "PUT", QStringLiteral("/v1/objects/services/%1!%2").arg(appHost, queueService),
        R"({"templates":["sandbox-service"],"attrs":{"display_name":"Job queue","max_check_attempts":3}})", &status);
    QVERIFY2(status == 200, serviceAnswer.constData());
    // Never checked, an object reads UNKNOWN: give both a result.
    QVERIFY2(icinga.setHostState(appHost, QStringLiteral("UP"), QString(), &error), qPrintable(error));
    setQueue(QStringLiteral("OK"));
}

void tst_IcingaStreamStates::startSession(ServerSession &session, QSignalSpy &news)
{
    // Hosts and services: two passes, each with its news.
    QTRY_VERIFY_WITH_TIMEOUT(news.size() >= 2, streamMs);
    QVERIFY(!session.isFailed());
    // The stream is opened with the session; give it its first beat.
    QTest::qWait(beatMs);
    news.clear();
}

void tst_IcingaStreamStates::setQueue(const QString &state, const QString &output)
{
    QString error;
    QVERIFY2(icinga.setServiceState(appHost, queueService, state, output, &error), qPrintable(error));
}

void tst_IcingaStreamStates::eventToAStateNotReportedIsNoRecovery()
{
    ServerConfig config = icinga.profile(IcingaSandbox::userVigitray, period);
    QVERIFY(!config.UseSrvUnknStat);
    ServerSession session(config, true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    startSession(session, news);
    const QString disk = QStringLiteral("Disk Usage");
    const QString key = QStringLiteral("Disk Usage:web01");
    QString error;

    QVERIFY2(icinga.setServiceState(IcingaSandbox::hostWeb01, disk, QStringLiteral("WARNING"), QString(), &error),
             qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(announced(news), QStringList{QStringLiteral("0 Disk Usage:web01 WARNING")}, streamMs);

    // UNKNOWN, not reported: it leaves the list, and no recovery is told.
    QVERIFY2(icinga.setServiceState(IcingaSandbox::hostWeb01, disk, QStringLiteral("UNKNOWN"), QString(), &error),
             qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(!find(session.problemServices(), key), streamMs);
    QTest::qWait(beatMs);
    QCOMPARE(announced(news), QStringList{QStringLiteral("0 Disk Usage:web01 WARNING")});
    QVERIFY(!find(session.problemServices(), key));

    // Back to WARNING: new. Then OK: one recovery.
    QVERIFY2(icinga.setServiceState(IcingaSandbox::hostWeb01, disk, QStringLiteral("WARNING"), QString(), &error),
             qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(announced(news).size(), 2, streamMs);
    QCOMPARE(announced(news).last(), QStringLiteral("0 Disk Usage:web01 WARNING"));
    QVERIFY(find(session.problemServices(), key));
    QVERIFY2(icinga.setServiceState(IcingaSandbox::hostWeb01, disk, QStringLiteral("OK"), QString(), &error),
             qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(announced(news).size(), 3, streamMs);
    QTest::qWait(beatMs);
    QCOMPARE(announced(news), (QStringList{QStringLiteral("0 Disk Usage:web01 WARNING"),
                                           QStringLiteral("0 Disk Usage:web01 WARNING"),
                                           QStringLiteral("1 Disk Usage:web01 WARNING")}));
    QVERIFY(!find(session.problemServices(), key));
}

void tst_IcingaStreamStates::displayNamesShownNamesKept()
{
    setQueue(QStringLiteral("WARNING"), QStringLiteral("QUEUE WARNING - 120 jobs waiting"));
    ServerConfig config = icinga.profile(IcingaSandbox::userVigitray, period);
    config.IcingaWebUrl = QStringLiteral("https://mon.example.org/icingaweb2");
    ServerSession session(config, true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    startSession(session, news);
    const QString key = queueService + QLatin1Char(':') + appHost;
    const QString shown = QStringLiteral("Job queue:Application server");

    // From the query: the display names on the screens, the names in the
    // link and the command's target.
    const NagiosObjectInfo *queue = find(session.problemServices(), key);
    QVERIFY(queue);
    QCOMPARE(queue->shownName(), shown);
    QCOMPARE(queue->objectLink,
             QStringLiteral("https://mon.example.org/icingaweb2/monitoring/service/show?host=app01&service=queue"));
    QCOMPARE(CommandForm::targetOf(*queue).host, appHost);
    QCOMPARE(CommandForm::targetOf(*queue).service, queueService);
    QCOMPARE(tableRow(session, key), QStringLiteral("Application server|Job queue|WARNING|1/3 (soft)"));
    ObjectsMenuModel::ProfileProblems problems;
    problems.config = session.config();
    problems.services = session.problemServices();
    QStringList entries;
    for (const ObjectsMenuModel::Entry &entry : ObjectsMenuModel::build({problems}, 2)) {
        if (entry.isObject())
            entries << entry.text.section(QStringLiteral(" \u2014 "), 0, 0);
    }
    QVERIFY2(entries.contains(shown), qPrintable(entries.join(QLatin1Char(','))));

    // Through the stream: the recovery, then the problem again (soft, one
    // of three attempts), named as the query named it.
    setQueue(QStringLiteral("OK"));
    QTRY_COMPARE_WITH_TIMEOUT(announced(news), QStringList{QStringLiteral("1 queue:app01 WARNING")}, streamMs);
    QCOMPARE(AlertTexts::trayMessageText(newsOf(news).last(), config, 1),
             QStringLiteral("Name: Job queue:Application server\nStatus: Service UP"));
    setQueue(QStringLiteral("CRITICAL"), QStringLiteral("QUEUE CRITICAL - stuck"));
    QTRY_COMPARE_WITH_TIMEOUT(announced(news).size(), 2, streamMs);
    const NagiosObjectInfo again = newsOf(news).last();
    QCOMPARE(announced(news).last(), QStringLiteral("0 queue:app01 CRITICAL"));
    QCOMPARE(AlertTexts::trayMessageText(again, config, 1),
             QStringLiteral("Name: Job queue:Application server\nStatus: CRITICAL"));
    QCOMPARE(tableRow(session, key), QStringLiteral("Application server|Job queue|CRITICAL|1/3 (soft)"));

    // The next result, still soft: the row takes its attempt.
    setQueue(QStringLiteral("CRITICAL"), QStringLiteral("QUEUE CRITICAL - still stuck"));
    QTRY_COMPARE_WITH_TIMEOUT(tableRow(session, key), QStringLiteral("Application server|Job queue|CRITICAL|2/3 (soft)"),
                              streamMs);
    setQueue(QStringLiteral("OK"));
}

VIGITRAY_TEST_MAIN(tst_IcingaStreamStates)
#include "tst_IcingaStreamStates.moc"
