// The problems window against a real Nagios 4 on loopback, on a private X
// server with a tray host: opened with real clicks from the tray icon's
// context menu, it lists the sandbox's problems the worst first, with the
// acknowledged one last; a change on the server moves its row at the next
// poll while the selection stays; Enter opens the selected object's page.
// Runs in the locale of the environment (English, and Russian as a second
// test); a screenshot of the window in each is saved as an artifact
// (tests/artifacts/problems-window-<language>.png in the build directory).
#include "KeyringSandbox.h"
#include "NagiosSandbox.h"
#include "ProblemsModel.h"
#include "ProblemsWindow.h"
#include "ServerSession.h"
#include "SettingsStore.h"
#include "TestMain.h"
#include "UrlRecorder.h"
#include "Vigitray.h"
#include "XSession.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTableView>
#include <QWindow>

#ifndef VIGITRAY_ARTIFACTS_DIR
#define VIGITRAY_ARTIFACTS_DIR "artifacts"
#endif

namespace {

// A poll every 10 s; a change shows in status.cgi about a second after it is set.
constexpr int pollTimeoutMs = 45000;
constexpr int stateTimeoutSeconds = 60;

bool russian()
{
    return QLocale::system().language() == QLocale::Russian;
}

QString inLanguage(const char *english, const char *russianText)
{
    return russian() ? QString::fromUtf8(russianText) : QString::fromUtf8(english);
}

QString artifact(const QString &name)
{
    QDir().mkpath(QStringLiteral(VIGITRAY_ARTIFACTS_DIR));
    return QStringLiteral(VIGITRAY_ARTIFACTS_DIR "/") + name;
}

// "host|service|state|handled" per row, as shown.
QStringList shownRows(const QAbstractItemModel *model)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column : {ProblemsModel::HostColumn, ProblemsModel::ServiceColumn, ProblemsModel::StateColumn,
                           ProblemsModel::HandledColumn})
            cells << model->index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class tst_ProblemsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowFromTrayMenu();

private:
    void writeSettings();
    void setState(const QString &host, const QString &service, const QString &state,
                  const QString &shown = QString());
    void sendCommand(const QString &command);
    void openFromTrayMenu(Vigitray &agent, QStringList *texts);

    NagiosSandbox nagios;
    UrlRecorder browser;
};

void tst_ProblemsEndToEnd::initTestCase()
{
    KeyringSandbox::useDeadBus();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    QString error;
    QVERIFY2(nagios.start(&error), qPrintable(error));
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");

    // Three hosts in trouble, one of them behind its down parent; five
    // services, one of them acknowledged.
    setState(NagiosSandbox::hostWeb01, QString(), QStringLiteral("DOWN"));
    setState(NagiosSandbox::hostCoreSwitch, QString(), QStringLiteral("DOWN"));
    setState(NagiosSandbox::hostBranchOffice, QString(), QStringLiteral("DOWN"), QStringLiteral("UNREACHABLE"));
    setState(NagiosSandbox::hostDbPrimary, NagiosSandbox::serviceMySql, QStringLiteral("CRITICAL"));
    setState(NagiosSandbox::hostDbPrimary, NagiosSandbox::serviceDiskUsage, QStringLiteral("CRITICAL"));
    setState(NagiosSandbox::hostMailServer, NagiosSandbox::serviceSmtp, QStringLiteral("WARNING"));
    setState(NagiosSandbox::hostMailServer, NagiosSandbox::serviceImap, QStringLiteral("WARNING"));
    setState(NagiosSandbox::hostRndLab, NagiosSandbox::serviceHttp, QStringLiteral("UNKNOWN"));
    sendCommand(QStringLiteral("ACKNOWLEDGE_SVC_PROBLEM;%1;%2;2;1;0;admin;on it")
                    .arg(NagiosSandbox::hostDbPrimary, NagiosSandbox::serviceDiskUsage));
}

void tst_ProblemsEndToEnd::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    nagios.stop();
}

