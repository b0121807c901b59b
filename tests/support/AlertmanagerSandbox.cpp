/*
 * Turns alerts and silences into JSON requests to a running Alertmanager and reports whether they
 * were accepted. Firing and resolving both go through post(), while silence() builds its own body;
 * all of them end in api(), which hands the request to send(). No labels are remembered here, so
 * the caller must keep them to resolve an alert later.
 */
#include "AlertmanagerSandbox.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>

namespace {

// A bound that only catches a hang: a start takes under a second.
constexpr int startTimeoutSeconds = 120;

// Converting to UTC first makes the text end in "Z"; a local time would be written without an
// offset, which the API's timestamps need.
QString isoTime(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

AlertmanagerSandbox::AlertmanagerSandbox()
    : ScriptSandbox(QStringLiteral(VIGITRAY_TESTS_DIR "/support/alertmanager/alertmanager-sandbox.sh"),
                    QStringLiteral("Alertmanager"), QStringLiteral("alertmanager"), startTimeoutSeconds)
{
}

bool AlertmanagerSandbox::post(const QJsonObject &alert, QString *error)
{
    // Stays 0 when no answer comes, so the error text then begins with "HTTP 0:".
    int status = 0;
    const QByteArray answer = api("POST", QStringLiteral("/api/v2/alerts"),
                                  QJsonDocument(QJsonArray{alert}).toJson(QJsonDocument::Compact), &status);
    if (status == 200)
        return true;
    if (error)
        *error = QStringLiteral("HTTP %1: %2").arg(status).arg(QString::fromUtf8(answer));
    return false;
}

bool AlertmanagerSandbox::fire(const QJsonObject &labels, const QJsonObject &annotations, QString *error)
{
    return post(QJsonObject{{QStringLiteral("labels"), labels}, {QStringLiteral("annotations"), annotations}}, error);
}

bool AlertmanagerSandbox::resolve(const QJsonObject &labels, QString *error)
{
    return post(QJsonObject{{QStringLiteral("labels"), labels},
                            {QStringLiteral("endsAt"), isoTime(QDateTime::currentDateTimeUtc().addSecs(-60))}},
                error);
}

QString AlertmanagerSandbox::silence(const QJsonObject &labels, const QString &comment)
{
    // A silence applies only where all its matchers hold. Label values must be JSON strings:
    // toString() turns a number such as 5 into an empty string.
    QJsonArray matchers;
    for (auto it = labels.begin(); it != labels.end(); ++it)
        matchers.append(QJsonObject{{QStringLiteral("name"), it.key()},
                                    {QStringLiteral("value"), it.value().toString()},
                                    {QStringLiteral("isRegex"), false},
                                    {QStringLiteral("isEqual"), true}});
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QJsonObject body{{QStringLiteral("matchers"), matchers},
                           {QStringLiteral("startsAt"), isoTime(now)},
                           {QStringLiteral("endsAt"), isoTime(now.addSecs(2 * 3600))},
                           {QStringLiteral("createdBy"), QStringLiteral("sandbox")},
                           {QStringLiteral("comment"), comment}};
    int status = 0;
    const QByteArray answer
        = api("POST", QStringLiteral("/api/v2/silences"), QJsonDocument(body).toJson(QJsonDocument::Compact), &status);
    if (status != 200)
        return QString();
    // An answer that is not a JSON object, or has no silenceID, also ends as an empty string.
    return QJsonDocument::fromJson(answer).object().value(QLatin1String("silenceID")).toString();
}

QByteArray AlertmanagerSandbox::api(const QByteArray &method, const QString &path, const QByteArray &body,
                                    int *status) const
{
    // The path must begin with a slash, as it follows the port directly. It is filled in last so
    // that an escape in it, such as %20, is not taken for a place marker.
    QNetworkRequest request{QUrl(QStringLiteral("http://%1:%2%3").arg(address()).arg(port()).arg(path))};
    request.setRawHeader("Accept", "application/json");
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    return send(request, method, body, status);
}

ServerConfig AlertmanagerSandbox::profile(int period) const
{
    // The port is copied as it is now; a record made earlier does not follow a later change.
    ServerConfig config;
    config.ProfileName = QStringLiteral("Prometheus");
    config.ServerType = ServerConfig::AlertmanagerServer;
    config.ServerAddress = address();
    config.UseHTTPS = false;
    config.ServerPort = QString::number(port());
    config.RequestPeriod = period;
    config.applyEffectiveValues();
    config.ConfigValid = true;
    return config;
}
