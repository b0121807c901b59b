#include "StatusPageScanner.h"

#include "NagiosObjectInfo.h"
#include "ProblemStates.h"
#include "ServerConfig.h"
#include "StatusPatterns.h"

#include <cctype>

StatusPageScanner::StatusPageScanner(PageKind kind, const QString &pattern, int statusPos,
                                     int linkPos, int namePos)
    : m_kind(kind)
    , m_pattern(StatusPatterns::userPattern(pattern))
    , m_statusPos(statusPos)
    , m_linkPos(linkPos)
    , m_namePos(namePos)
{
}

namespace {

// The basic expressions with every status flag set.
ServerConfig everyProblemState(const ServerConfig &config)
{
    ServerConfig all = config;
    all.UseHostDownStat = all.UseHostUnreachStat = true;
    all.UseSrvCritStat = all.UseSrvWarnStat = all.UseSrvUnknStat = true;
    buildBasicRegExps(all);
    return all;
}

} // namespace

StatusPageScanner StatusPageScanner::forPage(PageKind kind, const ServerConfig &config)
{
    const bool hosts = kind == HostsPage;
    // The user's own expression, or the one built from the flags.
    const ServerConfig read = config.UseBasicRegExpConfig ? everyProblemState(config) : config;
    StatusPageScanner scanner(kind, hosts ? read.UserDefHostsRegExp : read.UserDefSrvcsRegExp,
                              hosts ? read.HostStatRxPos : read.SrvStatRxPos,
                              hosts ? read.HostLinkRxPos : read.SrvLinkRxPos,
                              hosts ? read.HostNameRxPos : read.SrvNameRxPos);
    if (config.UseBasicRegExpConfig)
        scanner.m_reportedStates = ProblemStates::wanted(hosts, config);
    return scanner;
}

StatusPageScanner StatusPageScanner::forHosts(const ServerConfig &config)
{
    return forPage(HostsPage, config);
}

StatusPageScanner StatusPageScanner::forServices(const ServerConfig &config)
{
    return forPage(ServicesPage, config);
}

int StatusPageScanner::stateBit(const QString &statusClass) const
{
    const QString upper = statusClass.toUpper();
    if (m_kind == HostsPage) {
        if (upper == QLatin1String("STATUSHOSTDOWN"))
            return ProblemStates::hostDown;
        return upper == QLatin1String("STATUSHOSTUNREACHABLE") ? ProblemStates::hostUnreachable : 0;
    }
    // The handled suffixes (ACK, SCHED) follow the state.
    if (upper.startsWith(QLatin1String("STATUSBGWARNING")))
        return ProblemStates::serviceWarning;
    if (upper.startsWith(QLatin1String("STATUSBGUNKNOWN")))
        return ProblemStates::serviceUnknown;
    return upper.startsWith(QLatin1String("STATUSBGCRITICAL")) ? ProblemStates::serviceCritical : 0;
}

QList<ScannedLine> StatusPageScanner::scan(const QString &page) const
{
    QList<ScannedLine> found;
    if (!isValid())
        return found;
    const QStringView text(page);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        if (end > start) {
            const QStringView lineText = text.mid(start, end - start);
            ScannedLine line;
            if (scanLine(lineText, line))
                found.append(std::move(line));
            if (!found.isEmpty())
                found.last().handled |= handledMarksIn(lineText, found.last().link);
        }
        start = end + 1;
    }
    return found;
}

int StatusPageScanner::handledMarksIn(QStringView line, const QString &link) const
{
    // The titles of the icons that Nagios's status.cgi puts in a row (4.x
    // and 3.x alike); the hosts page has no other sign of a handled host, the
    // services page also gives the row an ...ACK or ...SCHED class.
    static const QLatin1StringView hostAck("This host problem has been acknowledged");
    static const QLatin1StringView hostDowntime("This host is currently in a period of scheduled downtime");
    static const QLatin1StringView serviceAck("This service problem has been acknowledged");
    static const QLatin1StringView serviceDowntime("This service is currently in a period of scheduled downtime");
    // Most lines carry no icon at all.
    if (!line.contains(QLatin1StringView("TITLE='This "), Qt::CaseInsensitive))
        return 0;
    // Each icon links to the page of its own object: rows the expression did
    // not read lie between the objects it read, and their icons are not ours.
    if (link.isEmpty()
        || !(line.contains(QString(QLatin1String("href='") + link + QLatin1Char('\'')))
             || line.contains(QString(QLatin1String("href='") + link + QLatin1Char('#')))))
        return 0;
    const bool hosts = m_kind == HostsPage;
    int marks = 0;
    if (line.contains(hosts ? hostAck : serviceAck))
        marks |= NagiosObjectInfo::Acknowledged;
    if (line.contains(hosts ? hostDowntime : serviceDowntime))
        marks |= NagiosObjectInfo::InDowntime;
    return marks;
}

bool StatusPageScanner::scanLine(QStringView line, ScannedLine &out) const
{
    const QRegularExpressionMatch match = m_pattern.match(line);
    if (!match.hasMatch())
        return false;
    // captured() gives a null text for a position that names no group.
    out.link = match.captured(m_linkPos);
    if (m_kind == ServicesPage) {
        out.host = hostFromServiceLink(out.link);
        if (out.host.isNull())
            return false;
    }
    out.name = match.captured(m_namePos);
    out.status = match.captured(m_statusPos);
    out.reported = m_reportedStates < 0 || (stateBit(out.status) & m_reportedStates) != 0;
    return true;
}

QString StatusPageScanner::hostFromServiceLink(const QString &link)
{
    // Case-sensitive; "$" in the brackets is a literal dollar sign.
    static const QRegularExpression hostInLink(QStringLiteral("host=(\\S+)[&$]"));
    const QRegularExpressionMatch match = hostInLink.match(link);
    if (!match.hasMatch())
        return QString();
    return decodeUrlName(match.captured(1));
}

QString StatusPageScanner::decodeUrlName(const QString &encoded)
{
    if (!encoded.contains(QLatin1Char('%')) && !encoded.contains(QLatin1Char('+')))
        return encoded;
    // By hand rather than QUrl::fromPercentEncoding(), which turns a "%" that
    // starts no escape into garbage; here it stays as it is.
    const QByteArray bytes = encoded.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%' && i + 2 < bytes.size() && std::isxdigit(uchar(bytes.at(i + 1)))
                   && std::isxdigit(uchar(bytes.at(i + 2)))) {
            decoded += char(QByteArray::fromHex(bytes.mid(i + 1, 2)).at(0));
            i += 2;
        } else {
            decoded += c;
        }
    }
    return QString::fromUtf8(decoded);
}
