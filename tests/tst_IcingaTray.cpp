// The whole program with an Icinga 2 profile, against a real Icinga 2 on
// loopback (tests/support/icinga2), on a private X server with a tray host,
// the API user's password in a real gnome-keyring on a private bus. What the
// user meets: the tray's object list and its tool tip, the problems window
// opened from the tray menu, commands chosen in an object's submenu (the
// dialogs answered with keys) that Icinga then shows, and "Open page": greyed
// without an Icinga Web address, opening the object's Icinga Web page with
// one. Icinga 2.13 hands events to its stream on a 5-second beat, so every
// wait is for a condition, with room for several beats and a poll.
#include "AcknowledgeDialog.h"
#include "CommandMenu.h"
#include "DesktopTestHelpers.h"
#include "DowntimeDialog.h"
#include "IcingaSandbox.h"
#include "KeyringSandbox.h"
#include "ModalAnswerer.h"
#include "ObjectsMenu.h"
#include "PasswordStore.h"
#include "ProblemsModel.h"
#include "ProblemsWindow.h"
#include "ServerSession.h"
#include "SettingsStore.h"
#include "TestMain.h"
#include "UrlRecorder.h"
#include "Vigitray.h"
#include "XSession.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTableView>

#include <functional>

using namespace DesktopTest;

namespace {

// A start, a first query, a command, a poll: each only has to come.
constexpr int generousMs = 60000;
constexpr int pollSeconds = 5;

const QString profileName = QStringLiteral("Icinga");
const QString icingaWeb = QStringLiteral("https://mon.example.org/icingaweb2");

// An entry as the menu shows it: "&" as typed, the time of "since" left out.
QString shownText(const QAction *action)
{
    if (action->isSeparator())
        return QStringLiteral("---");
    static const QRegularExpression since(QStringLiteral("since \\d\\d:\\d\\d:\\d\\d \\d\\d\\.\\d\\d\\.\\d{4}"));
    QString text = action->text().replace(QLatin1String("&&"), QLatin1String("&"));
    return text.replace(since, QStringLiteral("since T"));
}

// A menu's entries as shown, " [greyed]" after a disabled one.
QStringList entriesOf(const QMenu *menu)
{
    QStringList entries;
    for (const QAction *action : menu->actions())
        entries << shownText(action) + QLatin1String(action->isEnabled() || action->isSeparator() ? "" : " [greyed]");
    return entries;
}

// "host|service|state|handled|attempts|output" per row of the table, as shown.
QStringList shownRows(const QAbstractItemModel *model)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column : {ProblemsModel::HostColumn, ProblemsModel::ServiceColumn, ProblemsModel::StateColumn,
                           ProblemsModel::HandledColumn, ProblemsModel::AttemptsColumn, ProblemsModel::OutputColumn})
            cells << model->index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// Records every tray message as the toolkit shows it: its texts and which of
// the message icons it carries.
class BalloonWatcher : public QObject
{
    Q_OBJECT

public:
    struct Balloon
    {
        QString text; // title and message, one line each
        QString kind; // "information", "warning", "critical" or "none"
    };
    QList<Balloon> balloons;

    BalloonWatcher() { qApp->installEventFilter(this); }
    ~BalloonWatcher() override { qApp->removeEventFilter(this); }

    // The last tray message that names all of `words`; empty kind when none.
    Balloon naming(const QStringList &words) const
    {
        for (auto it = balloons.crbegin(); it != balloons.crend(); ++it) {
            if (std::all_of(words.begin(), words.end(), [&](const QString &w) { return it->text.contains(w); }))
                return *it;
        }
        return {};
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->inherits("QBalloonTip"))
            return false;
        auto *balloon = static_cast<QWidget *>(watched);
        Balloon seen{QString(), QStringLiteral("none")};
        QStringList lines;
        for (const QLabel *label : balloon->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                lines << label->text();
            const QPixmap shown = label->pixmap();
            if (shown.isNull())
                continue;
            const std::pair<QStyle::StandardPixmap, const char *> icons[] = {
                {QStyle::SP_MessageBoxInformation, "information"},
                {QStyle::SP_MessageBoxWarning, "warning"},
                {QStyle::SP_MessageBoxCritical, "critical"}};
            for (const auto &[icon, kind] : icons) {
                const QPixmap expected = QApplication::style()->standardIcon(icon).pixmap(
                    shown.deviceIndependentSize().toSize(), shown.devicePixelRatio());
                if (expected.toImage().convertToFormat(QImage::Format_ARGB32)
                    == shown.toImage().convertToFormat(QImage::Format_ARGB32))
                    seen.kind = QString::fromLatin1(kind);
            }
        }
        seen.text = lines.join(QLatin1Char('\n'));
        balloons.append(seen);
        return false;
    }
};

