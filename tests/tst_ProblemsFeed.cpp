// What the problems table gets from the sessions: a polling session's
// problems after every pass, nothing from a session that is stopped or has
// failed, nothing left of a profile that is gone. The session polls a local
// server answering with status pages captured from Nagios 4.
#include "FakeHttpServer.h"
#include "ProblemsFeed.h"
#include "ProblemsModel.h"
#include "ServerSession.h"
#include "TestMain.h"

#include <QFile>
#include <QSignalSpy>

namespace {

QByteArray captured(const char *name)
{
    QFile file(QStringLiteral(VIGITRAY_TESTS_DIR "/data/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ServerConfig profile(const QString &name, quint16 port)
{
    ServerConfig config;
    config.ProfileName = name;
    config.ServerAddress = QStringLiteral("127.0.0.1");
    config.ServerPort = QString::number(port);
    config.UseSrvUnknStat = true;
    config.applyEffectiveValues();
    config.ConfigValid = true;
    return config;
}

// "profile|name|status|handled" per row, in model order.
QStringList rowsOf(const ProblemsModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const ProblemsModel::Problem &problem = model.problemAt(row);
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(problem.profile, problem.record.objectName, problem.record.objectStatus)
                    .arg(problem.record.objectHandled);
    }
    return rows;
}

QStringList recordsOf(const QString &profile, const QList<NagiosObjectInfo> &records)
{
    QStringList rows;
    for (const NagiosObjectInfo &info : records)
        rows << QStringLiteral("%1|%2|%3|%4").arg(profile, info.objectName, info.objectStatus).arg(info.objectHandled);
    return rows;
}

NagiosObjectInfo host(const QString &name)
{
    NagiosObjectInfo info;
    info.objectName = name;
    info.objectStatus = QStringLiteral("HOSTDOWN");
    return info;
}

} // namespace

class tst_ProblemsFeed : public QObject
{
    Q_OBJECT

private slots:
    void followsTheSessions();
};

void tst_ProblemsFeed::followsTheSessions()
{
    const QByteArray hostsPage = captured("nagios4-hosts-handled.html");
    const QByteArray servicesPage = captured("nagios4-services-handled.html");
    QVERIFY(!hostsPage.isEmpty() && !servicesPage.isEmpty());
    bool maintenance = false;
    FakeHttpServer server;
    QVERIFY(server.listenLocal());
    server.setHandler([&](const FakeHttpServer::Request &request) {
        if (maintenance)
            return FakeHttpServer::Response::page("<html><body>Down for maintenance</body></html>");
        return FakeHttpServer::Response::page(request.target.contains("hoststatustypes") ? hostsPage : servicesPage);
    });

    ProblemsModel model;
    // Rows of a profile since deleted, and of one whose session is stopped.
    model.setProfileProblems(QStringLiteral("Deleted"), {host(QStringLiteral("old"))});
    model.setProfileProblems(QStringLiteral("Idle"), {host(QStringLiteral("idle"))});
    ServerSession idle(profile(QStringLiteral("Idle"), server.port()), false);
    ServerSession office(profile(QStringLiteral("Office"), server.port()), false);
    const QList<ServerSession *> sessions{&idle, &office};
    QSignalSpy passes(&office, &ServerSession::problemsUpdated);
    connect(&office, &ServerSession::problemsUpdated, this, [&] { ProblemsFeed::update(model, sessions); });

    office.start();
    QTRY_COMPARE_WITH_TIMEOUT(passes.size(), 2, 10000);
    const QStringList polled =
        recordsOf(QStringLiteral("Office"), office.problemHosts()) + recordsOf(QStringLiteral("Office"), office.problemServices());
    QVERIFY(polled.size() >= 4);
    QVERIFY(polled.filter(QRegularExpression(QStringLiteral("\\|[123]$"))).size() >= 2); // handled ones too
    QCOMPARE(model.profiles(), QStringList{QStringLiteral("Office")});
    QStringList shown = rowsOf(model);
    shown.sort();
    QStringList expected = polled;
    expected.sort();
    QCOMPARE(shown, expected);

    // The server answers, but not with its status: once the session gives
    // up, its rows stay as the last known ones.
    maintenance = true;
    QTimer poller;
    connect(&poller, &QTimer::timeout, &office, [&office] { QMetaObject::invokeMethod(&office, "processTimer"); });
    poller.start(100);
    QTRY_VERIFY_WITH_TIMEOUT(office.isFailed(), 10000);
    poller.stop();
    QCOMPARE(office.problemHosts().size() + office.problemServices().size(), polled.size());
    QCOMPARE(model.rowCount(), polled.size());
    QVERIFY(model.isLastKnown(QStringLiteral("Office")));
    QCOMPARE(model.index(0, ProblemsModel::HandledColumn).data().toString().left(10), QStringLiteral("last known"));

    // Back, then stopped: the rows come, then go with the next update.
    maintenance = false;
    office.restart();
    QTRY_VERIFY_WITH_TIMEOUT(!office.isFailed() && model.rowCount() == polled.size(), 10000);
    QVERIFY(!model.isLastKnown(QStringLiteral("Office")));
    office.stop();
    ProblemsFeed::update(model, sessions);
    QCOMPARE(model.rowCount(), 0);
}

VIGITRAY_TEST_MAIN(tst_ProblemsFeed)
#include "tst_ProblemsFeed.moc"
