#include "MemoryTrimmer.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

MemoryTrimmer::MemoryTrimmer(QObject *parent)
    : QObject(parent)
{
    // Coarse: nothing here needs precision, and the wake-up may be merged
    // with others'.
    timer.setTimerType(Qt::VeryCoarseTimer);
    timer.setInterval(intervalMs);
    connect(&timer, &QTimer::timeout, this, [] { trimNow(); });
    timer.start();
}

bool MemoryTrimmer::trimNow()
{
#if defined(__GLIBC__)
    return malloc_trim(0) != 0;
#else
    return false;
#endif
}
