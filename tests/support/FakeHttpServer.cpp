/*
 * Accepts connections on loopback, cuts their bytes into requests and answers each as a
 * replaceable handler decides. incomingConnection() makes the socket and wires it to
 * readRequests(), which buffers input until a header block is complete, records the request, asks
 * the handler and passes the result to respond(). That writes an answer or closes, or parks the
 * socket in m_held until releaseHeld() sends it through respond() again. Sockets are kept as
 * QPointers because they delete themselves after disconnecting. TLS, ALPN and greeting settings
 * are read at accept time, so they must be set before a client connects.
 */
#include "FakeHttpServer.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>

FakeHttpServer::Response FakeHttpServer::Response::page(const QByteArray &body, int status)
{
    Response response;
    response.status = status;
    response.body = body;
    return response;
}

FakeHttpServer::Response FakeHttpServer::Response::hold()
{
    Response response;
    response.kind = Hold;
    return response;
}

FakeHttpServer::Response FakeHttpServer::Response::close()
{
    Response response;
    response.kind = Close;
    return response;
}

FakeHttpServer::Response FakeHttpServer::Response::raw(const QByteArray &bytes)
{
    Response response;
    response.kind = Raw;
    response.rawBytes = bytes;
    return response;
}

FakeHttpServer::FakeHttpServer(QObject *parent)
    : QTcpServer(parent)
    , m_handler([](const Request &) { return Response::page(QByteArray()); })
{
}

FakeHttpServer::~FakeHttpServer()
{
    close();
}

bool FakeHttpServer::listenLocal(quint16 port)
{
    return listen(QHostAddress::LocalHost, port);
}

void FakeHttpServer::setTls(const QSslCertificate &certificate, const QSslKey &key)
{
    m_certificate = certificate;
    m_key = key;
    m_tls = true;
}

// A QPointer turns null only when the socket is deleted, which happens some time after the
// disconnect; the state check keeps such a socket out of the count in between.
int FakeHttpServer::heldCount() const
{
    int count = 0;
    for (const QPointer<QTcpSocket> &socket : m_held) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            ++count;
    }
    return count;
}

void FakeHttpServer::releaseHeld(const Response &response)
{
    // Emptied before the loop because respond() appends to m_held when the response is itself a
    // hold: the sockets are then parked afresh and the list being walked does not change.
    const QList<QPointer<QTcpSocket>> held = std::exchange(m_held, {});
    for (const QPointer<QTcpSocket> &socket : held) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            respond(socket, response);
    }
}

void FakeHttpServer::incomingConnection(qintptr socketDescriptor)
{
    // Counted before the descriptor is adopted, so a connection whose setup fails still counts.
    ++m_connections;
    QTcpSocket *socket;
    if (m_tls) {
        auto *ssl = new QSslSocket(this);
        if (!ssl->setSocketDescriptor(socketDescriptor)) {
            delete ssl;
            return;
        }
        ssl->setLocalCertificate(m_certificate);
        ssl->setPrivateKey(m_key);
        ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
        if (m_offerHttp2) {
            // This copy already carries the certificate and key set above, so writing it back adds
            // the protocol list without losing them.
            QSslConfiguration configuration = ssl->sslConfiguration();
            configuration.setAllowedNextProtocols({QSslConfiguration::ALPNProtocolHTTP2,
                                                   QSslConfiguration::NextProtocolHttp1_1});
            ssl->setSslConfiguration(configuration);
        }
        // The negotiated protocol is known only after the handshake, so a failed handshake adds no
        // entry to m_negotiated while m_connections has already grown.
        connect(ssl, &QSslSocket::encrypted, this, [this, ssl] {
            m_negotiated.append(ssl->sslConfiguration().nextNegotiatedProtocol());
        });
        ssl->startServerEncryption();
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(socketDescriptor)) {
            delete socket;
            return;
        }
    }
    m_sockets.append(socket);
    if (!m_greeting.isEmpty()) {
        socket->write(m_greeting);
        // Closing waits until the pending greeting bytes are written.
        socket->disconnectFromHost();
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequests(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        // The map is keyed by the raw pointer, so the entry must go before the socket does: a
        // later socket at the same address would inherit leftover bytes. Deletion is deferred
        // because this runs inside a signal of that very socket.
        m_buffers.remove(socket);
        socket->deleteLater();
    });
}

