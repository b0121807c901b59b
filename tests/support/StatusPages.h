// Status pages in the shape of Nagios 4's status.cgi for tests that serve
// them from a FakeHttpServer.
#pragma once

#include "FakeHttpServer.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

// Pages in the shape of Nagios 4's status.cgi: "web01" on the hosts page is
// a host down; "HTTP@web01" on the services page a critical service.
inline QByteArray hostsPage(const QStringList &down)
{
    QByteArray page = "<html>\n<table class='status'>\n";
    for (const QString &host : down) {
        page += "<td class='statusHOSTDOWN'><table border=0 WIDTH='100%' cellpadding=0 cellspacing=0>\n";
        page += "<td align=left valign=center class='statusHOSTDOWN'><a href='extinfo.cgi?type=1&host="
              + QUrl::toPercentEncoding(host).replace("%20", "+") + "' title='192.0.2.1'>"
              + host.toUtf8() + "</a>&nbsp;</td>\n";
    }
    return page + "</table>\n<div class='itemTotalsTitle'>Results 1 - " + QByteArray::number(down.size()) + " of "
         + QByteArray::number(down.size()) + " Matching Hosts</div>\n</html>\n";
}

inline QByteArray servicesPage(const QStringList &critical)
{
    QByteArray page = "<html>\n<table class='status'>\n";
    for (const QString &object : critical) {
        const QString service = object.section(QLatin1Char('@'), 0, 0);
        const QString host = object.section(QLatin1Char('@'), 1);
        page += "<td align='left' valign=center class='statusBGCRITICAL'><a href='extinfo.cgi?type=2&host="
              + QUrl::toPercentEncoding(host).replace("%20", "+") + "&service="
              + QUrl::toPercentEncoding(service).replace("%20", "+") + "'>" + service.toUtf8()
              + "</a></td></tr>\n";
    }
    return page + "</table>\n<div class='itemTotalsTitle'>Results 1 - " + QByteArray::number(critical.size())
         + " of " + QByteArray::number(critical.size()) + " Matching Services</div>\n</html>\n";
}

inline bool isHostsRequest(const FakeHttpServer::Request &request)
{
    return request.target.contains("hoststatustypes");
}
