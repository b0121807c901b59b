/*
 * Runs a private monitoring server for tests by calling one shell script with a subcommand per
 * action, and hands the script's output back as the error text. start() creates a temporary
 * directory, picks ports and launches the daemons; later state changes and waits go through
 * runScript(), which refuses unless m_dir and m_running are both set. stop() goes around that path
 * with a plain QProcess, because the destructor calls it too. Results are read back either from
 * status.dat on disk or over HTTP with fetch().
 */
#include "NagiosSandbox.h"

#include "SandboxScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QMap>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>

const QString NagiosSandbox::hostWeb01 = QStringLiteral("web01");
const QString NagiosSandbox::hostDbPrimary = QStringLiteral("DB-Primary");
const QString NagiosSandbox::hostMailServer = QStringLiteral("Mail Server");
const QString NagiosSandbox::hostRndLab = QStringLiteral("R+D Lab");
const QString NagiosSandbox::hostCoreSwitch = QStringLiteral("Core Switch");
const QString NagiosSandbox::hostBranchOffice = QStringLiteral("Branch Office");
const QString NagiosSandbox::servicePing = QStringLiteral("ping");
const QString NagiosSandbox::serviceDiskUsage = QStringLiteral("Disk Usage");
const QString NagiosSandbox::serviceHttp = QStringLiteral("HTTP");
const QString NagiosSandbox::serviceMySql = QStringLiteral("MySQL");
const QString NagiosSandbox::serviceSmtp = QStringLiteral("SMTP");
const QString NagiosSandbox::serviceImap = QStringLiteral("IMAP");
const QString NagiosSandbox::serviceVpnTunnel = QStringLiteral("VPN Tunnel");

const QString NagiosSandbox::cgiDir = QStringLiteral("/nagios/cgi-bin/");
const QString NagiosSandbox::hostsRequest
    = QStringLiteral("status.cgi?hostgroup=all&style=hostdetail&hoststatustypes=12&limit=0");
const QString NagiosSandbox::servicesRequest
    = QStringLiteral("status.cgi?host=all&servicestatustypes=28&limit=0");

namespace {

// The script needs a few seconds at most; these bounds only catch a hang.
constexpr int startTimeoutSeconds = 90;
// Also bounds stop() and fetch(), and is added on top of the caller's own limit in the two wait
// functions.
constexpr int commandTimeoutSeconds = 30;

// Ports are taken from the kernel, then released for lighttpd to bind; another
// process may grab one in between, so start() retries with new ones.
bool pickFreePorts(int count, QList<quint16> *ports)
{
    // All servers stay open until the last port is known. Closing each one right away could let
    // the kernel hand out the same port twice.
    QList<QTcpServer *> servers;
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        auto *server = new QTcpServer;
        servers.append(server);
        if (!server->listen(QHostAddress::LocalHost, 0)) {
            ok = false;
            break;
        }
        ports->append(server->serverPort());
    }
    // Deleting the servers closes their sockets, after a failed listen() as well. The list may
    // then be partly filled, so callers must look at the return value first.
    qDeleteAll(servers);
    return ok;
}

} // namespace

QStringList NagiosSandbox::defaultHosts()
{
    return { hostWeb01, hostDbPrimary, hostMailServer, hostRndLab, hostCoreSwitch, hostBranchOffice };
}

QStringList NagiosSandbox::defaultServices(const QString &host)
{
    if (host == hostWeb01)
        return { servicePing, serviceDiskUsage, serviceHttp };
    if (host == hostDbPrimary)
        return { servicePing, serviceDiskUsage, serviceMySql };
    if (host == hostMailServer)
        return { servicePing, serviceDiskUsage, serviceSmtp, serviceImap };
    if (host == hostRndLab)
        return { servicePing, serviceDiskUsage, serviceHttp };
    if (host == hostCoreSwitch)
        return { servicePing };
    if (host == hostBranchOffice)
        return { servicePing, serviceVpnTunnel };
    // An unknown host gives an empty list; the names are compared with case, so "db-primary" is
    // unknown.
    return {};
}

// Defined here because unique_ptr needs the complete QTemporaryDir, which the header only
// forward-declares.
NagiosSandbox::NagiosSandbox() = default;

