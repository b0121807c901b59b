// A private X server (Xvfb, 1280 x 1024 unless set otherwise) with a system tray host (trayer) for
// end-to-end tests that need a real notification area, real clicks and
// screenshots. Start it before the application object exists: it points
// DISPLAY at the new server and selects the xcb platform. Both programs are
// stopped by stop() or the destructor, and also die with the test process.
// The tray host can also be left out at first, started later, stopped and
// started again, as a panel that comes late or restarts.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <sys/types.h>

class XSession
{
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // The screen's size, for start().
    void setScreenSize(int width, int height);
    // Whether start() starts the tray host too (it does unless told otherwise).
    void setTrayHostAtStart(bool start) { m_trayAtStart = start; }
    // Works without the application object (plain processes, no event loop).
    bool start(QString *error);
    void stop();
    QString display() const { return m_display; }

    // trayer on the running server: started, returning once its panel is
    // mapped; stopped, returning once it is gone (its panel with it).
    bool startTrayHost(QString *error);
    void stopTrayHost();
    bool trayHostRunning() const;
    // Where the window of the program named `windowClass` (its X class)
    // sits, docked in trayer's panel, on the screen, as the X server has it;
    // null while it is not docked there.
    static QRect dockedIconGeometry(const QString &windowClass);

    // Runs a program against this display and waits for it (xdotool, import,
    // xwininfo). Returns its exit code, or -1 when it could not run or timed out.
    // Its standard output goes to *output, its standard error to *errorOutput
    // (given or not, with a note when it timed out).
    static int run(const QString &program, const QStringList &arguments, QString *output = nullptr,
                   int timeoutMs = 30000, QString *errorOutput = nullptr);
    // Saves a picture of an area of the screen (e.g. a window's frame
    // geometry) as PNG.
    static bool screenshot(const QRect &area, const QString &file, QString *error);
    // A real click with the mouse at a position of the root window.
    static bool click(int x, int y, int button = 1);
    // The ids of the mapped windows whose title is exactly `title` (in any
    // language).
    static QStringList visibleWindowIds(const QString &title);

private:
    QString m_screen = QStringLiteral("1280x1024x24");
    bool m_trayAtStart = true;
    pid_t m_xvfb = 0;
    pid_t m_trayer = 0;
    QString m_display;
};
