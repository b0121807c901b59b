#include "SettingsStore.h"
#include "SingleInstance.h"
#include "Vigitray.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // A second start on the same settings would poll every server twice and
    // write the same file: it asks the running one to show its window instead.
    SingleInstance instance(SettingsStore::fileName());
    if (!instance.claim()) {
        if (instance.sendCommand(SingleInstance::configureCommand)) {
            std::fputs("Vigitray is already running; its configuration window has been opened.\n", stderr);
            return 0;
        }
        std::fputs("Vigitray is already running but did not answer.\n", stderr);
        return 1;
    }

    Vigitray agent;
    if (agent.failedToStart())
        return -1;
    QObject::connect(&instance, &SingleInstance::commandReceived, &agent, [&agent](const QByteArray &command) {
        if (command == SingleInstance::configureCommand)
            agent.showAndReadConfig();
    });
    return app.exec();
}
