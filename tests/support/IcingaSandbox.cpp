/*
 * Drives an Icinga 2 instance through a shell script and its REST API. State changes go to the
 * script as commands with the sandbox directory as first argument, while api() talks HTTPS to the
 * server and attribute() builds its object queries on top of it. The directory from dir() is the
 * shared state: certificates and user passwords are read from files below it at each call, so
 * these methods need a sandbox that has been started.
 */
#include "IcingaSandbox.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

const QString IcingaSandbox::hostWeb01 = QStringLiteral("web01");
const QString IcingaSandbox::hostDbPrimary = QStringLiteral("DB-Primary");
const QString IcingaSandbox::hostMailServer = QStringLiteral("Mail Server");
const QString IcingaSandbox::hostRndLab = QStringLiteral("R&D Lab");
const QString IcingaSandbox::userVigitray = QStringLiteral("vigitray");
const QString IcingaSandbox::userPoller = QStringLiteral("poller");
const QString IcingaSandbox::userLimited = QStringLiteral("limited");
const QString IcingaSandbox::userSandbox = QStringLiteral("sandbox");

namespace {

// A bound that only catches a hang: a start takes a few seconds, on a busy
// machine up to a minute (the CA's key).
constexpr int startTimeoutSeconds = 180;

} // namespace

IcingaSandbox::IcingaSandbox()
    : ScriptSandbox(QStringLiteral(VIGITRAY_TESTS_DIR "/support/icinga2/icinga2-sandbox.sh"), QStringLiteral("Icinga 2"),
                    QStringLiteral("icinga2"), startTimeoutSeconds)
{
}

QString IcingaSandbox::caCertificate() const
{
    return dir() + QStringLiteral("/ca.crt");
}

QString IcingaSandbox::foreignCaCertificate() const
{
    return dir() + QStringLiteral("/foreign-ca.crt");
}

// The arguments are positional, so an empty output is still passed as an argument of its own.
bool IcingaSandbox::setHostState(const QString &host, const QString &state, const QString &output, QString *error)
{
    return runCommand({QStringLiteral("set-host"), dir(), host, state, output}, error);
}

bool IcingaSandbox::setServiceState(const QString &host, const QString &service, const QString &state,
                                    const QString &output, QString *error)
{
    return runCommand({QStringLiteral("set-service"), dir(), host, service, state, output}, error);
}

// Returns an empty string when the user has no readable file, so a misspelt name shows up as a
// login with an empty password. Trimming removes the line end of the file.
QString IcingaSandbox::password(const QString &user) const
{
    QFile file(dir() + QStringLiteral("/users/") + user);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

QByteArray IcingaSandbox::api(const QByteArray &method, const QString &path, const QByteArray &body, int *status,
                              const QString &user) const
{
    QNetworkRequest request{QUrl(QStringLiteral("https://%1:%2%3").arg(address()).arg(port()).arg(path))};
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replaces the default authorities, so for this request only the sandbox's own CA vouches for
    // the server.
    tls.setCaCertificates(QSslCertificate::fromPath(caCertificate()));
    request.setSslConfiguration(tls);
    request.setRawHeader("Accept", "application/json");
    // The login is sent with the first request instead of waiting for a challenge from the server.
    request.setRawHeader("Authorization", "Basic " + (user + QLatin1Char(':') + password(user)).toUtf8().toBase64());
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // Icinga takes a query with a JSON body as a POST marked to be handled as GET. A POST to
    // another path, such as /v1/actions/, stays a real POST.
    if (method == "POST" && path.startsWith(QLatin1String("/v1/objects/")))
        request.setRawHeader("X-HTTP-Method-Override", "GET");
    return send(request, method, body, status);
}

// Names travel in filter_vars rather than in the filter text, so "R&D Lab" or "Mail Server" needs
// no quoting or URL encoding. For "web01" and "HTTP" the filter is "host.name==h &&
// service.name==s" with h set to "web01" and s to "HTTP".
QVariant IcingaSandbox::attribute(const QString &host, const QString &service, const QString &name) const
{
    QJsonObject query;
    const bool isService = !service.isEmpty();
    query.insert(QStringLiteral("filter"),
                 isService ? QStringLiteral("host.name==h && service.name==s") : QStringLiteral("host.name==h"));
    QJsonObject vars;
    vars.insert(QStringLiteral("h"), host);
    if (isService)
        vars.insert(QStringLiteral("s"), service);
    query.insert(QStringLiteral("filter_vars"), vars);
    query.insert(QStringLiteral("attrs"), QJsonArray{name});
    int status = 0;
    const QByteArray answer = api("POST", isService ? QStringLiteral("/v1/objects/services") : QStringLiteral("/v1/objects/hosts"),
                                  QJsonDocument(query).toJson(QJsonDocument::Compact), &status);
    const QJsonArray results = QJsonDocument::fromJson(answer).object().value(QLatin1String("results")).toArray();
    // Exactly one match is required: an unknown object, a refused request and an unreachable
    // server (status still 0) all end in an invalid variant.
    if (status != 200 || results.size() != 1)
        return QVariant();
    const QJsonObject attrs = results.first().toObject().value(QLatin1String("attrs")).toObject();
    return attrs.contains(name) ? attrs.value(name).toVariant() : QVariant();
}

// The password is copied from its file now, so a profile made before that file exists carries an
// empty one. The port is kept as text in the profile.
ServerConfig IcingaSandbox::profile(const QString &user, int period) const
{
    ServerConfig config;
    config.ProfileName = QStringLiteral("Icinga");
    config.ServerType = ServerConfig::Icinga2Server;
    config.ServerAddress = address();
    config.UseHTTPS = true;
    config.ServerPort = QString::number(port());
    config.RequestPeriod = period;
    config.UseHTTPAuth = true;
    config.Login = user;
    config.Password = password(user);
    config.DenySSLCert = true;
    config.CACertificate = caCertificate();
    // Called once the fields above are filled in, so that it works on the complete profile.
    config.applyEffectiveValues();
    config.ConfigValid = true;
    return config;
}
