// The problems window offscreen: pages opened from a row (http and https
// only), the context menu and the commands it hands on, the keyboard, the
// selection and scroll position across a poll's update, and its layout kept
// in a settings group of its own.
#include "ProblemsModel.h"
#include "ProblemsProxyModel.h"
#include "ProblemsWindow.h"
#include "SettingsStore.h"
#include "TestMain.h"
#include "UrlRecorder.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>

namespace {

// Builds one problem row. The object name comes out as "service:host", so service("Load", "b",
// ...) is named "Load:b"; contextMenu() compares that text and updateKeepsSelectionAndScroll()
// cuts the number out of it.
NagiosObjectInfo service(const QString &service, const QString &host, const QString &state,
                         const QString &link = QString())
{
    NagiosObjectInfo info;
    info.objectType = 1;
    info.objectName = service + QLatin1Char(':') + host;
    info.objectStatus = state;
    // Without a link of its own a row gets an http one that ends in its host. A test can then tell
    // from the recorded URL which row was opened.
    info.objectLink = link.isEmpty() ? QStringLiteral("http://nagios.example/extinfo.cgi?host=") + host : link;
    return info;
}

// Services "S000".."S<n-1>" on one host, all WARNING but those in `critical`.
QList<NagiosObjectInfo> numbered(int from, int to, const QList<int> &critical = {})
{
    QList<NagiosObjectInfo> list;
    // The range is half open: numbered(3, 4) gives S003 alone. Padding to three digits makes text
    // order equal number order, which the expected row numbers below rely on.
    for (int i = from; i < to; ++i)
        list.append(service(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("host"),
                            critical.contains(i) ? QStringLiteral("CRITICAL") : QStringLiteral("WARNING")));
    return list;
}

// The row counts in the model passed in. Given the view's model or the proxy, it is the row after
// sorting and filtering, not the row of the source model.
QString serviceAt(const QAbstractItemModel *model, int row)
{
    return model->index(row, ProblemsModel::ServiceColumn).data().toString();
}

QStringList entriesOf(const QMenu &menu)
{
    QStringList texts;
    // A separator has no text to compare, so it is written as "---". It still takes up a place in
    // actions(), which matters where an action is picked by its number.
    for (const QAction *action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
    return texts;
}

// Every key of the settings file but the window's own group.
QMap<QString, QVariant> settingsOutsideWindowGroup()
{
    // A map holds both keys and values, so comparing two of these snapshots shows a key that was
    // added, removed or given another value.
    QMap<QString, QVariant> values;
    auto settings = SettingsStore::open();
    // The prefix includes the slash, so a key that merely starts with the same word in another
    // group still counts as outside.
    for (const QString &key : settings->allKeys())
        if (!key.startsWith(QLatin1String("ProblemsWindow/")))
            values.insert(key, settings->value(key));
    return values;
}

} // namespace

class tst_ProblemsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void openPage_data();
    void openPage();
    void contextMenu();
    void keyboard();
    void updateKeepsSelectionAndScroll();
    void selectedRowKeepsItsStateColour();
    void countAndFilter();
    void layoutRemembered();

private:
    // Receives the URLs that QDesktopServices is asked to open. It is shared by the test
    // functions, so cleanup() has to empty it between them.
    UrlRecorder browser;
};

void tst_ProblemsWindow::initTestCase()
{
    // The schemes that must be refused are registered too. If the window passed on a file or ftp
    // link, it would land in the recorder and fail the comparison, instead of starting a program
    // on the desktop.
    for (const QString &scheme : {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                                  QStringLiteral("javascript"), QStringLiteral("ftp")})
        QDesktopServices::setUrlHandler(scheme, &browser, "open");
}

void tst_ProblemsWindow::cleanupTestCase()
{
    // Must name the same schemes as initTestCase(), or a handler would stay registered after the
    // tests.
    for (const QString &scheme : {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                                  QStringLiteral("javascript"), QStringLiteral("ftp")})
        QDesktopServices::unsetUrlHandler(scheme);
}

// Qt Test runs this after each test function and after each data row, also when one has failed. No
// URL or saved layout reaches the next run.
void tst_ProblemsWindow::cleanup()
{
    browser.urls.clear();
    // Removing a group name drops the keys below it, so a window built next finds no stored size
    // or column widths.
    SettingsStore::open()->remove(QStringLiteral("ProblemsWindow"));
}

