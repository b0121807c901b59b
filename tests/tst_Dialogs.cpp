// The About window and the profile-name dialog: their build, placement,
// links, answers and their end.
#include "About.h"
#include "ConfigTestHelpers.h"
#include "KeyringSandbox.h"
#include "ModalAnswerer.h"
#include "RenameProfile.h"
#include "TestMain.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

namespace {

// Stands in for the desktop's web browser.
class Browser : public QObject
{
    Q_OBJECT

public:
    // Collects the URLs in the order they were opened, so a test can compare both the count and
    // the latest one.
    QList<QUrl> opened;

public slots:
    void openUrl(const QUrl &url) { opened.append(url); }
};

// Takes the windows from the application's list of top-level widgets, since an About window
// without a parent can be reached through no other object. Hidden ones are skipped: a closed
// window stays in that list until its deferred deletion has run.
QList<About *> visibleAboutWindows()
{
    QList<About *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *about = qobject_cast<About *>(widget); about && about->isVisible())
            windows.append(about);
    }
    return windows;
}

// Clicks along the middle line of a label until one of its links opens.
bool clickLinkIn(QLabel *label, Browser &browser)
{
    const qsizetype before = browser.opened.size();
    // Where the link text lies within the label depends on the font, so the line is probed at x =
    // 1, 3, 5 and so on until the browser gets a URL. Each click waits 300 ms first, so a label
    // 100 pixels wide can take 50 clicks, or about 15 seconds, before the search gives up.
    for (int x = 1; x < label->width() && browser.opened.size() == before; x += 2) {
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(x, label->height() / 2), 300);
    }
    // False both when no link was hit and when a single click opened more than one URL.
    return browser.opened.size() == before + 1;
}

// Finds the field by its object name. The result is null if the name in the form changes, and the
// callers use it unchecked.
QLineEdit *nameField(RenameProfile *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("edNewName"));
}

QPushButton *dialogButton(RenameProfile *dialog, QDialogButtonBox::StandardButton which)
{
    return dialog->findChild<QDialogButtonBox *>(QStringLiteral("bboxOkCancel"))->button(which);
}

} // namespace

class tst_Dialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aboutWindow();
    void aboutLinksOpenInTheBrowser();
    void aboutClosesAndDeletesItself();
    void everyAboutCommandOpensAnotherWindow();

    void nameDialogWindow();
    void nameDeliveredOnce_data();
    void nameDeliveredOnce();
    void emptyNameIsRefused_data();
    void emptyNameIsRefused();
    void cancelDeliversAnEmptyName();
    void closingByTheFrameDeliversNothing();

private:
    // The desktop services keep a pointer to this object from initTestCase() until
    // cleanupTestCase(), so it has to live as long as the test object and not inside one test.
    Browser browser;
};

void tst_Dialogs::initTestCase()
{
    KeyringSandbox::useDeadBus();
    // Qt calls the handler by its method name, so openUrl has to remain a slot taking a QUrl.
    // Without the handlers, a clicked link would start the desktop's real browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "openUrl");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "openUrl");
}

void tst_Dialogs::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void tst_Dialogs::aboutWindow()
{
    // The QPointer turns null when the window is deleted. The test never deletes the window
    // itself; close() at the end leads to that.
    QPointer<About> about = new About(nullptr);
    about->show();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QCOMPARE(about->objectName(), QStringLiteral("AboutClass"));
    QCOMPARE(about->windowTitle(), QStringLiteral("About..."));
    QCOMPARE(about->size(), QSize(298, 102));
    // Minimum and maximum equal to the size are what keep the user from resizing the window.
    QCOMPARE(about->minimumSize(), QSize(298, 102));
    QCOMPARE(about->maximumSize(), QSize(298, 102));
    const Qt::WindowFlags flags = about->windowFlags();
    QVERIFY(about->isWindow());
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(about->font().pointSize(), 10);

    QCOMPARE(about->findChild<QLabel *>(QStringLiteral("lbVersion"))->text(),
             QStringLiteral("Vigitray v 1.2.0.0 (Alpha)"));
    QCOMPARE(about->findChild<QLabel *>(QStringLiteral("lbDate"))->text(),
             QStringLiteral("Release date: 23.07.2009"));
    QVERIFY(!about->findChild<QLabel *>(QStringLiteral("lbAutor"))->text().isEmpty());
    auto *close = about->findChild<QPushButton *>(QStringLiteral("btnClose"));
    QCOMPARE(close->text(), QStringLiteral("Close"));
    QCOMPARE(close->font().pointSize(), 8);

    const QRect screen = about->screen()->geometry();
    // The halves are integer divisions, and the frame's corner is what gets compared. On a screen
    // of 1920 by 1080 the expected position is 960 - 149 = 811 across and 540 - 51 = 489 down.
    QCOMPARE(about->pos(), QPoint(screen.width() / 2 - 298 / 2, screen.height() / 2 - 102 / 2));
    about->close();
}

