// The pieces of the alerts and the tray that are plain functions of values:
// popup and menu placement, tray icon choice, tool tip, tray messages, the
// popup's link, status page addresses, the object menu's entries and the
// summary of a burst of changes.
#include "AlertTexts.h"
#include "AnnouncementBurst.h"
#include "HeldTrayMessages.h"
#include "IconBadge.h"
#include "ObjectsMenuModel.h"
#include "ProblemSource.h"
#include "PopupPlacement.h"
#include "ServerConfig.h"
#include "TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

using ObjectsMenuModel::Entry;
using ObjectsMenuModel::ProfileProblems;


namespace {

// Stands for the whole screen with its corner at 0,0. popupCascade_data() makes its large area
// from it and menuPosition() hands over the bare size, so the numbers in both tables depend on
// 1280 and 1024.
const QSize screen1280(1280, 1024);
// Carries one value from menuEntryDetails_data() to menuEntryDetails(). Qt Test runs the data
// function first, so the time is set by the time the test rows read it; 0 means not set yet.
qint64 lastStateChangeForDetails = 0;

// Type 0 is a host and 1 a service; state 0 is a problem and 1 a recovery. A service's name is its
// key, written "service:host" as in "HTTP:web01". On a recovery the status passed in is still that
// of the problem which ended.
NagiosObjectInfo object(int type, int state, const QString &name, const QString &status = QString(),
                        const QString &link = QString())
{
    NagiosObjectInfo info;
    info.objectType = type;
    info.objectState = state;
    info.objectName = name;
    info.objectStatus = status;
    // Without a link of its own the object gets one that ends in its name, unescaped: "web01"
    // gives "...extinfo.cgi?host=web01". Different names thus give different links, which lets the
    // menu tests see that an entry carries the link of its own object.
    info.objectLink = link.isEmpty() ? QStringLiteral("http://nagios.example/nagios/cgi-bin/extinfo.cgi?host=") + name
                                     : link;
    return info;
}

// The same with the server's display names: of the object, and of a service's host.
NagiosObjectInfo named(NagiosObjectInfo info, const QString &displayName, const QString &hostDisplayName = QString())
{
    // objectName, the key, is left as it was. The expected texts can therefore tell whether the
    // display name or the key was used.
    info.displayName = displayName;
    info.hostDisplayName = hostDisplayName;
    return info;
}

// The address is the name in lower case plus ".example", so "Nagios" becomes nagios.example, the
// host name that statusPageUrl() expects. Names that differ by more than case give different
// addresses, and so different status pages.
ServerConfig profile(const QString &name, bool enabled = true)
{
    ServerConfig config;
    config.ProfileName = name;
    config.ProfileEnabled = enabled;
    config.ServerAddress = name.toLower() + QStringLiteral(".example");
    // Comes after the fields are set. statusPageUrl() calls it again each time it has changed the
    // protocol, the port or the requests, and a test that changes those must do the same.
    config.applyEffectiveValues();
    return config;
}

// A profile of the server nagios.lab over HTTPS.
ServerConfig served(const QString &name, const QString &address = QStringLiteral("nagios.lab"))
{
    ServerConfig config;
    config.ProfileName = name;
    config.ServerAddress = address;
    config.UseHTTPS = true;
    // The headings show the port even where it is the protocol's own: "nagios.lab:443". The status
    // page addresses leave it out in that case, as statusPageUrl() shows.
    config.ServerPort = QStringLiteral("443");
    config.applyEffectiveValues();
    return config;
}

// Gives the menu tests the datum they expect on a "Down hosts" heading. Those tests show that a
// heading carries the page of its own profile; how the address is put together is spelled out in
// statusPageUrl_data().
QString hostsPage(const ServerConfig &config)
{
    return ProblemSource::problemsPage(config, ProblemSource::Hosts);
}

// The counterpart of hostsPage() for the "Problem services" headings.
QString servicesPage(const ServerConfig &config)
{
    return ProblemSource::problemsPage(config, ProblemSource::Services);
}

// An entry that can be chosen: enabled and no separator. Its state, tool tip and object keep their
// defaults, which does no harm because describe() leaves those out of the comparison.
Entry entry(const QString &text, const QString &datum)
{
    return Entry{text, datum, true, false};
}

// A greyed line of text. Being disabled is what sets it apart from the "No active profiles found"
// entry, which also has an empty datum but can be clicked.
Entry placeholder(const QString &text)
{
    return Entry{text, QString(), false, false};
}

// One shared value is enough, since describe() turns any separator into "---" without looking at
// its other members.
const Entry separator = Entry::makeSeparator();

// "text|datum|enabled" per entry, "---" for a separator: readable failures.
QStringList describe(const QList<Entry> &entries)
{
    // State, tool tip, profile and record do not appear in the result. Tests that care about them
    // look at the entries directly, as menuEntryStateAndHandledMark() and menuEntryDetails() do.
    QStringList out;
    for (const Entry &e : entries)
        out << (e.separator ? QStringLiteral("---")
                            : QStringLiteral("%1|%2|%3").arg(e.text, e.datum, e.enabled ? "on" : "off"));
    return out;
}

// hrefs gets one item per run of equally formatted text, so a link whose text is split into
// several runs is listed several times.
struct AnchorParts
{
    QString visibleText;
    QStringList hrefs;
};

// What Qt's rich text makes of a label text: the words shown and the links.
AnchorParts renderRichText(const QString &html)
{
    // Reading the HTML back through Qt's own parser tests what a person would see and could click,
    // whatever way of escaping was used to write it.
    QTextDocument document;
    document.setHtml(html);
    AnchorParts parts;
    parts.visibleText = document.toPlainText();
    // A document is a row of blocks, and a block a row of fragments with one format each. The link
    // address sits in the fragment's character format, so both levels have to be walked.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                parts.hrefs << it.fragment().charFormat().anchorHref();
    return parts;
}

} // namespace

// Qt Test runs the private slots as tests. Where a slot with the suffix _data exists it is called
// first to fill the table, then the test runs once per row with QFETCH reading the row. There is
// no init or cleanup slot, so a test that changes something global, as burstSummary() does with
// the locale, has to put it back itself.
class tst_AlertPieces : public QObject
{
    Q_OBJECT

private slots:
    void popupCascade_data();
    void popupCascade();
    void cascadeStaysOnTheScreen();
    void freePlace_data();
    void freePlace();
    void popupsSideBySide_data();
    void popupsSideBySide();
    void freedPlacesAreTakenAgain();
    void menuPosition_data();
    void menuPosition();
    void trayIcon_data();
    void trayIcon();
    void iconBadge_data();
    void iconBadge();
    void badgeLeavesTheStateIconRecognisable_data();
    void badgeLeavesTheStateIconRecognisable();
    void flashingAlternatesWithinItsPair();
    void toolTip_data();
    void toolTip();
    void toolTipOfProfiles_data();
    void toolTipOfProfiles();
    void menuLastKnownProblems();
    void profileLine_data();
    void profileLine();
    void staleProfileLines();
    void trayMessage_data();
    void trayMessage();
    void notificationText_data();
    void notificationText();
    void pollMessageText_data();
    void pollMessageText();
    void heldMessagesComeOutAsOne_data();
    void heldMessagesComeOutAsOne();
    void webLinks_data();
    void webLinks();
    void objectAnchorIsEscaped_data();
    void objectAnchorIsEscaped();
    void statusPageUrl_data();
    void statusPageUrl();
    void icingaHeadingsOpenIcingaWeb();
    void menuSectionsOfTwoProfiles();
    void menuPlaceholders_data();
    void menuPlaceholders();
    void menuEntryDetails_data();
    void menuEntryDetails();
    void menuSortsByLowerCaseName();
    void menuEntryStateAndHandledMark_data();
    void menuEntryStateAndHandledMark();
    void menuKinds_data();
    void menuKinds();
    void menuWithoutEnabledProfiles_data();
    void menuWithoutEnabledProfiles();
    void burstThreshold_data();
    void burstThreshold();
    void burstSummary_data();
    void burstSummary();
};

// One step of the cascade (overlapping allowed): 15 pixels down and to the
// right, back to 100 near the right or bottom edge, and back sooner when the
// window would reach past the free area.
void tst_AlertPieces::popupCascade_data()
{
    // `from` is the place of the previous window, counted from the corner of the area, while `to`
    // is the expected place on the screen. The two count alike only where the area begins at 0,0.
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");

    const QRect large(QPoint(0, 0), screen1280);
    const QSize plain(280, 121);
    // Both coordinates grow by 15: 100 + 15 = 115.
    QTest::newRow("first window") << large << plain << QPoint(100, 100) << QPoint(115, 115);
    QTest::newRow("second window") << large << plain << QPoint(115, 115) << QPoint(130, 130);
    // The last step that does not wrap on the y axis: 804 + 15 = 819. The row below starts one
    // pixel lower and gets 820, which is too far.
    QTest::newRow("at both limits") << large << plain << QPoint(880, 804) << QPoint(895, 819);
    // 805 + 15 = 820 sends y back to 100, though a window 121 high would still fit there (820 +
    // 121 = 941 of 1024). The limit keeps a distance from the edge and is not just the window's
    // reach. x is not affected and goes on to 415.
    QTest::newRow("below the bottom limit") << large << plain << QPoint(400, 805) << QPoint(415, 100);
    // The same for x alone: 895 + 15 = 910 goes back to 100 while y moves on to 315. The two axes
    // wrap independently.
    QTest::newRow("past the right limit") << large << plain << QPoint(895, 300) << QPoint(100, 315);
    // 915 is past the limit on both axes, so the cascade is back where it began.
    QTest::newRow("past both") << large << plain << QPoint(900, 900) << QPoint(100, 100);
    // A tall window wraps before its lower part would leave the screen.
    QTest::newRow("tall window, 1024 x 768")
        << QRect(0, 0, 1024, 768) << QSize(280, 400) << QPoint(100, 400) << QPoint(115, 100);
    // 352 + 15 = 367, and 367 + 400 = 767 still lies within the height of 768, so there is no
    // wrap. In the row above, 415 + 400 = 815 would reach past the bottom, and y goes back to 100.
    QTest::newRow("tall window at the limit")
        << QRect(0, 0, 1024, 768) << QSize(280, 400) << QPoint(100, 352) << QPoint(115, 367);
    // Higher than the whole area: as high up as it goes.
    QTest::newRow("window higher than the screen")
        << QRect(0, 0, 1024, 768) << QSize(280, 900) << QPoint(100, 100) << QPoint(115, 0);
    // A second screen to the right, below a panel: offsets from its free area.
    QTest::newRow("second screen") << QRect(1280, 24, 1024, 744) << plain << QPoint(100, 100)
                                   << QPoint(1395, 139);
}

// Takes a single step per row. What happens over many steps, with one cascade carried along, is
// left to cascadeStaysOnTheScreen().
void tst_AlertPieces::popupCascade()
{
    QFETCH(QRect, area);
    QFETCH(QSize, window);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);

    // The cascade starts from an offset inside the area, not from a point on the screen. For the
    // second screen 100,100 steps to 115,115, and the area's corner is added: 1280 + 115 = 1395
    // and 24 + 115 = 139.
    PopupPlacement::Cascade cascade{from};
    QCOMPARE(PopupPlacement::step(cascade, area, window), to);
}

// A long cascade of windows of every height on small screens: every window
// lies wholly inside the free area.
void tst_AlertPieces::cascadeStaysOnTheScreen()
{
    // One area at the origin, one that begins 24 pixels down and one that begins at x = 1280. A
    // place that forgot the area's own corner would lie outside the last of them at once.
    for (const QRect &area : {QRect(0, 0, 1024, 768), QRect(0, 24, 1280, 776), QRect(1280, 0, 800, 600)}) {
        // One cascade for the 200 windows of an area, so every step starts from the place the one
        // before it left behind, wraps included.
        PopupPlacement::Cascade cascade;
        for (int i = 0; i < 200; ++i) {
            // The heights run from 121 to 420 in a scattered order: i = 8 gives 121 + 296 = 417,
            // and i = 9 gives 121 + 33 = 154. 37 and 300 share no factor, so none of the 200
            // heights repeats. Even 420 is less than the lowest area's 600, so a place inside
            // exists for each window.
            const QSize window(280, 121 + (i * 37) % 300);
            // The window's size goes in twice: step() needs it to know when to wrap, and the
            // rectangle needs it so that contains() tests the far edges as well as the corner.
            const QRect placed(PopupPlacement::step(cascade, area, window), window);
            QVERIFY2(area.contains(placed), qPrintable(QStringLiteral("window %1 at %2,%3 %4x%5")
                                                           .arg(i)
                                                           .arg(placed.x())
                                                           .arg(placed.y())
                                                           .arg(placed.width())
                                                           .arg(placed.height())));
        }
    }
}

