// The tray icon on a private X server whose tray host (trayer) is not there
// when the program starts, comes later, is killed and started again, against
// a real Nagios 4 on loopback and without a notification server: the icon
// docks in each new trayer (read from the X server's own window tree), and
// the tray messages raised while no tray was there are shown once one is.
// Then the count badge as the tray shows it, with 0, 7 and 120 unhandled
// problems, photographed from the screen (artifacts tray-badge-*.png); the
// icon of each state (normal, stale while a profile's server does not
// answer, no profile running) with 0, 3 and 120 (tray-state-*.png); and the
// popups of two profiles of one server, each naming its profile.
#include "ConfigTestHelpers.h"
#include "InformationWindow.h"
#include "KeyringSandbox.h"
#include "NagiosSandbox.h"
#include "ServerSession.h"
#include "TestMain.h"
#include "TrayAlerts.h"
#include "Vigitray.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTimer>

#ifndef VIGITRAY_ARTIFACTS_DIR
#define VIGITRAY_ARTIFACTS_DIR "artifacts"
#endif

namespace {

constexpr int alertTimeoutMs = 60000;
constexpr int dockTimeoutMs = 30000;
XSession *desktop = nullptr;

// One host with 120 services, checked only when the test sets a state.
const QString rack = QStringLiteral("rack-01");
constexpr int serviceCount = 120;

QString serviceName(int i)
{
    return QStringLiteral("svc-%1").arg(i, 3, 10, QLatin1Char('0'));
}

QString rackObjects()
{
    QString objects = QStringLiteral("define host {\n    use sandbox-host\n    host_name %1\n"
                                     "    address 192.0.2.10\n    check_interval 3600\n}\n")
                          .arg(rack);
    for (int i = 0; i < serviceCount; ++i)
        objects += QStringLiteral("define service {\n    use sandbox-service\n    host_name %1\n"
                                  "    service_description %2\n    check_interval 3600\n}\n")
                       .arg(rack, serviceName(i));
    return objects;
}

QString artifact(const QString &name)
{
    QDir().mkpath(QStringLiteral(VIGITRAY_ARTIFACTS_DIR));
    return QStringLiteral(VIGITRAY_ARTIFACTS_DIR "/") + name;
}

// The X class of this program's windows, by which its icon is found in the tray.
QString windowClass()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// Pixels between two rectangles (0 when they touch or overlap).
int gapBetween(const QRect &a, const QRect &b)
{
    const int dx = std::max({0, a.left() - b.right(), b.left() - a.right()});
    const int dy = std::max({0, a.top() - b.bottom(), b.top() - a.bottom()});
    return std::max(dx, dy);
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// Each tray message as the toolkit draws it: its texts and where.
class BalloonLog : public QObject
{
public:
    struct Balloon
    {
        QStringList texts;
        QRect frame;
    };
    QList<Balloon> shown;

    BalloonLog() { qApp->installEventFilter(this); }
    ~BalloonLog() override { qApp->removeEventFilter(this); }

    static QWidget *visible()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->inherits("QBalloonTip") && widget->isVisible())
                return widget;
        return nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->inherits("QBalloonTip")) {
            Balloon balloon;
            for (const QLabel *label : watched->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    balloon.texts << label->text();
            balloon.frame = static_cast<QWidget *>(watched)->frameGeometry();
            shown << balloon;
        }
        return false;
    }
};

// Which pixels of a picture of the badged icon are the badge's blue.
bool isBadgeBlue(const QColor &c)
{
    return c.blue() > 150 && c.red() < 60 && c.green() < 90;
}

QRect blueArea(const QImage &image)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isBadgeBlue(image.pixelColor(x, y)))
                area |= QRect(x, y, 1, 1);
    return area;
}

QImage upperHalf(const QImage &image)
{
    return image.copy(0, 0, image.width(), image.height() / 2);
}

int whiteInside(const QImage &image, const QRect &area)
{
    int white = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            white += image.pixelColor(x, y).lightness() > 200;
    return white;
}

