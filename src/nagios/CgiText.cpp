/*
 * Turns an HTML fragment into one line of plain text by replacements whose order matters.
 */
#include "CgiText.h"

#include <QRegularExpression>

namespace CgiText {

QString plainText(QStringView html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html.toString();
    // A space, not nothing, so that "one<br>two" does not become "onetwo".
    text.replace(tag, QStringLiteral(" "));
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // Comes last: "&amp;lt;" must end as "&lt;", not be read twice into "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    text = text.simplified();
    constexpr int maxLength = 300;
    if (text.size() > maxLength)
        text = text.left(maxLength) + QStringLiteral("...");
    return text;
}

} // namespace CgiText
