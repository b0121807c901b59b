// The alerts as the main object raises them, offscreen: popup windows, tray
// messages, flashing, sounds (played into a private PulseAudio null sink),
// information and fatal-error messages, the object menus and the links they
// open.
#include "CommandMenu.h"
#include "AlertTexts.h"
#include "FakeHttpServer.h"
#include "StatusPages.h"
#include "InformationWindow.h"
#include "KeyringSandbox.h"
#include "ModalAnswerer.h"
#include "ObjectsMenu.h"
#include "PlaybackLog.h"
#include "PulseSandbox.h"
#include "ServerSession.h"
#include "OverflowWindow.h"
#include "ProblemSource.h"
#include "ProblemsWindow.h"
#include "SummaryWindow.h"
#include "TestMain.h"
#include "UrlRecorder.h"
#include "TrayAlerts.h"
#include "Vigitray.h"

#include <QAction>
#include <QCheckBox>
#include <QHash>
#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QTextBlock>
#include <QTextDocument>

// Drives the alert code from outside and reads back what a user would meet: windows, tray texts,
// icon paths, played sounds and opened URLs. A test either builds one popup directly, or writes a
// settings file, constructs the Vigitray object from it and emits the signals of its sessions or
// tray icon by hand. The settings must be written before that object is constructed, because its
// profiles come from them. Menus run their own event loop inside the call that opens them, so a
// timer-driven inspector reads and closes them from within. URLs end in a recorder shared by the
// tests and emptied before each one; windows left open are closed after each one.
Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)

namespace {

// Compared letter for letter with the end of the fatal-error box, spelling and line breaks
// included, so a change to the dialog's wording has to be made here as well.
const QString problemSuffix = QStringLiteral(
    "\n\"Yes\" - terminate programm's execution.\n\"No\" - continue programm's execution without changing "
    "configuration.\n\"Cancel\" - open settings.");
// The tray icon at rest has two forms: this one is expected after flashing while a session is
// active, the problem icon when no profile is running.
const QString normalIcon = QStringLiteral(":/icons/icon16x16.png");
const QString problemIcon = QStringLiteral(":/icons/icon16x16-problem.png");
// Flashing alternates between two icons. The first of a pair is set as soon as flashing starts, so
// a test can read it right after the signal without waiting for a timer.
const QString down1 = QStringLiteral(":/icons/icon16x16-host-down-1.png");
const QString down2 = QStringLiteral(":/icons/icon16x16-host-down-2.png");
const QString up1 = QStringLiteral(":/icons/icon16x16-host-up-1.png");
const QString up2 = QStringLiteral(":/icons/icon16x16-host-up-2.png");

// One entry of the server list. The defaults describe an enabled profile polling a port with
// nothing behind it. Tests that only emit signals by hand mostly pass false for enabled, so no
// poll of their own mixes with the test's news.
struct Profile
{
    QString name;
    bool enabled = true;
    quint16 port = 9;
    // Written after the fixed keys of the profile, so an entry here replaces a default:
    // fatalErrorBox() passes RequestPeriod 1 and gets that in place of 600.
    QVariantMap options;
};

// A settings file with these profiles; enabled ones poll their port (a
// closed one unless a test serves it) every ten minutes unless told otherwise.
void writeSettings(const QList<Profile> &profiles, const QVariantMap &common = {})
{
    // The Vigitray object constructed next finds its profiles under these names. The local object
    // also writes its pending changes out when the function returns, so the file is complete by
    // then.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morrowick"), QStringLiteral("Vigitray"));
    // Without this a key set by an earlier test, such as a raised GroupAnnouncementsAbove, would
    // stay in the file and change the outcome of the next one.
    s.clear();
    s.beginGroup(QStringLiteral("CommonSettings"));
    s.setValue(QStringLiteral("AvoidOverlappingMessages"), true);
    // The tests compare English texts, so no translation may be loaded.
    s.setValue(QStringLiteral("DisableLocalization"), true);
    s.setValue(QStringLiteral("DisableAutoUpdate"), true);
    s.setValue(QStringLiteral("NumMenuOnLMK"), 0);
    // Runs after the defaults above so that a test can override them; cascadeStaysOnTheScreen()
    // turns AvoidOverlappingMessages off this way.
    for (auto it = common.begin(); it != common.end(); ++it)
        s.setValue(it.key(), it.value());
    s.endGroup();
    s.beginWriteArray(QStringLiteral("NagiosServers"), int(profiles.size()));
    for (int i = 0; i < profiles.size(); ++i) {
        const Profile &p = profiles.at(i);
        s.setArrayIndex(i);
        s.setValue(QStringLiteral("ProfileName"), p.name);
        s.setValue(QStringLiteral("ProfileEnabled"), p.enabled);
        s.setValue(QStringLiteral("ServerAddress"), QStringLiteral("127.0.0.1"));
        s.setValue(QStringLiteral("HTTPPort"), QString::number(p.port));
        s.setValue(QStringLiteral("RequestPeriod"), 600);
        for (auto it = p.options.begin(); it != p.options.end(); ++it)
            s.setValue(it.key(), it.value());
    }
    s.endArray();
}

// Type 0 is a host and 1 a service; state 0 is a problem and 1 a recovery. A recovery still
// carries the status text of the problem that ended: state 1 with "HOSTDOWN" is shown as "Host
// UP". The link has the same form for hosts and services, since the tests only check that it comes
// through unchanged.
NagiosObjectInfo record(int type, int state, const QString &name, const QString &status)
{
    NagiosObjectInfo info;
    info.objectType = type;
    info.objectState = state;
    info.objectName = name;
    info.objectStatus = status;
    info.objectLink = QStringLiteral("http://127.0.0.1:8080/nagios/cgi-bin/extinfo.cgi?type=1&host=") + name;
    return info;
}

// For popups built without a main object. The profile name "Lab" is what a chosen command must
// report back, and the time counts in minutes, which setMinuteForTests() can shorten.
ServerConfig popupConfig(bool autoClose = false, int minutes = 10, bool stayOnTop = true)
{
    ServerConfig config;
    config.ProfileName = QStringLiteral("Lab");
    config.AutoClose = autoClose;
    config.AutoCloseTime = minutes;
    config.PopupsStayOnTop = stayOnTop;
    return config;
}

// Collects the visible top-level windows of one class. Guarded pointers are returned because these
// windows delete themselves on closing, and a test can then watch the pointer turn null. Qt
// promises no order for top-level widgets, so callers that care about placement must sort the
// result.
template<typename Window>
QList<QPointer<Window>> openWindows()
{
    QList<QPointer<Window>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<Window *>(widget); window && window->isVisible())
            windows << window;
    return windows;
}

QList<QPointer<InformationWindow>> openPopups()
{
    return openWindows<InformationWindow>();
}

QList<QPointer<SummaryWindow>> openSummaries()
{
    return openWindows<SummaryWindow>();
}

// `hostsDown` hosts down, `services` services critical, `recoveries` hosts up.
QList<NagiosObjectInfo> burst(int hostsDown, int services, int recoveries)
{
    // The order is fixed: hosts down, then services, then recoveries. Tray messages list changes
    // in the order given, which burstsMakeOneSummary() checks line by line. Recoveries are hosts
    // only, so burst(4, 6, 1) makes eleven changes and the summary "4 hosts down, 6 service
    // problems, 1 host up".
    QList<NagiosObjectInfo> news;
    for (int i = 0; i < hostsDown; ++i)
        news << record(0, 0, QStringLiteral("host%1").arg(i), QStringLiteral("HOSTDOWN"));
    for (int i = 0; i < services; ++i)
        news << record(1, 0, QStringLiteral("HTTP:web%1").arg(i), QStringLiteral("CRITICAL"));
    for (int i = 0; i < recoveries; ++i)
        news << record(0, 1, QStringLiteral("db%1").arg(i), QStringLiteral("HOSTDOWN"));
    return news;
}

// Service warnings with the plugin's output and since when: taller popups.
QList<NagiosObjectInfo> diskWarnings(int count)
{
    QList<NagiosObjectInfo> news;
    for (int i = 0; i < count; ++i) {
        NagiosObjectInfo info = record(1, 0, QStringLiteral("Disk:db%1").arg(i), QStringLiteral("WARNING"));
        info.pluginOutput = QStringLiteral("DISK WARNING - free space: / 812 MB (9% inode=71%)");
        // One hour ago in milliseconds, 3600 * 1000, so the popup has a duration to show beside
        // the output.
        info.lastStateChange = QDateTime::currentMSecsSinceEpoch() - 3600 * 1000;
        news << info;
    }
    return news;
}

// True for an empty list as well, so callers check the number of popups before they rely on it.
bool allGone(const QList<QPointer<InformationWindow>> &popups)
{
    return std::all_of(popups.begin(), popups.end(), [](const auto &p) { return p.isNull(); });
}

QStringList linksOf(const QLabel *label)
{
    // The text is parsed as rich text instead of searched, so only what a label would really offer
    // as a link counts, with its escapes resolved. An anchor that falls into several fragments, or
    // an address used twice, is returned once.
    QTextDocument document;
    document.setHtml(label->text());
    QStringList hrefs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                hrefs << it.fragment().charFormat().anchorHref();
    hrefs.removeDuplicates();
    return hrefs;
}

// Texts of the entries of an object menu ("---" for separators).
QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
    return texts;
}

} // namespace

// Runs `inspect` on the object menu once it is open (inside the menu's own
// event loop), then closes it.
class MenuInspector : public QObject
{
    Q_OBJECT

public:
    // Called at most once for each arm(), while the menu is still open and the call that opened it
    // has not returned. It may be empty: the menu is then only noticed and closed.
    std::function<void(ObjectsMenu *)> inspect;
    bool seen = false;

