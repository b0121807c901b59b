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

QWidget *visibleBalloon()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->inherits("QBalloonTip") && widget->isVisible())
            return widget;
    return nullptr;
}

QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts;
}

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
    QTest::ignoreMessage(QtDebugMsg, "Can't launch any server profile.");
    Vigitray agent;
    QCOMPARE(answerer.texts(), QStringList{"Profile 'Office': No server address of Nagios found."});
    QCOMPARE(ServerSession::activeSessionsCount, 0);

    QWidget *balloon = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((balloon = visibleBalloon()) && balloon->windowHandle()
                                 && balloon->windowHandle()->isExposed(),
                             30000);
    QCOMPARE(labelTexts(balloon),
             (QStringList{QStringLiteral("Vigitray: error"), QStringLiteral("Can't launch any server profile.")}));

    const QRect icon = agent.systemTrayIcon().geometry();
    QVERIFY(!icon.isEmpty());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // trayer sits at the top right: the icon is far from the top-left corner.
    QVERIFY2(icon.left() > screen.width() / 2, qPrintable(QStringLiteral("icon at %1,%2").arg(icon.x()).arg(icon.y())));
    // The balloon's arrow points at the icon's centre: the balloon touches
    // the icon, or nearly.
    const QRect shown = balloon->frameGeometry();
    QVERIFY2(gapBetween(shown, icon) <= 8,
             qPrintable(QStringLiteral("balloon at %1,%2 %3x%4, icon at %5,%6 %7x%8")
                            .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                            .arg(icon.x()).arg(icon.y()).arg(icon.width()).arg(icon.height())));
    QVERIFY(screen.contains(shown));
}

VIGITRAY_DESKTOP_TEST_MAIN(tst_StartupMessage)
#include "tst_StartupMessage.moc"
