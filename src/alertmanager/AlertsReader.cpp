/*
 * Parses the alerts list into two parallel lists, one of display lines and one of the raw labels
 * behind them. read does the whole pass: for each alert it derives state, host, service name,
 * handled marks and link through the helpers above and below it. The result is all or nothing,
 * since one malformed entry empties both lists. Silences later finds an alert again by the name
 * and host made here, so both must come out the same for the same labels.
 */
#include "AlertsReader.h"

#include "NagiosObjectInfo.h"
#include "ProblemStates.h"
#include "ServerConfig.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QUrl>

namespace {

QString label(const QJsonObject &labels, QLatin1StringView name)
{
    return labels.value(name).toString();
}

// The label naming the alert's host: instance, else job; empty when neither.
QString hostLabelOf(const QJsonObject &labels)
{
    // Gives the label's name, not its value, because callers also need to know which label to
    // leave out of the service name. A label that is present but empty counts as missing, so an
    // empty instance falls through to job.
    for (const QLatin1StringView name : {QLatin1StringView("instance"), QLatin1StringView("job")})
        if (!label(labels, name).isEmpty())
            return name;
    return QString();
}

qint64 timeOf(const QJsonValue &value)
{
    // A missing or unreadable time becomes 0, which AlertTexts::sinceText takes as unknown and
    // leaves out.
    const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}

} // namespace

QString AlertsReader::requestPath(const ServerConfig &config)
{
    return ServerConfig::normalizedApiPath(config.ApiPath) + QStringLiteral("api/v2/alerts");
}

QString AlertsReader::stateOf(const QString &severity)
{
    static const QStringList critical = {QStringLiteral("critical"), QStringLiteral("error"), QStringLiteral("page"),
                                         QStringLiteral("high"), QStringLiteral("disaster")};
    // Spaces and case do not matter: " Page " is CRITICAL, while "info" or a missing label is
    // WARNING.
    return critical.contains(severity.trimmed(), Qt::CaseInsensitive) ? QStringLiteral("CRITICAL")
                                                                       : QStringLiteral("WARNING");
}

// The result is part of the key by which Silences::labelsOf finds the alert again, so a change of
// format here changes that key too.
QString AlertsReader::serviceName(const QJsonObject &labels, const QString &hostLabel, const QString &severityLabel)
{
    // Every other label, in the order of their names, so that an alert keeps
    // its name whatever else fires: the job is left out beside an instance
    // (one scrape job per instance), the severity since it is the state.
    QStringList others;
    // QJsonObject iterates its keys in sorted order, whatever order the server sent. With
    // alertname=DiskFull, instance=db1, job=node, mountpoint=/var and severity=critical only
    // mountpoint is left, giving "DiskFull {mountpoint=/var}". Without an instance, job is itself
    // the host label and is dropped by that test.
    for (auto it = labels.begin(); it != labels.end(); ++it) {
        const QString name = it.key();
        if (name == QLatin1String("alertname") || name == hostLabel || name == severityLabel
            || (hostLabel == QLatin1String("instance") && name == QLatin1String("job")))
            continue;
        others.append(name + QLatin1Char('=') + it.value().toString());
    }
    QString service = label(labels, QLatin1StringView("alertname"));
    if (!others.isEmpty())
        service += QStringLiteral(" {") + others.join(QStringLiteral(", ")) + QLatin1Char('}');
    return service;
}

QString AlertsReader::alertPage(const ServerConfig &config, const QJsonObject &labels)
{
    QStringList matchers;
    const QString hostLabel = hostLabelOf(labels);
    for (const QString &name : {QStringLiteral("alertname"), hostLabel}) {
        if (name.isEmpty() || !labels.contains(name))
            continue;
        QString value = labels.value(name).toString();
        // Backslashes must be doubled before quotes are escaped, or the backslash added for a
        // quote would be doubled as well and the quote would end the value early.
        value.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        matchers.append(name + QStringLiteral("=\"") + value + QLatin1Char('"'));
    }
    const QString filter = QLatin1Char('{') + matchers.join(QLatin1Char(',')) + QLatin1Char('}');
    QString base = config.webAddress();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // An address without a scheme cannot be opened in a browser, so no link is given at all.
    const QUrl url(base);
    if (!url.isValid() || url.scheme().isEmpty())
        return QString();
    // The filter is percent-encoded because a label value may hold & or #, which would otherwise
    // cut it short: {alertname="DiskFull"} becomes %7Balertname%3D%22DiskFull%22%7D.
    return base + QStringLiteral("#/alerts?silenced=true&inhibited=true&active=true&filter=")
        + QString::fromLatin1(QUrl::toPercentEncoding(filter));
}

