// The program's version as the build states it, and how it names itself to
// the servers it asks: every request carries "User-Agent: Vigitray/<version>",
// so that an administrator can tell its requests in the web server's log.
#pragma once

#include <QByteArray>
#include <QString>

class QNetworkRequest;

namespace ProgramVersion {

// "1.2.0.0"
QByteArray number();
// The same four parts packed as first << 24 | second << 16 | third << 8 |
// fourth, the way version files are compared: 0x01020000.
quint32 packed();
// What the user reads in About and the update check: "1.2.0.0 (Alpha)".
QString displayText();
// "Vigitray/1.2.0.0"
QByteArray userAgent();
// Sets the User-Agent of a request.
void identify(QNetworkRequest &request);

} // namespace ProgramVersion
