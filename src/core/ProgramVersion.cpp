/*
 * Derives the packed number, the display text and the User-Agent from the one version string the
 * build sets.
 */
#include "ProgramVersion.h"

#include <QList>
#include <QNetworkRequest>

namespace ProgramVersion {

QByteArray number()
{
    return QByteArrayLiteral(VIGITRAY_VERSION);
}

quint32 packed()
{
    quint32 value = 0;
    const QList<QByteArray> parts = number().split('.');
    // Missing parts stay zero and parts after the fourth are ignored: "1.2" gives 0x01020000.
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        value |= (parts.at(i).toUInt() & 0xff) << (8 * (3 - i));
    return value;
}

QString displayText()
{
    return QString::fromLatin1(number()) + QLatin1String(" (Alpha)");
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