void tst_Dialogs::aboutLinksOpenInTheBrowser()
{
    QPointer<About> about = new About(nullptr);
    about->show();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    browser.opened.clear();
    // The click has to be verified before last() is called, because last() must not be used on an
    // empty list.
    QVERIFY(clickLinkIn(about->findChild<QLabel *>(QStringLiteral("lbAbout")), browser));
    QCOMPARE(browser.opened.last(), QUrl(QStringLiteral("https://www.nagios.org/")));
    QVERIFY(clickLinkIn(about->findChild<QLabel *>(QStringLiteral("lbHomePage")), browser));
    QCOMPARE(browser.opened.last(), QUrl(QStringLiteral("https://vigitray.morrowick.org/")));
    about->close();
}

void tst_Dialogs::aboutClosesAndDeletesItself()
{
    QPointer<About> byButton = new About(nullptr);
    byButton->show();
    QTest::mouseClick(byButton->findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
    // Hiding happens within the click, but deletion is left to the event loop. That is why the
    // first check is immediate and the next one retries while events are processed.
    QVERIFY(!byButton->isVisible());
    QTRY_VERIFY(!byButton);

    QPointer<About> byFrame = new About(nullptr);
    byFrame->show();
    QVERIFY(byFrame->close());
    QTRY_VERIFY(!byFrame);
}

void tst_Dialogs::everyAboutCommandOpensAnotherWindow()
{
    ConfigTest::writeStore(QList<ServerConfig>{ConfigTest::loopbackProfile(QStringLiteral("p"), false)});
    ModalAnswerer answerer;
    Vigitray agent;
    // Windows left visible by an earlier test would spoil the count of two below, so the start
    // from none is checked.
    QVERIFY(visibleAboutWindows().isEmpty());
    // trigger() runs the connected slots before it returns, so both windows can be looked up
    // without waiting.
    agent.configurationWindow().form().actionAbout->trigger();
    agent.configurationWindow().form().actionAbout->trigger();
    const QList<About *> windows = visibleAboutWindows();
    QCOMPARE(windows.size(), 2);
    // With no parent, neither window is owned by the agent or its configuration window. Each has
    // to be closed to go away.
    QVERIFY(!windows.at(0)->parent());
    QVERIFY(!windows.at(1)->parent());
    // The plain pointers in the list would dangle after deletion, so the end of each window is
    // followed through a QPointer.
    QPointer<About> first = windows.at(0);
    QPointer<About> second = windows.at(1);
    first->close();
    second->close();
    QTRY_VERIFY(!first && !second);
}

void tst_Dialogs::nameDialogWindow()
{
    QPointer<RenameProfile> dialog = new RenameProfile(nullptr);
    QCOMPARE(dialog->objectName(), QStringLiteral("RenameProfileClass"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Enter new profile name..."));
    QCOMPARE(dialog->size(), QSize(300, 47));
    QCOMPARE(dialog->minimumSize(), QSize(300, 47));
    // Only the height is fixed. The width may grow from 300 up to QWIDGETSIZE_MAX, which is Qt's
    // value for no limit.
    QCOMPARE(dialog->maximumHeight(), 47);
    QCOMPARE(dialog->maximumWidth(), QWIDGETSIZE_MAX);
    QVERIFY(nameField(dialog)->text().isEmpty());
    dialog->show();
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    // The dialog becomes the active modal widget when shown. Because show() does not block as
    // exec() would, the test can go on and inspect it.
    QCOMPARE(QApplication::activeModalWidget(), dialog.data());
    dialog->close();
    QTRY_VERIFY(!dialog);
}

void tst_Dialogs::nameDeliveredOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("byReturn");
    QTest::newRow("OK button") << QStringLiteral("web servers") << false;
    QTest::newRow("Return") << QStringLiteral("db") << true;
    // Two blanks are a valid name and arrive as two blanks: only a name of length zero is refused.
    QTest::newRow("blanks pass, untrimmed") << QStringLiteral("  ") << true;
}

void tst_Dialogs::nameDeliveredOnce()
{
    QFETCH(QString, name);
    QFETCH(bool, byReturn);
    ModalAnswerer answerer;
    QPointer<RenameProfile> dialog = new RenameProfile(nullptr);
    // The spy stores copies of the signal's arguments, so they can still be read once the dialog
    // has deleted itself.
    QSignalSpy delivered(dialog.data(), &RenameProfile::emitNewName);
    dialog->show();
    QTest::keyClicks(nameField(dialog), name);
    if (byReturn)
        QTest::keyClick(nameField(dialog), Qt::Key_Return);
    else
        QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    // No waiting is needed, as the signal is sent while the key or click is being handled.
    QCOMPARE(delivered.size(), 1);
    QCOMPARE(delivered.first().first().toString(), name);
    QVERIFY(!dialog->isVisible());

    // Whatever comes after, no second answer.
    QTest::keyClick(nameField(dialog), Qt::Key_Return);
    // The dialog is hidden but not yet deleted, because the first wait comes at the end of the
    // test. click() works on hidden buttons as well.
    dialogButton(dialog, QDialogButtonBox::Ok)->click();
    dialogButton(dialog, QDialogButtonBox::Cancel)->click();
    QCOMPARE(delivered.size(), 1);
    QVERIFY(answerer.boxes().isEmpty());
    QTRY_VERIFY(!dialog);
}

void tst_Dialogs::emptyNameIsRefused_data()
{
    QTest::addColumn<bool>("byReturn");
    QTest::newRow("Return") << true;
    QTest::newRow("OK button") << false;
}

void tst_Dialogs::emptyNameIsRefused()
{
    QFETCH(bool, byReturn);
    ModalAnswerer answerer;
    QPointer<RenameProfile> dialog = new RenameProfile(nullptr);
    QSignalSpy delivered(dialog.data(), &RenameProfile::emitNewName);
    dialog->show();
    // Focus is moved away from the name field first. Otherwise the later focus check would pass
    // even if the refusal did not put the cursor back.
    dialogButton(dialog, QDialogButtonBox::Cancel)->setFocus();
    if (byReturn)
        QTest::keyClick(nameField(dialog), Qt::Key_Return);
    else
        QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    // Comparing the whole list also proves that the refusal showed exactly one message box.
    QCOMPARE(answerer.texts(), QStringList{"Profile name can't be empty."});
    QCOMPARE(answerer.boxes().first().title, QStringLiteral("Vigitray: configuration error"));
    QCOMPARE(answerer.boxes().first().icon, QMessageBox::Warning);
    QVERIFY(delivered.isEmpty());
    QVERIFY(dialog->isVisible());
    // The dialog's own focusWidget() is asked because it does not depend on the window being
    // active on the desktop.
    QCOMPARE(dialog->focusWidget(), nameField(dialog));

    // It goes on working afterwards.
    QTest::keyClicks(nameField(dialog), QStringLiteral("later"));
    QTest::keyClick(nameField(dialog), Qt::Key_Return);
    // A count of one after both attempts shows that the refusal sent nothing and left the dialog
    // able to deliver.
    QCOMPARE(delivered.size(), 1);
    QCOMPARE(delivered.first().first().toString(), QStringLiteral("later"));
    QTRY_VERIFY(!dialog);
}

void tst_Dialogs::cancelDeliversAnEmptyName()
{
    QPointer<RenameProfile> dialog = new RenameProfile(nullptr);
    QSignalSpy delivered(dialog.data(), &RenameProfile::emitNewName);
    dialog->show();
    QTest::keyClicks(nameField(dialog), QStringLiteral("typed"));
    QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    QCOMPARE(delivered.size(), 1);
    // The typed text is dropped. A receiver can tell a cancel by the empty name, since OK and
    // Return refuse to deliver one.
    QCOMPARE(delivered.first().first().toString(), QString());
    QVERIFY(!dialog->isVisible());
    QTRY_VERIFY(!dialog);
}

// Unlike Cancel, closing by the frame sends no signal at all, so a receiver must not count on
// getting an answer.
void tst_Dialogs::closingByTheFrameDeliversNothing()
{
    QPointer<RenameProfile> dialog = new RenameProfile(nullptr);
    QSignalSpy delivered(dialog.data(), &RenameProfile::emitNewName);
    dialog->show();
    QTest::keyClicks(nameField(dialog), QStringLiteral("typed"));
    QVERIFY(dialog->close());
    QTRY_VERIFY(!dialog);
    // Checked after the deletion, so that a signal sent at any point up to the dialog's end would
    // be noticed.
    QVERIFY(delivered.isEmpty());
}

VIGITRAY_TEST_MAIN(tst_Dialogs)
#include "tst_Dialogs.moc"
