// Popups on a small real screen: the program against a real Nagios 4 (JSON
// source, so every popup carries the plugin's output and "since"), on a
// private X server of the size in SCREEN_SIZE (e.g. "1024x768") with a tray
// host. Forty problems in the first poll, with the burst limit raised so that
// each wants a popup of its own: the geometries the X server reports show no
// two open popups meeting and none reaching past the screen; the rest are
// counted in the overflow window, which counts on with the next poll and
// whose "Problems..." button, clicked with the real mouse, opens the
// problems window. A screenshot of the whole screen is saved as an artifact.
// Under a Russian locale the program's Russian texts are on: the windows are
// found by their Russian titles, and a popup shows Russian words.
#include "KeyringSandbox.h"
#include "NagiosSandbox.h"
#include "OverflowWindow.h"
#include "InformationWindow.h"
#include "ProblemsWindow.h"
#include "ServerSession.h"
#include "TestMain.h"
#include "Vigitray.h"
#include "XSession.h"

#include <QDir>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QWindow>

#ifndef VIGITRAY_ARTIFACTS_DIR
#define VIGITRAY_ARTIFACTS_DIR "artifacts"
#endif

namespace {

constexpr int fixedProblems = 40;
constexpr int laterProblems = 5;
constexpr int alertTimeoutMs = 60000;

bool russian()
{
    return QLocale::system().language() == QLocale::Russian;
}

QString inLanguage(const char *english, const char *russianText)
{
    return russian() ? QString::fromUtf8(russianText) : QString::fromUtf8(english);
}

const QString popupTitle = inLanguage("Vigitray: change of status", "Vigitray: изменение статуса");
const QString overflowTitle = inLanguage("Vigitray: more changes of status", "Vigitray: ещё изменения состояния");

// "N more changes" in the overflow window.
QRegularExpression moreChanges(int n)
{
    return QRegularExpression(russian() ? QStringLiteral("^ещё %1 изменени[еяй]$").arg(n)
                                        : QStringLiteral("^%1 more changes$").arg(n));
}

QString hostName(int i)
{
    return QStringLiteral("rack-%1").arg(i, 2, 10, QLatin1Char('0'));
}

// Ten hosts with four services each that are CRITICAL from the start, and
// one host whose services the test breaks later.
QString generatedObjects()
{
    QString objects = QStringLiteral("define command {\n"
                                     "    command_name  fixed-state\n"
                                     "    command_line  /bin/sh -c 'echo \"DISK CRITICAL - free space: / 81 MB "
                                     "(1%% inode=71%%)\" && exit $ARG1$'\n"
                                     "}\n");
    for (int h = 0; h <= fixedProblems / 4; ++h) {
        objects += QStringLiteral("define host {\n    use sandbox-host\n    host_name %1\n"
                                  "    address 192.0.2.%2\n    check_interval 3600\n}\n")
                       .arg(hostName(h))
                       .arg(h + 1);
        const bool later = h == fixedProblems / 4;
        for (int s = 0; s < (later ? laterProblems : 4); ++s) {
            const QString fixed =
                later ? QString() : QStringLiteral("    check_command fixed-state!2\n    check_interval 3600\n");
            objects += QStringLiteral("define service {\n    use sandbox-service\n    host_name %1\n"
                                      "    service_description disk-%2\n%3}\n")
                           .arg(hostName(h))
                           .arg(s)
                           .arg(fixed);
        }
    }
    return objects;
}

struct XWindow
{
    QString id;
    QRect frame;
};

// The visible top-level windows with this exact title, as the X server has them.
QList<XWindow> visibleWindows(const QString &title)
{
    QList<XWindow> windows;
    static const QRegularExpression field(QStringLiteral("^\\s*(Absolute upper-left X|Absolute upper-left Y|Width|"
                                                         "Height|Border width):\\s*(-?\\d+)"),
                                          QRegularExpression::MultilineOption);
    for (const QString &id : XSession::visibleWindowIds(title)) {
        QString info;
        if (XSession::run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}, &info) != 0)
            continue;
        QHash<QString, int> values;
        for (auto it = field.globalMatch(info); it.hasNext();) {
            const auto match = it.next();
            values.insert(match.captured(1), match.captured(2).toInt());
        }
        const int border = values.value(QStringLiteral("Border width"));
        windows << XWindow{id,
                           QRect(values.value(QStringLiteral("Absolute upper-left X")) - border,
                                 values.value(QStringLiteral("Absolute upper-left Y")) - border,
                                 values.value(QStringLiteral("Width")) + 2 * border,
                                 values.value(QStringLiteral("Height")) + 2 * border)};
    }
    return windows;
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

} // namespace

