// Memory of popup windows: opens and closes thousands of them and prints the
// private resident memory after each round.
//
// Run it offscreen or on an X server:
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_popups [rounds] [popups per round]
//       [pixmap cache KiB (0: Qt's default)] [seconds of idle event loop after each round]
// The idle time lets timers run as they do in the program.
//
// The style draws each popup's button in the popup's own colours and caches
// the result under a key of that popup's palette; a closing popup empties
// the pixmap cache so those pieces don't pile up to the cache's limit. What
// is left grows by about 0.3 KB a popup: Qt 6.4's pixmap cache keeps the name
// of every entry it ever dropped.

#include "InformationWindow.h"
#include "NagiosObjectInfo.h"
#include "ServerConfig.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QPixmapCache>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

long privateResidentKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void openAndClose(int count, const ServerConfig &config, NagiosObjectInfo info)
{
    for (int i = 0; i < count; ++i) {
        info.objectState = i % 2;
        auto *window = new InformationWindow(nullptr, info, config, QPoint(100 + i % 50, 100));
        QCoreApplication::processEvents();
        window->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 4;
    const int perRound = argc > 2 ? std::atoi(argv[2]) : 1000;
    if (argc > 3 && std::atoi(argv[3]) > 0)
        QPixmapCache::setCacheLimit(std::atoi(argv[3]));
    const int idleSeconds = argc > 4 ? std::atoi(argv[4]) : 0;

    ServerConfig config;
    config.AutoClose = false;
    NagiosObjectInfo info;
    info.objectName = QStringLiteral("web01");
    info.objectLink = QStringLiteral("http://192.0.2.1/nagios/cgi-bin/extinfo.cgi?type=1&host=web01");
    info.objectStatus = QStringLiteral("HOSTDOWN");

    std::printf("Pixmap cache limit: %d KiB\n", QPixmapCache::cacheLimit());
    std::printf("%8s %14s\n", "popups", "private_kib");
    std::printf("%8d %14ld\n", 0, privateResidentKib());
    for (int round = 1; round <= rounds; ++round) {
        openAndClose(perRound, config, info);
        if (idleSeconds > 0) {
            QEventLoop idle;
            QTimer::singleShot(idleSeconds * 1000, &idle, &QEventLoop::quit);
            idle.exec();
        }
        std::printf("%8d %14ld\n", round * perRound, privateResidentKib());
        std::fflush(stdout);
    }
    return 0;
}
