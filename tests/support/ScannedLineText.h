// Read lines as one text each, for the readers' tables of expected lines.
#pragma once

#include "ScannedLine.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ScannedLineText {

// "host/name STATUS handled type attempt/max since | output | link", then
// " shown as HOST/NAME" where the server gives display names, and
// " (not reported)" for a state the profile does not report.
inline QString describe(const ScannedLine &line)
{
    QString text = QStringLiteral("%1/%2 %3 %4 %5 %6/%7 %8 | %9 | %10")
                       .arg(line.host, line.name, line.status)
                       .arg(line.handled)
                       .arg(line.stateType)
                       .arg(line.currentAttempt)
                       .arg(line.maxAttempts)
                       .arg(line.lastStateChange)
                       .arg(line.pluginOutput, line.link);
    if (!line.displayName.isEmpty() || !line.hostDisplayName.isEmpty())
        text += QStringLiteral(" shown as %1/%2").arg(line.hostDisplayName, line.displayName);
    if (!line.reported)
        text += QStringLiteral(" (not reported)");
    return text;
}

inline QStringList describe(const QList<ScannedLine> &lines)
{
    QStringList out;
    for (const ScannedLine &line : lines)
        out << describe(line);
    return out;
}

inline QString unreported(const QString &described)
{
    return described + QStringLiteral(" (not reported)");
}

} // namespace ScannedLineText
