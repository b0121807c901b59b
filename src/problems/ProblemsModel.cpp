/*
 * Keeps the problems of all profiles in one table and merges each new list into it, so that rows
 * which stay keep their place, their selection and the time they were first seen. A merge updates
 * known rows, removes the ones that are gone and appends new ones, in that order, announcing each
 * step to the views. Profiles without an answer are held beside the rows with their time, and
 * data() greys their rows. Cells are worked out on request from the stored record; only host and
 * service names are kept ready.
 */
#include "ProblemsModel.h"

#include "AlertTexts.h"
#include "ObjectsMenuModel.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QLocale>
#include <QSet>

namespace {

// What a record may know beyond its state. The status pages tell none of it;
// a source that does only needs to answer here, and the columns, the change
// detection and the sorting follow.
// Known from the JSON source only; the status pages leave them empty.
QDateTime lastStateChangeOf(const NagiosObjectInfo &record)
{
    // Counted in milliseconds; zero or less gives an invalid time, for which sinceOf() falls back
    // to firstSeen.
    return record.lastStateChange > 0 ? QDateTime::fromMSecsSinceEpoch(record.lastStateChange) : QDateTime();
}

QString attemptsOf(const NagiosObjectInfo &record)
{
    if (record.maxAttempts <= 0)
        return QString();
    // Attempt 2 of 3 in a soft state reads "2/3 (soft)".
    QString text = QStringLiteral("%1/%2").arg(record.currentAttempt).arg(record.maxAttempts);
    if (record.isSoft())
        text += QLatin1Char(' ') + ProblemsModel::tr("(soft)");
    return text;
}

QString pluginOutputOf(const NagiosObjectInfo &record)
{
    return record.pluginOutput;
}

QString keyOf(const NagiosObjectInfo &record)
{
    // The type keeps a host and a service of the same name apart. The profile is not part of the
    // key, so callers must compare it themselves.
    return QString::number(record.objectType) + QLatin1Char('|') + record.objectName;
}

// Everything a row shows or opens.
bool sameRecord(const NagiosObjectInfo &a, const NagiosObjectInfo &b)
{
    // setProfileProblems() skips records that are equal here, so a newly shown field must be
    // compared too, or its cell would stay stale.
    return a.objectStatus == b.objectStatus && a.objectHandled == b.objectHandled && a.objectLink == b.objectLink
        && lastStateChangeOf(a) == lastStateChangeOf(b) && attemptsOf(a) == attemptsOf(b)
        && pluginOutputOf(a) == pluginOutputOf(b) && a.shownName() == b.shownName();
}

// Added to the rank of a handled problem. Ranks run from 0 to 5, so handled ones take 10 to 15 and
// even a handled host down (10) sorts after an open warning (4).
constexpr int handledSeverity = 10;

// Above this many runs of removed rows, they go in one step after a change of layout.
constexpr int maxRemovalSteps = 8;

// Lower is worse. The gap to handledSeverity must stay wider than the highest rank returned here.
int stateRank(ObjectsMenuModel::StateKind kind)
{
    switch (kind) {
    case ObjectsMenuModel::StateKind::HostDown:
        return 0;
    case ObjectsMenuModel::StateKind::HostUnreachable:
        return 1;
    case ObjectsMenuModel::StateKind::Critical:
        return 2;
    case ObjectsMenuModel::StateKind::Unknown:
        return 3;
    case ObjectsMenuModel::StateKind::Warning:
        return 4;
    case ObjectsMenuModel::StateKind::None:
        break;
    }
    return 5;
}

struct StateColours
{
    QColor background;
    QColor foreground;
};

// Nagios's own hues, darker for the worse states; a handled problem is shown
// in a pale tint of its colour.
StateColours coloursOf(const NagiosObjectInfo &record)
{
    StateColours colours;
    switch (ObjectsMenuModel::stateKindOf(record)) {
    case ObjectsMenuModel::StateKind::HostDown:
        colours = {QColor(0xa4, 0x00, 0x00), Qt::white};
        break;
    case ObjectsMenuModel::StateKind::HostUnreachable:
        colours = {QColor(0xc6, 0x28, 0x28), Qt::white};
        break;
    case ObjectsMenuModel::StateKind::Critical:
        colours = {QColor(0xf0, 0x3c, 0x3c), Qt::white};
        break;
    case ObjectsMenuModel::StateKind::Unknown:
        colours = {QColor(0xff, 0x99, 0x00), Qt::black};
        break;
    case ObjectsMenuModel::StateKind::Warning:
        colours = {QColor(0xff, 0xe0, 0x3a), Qt::black};
        break;
    case ObjectsMenuModel::StateKind::None:
        // Both colours are still invalid here; data() checks for that and leaves the cell to the
        // view's defaults.
        return colours;
    }
    if (record.isHandled()) {
        const QColor base = colours.background;
        // One part colour to three parts white: critical (240, 60, 60) becomes (251, 206, 206).
        // The tint is light, so the text turns black whatever it was.
        colours.background = QColor((base.red() + 3 * 255) / 4, (base.green() + 3 * 255) / 4,
                                    (base.blue() + 3 * 255) / 4);
        colours.foreground = Qt::black;
    }
    return colours;
}

} // namespace

