/*
 * Judges a fetched page: status page, Nagios error, or neither. Matched rows settle it at once;
 * otherwise an error message is looked for, and last the totals title that a status page without
 * rows still carries.
 */
#include "StatusPageCheck.h"

#include <QRegularExpression>
#include <QStringView>

namespace {

// Markup off one line, the few character references the CGIs write decoded.
QString plainText(QStringView line)
{
    // Tags go before the references are decoded, so that a decoded "<" is not taken for the start
    // of a tag.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = line.toString().remove(tag);
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // Decoded last: "&amp;lt;" must end as the text "&lt;", not as "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text.simplified();
}

} // namespace

StatusPageCheck StatusPageCheck::check(const QString &page, qsizetype matchedRows)
{
    StatusPageCheck result;
    if (matchedRows > 0) {
        result.m_statusPage = true;
        return result;
    }
    result.m_nagiosError = findNagiosError(page);
    if (!result.m_nagiosError.isEmpty())
        return result;
    static const QRegularExpression totals(
        QStringLiteral("class=['\"]?itemTotalsTitle['\"]?[^>]*>[^<]*Matching (Host|Service)"),
        QRegularExpression::CaseInsensitiveOption);
    result.m_statusPage = totals.match(page).hasMatch();
    return result;
}

QString StatusPageCheck::findNagiosError(const QString &page)
{
    // Nagios 4 (and 3) print a CGI failure as <FONT COLOR='RED'>Error: ...</FONT>
    // and a refusal as <DIV CLASS='errorMessage'>...</DIV>, each on one line.
    static const QRegularExpression errorLine(
        QStringLiteral("<font color=['\"]?red['\"]?>\\s*(Error:[^\\n]*)|"
                       "<div class=['\"]?errorMessage['\"]?>([^\\n]*)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = errorLine.match(page);
    if (!match.hasMatch())
        return QString();
    // The first group is null when the second alternative matched. Either group runs to the end of
    // its line, closing tags included, which plainText() strips.
    const QString line = match.captured(1).isNull() ? match.captured(2) : match.captured(1);
    return plainText(line);
}