    void arm()
    {
        // Cleared here so that one inspector can be armed again for another menu.
        seen = false;
        timer.setInterval(10);
        // The unique connection keeps a second arm() from connecting the timer twice, which would
        // run poll() twice per tick.
        connect(&timer, &QTimer::timeout, this, &MenuInspector::poll, Qt::UniqueConnection);
        // Must be started before the menu opens: opening blocks the test function, and from then
        // on only timers and other events run.
        timer.start();
    }
    // Needed where no menu is expected. Nothing else stops the timer then, and a menu opened later
    // would be inspected and closed by surprise.
    void disarm() { timer.stop(); }

private:
    void poll()
    {
        // Null when no popup is open and also when the open popup is of another class; in both
        // cases the timer goes on and tries again ten milliseconds later.
        auto *menu = qobject_cast<ObjectsMenu *>(QApplication::activePopupWidget());
        if (!menu || seen)
            return;
        // Set, and the timer stopped, before the callback runs. The callback may trigger actions,
        // and a tick handled inside an event loop started by them must not inspect the same menu
        // again.
        seen = true;
        timer.stop();
        if (inspect)
            inspect(menu);
        // Ends the menu's event loop, so that the call that opened it returns. Without this the
        // test would hang there.
        menu->close();
    }

    QTimer timer;
};

class tst_Alerts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // QtTest calls init() and cleanup() around each data row, not only around each test function,
    // so rows of one test do not see each other's windows or URLs.
    void init();
    void cleanup();

    void popupShowsTheChange_data();
    void popupShowsTheChange();
    void popupEscapesTheServersWords();
    void popupFlagsFollowStayOnTop_data();
    void popupFlagsFollowStayOnTop();
    void popupAutoCloseTime();
    void popupClosesAutomaticallyUnlessUnticked();
    void popupOkButtonClosesAndDeletes();
    void popupOffersCommandsForProblemsOnly();
    void popupNamesItsProfile_data();
    void popupNamesItsProfile();

    void alertsWithPopups();
    void popupsWithOutputDoNotOverlap();
    void changesWithoutRoomGoIntoOneWindow();
    void cascadeStaysOnTheScreen();
    void alertsWithTrayMessages_data();
    void alertsWithTrayMessages();
    void alertOptions();
    void burstsMakeOneSummary_data();
    void burstsMakeOneSummary();
    void onePollMakesOneSummary_data();
    void onePollMakesOneSummary();
    void summaryClickOpensTheProfilesList_data();
    void summaryClickOpensTheProfilesList();
    void callWithoutSenderDoesNothing();
    void flashingSequence();
    void flashingEndsByItself();
    void informationMessages_data();
    void informationMessages();
    void fatalErrorBox_data();
    void fatalErrorBox();

    void trayClickOpensMenu_data();
    void trayClickOpensMenu();
    void menuOpensAtTheCursorInsideTheScreen();
    void menuEntriesOpenPages();
    void menuWithoutProfilesOpensConfiguration();
    void objectEntriesOpenCommandSubmenus();
    void openPageGreyedWithoutAddress_data();
    void openPageGreyedWithoutAddress();

private:
    // Started once for the whole run; the playback tests depend on it for a sound device, so a
    // machine without one gives the same results.
    PulseSandbox pulse;
    // Registered by pointer as the handler for URL schemes, so a page opened by the program
    // arrives in its list and no browser starts.
    UrlRecorder browser;
};

