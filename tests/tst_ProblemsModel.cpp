// The problems table: what one update of a profile's list does to the rows
// (added, removed, changed, handled, profile removed), in as few steps as
// views need to keep their selection, with QAbstractItemModelTester watching;
// and the sorting and filtering the window puts over it.
#include "ProblemsModel.h"
#include "ProblemsProxyModel.h"
#include "TestMain.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>

namespace {

// Two fixed moments five minutes apart stand for two polls. rowsOf() prints them as t1 and t2, and
// the filter text "10:05" is meant to match only rows fed at the second one.
const QDateTime firstTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
const QDateTime secondTime(QDate(2026, 3, 1), QTime(10, 5), Qt::UTC);

// "h/HOST/STATE[/MARKS]" or "s/SERVICE/HOST/STATE[/MARKS]", MARKS being
// "ack", "dt" or "ack+dt", or the display names as "shown=NAME" (a host) or
// "shown=SERVICE@HOST".
NagiosObjectInfo record(const QString &text)
{
    // "s/HTTP/web01/CRITICAL/ack" splits into five parts with the state at 3 and the marks at 4. A
    // host has no separate service part, so its state is at 2 and its marks at 3. A name given
    // here must not contain a slash, or the later parts shift.
    const QStringList parts = text.split(QLatin1Char('/'));
    NagiosObjectInfo info;
    const bool service = parts.at(0) == QLatin1String("s");
    info.objectType = service ? 1 : 0;
    // A service is keyed SERVICE:HOST, so "s/x/y/CRITICAL" gets the name "x:y". A host may carry
    // that very name, and then only objectType tells the two apart.
    info.objectName = service ? parts.at(1) + QLatin1Char(':') + parts.at(2) : parts.at(1);
    info.objectStatus = parts.at(service ? 3 : 2);
    // The marks are optional: value() gives an empty string where the part is missing, while at()
    // would be out of range. The state before them is required.
    const QString marks = parts.value(service ? 4 : 3);
    if (marks.contains(QLatin1String("ack")))
        info.objectHandled |= NagiosObjectInfo::Acknowledged;
    if (marks.contains(QLatin1String("dt")))
        info.objectHandled |= NagiosObjectInfo::InDowntime;
    // The two tests above look for letters anywhere in the part, so a display name such as
    // "shown=Backup" would count as acknowledged. The flags are therefore cleared again here.
    if (marks.startsWith(QLatin1String("shown="))) {
        const QString shown = marks.mid(6);
        info.displayName = shown.section(QLatin1Char('@'), 0, 0);
        // Everything after the first "@" is the host's name: "Web shop@Front server" gives "Web
        // shop" and "Front server". Without an "@" the host's display name stays empty.
        info.hostDisplayName = shown.section(QLatin1Char('@'), 1);
        info.objectHandled = NagiosObjectInfo::NotHandled;
    }
    const QString host = service ? parts.at(2) : parts.at(1);
    // The link carries the type and the host but not the service, so two services of one host get
    // the same link. Rows must not be told apart by it.
    info.objectLink = QStringLiteral("http://nagios.example/cgi-bin/extinfo.cgi?type=%1&host=%2")
                          .arg(service ? 2 : 1)
                          .arg(host);
    return info;
}

// Order and repeats are kept as written, because some cases check what the model does with a
// reordered list or with the same object twice.
QList<NagiosObjectInfo> records(const QStringList &texts)
{
    QList<NagiosObjectInfo> list;
    for (const QString &text : texts)
        list.append(record(text));
    return list;
}

// "PROFILE=RECORD;RECORD" fed in order, each record written as for record().
void feed(ProblemsModel &model, const QStringList &feeds, const QDateTime &at)
{
    // A profile may come up more than once, and its later list then replaces the earlier one.
    // Feeding A, B and A again is how a case gets rows of A on both sides of a row of B.
    for (const QString &entry : feeds) {
        const QString profile = entry.section(QLatin1Char('='), 0, 0);
        // Everything after the first "=" is taken, so a "shown=" inside a record survives.
        const QString list = entry.section(QLatin1Char('='), 1);
        // Empty parts are skipped so that "A=" means an empty list. Otherwise record() would be
        // given an empty text and read past the end of its parts.
        model.setProfileProblems(profile, records(list.split(QLatin1Char(';'), Qt::SkipEmptyParts)), at);
    }
}

// One line per row in model order: the shown columns but "since", and whether
// the problem was first seen at the first or the second time.
QStringList rowsOf(const ProblemsModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column : {ProblemsModel::ProfileColumn, ProblemsModel::HostColumn, ProblemsModel::ServiceColumn,
                           ProblemsModel::StateColumn, ProblemsModel::HandledColumn})
            cells << model.index(row, column).data().toString();
        const QDateTime seen = model.problemAt(row).firstSeen;
        // A "?" matches no expected row, so a row that carries any other time fails the
        // comparison.
        cells << (seen == firstTime ? QStringLiteral("t1") : seen == secondTime ? QStringLiteral("t2") : QStringLiteral("?"));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The identity is what must stay the same while a row lives: profile, type and name, as in
// "A|0web01". State and marks are left out because an update may change them in place.
QString identityOf(const ProblemsModel &model, int row)
{
    const ProblemsModel::Problem &problem = model.problemAt(row);
    return problem.profile + QLatin1Char('|') + QString::number(problem.record.objectType) + problem.record.objectName;
}

// rowsInserted and rowsRemoved carry the parent, the first row and the last row, both ends
// included, hence the + 1. Rows are counted rather than signals, so the model is free to report
// neighbours together: one signal for rows 2 to 4 and three single ones both give 3.
int rowsIn(const QSignalSpy &spy)
{
    int count = 0;
    for (const QList<QVariant> &arguments : spy)
        count += arguments.at(2).toInt() - arguments.at(1).toInt() + 1;
    return count;
}

// dataChanged carries the top left and the bottom right index. A row reported twice counts twice,
// so the expected number also checks that an update does not announce the same change again.
int changedRowsIn(const QSignalSpy &spy)
{
    int count = 0;
    for (const QList<QVariant> &arguments : spy)
        count += arguments.at(1).toModelIndex().row() - arguments.at(0).toModelIndex().row() + 1;
    return count;
}

} // namespace

