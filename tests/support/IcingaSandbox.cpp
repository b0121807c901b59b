#include "IcingaSandbox.h"

#include "SandboxScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

const QString IcingaSandbox::hostWeb01 = QStringLiteral("web01");
const QString IcingaSandbox::hostDbPrimary = QStringLiteral("DB-Primary");
const QString IcingaSandbox::hostMailServer = QStringLiteral("Mail Server");
const QString IcingaSandbox::hostRndLab = QStringLiteral("R&D Lab");
const QString IcingaSandbox::userVigitray = QStringLiteral("vigitray");
const QString IcingaSandbox::userPoller = QStringLiteral("poller");
const QString IcingaSandbox::userLimited = QStringLiteral("limited");
const QString IcingaSandbox::userSandbox = QStringLiteral("sandbox");

namespace {

// Bounds that only catch a hang: a start takes a few seconds, on a busy
// machine up to a minute (the CA's key).
constexpr int startTimeoutSeconds = 180;
constexpr int commandTimeoutSeconds = 60;

quint16 pickFreePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

} // namespace

IcingaSandbox::IcingaSandbox() = default;

IcingaSandbox::~IcingaSandbox()
{
    stop();
}

QString IcingaSandbox::scriptPath()
{
    return QStringLiteral(VIGITRAY_TESTS_DIR "/support/icinga2/icinga2-sandbox.sh");
}

QString IcingaSandbox::dir() const
{
    return m_dir ? m_dir->path() : QString();
}

QString IcingaSandbox::caCertificate() const
{
    return dir() + QStringLiteral("/ca.crt");
}

QString IcingaSandbox::foreignCaCertificate() const
{
    return dir() + QStringLiteral("/foreign-ca.crt");
}

bool IcingaSandbox::start(QString *error)
{
    stop();
    QString reason;
    // Only a lost race for the port is worth another try.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vigitray-icinga2-XXXXXX"));
        if (!m_dir->isValid()) {
            reason = QStringLiteral("cannot create a temporary directory: ") + m_dir->errorString();
            break;
        }
        m_port = pickFreePort();
        if (m_port == 0) {
            reason = QStringLiteral("no free port on 127.0.0.1");
            break;
        }
        QString output;
        m_running = true; // so that stop() cleans up after a half-done start
        if (runScript({QStringLiteral("start"), dir(), QStringLiteral("--port"), QString::number(m_port),
                       QStringLiteral("--owner-pid"), QString::number(QCoreApplication::applicationPid()),
                       QStringLiteral("--timeout"), QString::number(startTimeoutSeconds - 30)},
                      startTimeoutSeconds, &output))
            return true;
        reason = QStringLiteral("the Icinga 2 sandbox did not start: ") + output.trimmed();
        stop();
        if (!output.contains(QLatin1String("Address already in use")))
            break;
    }
    m_dir.reset();
    if (error)
        *error = reason;
    return false;
}

void IcingaSandbox::stop()
{
    if (m_dir && m_running) {
        // Synchronous: also called from the destructor, maybe without an event loop.
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("/bin/bash"), {scriptPath(), QStringLiteral("stop"), dir()});
        if (!process.waitForFinished(commandTimeoutSeconds * 1000)) {
            qWarning("IcingaSandbox: the stop command hangs; killing it");
            process.kill();
            process.waitForFinished(5000);
        } else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            qWarning("IcingaSandbox: stop failed: %s", process.readAll().constData());
        }
    }
    m_running = false;
    m_dir.reset();
}

bool IcingaSandbox::pause(QString *error)
{
    QString output;
    if (m_dir && runScript({QStringLiteral("stop"), dir()}, commandTimeoutSeconds, &output))
        return true;
    if (error)
        *error = output.trimmed();
    return false;
}

bool IcingaSandbox::resume(QString *error)
{
    QString output;
    if (m_dir
        && runScript({QStringLiteral("start"), dir(), QStringLiteral("--keep-state"), QStringLiteral("--timeout"),
                      QString::number(startTimeoutSeconds - 30)},
                     startTimeoutSeconds, &output))
        return true;
    if (error)
        *error = output.trimmed();
    return false;
}

bool IcingaSandbox::setHostState(const QString &host, const QString &state, const QString &output, QString *error)
{
    QString said;
    if (runScript({QStringLiteral("set-host"), dir(), host, state, output}, commandTimeoutSeconds, &said))
        return true;
    if (error)
        *error = said.trimmed();
    return false;
}

bool IcingaSandbox::setServiceState(const QString &host, const QString &service, const QString &state,
                                    const QString &output, QString *error)
{
    QString said;
    if (runScript({QStringLiteral("set-service"), dir(), host, service, state, output}, commandTimeoutSeconds,
                  &said))
        return true;
    if (error)
        *error = said.trimmed();
    return false;
}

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
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(QStringLiteral("https://%1:%2%3").arg(address()).arg(m_port).arg(path))};
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(caCertificate()));
    request.setSslConfiguration(tls);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Authorization", "Basic " + (user + QLatin1Char(':') + password(user)).toUtf8().toBase64());
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    if (method == "POST" && path.startsWith(QLatin1String("/v1/objects/")))
        request.setRawHeader("X-HTTP-Method-Override", "GET");
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(commandTimeoutSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    delete reply;
    return answer;
}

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
    if (status != 200 || results.size() != 1)
        return QVariant();
    const QJsonObject attrs = results.first().toObject().value(QLatin1String("attrs")).toObject();
    return attrs.contains(name) ? attrs.value(name).toVariant() : QVariant();
}

ServerConfig IcingaSandbox::profile(const QString &user, int period) const
{
    ServerConfig config;
    config.ProfileName = QStringLiteral("Icinga");
    config.ServerType = ServerConfig::Icinga2Server;
    config.ServerAddress = address();
    config.UseHTTPS = true;
    config.ServerPort = QString::number(m_port);
    config.RequestPeriod = period;
    config.UseHTTPAuth = true;
    config.Login = user;
    config.Password = password(user);
    config.DenySSLCert = true;
    config.CACertificate = caCertificate();
    config.applyEffectiveValues();
    config.ConfigValid = true;
    return config;
}

bool IcingaSandbox::runScript(const QStringList &arguments, int timeoutSeconds, QString *output) const
{
    return SandboxScript::run(scriptPath(), arguments, timeoutSeconds, output);
}