// The expected places follow one search order: from the top of the area downwards, then on to the
// next column on the right. Rectangles in `taken` are x, y, width and height.
void tst_AlertPieces::freePlace_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QList<QRect>>("taken");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QPoint>("place");

    const QRect area(0, 0, 1280, 800);
    const QSize popup(280, 160);
    QTest::newRow("nothing open") << area << QList<QRect>{} << popup << true << QPoint(0, 0);
    // The second popup begins at y = 160, exactly where the first one ends. Windows that touch do
    // not count as overlapping.
    QTest::newRow("below the first") << area << QList<QRect>{{0, 0, 280, 160}} << popup << true << QPoint(0, 160);
    // The gap reaches from 160 to 320 and is as high as the popup, so an exact fit is accepted.
    QTest::newRow("into the gap a closed one left")
        << area << QList<QRect>{{0, 0, 280, 160}, {0, 320, 280, 160}} << popup << true << QPoint(0, 160);
    // From 160 to 300 there are 140 pixels, too few for 160. The next candidate lies under the
    // lower popup: 300 + 160 = 460, and 460 + 160 = 620 is within 800.
    QTest::newRow("a gap too small is passed over")
        << area << QList<QRect>{{0, 0, 280, 160}, {0, 300, 280, 160}} << popup << true << QPoint(0, 460);
    // Five times 160 uses up the 800 pixels of height, so the search moves right by one popup's
    // width, to x = 280.
    QTest::newRow("column full: the next column")
        << area
        << QList<QRect>{{0, 0, 280, 160}, {0, 160, 280, 160}, {0, 320, 280, 160}, {0, 480, 280, 160},
                        {0, 640, 280, 160}}
        << popup << true << QPoint(280, 0);
    // The column ends at 480 + 200 = 680. A further popup would need 840 of the 800 pixels, so the
    // 120 left over stay empty and the next column is taken.
    QTest::newRow("the last row would reach past the bottom")
        << area << QList<QRect>{{0, 0, 280, 160}, {0, 160, 280, 160}, {0, 320, 280, 160}, {0, 480, 280, 200}}
        << popup << true << QPoint(280, 0);
    // The search begins at the area's top, 24, and not at the top of the screen, where the popup
    // would cover the panel.
    QTest::newRow("below a panel") << QRect(0, 24, 1280, 776) << QList<QRect>{} << popup << true << QPoint(0, 24);
    // A popup on the first screen does not get in the way of the second: the place is the corner
    // of the area that was asked about.
    QTest::newRow("second screen") << QRect(1280, 0, 1024, 768) << QList<QRect>{{0, 0, 280, 160}} << popup << true
                                   << QPoint(1280, 0);
    // 800 pixels do not fit into 768, even with nothing open. The point in this row is a filler
    // that freePlace() does not compare.
    QTest::newRow("larger than the screen") << QRect(0, 0, 1024, 768) << QList<QRect>{} << QSize(280, 800) << false
                                            << QPoint();
    // Fills the area with a grid: columns at x = 0, 280 and 560, six rows from y = 0 to 605, 18
    // windows in all. That leaves a strip of 184 pixels at the right and one of 42 at the bottom.
    QList<QRect> full;
    for (int x = 0; x + 280 <= 1024; x += 280)
        for (int y = 0; y + 121 <= 768; y += 121)
            full << QRect(x, y, 280, 121);
    // Neither strip has room: 184 is less than the width of 280, and 42 less than the height of
    // 121.
    QTest::newRow("screen full") << QRect(0, 0, 1024, 768) << full << QSize(280, 121) << false << QPoint();
    // The same full grid, but a window just 184 wide: 840 + 184 = 1024 fits exactly. The search
    // must therefore also try the right edge of the last column.
    QTest::newRow("room only in the strip at the right")
        << QRect(0, 0, 1024, 768) << full << QSize(184, 121) << true << QPoint(840, 0);
}

void tst_AlertPieces::freePlace()
{
    QFETCH(QRect, area);
    QFETCH(QList<QRect>, taken);
    QFETCH(QSize, size);
    QFETCH(bool, found);
    QFETCH(QPoint, place);

    QPoint got;
    QCOMPARE(PopupPlacement::findFreePlace(area, taken, size, &got), found);
    // The place has a meaning only when one was found, so the rows that expect false say nothing
    // about it.
    if (found)
        QCOMPARE(got, place);
}

// expectedPopups is how many of the sixty changes get a popup of their own before the rest go to
// the summary. -1 leaves the number open, and then just the rules about the area and overlaps are
// tested.
void tst_AlertPieces::popupsSideBySide_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("frameExtra");
    QTest::addColumn<QList<int>>("heights");
    QTest::addColumn<int>("expectedPopups");

    // Plain popups are 121 pixels high, with the plugin's output and "since"
    // about 160; in Russian the texts are longer but the popups as high.
    const QList<int> plain{121};
    const QList<int> withOutput{160};
    // Taken in turn, starting over after the fifth, so windows of different heights end up beside
    // and below each other and the columns do not line up.
    const QList<int> mixed{121, 160, 121, 200, 140};
    // At 1280 x 800, 4 columns of 6 plain popups, one place kept for the
    // summary; at 1024 x 768 with the output, 3 columns of 4 with the
    // summary's place below them.
    QTest::newRow("1280 x 800, plain") << QRect(0, 0, 1280, 800) << QSize(0, 0) << plain << 23;
    // 800 / 160 gives five rows without a remainder, and 1280 / 280 gives four columns: 20 places.
    // Nothing is left below the columns, so the summary costs one of them and 19 remain.
    QTest::newRow("1280 x 800, with output") << QRect(0, 0, 1280, 800) << QSize(0, 0) << withOutput << 19;
    // Three columns (3 * 280 = 840) of six (6 * 121 = 726) make 18 places. The 42 pixels below are
    // too few for a summary 121 high, so it takes one place and 17 remain.
    QTest::newRow("1024 x 768, plain") << QRect(0, 0, 1024, 768) << QSize(0, 0) << plain << 17;
    // Four popups of 160 use 640 of the 768 pixels. The 128 below them are enough for the
    // summary's 121, so all 3 * 4 = 12 places go to popups.
    QTest::newRow("1024 x 768, with output") << QRect(0, 0, 1024, 768) << QSize(0, 0) << withOutput << 12;
    QTest::newRow("1024 x 768, mixed heights") << QRect(0, 0, 1024, 768) << QSize(0, 0) << mixed << -1;
    // The frame makes a window 290 x 190. Four columns (1160) and four rows (760 of 770) give 16
    // places, and one of them is kept for the summary.
    QTest::newRow("framed, below a panel") << QRect(0, 30, 1280, 770) << QSize(10, 30) << withOutput << 15;
    QTest::newRow("second screen, framed") << QRect(1280, 0, 800, 600) << QSize(4, 24) << mixed << -1;
    // Two columns of one popup each: below it 250 - 160 = 90 pixels are left, too few for the
    // summary. One place goes to the summary, so a single popup is shown.
    QTest::newRow("screen lower than two popups") << QRect(0, 0, 600, 250) << QSize(0, 0) << withOutput << 1;
}

// Sixty changes in a row: each popup goes to a free place inside the area,
// none meets another or the summary, and once the screen is full the rest go
// into the summary, which lies inside the area too.
void tst_AlertPieces::popupsSideBySide()
{
    QFETCH(QRect, area);
    QFETCH(QSize, frameExtra);
    QFETCH(QList<int>, heights);
    QFETCH(int, expectedPopups);

    // The frame is added to the summary as well as to the popups. Without it, windows that fit by
    // their contents alone would overlap by their borders on the screen.
    const QSize summary = QSize(280, 121) + frameExtra;
    QList<QRect> taken;
    bool summaryOpen = false;
    int inSummary = 0;
    for (int i = 0; i < 60; ++i) {
        const QSize window = QSize(280, heights.at(i % heights.size())) + frameExtra;
        // The summary's size is passed with every call, even before there is one, because its
        // place has to be kept free while popups are still being placed.
        const PopupPlacement::Decision decision =
            PopupPlacement::placeBesideOthers(area, taken, window, summary, summaryOpen);
        // The decision tells a position and which window goes there, so the size has to be chosen
        // to match: the summary's for the first change that no longer fits, the popup's otherwise.
        const QRect placed(decision.position, decision.toSummary ? summary : window);
        if (decision.toSummary) {
            ++inSummary;
            // From here on a change is added to the summary that is already open and no window
            // appears. The checks below must be skipped, as the summary is itself in `taken` and
            // would be found to overlap itself.
            if (summaryOpen)
                continue;
            summaryOpen = true;
        }
        QVERIFY2(area.contains(placed), qPrintable(QStringLiteral("window %1 leaves the area").arg(i)));
        // Tests against all windows so far. The summary is among them, so a lower popup that still
        // finds room after the summary has opened must keep clear of it too.
        for (const QRect &other : std::as_const(taken))
            QVERIFY2(!other.intersects(placed), qPrintable(QStringLiteral("window %1 overlaps another").arg(i)));
        // Both popups and the summary are entered here, and nothing is taken out again during the
        // run.
        taken << placed;
    }
    // Sixty changes are far more than the areas hold (23 popups is the largest count expected), so
    // a run that never needed the summary would mean windows had been placed wrongly.
    QVERIFY(summaryOpen);
    // Every change ended in one of two ways, so the popups are what remains: 37 changes in the
    // summary leave 23.
    const int popups = 60 - inSummary;
    QVERIFY(popups >= 1);
    if (expectedPopups >= 0)
        QCOMPARE(popups, expectedPopups);
}

// Popups closed after the screen filled: the next change takes a freed
// place while the summary stays; after all were closed the next ones start
// again at the top-left corner, one below the other, never on one spot.
void tst_AlertPieces::freedPlacesAreTakenAgain()
{
    // Room for three columns of four popups, with 128 pixels below each column for the summary: 12
    // popups. The twenty changes below therefore fill the screen and open the summary.
    const QRect area(0, 0, 1024, 768);
    const QSize popup(280, 160);
    const QSize summary(280, 121);
    QList<QRect> taken;
    bool summaryOpen = false;
    QRect summaryRect;
    for (int i = 0; i < 20; ++i) {
        const auto decision = PopupPlacement::placeBesideOthers(area, taken, popup, summary, summaryOpen);
        if (!decision.toSummary) {
            // Just the popups go into `taken`; the summary is kept in summaryRect.
            // popupsSideBySide() mixes the two, but here the list is indexed later and must hold
            // nothing else.
            taken << QRect(decision.position, popup);
        } else if (!summaryOpen) {
            summaryOpen = true;
            summaryRect = QRect(decision.position, summary);
        }
    }
    QVERIFY(summaryOpen);
    // A column holds four popups, so index 4 is the first of the second column. Closing one in the
    // middle tells reuse of the gap apart from simply going on after the last popup.
    const QRect closed = taken.takeAt(4);
    // The summary is now handed over among the taken windows and said to be open. A free place
    // still goes before the summary: the change gets its own popup, at the very spot of the closed
    // one.
    auto decision = PopupPlacement::placeBesideOthers(area, QList<QRect>(taken) << summaryRect, popup, summary, true);
    QVERIFY(!decision.toSummary);
    QCOMPARE(decision.position, closed.topLeft());

    // "Close all messages", then a new batch.
    taken.clear();
    // Collects the places in order, so that the comparison below tells both that they differ and
    // that they run downwards from the corner.
    QList<QPoint> corners;
    for (int i = 0; i < 3; ++i) {
        // The summary has been closed along with the popups, so neither the list nor the flag
        // mentions it. `taken` grows after each call; without that, the three popups would all be
        // given the corner.
        decision = PopupPlacement::placeBesideOthers(area, taken, popup, summary, false);
        QVERIFY(!decision.toSummary);
        taken << QRect(decision.position, popup);
        corners << decision.position;
    }
    QCOMPARE(corners, (QList<QPoint>{{0, 0}, {0, 160}, {0, 320}}));
}

