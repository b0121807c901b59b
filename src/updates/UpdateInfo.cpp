#include "UpdateInfo.h"

#include <QRegularExpression>
#include <QUrl>

UpdateInfo UpdateInfo::parse(const QByteArray &body)
{
    // The file is text; anything after a NUL byte is not part of it.
    const qsizetype nul = body.indexOf('\0');
    const QString text = QString::fromLatin1(nul < 0 ? body : body.left(nul));

    // "." spans line breaks, so the link is everything after the white space
    // that follows the numbers; \z rather than $, which would also match
    // before a final line break.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d+)\\.(\\d+)\\.(\\d+)\\.(\\d+)\\s+(.+)\\z"),
        QRegularExpression::DotMatchesEverythingOption);

    UpdateInfo info;
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return info;

    const QString link = match.captured(5).trimmed();
    if (!isWebLink(link))
        return info;

    quint32 number = 0;
    QStringList parts;
    for (int group = 1; group <= 4; ++group) {
        const QString part = match.captured(group);
        parts.append(part);
        // Base 10 on purpose: "010" is ten, not an octal eight. A part too
        // large for 32 bits counts as 0.
        const quint32 value = part.toUInt(nullptr, 10);
        number |= value << (8 * (4 - group));
    }

    info.ok = true;
    info.versionString = parts.join(QLatin1Char('.'));
    info.versionNumber = number;
    info.downloadLink = link;
    return info;
}

bool UpdateInfo::isWebLink(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}