void tst_Alerts::initTestCase()
{
    KeyringSandbox::useDeadBus();
    QString error;
    // A failure here fails initTestCase(), and QtTest then runs none of the test functions.
    QVERIFY2(pulse.start(&error), qPrintable(error));
    // Schemes the program must refuse are caught too. Should a check let a javascript or file link
    // through, it appears in the recorder and fails a test instead of reaching the desktop.
    for (const char *scheme : {"http", "https", "javascript", "file", "ftp"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &browser, "open");
    // Placement expectations below are for the offscreen screen.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 800));
}

void tst_Alerts::cleanupTestCase()
{
    // Must name the same schemes as initTestCase(); one left out would stay registered to an
    // object that is about to be destroyed.
    for (const char *scheme : {"http", "https", "javascript", "file", "ftp"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void tst_Alerts::init()
{
    browser.urls.clear();
    // The length of a minute is shared by all popups and outlives a test, so it is put back to
    // 60000 ms after popupClosesAutomaticallyUnlessUnticked() has shortened it.
    InformationWindow::setMinuteForTests(60000);
}

void tst_Alerts::cleanup()
{
    // The loop walks a list made beforehand, so closing a window does not disturb it.
    for (const auto &popup : openPopups())
        popup->close();
    for (const auto &summary : openSummaries())
        summary->close();
    for (const auto &overflow : openWindows<OverflowWindow>())
        overflow->close();
    // Deferred deletions are not carried out by a plain pass over posted events outside the event
    // loop; they have to be asked for by type. This way closed windows are gone before the next
    // test counts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(openPopups().isEmpty() && openSummaries().isEmpty());
    // The counters are shared by all main objects of the process. The test's own Vigitray was a
    // local and is destroyed by now, so any other value would leak into the next test, for
    // instance by changing which icon is shown at rest.
    QCOMPARE(ServerSession::activeSessionsCount, 0);
    QCOMPARE(ServerSession::failedSessionsCount, 0);
}

void tst_Alerts::popupShowsTheChange_data()
{
    QTest::addColumn<NagiosObjectInfo>("info");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QString>("nameLabel");
    QTest::addColumn<QString>("status");

    // The two colours a window can have: red for a problem, green for a recovery.
    // burstsMakeOneSummary() expects the same pair from the summary window.
    const QColor red(Qt::red);
    const QColor limeGreen(50, 205, 50);
    QTest::newRow("host down") << record(0, 0, QStringLiteral("web01"), QStringLiteral("HOSTDOWN")) << red
                               << QStringLiteral(" Hostname:") << QStringLiteral("HOSTDOWN");
    // The state decides, not the text: the record still says "HOSTDOWN", yet the popup must be
    // green and read "Host UP".
    QTest::newRow("host up") << record(0, 1, QStringLiteral("web01"), QStringLiteral("HOSTDOWN")) << limeGreen
                             << QStringLiteral(" Hostname:") << QStringLiteral("Host UP");
    QTest::newRow("service critical") << record(1, 0, QStringLiteral("HTTP:web01"), QStringLiteral("CRITICAL"))
                                      << red << QStringLiteral(" Name of service:") << QStringLiteral("CRITICAL");
    QTest::newRow("service up") << record(1, 1, QStringLiteral("HTTP:web01"), QStringLiteral("CRITICAL"))
                                << limeGreen << QStringLiteral(" Name of service:") << QStringLiteral("Service UP");
}

void tst_Alerts::popupShowsTheChange()
{
    QFETCH(NagiosObjectInfo, info);
    QFETCH(QColor, background);
    QFETCH(QString, nameLabel);
    QFETCH(QString, status);

    // The popup shows whole seconds. One made at 12:00:05.7 reads 12:00:05, which lies before the
    // moment taken here; going back a second to 12:00:04.7 keeps the comparison true.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // Created without a parent and never deleted here: the popup deletes itself when it is closed,
    // and cleanup() closes it.
    auto *popup = new InformationWindow(nullptr, info, popupConfig(), QPoint(130, 145));
    QVERIFY(popup->isVisible());
    QVERIFY(popup->isWindow());
    QCOMPARE(popup->windowTitle(), QStringLiteral("Vigitray: change of status"));
    // The position is the frame's corner (the offscreen platform draws a frame of 2 pixels).
    QCOMPARE(popup->frameGeometry().topLeft(), QPoint(130, 145));
    // Equal minimum and maximum fix the size. With the two-pixel frame on both sides a plain popup
    // takes 284 x 125 pixels, the figure behind the placement tests below.
    QCOMPARE(popup->size(), QSize(280, 121));
    QCOMPARE(popup->minimumSize(), QSize(280, 121));
    QCOMPARE(popup->maximumSize(), QSize(280, 121));

    QCOMPARE(popup->form().lbObjectName->text(), nameLabel);
    QCOMPARE(popup->form().lbStatus->text(), status);
    // The address is escaped inside the attribute, so its "&" is written as an entity. linksOf()
    // parses the label afterwards and must get the plain address back.
    QCOMPARE(popup->form().lbHostLink->text(),
             QStringLiteral("<a href=\"%1\">%2</a>").arg(info.objectLink.toHtmlEscaped(), info.objectName));
    QCOMPARE(linksOf(popup->form().lbHostLink), QStringList{info.objectLink});
    QVERIFY(popup->form().lbHostLink->openExternalLinks());
    // Also accepts that nothing has the focus, because the window need not have been activated on
    // the offscreen platform.
    QVERIFY(popup->form().lbHostLink->hasFocus() || QApplication::focusWidget() == nullptr);
    const QDateTime shown =
        QDateTime::fromString(popup->form().lbEventTime->text(), QStringLiteral("hh:mm:ss dd.MM.yyyy"));
    QVERIFY2(shown.isValid(), qPrintable(popup->form().lbEventTime->text()));
    QVERIFY(shown >= before && shown <= QDateTime::currentDateTime().addSecs(1));

    // The colour as painted: the window's margin around the labels.
    const QImage image = popup->grab().toImage();
    QCOMPARE(image.pixelColor(1, 1), background);
    // A second point, halfway down the right edge, shows that the colour fills the window and not
    // only its corner.
    QCOMPARE(image.pixelColor(image.width() - 2, image.height() / 2), background);
    QVERIFY(!popup->form().cbAutoClose->isEnabled());
    QVERIFY(!popup->form().cbAutoClose->isChecked());
}

// Name and status come from the server's page: they are shown as text,
// whatever markup they hold, and only an http(s) link is a link.
void tst_Alerts::popupEscapesTheServersWords()
{
    NagiosObjectInfo info = record(0, 0, QStringLiteral("<img src=x onerror=y>web & co"),
                                   QStringLiteral("<b>DOWN</b>"));
    info.objectLink = QStringLiteral("javascript:alert(1)");
    auto *popup = new InformationWindow(nullptr, info, popupConfig(), QPoint(100, 100));

    // Parsing the label must give back the name exactly as it was sent. Unescaped, the img tag
    // would be taken as an element and vanish from the plain text.
    QTextDocument document;
    document.setHtml(popup->form().lbHostLink->text());
    QCOMPARE(document.toPlainText(), info.objectName);
    QVERIFY(linksOf(popup->form().lbHostLink).isEmpty());
    // The status takes another way than the name: the label is switched to plain text, so its
    // text() holds the raw characters and nothing needs escaping.
    QCOMPARE(popup->form().lbStatus->textFormat(), Qt::PlainText);
    QCOMPARE(popup->form().lbStatus->text(), QStringLiteral("<b>DOWN</b>"));

    // The quotation mark would end the href attribute and the rest would start a second link if
    // the address went in unescaped. One link, equal to the whole odd address, shows that it
    // stayed inside the attribute.
    info.objectLink = QStringLiteral("http://127.0.0.1/x?a=\"><a href=\"javascript:alert(1)\">");
    auto *second = new InformationWindow(nullptr, info, popupConfig(), QPoint(100, 100));
    QCOMPARE(linksOf(second->form().lbHostLink), QStringList{info.objectLink});
}

void tst_Alerts::popupFlagsFollowStayOnTop_data()
{
    QTest::addColumn<bool>("stayOnTop");
    QTest::newRow("on top") << true;
    QTest::newRow("may be covered") << false;
}

void tst_Alerts::popupFlagsFollowStayOnTop()
{
    QFETCH(bool, stayOnTop);

    auto *popup = new InformationWindow(nullptr, record(0, 0, QStringLiteral("web01"), QStringLiteral("HOSTDOWN")),
                                        popupConfig(false, 10, stayOnTop), QPoint(100, 100));
    const Qt::WindowFlags flags = popup->windowFlags();
    QCOMPARE(bool(flags & Qt::WindowStaysOnTopHint), stayOnTop);
    QVERIFY(flags.testFlags(Qt::SubWindow | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                            | Qt::WindowSystemMenuHint));
    // This hint combines the minimise and maximise bits, so the negated test means that neither is
    // set.
    QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    // The SubWindow flag alone describes a child; the popup counts as a window of its own because
    // it has no parent, which the last check confirms.
    QVERIFY(popup->isWindow());
    QVERIFY(!popup->isModal());
    QVERIFY(!popup->parentWidget());
}

void tst_Alerts::popupAutoCloseTime()
{
    auto *timed = new InformationWindow(nullptr, record(0, 0, QStringLiteral("web01"), QStringLiteral("HOSTDOWN")),
                                        popupConfig(true, 10), QPoint(100, 100));
    QVERIFY(timed->autoCloseTimer().isActive());
    QVERIFY(timed->autoCloseTimer().isSingleShot());
    // Ten minutes at the 60000 ms set in init().
    QCOMPARE(timed->autoCloseTimer().interval(), 600000);
    QVERIFY(timed->form().cbAutoClose->isEnabled());
    QVERIFY(timed->form().cbAutoClose->isChecked());

    auto *untimed = new InformationWindow(nullptr, record(0, 0, QStringLiteral("web01"), QStringLiteral("HOSTDOWN")),
                                          popupConfig(false, 10), QPoint(100, 100));
    // With automatic closing off the timer never starts and the box is greyed as well, so the user
    // cannot switch it on from the popup.
    QVERIFY(!untimed->autoCloseTimer().isActive());
    QVERIFY(!untimed->form().cbAutoClose->isEnabled());
    QVERIFY(!untimed->form().cbAutoClose->isChecked());
}

// Two windows with the same short auto-close time: the first is unticked by
// the user, the second is left alone. When the second has closed itself,
// the first's time has long passed, and it must still be there.
void tst_Alerts::popupClosesAutomaticallyUnlessUnticked()
{
    InformationWindow::setMinuteForTests(150); // AutoCloseTime 2: 300 ms
    QPointer<InformationWindow> unticked = new InformationWindow(
        nullptr, record(0, 0, QStringLiteral("web01"), QStringLiteral("HOSTDOWN")), popupConfig(true, 2), QPoint(100, 100));
    QPointer<InformationWindow> ticked = new InformationWindow(
        nullptr, record(0, 1, QStringLiteral("db01"), QStringLiteral("HOSTDOWN")), popupConfig(true, 2), QPoint(115, 115));
    // Two of the shortened minutes, 2 * 150 ms, as a check that the multiplier really is in force
    // before the test relies on it.
    QCOMPARE(ticked->autoCloseTimer().interval(), 300);

    QCheckBox *box = unticked->form().cbAutoClose;
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    // Unticking works one way: it clears the box, greys it and stops the timer, all within the
    // click.
    QVERIFY(!box->isChecked());
    QVERIFY(!box->isEnabled());
    QVERIFY(!unticked->autoCloseTimer().isActive());
    // Greyed out: a second click cannot switch automatic closing back on.
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QVERIFY(!box->isChecked());
    QVERIFY(!unticked->autoCloseTimer().isActive());

    // The pointer turns null only when the window is deleted, so this waits for more than its
    // being hidden. The limit is generous for a slow machine; normally it takes about 300 ms.
    QTRY_VERIFY_WITH_TIMEOUT(ticked.isNull(), 10000);
    QVERIFY(unticked);
    QVERIFY(unticked->isVisible());
}

void tst_Alerts::popupOkButtonClosesAndDeletes()
{
    QPointer<InformationWindow> popup = new InformationWindow(
        nullptr, record(0, 0, QStringLiteral("web01"), QStringLiteral("HOSTDOWN")), popupConfig(), QPoint(100, 100));
    QCOMPARE(popup->form().closeButton->text(), QStringLiteral("Ok"));
    QTest::mouseClick(popup->form().closeButton, Qt::LeftButton);
    // Retried, because a window that deletes itself on closing goes only when the event loop gets
    // to it.
    QTRY_VERIFY(popup.isNull());
}

// A problem's popup offers the commands for its object, naming its profile and
// record; a recovery's offers none.
void tst_Alerts::popupOffersCommandsForProblemsOnly()
{
    // The spy below keeps signal arguments as variants, and the enumeration has to be known to the
    // meta-type system for that.
    qRegisterMetaType<CommandKind>();
    const NagiosObjectInfo problem = record(1, 0, QStringLiteral("HTTP:web01"), QStringLiteral("CRITICAL"));
    // Lives on the stack and so must not be closed within the test: closing makes a popup delete
    // itself. The default configuration has no automatic closing, so no timer does it either.
    InformationWindow popup(nullptr, problem, popupConfig(), QPoint(100, 100));
    QVERIFY(popup.form().tbActions->isVisible());
    QCOMPARE(popup.form().tbActions->menu(), popup.commandsMenu());
    QStringList texts;
    for (const QAction *action : popup.commandsMenu()->actions())
        texts << action->text();
    QCOMPARE(texts, (QStringList{QStringLiteral("Open page"), QStringLiteral("Acknowledge..."),
                                 QStringLiteral("Schedule downtime..."), QStringLiteral("Recheck now")}));
    QSignalSpy chosen(&popup, &InformationWindow::commandChosen);
    // Index 2 is "Schedule downtime..." in the list compared above, so a new entry placed before
    // it needs this number changed too.
    popup.commandsMenu()->actions().at(2)->trigger();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().at(0).toString(), QStringLiteral("Lab"));
    QCOMPARE(chosen.first().at(1).value<NagiosObjectInfo>().objectLink, problem.objectLink);
    QCOMPARE(chosen.first().at(2).value<CommandKind>(), CommandKind::ScheduleDowntime);
    // With this policy a right click on the popup is reported by a signal, which can open the same
    // commands; the recovery below keeps the default policy.
    QCOMPARE(popup.contextMenuPolicy(), Qt::CustomContextMenu);

    InformationWindow recovery(nullptr, record(1, 1, QStringLiteral("HTTP:web01"), QStringLiteral("CRITICAL")),
                               popupConfig(), QPoint(100, 100));
    // A recovery has no menu at all, not an empty one, so code that uses commandsMenu() has to
    // expect null.
    QVERIFY(!recovery.commandsMenu());
    QVERIFY(recovery.form().tbActions->isHidden());
    QCOMPARE(recovery.contextMenuPolicy(), Qt::DefaultContextMenu);
}

// Three changes in one list: three windows placed one after another, three
// sounds, flashing restarted with the pair of the last one; "Close all
// messages" then closes and deletes every window.
void tst_Alerts::popupNamesItsProfile_data()
{
    // The profiles that run, in order, and the line the popup must carry; an empty line means that
    // there is no label for it.
    QTest::addColumn<QStringList>("running");
    QTest::addColumn<QString>("line");

    QTest::newRow("one profile: no line") << QStringList{"Lab"} << QString();
    QTest::newRow("two profiles") << QStringList{"Lab", "Second"} << QStringLiteral("Profile 'Second' (127.0.0.1:9)");
    QTest::newRow("markup in the name is text") << QStringList{"Lab", "<b>Lab</b> & co"}
                                                << QStringLiteral("Profile '<b>Lab</b> & co' (127.0.0.1:9)");
    QTest::newRow("a long name is cut, whole in the tool tip")
        << QStringList{"Lab", "The second data centre's monitoring, in the cellar of the old building"}
        << QStringLiteral("Profile 'The second data centre's monitoring, in the cellar of the old building' "
                          "(127.0.0.1:9)");
}

// With more than one profile running, the popup's first line names the
// profile and its server; the popup grows by that line. The last profile
// announces.
void tst_Alerts::popupNamesItsProfile()
{
    QFETCH(QStringList, running);
    QFETCH(QString, line);

    QList<Profile> profiles;
    // Profiles are enabled here, unlike in most tests, since the number of active sessions decides
    // whether the popup names its profile.
    for (const QString &name : std::as_const(running))
        profiles.append({name, true, 9, {}});
    writeSettings(profiles);
    Vigitray agent;
    QCOMPARE(ServerSession::activeSessionsCount, running.size());
    emit agent.serverSessions().last()->newDataAvailable({record(0, 0, QStringLiteral("web01"), QStringLiteral("HOSTDOWN"))});
    QTRY_COMPARE(openPopups().size(), 1);
    InformationWindow *popup = openPopups().first();
    // Looked up by object name because the label is created only when it is needed; with one
    // profile the lookup must give null.
    auto *label = popup->findChild<QLabel *>(QStringLiteral("lbProfile"));
    if (line.isEmpty()) {
        QVERIFY(!label);
        QCOMPARE(popup->height(), 121);
        return;
    }
    QVERIFY(label && label->isVisible());
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // The label keeps its natural height, which the sum on the next line depends on.
    QCOMPARE(label->height(), label->sizeHint().height());
    // The popup grows by the label and one gap of the layout. Comparing with the real values keeps
    // the test independent of the font.
    QCOMPARE(popup->height(), 121 + label->height() + popup->layout()->spacing());
    QVERIFY(label->geometry().bottom() < popup->form().lbObjectName->geometry().top());
    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
    // Whether a line fits depends on the font, so the cut is checked only if it happened: the text
    // ends in an ellipsis (U+2026), and without that last character it is the beginning of the
    // full line.
    if (label->text() != line) {
        QVERIFY2(label->text().endsWith(QChar(0x2026)), qPrintable(label->text()));
        QVERIFY(line.startsWith(label->text().chopped(1)));
    }
    // The tool tip is read as rich text, so a name such as "<b>Lab</b> & co" comes back unchanged
    // only if it was escaped there.
    QTextDocument toolTip;
    toolTip.setHtml(label->toolTip());
    QCOMPARE(toolTip.toPlainText(), line);
}

void tst_Alerts::alertsWithPopups()
{
    writeSettings({{QStringLiteral("Lab"), false, 9, {}}});
    Vigitray agent;
    ServerSession *session = agent.serverSessions().first();

    // The logs are attached before the news, so they see the sounds from their start. The flag is
    // false for the problem sound and true for the recovery sound, as in the other sound and
    // flashing calls.
    PlaybackLog problemSound(agent.trayAlerts(), false);
    PlaybackLog recoverySound(agent.trayAlerts(), true);
    // At rest no sound is open: a loaded one keeps an audio stream busy.
    QVERIFY(!agent.trayAlerts().playingSound(false) && !agent.trayAlerts().playingSound(true));

    const QList<NagiosObjectInfo> news{record(0, 0, QStringLiteral("web01"), QStringLiteral("HOSTDOWN")),
                                       record(1, 0, QStringLiteral("HTTP:web01"), QStringLiteral("CRITICAL")),
                                       record(0, 1, QStringLiteral("db01"), QStringLiteral("HOSTDOWN"))};
    // The signal is emitted from outside the session on purpose: the receiving slot asks who sent
    // the news and does nothing when called directly. It runs within the emit, so the popups can
    // be counted on the next line.
    emit session->newDataAvailable(news);

    const QList<QPointer<InformationWindow>> popups = openPopups();
    QCOMPARE(popups.size(), 3);
    // Side by side on the 800 x 800 screen: one below the other from the top-left corner.
    QList<QPoint> corners;
    QStringList statuses;
    for (const auto &popup : popups) {
        corners << popup->frameGeometry().topLeft();
        statuses << popup->form().lbStatus->text();
    }
    // Only the vertical order matters, as all three share the left edge. A popup is 121 pixels
    // high plus 2 * 2 for the frame, which gives the steps of 125.
    std::sort(corners.begin(), corners.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
    QCOMPARE(corners, (QList<QPoint>{{0, 0}, {0, 125}, {0, 250}}));
    statuses.sort();
    QCOMPARE(statuses, (QStringList{QStringLiteral("CRITICAL"), QStringLiteral("HOSTDOWN"), QStringLiteral("Host UP")}));
    // Without grouping each popup starts the flashing anew, so the last change in the list decides
    // the pair. That is the recovery of db01, although two problems came before it.
    QCOMPARE(agent.trayAlerts().trayIconPath(), up1);

    // The problem sound played to its end, once for both problems, and so
    // did the recovery sound; then both were released.
    QCOMPARE(problemSound.sources,
             QList<QUrl>{QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/.Morrowick/Vigitray/HostDown.wav"))});
    QCOMPARE(recoverySound.sources,
             QList<QUrl>{QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/.Morrowick/Vigitray/HostUp.wav"))});
    // The sounds are really played, so the wait has to cover their full length.
    QTRY_VERIFY_WITH_TIMEOUT(problemSound.playedThrough(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(recoverySound.playedThrough(), 15000);
    QTRY_VERIFY(problemSound.allReleased() && recoverySound.allReleased());
    QVERIFY(!agent.trayAlerts().playingSound(false) && !agent.trayAlerts().playingSound(true));
    QVERIFY(agent.trayAlerts().findChildren<QSoundEffect *>().isEmpty());

    // The closing starts from the configuration window's action. The pointers were collected
    // before it, so the check after it covers each of the three windows.
    agent.configurationWindow().form().actionCloseAll->trigger();
    QTRY_VERIFY(allGone(popups));
}

// Popups with the plugin's output are taller than plain ones: each next one
// goes below all of the one before it.
void tst_Alerts::popupsWithOutputDoNotOverlap()
{
    writeSettings({{QStringLiteral("Lab"), false, 9, {}}});
    Vigitray agent;
    ServerSession *session = agent.serverSessions().first();

    emit session->newDataAvailable(diskWarnings(4));

    QList<QPointer<InformationWindow>> popups = openPopups();
    QCOMPARE(popups.size(), 4);
    // Sorted from top to bottom, so that neighbours in the list are neighbours on the screen.
    std::sort(popups.begin(), popups.end(), [](const auto &a, const auto &b) { return a->geometry().y() < b->geometry().y(); });
    QCOMPARE(popups.first()->frameGeometry().topLeft(), QPoint(0, 0));
    for (int i = 0; i < popups.size(); ++i) {
        QVERIFY(popups.at(i)->form().lbPluginOutput->isVisibleTo(popups.at(i)));
        QVERIFY(popups.at(i)->height() > 121);
        // The bottom() of a rectangle is its last row, y + height - 1, so one more is the first
        // free row. The popups must touch without a gap, whatever their height.
        if (i > 0)
            QCOMPARE(popups.at(i)->frameGeometry().y(), popups.at(i - 1)->frameGeometry().bottom() + 1);
        for (int j = 0; j < i; ++j)
            QVERIFY(!popups.at(i)->frameGeometry().intersects(popups.at(j)->frameGeometry()));
    }
    agent.configurationWindow().form().actionCloseAll->trigger();
    QTRY_VERIFY(allGone(popups));
}

// Thirty changes under the raised burst limit on the 800 x 800 screen: as
// many popups as fit, none over another, the rest counted in one window
// that counts on with the next poll and opens the problems window; a freed
// place is taken again.
void tst_Alerts::changesWithoutRoomGoIntoOneWindow()
{
    // Thirty changes are above the default limit of ten and would become one summary; the limit of
    // 100 lets them be announced one by one.
    writeSettings({{QStringLiteral("Lab"), false, 9, {}}}, {{QStringLiteral("GroupAnnouncementsAbove"), 100}});
    Vigitray agent;
    ServerSession *session = agent.serverSessions().first();
    emit session->newDataAvailable(burst(10, 15, 5));

    // Two columns of six, the last place of the second kept for the window.
    QList<QPointer<InformationWindow>> popups = openPopups();
    // A plain popup takes 284 x 125 pixels with its frame. Six fit into a height of 800 (750 used,
    // a seventh would need 875) and two into the width (568, a third would need 852). That makes
    // twelve places, one of them for the overflow window.
    QCOMPARE(popups.size(), 11);
    const QList<QPointer<OverflowWindow>> overflows = openWindows<OverflowWindow>();
    QCOMPARE(overflows.size(), 1);
    OverflowWindow *overflow = overflows.first();
    // 30 changes less the 11 shown as popups.
    QCOMPARE(overflow->summaryText(), QStringLiteral("19 more changes"));
    // At least 14 of the 25 problems are among the 19 changes without a popup, so the window has
    // to count as showing problems.
    QVERIFY(overflow->showsProblems());
    // The overflow window is checked along with the popups: it too must lie on the screen and
    // overlap none of them.
    QList<QRect> rects{overflow->frameGeometry()};
    for (const auto &popup : popups)
        rects << popup->frameGeometry();
    for (int i = 0; i < rects.size(); ++i) {
        QVERIFY(QRect(0, 0, 800, 800).contains(rects.at(i)));
        for (int j = 0; j < i; ++j)
            QVERIFY(!rects.at(i).intersects(rects.at(j)));
    }

    // The same window counts on from 19 to 22, read through the pointer taken before; the place it
    // holds does not become free for a popup.
    emit session->newDataAvailable(burst(0, 0, 3));
    QCOMPARE(overflow->summaryText(), QStringLiteral("22 more changes"));
    QCOMPARE(openPopups().size(), 11);

    // The rectangle is taken before closing, as the popup is gone afterwards. Which popup has
    // index 3 does not matter, since the list has no fixed order.
    const QRect freed = popups.at(3)->frameGeometry();
    popups.at(3)->close();
    // Carries out the deletion now, so the closed popup is gone before the next change looks for a
    // place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    emit session->newDataAvailable(burst(1, 0, 0));
    QCOMPARE(openPopups().size(), 11);
    // The new change found the freed place and got a popup, so it is not counted in the window and
    // the number stays.
    QCOMPARE(overflow->summaryText(), QStringLiteral("22 more changes"));
    bool taken = false;
    for (const auto &popup : openPopups())
        taken = taken || popup->frameGeometry() == freed;
    QVERIFY(taken);

    // The problems window may not have been created yet, so a null pointer counts as not shown.
    QVERIFY(!agent.problemsWindow() || !agent.problemsWindow()->isVisible());
    overflow->problemsButton()->click();
    QVERIFY(agent.problemsWindow() && agent.problemsWindow()->isVisible());
    agent.problemsWindow()->close();

    QPointer<OverflowWindow> watched = overflow;
    agent.configurationWindow().form().actionCloseAll->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(watched.isNull() && openPopups().isEmpty());
}

// Overlapping allowed: a cascade of thirty tall popups never leaves the screen.
void tst_Alerts::cascadeStaysOnTheScreen()
{
    // With overlapping allowed there is room for any number of popups: all thirty must appear, and
    // no overflow window.
    writeSettings({{QStringLiteral("Lab"), false, 9, {}}},
                  {{QStringLiteral("GroupAnnouncementsAbove"), 100}, {QStringLiteral("AvoidOverlappingMessages"), false}});
    Vigitray agent;
    ServerSession *session = agent.serverSessions().first();
    emit session->newDataAvailable(diskWarnings(30));
    const QList<QPointer<InformationWindow>> popups = openPopups();
    QCOMPARE(popups.size(), 30);
    QVERIFY(openWindows<OverflowWindow>().isEmpty());
    for (const auto &popup : popups)
        QVERIFY2(QRect(0, 0, 800, 800).contains(popup->frameGeometry()), qPrintable(popup->form().lbHostLink->text()));
    agent.configurationWindow().form().actionCloseAll->trigger();
}

void tst_Alerts::alertsWithTrayMessages_data()
{
    QTest::addColumn<bool>("openUrl");
    QTest::newRow("click opens the page") << true;
    QTest::newRow("click opens nothing") << false;
}

void tst_Alerts::alertsWithTrayMessages()
{
    QFETCH(bool, openUrl);

    writeSettings({{QStringLiteral("Lab"), false, 9,
                    {{QStringLiteral("UseTrayMessages"), true}, {QStringLiteral("OpenUrlFromTray"), openUrl}}}});
    Vigitray agent;
    ServerSession *session = agent.serverSessions().first();

    const NagiosObjectInfo down = record(0, 0, QStringLiteral("web01"), QStringLiteral("HOSTDOWN"));
    const NagiosObjectInfo up = record(1, 1, QStringLiteral("HTTP:db01"), QStringLiteral("CRITICAL"));
    emit session->newDataAvailable({down});
    // With tray messages on, the same change opens no popup at all; the message takes its place.
    QVERIFY(openPopups().isEmpty());
    QCOMPARE(agent.trayAlerts().lastTrayMessageTitle(), QStringLiteral("Change status of host"));
    QCOMPARE(agent.trayAlerts().lastTrayMessageText(), QStringLiteral("Name: web01\nStatus: HOSTDOWN"));
    QCOMPARE(agent.trayAlerts().trayIconPath(), down1);

    // Each message replaces the one before: a poll's changes go into one,
    // a line each, and a click on it lists the profile's objects.
    emit session->newDataAvailable({down, up});
    QCOMPARE(agent.trayAlerts().lastTrayMessageTitle(), QStringLiteral("2 changes of status"));
    QCOMPARE(agent.trayAlerts().lastTrayMessageText(), QStringLiteral("web01: HOSTDOWN\nHTTP:db01: Service UP"));
    // A message covering several changes flashes as a problem if it holds one, wherever it stands
    // in the list: here the recovery comes last and the red pair still wins. Separate popups go by
    // the last change instead.
    QCOMPARE(agent.trayAlerts().trayIconPath(), down1);
    // Several changes have no single page, so the link is empty and the profile is kept instead,
    // for the list that a click opens.
    QCOMPARE(agent.trayAlerts().trayMessageLink(), QString());
    QCOMPARE(agent.trayAlerts().trayMessageProfile(), QStringLiteral("Lab"));

    // One change alone keeps its link.
    emit session->newDataAvailable({up});
    QCOMPARE(agent.trayAlerts().lastTrayMessageTitle(), QStringLiteral("Change status of service"));
    QCOMPARE(agent.trayAlerts().lastTrayMessageText(), QStringLiteral("Name: HTTP:db01\nStatus: Service UP"));
    QCOMPARE(agent.trayAlerts().trayIconPath(), up1);
    // With OpenUrlFromTray off the link is not even stored, so the click below has nothing to
    // open.
    QCOMPARE(agent.trayAlerts().trayMessageLink(), openUrl ? up.objectLink : QString());

    emit agent.systemTrayIcon().messageClicked();
    QCOMPARE(browser.urls, openUrl ? QList<QUrl>{QUrl(up.objectLink)} : QList<QUrl>{});

    // An information message empties the link: a click on it opens nothing.
    browser.urls.clear();
    emit session->sendInformation(QStringLiteral("Connection with the server is established."),
                                  ServerSession::InfoMessage);
    emit agent.systemTrayIcon().messageClicked();
    QVERIFY(browser.urls.isEmpty());

    // A link that is not a web address is never handed to the desktop.
    NagiosObjectInfo odd = down;
    // The recorder is registered for this scheme too, so an opened link would show up in its list
    // and fail the check.
    odd.objectLink = QStringLiteral("javascript:alert(1)");
    emit session->newDataAvailable({odd});
    emit agent.systemTrayIcon().messageClicked();
    QVERIFY(browser.urls.isEmpty());
}

// Flashing and sound each follow their own option.
void tst_Alerts::alertOptions()
{
    // Two profiles with opposite options under one main object show that flashing and sound are
    // decided by the profile that sent the news, not for the program as a whole.
    writeSettings({{QStringLiteral("Quiet"), false, 9,
                    {{QStringLiteral("FlashesInTray"), false}, {QStringLiteral("DisableSounds"), true}}},
                   {QStringLiteral("Loud"), false, 9, {}}});
    Vigitray agent;
    ServerSession *quiet = agent.serverSessions().at(0);
    ServerSession *loud = agent.serverSessions().at(1);
    PlaybackLog problemSound(agent.trayAlerts(), false);
    PlaybackLog recoverySound(agent.trayAlerts(), true);
    const QString iconBefore = agent.trayAlerts().trayIconPath();

    emit quiet->newDataAvailable({record(0, 0, QStringLiteral("web01"), QStringLiteral("HOSTDOWN"))});
    // The two options silence the flashing and the sound only; the popup must still come.
    QCOMPARE(openPopups().size(), 1);
    QCOMPARE(agent.trayAlerts().trayIconPath(), iconBefore);

    // A recovery from the other profile flashes and plays. By the time its
    // sound has ended, a problem sound started before it would have shown.
    emit loud->newDataAvailable({record(0, 1, QStringLiteral("web01"), QStringLiteral("HOSTDOWN"))});
    QCOMPARE(agent.trayAlerts().trayIconPath(), up1);
    QTRY_VERIFY_WITH_TIMEOUT(recoverySound.playedThrough(), 15000);
    QVERIFY(problemSound.states.isEmpty());
}

void tst_Alerts::burstsMakeOneSummary_data()
{
    QTest::addColumn<bool>("trayMessages");
    QTest::addColumn<QVariant>("groupAbove"); // invalid: not in the file
    QTest::addColumn<QList<NagiosObjectInfo>>("news");
    QTest::addColumn<QString>("summary");     // empty: announced one by one
    QTest::addColumn<bool>("red");

    // The same four cases run once with popups and once with tray messages, as the limit has to
    // work alike for both.
    for (const bool tray : {false, true}) {
        const char *how = tray ? "balloons" : "popups";
        // 4 + 6 makes ten, which equals the default limit and is not above it. The next row adds
        // one recovery, and eleven is the first number that is grouped.
        QTest::addRow("%s: ten at the default limit, one by one", how)
            << tray << QVariant() << burst(4, 6, 0) << QString() << true;
        QTest::addRow("%s: eleven at the default limit, one summary", how)
            << tray << QVariant() << burst(4, 6, 1) << QStringLiteral("4 hosts down, 6 service problems, 1 host up")
            << true;
        // Four changes are above the limit of three, and without a single problem among them the
        // summary is green.
        QTest::addRow("%s: recoveries only are green", how)
            << tray << QVariant(3) << burst(0, 0, 4) << QStringLiteral("4 hosts up") << false;
        // Zero does not mean that one change is already too many: it turns grouping off, so eleven
        // changes are told one by one.
        QTest::addRow("%s: limit 0 never groups", how)
            << tray << QVariant(0) << burst(11, 0, 0) << QString() << true;
    }
}

// More changes in one pass than the general setting allows: one popup or
// balloon with their counts, one sound, one flashing.
void tst_Alerts::burstsMakeOneSummary()
{
    QFETCH(bool, trayMessages);
    QFETCH(QVariant, groupAbove);
    QFETCH(QList<NagiosObjectInfo>, news);
    QFETCH(QString, summary);
    QFETCH(bool, red);

    QVariantMap common;
    // Left out of the file in the rows without a value, so these test the program's own default.
    if (groupAbove.isValid())
        common.insert(QStringLiteral("GroupAnnouncementsAbove"), groupAbove);
    writeSettings({{QStringLiteral("Lab"), false, 9, {{QStringLiteral("UseTrayMessages"), trayMessages}}}}, common);
    Vigitray agent;
    TrayAlerts &alerts = agent.trayAlerts();
    PlaybackLog problemSound(alerts, false);
    PlaybackLog recoverySound(alerts, true);

    emit agent.serverSessions().first()->newDataAvailable(news);

    const bool grouped = !summary.isEmpty();
    if (!trayMessages) {
        QCOMPARE(openPopups().size(), grouped ? 0 : news.size());
        const QList<QPointer<SummaryWindow>> summaries = openSummaries();
        QCOMPARE(summaries.size(), grouped ? 1 : 0);
        if (grouped) {
            SummaryWindow *window = summaries.first();
            QCOMPARE(window->summaryText(), summary);
            QCOMPARE(window->windowTitle(), QStringLiteral("%1 changes of status").arg(news.size()));
            QCOMPARE(window->profileName(), QStringLiteral("Lab"));
            // The colour is read from the painted margin, as for the single popups: one problem
            // among the changes is enough to make the summary red.
            const QImage image = window->grab().toImage();
            QCOMPARE(image.pixelColor(1, 1), red ? QColor(Qt::red) : QColor(50, 205, 50));
        }
    } else {
        QVERIFY(openPopups().isEmpty());
        QVERIFY(openSummaries().isEmpty());
        if (grouped) {
            QCOMPARE(alerts.lastTrayMessageTitle(), QStringLiteral("%1 changes of status").arg(news.size()));
            QCOMPARE(alerts.lastTrayMessageText(), summary);
            QCOMPARE(alerts.trayMessageProfile(), QStringLiteral("Lab"));
            QVERIFY(alerts.trayMessageLink().isEmpty());
        } else {
            // One message names every change, a line each.
            QCOMPARE(alerts.lastTrayMessageTitle(), QStringLiteral("%1 changes of status").arg(news.size()));
            const QStringList lines = alerts.lastTrayMessageText().split(QLatin1Char('\n'));
            QCOMPARE(lines.size(), news.size());
            for (int i = 0; i < news.size(); ++i)
                QVERIFY(lines.at(i).startsWith(news.at(i).objectName + QLatin1String(": ")));
        }
    }
    // One sound of the summary's colour; one by one, a sound of each kind at most.
    if (grouped) {
        // The sum allows one sound in total, and the next line says which: red plays the problem
        // sound even when the burst holds a recovery, as 4 + 6 + 1 does.
        QCOMPARE(problemSound.created + recoverySound.created, 1);
        QCOMPARE(problemSound.created, red ? 1 : 0);
        QCOMPARE(alerts.trayIconPath(), red ? down1 : up1);
    }
    // Waits until the sounds are over before the logs and the main object are destroyed, so that
    // nothing is still playing when the next row starts.
    QTRY_VERIFY_WITH_TIMEOUT(problemSound.allReleased() && recoverySound.allReleased(), 15000);
}

void tst_Alerts::summaryClickOpensTheProfilesList_data()
{
    QTest::addColumn<bool>("trayMessages");
    QTest::addColumn<int>("numMenuOnLmk");
    QTest::addColumn<QStringList>("headers");

    // The headers name "Second" only, although "First" is active too; a list of all profiles would
    // show more entries and fail.
    const QString hosts = QStringLiteral("Down hosts: Second");
    const QString services = QStringLiteral("Problem services: Second");
    // The click follows the left-button setting: 0 lists hosts and services, 1 hosts only, 2
    // services only.
    QTest::newRow("popup, both lists") << false << 0 << QStringList{hosts, services};
    QTest::newRow("popup, services on the left button") << false << 2 << QStringList{services};
    QTest::newRow("balloon, both lists") << true << 0 << QStringList{hosts, services};
    QTest::newRow("balloon, hosts on the left button") << true << 1 << QStringList{hosts};
}

void tst_Alerts::onePollMakesOneSummary_data()
{
    QTest::addColumn<int>("hosts");
    QTest::addColumn<int>("services");
    QTest::addColumn<bool>("servicesFail");
    QTest::addColumn<int>("popups");
    QTest::addColumn<QString>("summary");

    // Each page alone stays under the limit of ten; the poll does not.
    QTest::newRow("six hosts and six services: one summary") << 6 << 6 << false << 0
                                                             << QStringLiteral("6 hosts down, 6 service problems");
    // 4 + 4 makes eight, still within the limit of ten, so eight popups and no summary.
    QTest::newRow("four and four: one by one") << 4 << 4 << false << 8 << QString();
    // The hosts' news waits for the services page; a failed one lets it go.
    QTest::newRow("services page fails: the hosts still told") << 3 << 0 << true << 3 << QString();
}

// A poll's hosts page and services page are announced together.
void tst_Alerts::onePollMakesOneSummary()
{
    QFETCH(int, hosts);
    QFETCH(int, services);
    QFETCH(bool, servicesFail);

    QStringList down;
    for (int i = 0; i < hosts; ++i)
        down << QStringLiteral("host-%1").arg(i);
    QStringList critical;
    for (int i = 0; i < services; ++i)
        critical << QStringLiteral("svc-%1@web01").arg(i);
    FakeHttpServer server;
    QVERIFY(server.listenLocal());
    // The handler refers to the local lists, which therefore have to outlive the server. The main
    // object is declared after the server and is destroyed first, so its polling ends while the
    // server still exists.
    server.setHandler([&](const FakeHttpServer::Request &request) {
        if (isHostsRequest(request))
            return FakeHttpServer::Response::page(hostsPage(down));
        return servicesFail ? FakeHttpServer::Response::page("<html>busy</html>", 503)
                            : FakeHttpServer::Response::page(servicesPage(critical));
    });
    writeSettings({{QStringLiteral("Lab"), true, server.port(), {}}});
    Vigitray agent;
    // A poll asks for two pages, hosts and services, so two requests mean that both have been
    // asked for.
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(), 2, 10000);
    // A request is counted when it reaches the server, before its answer is read and announced.
    // The pause gives that its time, and gives a wrong second announcement the chance to appear.
    QTest::qWait(200);
    QTEST(int(openPopups().size()), "popups");
    const QList<QPointer<SummaryWindow>> summaries = openSummaries();
    QFETCH(QString, summary);
    QCOMPARE(summaries.size(), summary.isEmpty() ? 0 : 1);
    if (!summary.isEmpty())
        QCOMPARE(summaries.first()->summaryText(), summary);
}

// The summary stands for one profile: a click on it lists that profile only,
// as the left button would.
void tst_Alerts::summaryClickOpensTheProfilesList()
{
    QFETCH(bool, trayMessages);
    QFETCH(int, numMenuOnLmk);
    QFETCH(QStringList, headers);

    const QVariantMap options{{QStringLiteral("UseTrayMessages"), trayMessages}};
    // Both profiles are active, which is why the text names the profile, and the limit of two
    // makes the three changes of burst(2, 1, 0) one summary.
    writeSettings({{QStringLiteral("First"), true, 9, options}, {QStringLiteral("Second"), true, 9, options}},
                  {{QStringLiteral("NumMenuOnLMK"), numMenuOnLmk}, {QStringLiteral("GroupAnnouncementsAbove"), 2}});
    Vigitray agent;
    emit agent.serverSessions().at(1)->newDataAvailable(burst(2, 1, 0));

    QStringList texts;
    MenuInspector inspector;
    inspector.inspect = [&texts](ObjectsMenu *menu) { texts = menuTexts(menu); };
    inspector.arm();
    if (trayMessages) {
        QCOMPARE(agent.trayAlerts().lastTrayMessageText(),
                 QStringLiteral("Profile 'Second' (127.0.0.1:9)\n2 hosts down, 1 service problem"));
        emit agent.systemTrayIcon().messageClicked();
    } else {
        const QList<QPointer<SummaryWindow>> summaries = openSummaries();
        QCOMPARE(summaries.size(), 1);
        QTest::mouseClick(summaries.first()->showListButton(), Qt::LeftButton);
    }
    // Leaves time for a menu that opens after the click has returned; the inspector looks every
    // ten milliseconds.
    QTest::qWait(100);
    inspector.disarm();

    QVERIFY(inspector.seen);
    // The lists are empty although a burst was announced: the signal carries only the news, and no
    // successful poll has filled the lists the menu shows. The separators around a header belong
    // to the expected layout.
    QStringList expected;
    for (const QString &header : headers)
        expected << QStringLiteral("---") << header << QStringLiteral("---") << QStringLiteral("      < empty >");
    QCOMPARE(texts, expected);
    QVERIFY(browser.urls.isEmpty());
}

void tst_Alerts::callWithoutSenderDoesNothing()
{
    writeSettings({{QStringLiteral("Lab"), false, 9, {}}});
    Vigitray agent;
    const QString toolTip = agent.systemTrayIcon().toolTip();
    const QString icon = agent.trayAlerts().trayIconPath();

    // Besides keeping the message out of the log this makes it compulsory: the test fails if it is
    // not printed.
    QTest::ignoreMessage(QtDebugMsg, "Unknown sender! Exit from function.");
    // Called as a plain function, so there is no sender and the slot cannot know which profile the
    // news belongs to. It must leave before it touches a window, the tool tip or the icon.
    agent.newStatusData({record(0, 0, QStringLiteral("web01"), QStringLiteral("HOSTDOWN"))});
    QVERIFY(openPopups().isEmpty());
    QCOMPARE(agent.systemTrayIcon().toolTip(), toolTip);
    QCOMPARE(agent.trayAlerts().trayIconPath(), icon);

    // From a session, even an empty list refreshes the tool tip.
    emit agent.serverSessions().first()->newDataAvailable({});
    QCOMPARE(agent.systemTrayIcon().toolTip(), QStringLiteral("Vigitray\nNo active profiles found."));
}

void tst_Alerts::flashingSequence()
{
    writeSettings({{QStringLiteral("Lab"), false, 9, {}}});
    Vigitray agent;

    // Each file's icon is made once: the tray caches the icon scaled to its
    // size under the icon's key, so a new icon every step would add a cache
    // entry every step.
    QHash<QString, qint64> iconKeys;
    auto sameIconEachTime = [&] {
        const QString path = agent.trayAlerts().trayIconPath();
        // Copies of one icon share this key, while an icon loaded again from the same file gets a
        // new one. A changed key for a known path therefore means that the icon was made anew.
        const qint64 key = agent.systemTrayIcon().icon().cacheKey();
        const auto known = iconKeys.constFind(path);
        if (known != iconKeys.constEnd())
            return *known == key;
        iconKeys.insert(path, key);
        return true;
    };

    agent.trayAlerts().startTrayFlashing(false);
    QStringList shown{agent.trayAlerts().trayIconPath()};
    QVERIFY(sameIconEachTime());
    // The steps are called directly, which saves waiting. No event loop runs in between, so the
    // flashing timer cannot add steps of its own.
    for (int step = 1; step <= 12; ++step) {
        agent.trayAlerts().trayFlashed();
        shown << agent.trayAlerts().trayIconPath();
        QVERIFY2(sameIconEachTime(), qPrintable(agent.trayAlerts().trayIconPath()));
    }
    // Thirteen icons: the one set at the start, eleven more taking turns, and with the twelfth
    // step the icon at rest. That is the problem icon here because the only profile is disabled.
    QCOMPARE(shown, (QStringList{down1, down2, down1, down2, down1, down2, down1, down2, down1, down2, down1, down2,
                                 problemIcon}));
    QCOMPARE(iconKeys.size(), 3);

    // A new alert halfway through starts the count again with its own pair.
    agent.trayAlerts().startTrayFlashing(false);
    for (int step = 1; step <= 5; ++step)
        agent.trayAlerts().trayFlashed();
    // Five steps from the first icon end on the second: down2, down1, down2, down1, down2.
    QCOMPARE(agent.trayAlerts().trayIconPath(), down2);
    // The pair changes at once, and the full twelve steps follow. Had the count gone on, only
    // seven of the twelve would have been left.
    agent.trayAlerts().startTrayFlashing(true);
    shown = QStringList{agent.trayAlerts().trayIconPath()};
    for (int step = 1; step <= 12; ++step) {
        agent.trayAlerts().trayFlashed();
        shown << agent.trayAlerts().trayIconPath();
        QVERIFY2(sameIconEachTime(), qPrintable(agent.trayAlerts().trayIconPath()));
    }
    QCOMPARE(shown, (QStringList{up1, up2, up1, up2, up1, up2, up1, up2, up1, up2, up1, up2, problemIcon}));
}

void tst_Alerts::flashingEndsByItself()
{
    // An enabled profile makes a session active, so the flashing ends on the normal icon and not
    // on the problem one.
    writeSettings({{QStringLiteral("Lab"), true, 9, {}}});
    Vigitray agent;
    QCOMPARE(ServerSession::activeSessionsCount, 1);

    agent.trayAlerts().startTrayFlashing(false);
    QCOMPARE(agent.trayAlerts().trayIconPath(), down1);
    // This time the real timer does the stepping: the waiting macros run the event loop, which
    // nothing in flashingSequence() does.
    QTRY_COMPARE_WITH_TIMEOUT(agent.trayAlerts().trayIconPath(), down2, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(agent.trayAlerts().trayIconPath(), normalIcon, 20000);
}

void tst_Alerts::informationMessages_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");

    QTest::newRow("information") << int(ServerSession::InfoMessage) << QStringLiteral("Vigitray: information");
    QTest::newRow("error") << int(ServerSession::ErrorMessage) << QStringLiteral("Vigitray: error");
    // A number that is neither of the two known kinds. The empty title says that no message is
    // expected, though the rest of the state is still reset.
    QTest::newRow("value 1") << 1 << QString();
}

void tst_Alerts::informationMessages()
{
    QFETCH(int, kind);
    QFETCH(QString, title);

    writeSettings({{QStringLiteral("Lab"), true, 9,
                    {{QStringLiteral("UseTrayMessages"), true}, {QStringLiteral("OpenUrlFromTray"), true}}}});
    // Created before the main object, so that it would also record a box that appears while the
    // sessions start.
    ModalAnswerer answerer;
    Vigitray agent;
    ServerSession *session = agent.serverSessions().first();
    // Gives the tray a message and a link first, since clearing them can only be seen if there was
    // something to clear.
    emit session->newDataAvailable({record(0, 0, QStringLiteral("web01"), QStringLiteral("HOSTDOWN"))});
    QVERIFY(!agent.trayAlerts().trayMessageLink().isEmpty());
    // A marker: it stays if the message leaves the tool tip alone and is overwritten if the tool
    // tip is refreshed.
    agent.systemTrayIcon().setToolTip(QStringLiteral("stale"));
    agent.trayAlerts().startTrayFlashing(false);

    emit session->sendInformation(QStringLiteral("Something happened."), ServerSession::InfoMessageType(kind));

    // These three checks hold for all kinds, the unknown one included: the link is emptied, the
    // flashing stops and no dialog opens.
    QVERIFY(agent.trayAlerts().trayMessageLink().isEmpty());
    QCOMPARE(agent.trayAlerts().trayIconPath(), normalIcon);
    QVERIFY(answerer.boxes().isEmpty());
    if (title.isEmpty()) {
        // For the unknown kind the last message is still the earlier change of status.
        QCOMPARE(agent.trayAlerts().lastTrayMessageTitle(), QStringLiteral("Change status of host"));
        return;
    }
    QCOMPARE(agent.trayAlerts().lastTrayMessageTitle(), title);
    QCOMPARE(agent.trayAlerts().lastTrayMessageText(), QStringLiteral("Something happened."));
    if (kind == ServerSession::ErrorMessage)
        QVERIFY(agent.systemTrayIcon().toolTip().startsWith(QLatin1String("Vigitray\nActive profiles: 1\n")));
    else
        QCOMPARE(agent.systemTrayIcon().toolTip(), QStringLiteral("stale"));
}

void tst_Alerts::fatalErrorBox_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("No resumes the session") << int(QMessageBox::No);
    QTest::newRow("Cancel opens the settings") << int(QMessageBox::Cancel);
    // NoButton stands for closing the box without choosing, which has to have the same effect as
    // Cancel.
    QTest::newRow("closing opens the settings") << int(QMessageBox::NoButton);
    // Last: it ends the application's event loop.
    QTest::newRow("Yes quits") << int(QMessageBox::Yes);
}

// A server that refuses the password once: the session reports a fatal
// error, the box asks, and the answer is carried out.
void tst_Alerts::fatalErrorBox()
{
    QFETCH(int, answer);

    FakeHttpServer server;
    QVERIFY(server.listenLocal());
    int served = 0;
    // The first request is refused and each later one gets a valid page without hosts, so the
    // session can recover as soon as it polls again.
    server.setHandler([&served](const FakeHttpServer::Request &) {
        return ++served == 1 ? FakeHttpServer::Response::page("Unauthorized", 401)
                             : FakeHttpServer::Response::page("<html><body>\n<div class='itemTotalsTitle'>Results 1 - 0 of 0 Matching Hosts</div>\n</body></html>");
    });
    // A period of one second in place of ten minutes, so that the poll after the answer comes
    // within the test's patience.
    writeSettings({{QStringLiteral("Quiet"), false, 9, {}},
                   {QStringLiteral("Failing"), true, server.port(), {{QStringLiteral("RequestPeriod"), 1}}}});

    ModalAnswerer answerer;
    if (answer == QMessageBox::NoButton)
        answerer.queueClose();
    else
        answerer.queue(QMessageBox::StandardButton(answer));
    Vigitray agent;
    ServerSession *failing = agent.serverSessions().at(1);
    const ServerConfig before = failing->config();

    // Quitting works only on a running event loop, so this row has to start one; a plain wait
    // would never notice it.
    if (answer == QMessageBox::Yes) {
        // A guard against hanging: if nothing quits the loop within a minute it ends with 99, and
        // the comparison with 0 fails.
        QTimer::singleShot(60000, [] { QCoreApplication::exit(99); });
        QCOMPARE(QApplication::exec(), 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(answerer.boxes().size(), 1, 30000);
    }

    QCOMPARE(answerer.boxes().size(), 1);
    const ModalAnswerer::Box box = answerer.boxes().first();
    QCOMPARE(box.title, QStringLiteral("Vigitray: error"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    // The description may carry the server's words: never read as markup.
    QCOMPARE(box.textFormat, Qt::PlainText);
    // Compared as the program spells it, so a corrected word in the message has to be changed here
    // too.
    QVERIFY2(box.text.startsWith(QLatin1String("HTTP error ocurred: invalid password or username.")),
             qPrintable(box.text));
    QVERIFY2(box.text.endsWith(problemSuffix), qPrintable(box.text));

    if (answer == QMessageBox::No) {
        // Polling goes on with the same profile: the next poll succeeds.
        QTRY_COMPARE_WITH_TIMEOUT(agent.trayAlerts().lastTrayMessageText(),
                                  QStringLiteral("Connection with the server is established."), 30000);
        // The same session object with an unchanged configuration: resuming does not build the
        // session anew.
        QCOMPARE(agent.serverSessions().at(1), failing);
        QVERIFY(failing->config() == before);
        QVERIFY(failing->isRunning());
        QVERIFY(!agent.configurationWindow().isVisible());
    } else if (answer != QMessageBox::Yes) {
        QTRY_VERIFY(agent.configurationWindow().isVisible());
        // The settings open on the profile that failed, although it is the second in the list.
        QCOMPARE(agent.configurationWindow().form().cboxProfileName->currentText(), QStringLiteral("Failing"));
        QCOMPARE(agent.serverSessions().at(1), failing);
    }
}

void tst_Alerts::trayClickOpensMenu_data()
{
    QTest::addColumn<int>("numMenuOnLmk");
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<QStringList>("headers"); // empty: no menu opens

    const QString hosts = QStringLiteral("Down hosts: Lab");
    const QString services = QStringLiteral("Problem services: Lab");
    const QSystemTrayIcon::ActivationReason left = QSystemTrayIcon::Trigger;
    const QSystemTrayIcon::ActivationReason middle = QSystemTrayIcon::MiddleClick;
    // 0 puts both lists on the left button and leaves the middle one without a menu. 1 and 2 split
    // them, hosts or services on the left and the other list on the middle button.
    QTest::newRow("0, left") << 0 << left << QStringList{hosts, services};
    QTest::newRow("0, middle") << 0 << middle << QStringList();
    QTest::newRow("1, left") << 1 << left << QStringList{hosts};
    QTest::newRow("1, middle") << 1 << middle << QStringList{services};
    QTest::newRow("2, left") << 2 << left << QStringList{services};
    QTest::newRow("2, middle") << 2 << middle << QStringList{hosts};
    // A value outside 0 to 2 gives the services on the left button and nothing on the middle one.
    QTest::newRow("5, left") << 5 << left << QStringList{services};
    QTest::newRow("5, middle") << 5 << middle << QStringList();
    QTest::newRow("0, double click") << 0 << QSystemTrayIcon::DoubleClick << QStringList();
}

void tst_Alerts::trayClickOpensMenu()
{
    QFETCH(int, numMenuOnLmk);
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(QStringList, headers);

    // The disabled profile must not appear in the menu, so the expected headers name only "Lab".
    writeSettings({{QStringLiteral("Lab"), true, 9, {}}, {QStringLiteral("Off"), false, 9, {}}},
                  {{QStringLiteral("NumMenuOnLMK"), numMenuOnLmk}});
    Vigitray agent;

    QStringList texts;
    MenuInspector inspector;
    inspector.inspect = [&texts](ObjectsMenu *menu) { texts = menuTexts(menu); };
    inspector.arm();
    emit agent.systemTrayIcon().activated(reason);
    QTest::qWait(100);
    inspector.disarm();

    if (headers.isEmpty()) {
        QVERIFY(!inspector.seen);
        return;
    }
    QVERIFY(inspector.seen);
    QStringList expected;
    for (const QString &header : headers)
        expected << QStringLiteral("---") << header << QStringLiteral("---") << QStringLiteral("      < empty >");
    QCOMPARE(texts, expected);
}

void tst_Alerts::menuOpensAtTheCursorInsideTheScreen()
{
    writeSettings({{QStringLiteral("Lab"), true, 9, {}}});
    Vigitray agent;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    // One point so near the corner that the menu has to move to the other side of the cursor, and
    // one with room to open normally.
    for (const QPoint cursor : {QPoint(790, 790), QPoint(20, 30)}) {
        QCursor::setPos(cursor);
        // Makes sure that the platform really moved the cursor; otherwise the positions below
        // would prove nothing.
        QCOMPARE(QCursor::pos(), cursor);
        QRect geometry;
        MenuInspector inspector;
        inspector.inspect = [&geometry](ObjectsMenu *menu) { geometry = menu->geometry(); };
        inspector.arm();
        // Returns only after the inspector has closed the menu, so its result can be checked at
        // once without a wait.
        agent.trayAlerts().showObjectsMenu(0);
        QVERIFY(inspector.seen);

        QVERIFY2(screen.contains(geometry), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(geometry.x()).arg(geometry.y()).arg(geometry.width()).arg(geometry.height())));
        if (cursor.x() > 400) {
            // Near the bottom right corner: left of and above the cursor.
            QCOMPARE(geometry.right() + 1, cursor.x());
            QCOMPARE(geometry.bottom() + 1, cursor.y());
        } else {
            QCOMPARE(geometry.topLeft(), cursor);
        }
    }
}

void tst_Alerts::menuEntriesOpenPages()
{
    writeSettings({{QStringLiteral("Lab"), true, 9, {}}});
    Vigitray agent;

    // The profile's header opens its hosts status page.
    MenuInspector inspector;
    // Triggers the header from inside the open menu, as a click would, and leaves the closing to
    // the inspector.
    inspector.inspect = [](ObjectsMenu *menu) {
        for (QAction *action : menu->actions())
            if (action->text() == QLatin1String("Down hosts: Lab"))
                action->trigger();
    };
    inspector.arm();
    agent.trayAlerts().showObjectsMenu(1);
    QVERIFY(inspector.seen);
    QCOMPARE(browser.urls.size(), 1);
    QCOMPARE(browser.urls.first(), QUrl(ProblemSource::problemsPage(agent.serverSessions().first()->config(), ProblemSource::Hosts)));
    QVERIFY(browser.urls.first().toString().startsWith(QLatin1String("http://127.0.0.1:9/nagios/cgi-bin/status.cgi?")));
    QVERIFY(!agent.configurationWindow().isVisible());

    // Data that is not a web address is never opened, nor does it open the
    // configuration.
    browser.urls.clear();
    ObjectsMenu menu;
    // The handler is given the entries directly, so its check of the address is tested apart from
    // how such data could get into a menu.
    agent.trayAlerts().hostsSrvcsMenuHandler(menu.addEntry(QStringLiteral("x"), QStringLiteral("javascript:alert(1)"), false));
    agent.trayAlerts().hostsSrvcsMenuHandler(menu.addEntry(QStringLiteral("y"), QStringLiteral("file:///etc/passwd"), false));
    QVERIFY(browser.urls.isEmpty());
    QVERIFY(!agent.configurationWindow().isVisible());
    // "%26" has to stay encoded on the way: decoded it would split the query and name the host "R"
    // only.
    agent.trayAlerts().hostsSrvcsMenuHandler(
        menu.addEntry(QStringLiteral("R&D"), QStringLiteral("https://127.0.0.1/x?host=R%26D"), false));
    QCOMPARE(browser.urls, QList<QUrl>{QUrl(QStringLiteral("https://127.0.0.1/x?host=R%26D"))});
    // "&" shows as itself in the menu.
    QCOMPARE(menu.entryActions().last()->text(), QStringLiteral("R&&D"));
    QCOMPARE(menu.entryActions().size(), 3);
}

void tst_Alerts::menuWithoutProfilesOpensConfiguration()
{
    writeSettings({{QStringLiteral("Off"), false, 9, {}}});
    Vigitray agent;
    QVERIFY(!agent.configurationWindow().isVisible());

    QStringList texts;
    MenuInspector inspector;
    inspector.inspect = [&texts](ObjectsMenu *menu) {
        texts = menuTexts(menu);
        // A failed check leaves only this callback. The inspector still closes the menu, and the
        // failure is counted against the test.
        QVERIFY(menu->actions().first()->isEnabled());
        menu->actions().first()->trigger();
    };
    inspector.arm();
    agent.trayAlerts().showObjectsMenu(0);
    QVERIFY(inspector.seen);
    QCOMPARE(texts, QStringList{QStringLiteral("No active profiles found. Click here to open configuration.")});
    QVERIFY(agent.configurationWindow().isVisible());
    QVERIFY(browser.urls.isEmpty());
}

// An object's entry opens a submenu: its page, then the commands. The page is
// opened by the list's handler; a command is handed on with the profile and
// record, and the handler neither opens anything for it nor the configuration.
void tst_Alerts::objectEntriesOpenCommandSubmenus()
{
    qRegisterMetaType<CommandKind>();
    writeSettings({{QStringLiteral("Lab"), true, 9, {}}});
    Vigitray agent;
    ObjectsMenuModel::Entry entry;
    // The name holds an "&" so that the test covers a character menus treat specially; the record
    // handed on must still carry it once and unchanged.
    entry.text = QStringLiteral("R&D:web01");
    entry.object = record(1, 0, QStringLiteral("R&D:web01"), QStringLiteral("CRITICAL"));
    entry.datum = entry.object.objectLink;
    entry.profileName = QStringLiteral("Lab");
    ObjectsMenu menu;
    QAction *action = menu.addEntry(entry);
    auto *commands = qobject_cast<CommandMenu *>(action->menu());
    QVERIFY(commands);
    QStringList texts;
    for (const QAction *command : commands->actions())
        texts << command->text();
    QCOMPARE(texts, (QStringList{QStringLiteral("Open page"), QStringLiteral("Acknowledge..."),
                                 QStringLiteral("Schedule downtime..."), QStringLiteral("Recheck now")}));

    QSignalSpy chosen(&menu, &ObjectsMenu::commandChosen);
    // Triggering a submenu's action also reaches the handler of the list above it, so both calls
    // are made by hand: the first must announce the command, the second must ignore it.
    for (const CommandKind kind : {CommandKind::Acknowledge, CommandKind::ScheduleDowntime, CommandKind::RecheckNow}) {
        QAction *command = commands->commandAction(kind);
        command->trigger();
        agent.trayAlerts().hostsSrvcsMenuHandler(command);
        QCOMPARE(chosen.last().at(0).toString(), QStringLiteral("Lab"));
        QCOMPARE(chosen.last().at(1).value<NagiosObjectInfo>().objectName, QStringLiteral("R&D:web01"));
        QCOMPARE(chosen.last().at(2).value<CommandKind>(), kind);
    }
    QCOMPARE(chosen.size(), 3);
    QVERIFY(browser.urls.isEmpty());
    QVERIFY(!agent.configurationWindow().isVisible());

    // The page entry goes the other way: the handler opens the address and no command is
    // announced, so the spy stays at three.
    agent.trayAlerts().hostsSrvcsMenuHandler(commands->actions().first());
    QCOMPARE(browser.urls, QList<QUrl>{QUrl(entry.datum)});
    QCOMPARE(chosen.size(), 3);

    // Entries that are not objects have no submenu.
    QVERIFY(!menu.addEntry(ObjectsMenuModel::Entry{QStringLiteral("Down hosts: Lab"), entry.datum})->menu());
}

void tst_Alerts::openPageGreyedWithoutAddress_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("Nagios page") << "http://127.0.0.1:8080/nagios/cgi-bin/extinfo.cgi?type=2&host=web01&service=HTTP";
    QTest::newRow("Icinga Web page")
        << "https://mon.example.org/icingaweb2/monitoring/service/show?host=R%26D%20Lab&service=HTTP";
    // An Icinga 2 profile without an Icinga Web address.
    QTest::newRow("no page address") << "";
}

// "Open page" is always the first entry of an object's submenu and of a
// problem's popup menu: with the object's page it opens it, without one it
// is greyed and opens nothing, neither a page nor the configuration.
void tst_Alerts::openPageGreyedWithoutAddress()
{
    QFETCH(QString, link);
    // Decides the expected result of the whole test: an empty link greys the page entry, while the
    // commands stay usable.
    const bool hasPage = !link.isEmpty();
    writeSettings({{QStringLiteral("Lab"), true, 9, {}}});
    Vigitray agent;
    NagiosObjectInfo object = record(1, 0, QStringLiteral("HTTP:R&D Lab"), QStringLiteral("CRITICAL"));
    object.objectLink = link;
    ObjectsMenuModel::Entry entry;
    entry.text = object.objectName;
    entry.object = object;
    entry.datum = link;
    entry.profileName = QStringLiteral("Lab");
    ObjectsMenu list;
    auto *submenu = qobject_cast<CommandMenu *>(list.addEntry(entry)->menu());
    QVERIFY(submenu);
    // On the stack like the popup in popupOffersCommandsForProblemsOnly(), so it must not be
    // closed here.
    InformationWindow popup(nullptr, object, popupConfig(), QPoint(100, 100));
    auto *popupMenu = qobject_cast<CommandMenu *>(popup.commandsMenu());
    QVERIFY(popupMenu);

    // Both menus are of the same class and have to keep the same rules, so one loop checks them
    // together.
    for (CommandMenu *menu : {submenu, popupMenu}) {
        QAction *page = menu->actions().first();
        QCOMPARE(page, menu->pageAction());
        QCOMPARE(page->text(), QStringLiteral("Open page"));
        QCOMPARE(page->isEnabled(), hasPage);
        for (const CommandKind kind : {CommandKind::Acknowledge, CommandKind::ScheduleDowntime, CommandKind::RecheckNow})
            QVERIFY(menu->commandAction(kind)->isEnabled());
    }
    if (hasPage)
        QCOMPARE(submenu->pageAction()->data().toString(), link);

    // The tray list's handler is what opens the submenu's page.
    agent.trayAlerts().hostsSrvcsMenuHandler(submenu->pageAction());
    // The popup's menu opens the page by itself when triggered, whereas the submenu relies on the
    // handler called above. That makes two openings of the same address, or none when the entry is
    // greyed.
    popupMenu->pageAction()->trigger();
    QCOMPARE(browser.urls, hasPage ? (QList<QUrl>{QUrl(link), QUrl(link)}) : QList<QUrl>{});
    QVERIFY(!agent.configurationWindow().isVisible());
}

// Supplies the program's entry point. The include after it is needed because the classes with
// Q_OBJECT are defined in this source and not in a header, so their generated code has to be
// compiled along with it.
VIGITRAY_TEST_MAIN(tst_Alerts)
#include "tst_Alerts.moc"