NagiosSandbox::~NagiosSandbox()
{
    stop();
}

void NagiosSandbox::setHttpsEnabled(bool enabled)
{
    // httpsBaseUrl() reads this flag directly. Switched on while running without HTTPS, it would
    // yield a URL with port 0.
    m_https = enabled;
}

void NagiosSandbox::setCredentials(const QString &user, const QString &password)
{
    // fetch() and profile() use these at once, while the server knows only the login it was
    // started with.
    m_user = user;
    m_password = password;
}

void NagiosSandbox::setExtraUser(const QString &user, const QString &password)
{
    // startOnce() passes this login on only when the main user is set too.
    m_extraUser = user;
    m_extraPassword = password;
}

QString NagiosSandbox::statusField(const QString &host, const QString &service, const QString &field) const
{
    QFile file(dir() + QStringLiteral("/var/status.dat"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Service blocks carry a host_name as well, so the opening line is what keeps a host apart
    // from its services. It must match the whole line.
    const QString block = service.isEmpty() ? QStringLiteral("hoststatus {") : QStringLiteral("servicestatus {");
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    bool inside = false;
    QMap<QString, QString> fields;
    for (const QString &line : lines) {
        if (line == block) {
            inside = true;
            fields.clear();
        } else if (inside && line == QLatin1String("\t}")) {
            // The block is judged only at its closing line, when all its fields are collected, so
            // their order does not matter. A field missing from the matching block gives an empty
            // string, the same as an unknown object or an unreadable file.
            inside = false;
            if (fields.value(QStringLiteral("host_name")) == host
                && (service.isEmpty() || fields.value(QStringLiteral("service_description")) == service))
                return fields.value(field);
        } else if (inside) {
            // Splits at the first '=' and drops the leading tab: in "\thost_name=web01" eq is 10,
            // so the key is the 9 characters from index 1 and the value starts at index 11.
            // Further '=' signs stay in the value.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0)
                fields.insert(line.mid(1, eq - 1), line.mid(eq + 1));
        }
    }
    return QString();
}

void NagiosSandbox::setObjectDefinitions(const QString &definitions)
{
    m_objects = definitions;
}

QString NagiosSandbox::scriptPath()
{
    return QStringLiteral(VIGITRAY_TESTS_DIR "/support/nagios/nagios-sandbox.sh");
}

QString NagiosSandbox::dir() const
{
    // Empty before the first start and after stop(), when no directory exists.
    return m_dir ? m_dir->path() : QString();
}

QString NagiosSandbox::baseUrl() const
{
    // stop() does not reset the port, so afterwards this still names the last one used; before the
    // first start it is 0.
    return QStringLiteral("http://%1:%2%3").arg(address()).arg(m_httpPort).arg(cgiDir);
}

QString NagiosSandbox::httpsBaseUrl() const
{
    if (!m_https)
        return QString();
    return QStringLiteral("https://%1:%2%3").arg(address()).arg(m_httpsPort).arg(cgiDir);
}

bool NagiosSandbox::isRunning() const
{
    return m_running;
}

bool NagiosSandbox::start(QString *error)
{
    // The old daemons must end first: startOnce() replaces m_dir, and with it the path the stop
    // command needs.
    if (m_running)
        stop();
    QString reason;
    // Only a lost race for a port is worth another try.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (startOnce(&reason))
            return true;
        // The text comes from the script's output, which startOnce() appends to its own message.
        // Rewording it in the script would silently end the retries. After three failed attempts
        // the last reason is the one reported.
        if (!reason.contains(QLatin1String("lighttpd did not start")))
            break;
    }
    if (error)
        *error = reason;
    return false;
}

bool NagiosSandbox::startOnce(QString *error)
{
    m_running = false;
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vigitray-nagios-XXXXXX"));
    if (!m_dir->isValid()) {
        *error = QStringLiteral("cannot create a temporary directory: ") + m_dir->errorString();
        m_dir.reset();
        return false;
    }
    QList<quint16> ports;
    if (!pickFreePorts(m_https ? 2 : 1, &ports)) {
        *error = QStringLiteral("no free port on 127.0.0.1");
        m_dir.reset();
        return false;
    }
    m_httpPort = ports.value(0);
    m_httpsPort = m_https ? ports.value(1) : 0;

    QStringList arguments{
        QStringLiteral("start"),       dir(),
        QStringLiteral("--port"),      QString::number(m_httpPort),
        QStringLiteral("--owner-pid"), QString::number(QCoreApplication::applicationPid())
    };
    if (m_https)
        arguments << QStringLiteral("--https-port") << QString::number(m_httpsPort);
    if (!m_user.isEmpty())
        arguments << QStringLiteral("--user") << m_user << QStringLiteral("--password") << m_password;
    if (!m_user.isEmpty() && !m_extraUser.isEmpty())
        arguments << QStringLiteral("--extra-user") << m_extraUser << QStringLiteral("--extra-password")
                  << m_extraPassword;
    // The script copies the objects into the sandbox, whose directory must be empty.
    QTemporaryFile objectsFile(QDir::tempPath() + QStringLiteral("/vigitray-nagios-objects-XXXXXX.cfg"));
    if (!m_objects.isEmpty()) {
        // The flush matters because another process reads the file by name and would not see data
        // still in this one's buffer.
        if (!objectsFile.open() || objectsFile.write(m_objects.toUtf8()) < 0 || !objectsFile.flush()) {
            *error = QStringLiteral("cannot write ") + objectsFile.fileName();
            m_dir.reset();
            return false;
        }
        // objectsFile is deleted when this function returns, so the path holds only while the
        // script runs.
        arguments << QStringLiteral("--objects") << objectsFile.fileName();
    }

    QString output;
    // runScript() also refuses to work while this is false, so it has to be set before the call.
    m_running = true; // so that stop() cleans up after a half-done start
    if (!runScript(arguments, startTimeoutSeconds, &output)) {
        *error = QStringLiteral("the Nagios sandbox did not start: ") + output.trimmed();
        stop();
        return false;
    }
    return true;
}

void NagiosSandbox::stop()
{
    // A repeated call, or one before any start, skips the script and has nothing to remove.
    if (m_dir && m_running) {
        // Synchronous: also called from the destructor, maybe without an event loop.
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("/bin/bash"), { scriptPath(), QStringLiteral("stop"), dir() });
        if (!process.waitForFinished(commandTimeoutSeconds * 1000)) {
            qWarning("NagiosSandbox: the stop command hangs; killing it");
            process.kill();
            // Gives the killed process time to end before its QProcess goes out of scope.
            process.waitForFinished(5000);
        } else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            // A failed stop is only logged. The state below is cleared regardless, so the object
            // can be started again.
            qWarning("NagiosSandbox: stop failed: %s", process.readAll().constData());
        }
    }
    m_running = false;
    // Removes the directory, so it has to come after the script, which is given its path.
    m_dir.reset();
}