class tst_IcingaTray : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void withoutIcingaWeb();
    void withIcingaWeb();

private:
    struct SubmenuVisit
    {
        QStringList list;    // the object list's entries
        QStringList submenu; // the submenu's entries, " [greyed]" after a disabled one
    };

    void writeSettings(const QString &webUrl);
    void startAndWaitForProblems(Vigitray &agent);
    void chooseFromSubmenu(Vigitray &agent, const QString &object, const QString &command, SubmenuVisit *visit,
                           const QString &picture = QString());
    void readMenu(const std::function<bool()> &open, const std::function<bool(QMenu *)> &use, QStringList *entries);
    void openProblemsWindow(Vigitray &agent);
    double attribute(const QString &host, const QString &service, const char *name) const;

    KeyringSandbox keyring;
    IcingaSandbox icinga;
    UrlRecorder browser;
};

void tst_IcingaTray::initTestCase()
{
    qRegisterMetaType<NagiosObjectInfo>();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    QString error;
    QVERIFY2(keyring.start(&error), qPrintable(QStringLiteral("cannot start gnome-keyring: ") + error));
    QVERIFY2(icinga.start(&error), qPrintable(QStringLiteral("cannot start the real Icinga 2: ") + error));
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");

    // A host down; services critical, warning, one acknowledged from outside
    // and one soft (IMAP needs three results to turn hard).
    QVERIFY2(icinga.setHostState(IcingaSandbox::hostMailServer, QStringLiteral("DOWN"), QString(), &error),
             qPrintable(error));
    const std::tuple<QString, QString, QString, QString> services[] = {
        {IcingaSandbox::hostWeb01, "HTTP", "CRITICAL", "HTTP CRITICAL - Socket timeout"},
        {IcingaSandbox::hostDbPrimary, "MySQL", "WARNING", "MySQL WARNING - slow queries"},
        {IcingaSandbox::hostRndLab, "HTTP", "CRITICAL", "HTTP CRITICAL - 503"},
        {IcingaSandbox::hostMailServer, "IMAP", "CRITICAL", "IMAP CRITICAL - refused"}};
    for (const auto &[host, service, state, output] : services)
        QVERIFY2(icinga.setServiceState(host, service, state, output, &error), qPrintable(error));
    int status = 0;
    icinga.api("POST", QStringLiteral("/v1/actions/acknowledge-problem"),
               R"({"type":"Service","service":"R&D Lab!HTTP","author":"someone","comment":"on it"})", &status);
    QCOMPARE(status, 200);

    // The password is where the program keeps it: in the credential store.
    QCOMPARE(PasswordStore::writePassword(profileName, icinga.password(IcingaSandbox::userVigitray)),
             PasswordStore::Result::Ok);
    QDir(QStringLiteral(VIGITRAY_ARTIFACTS_DIR)).removeRecursively();
}

void tst_IcingaTray::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    icinga.stop();
    keyring.stop();
}

void tst_IcingaTray::cleanup()
{
    browser.urls.clear();
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog *>(widget))
            widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One Icinga 2 profile, its keys written as a user would write them into the
// settings file; no popups, sounds or flashing, and no password in the file.
void tst_IcingaTray::writeSettings(const QString &webUrl)
{
    auto settings = SettingsStore::open();
    settings->clear();
    settings->beginGroup(SettingsStore::commonGroup);
    settings->setValue(QStringLiteral("DisableLocalization"), true);
    settings->setValue(QStringLiteral("DisableAutoUpdate"), true);
    settings->setValue(QStringLiteral("NumMenuOnLMK"), 0);
    settings->endGroup();
    settings->beginWriteArray(SettingsStore::serversArray, 1);
    settings->setArrayIndex(0);
    const std::pair<const char *, QVariant> keys[] = {
        {"ProfileName", profileName},
        {"ServerType", QStringLiteral("icinga2")},
        {"ServerAddress", IcingaSandbox::address()},
        {"HTTPSPort", QString::number(icinga.port())},
        {"UseHTTPAuth", true},
        {"Login", IcingaSandbox::userVigitray},
        {"DenySSLCert", true},
        {"CACertificate", icinga.caCertificate()},
        {"IcingaWebUrl", webUrl},
        {"RequestPeriod", pollSeconds},
        {"ShowHostsMessages", false},
        {"ShowSrvcsMessages", false},
        {"DisableSounds", true},
        {"FlashesInTray", false},
    };
    for (const auto &[key, value] : keys)
        settings->setValue(QString::fromLatin1(key), value);
    settings->endArray();
}

