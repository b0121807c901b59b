/*
 * Gives a test its own X display by forking Xvfb and, if wanted, a trayer panel, then inspects and
 * drives that display through command-line tools. start() learns the display number from Xvfb and
 * puts it into DISPLAY; the tray host and the tools inherit it from there, so they are of use only
 * after that step. The two process ids are the shared state: zero or less means no child, and both
 * the check for life and the termination reap a child that has ended.
 */
#include "XSession.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts a program in its own process; it gets SIGTERM when this process
// dies, so a crashed test leaves nothing behind. `keepFd` stays open in the
// child (for -displayfd); every other output goes to /dev/null.
pid_t spawn(const QStringList &command, int keepFd = -1)
{
    QList<QByteArray> args;
    for (const QString &part : command)
        args << part.toLocal8Bit();
    // argv only points into the bytes that args owns, so args must stay alive and unchanged until
    // execvp. Both are built before the fork, which leaves the child little to do.
    std::vector<char *> argv;
    for (QByteArray &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The death signal covers only a parent that dies after this call. If it died between fork and
    // here, the child already has another parent, so getppid() differs and the child leaves by
    // itself.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(127);
    // In a process group of its own, the program does not get the Ctrl+C that a terminal sends to
    // the test's group.
    setpgid(0, 0);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    if (keepFd != STDOUT_FILENO)
        dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execvp(argv[0], argv.data());
    // Reached only when execvp failed. _exit skips the exit handlers and the buffered output
    // copied from the parent, which would otherwise run or be written twice.
    _exit(127);
}

// Asks with SIGTERM, looks 50 times at 100 ms intervals, about 5 s, and then uses SIGKILL. The id
// is set to 0 once the child is reaped, so a second call does nothing.
void terminate(pid_t &pid)
{
    // kill() with 0 would signal this process's own group, and with -1, the result of a failed
    // fork, every process it may signal.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = 0;
            return;
        }
        usleep(100000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

// waitpid gives 0 only while the child still runs. A child that has ended is reaped by this call,
// and later calls get -1, which also counts as not alive.
bool alive(pid_t pid)
{
    return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0;
}

} // namespace

XSession::~XSession()
{
    stop();
}

// Takes effect at the next start(), which passes the text to Xvfb: 1280 and 800 become
// "1280x800x24", with 24 as the colour depth.
void XSession::setScreenSize(int width, int height)
{
    m_screen = QStringLiteral("%1x%2x24").arg(width).arg(height);
}

// Must run before the application object is created, since Qt reads DISPLAY and QT_QPA_PLATFORM at
// that point. A failure after the fork goes through stop(), so no child is left running.
bool XSession::start(QString *error)
{
    const QByteArray screen = m_screen.toLatin1();
    // Xvfb picks a free display itself and writes its number to the pipe.
    int fds[2];
    if (pipe(fds) != 0) {
        *error = QStringLiteral("no pipe for Xvfb");
        return false;
    }
    const pid_t parent = getpid();
    m_xvfb = fork();
    if (m_xvfb == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        setpgid(0, 0);
        close(fds[0]);
        // Standard output becomes the pipe, which is why Xvfb is told to write the display number
        // to descriptor 1.
        dup2(fds[1], STDOUT_FILENO);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", "1", "-screen", "0", screen.constData(), "-nolisten", "tcp",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    // With the write end still open here, read() would not report end of file when Xvfb exits
    // early, and the loop below would run for its full 60 s.
    close(fds[1]);
    if (m_xvfb < 0) {
        close(fds[0]);
        *error = QStringLiteral("could not fork for Xvfb");
        return false;
    }
    QByteArray number;
    char c;
    const QDeadlineTimer deadline(60000);
    // Without this, read() would block and the deadline would not be checked. EAGAIN now means
    // nothing yet, and 0 means that Xvfb closed its end.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    while (!deadline.hasExpired()) {
        const ssize_t got = read(fds[0], &c, 1);
        if (got == 1) {
            if (c == '\n')
                break;
            number += c;
        } else if (got == 0 || (got < 0 && errno != EAGAIN)) {
            break;
        } else {
            usleep(20000);
        }
    }
    close(fds[0]);
    if (number.isEmpty() || !alive(m_xvfb)) {
        *error = QStringLiteral("Xvfb did not start (is the package xvfb installed?)");
        stop();
        return false;
    }
    // Xvfb writing "99" and a newline gives ":99".
    m_display = QLatin1Char(':') + QString::fromLatin1(number);
    qputenv("DISPLAY", m_display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");

    if (!m_trayAtStart)
        return true;
    if (!startTrayHost(error)) {
        stop();
        return false;
    }
    return true;
}

// Needs the DISPLAY that start() sets, as trayer and xwininfo both find the display through it.
bool XSession::startTrayHost(QString *error)
{
    m_trayer = spawn({QStringLiteral("trayer"), QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                      QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                      QStringLiteral("--height"), QStringLiteral("24")});
    // The tray is there once trayer's panel window exists.
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (!alive(m_trayer)) {
            *error = QStringLiteral("trayer ended at once (is the package trayer installed?)");
            // alive() has just reaped the child, so its number may pass to another process; 0
            // keeps terminate() from signalling that one.
            m_trayer = 0;
            return false;
        }
        QString tree;
        if (run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}, &tree, 5000) == 0
            && tree.contains(QLatin1String("\"panel\": (\"panel\" \"trayer\")"))) {
            // Let trayer take the tray selection after mapping its panel.
            usleep(300000);
            return true;
        }
        usleep(100000);
    }
    *error = QStringLiteral("trayer's panel did not appear on ") + m_display;
    stopTrayHost();
    return false;
}

