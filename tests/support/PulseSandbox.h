// A private PulseAudio server with one null sink, for tests that need sound
// playback to really happen (and end) instead of being faked by a missing
// server. Points this process's PULSE_SERVER at it; start it before the
// first sound is made.
#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class PulseSandbox
{
public:
    PulseSandbox() = default;
    ~PulseSandbox();

    bool start(QString *error);
    void stop();
    QString serverAddress() const { return address; }

private:
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/vigitray-pulse-XXXXXX")};
    QProcess server;
    QString address;
};
