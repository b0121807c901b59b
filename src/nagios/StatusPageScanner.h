// Reads the objects off a Nagios status page: one regular expression per page,
// applied line by line, at most one object per line.
#pragma once

#include "ScannedLine.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

struct ServerConfig;

class StatusPageScanner
{
public:
    enum PageKind { HostsPage, ServicesPage };

    // Positions are capture group numbers: 0 is the whole match, a number
    // that names no group gives empty texts.
    StatusPageScanner(PageKind kind, const QString &pattern, int statusPos, int linkPos, int namePos);

    // The profile's scanners. Built from the status flags, they read every
    // problem state and mark a line in a state the flags leave out as not
    // reported (ScannedLine::reported), so that it is not taken for a
    // recovery. A user's own expression reads what it reads: every line it
    // matches counts as reported, and nothing tells a state it leaves out
    // from one that is OK.
    static StatusPageScanner forHosts(const ServerConfig &config);
    static StatusPageScanner forServices(const ServerConfig &config);

    bool isValid() const { return m_pattern.isValid(); }

    // Every object of the page, in page order. The acknowledgement and
    // downtime icons that follow an object's line, up to the next object,
    // mark it as handled when they link to its page.
    QList<ScannedLine> scan(const QString &page) const;

    // The handled marks that one line carries for the object whose captured
    // link is `link`.
    int handledMarksIn(QStringView line, const QString &link) const;

    // One line; false when it yields no object (no match, or a services
    // line whose link names no host).
    bool scanLine(QStringView line, ScannedLine &out) const;

    // The host of a service link: what follows "host=" up to the last "&" or
    // "$" after it, URL-decoded. Null when the link has no such part.
    static QString hostFromServiceLink(const QString &link);

    // Nagios URL-encodes names inside links: "Mail+Server" -> "Mail Server",
    // "R%26D" -> "R&D".
    static QString decodeUrlName(const QString &encoded);

private:
    static StatusPageScanner forPage(PageKind kind, const ServerConfig &config);
    // The ProblemStates bit of a status class the basic expressions read
    // ("statusHOSTDOWN", "statusBGWARNINGACK"); 0 for any other.
    int stateBit(const QString &statusClass) const;

    PageKind m_kind;
    // ProblemStates bits reported; -1: every line read is reported.
    int m_reportedStates = -1;
    QRegularExpression m_pattern;
    int m_statusPos;
    int m_linkPos;
    int m_namePos;
};
