// The whole program against a real Nagios 4 on loopback, on a private X
// server with a tray host and a PulseAudio null sink, in a profile that does
// not report UNKNOWN (the default): a WARNING service that turns UNKNOWN is
// no recovery. Nothing is raised (no popup, tray message or sound; the
// session's news stay empty, and every popup, message and notification
// comes from them) and the service leaves the list; back to WARNING it is
// announced as new; OK afterwards is one recovery. From the status pages
// and from the JSON status alike.
#include "AlertWatcher.h"
#include "KeyringSandbox.h"
#include "NagiosSandbox.h"
#include "PlaybackLog.h"
#include "PulseSandbox.h"
#include "ServerSession.h"
#include "TestMain.h"
#include "Vigitray.h"
#include "XSession.h"

#include <QSettings>

namespace {

// A poll every 5 s; a change shows in the CGIs about a second after it is set.
constexpr int period = 5;
constexpr int alertTimeoutMs = 60000;
constexpr int stateTimeoutSeconds = 60;

const QString connectedText = QStringLiteral("Connection with the server is established.");

} // namespace

class tst_UnreportedStatesNagios : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void warningToUnknownIsNoRecovery_data();
    void warningToUnknownIsNoRecovery();

private:
    void writeSettings(ServerConfig::DataSourceKind source, bool trayMessages);
    void setHttp(const QString &state);

    PulseSandbox pulse;
    NagiosSandbox nagios;
};

void tst_UnreportedStatesNagios::initTestCase()
{
    KeyringSandbox::useDeadBus();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    QString error;
    QVERIFY2(pulse.start(&error), qPrintable(error));
    QVERIFY2(nagios.start(&error), qPrintable(error));
}

void tst_UnreportedStatesNagios::cleanupTestCase()
{
    nagios.stop();
}

void tst_UnreportedStatesNagios::writeSettings(ServerConfig::DataSourceKind source, bool trayMessages)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morrowick"), QStringLiteral("Vigitray"));
    s.clear();
    s.beginGroup(QStringLiteral("CommonSettings"));
    s.setValue(QStringLiteral("DisableLocalization"), true);
    s.setValue(QStringLiteral("DisableAutoUpdate"), true);
    s.endGroup();
    s.beginWriteArray(QStringLiteral("NagiosServers"), 1);
    s.setArrayIndex(0);
    s.setValue(QStringLiteral("ProfileName"), QStringLiteral("Sandbox"));
    s.setValue(QStringLiteral("ServerAddress"), NagiosSandbox::address());
    s.setValue(QStringLiteral("HTTPPort"), QString::number(nagios.httpPort()));
    s.setValue(QStringLiteral("RequestPeriod"), period);
    s.setValue(QStringLiteral("DataSource"), ServerConfig::dataSourceName(source));
    s.setValue(QStringLiteral("UseTrayMessages"), trayMessages);
    s.setValue(QStringLiteral("AutoClose"), false);
    // The status flags as a new profile has them: UNKNOWN not reported.
    s.setValue(QStringLiteral("UseBasicRegExpConfig"), true);
    s.setValue(QStringLiteral("UseSrvCritStat"), true);
    s.setValue(QStringLiteral("UseSrvWarnStat"), true);
    s.setValue(QStringLiteral("UseSrvUnknStat"), false);
    s.endArray();
}

void tst_UnreportedStatesNagios::setHttp(const QString &state)
{
    QString error;
    QVERIFY2(nagios.setServiceState(NagiosSandbox::hostWeb01, NagiosSandbox::serviceHttp, state, &error),
             qPrintable(error));
    QVERIFY2(nagios.waitForServiceState(NagiosSandbox::hostWeb01, NagiosSandbox::serviceHttp, state,
                                        stateTimeoutSeconds, &error),
             qPrintable(error));
}

void tst_UnreportedStatesNagios::warningToUnknownIsNoRecovery_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("trayMessages");

    QTest::newRow("status pages, popups") << int(ServerConfig::PagesSource) << false;
    QTest::newRow("JSON status, tray messages") << int(ServerConfig::JsonSource) << true;
}