bool sameIn(const QImage &a, const QImage &b, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

} // namespace

class tst_TrayHostsX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void iconDocksInEachTrayThatComes();
    void countBadgeInTheTray();
    void stateIconsInTheTray();
    void popupsOfTwoProfilesNameThem();

private:
    struct Profile
    {
        QString name;
        quint16 port;
        bool trayMessages;
    };
    void writeSettings(bool trayMessages);
    void writeSettings(const QList<Profile> &profiles);
    void setServices(int from, int to, const QString &state);
    void poll(Vigitray &agent);
    void failSession(ServerSession *session);
    // The docked icon photographed once no balloon covers it.
    QImage photographUncovered(const QRect &icon, const QString &name, BalloonLog &balloons);
    // The icon with the first profile's problems at each count, one picture each.
    void photographState(Vigitray &agent, const QRect &docked, BalloonLog &balloons, const QString &state,
                         const QList<int> &counts, QHash<int, QImage> &pictures);
    QRect waitForDockedIcon(Vigitray &agent);
    QImage photographIcon(const QRect &icon, const QString &name);

    NagiosSandbox nagios;
};

void tst_TrayHostsX11::initTestCase()
{
    KeyringSandbox::useDeadBus();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(desktop && !desktop->trayHostRunning());
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    nagios.setObjectDefinitions(rackObjects());
    QString error;
    QVERIFY2(nagios.start(&error), qPrintable(error));
}

void tst_TrayHostsX11::cleanupTestCase()
{
    nagios.stop();
}

void tst_TrayHostsX11::writeSettings(bool trayMessages)
{
    writeSettings({{QStringLiteral("Rack"), nagios.httpPort(), trayMessages}});
}

void tst_TrayHostsX11::writeSettings(const QList<Profile> &profiles)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morrowick"), QStringLiteral("Vigitray"));
    s.clear();
    s.beginGroup(QStringLiteral("CommonSettings"));
    s.setValue(QStringLiteral("DisableLocalization"), true);
    s.setValue(QStringLiteral("DisableAutoUpdate"), true);
    s.setValue(QStringLiteral("ShowCountOnIcon"), true);
    s.endGroup();
    s.beginWriteArray(QStringLiteral("NagiosServers"), int(profiles.size()));
    for (int i = 0; i < profiles.size(); ++i) {
        s.setArrayIndex(i);
        s.setValue(QStringLiteral("ProfileName"), profiles[i].name);
        s.setValue(QStringLiteral("ServerAddress"), NagiosSandbox::address());
        s.setValue(QStringLiteral("HTTPPort"), QString::number(profiles[i].port));
        // The test asks for each poll once the states it set are shown.
        s.setValue(QStringLiteral("RequestPeriod"), 3600);
        s.setValue(QStringLiteral("UseTrayMessages"), profiles[i].trayMessages);
        s.setValue(QStringLiteral("FlashesInTray"), false);
        s.setValue(QStringLiteral("DisableSounds"), true);
    }
    s.endArray();
}

void tst_TrayHostsX11::setServices(int from, int to, const QString &state)
{
    QString error;
    for (int i = from; i < to; ++i)
        QVERIFY2(nagios.setServiceState(rack, serviceName(i), state, &error), qPrintable(error));
    for (int i = from; i < to; ++i)
        QVERIFY2(nagios.waitForServiceState(rack, serviceName(i), state, 60, &error), qPrintable(error));
}

void tst_TrayHostsX11::poll(Vigitray &agent)
{
    QVERIFY(QMetaObject::invokeMethod(agent.serverSessions().first(), "processTimer"));
}

// Polls a session whose server does not answer until it counts as failed.
void tst_TrayHostsX11::failSession(ServerSession *session)
{
    QDeadlineTimer deadline(alertTimeoutMs);
    while (!session->isFailed() && !deadline.hasExpired()) {
        QVERIFY(QMetaObject::invokeMethod(session, "processTimer"));
        QTest::qWait(500);
    }
    QVERIFY2(session->isFailed(), qPrintable(session->config().ProfileName));
}