ProblemsModel::ProblemsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int ProblemsModel::severityOf(const NagiosObjectInfo &record)
{
    return stateRank(ObjectsMenuModel::stateKindOf(record)) + (record.isHandled() ? handledSeverity : 0);
}

QString ProblemsModel::hostOf(const NagiosObjectInfo &record)
{
    return record.shownHost();
}

QString ProblemsModel::serviceOf(const NagiosObjectInfo &record)
{
    return record.shownService();
}

QDateTime ProblemsModel::sinceOf(const Problem &problem)
{
    const QDateTime changed = lastStateChangeOf(problem.record);
    // The source's own time of change wins; without one, the time this table first saw the problem
    // in its present state stands in.
    return changed.isValid() ? changed : problem.firstSeen;
}

// Merges by key instead of replacing the rows, because a reset would cost the views their
// selection and lose firstSeen. Rows of other profiles are left alone.
void ProblemsModel::setProfileProblems(const QString &profile, const QList<NagiosObjectInfo> &records,
                                       const QDateTime &now)
{
    // Where each key first appears in the new list; a repeat is ignored.
    QHash<QString, int> incoming;
    incoming.reserve(records.size());
    // Walking backwards lets the earliest position overwrite later ones: for keys A, B, A the
    // entry for A is set to 2, then to 0.
    for (int i = records.size() - 1; i >= 0; --i)
        incoming.insert(keyOf(records.at(i)), i);

    QList<bool> matched(records.size(), false);
    QList<bool> doomed(m_problems.size(), false);
    bool anyDoomed = false;
    QList<int> changed;
    for (int row = 0; row < m_problems.size(); ++row) {
        Problem &problem = m_problems[row];
        if (problem.profile != profile)
            continue;
        const auto found = incoming.constFind(keyOf(problem.record));
        // Gone from the new list, or its record was already claimed by an earlier row with the
        // same key.
        if (found == incoming.constEnd() || matched.at(*found)) {
            doomed[row] = anyDoomed = true;
            continue;
        }
        matched[*found] = true;
        const NagiosObjectInfo &record = records.at(*found);
        if (sameRecord(problem.record, record))
            continue;
        // Only a new state restarts the clock; a changed output or attempt count keeps the old
        // time.
        if (problem.record.objectStatus != record.objectStatus)
            problem.firstSeen = now;
        problem.record = record;
        problem.host = hostOf(record);
        problem.service = serviceOf(record);
        changed.append(row);
    }
    // Has to come before the removal, since the collected row numbers count the doomed rows as
    // well.
    emitChanged(changed);
    if (anyDoomed)
        removeRowsWhere(doomed);

    QList<Problem> added;
    for (int i = 0; i < records.size(); ++i) {
        const NagiosObjectInfo &record = records.at(i);
        // Skips records that already have a row, and repeats, whose key points to an earlier
        // position.
        if (matched.at(i) || incoming.value(keyOf(record)) != i)
            continue;
        added.append(Problem{profile, record, hostOf(record), serviceOf(record), now});
    }
    if (added.isEmpty())
        return;
    // The last row is inclusive: two problems added to a table of five are announced as rows 5 to
    // 6.
    beginInsertRows(QModelIndex(), int(m_problems.size()), int(m_problems.size() + added.size() - 1));
    m_problems.append(added);
    endInsertRows();
}