void XSession::stopTrayHost()
{
    terminate(m_trayer);
}

bool XSession::trayHostRunning() const
{
    return alive(m_trayer);
}

QRect XSession::dockedIconGeometry(const QString &windowClass)
{
    // "22x22+0+0 +1257+1": the size and the place in the panel, then the place on the screen.
    QString output;
    if (run(QStringLiteral("bash"), {QStringLiteral(VIGITRAY_TESTS_DIR "/support/tray-icon-geometry.sh"), windowClass},
            &output, 10000)
        != 0)
        return QRect();
    // In the example, the first field gives the size 22 and 22, the second the place 1257 and 1,
    // so the result is QRect(1257, 1, 22, 22). Output of another shape gives a null rectangle.
    const QStringList fields = output.simplified().split(QLatin1Char(' '));
    if (fields.size() != 2)
        return QRect();
    const QStringList size = fields.at(0).section(QLatin1Char('+'), 0, 0).split(QLatin1Char('x'));
    const QStringList place = fields.at(1).split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (size.size() != 2 || place.size() != 2)
        return QRect();
    return QRect(place.at(0).toInt(), place.at(1).toInt(), size.at(0).toInt(), size.at(1).toInt());
}

// The tray host is a client of the display, so it is ended while Xvfb still runs.
void XSession::stop()
{
    terminate(m_trayer);
    terminate(m_xvfb);
}

// Returns the program's exit code, 127 when it could not be executed, and -1 when a pipe or the
// fork failed, a signal ended it or the time ran out. On a timeout *output is left as it was; only
// *errorOutput gets what was collected, with a note.
int XSession::run(const QString &program, const QStringList &arguments, QString *output, int timeoutMs,
                  QString *errorOutput)
{
    // Plain fork and pipes: usable before the application object exists.
    QList<QByteArray> args{program.toLocal8Bit()};
    for (const QString &argument : arguments)
        args << argument.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    int err[2] = {-1, -1};
    if (pipe(out) != 0)
        return -1;
    if (errorOutput && pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        dup2(out[1], STDOUT_FILENO);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        if (errorOutput) {
            close(err[0]);
            dup2(err[1], STDERR_FILENO);
        } else {
            dup2(devNull, STDERR_FILENO);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    if (errorOutput)
        close(err[1]);
    const auto closeReadEnds = [&] {
        close(out[0]);
        if (errorOutput)
            close(err[0]);
    };
    if (pid < 0) {
        closeReadEnds();
        return -1;
    }
    // Both pipes are read in turn without blocking. Waiting on one of them could leave the program
    // stuck on the other once that pipe is full.
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    if (errorOutput)
        fcntl(err[0], F_SETFL, O_NONBLOCK);
    QByteArray collected;
    QByteArray collectedErrors;
    const auto drain = [&] {
        char buffer[4096];
        ssize_t got;
        while ((got = read(out[0], buffer, sizeof buffer)) > 0)
            collected.append(buffer, got);
        if (errorOutput)
            while ((got = read(err[0], buffer, sizeof buffer)) > 0)
                collectedErrors.append(buffer, got);
    };
    const QDeadlineTimer deadline(timeoutMs);
    int status = 0;
    bool ended = false;
    while (!deadline.hasExpired()) {
        drain();
        // The program's exit ends the wait, not end of file on the pipes, so a background process
        // that inherited them does not hold this up. The second drain fetches what was written
        // between the last read and the exit.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            drain();
            ended = true;
            break;
        }
        usleep(10000);
    }
    closeReadEnds();
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        if (errorOutput)
            *errorOutput = QString::fromLocal8Bit(collectedErrors)
                + QStringLiteral("\n(%1 did not finish within %2 s)").arg(program).arg(timeoutMs / 1000);
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(collected);
    if (errorOutput)
        *errorOutput = QString::fromLocal8Bit(collectedErrors);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An exit code of 0 is not enough: the file must also exist and have content. An area 22 wide and
// 22 high at 1257, 1 is cropped as "22x22+1257+1".
bool XSession::screenshot(const QRect &area, const QString &file, QString *error)
{
    const QString crop = QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y());
    const int code = run(QStringLiteral("import"),
                         {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"), crop, file});
    if (code != 0 || !QFileInfo(file).isFile() || QFileInfo(file).size() == 0) {
        *error = QStringLiteral("import could not save %1 (exit %2)").arg(file).arg(code);
        return false;
    }
    return true;
}

bool XSession::click(int x, int y, int button)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                                           QStringLiteral("click"), QString::number(button)})
        == 0;
}

QStringList XSession::visibleWindowIds(const QString &title)
{
    // xdotool's own name search matches no letter outside Latin-1 here: the
    // titles are compared one by one instead.
    QString ids;
    // The pattern "." matches names with at least one character. The exit code is not looked at,
    // because a search without output simply gives an empty list.
    run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    QStringLiteral(".")},
        &ids);
    QStringList out;
    for (const QString &line : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString id = line.trimmed();
        QString name;
        // Removes just the newline that ends the tool's output, so spaces in a title still count
        // in the comparison. A window that closed since the search makes the command fail and is
        // skipped.
        if (run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}, &name) == 0
            && name.chopped(name.endsWith(QLatin1Char('\n')) ? 1 : 0) == title)
            out << id;
    }
    return out;
}