void tst_IcingaTray::startAndWaitForProblems(Vigitray &agent)
{
    QCOMPARE(agent.serverSessions().size(), 1);
    const ServerSession *session = agent.serverSessions().first();
    QCOMPARE(session->config().ServerType, ServerConfig::Icinga2Server);
    // Read from the keyring: the settings file never held it.
    QCOMPARE(session->config().Password, icinga.password(IcingaSandbox::userVigitray));
    QFile file(TestSupport::settingsFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains(session->config().Password.toUtf8()));

    QTRY_VERIFY_WITH_TIMEOUT(agent.systemTrayIcon().geometry().width() > 0, 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(session->problemHosts().size() == 1 && session->problemServices().size() == 4,
                              qPrintable(agent.systemTrayIcon().toolTip()), generousMs);
    QVERIFY(!session->isFailed());
    // The event stream is open and working: the data is live.
    QTRY_VERIFY2_WITH_TIMEOUT(
        QRegularExpression(QStringLiteral("\nData obtained: \\d\\d:\\d\\d:\\d\\d \\S+ \\(live\\)"))
            .match(agent.systemTrayIcon().toolTip())
            .hasMatch(),
        qPrintable(agent.systemTrayIcon().toolTip()), generousMs);
}

// Left click on the tray icon with the real mouse; in the object list the
// entry of `object` is clicked, which opens its submenu. There a greyed
// "Open page" is clicked first (the submenu must stay open), then `command`.
void tst_IcingaTray::chooseFromSubmenu(Vigitray &agent, const QString &object, const QString &command,
                                       SubmenuVisit *visit, const QString &picture)
{
    enum Step { List, Submenu, AfterGreyedClick, Done };
    Step step = List;
    QString failure;
    QElapsedTimer shownFor;
    QPointer<ObjectsMenu> list;
    QPointer<CommandMenu> submenu;
    QPointer<QAction> chosen;
    const auto settled = [&shownFor] {
        if (!shownFor.isValid())
            shownFor.start();
        return shownFor.elapsed() >= 300; // painted, for the eye and the photograph
    };
    const auto clickOn = [](QMenu *menu, QAction *action) {
        const QPoint target = menu->mapToGlobal(menu->actionGeometry(action).center());
        return XSession::click(target.x(), target.y());
    };
    const auto fail = [&](const QString &why) {
        failure = why;
        step = Done;
        if (QWidget *open = QApplication::activePopupWidget())
            open->close();
    };

    // The menus run their own event loops; this timer works inside them.
    QTimer inspector;
    connect(&inspector, &QTimer::timeout, this, [&] {
        QWidget *popup = QApplication::activePopupWidget();
        if (step == List) {
            auto *menu = qobject_cast<ObjectsMenu *>(popup);
            if (!isExposed(menu) || !settled())
                return;
            list = menu;
            QAction *entry = nullptr;
            for (QAction *action : menu->actions()) {
                const QString text = shownText(action);
                visit->list << text;
                if (action->menu() && (text == object || text.startsWith(object + QLatin1Char(' '))))
                    entry = action;
            }
            shownFor.invalidate();
            if (!entry)
                return fail(QStringLiteral("no entry with a submenu for ") + object);
            step = Submenu;
            if (!clickOn(menu, entry))
                fail(QStringLiteral("the click on the entry failed"));
        } else if (step == Submenu) {
            submenu = qobject_cast<CommandMenu *>(popup);
            if (!isExposed(submenu) || !settled())
                return;
            visit->submenu = entriesOf(submenu);
            for (QAction *action : submenu->actions())
                if (action->text() == command)
                    chosen = action;
            QString error;
            const QRect both = list ? list->frameGeometry().united(submenu->frameGeometry()) : submenu->frameGeometry();
            if (!picture.isEmpty() && !XSession::screenshot(both, artifact(picture), &error))
                return fail(error);
            if (!chosen)
                return fail(QStringLiteral("no ") + command + QStringLiteral(" in the submenu"));
            QAction *page = submenu->pageAction();
            shownFor.invalidate();
            if (!page->isEnabled() && command != page->text()) {
                step = AfterGreyedClick;
                if (!clickOn(submenu, page))
                    fail(QStringLiteral("the click on the greyed entry failed"));
                return;
            }
            step = Done;
            if (!clickOn(submenu, chosen))
                fail(QStringLiteral("the click on ") + command + QStringLiteral(" failed"));
        } else if (step == AfterGreyedClick) {
            if (!settled())
                return;
            if (popup != submenu || !isExposed(submenu))
                return fail(QStringLiteral("a click on the greyed Open page closed the submenu"));
            step = Done;
            if (!clickOn(submenu, chosen))
                fail(QStringLiteral("the click on ") + command + QStringLiteral(" failed"));
        }
    });
    inspector.start(50);

    const QPoint icon = agent.systemTrayIcon().geometry().center();
    QVERIFY(XSession::click(icon.x(), icon.y(), 1));
    QTRY_VERIFY_WITH_TIMEOUT(step == Done, 20000);
    inspector.stop();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

// Once the popup menu that `open` brings up is painted, its entries are read
// and it is handed to `use`, which clicks in it or closes it (false: it
// could not).
void tst_IcingaTray::readMenu(const std::function<bool()> &open, const std::function<bool(QMenu *)> &use,
                              QStringList *entries)
{
    bool done = false;
    QString failure;
    QElapsedTimer shownFor;
    QTimer inspector;
    connect(&inspector, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!isExposed(menu))
            return;
        if (!shownFor.isValid())
            shownFor.start();
        if (shownFor.elapsed() < 300)
            return;
        inspector.stop();
        *entries = entriesOf(menu);
        done = true;
        if (!use(menu)) {
            failure = QStringLiteral("could not act in the menu: ") + entries->join(QLatin1String(", "));
            menu->close();
        }
    });
    inspector.start(50);
    QVERIFY(open());
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

// A right click on the tray icon; "Problems..." is clicked in its menu.
void tst_IcingaTray::openProblemsWindow(Vigitray &agent)
{
    const QPoint icon = agent.systemTrayIcon().geometry().center();
    QStringList entries;
    readMenu([icon] { return XSession::click(icon.x(), icon.y(), 3); },
             [](QMenu *menu) {
                 QAction *first = menu->actions().first();
                 const QPoint target = menu->mapToGlobal(menu->actionGeometry(first).center());
                 return first->text() == QLatin1String("Problems...") && XSession::click(target.x(), target.y());
             },
             &entries);
    QVERIFY(agent.problemsWindow());
    QTRY_VERIFY(isExposed(agent.problemsWindow()));
}

double tst_IcingaTray::attribute(const QString &host, const QString &service, const char *name) const
{
    return icinga.attribute(host, service, QString::fromLatin1(name)).toDouble();
}

void tst_IcingaTray::withoutIcingaWeb()
{
    writeSettings(QString());
    ModalAnswerer answerer;
    BalloonWatcher balloons;
    Vigitray agent;
    startAndWaitForProblems(agent);
    const ServerSession *session = agent.serverSessions().first();

    // The tool tip counts them, the handled one among them.
    QTRY_VERIFY2_WITH_TIMEOUT(agent.systemTrayIcon().toolTip().contains(
                                  QLatin1String("Hosts down count: 1\nProblem services: 4 (1 handled)")),
                              qPrintable(agent.systemTrayIcon().toolTip()), generousMs);

    // The object list: hosts, then services, with their marks and outputs;
    // in an object's submenu "Open page" is greyed and a click on it does
    // nothing. "Acknowledge..." then opens its dialog.
    SubmenuVisit visit;
    chooseFromSubmenu(agent, QStringLiteral("HTTP:web01"), QStringLiteral("Acknowledge..."), &visit,
                      QStringLiteral("icinga-submenu-without-page.png"));
    QCOMPARE(visit.list,
             (QStringList{"---", "Down hosts: Icinga", "---",
                          QString::fromUtf8("Mail Server \u2014 PING CRITICAL - Packet loss = 100% (since T)"), "---",
                          "Problem services: Icinga", "---",
                          QString::fromUtf8("HTTP:R&D Lab (acknowledged) \u2014 HTTP CRITICAL - 503 (since T)"),
                          QString::fromUtf8("HTTP:web01 \u2014 HTTP CRITICAL - Socket timeout (since T)"),
                          QString::fromUtf8("IMAP:Mail Server \u2014 IMAP CRITICAL - refused (since T, soft state, "
                                            "attempt 1 of 3)"),
                          QString::fromUtf8("MySQL:DB-Primary \u2014 MySQL WARNING - slow queries (since T)")}));
    QCOMPARE(visit.submenu, (QStringList{"Open page [greyed]", "Acknowledge...", "Schedule downtime...",
                                         "Recheck now"}));
    QVERIFY(browser.urls.isEmpty());

    AcknowledgeDialog *acknowledge = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((acknowledge = visibleTopLevel<AcknowledgeDialog>()) && isExposed(acknowledge), 10000);
    QTest::keyClicks(acknowledge->form().edComment, QStringLiteral("Restarting the web server"));
    QTest::keyClick(acknowledge->form().edComment, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(attribute(IcingaSandbox::hostWeb01, QStringLiteral("HTTP"), "acknowledgement") > 0,
                             generousMs);
    QTRY_COMPARE_WITH_TIMEOUT(balloons.naming({QStringLiteral("HTTP"), QStringLiteral("web01")}).kind,
                              QStringLiteral("information"), generousMs);

    // A downtime for the host, from its own submenu.
    visit = {};
    chooseFromSubmenu(agent, IcingaSandbox::hostMailServer, QStringLiteral("Schedule downtime..."), &visit);
    QCOMPARE(visit.submenu.first(), QStringLiteral("Open page [greyed]"));
    DowntimeDialog *downtime = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((downtime = visibleTopLevel<DowntimeDialog>()) && isExposed(downtime), 10000);
    downtime->form().sbHours->setValue(1);
    downtime->form().sbMinutes->setValue(30);
    QTest::keyClicks(downtime->form().edComment, QStringLiteral("Moving racks"));
    QTest::keyClick(downtime->form().edComment, Qt::Key_Enter);
    QTRY_VERIFY_WITH_TIMEOUT(attribute(IcingaSandbox::hostMailServer, QString(), "downtime_depth") > 0, generousMs);
    QTRY_COMPARE_WITH_TIMEOUT(balloons.naming({IcingaSandbox::hostMailServer}).kind, QStringLiteral("information"),
                              generousMs);

    // A recheck: Icinga runs the check at once.
    const double lastCheck = attribute(IcingaSandbox::hostDbPrimary, QStringLiteral("MySQL"), "last_check");
    const double nextCheck = attribute(IcingaSandbox::hostDbPrimary, QStringLiteral("MySQL"), "next_check");
    QVERIFY(lastCheck > 0);
    visit = {};
    chooseFromSubmenu(agent, QStringLiteral("MySQL:DB-Primary"), QStringLiteral("Recheck now"), &visit);
    QTRY_VERIFY_WITH_TIMEOUT(attribute(IcingaSandbox::hostDbPrimary, QStringLiteral("MySQL"), "last_check") > lastCheck,
                             generousMs);
    QVERIFY(attribute(IcingaSandbox::hostDbPrimary, QStringLiteral("MySQL"), "next_check") != nextCheck);
    QTRY_COMPARE_WITH_TIMEOUT(balloons.naming({QStringLiteral("MySQL"), IcingaSandbox::hostDbPrimary}).kind,
                              QStringLiteral("information"), generousMs);
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.texts().join(QLatin1Char('\n'))));

    // The program follows: the marks in its records and in the tool tip.
    QTRY_VERIFY2_WITH_TIMEOUT(agent.systemTrayIcon().toolTip().contains(
                                  QLatin1String("Hosts down count: 1 (1 handled)\nProblem services: 4 (2 handled)")),
                              qPrintable(agent.systemTrayIcon().toolTip()), generousMs);
    QCOMPARE(session->problemServices().size(), 4);

    // The problems window, from the tray menu: every problem with its marks,
    // soft or hard and its output; the worst first, the handled ones last.
    openProblemsWindow(agent);
    ProblemsWindow *window = agent.problemsWindow();
    const QAbstractItemModel *table = window->view()->model();
    const QStringList expected{"DB-Primary|MySQL|WARNING||1/1|MySQL WARNING - slow queries",
                               "Mail Server|IMAP|CRITICAL||1/3 (soft)|IMAP CRITICAL - refused",
                               "Mail Server||HOSTDOWN|in downtime|1/1|PING CRITICAL - Packet loss = 100%",
                               "R&D Lab|HTTP|CRITICAL|acknowledged|1/1|HTTP CRITICAL - 503",
                               "web01|HTTP|CRITICAL|acknowledged|1/1|HTTP CRITICAL - Socket timeout"};
    const auto sortedRows = [table] {
        QStringList rows = shownRows(table);
        rows.sort();
        return rows;
    };
    QTRY_COMPARE_WITH_TIMEOUT(sortedRows(), expected, generousMs);
    const QStringList rows = shownRows(table);
    QVERIFY2(rows.first().startsWith(QLatin1String("Mail Server|IMAP|CRITICAL||")), qPrintable(rows.join('\n')));
    QVERIFY2(rows.last().contains(QLatin1String("|acknowledged|")), qPrintable(rows.join('\n')));
    QString error;
    QVERIFY2(XSession::screenshot(window->frameGeometry(), artifact(QStringLiteral("icinga-problems-window.png")), &error),
             qPrintable(error));

    // A right click on a row: its context menu greys "Open page" as well.
    QTableView *view = window->view();
    const QPoint row = view->viewport()->mapToGlobal(view->visualRect(table->index(0, ProblemsModel::HostColumn)).center());
    QStringList entries;
    readMenu([row] { return XSession::click(row.x(), row.y(), 3); },
             [](QMenu *menu) {
                 menu->close();
                 return true;
             },
             &entries);
    QCOMPARE(entries, (QStringList{"Open page [greyed]", "---", "Acknowledge...", "Schedule downtime...", "Recheck now"}));
    QVERIFY(browser.urls.isEmpty());
    window->close();
}