class tst_PopupsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fortyProblemsFitTheScreen();

private:
    void writeSettings();
    // Checks the real windows: inside the screen, none meeting another.
    void checkLayout(const QRect &screen, int *popups, XWindow *overflow);

    NagiosSandbox nagios;
};

void tst_PopupsEndToEnd::initTestCase()
{
    KeyringSandbox::useDeadBus();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    nagios.setObjectDefinitions(generatedObjects());
    QString error;
    QVERIFY2(nagios.start(&error), qPrintable(error));
}

void tst_PopupsEndToEnd::cleanupTestCase()
{
    nagios.stop();
}

void tst_PopupsEndToEnd::writeSettings()
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morrowick"), QStringLiteral("Vigitray"));
    s.clear();
    s.beginGroup(QStringLiteral("CommonSettings"));
    s.setValue(QStringLiteral("AvoidOverlappingMessages"), true);
    s.setValue(QStringLiteral("DisableLocalization"), !russian());
    s.setValue(QStringLiteral("DisableAutoUpdate"), true);
    s.setValue(QStringLiteral("GroupAnnouncementsAbove"), 100);
    s.endGroup();
    s.beginWriteArray(QStringLiteral("NagiosServers"), 1);
    s.setArrayIndex(0);
    s.setValue(QStringLiteral("ProfileName"), QStringLiteral("Racks"));
    s.setValue(QStringLiteral("ServerAddress"), NagiosSandbox::address());
    s.setValue(QStringLiteral("HTTPPort"), QString::number(nagios.httpPort()));
    s.setValue(QStringLiteral("DataSource"), QStringLiteral("json"));
    // The test asks for the second poll itself.
    s.setValue(QStringLiteral("RequestPeriod"), 3600);
    s.setValue(QStringLiteral("DisableSounds"), true);
    s.endArray();
}

void tst_PopupsEndToEnd::checkLayout(const QRect &screen, int *popups, XWindow *overflow)
{
    const QList<XWindow> shown = visibleWindows(popupTitle);
    const QList<XWindow> overflows = visibleWindows(overflowTitle);
    QCOMPARE(overflows.size(), 1);
    *overflow = overflows.first();
    *popups = int(shown.size());
    const QList<XWindow> all = QList<XWindow>(shown) << *overflow;
    QStringList layout;
    for (const XWindow &window : all)
        layout << describe(window.frame);
    for (int i = 0; i < all.size(); ++i) {
        QVERIFY2(screen.contains(all.at(i).frame),
                 qPrintable(describe(all.at(i).frame) + QStringLiteral(" leaves ") + describe(screen)));
        for (int j = 0; j < i; ++j)
            QVERIFY2(!all.at(i).frame.intersects(all.at(j).frame),
                     qPrintable(QStringLiteral("%1 meets %2 in %3")
                                    .arg(describe(all.at(i).frame), describe(all.at(j).frame),
                                         layout.join(QLatin1Char(' ')))));
    }
}