// Each test builds its own models, so the tests share no state and can run alone or in any order.
// update() checks the source model's signals and rows, hostAndService() the static name functions,
// stateColours() the colour roles, and the remaining tests read the order or selection of rows
// through the proxy.
class tst_ProblemsModel : public QObject
{
    Q_OBJECT

private slots:
    void update_data();
    void update();
    void hostAndService_data();
    void hostAndService();
    void stateColours();
    void defaultOrder();
    void sortByColumn_data();
    void sortByColumn();
    void filter_data();
    void filter();
    void liveResort();
};

// The expected rows show the model's own order: a row that stays keeps its place among the others,
// and a new one goes to the end, even after the rows of other profiles. Sorting is left to the
// proxy.
void tst_ProblemsModel::update_data()
{
    QTest::addColumn<QStringList>("before");    // fed at the first time
    QTest::addColumn<QString>("profile");       // then this profile's list, at the second time
    QTest::addColumn<QStringList>("now");       // "REMOVE" removes the profile
    QTest::addColumn<QStringList>("rows");      // in model order
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("layouts");   // rows gone all over the table move as one change of layout

    const QString web01Down = QStringLiteral("h/web01/HOSTDOWN");
    const QString httpCritical = QStringLiteral("s/HTTP/web01/CRITICAL");

    // Type, name and state are the same, so this is still the same problem and keeps t1, but the
    // shown text differs and dataChanged is due.
    QTest::newRow("display names learnt later: the row changes, in place")
        << QStringList{"A=" + httpCritical} << "A" << QStringList{"s/HTTP/web01/CRITICAL/shown=Web shop@Front server"}
        << QStringList{"A|Front server|Web shop|CRITICAL||t1"} << 0 << 0 << 1 << 0;
    QTest::newRow("added to an empty table")
        << QStringList() << "A" << QStringList{web01Down, httpCritical}
        << QStringList{"A|web01||HOSTDOWN||t2", "A|web01|HTTP|CRITICAL||t2"} << 2 << 0 << 0 << 0;
    QTest::newRow("added beside known ones")
        << QStringList{"A=" + web01Down} << "A" << QStringList{web01Down, "h/db/HOSTUNREACHABLE"}
        << QStringList{"A|web01||HOSTDOWN||t1", "A|db||HOSTUNREACHABLE||t2"} << 1 << 0 << 0 << 0;
    // The new list has the same two records the other way round. The order within a list does not
    // matter to known rows, so nothing moves and no signal is expected.
    QTest::newRow("nothing new")
        << QStringList{"A=" + web01Down + ";" + httpCritical} << "A" << QStringList{httpCritical, web01Down}
        << QStringList{"A|web01||HOSTDOWN||t1", "A|web01|HTTP|CRITICAL||t1"} << 0 << 0 << 0 << 0;
    // Rows a and c go from either side of b. Two gaps are still few enough for plain removals,
    // with no change of layout.
    QTest::newRow("removed")
        << QStringList{"A=h/a/HOSTDOWN;h/b/HOSTDOWN;h/c/HOSTDOWN"} << "A" << QStringList{"h/b/HOSTDOWN"}
        << QStringList{"A|b||HOSTDOWN||t1"} << 0 << 2 << 0 << 0;
    // The three feeds build the order a, x, b, so A's rows are not next to each other. Both must
    // go without touching B's row between them.
    QTest::newRow("removed between another profile's rows")
        << QStringList{"A=h/a/HOSTDOWN", "B=h/x/HOSTDOWN", "A=h/a/HOSTDOWN;h/b/HOSTDOWN"} << "A" << QStringList()
        << QStringList{"B|x||HOSTDOWN||t1"} << 0 << 2 << 0 << 0;
    // The time belongs to the state, not to the object: going from WARNING to CRITICAL starts it
    // again at t2, while the row itself is kept and reported as changed.
    QTest::newRow("state changed: seen anew")
        << QStringList{"A=s/HTTP/web01/WARNING"} << "A" << QStringList{httpCritical}
        << QStringList{"A|web01|HTTP|CRITICAL||t2"} << 0 << 0 << 1 << 0;
    // Marks are not part of the state, so an acknowledgement changes the row but leaves its time
    // at t1.
    QTest::newRow("acknowledged: same since")
        << QStringList{"A=" + httpCritical} << "A" << QStringList{httpCritical + "/ack"}
        << QStringList{"A|web01|HTTP|CRITICAL|acknowledged|t1"} << 0 << 0 << 1 << 0;
    QTest::newRow("downtime and acknowledgement")
        << QStringList{"A=" + web01Down} << "A" << QStringList{web01Down + "/ack+dt"}
        << QStringList{"A|web01||HOSTDOWN|acknowledged, in downtime|t1"} << 0 << 0 << 1 << 0;
    QTest::newRow("handled no more")
        << QStringList{"A=" + httpCritical + "/dt"} << "A" << QStringList{httpCritical}
        << QStringList{"A|web01|HTTP|CRITICAL||t1"} << 0 << 0 << 1 << 0;
    // Host a goes, HTTP on a turns critical and gets t2, b is acknowledged and keeps t1, and c is
    // added last. That makes one row inserted, one removed and two changed, although the new list
    // names them in another order.
    QTest::newRow("removed, changed and added at once")
        << QStringList{"A=h/a/HOSTDOWN;s/HTTP/a/WARNING;h/b/HOSTDOWN"} << "A"
        << QStringList{"s/HTTP/a/CRITICAL", "h/c/HOSTDOWN", "h/b/HOSTDOWN/ack"}
        << QStringList{"A|a|HTTP|CRITICAL||t2", "A|b||HOSTDOWN|acknowledged|t1", "A|c||HOSTDOWN||t2"} << 1 << 1 << 2 << 0;
    QTest::newRow("profile removed")
        << QStringList{"A=h/a/HOSTDOWN;h/b/HOSTDOWN", "B=h/c/HOSTDOWN"} << "A" << QStringList{"REMOVE"}
        << QStringList{"B|c||HOSTDOWN||t1"} << 0 << 2 << 0 << 0;
    QTest::newRow("unknown profile removed")
        << QStringList{"A=h/a/HOSTDOWN"} << "Z" << QStringList{"REMOVE"}
        << QStringList{"A|a||HOSTDOWN||t1"} << 0 << 0 << 0 << 0;
    // The profile is part of the key: an empty list for A takes only A's web01, and the one of B
    // stays.
    QTest::newRow("same host in two profiles")
        << QStringList{"A=" + web01Down, "B=" + web01Down} << "A" << QStringList()
        << QStringList{"B|web01||HOSTDOWN||t1"} << 0 << 1 << 0 << 0;
    // Both records get the name "x:y", the first as a host and the second as service x on host y.
    // A key without the type would merge them into one row.
    QTest::newRow("a host and a service key alike are two problems")
        << QStringList() << "A" << QStringList{"h/x:y/HOSTDOWN", "s/x/y/CRITICAL"}
        << QStringList{"A|x:y||HOSTDOWN||t2", "A|y|x|CRITICAL||t2"} << 2 << 0 << 0 << 0;
    // The first of the two records wins: the row shows no acknowledgement, although the second one
    // has it.
    QTest::newRow("a repeat in one list is one row")
        << QStringList() << "A" << QStringList{web01Down, web01Down + "/ack"}
        << QStringList{"A|web01||HOSTDOWN||t2"} << 1 << 0 << 0 << 0;

    // Every other host of twenty goes, one of those left turns acknowledged,
    // one comes.
    QStringList twenty, everyOther, everyOtherRows;
    // The odd hosts stay and the even ones go, which leaves ten separate gaps. Numbers are padded
    // to two digits, so i = 5 gives host05, the one that turns acknowledged.
    for (int i = 0; i < 20; ++i) {
        const QString host = QStringLiteral("h/host%1/HOSTDOWN").arg(i, 2, 10, QLatin1Char('0'));
        twenty << host;
        if (i % 2)
            everyOther << (i == 5 ? host + "/ack" : host);
        if (i % 2)
            everyOtherRows << QStringLiteral("A|host%1||HOSTDOWN|%2|t1").arg(i, 2, 10, QLatin1Char('0'))
                                  .arg(i == 5 ? "acknowledged" : "");
    }
    // Ten rows removed, one changed and one inserted are expected, together with a single
    // layoutChanged. The removed rows must still be reported through rowsRemoved, or the count of
    // 10 would not be met. The new host ends up after B's row.
    QTest::newRow("gone all over the table")
        << QStringList{"A=" + twenty.join(';'), "B=" + web01Down} << "A" << (everyOther << "h/new/HOSTDOWN")
        << (QStringList{everyOtherRows} << "B|web01||HOSTDOWN||t1" << "A|new||HOSTDOWN||t2") << 1 << 10 << 1 << 1;
}