bool NagiosSandbox::setHostState(const QString &host, const QString &state, QString *error)
{
    // The output becomes the error text on failure only; on success *error is left untouched. The
    // other script calls below follow the same pattern.
    QString output;
    if (runScript({ QStringLiteral("set-host"), dir(), host, state }, commandTimeoutSeconds, &output))
        return true;
    if (error)
        *error = output.trimmed();
    return false;
}

bool NagiosSandbox::sendCommand(const QString &command, QString *error)
{
    QString output;
    // The command is a single list element, so its semicolons and spaces need no quoting.
    if (runScript({ QStringLiteral("command"), dir(), command }, commandTimeoutSeconds, &output))
        return true;
    if (error)
        *error = output.trimmed();
    return false;
}

bool NagiosSandbox::setStatusDataReadable(bool readable, QString *error)
{
    QString output;
    if (runScript({ QStringLiteral("status-data"), dir(), QLatin1String(readable ? "on" : "off") },
                  commandTimeoutSeconds, &output))
        return true;
    if (error)
        *error = output.trimmed();
    return false;
}

bool NagiosSandbox::controlWebServer(WebServerAction action, QString *error)
{
    // Indexed by the enum value, so the order must match WebServerAction: StopWebServer is 0 and
    // picks "stop", ResumeWebServer is 3 and picks "resume".
    static const char *const words[] = {"stop", "start", "pause", "resume"};
    QString output;
    if (runScript({QStringLiteral("web"), dir(), QLatin1String(words[action])}, commandTimeoutSeconds, &output))
        return true;
    if (error)
        *error = output.trimmed();
    return false;
}