// `cursor` is the point that was clicked and `expected` the menu's top left corner. The menu opens
// to the right of and below the pointer unless it would leave the screen.
void tst_AlertPieces::menuPosition_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QSize>("menu");
    QTest::addColumn<QPoint>("expected");

    const QSize menu(200, 300);
    QTest::newRow("room everywhere") << QPoint(600, 500) << menu << QPoint(600, 500);
    // 1200 + 200 = 1400 is past 1280, so the menu opens to the left of the pointer and ends at it:
    // 1200 - 200 = 1000. y keeps its value, since each axis is decided for itself.
    QTest::newRow("near the right edge") << QPoint(1200, 500) << menu << QPoint(1000, 500);
    // 900 + 300 = 1200 is past 1024, so the menu opens upwards: 900 - 300 = 600.
    QTest::newRow("near the bottom edge") << QPoint(600, 900) << menu << QPoint(600, 600);
    // Both axes turn over: 1270 - 200 = 1070 and 1020 - 300 = 720.
    QTest::newRow("bottom right corner") << QPoint(1270, 1020) << menu << QPoint(1070, 720);
    // 1080 + 200 = 1280 and 724 + 300 = 1024 reach the edges exactly, which still counts as room.
    QTest::newRow("just fits") << QPoint(1080, 724) << menu << QPoint(1080, 724);
    // 150 + 1200 is too far to the right and 150 - 1200 is negative, so the menu begins at the
    // left edge.
    QTest::newRow("wider than the room on the left") << QPoint(150, 100) << QSize(1200, 300) << QPoint(0, 100);
    // The vertical counterpart: 200 + 1000 is past 1024 and 200 - 1000 is negative, which leaves
    // the top edge. The menu's beginning stays in view.
    QTest::newRow("taller than the room above") << QPoint(100, 200) << QSize(200, 1000) << QPoint(100, 0);
    // Negative coordinates are raised to 0, so no part of the menu is cut off at the top or the
    // left.
    QTest::newRow("cursor left of the screen") << QPoint(-20, -5) << menu << QPoint(0, 0);
}

void tst_AlertPieces::menuPosition()
{
    QFETCH(QPoint, cursor);
    QFETCH(QSize, menu);
    QFETCH(QPoint, expected);

    QCOMPARE(PopupPlacement::menuPosition(cursor, menu, screen1280), expected);
}

// `active` counts the running profiles and `failed` those without an answer. Three outcomes are
// told apart: none running, at least one failed, all in order.
void tst_AlertPieces::trayIcon_data()
{
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("icon");

    const QString normal = QStringLiteral(":/icons/icon16x16.png");
    // Going by its use here, this icon tells that no profile is running. Hosts or services with
    // problems do not come into the choice at all.
    const QString noneRunning = QStringLiteral(":/icons/icon16x16-problem.png");
    const QString stale = QStringLiteral(":/icons/icon16x16-stale.png");
    QTest::newRow("one running") << 1 << 0 << normal;
    QTest::newRow("three running, none failed") << 3 << 0 << normal;
    // One failed profile is enough for the stale icon, however many others answer.
    QTest::newRow("one of three failed") << 3 << 1 << stale;
    QTest::newRow("two of three failed") << 3 << 2 << stale;
    QTest::newRow("all three failed") << 3 << 3 << stale;
    QTest::newRow("the only one failed") << 1 << 1 << stale;
    QTest::newRow("all stopped") << 0 << 0 << noneRunning;
    // With nothing running the failed count does not matter, so a count left over from a stopped
    // profile cannot bring up the stale icon.
    QTest::newRow("stopped, one still counted failed") << 0 << 1 << noneRunning;
}

void tst_AlertPieces::trayIcon()
{
    QFETCH(int, active);
    QFETCH(int, failed);
    QFETCH(QString, icon);

    QCOMPARE(AlertTexts::trayIconFor(active, failed), icon);
}

void tst_AlertPieces::iconBadge_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("centred");

    // Every count is run with both ways of filling the tray's square, as the reference picture in
    // iconBadge() is made differently for each.
    for (const bool centred : {true, false}) {
        const char *fit = centred ? "centred" : "enlarged";
        QTest::addRow("none, %s", fit) << 0 << QString() << centred;
        QTest::addRow("seven, %s", fit) << 7 << QStringLiteral("7") << centred;
        QTest::addRow("ninety-nine, %s", fit) << 99 << QStringLiteral("99") << centred;
        // Numbers of three figures are shown as "99+", which keeps the badge's text to three
        // characters; 99 itself, in the row above, is still written out.
        QTest::addRow("a hundred and twenty, %s", fit) << 120 << QStringLiteral("99+") << centred;
    }
}

// The badge's words, and the icon as the tray gets it at 22 pixels: the
// state icon untouched at 0, a blue badge in the lower right corner
// otherwise, and above the badge the state icon as the tray would show it
// without one (the 16-pixel icon in the middle, or enlarged). The pictures
// are saved as artifacts to be looked at.
void tst_AlertPieces::iconBadge()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QFETCH(bool, centred);
    const IconBadge::Fit fit = centred ? IconBadge::Fit::Centred : IconBadge::Fit::Enlarged;
    QCOMPARE(IconBadge::text(count), text);

    const QIcon state(QString::fromLatin1(AlertTexts::problemIcon));
    // The icon file is 16 pixels, and a QIcon does not enlarge its pictures by itself. 22 is thus
    // a size where the two ways of fitting give different results.
    const QImage badged = IconBadge::withCount(state, count, fit).pixmap(22, 22).toImage();
    if (text.isEmpty()) {
        // Two images with different pixel formats count as unequal even if they look the same,
        // hence the conversion on both sides. With no badge the result must be what the state icon
        // itself would deliver.
        QCOMPARE(badged.convertToFormat(QImage::Format_ARGB32),
                 state.pixmap(22, 22).toImage().convertToFormat(QImage::Format_ARGB32));
    } else {
        // The expected picture is drawn here with plain Qt calls instead of IconBadge::plain(), so
        // the test does not lean on the code it checks.
        QImage plain(22, 22, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels. Without this the margin around a centred icon would
        // be compared with leftovers of memory.
        plain.fill(Qt::transparent);
        QPainter painter(&plain);
        // Centred, the 16-pixel icon leaves (22 - 16) / 2 = 3 pixels free on each side. Enlarged,
        // it is smoothly scaled to the full 22.
        if (centred)
            state.paint(&painter, plain.rect());
        else
            painter.drawPixmap(0, 0, state.pixmap(22, 22).scaled(22, 22, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        painter.end();
        QCOMPARE(badged.size(), QSize(22, 22));
        // Counts the pixels of exactly the badge's colour in the lower right quarter, 11 x 11 =
        // 121 pixels. Ten are enough, because the figures cover part of the badge and smoothed
        // edges have mixed colours.
        int blue = 0;
        for (int y = 11; y < 22; ++y)
            for (int x = 11; x < 22; ++x)
                blue += badged.pixelColor(x, y) == IconBadge::colour();
        QVERIFY2(blue >= 10, qPrintable(QString::number(blue)));
        // Brought into the format of `plain`, since half-transparent colours are rounded
        // differently when stored premultiplied, and the exact comparison below would stumble over
        // that.
        const QImage shown = badged.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Four samples from the top five rows, well above the badge. With a centred icon 1,1 lies
        // in the empty margin and 4,4 on the icon, so a shifted icon would show up as well.
        for (const QPoint &p : {QPoint(1, 1), QPoint(4, 4), QPoint(8, 3), QPoint(12, 2)})
            QCOMPARE(shown.pixelColor(p), plain.pixelColor(p));
    }
    // Succeeds when the directory is already there. It is called in the test itself so that a
    // single row can be run alone.
    QDir().mkpath(QStringLiteral(VIGITRAY_ARTIFACTS_DIR));
    // A picture that cannot be saved fails the test. Count and fit go into the name, as in
    // tray-icon-120-centred.png, so the rows do not overwrite each other's files.
    QVERIFY(IconBadge::withCount(state, count, fit)
                .pixmap(64, 64)
                .save(QStringLiteral(VIGITRAY_ARTIFACTS_DIR "/tray-icon-%1-%2.png")
                          .arg(count)
                          .arg(centred ? QLatin1String("centred") : QLatin1String("enlarged"))));
}

namespace {

// Width x height, then the corner: QRect(11, 13, 11, 9) becomes "11x9+11+13". It is used in the
// messages of failed checks.
QString describeRect(const QRect &r)
{
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The straight-line distance in red, green and blue, cut to a whole number: 0 for equal colours
// and 441 between black and white. Transparency does not enter into it.
int colourDistance(const QColor &a, const QColor &b)
{
    const int r = a.red() - b.red();
    const int g = a.green() - b.green();
    const int bl = a.blue() - b.blue();
    return int(std::sqrt(double(r * r + g * g + bl * bl)));
}

// The colours that cover most of an icon's opaque pixels, most first.
QList<QColor> mainColours(const QImage &icon, int howMany)
{
    // Counts the pixels per colour and sorts the colours by that count. Just fully opaque pixels
    // take part, since a smoothed edge would add many rare mixed colours.
    QHash<QRgb, int> counts;
    const QImage image = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                ++counts[image.pixel(x, y)];
    QList<QRgb> colours = counts.keys();
    // The keys being sorted come from the same table, so looking them up with [] adds nothing to
    // it. Colours with equal counts come out in no particular order.
    std::sort(colours.begin(), colours.end(), [&](QRgb a, QRgb b) { return counts[a] > counts[b]; });
    QList<QColor> out;
    // An icon with fewer colours than asked for gives a shorter list, so callers must not rely on
    // howMany entries.
    for (qsizetype i = 0; i < qMin<qsizetype>(howMany, colours.size()); ++i)
        out << QColor::fromRgb(colours[i]);
    return out;
}

// badgeLeavesTheStateIconRecognisable() runs through this list. An icon that is to carry a badge
// is covered by the test once it is entered here.
const QStringList stateIcons{QStringLiteral(":/icons/icon16x16.png"), QStringLiteral(":/icons/icon16x16-problem.png"),
                             QStringLiteral(":/icons/icon16x16-stale.png"),
                             QStringLiteral(":/icons/icon16x16-host-down-1.png"),
                             QStringLiteral(":/icons/icon16x16-host-down-2.png"),
                             QStringLiteral(":/icons/icon16x16-host-up-1.png"),
                             QStringLiteral(":/icons/icon16x16-host-up-2.png")};

} // namespace

// Seven icons, two counts, three sizes and two fits make 84 rows. 3 gives a badge with one figure,
// and 120 the widest text, "99+", which covers most of the icon.
void tst_AlertPieces::badgeLeavesTheStateIconRecognisable_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("centred");

    for (const QString &icon : stateIcons)
        for (const int count : {3, 120})
            for (const int side : {16, 22, 32})
                for (const bool centred : {true, false})
                    QTest::addRow("%s, %d, %d px, %s", qPrintable(QFileInfo(icon).baseName()), count, side,
                                  centred ? "centred" : "enlarged")
                        << icon << count << side << centred;
}

// Each state icon with a small and a large badge at the sizes trays use:
// the upper half of the icon is left as it was, and at least 60 % of its
// pixels, so the state (the colours, the stale icon's clock) is still
// seen; the badge's blue is far from the icon's main colours (its ground and
// its mark) and its figures are white.
void tst_AlertPieces::badgeLeavesTheStateIconRecognisable()
{
    QFETCH(QString, icon);
    QFETCH(int, count);
    QFETCH(int, side);
    QFETCH(bool, centred);
    const IconBadge::Fit fit = centred ? IconBadge::Fit::Centred : IconBadge::Fit::Enlarged;
    const QIcon state(icon);

    // The reference is the same icon at the same size and fit without a badge. Any pixel that
    // differs from it is therefore the badge's doing.
    const QImage plain = IconBadge::plain(state, side, fit).toImage().convertToFormat(QImage::Format_ARGB32);
    // Both images are put into one format, because raw pixel values are compared below.
    const QImage badged =
        IconBadge::withCount(state, count, fit).pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(badged.size(), QSize(side, side));

    // iconPixels counts the pixels where the plain icon shows something, and kept those of them
    // that the badge left alone. Transparent ones are left out, since an untouched empty margin
    // would make the share look better than it is.
    int iconPixels = 0;
    int kept = 0;
    int badgeBlue = 0;
    int white = 0;
    QRect changed;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const bool same = badged.pixel(x, y) == plain.pixel(x, y);
            if (qAlpha(plain.pixel(x, y)) > 0) {
                ++iconPixels;
                kept += same;
            }
            // The union of single pixels grows into the smallest rectangle around everything the
            // badge changed. It starts out null, and a union with a null rectangle gives the other
            // one.
            if (!same)
                changed |= QRect(x, y, 1, 1);
            const QColor c = badged.pixelColor(x, y);
            // A distance below 40 also takes in pixels that are slightly mixed at the edges. The
            // icon's own main colours cannot slip in, as they are required further down to be at
            // least 150 away.
            badgeBlue += colourDistance(c, IconBadge::colour()) < 40;
            // Just changed pixels count as white, because an icon may have white parts of its own
            // that say nothing about the badge's figures. Lightness runs from 0 to 255.
            white += !same && c.lightness() > 200;
        }
    }
    // One text for all the checks below, so whichever fails first shows the share, the total and
    // the badge's rectangle together.
    const QString what = QStringLiteral("kept %1 of %2, badge %3").arg(kept).arg(iconPixels).arg(describeRect(changed));
    // At 22 pixels the badge may begin in row 11 at the earliest. If nothing was changed at all,
    // the null rectangle's top is 0 and this check fails too, so a missing badge is noticed.
    QVERIFY2(changed.top() >= side / 2, qPrintable(what));
    // bottom() and right() are the last row and column inside the rectangle, so side - 1 means
    // that the badge reaches right into the corner.
    QVERIFY2(changed.bottom() == side - 1 && changed.right() == side - 1, qPrintable(what));
    // 60 percent in whole numbers: of 256 icon pixels at least 154 must be kept, as 153 * 10 is
    // less than 256 * 6 = 1536.
    QVERIFY2(kept * 10 >= iconPixels * 6, qPrintable(what));
    // The blue area required grows with the size: 8 pixels at 16, 11 at 22 and 16 at 32.
    QVERIFY2(badgeBlue >= side / 2, qPrintable(what));
    QVERIFY2(white >= 3, qPrintable(what + QStringLiteral(", white %1").arg(white)));

    // Reads the picture from its own file and not from the scaled image, where smoothing would
    // have mixed new colours. The two most frequent ones are compared with the badge's blue.
    for (const QColor &main : mainColours(QImage(icon), 2))
        QVERIFY2(colourDistance(main, IconBadge::colour()) >= 150,
                 qPrintable(main.name() + QLatin1String(" against ") + IconBadge::colour().name()));

    // Eight times enlarged, pixel for pixel, to be looked at.
    QDir().mkpath(QStringLiteral(VIGITRAY_ARTIFACTS_DIR));
    // scaled() does not smooth unless asked to, so each pixel becomes a block of 8 x 8: an icon of
    // 16 pixels is saved as 128 x 128.
    QVERIFY(QPixmap::fromImage(badged)
                .scaled(side * 8, side * 8)
                .save(QStringLiteral(VIGITRAY_ARTIFACTS_DIR "/badge-%1-%2-%3px-%4.png")
                          .arg(QFileInfo(icon).baseName())
                          .arg(count)
                          .arg(side)
                          .arg(centred ? QLatin1String("centred") : QLatin1String("enlarged"))));
}