void tst_UnreportedStatesNagios::warningToUnknownIsNoRecovery()
{
    QFETCH(int, source);
    QFETCH(bool, trayMessages);
    setHttp(QStringLiteral("OK"));
    writeSettings(ServerConfig::DataSourceKind(source), trayMessages);

    AlertWatcher watcher;
    Vigitray agent;
    PlaybackLog problemSound(agent.trayAlerts(), false);
    PlaybackLog recoverySound(agent.trayAlerts(), true);
    QCOMPARE(agent.serverSessions().size(), 1);
    ServerSession *session = agent.serverSessions().first();
    QStringList news;
    int polls = 0;
    connect(session, &ServerSession::newDataAvailable, this, [&news](const QList<NagiosObjectInfo> &infoList) {
        for (const NagiosObjectInfo &info : infoList)
            news << QStringLiteral("%1 %2 %3").arg(info.objectState).arg(info.objectName, info.objectStatus);
    });
    connect(session, &ServerSession::pollFinished, this, [&polls] { ++polls; });
    const auto waitForPolls = [&polls](int count) {
        const int until = polls + count;
        QTRY_VERIFY_WITH_TIMEOUT(polls >= until, period * 1000 * (count + 4));
    };
    const auto alerts = [&] { return trayMessages ? watcher.balloons : watcher.popupSummary(); };
    const QString serviceTitle = QStringLiteral("Change status of service|");
    const auto alertText = [&](const QString &status) {
        return trayMessages ? serviceTitle + QStringLiteral("Name: HTTP:web01\nStatus: ") + status
                            : QStringLiteral("HTTP:web01 ") + status;
    };

    // The message shown once the icon has docked.
    QTRY_COMPARE_WITH_TIMEOUT(watcher.balloons, QStringList{QStringLiteral("Vigitray: information|") + connectedText},
                              alertTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(agent.systemTrayIcon().toolTip().contains(QLatin1String("Problem services: 0")),
                             alertTimeoutMs);
    const QStringList before = alerts();

    setHttp(QStringLiteral("WARNING"));
    QTRY_COMPARE_WITH_TIMEOUT(alerts().size(), before.size() + 1, alertTimeoutMs);
    QCOMPARE(alerts().last(), alertText(QStringLiteral("WARNING")));
    QCOMPARE(news, QStringList{QStringLiteral("0 HTTP:web01 WARNING")});
    QTRY_COMPARE_WITH_TIMEOUT(problemSound.playedThrough(), 1, 15000);
    QTRY_VERIFY(agent.systemTrayIcon().toolTip().contains(QLatin1String("Problem services: 1")));

    // UNKNOWN, which the profile does not report: the service leaves the
    // list, and nothing at all is told, then or in the polls that follow.
    setHttp(QStringLiteral("UNKNOWN"));
    QTRY_VERIFY_WITH_TIMEOUT(agent.systemTrayIcon().toolTip().contains(QLatin1String("Problem services: 0")),
                             alertTimeoutMs);
    QVERIFY(session->problemServices().isEmpty());
    waitForPolls(2);
    QCOMPARE(news, QStringList{QStringLiteral("0 HTTP:web01 WARNING")});
    QCOMPARE(alerts().size(), before.size() + 1);
    QCOMPARE(problemSound.playedThrough(), 1);
    QCOMPARE(recoverySound.created, 0);
    QVERIFY(session->problemServices().isEmpty());

    // Back to WARNING: a new problem.
    setHttp(QStringLiteral("WARNING"));
    QTRY_COMPARE_WITH_TIMEOUT(alerts().size(), before.size() + 2, alertTimeoutMs);
    QCOMPARE(alerts().last(), alertText(QStringLiteral("WARNING")));
    QTRY_COMPARE_WITH_TIMEOUT(problemSound.playedThrough(), 2, 15000);
    QTRY_VERIFY(agent.systemTrayIcon().toolTip().contains(QLatin1String("Problem services: 1")));

    // OK: one recovery, and only one.
    setHttp(QStringLiteral("OK"));
    QTRY_COMPARE_WITH_TIMEOUT(alerts().size(), before.size() + 3, alertTimeoutMs);
    QCOMPARE(alerts().last(), alertText(QStringLiteral("Service UP")));
    QTRY_COMPARE_WITH_TIMEOUT(recoverySound.playedThrough(), 1, 15000);
    waitForPolls(2);
    QCOMPARE(alerts().size(), before.size() + 3);
    QCOMPARE(news, (QStringList{QStringLiteral("0 HTTP:web01 WARNING"), QStringLiteral("0 HTTP:web01 WARNING"),
                                QStringLiteral("1 HTTP:web01 WARNING")}));
    QCOMPARE(problemSound.playedThrough(), 2);
    QCOMPARE(recoverySound.playedThrough(), 1);
    QVERIFY(agent.systemTrayIcon().toolTip().contains(QLatin1String("Problem services: 0")));
}

VIGITRAY_DESKTOP_TEST_MAIN(tst_UnreportedStatesNagios)
#include "tst_UnreportedStatesNagios.moc"