void tst_ProblemsWindow::openPage_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");

    // Besides the scheme, the two accepted rows check that a query with several parameters arrives
    // unchanged.
    QTest::newRow("http") << "http://nagios.example/cgi-bin/extinfo.cgi?type=2&host=a&service=b" << true;
    QTest::newRow("https") << "https://nagios.example/cgi-bin/extinfo.cgi?type=1&host=a" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("ftp") << "ftp://nagios.example/x" << false;
}

// The row's page opens on Enter and on a double click, the row that is
// current after sorting, not the model's row of the same number.
void tst_ProblemsWindow::openPage()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);
    ProblemsModel model;
    // Disk comes first in the model, but CRITICAL sorts above WARNING, so HTTP is row 0 of the
    // view and row 1 of the model. Disk's default link is a valid http one: mixing up the two row
    // numbers would open host=a and fail even the rows that expect nothing.
    model.setProfileProblems(QStringLiteral("A"),
                             {service(QStringLiteral("Disk"), QStringLiteral("a"), QStringLiteral("WARNING")),
                              service(QStringLiteral("HTTP"), QStringLiteral("b"), QStringLiteral("CRITICAL"), link)});
    ProblemsWindow window(&model);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableView *view = window.view();
    QCOMPARE(serviceAt(view->model(), 0), QStringLiteral("HTTP"));

    // The current cell is in the host column and the clicks below go to the state column, so
    // opening must depend on the row and not on the cell.
    view->setCurrentIndex(view->model()->index(0, ProblemsModel::HostColumn));
    QTest::keyClick(view, Qt::Key_Return);
    // visualRect() answers in viewport coordinates, which is why the mouse events are sent to the
    // viewport and not to the view.
    const QRect cell = view->visualRect(view->model()->index(0, ProblemsModel::StateColumn));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    // Two entries, one for Enter and one for the double click. The single click before it must add
    // none.
    const QList<QUrl> expected = opened ? QList<QUrl>{QUrl(link), QUrl(link)} : QList<QUrl>{};
    QCOMPARE(browser.urls, expected);
}

void tst_ProblemsWindow::contextMenu()
{
    ProblemsModel model;
    // Sorted by state the rows are HTTP (CRITICAL), Load (UNKNOWN), Disk (WARNING), so proxy row 1
    // below is Load, which is also row 1 of the model.
    model.setProfileProblems(QStringLiteral("Office"),
                             {service(QStringLiteral("Disk"), QStringLiteral("a"), QStringLiteral("WARNING")),
                              service(QStringLiteral("Load"), QStringLiteral("b"), QStringLiteral("UNKNOWN")),
                              service(QStringLiteral("HTTP"), QStringLiteral("c"), QStringLiteral("CRITICAL"),
                                      QStringLiteral("file:///etc/passwd"))});
    ProblemsWindow window(&model);
    const QModelIndex worst = window.proxyModel()->index(0, ProblemsModel::OutputColumn);
    QCOMPARE(serviceAt(window.proxyModel(), 0), QStringLiteral("HTTP"));

    // With nobody to carry out commands, only the page; not for a link that
    // is not a web page.
    {
        // This block has to stay ahead of the QSignalSpy: once the spy is connected to
        // commandRequested, the window has a receiver and offers the commands too. The refused
        // file link leaves its entry in the menu, but disabled.
        QMenu menu;
        window.fillContextMenu(menu, worst);
        QCOMPARE(entriesOf(menu), QStringList{QStringLiteral("Open page")});
        QVERIFY(!menu.actions().first()->isEnabled());
    }

    // The spy records the signal and also counts as the receiver that makes the command entries
    // appear.
    QSignalSpy commands(&window, &ProblemsWindow::commandRequested);
    QMenu menu;
    window.fillContextMenu(menu, window.proxyModel()->index(1, ProblemsModel::HostColumn));
    QCOMPARE(entriesOf(menu), (QStringList{"Open page", "---", "Acknowledge...", "Schedule downtime...",
                                           "Recheck now"}));
    QVERIFY(menu.actions().first()->isEnabled());
    // The separator is counted: 0 is "Open page", 1 is "---", 2 is "Acknowledge..." and 3 is
    // "Schedule downtime...".
    menu.actions().at(3)->trigger();
    QCOMPARE(commands.size(), 1);
    // The signal carries the profile name, the object and the command, in that order. The profile
    // is the name given to setProfileProblems().
    QCOMPARE(commands.first().at(0).toString(), QStringLiteral("Office"));
    QCOMPARE(commands.first().at(1).value<NagiosObjectInfo>().objectName, QStringLiteral("Load:b"));
    QCOMPARE(commands.first().at(2).toInt(), int(ProblemsWindow::ScheduleDowntime));

    menu.actions().first()->trigger();
    QCOMPARE(browser.urls, QList<QUrl>{QUrl(QStringLiteral("http://nagios.example/extinfo.cgi?host=b"))});
}