// The flag chooses the pair: false for a problem, true for a recovery. The next icon follows from
// the one shown and that flag alone, so no counter has to be kept between the ticks.
void tst_AlertPieces::flashingAlternatesWithinItsPair()
{
    const QString down1 = QStringLiteral(":/icons/icon16x16-host-down-1.png");
    const QString down2 = QStringLiteral(":/icons/icon16x16-host-down-2.png");
    const QString up1 = QStringLiteral(":/icons/icon16x16-host-up-1.png");
    const QString up2 = QStringLiteral(":/icons/icon16x16-host-up-2.png");

    QCOMPARE(AlertTexts::firstFlashIcon(false), down1);
    QCOMPARE(AlertTexts::firstFlashIcon(true), up1);
    // Two calls lead from the first icon to the second and back, so the flashing can go on without
    // end.
    QCOMPARE(AlertTexts::nextFlashIcon(down1, false), down2);
    QCOMPARE(AlertTexts::nextFlashIcon(down2, false), down1);
    QCOMPARE(AlertTexts::nextFlashIcon(up1, true), up2);
    QCOMPARE(AlertTexts::nextFlashIcon(up2, true), up1);
    // A new alert of the other kind while an icon of the old pair shows:
    // the new pair starts from its first icon.
    QCOMPARE(AlertTexts::nextFlashIcon(down1, true), up1);
    // The same in the other direction: a problem that arrives while the recovery icons flash
    // starts with the first problem icon.
    QCOMPARE(AlertTexts::nextFlashIcon(up1, false), down1);
}

void tst_AlertPieces::toolTip_data()
{
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("hosts");
    QTest::addColumn<int>("services");
    QTest::addColumn<int>("handledHosts");
    QTest::addColumn<int>("handledServices");
    QTest::addColumn<QString>("text");

    // With no profile running the counts are left out, even though this row passes some that are
    // not 0.
    QTest::newRow("nothing running") << 0 << 4 << 2 << 1 << 1 << QStringLiteral("Vigitray\nNo active profiles found.");
    QTest::newRow("two profiles")
        << 2 << 3 << 12 << 0 << 0
        << QStringLiteral("Vigitray\nActive profiles: 2\nHosts down count: 3\nProblem services: 12\n"
                          "Data obtained: 07:05:09 03.02.2024");
    QTest::newRow("all well") << 1 << 0 << 0 << 0 << 0
                              << QStringLiteral("Vigitray\nActive profiles: 1\nHosts down count: 0\n"
                                                "Problem services: 0\nData obtained: 07:05:09 03.02.2024");
    // Handled problems are part of the number before the bracket: 7 services of which 2 are
    // handled, not 9. The host line has no bracket, as none of its problems is handled.
    QTest::newRow("handled services")
        << 1 << 2 << 7 << 0 << 2
        << QStringLiteral("Vigitray\nActive profiles: 1\nHosts down count: 2\nProblem services: 7 (2 handled)\n"
                          "Data obtained: 07:05:09 03.02.2024");
    // The bracket belongs to each line separately; here just the hosts have one, and it reads the
    // same for a single problem as for several.
    QTest::newRow("one handled host")
        << 1 << 1 << 0 << 1 << 0
        << QStringLiteral("Vigitray\nActive profiles: 1\nHosts down count: 1 (1 handled)\nProblem services: 0\n"
                          "Data obtained: 07:05:09 03.02.2024");
}

void tst_AlertPieces::toolTip()
{
    QFETCH(int, active);
    QFETCH(int, hosts);
    QFETCH(int, services);
    QFETCH(int, handledHosts);
    QFETCH(int, handledServices);
    QFETCH(QString, text);

    // A day, month and hour below ten show that the text is padded with zeros and puts the day
    // before the month: 07:05:09 03.02.2024.
    const QDateTime at(QDate(2024, 2, 3), QTime(7, 5, 9));
    // The order of the members is hosts, services, handled hosts, handled services. They are plain
    // numbers filled in by position, so a swap would compile without a word.
    const AlertTexts::ProblemCounts counts{hosts, services, handledHosts, handledServices};
    QCOMPARE(AlertTexts::toolTip(active, counts, at), text);
}

void tst_AlertPieces::toolTipOfProfiles_data()
{
    // Each profile: "name hosts services obtained-hh:mm:ss [noanswer-hh:mm |
    // wait=hh:mm | live]".
    QTest::addColumn<QStringList>("profiles");
    QTest::addColumn<QString>("text");

    QTest::newRow("none running") << QStringList{} << QStringLiteral("Vigitray\nNo active profiles found.");
    // A profile running alone is not named, and the text is the same as that of the overload which
    // takes plain counts.
    QTest::newRow("one profile: as ever")
        << QStringList{"kit 1 2 21:04:10"}
        << QStringLiteral("Vigitray\nActive profiles: 1\nHosts down count: 1\nProblem services: 2\n"
                          "Data obtained: 21:04:10 03.02.2024");
    // Before the first answer there is no time to show, so the "Data obtained" line is missing
    // while the counts stand at 0.
    QTest::newRow("one profile, no answer yet")
        << QStringList{"kit 0 0 -"} << QStringLiteral("Vigitray\nActive profiles: 1\nHosts down count: 0\nProblem services: 0");
    // Old counts are not shown as if they were current: with no answering profile the two count
    // lines disappear. The bracket tells from when the last known problems are, to the minute.
    QTest::newRow("one profile without answer: no counts")
        << QStringList{"kit 1 2 21:04:10 21:05"}
        << QStringLiteral("Vigitray\nActive profiles: 1\nkit: no answer since 21:05 (problems as of 21:04)");
    // The counts are added up, 1 + 3 = 4 hosts and 2 + 4 = 6 services, but the times are not
    // merged. Each gets a line with the profile's name.
    QTest::newRow("two answering: times per profile")
        << QStringList{"kit 1 2 21:04:10", "lab 3 4 21:04:12"}
        << QStringLiteral("Vigitray\nActive profiles: 2\nHosts down count: 4\nProblem services: 6\n"
                          "Data obtained (kit): 21:04:10 03.02.2024\nData obtained (lab): 21:04:12 03.02.2024");
    // Just lab is counted, 3 hosts and 4 services, although kit's last numbers are known. lab's
    // time carries its name even though it is the one time shown, because two profiles are
    // running.
    QTest::newRow("one answering, one not: the silent one's counts left out")
        << QStringList{"kit 1 2 21:04:10 21:05", "lab 3 4 21:06:12"}
        << QStringLiteral("Vigitray\nActive profiles: 2\nHosts down count: 3\nProblem services: 4\n"
                          "kit: no answer since 21:05 (problems as of 21:04)\nData obtained (lab): 21:06:12 03.02.2024");
    // Nothing was ever obtained, so the bracket with the time of the last known problems is left
    // out.
    QTest::newRow("no answer ever")
        << QStringList{"kit 0 0 - 21:05"} << QStringLiteral("Vigitray\nActive profiles: 1\nkit: no answer since 21:05");
    // Waiting is not yet failing. The counts stay, a line with the start of the wait is added, and
    // the time of the last data is still given.
    QTest::newRow("waiting: still counted")
        << QStringList{"kit 1 2 21:04:10 wait=21:05"}
        << QStringLiteral("Vigitray\nActive profiles: 1\nHosts down count: 1\nProblem services: 2\n"
                          "kit: waiting for an answer since 21:05\nData obtained: 21:04:10 03.02.2024");
    // The live mark follows the time of the data and changes nothing else in the text.
    QTest::newRow("live stream")
        << QStringList{"kit 1 2 21:04:10 live"}
        << QStringLiteral("Vigitray\nActive profiles: 1\nHosts down count: 1\nProblem services: 2\n"
                          "Data obtained: 21:04:10 03.02.2024 (live)");
    // Notes about waiting come before the lines with the times. The live mark stands on the line
    // of the profile it belongs to.
    QTest::newRow("one live, one waiting")
        << QStringList{"kit 1 2 21:04:10 live", "lab 3 4 21:04:12 wait=21:05"}
        << QStringLiteral("Vigitray\nActive profiles: 2\nHosts down count: 4\nProblem services: 6\n"
                          "lab: waiting for an answer since 21:05\n"
                          "Data obtained (kit): 21:04:10 03.02.2024 (live)\nData obtained (lab): 21:04:12 03.02.2024");
}

void tst_AlertPieces::toolTipOfProfiles()
{
    QFETCH(QStringList, profiles);
    const QDate day(2024, 2, 3);
    QList<AlertTexts::ProfileState> states;
    for (const QString &line : std::as_const(profiles)) {
        const QStringList f = line.split(QLatin1Char(' '));
        // A fresh state for each line: whatever the line does not mention stays unset, and the
        // tool tip has to cope with that.
        AlertTexts::ProfileState state;
        state.name = f[0];
        state.counts.hosts = f[1].toInt();
        state.counts.services = f[2].toInt();
        // A "-" leaves the time unset, which is how a profile that has not answered yet looks.
        if (f[3] != QLatin1String("-"))
            state.obtained = QDateTime(day, QTime::fromString(f[3], QStringLiteral("hh:mm:ss")));
        // The fifth word is optional and has three forms. "live" and "wait=" must be tried before
        // the plain time, since the last branch takes anything that is left.
        if (f.size() > 4 && f[4] == QLatin1String("live")) {
            state.live = true;
        } else if (f.size() > 4 && f[4].startsWith(QLatin1String("wait="))) {
            // mid(5) cuts off the five characters of "wait=", which leaves the hh:mm.
            state.waitingSince = QDateTime(day, QTime::fromString(f[4].mid(5), QStringLiteral("hh:mm")));
        } else if (f.size() > 4) {
            // The flag and the time are set together: the flag says that the counts are old, the
            // time since when.
            state.lastKnown = true;
            state.noAnswerSince = QDateTime(day, QTime::fromString(f[4], QStringLiteral("hh:mm")));
        }
        states.append(state);
    }
    // QTEST compares with the column of that name in the current row, so the text needs no QFETCH.
    QTEST(AlertTexts::toolTip(states), "text");
}