QImage tst_TrayHostsX11::photographUncovered(const QRect &icon, const QString &name, BalloonLog &balloons)
{
    // A balloon's edge may cover the icon: each is put away, and the
    // picture is taken again if one came meanwhile.
    QImage picture;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const qsizetype before = balloons.shown.size();
        if (QWidget *balloon = BalloonLog::visible())
            balloon->hide();
        QTest::qWait(500);
        picture = photographIcon(icon, name);
        if (balloons.shown.size() == before && !BalloonLog::visible())
            break;
    }
    return picture;
}

// The icon's window inside trayer's panel, at the top right of the screen,
// where the toolkit also has it.
QRect tst_TrayHostsX11::waitForDockedIcon(Vigitray &agent)
{
    QRect docked;
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(!(docked = XSession::dockedIconGeometry(windowClass())).isNull(), dockTimeoutMs);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QVERIFY2(docked.top() < 24 && docked.left() > screen.width() / 2 && screen.contains(docked),
                 qPrintable(describe(docked)));
        QTRY_COMPARE_WITH_TIMEOUT(agent.systemTrayIcon().geometry(), docked, dockTimeoutMs);
    }();
    return docked;
}

QImage tst_TrayHostsX11::photographIcon(const QRect &icon, const QString &name)
{
    QString error;
    if (!XSession::screenshot(icon, artifact(name), &error)) {
        qWarning() << error;
        return QImage();
    }
    return QImage(artifact(name)).convertToFormat(QImage::Format_RGB32);
}

// Started with no tray: the connection message and a problem's message wait.
// trayer comes: the icon docks in it and one balloon at the icon tells both.
// trayer is killed, a recovery is raised, a new trayer comes: the icon docks
// there and the recovery is told; the next alert shows at once.
void tst_TrayHostsX11::iconDocksInEachTrayThatComes()
{
    writeSettings(true);
    BalloonLog balloons;
    Vigitray agent;
    TrayAlerts &alerts = agent.trayAlerts();
    ServerSession *session = agent.serverSessions().first();
    const QString connected = QStringLiteral("Connection with the server is established.");
    QTRY_COMPARE_WITH_TIMEOUT(alerts.lastTrayMessageText(), connected, alertTimeoutMs);

    setServices(0, 1, QStringLiteral("CRITICAL"));
    poll(agent);
    QTRY_COMPARE_WITH_TIMEOUT(session->problemServicesCount(), 1, alertTimeoutMs);
    const QString problem = QStringLiteral("Change status of service\nName: svc-000:rack-01\nStatus: CRITICAL");
    QCOMPARE(alerts.lastTrayMessageTitle() + QLatin1Char('\n') + alerts.lastTrayMessageText(), problem);
    QTest::qWait(1000);
    QCOMPARE(balloons.shown.size(), 0);
    QVERIFY(XSession::dockedIconGeometry(windowClass()).isNull());

    QString error;
    QVERIFY2(desktop->startTrayHost(&error), qPrintable(error));
    QRect docked = waitForDockedIcon(agent);
    QTRY_COMPARE_WITH_TIMEOUT(balloons.shown.size(), 1, dockTimeoutMs);
    QCOMPARE(balloons.shown.first().texts,
             (QStringList{QStringLiteral("Vigitray: 2 messages"),
                          QStringLiteral("Vigitray: information\n") + connected + QStringLiteral("\n\n") + problem}));
    QVERIFY2(gapBetween(balloons.shown.first().frame, docked) <= 8,
             qPrintable(describe(balloons.shown.first().frame) + QLatin1String(" / ") + describe(docked)));
    QWidget *balloon = BalloonLog::visible();
    QVERIFY(balloon);
    QTRY_VERIFY(balloon->windowHandle() && balloon->windowHandle()->isExposed());
    QTest::qWait(300);
    QVERIFY2(XSession::screenshot(balloon->frameGeometry() | docked, artifact(QStringLiteral("tray-came-late.png")),
                                  &error),
             qPrintable(error));

    desktop->stopTrayHost();
    QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable(), dockTimeoutMs);
    QVERIFY(XSession::dockedIconGeometry(windowClass()).isNull());
    setServices(0, 1, QStringLiteral("OK"));
    poll(agent);
    QTRY_COMPARE_WITH_TIMEOUT(session->problemServicesCount(), 0, alertTimeoutMs);
    const QString recovery = QStringLiteral("Name: svc-000:rack-01\nStatus: Service UP");
    QCOMPARE(alerts.lastTrayMessageText(), recovery);
    QTest::qWait(1000);
    QCOMPARE(balloons.shown.size(), 1);

    QVERIFY2(desktop->startTrayHost(&error), qPrintable(error));
    docked = waitForDockedIcon(agent);
    QTRY_COMPARE_WITH_TIMEOUT(balloons.shown.size(), 2, dockTimeoutMs);
    QCOMPARE(balloons.shown.last().texts, (QStringList{QStringLiteral("Change status of service"), recovery}));
    QVERIFY2(gapBetween(balloons.shown.last().frame, docked) <= 8,
             qPrintable(describe(balloons.shown.last().frame) + QLatin1String(" / ") + describe(docked)));

    setServices(1, 2, QStringLiteral("WARNING"));
    poll(agent);
    QTRY_COMPARE_WITH_TIMEOUT(balloons.shown.size(), 3, alertTimeoutMs);
    QCOMPARE(balloons.shown.last().texts,
             (QStringList{QStringLiteral("Change status of service"),
                          QStringLiteral("Name: svc-001:rack-01\nStatus: WARNING")}));
    QVERIFY(gapBetween(balloons.shown.last().frame, docked) <= 8);
    setServices(1, 2, QStringLiteral("OK"));
}

