// The Russian interface on a real X display with a tray host, under the
// locale ru_RU and an empty application directory: the configuration
// window, the tray menu opened with a real right click, a popup and a
// message box, each read and photographed (PNG files under the build
// directory's tests/artifacts, named l10n-*.png).
#include "BoxReader.h"
#include "InformationWindow.h"
#include "KeyringSandbox.h"
#include "LocalizationHelpers.h"
#include "ServerSession.h"
#include "TestMain.h"
#include "Vigitray.h"
#include "XSession.h"

#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#ifndef VIGITRAY_ARTIFACTS_DIR
// A relative path, so without a definition from the build the pictures land under the process's
// working directory.
#define VIGITRAY_ARTIFACTS_DIR "artifacts"
#endif

using namespace LocalizationHelpers;

namespace {

QString artifact(const QString &name)
{
    QDir().mkpath(QStringLiteral(VIGITRAY_ARTIFACTS_DIR));
    // The preprocessor joins the adjacent literals: with the fallback directory, "popup.png"
    // becomes "artifacts/l10n-popup.png".
    return QStringLiteral(VIGITRAY_ARTIFACTS_DIR "/l10n-") + name;
}

// Shown and painted, then photographed.
bool photograph(QWidget *widget, const QString &name, QString *error)
{
    // A failure is handed back through *error because the callers include lambdas, where QVERIFY
    // would leave only the lambda and not the test.
    if (!QTest::qWaitForWindowExposed(widget, 10000)) {
        *error = QStringLiteral("not exposed: ") + name;
        return false;
    }
    // Exposed means the window is on screen, not that its contents are drawn. The wait keeps
    // events running, so timers can fire and callbacks can be entered again meanwhile.
    QTest::qWait(500);
    // frameGeometry() takes in the title bar and borders, which geometry() would leave out.
    return XSession::screenshot(widget->frameGeometry(), artifact(name), error);
}

NagiosObjectInfo hostDown(const QString &name)
{
    NagiosObjectInfo info;
    info.objectType = 0;
    info.objectState = 0;
    info.objectName = name;
    info.objectStatus = QStringLiteral("DOWN");
    info.objectLink = QStringLiteral("http://127.0.0.1:9/nagios/cgi-bin/extinfo.cgi?type=1&host=") + name;
    return info;
}

// The agent creates the popup itself, so it is searched for by type among the top-level windows.
// Returns null when none is visible.
InformationWindow *shownPopup()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *popup = qobject_cast<InformationWindow *>(widget); popup && popup->isVisible())
            return popup;
    return nullptr;
}

} // namespace

// One agent serves the whole walk, so each window is closed or hidden before the next step opens
// its own.
class tst_LocalizationDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void russianOnScreen();
};

void tst_LocalizationDesktop::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QCOMPARE(QLocale::system().name(), QStringLiteral("ru_RU"));
    KeyringSandbox::useDeadBus();
    // A catalogue in the application directory would take the place of a built-in one, so the
    // directory must be absent before the agent starts.
    QVERIFY(!QFileInfo::exists(QDir::homePath() + QStringLiteral("/.Morrowick")));
}