// A failed profile's problems stay listed, greyed, under the time its server
// stopped answering; without problems it still says monitoring failed.
void tst_AlertPieces::menuLastKnownProblems()
{
    // The members are filled by position: the configuration, whether monitoring failed, the hosts
    // and the services.
    ProfileProblems p{profile(QStringLiteral("Lab")), true, {}, {}};
    p.config.EnableHostsMonitoring = false;
    p.services = {object(1, 0, QStringLiteral("HTTP:web01"), QStringLiteral("CRITICAL"))};
    // The 30 seconds are there to show that the menu cuts the time to the minute and does not
    // round it up to 21:06.
    p.noAnswerSince = QDateTime(QDate(2024, 2, 3), QTime(21, 5, 30));
    // The second argument chooses the lists: 0 for both, 1 for the hosts, 2 for the services. With
    // 2 the switched-off host monitoring adds no entries.
    const QList<Entry> entries = ObjectsMenuModel::build({p}, 2);
    // Separator, heading, separator, the line about the old data, and the one service.
    QCOMPARE(entries.size(), 5);
    // The heading still opens the status page, and says since when the data is old.
    QCOMPARE(entries[1].text, QStringLiteral("Problem services: Lab \u2014 no answer since 21:05"));
    QVERIFY(entries[1].enabled);
    QCOMPARE(entries[3].text, QStringLiteral("no answer since 21:05 \u2014 last known problems"));
    QVERIFY(!entries[3].enabled);
    QCOMPARE(entries[4].text, QStringLiteral("HTTP:web01"));
    // The old problem can be read but not chosen. It keeps its state, checked in the next line, so
    // it can still be told what kind of problem it was.
    QVERIFY(!entries[4].enabled);
    QCOMPARE(entries[4].state, ObjectsMenuModel::StateKind::Critical);

    // Without problems: the heading marked, and monitoring said to be impossible.
    p.services.clear();
    // With an empty list there is nothing old to announce, so the extra line goes away and the
    // ordinary entry for failed monitoring takes its place.
    QCOMPARE(describe(ObjectsMenuModel::build({p}, 2)),
             (QStringList{"---", "Problem services: Lab \u2014 no answer since 21:05|" + servicesPage(p.config) + "|on",
                          "---", "   < monitoring is impossible >||off"}));

    // The server answers again. noAnswerSince still holds the old time, which shows that `failed`
    // alone decides: the heading loses its note, the service can be chosen and four entries
    // remain.
    p.services = {object(1, 0, QStringLiteral("HTTP:web01"), QStringLiteral("CRITICAL"))};
    p.failed = false;
    QCOMPARE(ObjectsMenuModel::build({p}, 2)[1].text, QStringLiteral("Problem services: Lab"));
    QVERIFY(ObjectsMenuModel::build({p}, 2).last().enabled);
    QCOMPARE(ObjectsMenuModel::build({p}, 2).size(), 4);
}

// The line that tells which profile an announcement comes from: only when
// more than one runs; the name and address as they are (plain text).
void tst_AlertPieces::profileLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("activeSessions");
    QTest::addColumn<QString>("heading");

    // With a single profile its name would tell nothing new, so the heading is empty.
    QTest::newRow("one profile: none") << "lab" << "nagios.lab" << 1 << QString();
    QTest::newRow("two profiles") << "lab" << "nagios.lab" << 2 << "Profile 'lab' (nagios.lab:443)";
    // The heading is used in plain text, so nothing is escaped; escaping here would put
    // "&lt;b&gt;" before the user's eyes.
    QTest::newRow("markup stays text") << "<b>lab</b> & co" << "nagios.lab" << 3
                                       << "Profile '<b>lab</b> & co' (nagios.lab:443)";
    // Without the brackets the port could not be told from the last group of the address.
    QTest::newRow("IPv6 address in brackets") << "v6" << "fd00::10" << 2 << "Profile 'v6' ([fd00::10]:443)";
}

void tst_AlertPieces::profileLine()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(int, activeSessions);
    QFETCH(QString, heading);

    const ServerConfig config = served(name, address);
    QCOMPARE(AlertTexts::profileHeading(config, activeSessions), heading);
    const QString text = QStringLiteral("3 hosts down");
    // Without a heading the text comes back unchanged, with no empty first line. Otherwise one
    // line break separates the two.
    QCOMPARE(AlertTexts::withProfileHeading(text, config, activeSessions),
             heading.isEmpty() ? text : heading + QLatin1Char('\n') + text);
}

// The lines the tray's context menu starts with: one per profile without
// answer, none while every profile answers.
void tst_AlertPieces::staleProfileLines()
{
    const QDate day(2024, 2, 3);
    AlertTexts::ProfileState kit;
    kit.name = QStringLiteral("kit");
    kit.obtained = QDateTime(day, QTime(21, 4, 10));
    // A copy of kit with another name: both have answered at the same time, and nothing but the
    // fields changed below sets them apart later.
    AlertTexts::ProfileState lab = kit;
    lab.name = QStringLiteral("lab");
    // Having data is not enough for a line; as long as lastKnown is false a profile is taken to be
    // answering.
    QVERIFY(AlertTexts::staleProfileLines({kit, lab}).isEmpty());
    lab.lastKnown = true;
    lab.noAnswerSince = QDateTime(day, QTime(21, 5, 30));
    // One line for lab and none for kit, which shows that the profiles are judged one by one. The
    // seconds are cut off here too.
    QCOMPARE(AlertTexts::staleProfileLines({kit, lab}), QStringList{QStringLiteral("lab: no answer since 21:05")});
    kit.lastKnown = true;
    kit.noAnswerSince = QDateTime(day, QTime(20, 59));
    QCOMPARE(AlertTexts::staleProfileLines({kit, lab}),
             (QStringList{QStringLiteral("kit: no answer since 20:59"), QStringLiteral("lab: no answer since 21:05")}));
}

void tst_AlertPieces::trayMessage_data()
{
    QTest::addColumn<NagiosObjectInfo>("info");
    QTest::addColumn<int>("activeSessions");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QTest::newRow("host down, one session")
        << object(0, 0, QStringLiteral("web01"), QStringLiteral("HOSTDOWN")) << 1
        << QStringLiteral("Change status of host") << QStringLiteral("Name: web01\nStatus: HOSTDOWN");
    QTest::newRow("host down, two sessions")
        << object(0, 0, QStringLiteral("web01"), QStringLiteral("HOSTDOWN")) << 2
        << QStringLiteral("Change status of host")
        << QStringLiteral("Profile 'Main office' (nagios.lab:443)\nName: web01\nStatus: HOSTDOWN");
    // The record still carries the status HOSTDOWN of the problem that ended. State 1 overrides
    // it, and the text says "Host UP".
    QTest::newRow("host up")
        << object(0, 1, QStringLiteral("web01"), QStringLiteral("HOSTDOWN")) << 1
        << QStringLiteral("Change status of host") << QStringLiteral("Name: web01\nStatus: Host UP");
    // A service in the same situation reads "Service UP" and not CRITICAL. The word depends on the
    // type as well as on the state.
    QTest::newRow("service up, two sessions")
        << object(1, 1, QStringLiteral("HTTP:web01"), QStringLiteral("CRITICAL")) << 2
        << QStringLiteral("Change status of service")
        << QStringLiteral("Profile 'Main office' (nagios.lab:443)\nName: HTTP:web01\nStatus: Service UP");
    QTest::newRow("service warning")
        << object(1, 0, QStringLiteral("Disk Usage:R+D Lab"), QStringLiteral("WARNING")) << 1
        << QStringLiteral("Change status of service") << QStringLiteral("Name: Disk Usage:R+D Lab\nStatus: WARNING");
    // A change from one problem to another: the state stays 0, and previousStatus being filled in
    // brings the "(was WARNING)" behind the new status.
    NagiosObjectInfo worse = object(1, 0, QStringLiteral("HTTP:web01"), QStringLiteral("CRITICAL"));
    worse.previousStatus = QStringLiteral("WARNING");
    QTest::newRow("service got worse") << worse << 1 << QStringLiteral("Change status of service")
                                       << QStringLiteral("Name: HTTP:web01\nStatus: CRITICAL (was WARNING)");
    // Objects are named as the server shows them to people; the key stays.
    QTest::newRow("service and host with display names")
        << named(object(1, 0, QStringLiteral("disk_var:mx1"), QStringLiteral("WARNING")), QStringLiteral("Disk /var"),
                 QStringLiteral("Mail relay"))
        << 1 << QStringLiteral("Change status of service") << QStringLiteral("Name: Disk /var:Mail relay\nStatus: WARNING");
    // For a host its own display name is used; the second name that named() can set belongs to
    // services, where it replaces the part after the colon.
    QTest::newRow("host with a display name, recovered")
        << named(object(0, 1, QStringLiteral("mx1"), QStringLiteral("HOSTDOWN")), QStringLiteral("Mail relay")) << 1
        << QStringLiteral("Change status of host") << QStringLiteral("Name: Mail relay\nStatus: Host UP");
    // Balloons show plain text: the server's words appear as they are.
    QTest::newRow("markup in a name stays text")
        << object(0, 0, QStringLiteral("<b>x</b>&amp;"), QStringLiteral("HOSTDOWN")) << 1
        << QStringLiteral("Change status of host") << QStringLiteral("Name: <b>x</b>&amp;\nStatus: HOSTDOWN");
}

void tst_AlertPieces::trayMessage()
{
    QFETCH(NagiosObjectInfo, info);
    QFETCH(int, activeSessions);
    QFETCH(QString, title);
    QFETCH(QString, text);

    QCOMPARE(AlertTexts::trayMessageTitle(info), title);
    // The profile given here is "Main office" at nagios.lab:443, which is why the rows with two
    // sessions expect that first line.
    QCOMPARE(AlertTexts::trayMessageText(info, served(QStringLiteral("Main office")), activeSessions), text);
}

// A notification says what the tray message says, then for a problem the
// plugin's first line and since when, where the source tells them.
void tst_AlertPieces::notificationText_data()
{
    QTest::addColumn<NagiosObjectInfo>("info");
    QTest::addColumn<int>("sessions");
    QTest::addColumn<QString>("text");

    // Made from local time and turned back into local time by the text, so the expected 12:02:11
    // does not depend on the time zone the test runs in.
    const qint64 at = QDateTime(QDate(2026, 12, 15), QTime(12, 2, 11)).toMSecsSinceEpoch();
    NagiosObjectInfo down = object(0, 0, QStringLiteral("web01"), QStringLiteral("HOSTDOWN"));
    // Neither output nor time is set, and no empty lines take their place.
    QTest::newRow("pages: no details") << down << 1 << QStringLiteral("Name: web01\nStatus: HOSTDOWN");
    NagiosObjectInfo disk = object(1, 0, QStringLiteral("Disk:db01"), QStringLiteral("CRITICAL"));
    // Three things in one value: spaces at both ends that must go, markup and an ampersand that
    // must stay as they are, and a second line that must not appear.
    disk.pluginOutput = QStringLiteral("  DISK CRITICAL <b>81 MB</b> & falling \nsecond line");
    disk.lastStateChange = at;
    QTest::newRow("json: output and since, as plain text")
        << disk << 1
        << QStringLiteral("Name: Disk:db01\nStatus: CRITICAL\nDISK CRITICAL <b>81 MB</b> & falling\n"
                          "since 12:02:11 15.12.2026");
    QTest::newRow("two profiles") << down << 2
                                  << QStringLiteral("Profile 'Lab' (nagios.lab:443)\nName: web01\nStatus: HOSTDOWN");
    // A copy of the problem with just the state changed, so the output and the time are still in
    // the record. They describe the problem that is over and must stay out of the text.
    NagiosObjectInfo up = disk;
    up.objectState = 1;
    QTest::newRow("recovery: the problem's output is not repeated")
        << up << 1 << QStringLiteral("Name: Disk:db01\nStatus: Service UP");
}

