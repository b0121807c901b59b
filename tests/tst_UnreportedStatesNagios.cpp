// The whole program against a real Nagios 4 on loopback, on a private X
// server with a tray host and a PulseAudio null sink, in a profile that does
// not report UNKNOWN (the default): a WARNING service that turns UNKNOWN is
// no recovery. Nothing is raised (no popup, tray message, desktop
// notification or sound; the session's news stay empty, and every alert
// comes from them) and the service leaves the list; back to WARNING it is
// announced as new; OK afterwards is one recovery. From the status pages
// (with popups) and from the JSON status (with tray messages) alike.
//
// Tray messages go to the notification server when there is one: dunst on a
// private session bus (tests/support/x11/dunst-session.sh), read from what it
// recorded. With VIGITRAY_TEST_BALLOONS=1 no notification server is started,
// and they are the tray's own balloons.
#include "AlertWatcher.h"
#include "KeyringSandbox.h"
#include "NagiosSandbox.h"
#include "PlaybackLog.h"
#include "PulseSandbox.h"
#include "ServerSession.h"
#include "TestMain.h"
#include "Vigitray.h"
#include "XSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// dunst's session directory; empty when tray messages are balloons.
QString sessionDir;

QString sessionScript()
{
    return QStringLiteral(VIGITRAY_TESTS_DIR "/support/x11/dunst-session.sh");
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// "summary|body" of every notification of ours dunst has shown, oldest first.
QStringList notified()
{
    const QDir dir(sessionDir + QStringLiteral("/notified"));
    QList<QPair<uint, QString>> found;
    for (const QString &entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const uint id = entry.toUInt(&number);
        const QString base = dir.filePath(entry) + QLatin1Char('/');
        if (!number || readText(base + QStringLiteral("appname")) != QLatin1String("Vigitray"))
            continue; // still being written, or another program's
        found.append({id, readText(base + QStringLiteral("summary")) + QLatin1Char('|')
                              + readText(base + QStringLiteral("body"))});
    }
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto &notification : found)
        out << notification.second;
    return out;
}

// "title|text" of a message up to its status line: a notification adds the
// plugin output and since when below.
QString upToStatus(const QString &message)
{
    return message.section(QLatin1Char('\n'), 0, 1);
}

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
    if (sessionDir.isEmpty()) {
        KeyringSandbox::useDeadBus();
    } else {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY2(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                     QStringLiteral("org.freedesktop.Notifications")),
                 "dunst is not on the session bus");
    }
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
    const auto alerts = [&] {
        if (!trayMessages)
            return watcher.popupSummary();
        QStringList messages = sessionDir.isEmpty() ? watcher.balloons : notified();
        for (QString &message : messages)
            message = upToStatus(message);
        return messages;
    };
    const QString serviceTitle = QStringLiteral("Change status of service|");
    const auto alertText = [&](const QString &status) {
        return trayMessages ? serviceTitle + QStringLiteral("Name: HTTP:web01\nStatus: ") + status
                            : QStringLiteral("HTTP:web01 ") + status;
    };

    // The message shown once the icon has docked (or by the notification server).
    const QString connected = QStringLiteral("Vigitray: information|") + connectedText;
    QTRY_VERIFY_WITH_TIMEOUT(watcher.balloons.contains(connected) || notified().contains(connected), alertTimeoutMs);
    if (!sessionDir.isEmpty())
        QVERIFY(watcher.balloons.isEmpty());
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

int main(int argc, char *argv[])
{
    TestSupport::isolateHome();
    TestSupport::keepUpdateChecksLocal();
    XSession desktop;
    QString error;
    if (!desktop.start(&error)) {
        fprintf(stderr, "FAIL!  : no X session with a tray: %s\n", qPrintable(error));
        return 1;
    }
    if (qEnvironmentVariableIntValue("VIGITRAY_TEST_BALLOONS") == 1)
        return TestSupport::execInApplication<tst_UnreportedStatesNagios>(argc, argv);
    QTemporaryDir dir(QStringLiteral("/tmp/vigitray-dunst-XXXXXX"));
    dir.setAutoRemove(true);
    sessionDir = dir.path();
    QString output;
    if (!TestSupport::startFromScript(sessionScript(),
                                      {QStringLiteral("start"), sessionDir, QString::number(getpid())}, &output)) {
        fprintf(stderr, "FAIL!  : no notification server (dunst): %s\n", qPrintable(output));
        return 1;
    }
    const int result = TestSupport::execInApplication<tst_UnreportedStatesNagios>(argc, argv);
    XSession::run(QStringLiteral("bash"), {sessionScript(), QStringLiteral("stop"), sessionDir});
    return result;
}

#include "tst_UnreportedStatesNagios.moc"
