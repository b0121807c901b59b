/*
 * Translates between a problem record and Alertmanager's silences API, without state or network.
 * labelsOf recovers an alert's labels from a fresh alerts answer, body turns them into a silence,
 * and read sorts the answer to it into an outcome.
 */
#include "Silences.h"

#include "AlertsReader.h"
#include "ServerConfig.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString isoTime(const QDateTime &time)
{
    // Converted to UTC so that the text does not depend on the desktop's time zone.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

QString Silences::path(const ServerConfig &config)
{
    return ServerConfig::normalizedApiPath(config.ApiPath) + QStringLiteral("api/v2/silences");
}

QJsonObject Silences::labelsOf(const QByteArray &alertsAnswer, const ServerConfig &config, const QString &objectName)
{
    const AlertsReader reader = AlertsReader::read(alertsAnswer, config);
    const QList<ScannedLine> &lines = reader.lines();
    // The key is rebuilt from each line, such as "DiskFull {mountpoint=/var}:db1", and the first
    // match wins. An answer that could not be read has no lines and also ends in the empty object.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).name + QLatin1Char(':') + lines.at(i).host == objectName)
            return reader.labels().at(i);
    }
    return QJsonObject();
}

QByteArray Silences::body(const QJsonObject &labels, const QDateTime &start, const QDateTime &end,
                          const QString &author, const QString &comment)
{
    QJsonArray matchers;
    // isRegex is false so that characters such as "." or "*" in a label value are compared
    // literally.
    for (auto it = labels.begin(); it != labels.end(); ++it)
        matchers.append(QJsonObject{{QStringLiteral("name"), it.key()},
                                    {QStringLiteral("value"), it.value().toString()},
                                    {QStringLiteral("isRegex"), false},
                                    {QStringLiteral("isEqual"), true}});
    // A duration of 0 minutes gives an end equal to the start, so the silence lasts 60 seconds.
    const QDateTime until = end > start ? end : start.addSecs(60);
    const QJsonObject silence{{QStringLiteral("matchers"), matchers},
                              {QStringLiteral("startsAt"), isoTime(start)},
                              {QStringLiteral("endsAt"), isoTime(until)},
                              {QStringLiteral("createdBy"), author},
                              {QStringLiteral("comment"), comment}};
    return QJsonDocument(silence).toJson(QJsonDocument::Compact);
}

Silences::Answer Silences::read(int httpStatus, const QByteArray &body)
{
    Answer answer;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // The status alone is not enough: without a silenceID there is no proof that a silence was
    // made.
    if (httpStatus == 200 && document.isObject()
        && !document.object().value(QLatin1String("silenceID")).toString().isEmpty()) {
        answer.outcome = Answer::Submitted;
        return answer;
    }
    if (httpStatus >= 400 && httpStatus < 500) {
        // Alertmanager's own words: {"code":..,"message":".."}, or a line of text.
        answer.outcome = Answer::Refused;
        // A body that is not a JSON object gives an empty message here, so the raw text is shown
        // instead, cut to 500 characters.
        const QString message = document.object().value(QLatin1String("message")).toString();
        answer.serverText = (message.isEmpty() ? QString::fromUtf8(body) : message).trimmed().left(500);
        return answer;
    }
    // What is left is no HTTP status (0), a 5xx, or a 200 without an id; the outcome stays at its
    // default, Failed.
    answer.message = httpStatus == 0 ? tr("Alertmanager did not answer.")
                                     : tr("Alertmanager answered the silence with HTTP %1.").arg(httpStatus);
    return answer;
}