void tst_ProblemsModel::update()
{
    QFETCH(QStringList, before);
    QFETCH(QString, profile);
    QFETCH(QStringList, now);
    QFETCH(QStringList, rows);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QFETCH(int, changed);
    QFETCH(int, layouts);

    // The proxy is attached and sorted, and both testers are watching, before the first row is
    // fed. The proxy thus has to build its rows from the model's signals alone, and a signal sent
    // out of order fails the test during the feed as well as during the update.
    ProblemsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ProblemsProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.sort(ProblemsModel::StateColumn);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    feed(model, before, firstTime);

    // What each row is before the update, held the way a view's selection is.
    QList<QPersistentModelIndex> held;
    QStringList heldIdentity;
    for (int row = 0; row < model.rowCount(); ++row) {
        // A persistent index is kept up to date by the model as rows move and turns invalid when
        // its row is removed, so it shows what a view's selection would go through.
        held << QPersistentModelIndex(model.index(row, ProblemsModel::HostColumn));
        heldIdentity << identityOf(model, row);
    }

    // The spies are created after the first feed, so they count the signals of the one update
    // under test and nothing before it.
    QSignalSpy insertedSpy(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removedSpy(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changedSpy(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layoutSpy(&model, &QAbstractItemModel::layoutChanged);
    // The single word REMOVE in the list chooses removeProfile(), which gives no time. An empty
    // list is a different case: the profile is still there but has no problems.
    if (now == QStringList{QStringLiteral("REMOVE")})
        model.removeProfile(profile);
    else
        model.setProfileProblems(profile, records(now), secondTime);

    QCOMPARE(rowsOf(model), rows);
    QCOMPARE(rowsIn(insertedSpy), inserted);
    QCOMPARE(rowsIn(removedSpy), removed);
    QCOMPARE(changedRowsIn(changedSpy), changed);
    // A reset would make the rows right as well, but it invalidates every persistent index and so
    // drops a view's selection.
    QCOMPARE(resetSpy.size(), 0);
    QCOMPARE(layoutSpy.size(), layouts);
    QCOMPARE(proxy.rowCount(), model.rowCount());

    // A row that stayed is still where the held index points; one that went
    // is no longer pointed at.
    int stayed = 0;
    for (int i = 0; i < held.size(); ++i) {
        if (!held.at(i).isValid())
            continue;
        ++stayed;
        // The row number may have changed, so the identity is compared: after hosts a and c are
        // gone, the index held on b points to row 0 instead of 1 and must still find b.
        QCOMPARE(identityOf(model, held.at(i).row()), heldIdentity.at(i));
    }
    // This catches an index lost for a row that stayed, which the loop skips as invalid. With a, b
    // and c held and two rows removed, one index must still be valid: 1 + 2 = 3.
    QCOMPARE(stayed + removed, heldIdentity.size());
}

void tst_ProblemsModel::hostAndService_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("hostDisplayName");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("service");

    QTest::newRow("host") << 0 << "Mail Server" << "" << "" << "Mail Server" << "";
    QTest::newRow("service") << 1 << "Disk Usage:Mail Server" << "" << "" << "Mail Server" << "Disk Usage";
    // The last colon divides the key, since a service name may contain colons itself: "Disk:
    // /var:web01" is service "Disk: /var" on host "web01".
    QTest::newRow("service with a colon") << 1 << "Disk: /var:web01" << "" << "" << "web01" << "Disk: /var";
    // Without a colon there is nothing to divide, and the whole name serves as both host and
    // service.
    QTest::newRow("service key without a host") << 1 << "HTTP" << "" << "" << "HTTP" << "HTTP";
    // Where the server names objects for people, those names are shown.
    QTest::newRow("host with a display name") << 0 << "mx1" << "Mail: relay" << "" << "Mail: relay" << "";
    // For a service, displayName is the service's own and hostDisplayName that of its host. For a
    // host, displayName is the host's.
    QTest::newRow("service and host with display names")
        << 1 << "disk_var:mx1" << "Disk: /var" << "Mail relay" << "Mail relay" << "Disk: /var";
    // Each part falls back on its own: the host comes from the key, "mx1", while the service still
    // shows its display name.
    QTest::newRow("service with a display name, its host without")
        << 1 << "disk_var:mx1" << "Disk /var" << "" << "mx1" << "Disk /var";
}

void tst_ProblemsModel::hostAndService()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    NagiosObjectInfo info;
    info.objectType = type;
    info.objectName = name;
    QFETCH(QString, displayName);
    QFETCH(QString, hostDisplayName);
    info.displayName = displayName;
    info.hostDisplayName = hostDisplayName;
    QTEST(ProblemsModel::hostOf(info), "host");
    QTEST(ProblemsModel::serviceOf(info), "service");
}

// Only the state cell is coloured; the worse the state the darker, a handled
// problem paler than the same one unhandled, a state of the user's own
// expression left plain.
void tst_ProblemsModel::stateColours()
{
    ProblemsModel model;
    // Rows 0 to 4 are host down, critical, warning, critical acknowledged and pending, in the
    // order written. The numbers used below depend on it.
    model.setProfileProblems(QStringLiteral("A"),
                             records({"h/a/HOSTDOWN", "s/S/a/CRITICAL", "s/S/b/WARNING", "s/S/c/CRITICAL/ack",
                                      "s/S/d/PENDING"}));
    // A missing colour comes out of this as black, because an invalid value converts to a default
    // brush. The plain state is therefore tested with isValid() further down and not through this
    // helper.
    auto background = [&](int row) {
        return model.index(row, ProblemsModel::StateColumn).data(Qt::BackgroundRole).value<QBrush>().color();
    };
    auto foreground = [&](int row) {
        return model.index(row, ProblemsModel::StateColumn).data(Qt::ForegroundRole).value<QBrush>().color();
    };
    QVERIFY(background(0).lightness() < background(1).lightness());
    QVERIFY(background(1).lightness() < background(2).lightness());
    QVERIFY(background(1).red() > background(1).green() + 100);
    // Rows 1 and 3 have the same state and differ only in the acknowledgement, so the gap in
    // lightness comes from that alone.
    QVERIFY(background(3).lightness() > background(1).lightness() + 60);
    // The text must stay readable on both the darkest and a light background. Lightness runs from
    // 0 to 255, so a difference of more than 100 is asked for.
    QVERIFY(qAbs(background(0).lightness() - foreground(0).lightness()) > 100);
    QVERIFY(qAbs(background(2).lightness() - foreground(2).lightness()) > 100);
    QVERIFY(!model.index(4, ProblemsModel::StateColumn).data(Qt::BackgroundRole).isValid());
    // Row 0 is used because its state cell does have a colour, so an empty answer here comes from
    // the column and not from the state.
    for (int column = 0; column < ProblemsModel::ColumnCount; ++column)
        if (column != ProblemsModel::StateColumn)
            QVERIFY(!model.index(0, column).data(Qt::BackgroundRole).isValid());
}

namespace {

// A row is written as profile, host and service, so a host's own row ends in a bare "|", as in
// "A|zulu|". Taking the base class lets it read rows as the proxy maps them.
QStringList shownOrder(const QAbstractItemModel &proxy)
{
    QStringList order;
    for (int row = 0; row < proxy.rowCount(); ++row)
        order << proxy.index(row, ProblemsModel::ProfileColumn).data().toString() + QLatin1Char('|')
                + proxy.index(row, ProblemsModel::HostColumn).data().toString() + QLatin1Char('|')
                + proxy.index(row, ProblemsModel::ServiceColumn).data().toString();
    return order;
}

// Two profiles, every state, handled and unhandled, fed in no useful order.
void feedMixed(ProblemsModel &model)
{
    // B is fed before A and at the earlier time, so the order in the model, the order by profile
    // and the order by severity all differ. A sort that did nothing could not pass.
    model.setProfileProblems(QStringLiteral("B"),
                             records({"s/Disk/web01/WARNING", "s/HTTP/zeta/CRITICAL/ack", "h/core/HOSTDOWN/dt",
                                      "s/Load/alpha/UNKNOWN", "h/branch/HOSTUNREACHABLE"}),
                             firstTime);
    model.setProfileProblems(QStringLiteral("A"),
                             records({"s/SMTP/Mail/WARNING", "h/zulu/HOSTDOWN", "s/HTTP/web01/CRITICAL",
                                      "h/Alpha/HOSTDOWN", "s/Disk/web01/CRITICAL"}),
                             secondTime);
}

} // namespace

void tst_ProblemsModel::defaultOrder()
{
    ProblemsModel model;
    ProblemsProxyModel proxy;
    proxy.setSourceModel(&model);
    // Sorting is switched on before any row exists, so each batch must be put in its place as it
    // arrives.
    proxy.sort(ProblemsModel::StateColumn);
    feedMixed(model);
    // Unhandled problems come first: host down, host unreachable, critical, unknown, warning.
    // Within a state Alpha precedes zulu, and on one host Disk precedes HTTP. Handled ones follow
    // in the same order of severity, so core, a host down in downtime, is below every unhandled
    // warning but above the acknowledged critical of zeta.
    QCOMPARE(shownOrder(proxy), (QStringList{"A|Alpha|", "A|zulu|", "B|branch|", "A|web01|Disk", "A|web01|HTTP",
                                             "B|alpha|Load", "A|Mail|SMTP", "B|web01|Disk", "B|core|",
                                             "B|zeta|HTTP"}));
}

void tst_ProblemsModel::sortByColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");

    // Ties keep the default order: the worst first.
    QTest::newRow("host") << int(ProblemsModel::HostColumn) << int(Qt::AscendingOrder)
                          << QStringList{"A|Alpha|", "B|alpha|Load", "B|branch|", "B|core|", "A|Mail|SMTP",
                                         "A|web01|Disk", "A|web01|HTTP", "B|web01|Disk", "B|zeta|HTTP", "A|zulu|"};
    // Descending is the exact reverse of ascending, ties included: within each profile the handled
    // and milder problems come first, and the worst, Alpha, is at the very bottom.
    QTest::newRow("profile, descending") << int(ProblemsModel::ProfileColumn) << int(Qt::DescendingOrder)
                                         << QStringList{"B|zeta|HTTP", "B|core|", "B|web01|Disk", "B|alpha|Load",
                                                        "B|branch|", "A|Mail|SMTP", "A|web01|HTTP", "A|web01|Disk",
                                                        "A|zulu|", "A|Alpha|"};
    // All of B was seen at 10:00 and all of A at 10:05, so the column has just two values, and the
    // default order decides within each.
    QTest::newRow("since") << int(ProblemsModel::SinceColumn) << int(Qt::AscendingOrder)
                           << QStringList{"B|branch|", "B|alpha|Load", "B|web01|Disk", "B|core|", "B|zeta|HTTP",
                                          "A|Alpha|", "A|zulu|", "A|web01|Disk", "A|web01|HTTP", "A|Mail|SMTP"};
    // Unhandled rows have an empty text and come first. Among the handled, "acknowledged" sorts
    // before the downtime mark, so zeta precedes core, the reverse of their default order.
    QTest::newRow("handled") << int(ProblemsModel::HandledColumn) << int(Qt::AscendingOrder)
                             << QStringList{"A|Alpha|", "A|zulu|", "B|branch|", "A|web01|Disk", "A|web01|HTTP",
                                            "B|alpha|Load", "A|Mail|SMTP", "B|web01|Disk", "B|zeta|HTTP", "B|core|"};
}

