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
    PageKind m_kind;
    QRegularExpression m_pattern;
    int m_statusPos;
    int m_linkPos;
    int m_namePos;
};