void tst_ProblemsWindow::keyboard()
{
    ProblemsModel model;
    model.setProfileProblems(QStringLiteral("A"), numbered(0, 30));
    ProblemsWindow window(&model);
    // Focus is checked next, and QApplication::focusWidget() is null unless a window of the
    // application is active, hence bringUp() and the wait for activation rather than for exposure.
    window.bringUp();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTableView *view = window.view();
    QCOMPARE(QApplication::focusWidget(), view);
    QCOMPARE(view->currentIndex().row(), 0);

    // The rows share one state and so stand in order of name: two steps down from row 0 reach
    // S002.
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(serviceAt(view->model(), view->currentIndex().row()), QStringLiteral("S002"));
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(view->currentIndex().row(), 29);

    // Ctrl+F to the filter, a text, Enter back to the table.
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), window.filterEdit());
    // Typed in lower case, "s01" matches S010 to S019, ten rows. S001 does not contain it.
    QTest::keyClicks(window.filterEdit(), QStringLiteral("s01"));
    QCOMPARE(view->model()->rowCount(), 10);
    QTest::keyClick(window.filterEdit(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), view);

    // The key goes to the table, which has the focus again after Enter in the filter.
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

// A poll that brings rows before and after the selected one, takes some
// away and changes others leaves the same problem selected and the table
// scrolled where it was.
void tst_ProblemsWindow::updateKeepsSelectionAndScroll()
{
    ProblemsModel model;
    // 300 rows in a window 300 pixels high cannot all be seen, so there is something to scroll.
    model.setProfileProblems(QStringLiteral("A"), numbered(0, 300));
    ProblemsWindow window(&model);
    window.resize(800, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableView *view = window.view();
    view->selectRow(150);
    // Centring row 150 puts the scroll bar away from both of its ends, where a position could seem
    // kept merely because it was at the limit.
    view->scrollTo(view->model()->index(150, 0), QAbstractItemView::PositionAtCenter);
    const int scrolled = view->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);
    QCOMPARE(serviceAt(view->model(), view->currentIndex().row()), QStringLiteral("S150"));

    // Gone: every fourth of the first 100; new: 300..339; now critical: some.
    QList<NagiosObjectInfo> next;
    // Names compare as text, and mid(1, 3) takes the digits after the "S". S000, S004 up to S096
    // are dropped, 25 in all, which leaves 340 - 25 = 315 rows.
    for (const NagiosObjectInfo &info : numbered(0, 340, {7, 200, 260}))
        if (!(info.objectName < QStringLiteral("S100") && info.objectName.mid(1, 3).toInt() % 4 == 0))
            next.append(info);
    model.setProfileProblems(QStringLiteral("A"), next);
    // Views put off part of their layout to the event loop; it has to run before the scroll bar is
    // read.
    QCoreApplication::processEvents();

    QCOMPARE(view->model()->rowCount(), 315);
    // S007, S200 and S260 are critical now and move to the top. S150 therefore goes from row 150
    // to row 127: 25 rows above it are gone and two have come up from below.
    QCOMPARE(serviceAt(view->model(), 0), QStringLiteral("S007"));
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(serviceAt(view->model(), selected.first().row()), QStringLiteral("S150"));
    // Qt keeps the current index apart from the selection, so both are checked.
    QCOMPARE(serviceAt(view->model(), view->currentIndex().row()), QStringLiteral("S150"));
    QCOMPARE(view->verticalScrollBar()->value(), scrolled);
}

