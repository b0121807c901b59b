// Tells a Nagios status page from any other page a server may answer with
// 200: the CGI's own error pages ("Could not read host and service status
// information!" while Nagios restarts or is down), or a login page put in
// front of the CGIs. Read as status pages they would have no rows, and every
// known problem would pass for recovered.
#pragma once

#include <QString>

class StatusPageCheck
{
public:
    // `matchedRows`: how many objects the profile's expression read off the
    // page. A page with rows is always taken, so a request or expression of
    // the user's own that reads another kind of page keeps working. A page
    // without rows is a status page only when it carries the totals line
    // every status.cgi list ends with, "... Matching Hosts" or "... Matching
    // Services", and none of the CGI's error lines.
    static StatusPageCheck check(const QString &page, qsizetype matchedRows);

    bool isStatusPage() const { return m_statusPage; }
    // The CGI's own error line as plain text ("Error: Could not read host
    // and service status information!"), when the page carries one.
    QString nagiosError() const { return m_nagiosError; }

    // The first error line the Nagios CGIs print on a page, tags removed and
    // character references decoded; empty when there is none.
    static QString findNagiosError(const QString &page);

private:
    bool m_statusPage = false;
    QString m_nagiosError;
};
