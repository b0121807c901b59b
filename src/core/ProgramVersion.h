// The program's version as the build states it, and how it names itself to
// the servers it asks: every request carries "User-Agent: Vigitray/<version>",
// so that an administrator can tell its requests in the web server's log.
#pragma once

#include <QByteArray>

class QNetworkRequest;

namespace ProgramVersion {

// "1.2.0.0"
QByteArray number();
// "Vigitray/1.2.0.0"
QByteArray userAgent();
// Sets the User-Agent of a request.
void identify(QNetworkRequest &request);

} // namespace ProgramVersion