AlertsReader AlertsReader::read(const QByteArray &body, const ServerConfig &config)
{
    AlertsReader reader;
    // Early returns leave the verdict at its default, NotAlerts, so only the problem text has to
    // be set.
    if (body.size() > maxBodyBytes) {
        reader.m_problem = QStringLiteral("answer of %1 bytes, larger than the bound").arg(body.size());
        return reader;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        reader.m_problem = error.error != QJsonParseError::NoError ? error.errorString()
                                                                   : QStringLiteral("not a list");
        return reader;
    }
    const int wanted = ProblemStates::wanted(false, config);
    // A blank setting falls back to "severity". The same trimmed name is used to read the state
    // and to keep that label out of the service name.
    const QString severityLabel = config.SeverityLabel.trimmed().isEmpty() ? QStringLiteral("severity")
                                                                           : config.SeverityLabel.trimmed();
    const QJsonArray alerts = document.array();
    for (const QJsonValue &value : alerts) {
        const QJsonObject alert = value.toObject();
        const QJsonObject labels = alert.value(QLatin1String("labels")).toObject();
        // An alert is its labels; without them or an alertname it is no
        // alert at all, and neither is the answer.
        if (!value.isObject() || label(labels, QLatin1StringView("alertname")).isEmpty()) {
            // The lines gathered so far are dropped too: a partial list taken for the whole one
            // would make the alerts missing from it look recovered.
            reader.m_problem = QStringLiteral("an entry without labels or alertname");
            reader.m_lines.clear();
            reader.m_labels.clear();
            return reader;
        }
        ScannedLine line;
        line.status = stateOf(labels.value(severityLabel).toString());
        const int bit = line.status == QLatin1String("CRITICAL") ? ProblemStates::serviceCritical
                                                                 : ProblemStates::serviceWarning;
        // Read all the same: an alert moving into a severity the profile
        // leaves out has not recovered.
        line.reported = (bit & wanted) != 0;
        const QString hostLabel = hostLabelOf(labels);
        // An alert without either label is filed under the profile's name, so that the host is not
        // left blank.
        line.host = hostLabel.isEmpty() ? config.ProfileName : labels.value(hostLabel).toString();
        line.name = serviceName(labels, hostLabel, severityLabel);
        const QJsonObject annotations = alert.value(QLatin1String("annotations")).toObject();
        line.pluginOutput = annotations.value(QLatin1String("summary")).toString();
        if (line.pluginOutput.isEmpty())
            line.pluginOutput = annotations.value(QLatin1String("description")).toString();
        // One line, as the other kinds' outputs are.
        line.pluginOutput = line.pluginOutput.section(QLatin1Char('\n'), 0, 0).trimmed();
        line.lastStateChange = timeOf(alert.value(QLatin1String("startsAt")));
        line.stateType = NagiosObjectInfo::HardState;
        const QJsonObject status = alert.value(QLatin1String("status")).toObject();
        // Any entry in the list is enough, whatever its id. The two marks are independent bits, so
        // an alert can be both silenced and inhibited.
        if (!status.value(QLatin1String("silencedBy")).toArray().isEmpty())
            line.handled |= NagiosObjectInfo::Silenced;
        if (!status.value(QLatin1String("inhibitedBy")).toArray().isEmpty())
            line.handled |= NagiosObjectInfo::Inhibited;
        const QString generator = alert.value(QLatin1String("generatorURL")).toString();
        // The generator link comes with the alert and can hold anything. Only a strictly valid
        // http or https address is taken; otherwise the link leads to the alert's page in
        // Alertmanager.
        const QUrl generatorUrl(generator, QUrl::StrictMode);
        const bool webLink = generatorUrl.isValid()
            && (generatorUrl.scheme() == QLatin1String("http") || generatorUrl.scheme() == QLatin1String("https"));
        line.link = webLink ? generator : alertPage(config, labels);
        // Both lists must grow together, since Silences::labelsOf uses the index of a line to
        // fetch its labels.
        reader.m_lines.append(line);
        reader.m_labels.append(labels);
    }
    // Set only after the last entry passed, and also for an empty array, which is a proper answer
    // without alerts.
    reader.m_verdict = Read;
    return reader;
}
