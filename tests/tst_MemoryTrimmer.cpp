// The C library's arenas of other threads hand their free pages back when
// asked: what a long-running program's network threads leave behind does
// not stay resident.
#include "MemoryTrimmer.h"
#include "TestMain.h"

#include <QFile>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Resident anonymous memory of this process, in KiB.
qint64 residentAnonymousKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

class tst_MemoryTrimmer : public QObject
{
    Q_OBJECT

private slots:
    void freedPagesOfOtherThreadsGoBack();
};

void tst_MemoryTrimmer::freedPagesOfOtherThreadsGoBack()
{
    // A thread of its own gets an arena of its own, as a network thread does.
    // It fills 32 MiB in small blocks and frees all but the last one, which
    // pins the arena's top: free() alone gives nothing back then.
    constexpr int blocks = 32 * 1024;
    std::vector<char *> kept;
    std::thread worker([&kept] {
        std::vector<char *> all;
        all.reserve(blocks);
        for (int i = 0; i < blocks; ++i) {
            char *block = static_cast<char *>(malloc(1000));
            memset(block, 1, 1000);
            all.push_back(block);
        }
        for (int i = 0; i < blocks - 1; ++i)
            free(all[i]);
        kept.push_back(all.back());
    });
    worker.join();

    const qint64 before = residentAnonymousKib();
    QVERIFY(before > 0);
    QVERIFY(MemoryTrimmer::trimNow());
    const qint64 after = residentAnonymousKib();
    QVERIFY2(before - after > 16 * 1024,
             qPrintable(QStringLiteral("resident anonymous memory %1 KiB before, %2 KiB after").arg(before).arg(after)));
    free(kept.front());
}

VIGITRAY_TEST_MAIN(tst_MemoryTrimmer)
#include "tst_MemoryTrimmer.moc"