void tst_ProblemsWindow::selectedRowKeepsItsStateColour()
{
    ProblemsModel model;
    // S001 is critical and sorts to row 0, ahead of S000, so the two rows visited below have
    // different states.
    model.setProfileProblems(QStringLiteral("A"), numbered(0, 3, {1}));
    ProblemsWindow window(&model);
    window.resize(800, 300);
    // The expected highlight is taken from the palette's active group, so the window is brought up
    // and not just shown.
    window.bringUp();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableView *view = window.view();

    for (int row = 0; row < 2; ++row) {
        view->selectRow(row);
        QCoreApplication::processEvents();
        const QImage shown = view->viewport()->grab().toImage();
        // The grabbed image is in device pixels while visualRect() is in logical ones. With a
        // ratio of 2, a cell at (100, 20) is read at (202, 42); the two extra pixels keep clear of
        // the cell's edge.
        const auto colourAt = [&](int column) {
            const QRect cell = view->visualRect(view->model()->index(row, column));
            return shown.pixelColor(cell.topLeft() * view->viewport()->devicePixelRatioF() + QPoint(2, 2));
        };
        const QColor state = view->model()->index(row, ProblemsModel::StateColumn).data(Qt::BackgroundRole)
                                 .value<QBrush>().color();
        QVERIFY(state.isValid());
        QCOMPARE(colourAt(ProblemsModel::StateColumn), state);
        // The rest of the row shows that it is selected.
        QCOMPARE(colourAt(ProblemsModel::HostColumn), view->palette().color(QPalette::Active, QPalette::Highlight));
    }
}

void tst_ProblemsWindow::countAndFilter()
{
    ProblemsModel model;
    model.setProfileProblems(QStringLiteral("A"), numbered(0, 5));
    ProblemsWindow window(&model);
    // The label is found by its object name, so renaming it in the window breaks this test.
    const QLabel *count = window.findChild<QLabel *>(QStringLiteral("lbCount"));
    QVERIFY(count);
    QCOMPARE(count->text(), QStringLiteral("Shown: 5 of 5"));
    // Setting the text is enough to filter; no Enter is needed.
    window.filterEdit()->setText(QStringLiteral("S003"));
    QCOMPARE(count->text(), QStringLiteral("Shown: 1 of 5"));
    // The filter stays on while the model changes. S003 of profile B counts beside S003 of profile
    // A although service and host are the same: 2 shown of 5 + 1.
    model.setProfileProblems(QStringLiteral("B"), numbered(3, 4));
    QCOMPARE(count->text(), QStringLiteral("Shown: 2 of 6"));
    model.removeProfile(QStringLiteral("A"));
    QCOMPARE(count->text(), QStringLiteral("Shown: 1 of 1"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Vigitray: problems"));
}

// Size and column widths come back in the next window; nothing else in the
// settings file changes.
void tst_ProblemsWindow::layoutRemembered()
{
    {
        // Puts a server entry into the file, so the comparison of the other settings has something
        // to lose. The block ends the settings object before the snapshot is taken.
        auto settings = SettingsStore::open();
        settings->beginWriteArray(SettingsStore::serversArray, 1);
        settings->setArrayIndex(0);
        settings->setValue(QStringLiteral("ProfileName"), QStringLiteral("Office"));
        settings->endArray();
    }
    const QMap<QString, QVariant> before = settingsOutsideWindowGroup();
    ProblemsModel model;
    // The widths all differ, so a width restored to the wrong column is noticed.
    const QList<int> widths{90, 140, 170, 100, 150, 120, 80};
    {
        // The window lives in a block of its own: it is closed and destroyed before the file is
        // read.
        ProblemsWindow window(&model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(820, 370);
        for (int column = 0; column < widths.size(); ++column)
            window.view()->setColumnWidth(column, widths.at(column));
        window.close();
    }
    {
        auto settings = SettingsStore::open();
        settings->beginGroup(QStringLiteral("ProblemsWindow"));
        // The list must match exactly, so a further key stored directly in this group has to be
        // added here.
        QCOMPARE(settings->childKeys(), (QStringList{"ColumnWidths", "Geometry"}));
        QCOMPARE(settings->value(QStringLiteral("ColumnWidths")).toStringList().mid(0, 3),
                 (QStringList{"90", "140", "170"}));
    }
    QCOMPARE(settingsOutsideWindowGroup(), before);

    // The first window is gone, so its size and widths can reach this one through the settings.
    ProblemsWindow again(&model);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.size(), QSize(820, 370));
    for (int column = 0; column < widths.size(); ++column)
        QCOMPARE(again.view()->columnWidth(column), widths.at(column));
}

// The macro from TestMain.h takes the place of main(). The moc file is included because the
// Q_OBJECT class is defined in this source file.
VIGITRAY_TEST_MAIN(tst_ProblemsWindow)
#include "tst_ProblemsWindow.moc"