// The docked icon photographed at 0, 7 and 120 unhandled problems, and again
// at 120 with the count switched off in the general settings: the plain
// state icon, which the icon at 0 must equal. The badge's corner is told
// apart by its blue (the state icon has none).
void tst_TrayHostsX11::countBadgeInTheTray()
{
    QString error;
    if (!desktop->trayHostRunning())
        QVERIFY2(desktop->startTrayHost(&error), qPrintable(error));
    writeSettings(true);
    BalloonLog balloons;
    Vigitray agent;
    TrayAlerts &alerts = agent.trayAlerts();
    ServerSession *session = agent.serverSessions().first();
    const QRect docked = waitForDockedIcon(agent);
    QTRY_COMPARE_WITH_TIMEOUT(balloons.shown.size(), 1, alertTimeoutMs);
    QCOMPARE(session->problemServicesCount(), 0);
    const QString stateIcon = alerts.trayIconPath();

    const auto photograph = [&](const QString &name) { return photographUncovered(docked, name, balloons); };
    const QImage none = photograph(QStringLiteral("tray-badge-0.png"));
    QCOMPARE(none.size(), docked.size());
    const QRect badgeCorner(docked.width() / 2, docked.height() / 2, docked.width() - docked.width() / 2,
                            docked.height() - docked.height() / 2);
    const QRect iconCorner(0, 0, docked.width() / 3, docked.height() / 3);
    QVERIFY(blueArea(none).isNull());

    const auto badgeFor = [&](int count, QImage *picture) {
        setServices(session->problemServicesCount(), count, QStringLiteral("CRITICAL"));
        poll(agent);
        QTRY_COMPARE_WITH_TIMEOUT(session->problemServicesCount(), count, alertTimeoutMs);
        QCOMPARE(alerts.iconCount(), count);
        const QString name = QStringLiteral("tray-badge-%1.png").arg(count);
        QTRY_VERIFY_WITH_TIMEOUT(!blueArea(*picture = photograph(name)).isNull(), 20000);
    };
    QImage seven;
    badgeFor(7, &seven);
    QImage hundredTwenty;
    badgeFor(serviceCount, &hundredTwenty);
    QCOMPARE(alerts.trayIconPath(), stateIcon);

    // Unticked on the general page and saved, as the user would.
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();
    QVERIFY(ui.cbShowCountOnIcon->isChecked());
    ConfigTest::click(ui.cbShowCountOnIcon);
    ConfigTest::click(ui.btnOk);
    QTRY_VERIFY(!agent.configurationWindow().isVisible());
    QCOMPARE(alerts.iconCount(), 0);
    QImage plain;
    QTRY_VERIFY_WITH_TIMEOUT(blueArea(plain = photograph(QStringLiteral("tray-badge-off-120.png"))).isNull(), 20000);
    QCOMPARE(alerts.trayIconPath(), stateIcon);

    // At 0 nothing is added to the state icon.
    QVERIFY(none == plain);
    // 7 and 120: a blue badge with white figures in the lower right corner;
    // the rest of the state icon untouched.
    for (const QImage *badged : {&seven, &hundredTwenty}) {
        const QRect blue = blueArea(*badged);
        QVERIFY2(blue.bottom() >= docked.height() - 2 && blue.right() >= docked.width() - 2
                     && blue.top() >= docked.height() / 2,
                 qPrintable(describe(blue)));
        QVERIFY(!sameIn(*badged, plain, badgeCorner));
        QVERIFY(sameIn(*badged, plain, iconCorner));
        QVERIFY2(whiteInside(*badged, blue) >= 6, qPrintable(QString::number(whiteInside(*badged, blue))));
    }
    // "99+" takes a wider badge than "7", within the icon.
    QVERIFY2(blueArea(hundredTwenty).width() > blueArea(seven).width(),
             qPrintable(describe(blueArea(hundredTwenty)) + QLatin1String(" / ") + describe(blueArea(seven))));
    QVERIFY(!sameIn(seven, hundredTwenty, badgeCorner));

    setServices(0, serviceCount, QStringLiteral("OK"));
}

