// Status pages in the layout of Nagios 4's status.cgi, generated for the
// benchmarks, and the median they report.
#pragma once

#include <QList>
#include <QString>
#include <QTextStream>

#include <algorithm>

namespace BenchPages {

// Builds made-up status pages as strings and picks the middle one of a list of timings.
// servicesPage() walks hosts and services, lets hostCell() write the start of each host's first
// row and fills in the rest of the row itself. Names come from hostName() and serviceName(), and
// encoded() gives the form used in links: host 41 is shown as "host-00041 rack1" and linked as
// "host-00041+rack1". Nothing is random, so the same counts give the same page in each run.
inline QString hostName(int i) { return QStringLiteral("host-%1 rack%2").arg(i, 5, 10, QLatin1Char('0')).arg(i % 40); }
inline QString serviceName(int i) { return QStringLiteral("Service %1").arg(i, 2, 10, QLatin1Char('0')); }
// Takes its own copy, so the caller's name keeps its spaces. Replacing spaces is enough for the
// generated names, which otherwise hold only letters, digits and hyphens.
inline QString encoded(QString name) { return name.replace(QLatin1Char(' '), QLatin1Char('+')); }

// The host cell that status.cgi prints in a host row, and before the first
// service of each host on the services page.
inline QString hostCell(const QString &name, const QString &statusClass, bool hostsPage)
{
    QString cell;
    QTextStream out(&cell);
    // The outer row opened here stays open on return: the caller must add the remaining cells and
    // the closing tr.
    out << "<tr>\n"
        << "<td class='" << statusClass << "'><table border=0 WIDTH='100%' cellpadding=0 cellspacing=0>\n"
        << "<tr>\n<td align='left'>\n<table border=0 cellpadding=0 cellspacing=0>\n<tr>\n"
        << "<td align=left valign=center class='" << statusClass << "'><a href='extinfo.cgi?type=1&host="
        << encoded(name) << "' title='192.0.2.1'>" << name << "</a>" << (hostsPage ? "&nbsp;" : "") << "</td>\n"
        << "</tr>\n</table>\n</td>\n<td align=right valign=center>\n<table border=0 cellpadding=0 cellspacing=0>\n<tr>\n"
        << "<td><a href='status.cgi?host=" << encoded(name)
        << "'><img src='/nagios/images/status2.gif' border=0 alt='View Service Details For This Host' "
           "title='View Service Details For This Host'></a></td>\n"
        << "</tr>\n</table>\n</td>\n</tr>\n</table>\n</td>\n";
    return cell;
}

// The services page of hostCount hosts with servicesPerHost problems each,
// critical and warning in turn.
inline QString servicesPage(int hostCount, int servicesPerHost)
{
    static const char *const classes[] = {"statusBGCRITICAL", "statusBGWARNING"};
    QString page = QStringLiteral("<html>\n<head>\n<title>\nCurrent Network Status\n</title>\n</head>\n<body>\n"
                                  "<table border=0 width=100% class='status'>\n");
    for (int h = 0; h < hostCount; ++h) {
        const QString host = hostName(h);
        for (int s = 0; s < servicesPerHost; ++s) {
            // Host 0 starts with critical and host 1 with warning, so neighbouring rows differ
            // across hosts too.
            const QString statusClass = QLatin1String(classes[(h + s) % 2]);
            // Only a host's first row carries the host cell; later rows get an empty one and name
            // the host just in the service link.
            if (s == 0)
                page += hostCell(host, QStringLiteral("statusHOSTDOWN"), false);
            else
                page += QStringLiteral("<tr>\n<td></td>\n");
            page += QStringLiteral(
                        "<td class='%1'><table border=0 WIDTH='100%' cellspacing=0 cellpadding=0><tr><td align='left'>"
                        "<table border=0 cellspacing=0 cellpadding=0>\n<tr>\n"
                        "<td align='left' valign=center class='%1'><a href='extinfo.cgi?type=2&host=%2&service=%3'>%4</a></td></tr>\n"
                        "</table>\n</td>\n<td ALIGN=RIGHT class='%1'>\n<table border=0 cellspacing=0 cellpadding=0>\n"
                        "<tr>\n</tr>\n</table>\n</td>\n</tr></table></td>\n"
                        "<td class='statusCRITICAL'>CRITICAL</td>\n<td class='%1' nowrap>2026-12-15 07:21:25</td>\n"
                        "<td class='%1' nowrap> 0d  0h  0m  3s</td>\n<td class='%1'>1/1</td>\n"
                        "<td class='%1' valign='center'>CRITICAL - check failed&nbsp;</td>\n</tr>\n")
                        .arg(statusClass, encoded(host), encoded(serviceName(s)), serviceName(s));
        }
    }
    return page + QStringLiteral("</table>\n</body>\n</html>\n");
}

// The list must hold at least one value. It is sorted as a copy, and an even count gives the upper
// of the two middle values: 1, 2, 3, 4 gives index 2, which is 3.
inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace BenchPages
