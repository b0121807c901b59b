// Gives the free memory of every malloc arena back to the system now and
// then. The network threads allocate and free a little with each request,
// and their arenas keep the freed pages resident: over a day of polling
// that is a slow creep of memory nobody uses.
#pragma once

#include <QObject>
#include <QTimer>

class MemoryTrimmer : public QObject
{
    Q_OBJECT

public:
    static constexpr int intervalMs = 5 * 60 * 1000;

    explicit MemoryTrimmer(QObject *parent = nullptr);

    // Returns whether the C library gave anything back (always false where
    // it cannot be asked).
    static bool trimNow();

private:
    QTimer timer;
};