// Two profiles: Rack on the real Nagios, Closed on a port where nothing
// listens. The icon in the tray, photographed in each state with 0, 3 and
// 120 unhandled problems: normal while both answer as far as known, stale
// once Closed has failed (its profile named in the tool tip and at the top
// of the tray's menu), the red icon once no profile runs. The three state
// icons differ from each other, and the badge leaves each one's upper half
// as it was.
void tst_TrayHostsX11::photographState(Vigitray &agent, const QRect &docked, BalloonLog &balloons,
                                       const QString &state, const QList<int> &counts, QHash<int, QImage> &pictures)
{
    ServerSession *rack = agent.serverSessions().first();
    for (const int count : counts) {
        if (rack->problemServicesCount() < count)
            setServices(rack->problemServicesCount(), count, QStringLiteral("CRITICAL"));
        else
            setServices(count, rack->problemServicesCount(), QStringLiteral("OK"));
        poll(agent);
        QTRY_COMPARE_WITH_TIMEOUT(rack->problemServicesCount(), count, alertTimeoutMs);
        QCOMPARE(agent.trayAlerts().iconCount(), count);
        // The badge is waited for; at 0 there is none.
        const QString name = QStringLiteral("tray-state-%1-%2.png").arg(state).arg(count);
        QTRY_VERIFY_WITH_TIMEOUT(
            blueArea(pictures[count] = photographUncovered(docked, name, balloons)).isNull() == (count == 0), 20000);
        QCOMPARE(pictures[count].size(), docked.size());
    }
}