void tst_AlertPieces::notificationText()
{
    QFETCH(NagiosObjectInfo, info);
    QFETCH(int, sessions);
    QFETCH(QString, text);
    QCOMPARE(AlertTexts::notificationText(info, served(QStringLiteral("Lab")), sessions), text);
}

void tst_AlertPieces::pollMessageText_data()
{
    QTest::addColumn<QList<NagiosObjectInfo>>("news");
    QTest::addColumn<int>("sessions");
    QTest::addColumn<QString>("text");

    // A host problem, a service problem and a recovery, so the list also shows that the status
    // word is chosen for each object separately.
    const QList<NagiosObjectInfo> three{object(0, 0, QStringLiteral("web01"), QStringLiteral("HOSTDOWN")),
                                       object(1, 0, QStringLiteral("HTTP:web02"), QStringLiteral("WARNING")),
                                       object(0, 1, QStringLiteral("db01"), QStringLiteral("HOSTDOWN"))};
    // Name and status share a line, without the "Name:" and "Status:" labels of a single message,
    // which keeps a list of several changes short.
    QTest::newRow("a line each") << three << 1
                                 << QStringLiteral("web01: HOSTDOWN\nHTTP:web02: WARNING\ndb01: Host UP");
    // The heading stands once above the whole list, not before every object.
    QTest::newRow("under the profile's name") << three.mid(0, 1) << 3
                                              << QStringLiteral("Profile 'Lab' (nagios.lab:443)\nweb01: HOSTDOWN");
    // The display names are joined by a colon just as the key is: "Web shop:Front server",
    // followed by the status.
    QTest::newRow("display names")
        << QList<NagiosObjectInfo>{named(three.at(1), QStringLiteral("Web shop"), QStringLiteral("Front server"))} << 1
        << QStringLiteral("Web shop:Front server: WARNING");
}

void tst_AlertPieces::pollMessageText()
{
    QFETCH(QList<NagiosObjectInfo>, news);
    QFETCH(int, sessions);
    QFETCH(QString, text);
    QCOMPARE(AlertTexts::pollMessageText(news, served(QStringLiteral("Lab")), sessions), text);
}

void tst_AlertPieces::heldMessagesComeOutAsOne_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("firstPutBack");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("milliseconds");

    // A single held message comes out with its own title, text and duration, without the
    // "Vigitray: n messages" wrapping.
    QTest::newRow("one, as it was") << 1 << false << QStringLiteral("Title 0") << QStringLiteral("text 0") << 7000;
    // Title and text of a message share a block, and an empty line separates the blocks. The
    // oldest comes first.
    const QString three = QStringLiteral("Title 0\ntext 0\n\nTitle 1\ntext 1\n\nTitle 2\ntext 2");
    QTest::newRow("three, oldest first") << 3 << false << QStringLiteral("Vigitray: 3 messages") << three << 7000;
    // The expected result is the same as in the row above: putting a message back restores its old
    // place at the front instead of lining it up behind newer ones.
    QTest::newRow("the oldest put back goes first") << 3 << true << QStringLiteral("Vigitray: 3 messages") << three
                                                    << 7000;
    // Beyond the capacity the oldest go (and the time of the first with them);
    // of those kept the newest ten are told.
    QStringList newest{QStringLiteral("195 earlier messages are left out.")};
    // The newest ten of 205 are the numbers 195 to 204. The other 195 are told as a number, and
    // that includes those that were already dropped while holding.
    for (int i = 195; i < 205; ++i)
        newest << QStringLiteral("Title %1\ntext %1").arg(i);
    // The title counts all 205 messages. The duration is that of the oldest message still kept:
    // number 0 with its 7000 has been dropped, so 3000 is left.
    QTest::newRow("two hundred and five") << 205 << false << QStringLiteral("Vigitray: 205 messages")
                                          << newest.join(QLatin1String("\n\n")) << 3000;
}

// Messages held while nothing could show them come out as one, with the
// most serious icon among them (the middle one is critical).
void tst_AlertPieces::heldMessagesComeOutAsOne()
{
    QFETCH(int, count);
    QFETCH(bool, firstPutBack);
    // The middle message is the critical one: number 1 of 3, and number 0 when there is just one.
    // Of 205 it is number 102, which is not among the ten told, so the icon must come from the
    // messages left out of the text as well.
    const auto message = [count](int i) {
        return TrayMessage{QStringLiteral("Title %1").arg(i), QStringLiteral("text %1").arg(i),
                           i == count / 2 ? QSystemTrayIcon::Critical : QSystemTrayIcon::Information,
                           i == 0 ? 7000 : 3000};
    };
    HeldTrayMessages held;
    QVERIFY(held.isEmpty());
    // For a put-back message the loop begins with 1, so number 0 joins last although it is the
    // oldest.
    for (int i = firstPutBack ? 1 : 0; i < count; ++i)
        held.hold(message(i));
    if (firstPutBack)
        held.putBack(message(0));
    // The size counts dropped messages too: after 205 calls it is 205, although not all of them
    // are still kept.
    QCOMPARE(held.size(), count);

    const TrayMessage out = held.takeAll();
    QTEST(out.title, "title");
    QTEST(out.text, "text");
    QCOMPARE(out.icon, QSystemTrayIcon::Critical);
    QTEST(out.milliseconds, "milliseconds");
    // Taking the messages out also resets the count, so the next summary does not report these
    // once more.
    QVERIFY(held.isEmpty());
    QCOMPARE(held.size(), 0);
}

void tst_AlertPieces::webLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("web");

    QTest::newRow("http") << QStringLiteral("http://127.0.0.1:8080/nagios/cgi-bin/extinfo.cgi?type=1&host=web01")
                          << true;
    QTest::newRow("https") << QStringLiteral("https://nagios.example/nagios/cgi-bin/status.cgi") << true;
    QTest::newRow("empty") << QString() << false;
    // Only http and https addresses are taken for web links; other schemes are refused even if the
    // system could open them.
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("ftp") << QStringLiteral("ftp://nagios.example/") << false;
    QTest::newRow("no scheme") << QStringLiteral("nagios.example/nagios/") << false;
    // The scheme has to stand at the very beginning. One further back in the text does not make it
    // a link.
    QTest::newRow("scheme later in the text") << QStringLiteral("x http://nagios.example/") << false;
    // The comparison is exact about case, so this address is refused although a browser would
    // accept it.
    QTest::newRow("upper-case scheme") << QStringLiteral("HTTP://nagios.example/") << false;
}

void tst_AlertPieces::webLinks()
{
    QFETCH(QString, link);
    QFETCH(bool, web);

    QCOMPARE(AlertTexts::isWebLink(link), web);
}

void tst_AlertPieces::objectAnchorIsEscaped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("hrefs");

    // Holds an ampersand, a percent code and plus signs. These have to come through unchanged,
    // since decoding %2B or the pluses would lead to another object.
    const QString nagiosLink = QStringLiteral("http://127.0.0.1:8080/nagios/cgi-bin/extinfo.cgi?type=2&host=R%2BD+Lab&service=Disk+Usage");
    QTest::newRow("plain name, link with &") << QStringLiteral("web01") << nagiosLink << QStringList{nagiosLink};
    // The name has to be shown letter by letter: no image, no bold text, and the ampersand
    // visible.
    QTest::newRow("markup in the name")
        << QStringLiteral("<img src=x><b>bold</b> & co") << nagiosLink << QStringList{nagiosLink};
    // The first quote would end the href attribute if it were written as it is, and the rest would
    // become further attributes and a second link. The whole text has to come back as one single
    // address.
    const QString quoteLink = QStringLiteral("http://evil.example/\" onclick=\"x\"><a href=\"javascript:alert(1)");
    QTest::newRow("quote in the link") << QStringLiteral("web01") << quoteLink << QStringList{quoteLink};
    // For an address that isWebLink() refuses, the name is still shown but there is no link to
    // click. The empty address in the next row is treated alike.
    QTest::newRow("javascript link") << QStringLiteral("web01") << QStringLiteral("javascript:alert(1)")
                                     << QStringList();
    QTest::newRow("empty link") << QStringLiteral("web01") << QString() << QStringList();
}

// The label text, read back as Qt's rich text reads it, shows exactly the
// name and links exactly to the address, or to nothing.
void tst_AlertPieces::objectAnchorIsEscaped()
{
    QFETCH(QString, name);
    QFETCH(QString, link);
    QFETCH(QStringList, hrefs);

    AnchorParts parts = renderRichText(AlertTexts::objectAnchor(name, link));
    QCOMPARE(parts.visibleText, name);
    // The parser may split one link into several fragments, each with the same address. What
    // matters is that no other address turns up.
    parts.hrefs.removeDuplicates();
    QCOMPARE(parts.hrefs, hrefs);
}

// kind is 1 for the hosts' page and 2 for the services'. The prefix ends with the slash after the
// host, and statusPageUrl() adds the directory and the request.
void tst_AlertPieces::statusPageUrl_data()
{
    QTest::addColumn<bool>("https");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("http 80 hosts") << false << QStringLiteral("80") << 1 << QStringLiteral("http://nagios.example/");
    QTest::newRow("http 8080 services") << false << QStringLiteral("8080") << 2
                                        << QStringLiteral("http://nagios.example:8080/");
    // 443 is the port https uses by itself, so it is left out, as 80 is for http two rows above.
    QTest::newRow("https 443 hosts") << true << QStringLiteral("443") << 1
                                     << QStringLiteral("https://nagios.example/");
    QTest::newRow("https 8443 services") << true << QStringLiteral("8443") << 2
                                         << QStringLiteral("https://nagios.example:8443/");
    // The port is left out only together with its own scheme. Dropping 443 here would send the
    // browser to port 80.
    QTest::newRow("http on 443") << false << QStringLiteral("443") << 1
                                 << QStringLiteral("http://nagios.example:443/");
    QTest::newRow("https on 80") << true << QStringLiteral("80") << 2 << QStringLiteral("https://nagios.example:80/");
}

// Scheme, address, the port unless it is the scheme's own, the CGI directory
// and the profile's request of that kind.
void tst_AlertPieces::statusPageUrl()
{
    QFETCH(bool, https);
    QFETCH(QString, port);
    QFETCH(int, kind);
    QFETCH(QString, prefix);

    ServerConfig config = profile(QStringLiteral("Nagios"));
    config.UseHTTPS = https;
    config.ServerPort = port;
    // profile() has applied the values once already, with the old protocol and port. The page
    // address is asked for after they have been applied anew.
    config.applyEffectiveValues();
    const QString defaultRequest = kind == 1 ? config.UserDefHostsRequest : config.UserDefServicesRequest;
    // Makes sure that there is a default request. With an empty one the next comparison would also
    // accept an address that stops at the directory.
    QVERIFY(defaultRequest.startsWith(QLatin1String("status.cgi?")));
    QCOMPARE(kind == 1 ? hostsPage(config) : servicesPage(config), prefix + QStringLiteral("nagios/cgi-bin/") + defaultRequest);

    // Now with a directory and requests of the user's own. Each value has a switch beside it, and
    // both are set before the values are applied again.
    config.UseUserDefExecDir = true;
    // Written with a slash in front, while the prefix already ends with one. The expected address
    // has just one between the host and nagios4.
    config.UserDefNagiosExecDir = QStringLiteral("/nagios4/cgi/");
    config.UseUserDefHostsRequest = true;
    config.UserDefHostsRequest = QStringLiteral("status.cgi?hostgroup=servers&style=hostdetail");
    config.UseUserDefSrvcsRequest = true;
    config.UserDefServicesRequest = QStringLiteral("status.cgi?servicegroup=web");
    config.applyEffectiveValues();
    // Scheme, host and port are the same as before; the directory and the request are replaced,
    // each kind by its own.
    QCOMPARE(kind == 1 ? hostsPage(config) : servicesPage(config),
             prefix + QStringLiteral("nagios4/cgi/")
                 + (kind == 1 ? QStringLiteral("status.cgi?hostgroup=servers&style=hostdetail")
                              : QStringLiteral("status.cgi?servicegroup=web")));
}