void tst_ProblemsModel::sortByColumn()
{
    QFETCH(int, column);
    QFETCH(int, order);
    ProblemsModel model;
    ProblemsProxyModel proxy;
    proxy.setSourceModel(&model);
    feedMixed(model);
    // Here the rows are already in place and are sorted as a whole, unlike in defaultOrder(),
    // where they arrive in a sorted table.
    proxy.sort(column, Qt::SortOrder(order));
    QTEST(shownOrder(proxy), "expected");
}

void tst_ProblemsModel::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // The text is looked for without regard to case and in the rows of both profiles.
    QTest::newRow("host, any case") << "WEB01" << QStringList{"A|web01|Disk", "A|web01|HTTP", "B|web01|Disk"};
    QTest::newRow("part of a service") << "tt" << QStringList{"A|web01|HTTP", "B|zeta|HTTP"};
    // The match is against the state as shown, HOSTUNREACHABLE, so a part of the word is enough.
    QTest::newRow("state") << "unreach" << QStringList{"B|branch|"};
    QTest::newRow("handled mark") << "downtime" << QStringList{"B|core|"};
    // Only A was fed at 10:05, so all of its rows pass and none of B's.
    QTest::newRow("since") << "10:05" << QStringList{"A|Alpha|", "A|zulu|", "A|web01|Disk", "A|web01|HTTP",
                                                     "A|Mail|SMTP"};
    QTest::newRow("nothing") << "no such thing" << QStringList();
    QTest::newRow("empty shows all") << "" << QStringList{"A|Alpha|", "A|zulu|", "B|branch|", "A|web01|Disk",
                                                          "A|web01|HTTP", "B|alpha|Load", "A|Mail|SMTP",
                                                          "B|web01|Disk", "B|core|", "B|zeta|HTTP"};
}

