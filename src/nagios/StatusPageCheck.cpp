/*
 * Judges a page in three steps and stops at the first that settles it: rows already matched, then
 * a CGI error line, then the totals title. Error lines are looked for only when there are no rows,
 * so nagiosError() stays empty for a page that gave some.
 */
#include "StatusPageCheck.h"

#include "CgiText.h"

#include <QRegularExpression>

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
    // Only one alternative matches, and the other's group is null: a red font line fills group 1,
    // an errorMessage div group 2.
    const QString line = match.captured(1).isNull() ? match.captured(2) : match.captured(1);
    return CgiText::plainText(line);
}
