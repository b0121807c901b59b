// Answers of a real Icinga 2.13.6 captured from the sandbox
// (tests/support/icinga2) and kept under tests/data/icinga2.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace IcingaAnswers {

inline QByteArray captured(const QString &file)
{
    QFile answer(QStringLiteral(VIGITRAY_TESTS_DIR "/data/icinga2/") + file);
    if (!answer.open(QIODevice::ReadOnly))
        qFatal("missing captured answer %s", qPrintable(answer.fileName()));
    return answer.readAll();
}

} // namespace IcingaAnswers