// One profile on the sandbox, in the language of the locale, with no alert
// of any kind: the window must follow the polls on its own.
void tst_ProblemsEndToEnd::writeSettings()
{
    auto settings = SettingsStore::open();
    settings->clear();
    settings->beginGroup(SettingsStore::commonGroup);
    settings->setValue(QStringLiteral("DisableLocalization"), false);
    settings->setValue(QStringLiteral("DisableAutoUpdate"), true);
    settings->endGroup();

    ServerConfig profile;
    profile.ProfileName = QStringLiteral("Sandbox");
    profile.ServerAddress = NagiosSandbox::address();
    profile.ServerPort = QString::number(nagios.httpPort());
    profile.RequestPeriod = 10;
    profile.UseSrvUnknStat = true;
    profile.ShowHostsMessages = false;
    profile.ShowSrvcsMessages = false;
    profile.DisableSounds = true;
    profile.FlashesInTray = false;
    settings->beginWriteArray(SettingsStore::serversArray, 1);
    settings->setArrayIndex(0);
    SettingsStore::writeServerConfig(*settings, profile);
    settings->endArray();
}

// A host (no service) or a service set on the server, and seen in status.cgi
// (a host may show as `shown`).
void tst_ProblemsEndToEnd::setState(const QString &host, const QString &service, const QString &state,
                                    const QString &shown)
{
    QString error;
    const bool isHost = service.isEmpty();
    const QString expected = shown.isEmpty() ? state : shown;
    QVERIFY2(isHost ? nagios.setHostState(host, state, &error) : nagios.setServiceState(host, service, state, &error),
             qPrintable(error));
    QVERIFY2(isHost ? nagios.waitForHostState(host, expected, stateTimeoutSeconds, &error)
                    : nagios.waitForServiceState(host, service, expected, stateTimeoutSeconds, &error),
             qPrintable(error));
}

void tst_ProblemsEndToEnd::sendCommand(const QString &command)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("/bin/bash"), {NagiosSandbox::scriptPath(), QStringLiteral("command"), nagios.dir(), command});
    QVERIFY2(script.waitForFinished(30000), qPrintable(command));
    QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0, script.readAll().constData());
}

// A right click on the tray icon with the real mouse; the menu the desktop
// opens is read, and its first entry clicked.
void tst_ProblemsEndToEnd::openFromTrayMenu(Vigitray &agent, QStringList *texts)
{
    bool clicked = false;
    QString failure;
    QTimer inspector;
    QElapsedTimer shownFor;
    connect(&inspector, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || clicked || !menu->windowHandle() || !menu->windowHandle()->isExposed())
            return;
        if (!shownFor.isValid()) {
            shownFor.start();
            return;
        }
        if (shownFor.elapsed() < 300)
            return;
        inspector.stop();
        for (const QAction *action : menu->actions())
            *texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
        const QPoint target = menu->mapToGlobal(menu->actionGeometry(menu->actions().first()).center());
        clicked = XSession::click(target.x(), target.y());
        if (!clicked) {
            failure = QStringLiteral("the click on the first entry failed");
            menu->close();
        }
    });
    inspector.start(50);
    QTRY_VERIFY_WITH_TIMEOUT(agent.systemTrayIcon().geometry().width() > 0, 10000);
    const QPoint icon = agent.systemTrayIcon().geometry().center();
    QVERIFY(XSession::click(icon.x(), icon.y(), 3));
    QTRY_VERIFY_WITH_TIMEOUT(clicked || !failure.isEmpty(), 20000);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