// An Icinga 2 profile's headings open Icinga Web's problem lists; without
// an Icinga Web address they are greyed, since an empty datum would open the
// configuration and the API server has no pages.
void tst_AlertPieces::icingaHeadingsOpenIcingaWeb()
{
    ProfileProblems p{profile(QStringLiteral("Lab")), false, {}, {}};
    p.config.ServerType = ServerConfig::Icinga2Server;
    p.config.IcingaWebUrl = QStringLiteral("https://web.example/icingaweb2");
    // Both lists are empty, so the order is separator, heading, separator, "< empty >" for the
    // hosts and the same four for the services. The headings are therefore entries 1 and 5.
    QList<Entry> entries = ObjectsMenuModel::build({p}, 0);
    QCOMPARE(entries[1].text, QStringLiteral("Down hosts: Lab"));
    QCOMPARE(entries[1].datum, QStringLiteral("https://web.example/icingaweb2/monitoring/list/hosts?host_problem=1"));
    QVERIFY(entries[1].enabled);
    QCOMPARE(entries[5].text, QStringLiteral("Problem services: Lab"));
    QCOMPARE(entries[5].datum,
             QStringLiteral("https://web.example/icingaweb2/monitoring/list/services?service_problem=1"));

    // The text of the heading stays, so the sections look the same as before; it just cannot be
    // chosen any more.
    p.config.IcingaWebUrl.clear();
    entries = ObjectsMenuModel::build({p}, 0);
    QCOMPARE(entries[1].text, QStringLiteral("Down hosts: Lab"));
    QVERIFY(!entries[1].enabled);
    QVERIFY(!entries[5].enabled);
}

void tst_AlertPieces::menuSectionsOfTwoProfiles()
{
    // The two profiles hold different numbers of services, so a list that mixed them up or ended a
    // section too early would not match.
    ProfileProblems a{profile(QStringLiteral("A")), false, {}, {}};
    a.hosts = {object(0, 0, QStringLiteral("web01"), QStringLiteral("HOSTDOWN"))};
    a.services = {object(1, 0, QStringLiteral("HTTP:web01"), QStringLiteral("CRITICAL")),
                  object(1, 0, QStringLiteral("SMTP:mail"), QStringLiteral("WARNING"))};
    ProfileProblems b{profile(QStringLiteral("B")), false, {}, {}};
    b.hosts = {object(0, 0, QStringLiteral("db"), QStringLiteral("HOSTDOWN"))};
    b.services = {object(1, 0, QStringLiteral("ping:db"), QStringLiteral("UNKNOWN"))};

    // A separator stands before and after each heading, the very first one included. The profiles
    // follow one another, each with its hosts before its services.
    const QList<Entry> expected{
        separator,
        entry(QStringLiteral("Down hosts: A"), hostsPage(a.config)),
        separator,
        entry(QStringLiteral("web01"), a.hosts[0].objectLink),
        separator,
        entry(QStringLiteral("Problem services: A"), servicesPage(a.config)),
        separator,
        entry(QStringLiteral("HTTP:web01"), a.services[0].objectLink),
        entry(QStringLiteral("SMTP:mail"), a.services[1].objectLink),
        separator,
        entry(QStringLiteral("Down hosts: B"), hostsPage(b.config)),
        separator,
        entry(QStringLiteral("db"), b.hosts[0].objectLink),
        separator,
        entry(QStringLiteral("Problem services: B"), servicesPage(b.config)),
        separator,
        entry(QStringLiteral("ping:db"), b.services[0].objectLink),
    };
    // Compared as lists of text, so a failure shows the first entry that differs in readable form.
    QCOMPARE(describe(ObjectsMenuModel::build({a, b}, 0)), describe(expected));

    // Object entries carry their profile and record for the commands of their
    // submenu; the other entries none.
    QStringList owners;
    // Writes "profile/key" for an object and "-" for separators and headings. An object filed
    // under the wrong profile would send its commands to the wrong server.
    for (const Entry &e : ObjectsMenuModel::build({a, b}, 0))
        owners << (e.isObject() ? e.profileName + QLatin1Char('/') + e.object.objectName : QStringLiteral("-"));
    QCOMPARE(owners, (QStringList{"-", "-", "-", "A/web01", "-", "-", "-", "A/HTTP:web01", "A/SMTP:mail", "-", "-", "-",
                                  "B/db", "-", "-", "-", "B/ping:db"}));
}

void tst_AlertPieces::menuPlaceholders_data()
{
    QTest::addColumn<bool>("hostsMonitored");
    QTest::addColumn<bool>("servicesMonitored");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("withProblems");
    QTest::addColumn<QString>("hostsEntry");
    QTest::addColumn<QString>("servicesEntry");

    // The spaces in front belong to the texts of these three entries and are compared too.
    const QString disabled = QStringLiteral("      < monitoring disabled >");
    const QString impossible = QStringLiteral("   < monitoring is impossible >");
    const QString empty = QStringLiteral("      < empty >");
    QTest::newRow("nothing down") << true << true << false << false << empty << empty;
    QTest::newRow("failed") << true << true << true << false << impossible << impossible;
    // Monitoring that is switched off takes precedence over a failure: the hosts say so, while the
    // services of the same profile report the failure.
    QTest::newRow("hosts not monitored, failed") << false << true << true << false << disabled << impossible;
    QTest::newRow("services not monitored") << true << false << false << false << empty << disabled;
    // Problems left in the lists from earlier are not shown once monitoring is switched off.
    QTest::newRow("not monitored wins over problems") << false << false << false << true << disabled << disabled;
}

void tst_AlertPieces::menuPlaceholders()
{
    QFETCH(bool, hostsMonitored);
    QFETCH(bool, servicesMonitored);
    QFETCH(bool, failed);
    QFETCH(bool, withProblems);
    QFETCH(QString, hostsEntry);
    QFETCH(QString, servicesEntry);

    ProfileProblems p{profile(QStringLiteral("Lab")), failed, {}, {}};
    p.config.EnableHostsMonitoring = hostsMonitored;
    p.config.EnableSrvcsMonitoring = servicesMonitored;
    if (withProblems) {
        p.hosts = {object(0, 0, QStringLiteral("web01"), QStringLiteral("HOSTDOWN"))};
        p.services = {object(1, 0, QStringLiteral("HTTP:web01"), QStringLiteral("CRITICAL"))};
    }

    // The headings stay enabled in all of these cases, so the status page can be opened even when
    // the list has nothing to offer. Just the placeholder is greyed.
    const QList<Entry> expected{
        separator, entry(QStringLiteral("Down hosts: Lab"), hostsPage(p.config)), separator, placeholder(hostsEntry),
        separator, entry(QStringLiteral("Problem services: Lab"), servicesPage(p.config)), separator,
        placeholder(servicesEntry),
    };
    QCOMPARE(describe(ObjectsMenuModel::build({p}, 0)), describe(expected));
}

void tst_AlertPieces::menuEntryStateAndHandledMark_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("handled");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");

    using ObjectsMenuModel::StateKind;
    // The marks are single bits that can be combined with |. The text then lists both in one
    // bracket, acknowledged first.
    const int ack = NagiosObjectInfo::Acknowledged;
    const int downtime = NagiosObjectInfo::InDowntime;
    QTest::newRow("host down") << 0 << "HOSTDOWN" << 0 << "web01" << int(StateKind::HostDown);
    // The mark changes the text and leaves the state alone, so an acknowledged problem still
    // counts as what it is.
    QTest::newRow("host unreachable, acknowledged")
        << 0 << "HOSTUNREACHABLE" << ack << "web01 (acknowledged)" << int(StateKind::HostUnreachable);
    QTest::newRow("host down, both marks")
        << 0 << "HOSTDOWN" << (ack | downtime) << "web01 (acknowledged, in downtime)" << int(StateKind::HostDown);
    QTest::newRow("critical in downtime") << 1 << "CRITICAL" << downtime << "HTTP:web01 (in downtime)"
                                          << int(StateKind::Critical);
    QTest::newRow("warning") << 1 << "WARNING" << 0 << "HTTP:web01" << int(StateKind::Warning);
    QTest::newRow("unknown") << 1 << "UNKNOWN" << 0 << "HTTP:web01" << int(StateKind::Unknown);
    // A user's own expression may capture anything as the status.
    QTest::newRow("status of a user's expression") << 1 << "bad" << 0 << "HTTP:web01" << int(StateKind::None);
}

void tst_AlertPieces::menuEntryStateAndHandledMark()
{
    QFETCH(int, type);
    QFETCH(QString, status);
    QFETCH(int, handled);
    QFETCH(QString, text);
    QFETCH(int, state);

    ProfileProblems p{profile(QStringLiteral("Lab")), false, {}, {}};
    NagiosObjectInfo info = object(type, 0, type == 0 ? QStringLiteral("web01") : QStringLiteral("HTTP:web01"), status);
    info.objectHandled = handled;
    (type == 0 ? p.hosts : p.services) << info;

    // Asks for the one list that holds the object, so the entry comes last: separator, heading,
    // separator, object.
    const QList<Entry> entries = ObjectsMenuModel::build({p}, type == 0 ? 1 : 2);
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries.last().text, text);
    // The mark is added to the shown text alone; the address behind the entry stays the object's.
    QCOMPARE(entries.last().datum, info.objectLink);
    // The state travels through the table as a number, hence the cast on both sides.
    QCOMPARE(int(entries.last().state), state);
}

// What the JSON source adds to an entry: the output's first line, cut, and
// since when; the whole output in the tool tip, shown as text.
void tst_AlertPieces::menuEntryDetails_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("stateType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");

    // Built from local time, as it is shown, so the expected texts hold in any time zone.
    const qint64 since = QDateTime(QDate(2026, 12, 15), QTime(7, 21, 24)).toMSecsSinceEpoch();
    const QString at = QStringLiteral("since 07:21:24 15.12.2026");
    const int hard = NagiosObjectInfo::HardState;
    // 61 characters long. The entry keeps the first 47, up to the slash before "var", and adds an
    // ellipsis, which makes 48. The tool tip has the whole text.
    const QString longOutput = QStringLiteral("DISK CRITICAL - free space: /srv 120 MB (1%), /var 80 MB (0%)");
    QTest::newRow("output and since") << "CRITICAL - disk full" << hard
                                      << "HTTP:web01 \u2014 CRITICAL - disk full (" + at + ")"
                                      << "CRITICAL - disk full\n" + at;
    QTest::newRow("long output cut")
        << longOutput << hard
        << "HTTP:web01 \u2014 DISK CRITICAL - free space: /srv 120 MB (1%), /\u2026 (" + at + ")"
        << longOutput + "\n" + at;
    QTest::newRow("markup is text") << "<b>down</b> & out" << hard
                                    << "HTTP:web01 \u2014 <b>down</b> & out (" + at + ")"
                                    << "<b>down</b> & out\n" + at;
    // The entry is a single line and stops at the line break, whereas the tool tip goes on to the
    // second line.
    QTest::newRow("first line in the entry") << "CRITICAL - two problems\nsecond line" << hard
                                             << "HTTP:web01 \u2014 CRITICAL - two problems (" + at + ")"
                                             << "CRITICAL - two problems\nsecond line\n" + at;
    // A hard state is not mentioned. A soft one is named along with its attempts, in the entry as
    // well as in the tool tip.
    QTest::newRow("soft, with its attempts")
        << "WARNING - slow" << int(NagiosObjectInfo::SoftState)
        << "HTTP:web01 \u2014 WARNING - slow (" + at + ", soft state, attempt 1 of 3)"
        << "WARNING - slow\n" + at + ", soft state, attempt 1 of 3";
    // With no output and no state type there is nothing to add: the entry is the bare name and
    // there is no tool tip.
    QTest::newRow("the pages tell neither") << QString() << 0 << "HTTP:web01" << QString();
    // Guards against handing on a 0, which is also the value before anything was set and would
    // make the rows fail in a confusing way.
    QTEST_ASSERT(since > 0);
    lastStateChangeForDetails = since;
}

