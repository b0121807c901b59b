#include "ProgramVersion.h"

#include <QNetworkRequest>

namespace ProgramVersion {

QByteArray number()
{
    return QByteArrayLiteral(VIGITRAY_VERSION);
}

QByteArray userAgent()
{
    return QByteArrayLiteral("Vigitray/") + number();
}

void identify(QNetworkRequest &request)
{
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
}

} // namespace ProgramVersion
