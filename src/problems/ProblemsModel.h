// Every current problem of every profile as one table, one row per problem.
// Fed with each profile's whole list after a poll; it keeps copies, works out
// what was added, removed or changed and tells the views in as few steps as
// it can, so that their selection and scroll position survive the update.
#pragma once

#include "NagiosObjectInfo.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QList>
#include <QString>

class ProblemsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ProfileColumn, HostColumn, ServiceColumn, StateColumn, HandledColumn, SinceColumn,
                  AttemptsColumn, OutputColumn, ColumnCount };

    enum Role {
        // What a column sorts by: the severity for the state, the time for
        // "since", the shown text otherwise.
        SortRole = Qt::UserRole + 1,
        // Smaller is worse: host down, unreachable, critical, unknown, warning,
        // anything else; every handled problem after every unhandled one.
        SeverityRole,
        LinkRole, // the object's page
    };

    struct Problem
    {
        QString profile;
        NagiosObjectInfo record;
        QString host;
        QString service; // empty for a host
        // When this model first saw the problem in its current state.
        QDateTime firstSeen;
    };

    explicit ProblemsModel(QObject *parent = nullptr);

    // The whole current list of one profile (hosts and services). Problems
    // known before keep their row and their first-seen time unless their
    // state changed; `now` is the first-seen time of the others.
    void setProfileProblems(const QString &profile, const QList<NagiosObjectInfo> &records,
                            const QDateTime &now = QDateTime::currentDateTime());
    void removeProfile(const QString &profile);
    QStringList profiles() const;

    // A profile whose server does not answer: its rows are the last known
    // problems, shown greyed. A null time clears it.
    void setProfileNoAnswerSince(const QString &profile, const QDateTime &since);
    // Profiles shown as last known, by name, with the time their server
    // stopped answering.
    QList<QPair<QString, QDateTime>> lastKnownProfiles() const;
    bool isLastKnown(const QString &profile) const { return m_noAnswerSince.contains(profile); }

    const Problem &problemAt(int row) const { return m_problems.at(row); }

    static int severityOf(const NagiosObjectInfo &record);
    // The names shown: display names where the server gives them (see
    // NagiosObjectInfo::shownHost()), else from the key "service:host", whose
    // host is the part after the last ":" (service descriptions may hold one).
    static QString hostOf(const NagiosObjectInfo &record);
    static QString serviceOf(const NagiosObjectInfo &record);
    // The last state change where the record carries one, else the first-seen time.
    static QDateTime sinceOf(const Problem &problem);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void lastKnownProfilesChanged();

private:
    void removeRowsWhere(const QList<bool> &doomed);
    void emitChanged(const QList<int> &rows);

    QList<Problem> m_problems;
    QHash<QString, QDateTime> m_noAnswerSince;
};