void tst_LocalizationDesktop::russianOnScreen()
{
    // Written before the agent exists, since it chooses its language while being constructed;
    // false leaves localization on.
    writeSettings(false);
    Vigitray agent;
    // Shared by every photograph below, the two callbacks included; it stays empty until one
    // fails.
    QString error;

    // The window, on both of its main pages.
    agent.configurationWindow().showAndReadConfig();
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    QCOMPARE(ui.tabMain->tabText(0), QStringLiteral("Настройки серверов"));
    QCOMPARE(ui.cbProfileEnabled->text(), QStringLiteral("включён"));
    QCOMPARE(ui.tabConfig->tabText(0), QStringLiteral("Сервер"));
    for (int page = 0; page < ui.tabConfig->count(); ++page) {
        ui.tabConfig->setCurrentIndex(page);
        QVERIFY2(photograph(&agent.configurationWindow(), QStringLiteral("window-page%1.png").arg(page + 1), &error), qPrintable(error));
    }
    ui.tabConfig->setCurrentIndex(0);
    ui.tabMain->setCurrentIndex(1);
    QCOMPARE(ui.cbDisableLocalization->text(), QStringLiteral("Отключить локализацию"));
    QVERIFY2(photograph(&agent.configurationWindow(), QStringLiteral("window-general.png"), &error), qPrintable(error));
    agent.configurationWindow().hide();

    // The tray menu, opened by the desktop on a real right click.
    QTRY_VERIFY_WITH_TIMEOUT(agent.systemTrayIcon().geometry().width() > 0, 10000);
    QStringList menuTexts;
    // The menu opens some time after the click, so a timer polls for it and reads it while it is
    // still open.
    QTimer inspector;
    connect(&inspector, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menuTexts.isEmpty())
            return;
        // Stopped before the photograph, whose wait of at least 500 ms runs events: a 50 ms timer
        // would keep firing into this lambda.
        inspector.stop();
        menuTexts = actionTexts(menu);
        if (!photograph(menu, QStringLiteral("tray-menu.png"), &error) && error.isEmpty())
            error = QStringLiteral("no photograph of the tray menu");
        // Closed even when the photograph failed, so that the menu does not stay open over the
        // following steps.
        menu->close();
    });
    inspector.start(50);
    const QPoint icon = agent.systemTrayIcon().geometry().center();
    // Button 3 is the right button in X.
    QVERIFY(XSession::click(icon.x(), icon.y(), 3));
    // The condition is checked again only after the lambda has returned, so the error read next
    // already covers the photograph.
    QTRY_VERIFY_WITH_TIMEOUT(!menuTexts.isEmpty(), 20000);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(menuTexts, (QStringList{QStringLiteral("Проблемы..."), QStringLiteral("Настройки"), QStringLiteral("Проверить обновления"),
                                     QStringLiteral("О программе"), QStringLiteral("Закрыть все сообщения"),
                                     QStringLiteral("Выход")}));
    QTRY_VERIFY(!QApplication::activePopupWidget());

    // The About window, from the tray menu's entry.
    ui.actionAbout->trigger();
    QWidget *about = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("AboutClass") && widget->isVisible())
            about = widget;
    QVERIFY(about);
    QCOMPARE(about->windowTitle(), QStringLiteral("О программе..."));
    QVERIFY2(photograph(about, QStringLiteral("about.png"), &error), qPrintable(error));
    about->close();

    // A popup for a host that went down.
    emit agent.serverSessions().first()->newDataAvailable({hostDown(QStringLiteral("web01"))});
    // Looked up with no event processing after the signal, so the popup has to be shown before the
    // emit returns.
    QPointer<InformationWindow> popup = shownPopup();
    QVERIFY(popup);
    QCOMPARE(popup->windowTitle(), QStringLiteral("Vigitray: изменение статуса"));
    QCOMPARE(popup->form().lbObjectName->text(), QStringLiteral(" Хост:"));
    QCOMPARE(popup->form().closeButton->text(), QStringLiteral("OK"));
    QVERIFY2(photograph(popup, QStringLiteral("popup.png"), &error), qPrintable(error));
    popup->close();
    // The QPointer turns null only when the window is destroyed, so this checks that closing
    // deletes the popup, not merely hides it.
    QTRY_VERIFY(popup.isNull());

    // The box of a fatal session error, with the toolkit's Russian buttons.
    BoxReader reader(QMessageBox::No, [&](QMessageBox *box) {
        if (!photograph(box, QStringLiteral("message-box.png"), &error) && error.isEmpty())
            error = QStringLiteral("no photograph of the message box");
    });
    // The reader above must already exist, as it answers the box with No; the checks below rely on
    // the box being finished when this call returns.
    agent.reciveInfoMessage(QStringLiteral("Ошибка HTTP: неизвестная ошибка."), ServerSession::FatalErrorMessage);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(reader.boxes.size(), 1);
    QCOMPARE(reader.boxes.first().title, QStringLiteral("Vigitray: ошибка"));
    QCOMPARE(reader.boxes.first().buttons,
             (QStringList{QStringLiteral("&Да"), QStringLiteral("&Нет"), QStringLiteral("Отмена")}));
}

VIGITRAY_DESKTOP_TEST_MAIN(tst_LocalizationDesktop)
#include "tst_LocalizationDesktop.moc"
