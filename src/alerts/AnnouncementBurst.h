// Many changes in one poll of one profile: whether they are announced one by
// one or together, and the words of the single announcement that replaces them.
#pragma once

#include "NagiosObjectInfo.h"

#include <QList>
#include <QString>

class AnnouncementBurst
{
public:
    // More than `groupAbove` announcements are grouped; 0 never groups.
    static bool isBurst(qsizetype announcements, int groupAbove);

    explicit AnnouncementBurst(const QList<NagiosObjectInfo> &announcements);

    int hostsDown() const { return m_hostsDown; }
    int hostsUp() const { return m_hostsUp; }
    int serviceProblems() const { return m_serviceProblems; }
    int servicesRecovered() const { return m_servicesRecovered; }
    // Known problems that got worse: one change each, whatever their kind.
    int worse() const { return m_worse; }
    int total() const { return m_hostsDown + m_hostsUp + m_serviceProblems + m_servicesRecovered + m_worse; }

    // Red as soon as one of them is a problem, new or worse; green only when
    // all recovered.
    bool hasProblems() const { return m_hostsDown + m_serviceProblems + m_worse > 0; }

    // "74 hosts down, 1,057 service problems, 3 got worse": the counts that
    // are not zero, problems first, numbers in the user's locale.
    QString text() const;
    // "1,131 changes of status"
    QString title() const;

private:
    int m_hostsDown = 0;
    int m_hostsUp = 0;
    int m_serviceProblems = 0;
    int m_servicesRecovered = 0;
    int m_worse = 0;
};