// The icon in the tray, photographed in each state with 0, 3 and 120
// unhandled problems of the profile Rack on the real Nagios: normal while it
// runs alone; stale once a second profile, Closed, on a port where nothing
// listens, has failed (that profile named in the tool tip, at the top of the
// tray's menu and in the headings of the left-click list); the red icon once
// no profile runs. The three state icons
// differ from each other, and the badge leaves each one's upper half as it was.
void tst_TrayHostsX11::stateIconsInTheTray()
{
    QString error;
    if (!desktop->trayHostRunning())
        QVERIFY2(desktop->startTrayHost(&error), qPrintable(error));
    const QString normalIcon = QStringLiteral(":/icons/icon16x16.png");
    const QString staleIcon = QStringLiteral(":/icons/icon16x16-stale.png");
    QHash<int, QImage> normal;
    QSize iconSize;
    {
        writeSettings({{QStringLiteral("Rack"), nagios.httpPort(), true}});
        BalloonLog balloons;
        Vigitray agent;
        const QRect docked = waitForDockedIcon(agent);
        iconSize = docked.size();
        QTRY_VERIFY_WITH_TIMEOUT(agent.serverSessions().first()->lastAnswerTime().isValid(), alertTimeoutMs);
        QCOMPARE(agent.trayAlerts().trayIconPath(), normalIcon);
        photographState(agent, docked, balloons, QStringLiteral("normal"), {0, 3, serviceCount}, normal);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(agent.trayAlerts().trayIconPath(), normalIcon);
    }

    writeSettings({{QStringLiteral("Rack"), nagios.httpPort(), true}, {QStringLiteral("Closed"), 9, true}});
    BalloonLog balloons;
    Vigitray agent;
    TrayAlerts &alerts = agent.trayAlerts();
    ServerSession *rack = agent.serverSessions().at(0);
    ServerSession *closed = agent.serverSessions().at(1);
    const QRect docked = waitForDockedIcon(agent);
    QCOMPARE(docked.size(), iconSize);
    QTRY_VERIFY_WITH_TIMEOUT(rack->lastAnswerTime().isValid(), alertTimeoutMs);
    QCOMPARE(ServerSession::activeSessionsCount, 2);

    failSession(closed);
    QCOMPARE(ServerSession::failedSessionsCount, 1);
    QCOMPARE(alerts.trayIconPath(), staleIcon);
    const QString since = closed->noAnswerTime().toString(QStringLiteral("hh:mm"));
    QVERIFY2(agent.systemTrayIcon().toolTip().contains(QStringLiteral("\nClosed: no answer since ") + since),
             qPrintable(agent.systemTrayIcon().toolTip()));
    QMenu *menu = agent.systemTrayIcon().contextMenu();
    emit menu->aboutToShow();
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Closed: no answer since ") + since);
    QVERIFY(!menu->actions().first()->isEnabled());
    QVERIFY(menu->actions().at(1)->isSeparator());
    QCOMPARE(menu->actions().at(2)->text(), QStringLiteral("Problems..."));

    // A real left click on the icon: the list's headings of Closed say since when.
    QStringList listed;
    QTimer inspector;
    inspector.setInterval(100);
    connect(&inspector, &QTimer::timeout, this, [&] {
        if (auto *list = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (const QAction *entry : list->actions())
                if (!entry->isSeparator())
                    listed << entry->text();
            list->close();
            inspector.stop();
        }
    });
    if (QWidget *balloon = BalloonLog::visible())
        balloon->hide();
    inspector.start();
    QVERIFY(XSession::click(docked.center().x(), docked.center().y()));
    QTRY_VERIFY_WITH_TIMEOUT(!listed.isEmpty(), 20000);
    const QString mark = QStringLiteral(" \u2014 no answer since ") + since;
    QVERIFY2(listed.contains(QStringLiteral("Down hosts: Closed") + mark), qPrintable(listed.join(QLatin1Char('|'))));
    QVERIFY2(listed.contains(QStringLiteral("Problem services: Closed") + mark),
             qPrintable(listed.join(QLatin1Char('|'))));
    QVERIFY2(listed.contains(QStringLiteral("Problem services: Rack")), qPrintable(listed.join(QLatin1Char('|'))));

    QHash<int, QImage> stale;
    photographState(agent, docked, balloons, QStringLiteral("stale"), {serviceCount, 3, 0}, stale);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(alerts.trayIconPath(), staleIcon);

    // No profile running: the sessions stopped as the profile commands
    // would, which then refresh the icon and the tool tip.
    rack->stop();
    closed->stop();
    QCOMPARE(ServerSession::activeSessionsCount, 0);
    alerts.updateTrayToolTip();
    alerts.updateTrayIcon();
    QCOMPARE(alerts.trayIconPath(), QStringLiteral(":/icons/icon16x16-problem.png"));
    QVERIFY(agent.systemTrayIcon().toolTip().contains(QStringLiteral("No active profiles found.")));
    emit menu->aboutToShow();
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Problems..."));
    QImage none;
    QTRY_VERIFY_WITH_TIMEOUT(
        blueArea(none = photographUncovered(docked, QStringLiteral("tray-state-none-0.png"), balloons)).isNull(),
        20000);

    QVERIFY(normal[0] != stale[0]);
    QVERIFY(normal[0] != none);
    QVERIFY(stale[0] != none);
    for (const int count : {3, serviceCount}) {
        QVERIFY2(upperHalf(normal[count]) == upperHalf(normal[0]), qPrintable(QString::number(count)));
        QVERIFY2(upperHalf(stale[count]) == upperHalf(stale[0]), qPrintable(QString::number(count)));
        QVERIFY(upperHalf(stale[count]) != upperHalf(normal[count]));
    }
}

