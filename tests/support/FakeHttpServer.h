// A small HTTP(S) server on 127.0.0.1 that the tests script: each request is
// answered by a handler, which may also hold it, close the connection, or send
// bytes that are no HTTP at all. For the faults a real Nagios will not show
// on demand.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

class FakeHttpServer : public QTcpServer
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query, as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
    };

    struct Response
    {
        enum Kind {
            Answer,       // status line, headers, body
            Hold,         // never answer (until releaseHeld())
            Close,        // close the connection without a byte
            Raw,          // write rawBytes, then close
        };
        Kind kind = Answer;
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray rawBytes;

        static Response page(const QByteArray &body, int status = 200);
        static Response hold();
        static Response close();
        static Response raw(const QByteArray &bytes);
    };

    using Handler = std::function<Response(const Request &)>;

    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listenLocal(quint16 port = 0);
    quint16 port() const { return serverPort(); }

    // Serve HTTPS with this certificate from now on.
    void setTls(const QSslCertificate &certificate, const QSslKey &key);
    // Over TLS, offer HTTP/2 before HTTP/1.1 in the protocol negotiation
    // (ALPN), as web servers do.
    void setOfferHttp2(bool offer) { m_offerHttp2 = offer; }
    // The protocols clients chose on each TLS connection, in order (empty
    // where a client chose none).
    const QList<QByteArray> &negotiatedProtocols() const { return m_negotiated; }

    // Answers every request; by default a 200 with an empty body.
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Bytes written as soon as a connection is accepted, which is then
    // closed without reading anything; empty (the default) for none.
    void setGreeting(const QByteArray &bytes) { m_greeting = bytes; }

    const QList<Request> &requests() const { return m_requests; }
    int requestCount() const { return int(m_requests.size()); }
    // Connections accepted so far (over TLS: handshakes begun).
    int connectionCount() const { return m_connections; }
    // Requests received and not answered yet on a connection still open.
    int heldCount() const;
    // Answers the held requests with this response (if their connection lives).
    void releaseHeld(const Response &response);

    // Stops listening and drops every open connection: the server is gone.
    void shutDown();

    // A port on 127.0.0.1 where nothing listens (it was free a moment ago).
    static quint16 refusedPort();

    // A self-signed certificate made with openssl for the common name given,
    // without alternative names. Returns false with the reason in *error.
    static bool makeSelfSignedCertificate(const QString &commonName, QSslCertificate *certificate,
                                          QSslKey *key, QString *error);

signals:
    void requestReceived();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void readRequests(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const Response &response);

    Handler m_handler;
    QList<Request> m_requests;
    QList<QPointer<QTcpSocket>> m_held;
    QList<QPointer<QTcpSocket>> m_sockets;
    QMap<QTcpSocket *, QByteArray> m_buffers;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QByteArray m_greeting;
    bool m_tls = false;
    bool m_offerHttp2 = false;
    QList<QByteArray> m_negotiated;
    int m_connections = 0;
};
