// Test entry point: every test process gets a fresh home directory, so the
// settings store, the application directory and the sounds of a test never
// touch the user's own.
#pragma once

#include <QApplication>
#include <QList>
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

// The program's visible top-level windows of one kind (dialogs, popups,
// message boxes), as a test looks for what has just opened.
template<typename Window>
QList<Window *> visibleTopLevels()
{
    QList<Window *> out;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<Window *>(widget); window && window->isVisible())
            out << window;
    return out;
}

// The first of them, or null.
template<typename Window>
Window *visibleTopLevel()
{
    return visibleTopLevels<Window>().value(0);
}

// Runs `bash script arguments...` (a desktop part's "start", e.g.
// support/x11/dunst-session.sh) and puts the NAME=value lines it prints
// into the environment; call before the application object exists. On
// failure returns false with why in *output: the script's standard error
// (its reason and the last lines of the parts' logs), then its output.
bool startFromScript(const QString &script, const QStringList &arguments, QString *output);

// Runs the tests of TestObject in an application object made here, once
// the caller has set up the environment; the application is gone when this
// returns.
template<typename TestObject>
int execInApplication(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestObject tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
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