void ProblemsModel::removeProfile(const QString &profile)
{
    // An empty list matches nothing, so every row of the profile is removed.
    setProfileProblems(profile, {});
    setProfileNoAnswerSince(profile, QDateTime());
}

void ProblemsModel::setProfileNoAnswerSince(const QString &profile, const QDateTime &since)
{
    const auto found = m_noAnswerSince.constFind(profile);
    // Nothing to do when an unmarked profile gets a null time or a marked one the same time again;
    // this spares the views a repaint after each poll.
    if (found == m_noAnswerSince.cend() ? !since.isValid() : *found == since)
        return;
    if (since.isValid())
        m_noAnswerSince.insert(profile, since);
    else
        m_noAnswerSince.remove(profile);
    // The mark changes the colours and the handled text of all the profile's rows, though their
    // records stay the same.
    QList<int> rows;
    for (int row = 0; row < m_problems.size(); ++row)
        if (m_problems.at(row).profile == profile)
            rows.append(row);
    emitChanged(rows);
    emit lastKnownProfilesChanged();
}

QList<QPair<QString, QDateTime>> ProblemsModel::lastKnownProfiles() const
{
    QList<QPair<QString, QDateTime>> profiles;
    for (auto it = m_noAnswerSince.cbegin(); it != m_noAnswerSince.cend(); ++it)
        profiles.append({it.key(), it.value()});
    // Each profile occurs once, so this sorts by name; the time never has to decide.
    std::sort(profiles.begin(), profiles.end());
    return profiles;
}

// Lists the profiles that have rows, in the order of their first row.
QStringList ProblemsModel::profiles() const
{
    QStringList names;
    QSet<QString> seen;
    for (const Problem &problem : m_problems)
        if (!seen.contains(problem.profile)) {
            seen.insert(problem.profile);
            names.append(problem.profile);
        }
    return names;
}

// A few runs of neighbouring rows go one run at a time, the last first so that
// the rows still to go keep their numbers. Many runs (rows gone all over a
// big table) would cost a move of the rest of the table and a round of
// signals each: then the rows that stay are first moved up together, as one
// change of layout that keeps every view's selection, and the rest goes in
// one step.
void ProblemsModel::removeRowsWhere(const QList<bool> &doomed)
{
    // Doomed rows 1, 2 and 5 give the runs (5, 5) and (1, 2).
    QList<std::pair<int, int>> runs; // first and last row, from the end
    for (int last = int(doomed.size()) - 1; last >= 0; --last) {
        if (!doomed.at(last))
            continue;
        int first = last;
        while (first > 0 && doomed.at(first - 1))
            --first;
        runs.append({first, last});
        last = first;
    }

    if (runs.size() <= maxRemovalSteps) {
        for (const auto &[first, last] : std::as_const(runs)) {
            beginRemoveRows(QModelIndex(), first, last);
            m_problems.remove(first, last - first + 1);
            endRemoveRows();
        }
        return;
    }

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> newRow(doomed.size());
    QList<Problem> reordered;
    reordered.reserve(m_problems.size());
    // The first round places the rows that stay, the second those that go, each in their old
    // order. With rows 1 and 3 of four doomed, newRow becomes 0, 2, 1, 3.
    for (bool gone : {false, true})
        for (int row = 0; row < doomed.size(); ++row)
            if (doomed.at(row) == gone) {
                newRow[row] = int(reordered.size());
                reordered.append(std::move(m_problems[row]));
            }
    m_problems = std::move(reordered);
    // Asked for only after layoutAboutToBeChanged, because views and proxies may create persistent
    // indexes in answer to that signal. The table still has its full length, so sibling() finds a
    // valid index even for rows about to go.
    const QModelIndexList held = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(held.size());
    for (const QModelIndex &index : held)
        moved.append(index.sibling(newRow.at(index.row()), index.column()));
    changePersistentIndexList(held, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);

    // The doomed rows now form one block at the end, starting at this row.
    const int kept = int(doomed.size() - doomed.count(true));
    beginRemoveRows(QModelIndex(), kept, int(m_problems.size()) - 1);
    m_problems.resize(kept);
    endRemoveRows();
}

