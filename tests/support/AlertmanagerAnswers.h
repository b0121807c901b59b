// Answers of a real Alertmanager 0.25 captured from the sandbox
// (tests/support/alertmanager) and kept under tests/data/alertmanager, and
// the profile the readers' tests read them with.
#pragma once

#include "ServerConfig.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace AlertmanagerAnswers {

inline QByteArray captured(const QString &file)
{
    QFile answer(QStringLiteral(VIGITRAY_TESTS_DIR "/data/alertmanager/") + file);
    if (!answer.open(QIODevice::ReadOnly))
        qFatal("missing captured answer %s", qPrintable(answer.fileName()));
    return answer.readAll();
}

// "Prometheus" on http://am.example.org:9093/.
inline ServerConfig profile()
{
    ServerConfig config;
    config.ProfileName = QStringLiteral("Prometheus");
    config.ServerType = ServerConfig::AlertmanagerServer;
    config.ServerAddress = QStringLiteral("am.example.org");
    config.ServerPort = QStringLiteral("9093");
    config.applyEffectiveValues();
    return config;
}

} // namespace AlertmanagerAnswers