void tst_ProblemsModel::filter()
{
    QFETCH(QString, text);
    ProblemsModel model;
    ProblemsProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.sort(ProblemsModel::StateColumn);
    feedMixed(model);
    // The filter is set on a table already filled and sorted. The rows left must keep the default
    // order among themselves.
    proxy.setFilterFixedString(text);
    QTEST(shownOrder(proxy), "expected");
}

// A change at a poll moves the row to its new place, and a row that comes
// or goes leaves the others in order.
void tst_ProblemsModel::liveResort()
{
    ProblemsModel model;
    ProblemsProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.sort(ProblemsModel::StateColumn);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setProfileProblems(QStringLiteral("A"), records({"s/Disk/a/WARNING", "s/HTTP/b/CRITICAL"}));
    QCOMPARE(shownOrder(proxy), (QStringList{"A|b|HTTP", "A|a|Disk"}));
    // Held on the Disk row while it is second, the way a view would hold a selected row of the
    // proxy.
    const QPersistentModelIndex disk = proxy.index(1, 0);

    // Disk rises to critical and HTTP becomes handled in the same update, so the two must change
    // places and the held index must follow Disk from row 1 to row 0.
    model.setProfileProblems(QStringLiteral("A"), records({"s/Disk/a/CRITICAL", "s/HTTP/b/CRITICAL/ack"}));
    QCOMPARE(shownOrder(proxy), (QStringList{"A|a|Disk", "A|b|HTTP"}));
    QCOMPARE(disk.row(), 0);

    // HTTP is no longer listed and goes, and host c comes in above as a host down. Disk has not
    // changed itself but is pushed down to row 1.
    model.setProfileProblems(QStringLiteral("A"), records({"s/Disk/a/CRITICAL", "h/c/HOSTDOWN"}));
    QCOMPARE(shownOrder(proxy), (QStringList{"A|c|", "A|a|Disk"}));
    QCOMPARE(disk.row(), 1);
}

VIGITRAY_TEST_MAIN(tst_ProblemsModel)
#include "tst_ProblemsModel.moc"
