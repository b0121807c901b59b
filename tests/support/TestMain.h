// Test entry point: every test process gets a fresh home directory, so the
// settings store, the application directory and the sounds of a test never
// touch the user's own.
#pragma once

#include <QApplication>
#include <QString>
#include <QTest>

namespace TestSupport {

// Points HOME and XDG_CONFIG_HOME at a new temporary directory; call before
// the application object exists. Returns the directory.
QString isolateHome();

// Points the update checker at a closed loopback port: no test ever asks
// the real update server.
void keepUpdateChecksLocal();

// Path of the settings file the program uses under the isolated home.
QString settingsFilePath();

// The first visible top-level window of a class (a dialog, a popup), or null.
template<typename Window>
Window *visibleTopLevel()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<Window *>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

} // namespace TestSupport

#define VIGITRAY_TEST_MAIN(TestObject)                                                          \
    int main(int argc, char *argv[])                                                            \
    {                                                                                           \
        TestSupport::isolateHome();                                                             \
        TestSupport::keepUpdateChecksLocal();                                                   \
        QApplication app(argc, argv);                                                           \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                \
        TestObject tc;                                                                          \
        QTEST_SET_MAIN_SOURCE_PATH                                                              \
        return QTest::qExec(&tc, argc, argv);                                                   \
    }

// The same for end-to-end tests that need a real X display with a system tray
// (include XSession.h): a private Xvfb with a tray host is started before the
// application object exists and stopped after it is gone.
#define VIGITRAY_DESKTOP_TEST_MAIN(TestObject)                                                  \
    int main(int argc, char *argv[])                                                            \
    {                                                                                           \
        TestSupport::isolateHome();                                                             \
        TestSupport::keepUpdateChecksLocal();                                                   \
        XSession desktop;                                                                       \
        QString desktopError;                                                                   \
        if (!desktop.start(&desktopError)) {                                                    \
            fprintf(stderr, "FAIL!  : no X session with a tray: %s\n", qPrintable(desktopError)); \
            return 1;                                                                           \
        }                                                                                       \
        QApplication app(argc, argv);                                                           \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                \
        TestObject tc;                                                                          \
        QTEST_SET_MAIN_SOURCE_PATH                                                              \
        return QTest::qExec(&tc, argc, argv);                                                   \
    }