void tst_PopupsEndToEnd::fortyProblemsFitTheScreen()
{
    writeSettings();
    Vigitray agent;
    ServerSession *session = agent.serverSessions().first();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(screen.size(), QSize(qEnvironmentVariableIntValue("SCREEN_WIDTH"),
                                  qEnvironmentVariableIntValue("SCREEN_HEIGHT")));

    QTRY_COMPARE_WITH_TIMEOUT(session->problemServicesCount(), fixedProblems, alertTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(agent.trayAlerts().popupShelf().overflowWindow(), alertTimeoutMs);
    OverflowWindow *overflowWindow = agent.trayAlerts().popupShelf().overflowWindow();
    QTRY_VERIFY(overflowWindow->windowHandle() && overflowWindow->windowHandle()->isExposed());
    // Let the X server map every window.
    QTest::qWait(1000);

    int popups = 0;
    XWindow overflow;
    checkLayout(screen, &popups, &overflow);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(popups >= 8, qPrintable(QString::number(popups)));
    QCOMPARE(overflowWindow->count(), fixedProblems - popups);
    QVERIFY2(moreChanges(fixedProblems - popups).match(overflowWindow->summaryText()).hasMatch(),
             qPrintable(overflowWindow->summaryText()));
    // What a popup says, in the language of the run.
    InformationWindow *popup = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<InformationWindow *>(widget); window && window->isVisible())
            popup = window;
    QVERIFY(popup);
    QCOMPARE(popup->windowTitle(), popupTitle);
    QCOMPARE(popup->form().lbObjectName->text(), inLanguage(" Name of service:", " Сервис:"));
    QVERIFY2(popup->form().lbSince->text().startsWith(inLanguage("since ", "с ")),
             qPrintable(popup->form().lbSince->text()));
    QCOMPARE(popup->form().cbAutoClose->text(), inLanguage("Close automatically", "Закрыть автоматически"));

    QDir().mkpath(QStringLiteral(VIGITRAY_ARTIFACTS_DIR));
    QString error;
    QVERIFY2(XSession::screenshot(screen,
                                  QStringLiteral(VIGITRAY_ARTIFACTS_DIR "/popups-%1x%2%3.png")
                                      .arg(screen.width())
                                      .arg(screen.height())
                                      .arg(russian() ? QStringLiteral("-ru") : QString()),
                                  &error),
             qPrintable(error));

    // More problems in the next poll: counted on, nothing new on the screen.
    for (int s = 0; s < laterProblems; ++s)
        QVERIFY2(nagios.setServiceState(hostName(fixedProblems / 4), QStringLiteral("disk-%1").arg(s),
                                        QStringLiteral("CRITICAL"), &error),
                 qPrintable(error));
    for (int s = 0; s < laterProblems; ++s)
        QVERIFY2(nagios.waitForServiceState(hostName(fixedProblems / 4), QStringLiteral("disk-%1").arg(s),
                                            QStringLiteral("CRITICAL"), 60, &error),
                 qPrintable(error));
    QVERIFY(QMetaObject::invokeMethod(session, "processTimer"));
    QTRY_COMPARE_WITH_TIMEOUT(overflowWindow->count(), fixedProblems + laterProblems - popups, alertTimeoutMs);
    QTest::qWait(500);
    int popupsNow = 0;
    checkLayout(screen, &popupsNow, &overflow);
    QCOMPARE(popupsNow, popups);

    // The real mouse on "Problems...".
    QVERIFY(!agent.problemsWindow() || !agent.problemsWindow()->isVisible());
    const QPoint button = overflowWindow->problemsButton()->mapToGlobal(
        overflowWindow->problemsButton()->rect().center());
    QVERIFY(overflow.frame.contains(button));
    QVERIFY(XSession::click(button.x(), button.y()));
    QTRY_VERIFY_WITH_TIMEOUT(agent.problemsWindow() && agent.problemsWindow()->isVisible(), 10000);
    agent.problemsWindow()->close();

    agent.trayAlerts().closeAllPopups();
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(popupTitle).isEmpty() && visibleWindows(overflowTitle).isEmpty(),
                             10000);
}

int main(int argc, char *argv[])
{
    TestSupport::isolateHome();
    TestSupport::keepUpdateChecksLocal();
    XSession desktop;
    desktop.setScreenSize(qEnvironmentVariableIntValue("SCREEN_WIDTH"), qEnvironmentVariableIntValue("SCREEN_HEIGHT"));
    QString desktopError;
    if (!desktop.start(&desktopError)) {
        fprintf(stderr, "FAIL!  : no X session with a tray: %s\n", qPrintable(desktopError));
        return 1;
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_PopupsEndToEnd tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_PopupsEndToEnd.moc"