bool NagiosSandbox::setServiceState(const QString &host, const QString &service, const QString &state,
                                    QString *error)
{
    // The empty plugin output also drops a text set by an earlier call.
    return setServiceStateWithOutput(host, service, state, QString(), error);
}

bool NagiosSandbox::setServiceStateWithOutput(const QString &host, const QString &service,
                                              const QString &state, const QString &pluginOutput,
                                              QString *error)
{
    QString output;
    if (runScript({ QStringLiteral("set-service"), dir(), host, service, state, pluginOutput },
                  commandTimeoutSeconds, &output))
        return true;
    if (error)
        *error = output.trimmed();
    return false;
}

bool NagiosSandbox::waitForHostState(const QString &host, const QString &state, int timeoutSeconds,
                                     QString *error)
{
    QString output;
    // The script gets the caller's limit and the process 30 s more, so the script can give up
    // first and say why: 60 becomes 90.
    if (runScript({ QStringLiteral("wait-status"), dir(), host, state, QString::number(timeoutSeconds) },
                  timeoutSeconds + commandTimeoutSeconds, &output))
        return true;
    if (error)
        *error = output.trimmed();
    return false;
}

bool NagiosSandbox::waitForServiceState(const QString &host, const QString &service, const QString &state,
                                        int timeoutSeconds, QString *error)
{
    QString output;
    if (runScript(
            { QStringLiteral("wait-status"), dir(), host, service, state, QString::number(timeoutSeconds) },
            timeoutSeconds + commandTimeoutSeconds, &output))
        return true;
    if (error)
        *error = output.trimmed();
    return false;
}

bool NagiosSandbox::setServiceStates(const QList<QPair<QString, QString>> &services, const QString &state,
                                     QString *error)
{
    // Forcing every check before waiting for any lets them overlap instead of adding up. The first
    // failure returns at once and leaves the services already changed as they are.
    for (const auto &service : services)
        if (!setServiceState(service.first, service.second, state, error))
            return false;
    for (const auto &service : services)
        if (!waitForServiceState(service.first, service.second, state, 60, error))
            return false;
    return true;
}

ServerConfig NagiosSandbox::profile(bool https) const
{
    ServerConfig config;
    config.ProfileName = QStringLiteral("Sandbox");
    config.ServerAddress = address();
    config.UseHTTPS = https;
    // Asking for HTTPS needs a sandbox started with it; otherwise the port is 0.
    config.ServerPort = QString::number(https ? m_httpsPort : m_httpPort);
    config.RequestPeriod = 1;
    config.UseHTTPAuth = !m_user.isEmpty();
    config.Login = m_user;
    config.Password = m_password;
    config.applyEffectiveValues();
    config.ConfigValid = true;
    return config;
}

QByteArray NagiosSandbox::fetch(const QString &url, int *status) const
{
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    // Sent with the first request, so no 401 round trip is needed. User "a" with password "b"
    // gives "Basic YTpi".
    if (!m_user.isEmpty())
        request.setRawHeader("Authorization", "Basic " + (m_user + QLatin1Char(':') + m_password).toUtf8().toBase64());
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Whichever comes first, the reply or this timer, ends the loop. With the loop as context, the
    // timer cannot fire after it is gone.
    QTimer::singleShot(commandTimeoutSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    // Without a response the attribute is invalid and converts to 0. An HTTP error such as 401
    // still delivers its status and body.
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

bool NagiosSandbox::runScript(const QStringList &arguments, int timeoutSeconds, QString *output)
{
    // Without a directory, dir() would have put an empty path into the arguments.
    if (!m_dir || !m_running) {
        *output = QStringLiteral("the Nagios sandbox is not running");
        return false;
    }
    return SandboxScript::run(scriptPath(), arguments, timeoutSeconds, output);
}
