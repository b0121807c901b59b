// How every request to a profile's Nagios server is made: the address, the
// TLS and certificate settings, basic authentication, the User-Agent, the
// size cap on answers, and the words for a failed connection. Polls and
// commands both go through here.
#pragma once

#include <QList>
#include <QNetworkRequest>
#include <QSslError>
#include <QString>
#include <QUrl>

struct ServerConfig;
class QNetworkReply;

namespace ServerRequest {

// The server's address for a path and query under it ("/nagios/cgi-bin/x.cgi?a=b").
QUrl url(const ServerConfig &config, const QString &pathAndQuery);

// A request to the profile's server with its HTTPS, certificate and
// authentication settings: no redirects followed, HTTP/1.1 only, the
// credentials sent up front.
QNetworkRequest make(const ServerConfig &config, const QUrl &url);

// Ends the reply as an error once its body passes maxBytes; tooLarge() then tells.
// For small answers read whole at the end (commands).
void capBody(QNetworkReply *reply, qint64 maxBytes);

// How much of an answer not yet read Qt's network thread may hold; beyond
// that the rest waits in the socket until the reader takes some.
constexpr qint64 readBufferBytes = qint64(1) * 1024 * 1024;
// Bounds the reply's read buffer to readBufferBytes. The reader must then
// take the body as it comes (readyRead), and count it against its own cap:
// a body never sits in memory beyond what the reader keeps plus the buffer.
void boundReadBuffer(QNetworkReply *reply);
// Ends the reply as an error for its size; tooLarge() then tells.
void giveUpTooLarge(QNetworkReply *reply);
bool tooLarge(const QNetworkReply *reply);

// The request failed below HTTP: no answer, or a connection lost or a proxy
// refusing after the answer began. Other errors of the manager stand for an
// HTTP status code, which callers read themselves.
bool isTransportError(const QNetworkReply *reply);

// "During the execution of the query an error occurred: '<reason>'".
QString queryErrorText(const QString &reason);

// The list of certificate errors, and where the user may allow them.
QString certificateErrorsText(const ServerConfig &config, const QList<QSslError> &errors);

} // namespace ServerRequest