void tst_ProblemsEndToEnd::windowFromTrayMenu()
{
    writeSettings();
    Vigitray agent;
    QCOMPARE(agent.serverSessions().size(), 1);
    const ServerSession *session = agent.serverSessions().first();
    const auto known = [session] {
        QStringList names;
        for (const NagiosObjectInfo &info : session->problemHosts() + session->problemServices())
            names << info.objectName + QLatin1Char(' ') + info.objectStatus;
        return names;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(session->problemHosts().size() == 3 && session->problemServices().size() == 5,
                              qPrintable(known().join(QLatin1String(", "))), pollTimeoutMs);

    QStringList menu;
    openFromTrayMenu(agent, &menu);
    QCOMPARE(menu.mid(0, 3), (QStringList{inLanguage("Problems...", "Проблемы..."), QStringLiteral("---"),
                                          inLanguage("Configuration", "Настройки")}));
    ProblemsWindow *window = agent.problemsWindow();
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed());
    QCOMPARE(window->windowTitle(), inLanguage("Vigitray: problems", "Vigitray: проблемы"));
    QTableView *view = window->view();
    QCOMPARE(view->model()->headerData(ProblemsModel::HostColumn, Qt::Horizontal).toString(), inLanguage("Host", "Хост"));

    const QString acknowledged = inLanguage("acknowledged", "подтверждена");
    // The acknowledgement shows in status.cgi once Nagios has written its
    // status file: maybe a poll later.
    QTRY_COMPARE_WITH_TIMEOUT(
        shownRows(view->model()),
        (QStringList{"Core Switch||HOSTDOWN|", "web01||HOSTDOWN|", "Branch Office||HOSTUNREACHABLE|",
                     "DB-Primary|MySQL|CRITICAL|", "R+D Lab|HTTP|UNKNOWN|", "Mail Server|IMAP|WARNING|",
                     "Mail Server|SMTP|WARNING|", "DB-Primary|Disk Usage|CRITICAL|" + acknowledged}),
        pollTimeoutMs);
    for (int row = 0; row < view->model()->rowCount(); ++row)
        QCOMPARE(view->model()->index(row, ProblemsModel::ProfileColumn).data().toString(), QStringLiteral("Sandbox"));

    // The state cells are painted in their colours: a host down in dark red
    // (the second row: the first is selected, in the selection's colour).
    QTest::qWait(500);
    QCOMPARE(view->selectionModel()->selectedRows().value(0).row(), 0);
    const QImage painted = view->viewport()->grab().toImage();
    const QRect stateCell = view->visualRect(view->model()->index(1, ProblemsModel::StateColumn));
    const QColor downColour = painted.pixelColor(stateCell.right() - 3, stateCell.center().y());
    QVERIFY2(downColour.red() > 120 && downColour.green() < 60 && downColour.blue() < 60,
             qPrintable(downColour.name()));
    QString error;
    const QString language = russian() ? QStringLiteral("ru") : QStringLiteral("en");
    QVERIFY2(XSession::screenshot(window->frameGeometry(), artifact("problems-window-" + language + ".png"), &error),
             qPrintable(error));

    // R+D Lab's HTTP selected. On the server web01's HTTP fails and Mail
    // Server's IMAP is acknowledged: at a poll the first comes in among the
    // critical ones, the second goes down among the handled ones, and the
    // selection stays on R+D Lab.
    view->setFocus();
    view->selectRow(4);
    setState(NagiosSandbox::hostWeb01, NagiosSandbox::serviceHttp, QStringLiteral("CRITICAL"));
    sendCommand(QStringLiteral("ACKNOWLEDGE_SVC_PROBLEM;%1;%2;2;1;0;admin;on it")
                    .arg(NagiosSandbox::hostMailServer, NagiosSandbox::serviceImap));
    QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 9, pollTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(
        shownRows(view->model()),
        (QStringList{"Core Switch||HOSTDOWN|", "web01||HOSTDOWN|", "Branch Office||HOSTUNREACHABLE|",
                     "DB-Primary|MySQL|CRITICAL|", "web01|HTTP|CRITICAL|", "R+D Lab|HTTP|UNKNOWN|",
                     "Mail Server|SMTP|WARNING|", "DB-Primary|Disk Usage|CRITICAL|" + acknowledged,
                     "Mail Server|IMAP|WARNING|" + acknowledged}),
        pollTimeoutMs);
    const QModelIndexList selected = view->selectionModel()->selectedRows(ProblemsModel::HostColumn);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().data().toString(), QStringLiteral("R+D Lab"));
    QCOMPARE(selected.first().row(), 5);

    // Enter opens the selected object's page.
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_COMPARE(browser.urls.size(), 1);
    QCOMPARE(browser.urls.first(),
             QUrl(nagios.baseUrl() + QStringLiteral("extinfo.cgi?type=2&host=R%2BD+Lab&service=HTTP")));
}

VIGITRAY_DESKTOP_TEST_MAIN(tst_ProblemsEndToEnd)
#include "tst_ProblemsEndToEnd.moc"
