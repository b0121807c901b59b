// A tray message raised while the program starts, on a real X server with a
// tray host: it appears at the icon, not where the screen begins.
#include "KeyringSandbox.h"
#include "ModalAnswerer.h"
#include "ServerSession.h"
#include "TestMain.h"
#include "TrayAlerts.h"
#include "Vigitray.h"
#include "XSession.h"

#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QSystemTrayIcon>

namespace {

// Notes each tray message as the toolkit shows it: its texts and where it is.
class BalloonWatcher : public QObject
{
public:
    QStringList texts;
    QRect shownAt;

    BalloonWatcher() { qApp->installEventFilter(this); }
    ~BalloonWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->inherits("QBalloonTip")) {
            auto *balloon = static_cast<QWidget *>(watched);
            texts.clear();
            for (const QLabel *label : balloon->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    texts << label->text();
            shownAt = balloon->frameGeometry();
        }
        return false;
    }
};

// Pixels between two rectangles (0 when they touch or overlap).
int gapBetween(const QRect &a, const QRect &b)
{
    const int dx = std::max({0, a.left() - b.right(), b.left() - a.right()});
    const int dy = std::max({0, a.top() - b.bottom(), b.top() - a.bottom()});
    return std::max(dx, dy);
}

} // namespace

class tst_StartupMessage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void profileWithoutAddressIsToldAtTheIcon();
};

void tst_StartupMessage::initTestCase()
{
    KeyringSandbox::useDeadBus();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
}

// What the first-run window leaves when it is closed after naming the
// profile: a profile with no server address. Nothing can poll, and the
// program says so in a tray message as soon as it starts.
void tst_StartupMessage::profileWithoutAddressIsToldAtTheIcon()
{
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morrowick"),
                    QStringLiteral("Vigitray"));
        s.beginGroup(QStringLiteral("CommonSettings"));
        s.setValue(QStringLiteral("DisableLocalization"), true);
        s.setValue(QStringLiteral("DisableAutoUpdate"), true);
        s.endGroup();
        s.beginWriteArray(QStringLiteral("NagiosServers"), 1);
        s.setArrayIndex(0);
        s.setValue(QStringLiteral("ProfileName"), QStringLiteral("Office"));
        s.setValue(QStringLiteral("ProfileEnabled"), true);
        s.endArray();
    }

    ModalAnswerer answerer;
    BalloonWatcher balloons;
    QTest::ignoreMessage(QtDebugMsg, "Can't launch any server profile.");
    Vigitray agent;
    QCOMPARE(answerer.texts(), QStringList{"Profile 'Office': No server address of Nagios found."});
    QCOMPARE(ServerSession::activeSessionsCount, 0);

    QTRY_VERIFY_WITH_TIMEOUT(!balloons.texts.isEmpty(), 30000);
    QCOMPARE(balloons.texts,
             (QStringList{QStringLiteral("Vigitray: error"), QStringLiteral("Can't launch any server profile.")}));

    // trayer sits at the top right: once docked, the icon is far from the
    // top-left corner.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QTRY_VERIFY_WITH_TIMEOUT(agent.systemTrayIcon().geometry().left() > screen.width() / 2, 30000);
    const QRect icon = agent.systemTrayIcon().geometry();
    // The balloon's arrow points at the icon's centre: the balloon touches
    // the icon, or nearly.
    const QRect shown = balloons.shownAt;
    QVERIFY2(gapBetween(shown, icon) <= 8,
             qPrintable(QStringLiteral("balloon at %1,%2 %3x%4, icon at %5,%6 %7x%8")
                            .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                            .arg(icon.x()).arg(icon.y()).arg(icon.width()).arg(icon.height())));
    QVERIFY(screen.contains(shown));
}

VIGITRAY_DESKTOP_TEST_MAIN(tst_StartupMessage)
#include "tst_StartupMessage.moc"