// Two profiles of the one Nagios, with popups: one problem gives two popups,
// and each one's first line names its own profile and the server.
void tst_TrayHostsX11::popupsOfTwoProfilesNameThem()
{
    writeSettings({{QStringLiteral("Rack"), nagios.httpPort(), false},
                   {QStringLiteral("Rack again"), nagios.httpPort(), false}});
    Vigitray agent;
    for (ServerSession *session : agent.serverSessions())
        QTRY_VERIFY_WITH_TIMEOUT(session->lastAnswerTime().isValid(), alertTimeoutMs);

    setServices(0, 1, QStringLiteral("CRITICAL"));
    for (ServerSession *session : agent.serverSessions())
        QVERIFY(QMetaObject::invokeMethod(session, "processTimer"));
    QList<InformationWindow *> popups;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            popups.clear();
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *popup = qobject_cast<InformationWindow *>(widget); popup && popup->isVisible())
                    popups << popup;
            return popups.size() == 2;
        }(),
        alertTimeoutMs);

    const QString server = QStringLiteral(" (127.0.0.1:%1)").arg(nagios.httpPort());
    QStringList lines;
    QRect both;
    for (InformationWindow *popup : std::as_const(popups)) {
        auto *label = popup->findChild<QLabel *>(QStringLiteral("lbProfile"));
        QVERIFY(label && label->isVisible());
        lines << label->text();
        QCOMPARE(popup->form().lbStatus->text(), QStringLiteral("CRITICAL"));
        QTRY_VERIFY(popup->windowHandle() && popup->windowHandle()->isExposed());
        both |= popup->frameGeometry();
    }
    lines.sort();
    QCOMPARE(lines, (QStringList{QStringLiteral("Profile 'Rack again'") + server, QStringLiteral("Profile 'Rack'") + server}));
    QTest::qWait(300);
    QString error;
    QVERIFY2(XSession::screenshot(both, artifact(QStringLiteral("popups-of-two-profiles.png")), &error),
             qPrintable(error));

    setServices(0, 1, QStringLiteral("OK"));
    agent.trayAlerts().closeAllPopups();
}

int main(int argc, char *argv[])
{
    TestSupport::isolateHome();
    TestSupport::keepUpdateChecksLocal();
    XSession session;
    session.setTrayHostAtStart(false);
    QString error;
    if (!session.start(&error)) {
        fprintf(stderr, "FAIL!  : no X server: %s\n", qPrintable(error));
        return 1;
    }
    desktop = &session;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_TrayHostsX11 tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_TrayHostsX11.moc"