void tst_AlertPieces::menuEntryDetails()
{
    QFETCH(QString, output);
    QFETCH(int, stateType);
    QFETCH(QString, toolTip);

    ProfileProblems p{profile(QStringLiteral("Lab")), false, {}, {}};
    NagiosObjectInfo info = object(1, 0, QStringLiteral("HTTP:web01"), QStringLiteral("CRITICAL"));
    info.pluginOutput = output;
    info.objectStateType = stateType;
    // Type 0 stands for a source that tells neither state type nor times. The fields then keep
    // their defaults, as they would in such a record.
    if (stateType != 0) {
        info.lastStateChange = lastStateChangeForDetails;
        info.currentAttempt = 1;
        info.maxAttempts = 3;
    }
    p.services << info;

    const Entry shown = ObjectsMenuModel::build({p}, 2).last();
    QTEST(shown.text, "text");
    // The tool tip is read back as rich text, because Qt would show it so, and compared by the
    // words that remain. Wrong escaping would lose "<b>" at this point.
    QTextDocument document;
    document.setHtml(shown.toolTip);
    QCOMPARE(shown.toolTip.isEmpty() ? QString() : document.toPlainText(), toolTip);
    // Qt guesses from its content whether a tool tip is rich text. Where the output itself looks
    // like markup, the tool tip has to begin with "<qt>", so that the escaped text is read as rich
    // text for certain.
    QVERIFY(!Qt::mightBeRichText(output) || shown.toolTip.startsWith(QLatin1String("<qt>")));
}

void tst_AlertPieces::menuSortsByLowerCaseName()
{
    ProfileProblems p{profile(QStringLiteral("Lab")), false, {}, {}};
    // Given in no order and with mixed case. Sorted by the characters as they are, the capitals of
    // Alpha and Zulu would come before "_under" and "beta".
    for (const QString &name : {QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("gamma"),
                                QStringLiteral("_under"), QStringLiteral("Zulu")})
        p.hosts << object(0, 0, name, QStringLiteral("HOSTDOWN"));
    // Keys whose service names differ just by case: in lower case they are equal, and the hosts
    // decide, "alpha" before "zeta".
    for (const QString &key : {QStringLiteral("ping:web01"), QStringLiteral("HTTP:web01"),
                               QStringLiteral("Disk Usage:zeta"), QStringLiteral("disk usage:Alpha")})
        p.services << object(1, 0, key, QStringLiteral("CRITICAL"));
    // Shown, and sorted, by the display name where the server gives one.
    p.services << named(object(1, 0, QStringLiteral("zz_cpu:web01"), QStringLiteral("CRITICAL")), QStringLiteral("CPU load"));

    // The separators are dropped, so the list shows the order within both sections and that the
    // hosts are not mixed with the services.
    QStringList texts;
    for (const Entry &e : ObjectsMenuModel::build({p}, 0))
        if (!e.separator)
            texts << e.text;
    // Lower-cased and compared by character code: "_" (0x5f) sorts before the
    // letters; services by service name first.
    QCOMPARE(texts, (QStringList{QStringLiteral("Down hosts: Lab"), QStringLiteral("_under"),
                                 QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma"),
                                 QStringLiteral("Zulu"), QStringLiteral("Problem services: Lab"),
                                 QStringLiteral("CPU load:web01"), QStringLiteral("disk usage:Alpha"), QStringLiteral("Disk Usage:zeta"),
                                 QStringLiteral("HTTP:web01"), QStringLiteral("ping:web01")}));
}

void tst_AlertPieces::menuKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("headers");

    // With both kinds the sections go by profile, not by kind: A's hosts and services come before
    // C's.
    QTest::newRow("both") << 0
                          << QStringList{QStringLiteral("Down hosts: A"), QStringLiteral("Problem services: A"),
                                         QStringLiteral("Down hosts: C"), QStringLiteral("Problem services: C")};
    QTest::newRow("hosts") << 1 << QStringList{QStringLiteral("Down hosts: A"), QStringLiteral("Down hosts: C")};
    QTest::newRow("services") << 2
                              << QStringList{QStringLiteral("Problem services: A"),
                                             QStringLiteral("Problem services: C")};
}

// Profile B is disabled and never shows; its objects would be listed otherwise.
void tst_AlertPieces::menuKinds()
{
    QFETCH(int, kind);
    QFETCH(QStringList, headers);

    QList<ProfileProblems> profiles;
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        // B stands between the two enabled profiles, so it has to be skipped without ending the
        // list early.
        ProfileProblems p{profile(name, name != QLatin1String("B")), false, {}, {}};
        p.hosts = {object(0, 0, QStringLiteral("host-") + name, QStringLiteral("HOSTDOWN"))};
        p.services = {object(1, 0, QStringLiteral("svc:host-") + name, QStringLiteral("CRITICAL"))};
        profiles << p;
    }

    QStringList seenHeaders;
    QStringList seenObjects;
    for (const Entry &e : ObjectsMenuModel::build(profiles, kind)) {
        if (e.separator)
            continue;
        // All three profiles answer and have problems, so neither a placeholder nor a greyed entry
        // may turn up.
        QVERIFY2(e.enabled, qPrintable(e.text));
        (e.text.contains(QLatin1String(": ")) ? seenHeaders : seenObjects) << e.text;
    }
    // The headings are told from the objects by a colon followed by a space, as in "Down hosts:
    // A". The key "svc:host-A" has a colon too, but no space after it.
    QCOMPARE(seenHeaders, headers);
    for (const QString &object : seenObjects)
        QVERIFY2(!object.endsWith(QLatin1String("host-B")), qPrintable(object));
    // Each list was given exactly one object, so there must be as many objects as headings: four
    // with both kinds and two with one.
    QCOMPARE(seenObjects.size(), headers.size());
}

void tst_AlertPieces::menuWithoutEnabledProfiles_data()
{
    QTest::addColumn<int>("profiles");
    QTest::addColumn<int>("kind");
    QTest::newRow("no profile") << 0 << 0;
    QTest::newRow("two disabled, both lists") << 2 << 0;
    QTest::newRow("two disabled, services") << 2 << 2;
}

void tst_AlertPieces::menuWithoutEnabledProfiles()
{
    QFETCH(int, profiles);
    QFETCH(int, kind);

    QList<ProfileProblems> list;
    for (int i = 0; i < profiles; ++i) {
        // The profiles are disabled yet have a host that is down. It must not be listed, and the
        // result is the same as with no profile at all.
        ProfileProblems p{profile(QStringLiteral("P%1").arg(i), false), false, {}, {}};
        p.hosts = {object(0, 0, QStringLiteral("web01"), QStringLiteral("HOSTDOWN"))};
        list << p;
    }
    // Stands alone, without separators, and whichever kind was asked for. It is enabled with an
    // empty datum, which is what opens the configuration.
    const QList<Entry> expected{
        entry(QStringLiteral("No active profiles found. Click here to open configuration."), QString())};
    QCOMPARE(describe(ObjectsMenuModel::build(list, kind)), describe(expected));
}

void tst_AlertPieces::burstThreshold_data()
{
    QTest::addColumn<int>("announcements");
    QTest::addColumn<int>("groupAbove");
    QTest::addColumn<bool>("grouped");

    // The limit itself still counts as few: 10 of 10 are announced one by one, and 11 is the first
    // number to be grouped.
    QTest::newRow("up to the limit: one by one") << 10 << 10 << false;
    QTest::newRow("one more: a summary") << 11 << 10 << true;
    QTest::newRow("none") << 0 << 10 << false;
    QTest::newRow("limit 1, two") << 2 << 1 << true;
    // A limit of 0 switches the grouping off instead of grouping from the first change on, and so
    // does a negative one.
    QTest::newRow("limit 0 never groups") << 5000 << 0 << false;
    QTest::newRow("negative limit never groups") << 5000 << -3 << false;
}

void tst_AlertPieces::burstThreshold()
{
    QFETCH(int, announcements);
    QFETCH(int, groupAbove);
    QFETCH(bool, grouped);
    QCOMPARE(AnnouncementBurst::isBurst(announcements, groupAbove), grouped);
}

void tst_AlertPieces::burstSummary_data()
{
    QTest::addColumn<int>("hostsDown");
    QTest::addColumn<int>("hostsUp");
    QTest::addColumn<int>("serviceProblems");
    QTest::addColumn<int>("servicesRecovered");
    QTest::addColumn<int>("worse");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("problems");

    // 74 + 1057 = 1131 changes. Both numbers above a thousand get the separator of the locale that
    // burstSummary() sets.
    QTest::newRow("hosts down and service problems")
        << 74 << 0 << 1057 << 0 << 0 << QStringLiteral("74 hosts down, 1,057 service problems")
        << QStringLiteral("1,131 changes of status") << true;
    QTest::newRow("recoveries only") << 0 << 3 << 0 << 9 << 0 << QStringLiteral("3 hosts up, 9 services recovered")
                                     << QStringLiteral("12 changes of status") << false;
    // Problems are named before recoveries even when they are fewer: 1 before 11. A single one is
    // enough for hasProblems().
    QTest::newRow("one problem among recoveries makes it red")
        << 0 << 11 << 1 << 0 << 0 << QStringLiteral("1 service problem, 11 hosts up")
        << QStringLiteral("12 changes of status") << true;
    // One of each kind, which shows the whole order except for the worse ones, and the singular
    // forms.
    QTest::newRow("singular of every kind") << 1 << 1 << 1 << 1 << 0
                                            << QStringLiteral("1 host down, 1 service problem, 1 host up, "
                                                              "1 service recovered")
                                            << QStringLiteral("4 changes of status") << true;
    // Objects that got worse are counted apart from new problems: the text says 1 service problem,
    // not 4. The total takes each once: 2 + 1 + 3 = 6.
    QTest::newRow("worse ones are one change each, and red")
        << 0 << 2 << 1 << 0 << 3 << QStringLiteral("1 service problem, 3 got worse, 2 hosts up")
        << QStringLiteral("6 changes of status") << true;
    QTest::newRow("only worse") << 0 << 0 << 0 << 0 << 1 << QStringLiteral("1 got worse")
                                << QStringLiteral("1 change of status") << true;
}

// Counted by kind and state from the announcements themselves, in any order.
void tst_AlertPieces::burstSummary()
{
    QFETCH(int, hostsDown);
    QFETCH(int, hostsUp);
    QFETCH(int, serviceProblems);
    QFETCH(int, servicesRecovered);
    QFETCH(int, worse);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(bool, problems);

    QList<NagiosObjectInfo> news;
    // Hosts and services take turns, starting with a host. Both land in the same count, as the
    // previous status and not the type makes them "worse"; their state 0 would otherwise add them
    // to the new problems.
    for (int i = 0; i < worse; ++i) {
        NagiosObjectInfo got = object(i % 2, 0, QStringLiteral("worse%1").arg(i), QStringLiteral("CRITICAL"));
        got.previousStatus = QStringLiteral("WARNING");
        news << got;
    }
    // The recoveries come before most of the problems in the list, although the text names them
    // last. The order of arrival must not show in the summary.
    for (int i = 0; i < servicesRecovered; ++i)
        news << object(1, 1, QStringLiteral("svc%1:host").arg(i), QStringLiteral("CRITICAL"));
    // Every second host is unreachable instead of down, beginning with the first. Both count as
    // hosts down.
    for (int i = 0; i < hostsDown; ++i)
        news << object(0, 0, QStringLiteral("host%1").arg(i), i % 2 ? QStringLiteral("HOSTDOWN")
                                                                      : QStringLiteral("HOSTUNREACHABLE"));
    // Warnings and critical states are likewise one kind here.
    for (int i = 0; i < serviceProblems; ++i)
        news << object(1, 0, QStringLiteral("svc%1:host").arg(i), i % 2 ? QStringLiteral("WARNING")
                                                                         : QStringLiteral("CRITICAL"));
    for (int i = 0; i < hostsUp; ++i)
        news << object(0, 1, QStringLiteral("up%1").arg(i), QStringLiteral("HOSTDOWN"));

    // Numbers as the user's locale writes them.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const AnnouncementBurst burst(news);
    // Both texts are fetched while the English locale is the default, so their numbers are written
    // with its comma.
    const QString shownText = burst.text();
    const QString shownTitle = burst.title();
    // Put back before the first QCOMPARE: a failed comparison leaves the function at once, and
    // later tests would then run with the wrong locale.
    QLocale::setDefault(before);

    // The counts are compared before the texts, so a failure tells whether the counting or the
    // wording is wrong.
    QCOMPARE(burst.hostsDown(), hostsDown);
    QCOMPARE(burst.hostsUp(), hostsUp);
    QCOMPARE(burst.serviceProblems(), serviceProblems);
    QCOMPARE(burst.servicesRecovered(), servicesRecovered);
    QCOMPARE(burst.worse(), worse);
    QCOMPARE(shownText, text);
    QCOMPARE(shownTitle, title);
    QCOMPARE(burst.hasProblems(), problems);
}

VIGITRAY_TEST_MAIN(tst_AlertPieces)
#include "tst_AlertPieces.moc"