void ProblemsModel::emitChanged(const QList<int> &rows)
{
    // Joins neighbouring rows into one signal: 2, 3, 4, 7 is sent as 2 to 4 and then 7. The rows
    // must be in ascending order, as both callers collect them.
    for (int i = 0; i < rows.size();) {
        int j = i;
        while (j + 1 < rows.size() && rows.at(j + 1) == rows.at(j) + 1)
            ++j;
        emit dataChanged(index(rows.at(i), 0), index(rows.at(j), ColumnCount - 1));
        i = j + 1;
    }
}

int ProblemsModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children, so any valid parent has no rows.
    return parent.isValid() ? 0 : int(m_problems.size());
}

int ProblemsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProblemsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Problem &problem = m_problems.at(index.row());
    const NagiosObjectInfo &record = problem.record;

    switch (role) {
    case SeverityRole:
        return severityOf(record);
    case LinkRole:
        return record.objectLink;
    // Severity and time sort by their values, as their displayed text would order them by
    // spelling; the other columns sort by what they show.
    case SortRole:
        if (index.column() == StateColumn)
            return severityOf(record);
        if (index.column() == SinceColumn)
            return sinceOf(problem);
        return data(index, Qt::DisplayRole);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
        // Comes before the state colours, so an outdated problem does not look like a current one.
        // Only the state cell gets a grey background.
        if (isLastKnown(problem.profile)) {
            // What the server said last, not what it says now: greyed.
            if (role == Qt::ForegroundRole)
                return QBrush(QColor(0x80, 0x80, 0x80));
            return index.column() == StateColumn ? QVariant(QBrush(QColor(0xe0, 0xe0, 0xe0))) : QVariant();
        }
        if (index.column() == StateColumn) {
            const StateColours colours = coloursOf(record);
            const QColor colour = role == Qt::BackgroundRole ? colours.background : colours.foreground;
            // Invalid for a record without a state kind, which then falls through to no colour at
            // all.
            if (colour.isValid())
                return QBrush(colour);
        }
        return QVariant();
    case Qt::ToolTipRole:
        // The whole output of a long line, escaped: a tool tip that looks
        // like markup would be shown as rich text.
        if (index.column() == OutputColumn && !pluginOutputOf(record).isEmpty())
            return QLatin1String("<p style='white-space:pre-wrap'>") + pluginOutputOf(record).toHtmlEscaped()
                + QLatin1String("</p>");
        return QVariant();
    case Qt::DisplayRole:
        break;
    default:
        return QVariant();
    }

    switch (index.column()) {
    case ProfileColumn:
        return problem.profile;
    case HostColumn:
        return problem.host;
    case ServiceColumn:
        return problem.service;
    case StateColumn:
        return record.objectStatus;
    case HandledColumn:
        // The mark is put in words too, ahead of any handled marks, so the greying is not the only
        // hint.
        if (isLastKnown(problem.profile)) {
            const QString marks = AlertTexts::handledMarkText(record.objectHandled);
            return marks.isEmpty() ? tr("last known") : tr("last known, %1").arg(marks);
        }
        return AlertTexts::handledMarkText(record.objectHandled);
    case SinceColumn:
        return QLocale().toString(sinceOf(problem), QLocale::ShortFormat);
    case AttemptsColumn:
        return attemptsOf(record);
    case OutputColumn:
        return pluginOutputOf(record);
    default:
        return QVariant();
    }
}

QVariant ProblemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and other roles keep the base class's behaviour.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ProfileColumn:
        return tr("Profile");
    case HostColumn:
        return tr("Host");
    case ServiceColumn:
        return tr("Service");
    case StateColumn:
        return tr("State");
    case HandledColumn:
        return tr("Handled");
    case SinceColumn:
        return tr("Since");
    case AttemptsColumn:
        return tr("Attempts");
    case OutputColumn:
        return tr("Plugin output");
    default:
        return QVariant();
    }
}