void tst_IcingaTray::withIcingaWeb()
{
    writeSettings(icingaWeb);
    ModalAnswerer answerer;
    BalloonWatcher balloons;
    Vigitray agent;
    startAndWaitForProblems(agent);

    // "Open page" opens the object's page in Icinga Web.
    SubmenuVisit visit;
    chooseFromSubmenu(agent, QStringLiteral("HTTP:R&D Lab"), QStringLiteral("Open page"), &visit,
                      QStringLiteral("icinga-submenu-with-page.png"));
    QCOMPARE(visit.submenu, (QStringList{"Open page", "Acknowledge...", "Schedule downtime...", "Recheck now"}));
    QTRY_COMPARE_WITH_TIMEOUT(browser.urls.size(), 1, 10000);
    QCOMPARE(browser.urls.first(), QUrl(icingaWeb + QStringLiteral("/monitoring/service/show?host=R%26D%20Lab&service=HTTP")));

    visit = {};
    chooseFromSubmenu(agent, IcingaSandbox::hostMailServer, QStringLiteral("Open page"), &visit);
    QTRY_COMPARE_WITH_TIMEOUT(browser.urls.size(), 2, 10000);
    QCOMPARE(browser.urls.last(), QUrl(icingaWeb + QStringLiteral("/monitoring/host/show?host=Mail%20Server")));

    // A command Icinga refuses (acknowledged already) is a warning that names
    // the object and quotes Icinga.
    visit = {};
    chooseFromSubmenu(agent, QStringLiteral("HTTP:R&D Lab"), QStringLiteral("Acknowledge..."), &visit);
    AcknowledgeDialog *acknowledge = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((acknowledge = visibleTopLevel<AcknowledgeDialog>()) && isExposed(acknowledge), 10000);
    QTest::keyClicks(acknowledge->form().edComment, QStringLiteral("Mine too"));
    QTest::keyClick(acknowledge->form().edComment, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.boxes().size(), 1, generousMs);
    const ModalAnswerer::Box box = answerer.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    for (const char *word : {"R&D Lab", "HTTP", "already acknowledged"})
        QVERIFY2(box.text.contains(QLatin1String(word)), qPrintable(box.text));
    QCOMPARE(balloons.naming({QStringLiteral("R&D Lab")}).kind, QString());
    QCOMPARE(browser.urls.size(), 2);
}

VIGITRAY_DESKTOP_TEST_MAIN(tst_IcingaTray)
#include "tst_IcingaTray.moc"