void FakeHttpServer::readRequests(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One read may bring several requests or only part of one. Complete header blocks are handled
    // in turn, and an unfinished rest stays in m_buffers for the next readyRead.
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Splitting at the newline leaves a carriage return on the lines, which trimmed() takes
        // off. "GET /a?b=1 HTTP/1.1" gives method "GET" and target "/a?b=1"; value() yields an
        // empty string where a part is missing.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.remove(0, end + 4);

        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        // Recorded before the handler runs, so a handler that looks at requestCount() finds the
        // current request included. Listeners of requestReceived() run after the handler but
        // before the response is sent.
        m_requests.append(request);
        const Response response = m_handler(request);
        emit requestReceived();
        respond(socket, response);
        // After a close the disconnected handler may already have removed the buffer that the
        // reference points to, so the loop must not touch it again.
        if (response.kind != Response::Answer)
            return;
    }
}

void FakeHttpServer::respond(QTcpSocket *socket, const Response &response)
{
    switch (response.kind) {
    case Response::Hold:
        m_held.append(socket);
        return;
    case Response::Close:
        socket->disconnectFromHost();
        return;
    case Response::Raw:
        socket->write(response.rawBytes);
        socket->disconnectFromHost();
        return;
    case Response::Answer:
        break;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    // A handler may supply its own Content-Length in any letter case, even one that disagrees with
    // the body. Otherwise the length is the body's size in bytes: "hello" gives 5.
    bool hasLength = false;
    for (const auto &header : response.headers) {
        out += header.first + ": " + header.second + "\r\n";
        hasLength = hasLength || header.first.compare("content-length", Qt::CaseInsensitive) == 0;
    }
    if (!hasLength)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Content-Type: text/html\r\n\r\n" + response.body;
    socket->write(out);
}

void FakeHttpServer::shutDown()
{
    // close() only ends listening; accepted sockets live on, so they are aborted below, which
    // discards unsent data. Held sockets are among them, so heldCount() falls to 0.
    close();
    const QList<QPointer<QTcpSocket>> sockets = std::exchange(m_sockets, {});
    for (const QPointer<QTcpSocket> &socket : sockets) {
        if (socket)
            socket->abort();
    }
}

quint16 FakeHttpServer::refusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read while the probe still listens, since serverPort() is 0 after close(). Nothing reserves
    // the port afterwards.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

bool FakeHttpServer::makeSelfSignedCertificate(const QString &commonName,
                                               QSslCertificate *certificate, QSslKey *key,
                                               QString *error)
{
    // The directory and both files vanish on return, so key and certificate are loaded into memory
    // here. The "-nodes" option leaves the key unencrypted, which lets QSslKey read it without a
    // passphrase.
    QTemporaryDir dir;
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + commonName,
                   QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath});
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("openssl failed: ") + openssl.errorString() + QLatin1Char(' ')
                + QString::fromLocal8Bit(openssl.readAll());
        return false;
    }
    QFile keyFile(keyPath);
    QFile certFile(certPath);
    if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("openssl wrote no key or certificate");
        return false;
    }
    *key = QSslKey(&keyFile, QSsl::Rsa);
    *certificate = QSslCertificate(&certFile);
    // Both types turn unreadable PEM into a null object instead of reporting an error, so this is
    // where bad content shows.
    if (key->isNull() || certificate->isNull()) {
        if (error)
            *error = QStringLiteral("openssl's key or certificate could not be read");
        return false;
    }
    return true;
}
