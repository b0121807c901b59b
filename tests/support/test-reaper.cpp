// test-reaper COMMAND [ARGUMENTS...]
//
// Runs one test command so that nothing it starts outlives it, whether the
// test passes, fails, crashes or is killed by CTest's time-out:
//
// - The reaper is a child sub-reaper: a daemon the test starts (a session
//   bus forked into the background, sway as another user in a session of its
//   own) is re-parented to it instead of to init, so it stays in the process
//   tree that CTest kills on a time-out, and once the test command has ended
//   the reaper ends every such process itself: first it lets them go on
//   their own (the sandboxes' watchdogs stop their daemons when the test
//   goes), then SIGTERM, then SIGKILL. It names on standard error what it had
//   to stop.
// - The test gets a temporary directory of its own (TMPDIR), removed at the
//   end with whatever the test left in it.
// - X server lock files left by a server that is gone are removed.
// - Killed outright (CTest's time-out sends SIGKILL to the whole tree), the
//   reaper cannot tidy up: a small janitor outside the tree, started first,
//   notices and removes the temporary directory and the stale X locks.
//
// The exit code is the command's; a command killed by a signal makes the
// reaper end by the same signal, so CTest reports it as it would the test.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <map>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char *const me = "test-reaper";

// Parent of each process, from /proc.
std::map<pid_t, pid_t> parents()
{
    std::map<pid_t, pid_t> out;
    DIR *proc = opendir("/proc");
    if (!proc)
        return out;
    while (const dirent *entry = readdir(proc)) {
        char *end = nullptr;
        const long pid = strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        char path[64];
        snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        FILE *file = fopen(path, "re");
        if (!file)
            continue;
        char buffer[1024];
        const size_t got = fread(buffer, 1, sizeof buffer - 1, file);
        fclose(file);
        buffer[got] = '\0';
        // "pid (comm) state ppid ...": comm may hold anything, even ")".
        const char *close = strrchr(buffer, ')');
        char state;
        int ppid;
        if (close && sscanf(close + 1, " %c %d", &state, &ppid) == 2)
            out[pid_t(pid)] = pid_t(ppid);
    }
    closedir(proc);
    return out;
}

// Every process below this one.
std::vector<pid_t> descendants()
{
    const std::map<pid_t, pid_t> parent = parents();
    std::set<pid_t> inside{getpid()};
    std::vector<pid_t> out;
    bool grew = true;
    while (grew) {
        grew = false;
        for (const auto &[pid, ppid] : parent) {
            if (inside.count(ppid) && !inside.count(pid)) {
                inside.insert(pid);
                out.push_back(pid);
                grew = true;
            }
        }
    }
    return out;
}

std::string commandName(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/comm", int(pid));
    FILE *file = fopen(path, "re");
    if (!file)
        return "?";
    char name[64] = {};
    if (!fgets(name, sizeof name, file))
        name[0] = '\0';
    fclose(file);
    name[strcspn(name, "\n")] = '\0';
    return name;
}

void reapAll()
{
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

// Waits up to `seconds` for every process below this one to end, reaping
// those that come to it. True when none is left.
bool waitForNone(int seconds)
{
    for (int tenth = 0; tenth <= seconds * 10; ++tenth) {
        reapAll();
        if (descendants().empty())
            return true;
        usleep(100000);
    }
    return false;
}

// Ends what the test left running: a little time to go on its own, then
// SIGTERM (and SIGCONT for those held stopped), then SIGKILL.
void endLeftovers()
{
    if (waitForNone(5))
        return;
    std::string names;
    for (pid_t pid : descendants()) {
        names += ' ' + commandName(pid) + '(' + std::to_string(pid) + ')';
        kill(pid, SIGTERM);
        kill(pid, SIGCONT);
    }
    fprintf(stderr, "%s: stopping what the test left running:%s\n", me, names.c_str());
    if (waitForNone(10))
        return;
    for (int round = 0; round < 20; ++round) {
        for (pid_t pid : descendants())
            kill(pid, SIGKILL);
        if (waitForNone(1))
            return;
    }
    fprintf(stderr, "%s: some processes could not be ended\n", me);
}

int removeEntry(const char *path, const struct stat *, int, FTW *)
{
    remove(path);
    return 0;
}

void removeTree(const std::string &path)
{
    if (!path.empty())
        nftw(path.c_str(), removeEntry, 32, FTW_DEPTH | FTW_PHYS);
}

// Lock files of X servers started since `since` whose server is gone, with
// their sockets: what an X server killed outright leaves behind.
void removeStaleXLocks(time_t since)
{
    DIR *tmp = opendir("/tmp");
    if (!tmp)
        return;
    while (const dirent *entry = readdir(tmp)) {
        int display = -1;
        int length = 0;
        if (sscanf(entry->d_name, ".X%d-lock%n", &display, &length) != 1 || length == 0
            || entry->d_name[length] != '\0')
            continue;
        const std::string lock = std::string("/tmp/") + entry->d_name;
        struct stat info;
        if (lstat(lock.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_mtime < since)
            continue;
        FILE *file = fopen(lock.c_str(), "re");
        if (!file)
            continue;
        long pid = 0;
        const bool read = fscanf(file, "%ld", &pid) == 1;
        fclose(file);
        if (!read || pid <= 0 || kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        unlink(lock.c_str());
        unlink(("/tmp/.X11-unix/X" + std::to_string(display)).c_str());
    }
    closedir(tmp);
}

// Started before anything else, outside the tree CTest kills: waits until
// the reaper's end of the pipe closes. A 'd' on it means the reaper tidied up
// itself; without one the reaper was killed, and the janitor tidies.
void startJanitor(int readEnd, int writeEnd, const std::string &tmpDir, time_t since)
{
    const pid_t first = fork();
    if (first != 0) {
        if (first > 0)
            waitpid(first, nullptr, 0);
        return;
    }
    // The second fork leaves the tree: its parent ends at once.
    if (fork() != 0)
        _exit(0);
    setsid();
    close(writeEnd);
    // Nothing of CTest's stays open here, or it would wait for this process
    // to close the test's output.
    const int devNull = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd)
        dup2(devNull, fd);
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != readEnd)
            close(fd);
    char byte = 0;
    ssize_t got;
    do
        got = read(readEnd, &byte, 1);
    while (got < 0 && errno == EINTR);
    if (got == 1 && byte == 'd')
        _exit(0);
    // What the tree's end left: give the killed processes a moment to go.
    sleep(2);
    removeStaleXLocks(since);
    removeTree(tmpDir);
    _exit(0);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s COMMAND [ARGUMENTS...]\n", me);
        return 2;
    }
    const time_t started = time(nullptr);

    // A temporary directory of the test's own, open to every user as /tmp
    // is (sandboxes run daemons as other users).
    const char *base = getenv("TMPDIR");
    std::string tmpDir = std::string(base && *base ? base : "/tmp") + "/vigitray-test-XXXXXX";
    if (!mkdtemp(tmpDir.data())) {
        fprintf(stderr, "%s: cannot make a temporary directory in %s: %s\n", me, base && *base ? base : "/tmp",
                strerror(errno));
        return 1;
    }
    chmod(tmpDir.c_str(), 01777);
    setenv("TMPDIR", tmpDir.c_str(), 1);

    int janitorPipe[2];
    if (pipe2(janitorPipe, O_CLOEXEC) != 0) {
        fprintf(stderr, "%s: no pipe: %s\n", me, strerror(errno));
        return 1;
    }
    startJanitor(janitorPipe[0], janitorPipe[1], tmpDir, started);
    close(janitorPipe[0]);

    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // Should CTest itself die, the test goes too.
    prctl(PR_SET_PDEATHSIG, SIGTERM);

    sigset_t handled;
    sigemptyset(&handled);
    for (int sig : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        sigaddset(&handled, sig);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &handled, &previous);

    const pid_t test = fork();
    if (test < 0) {
        fprintf(stderr, "%s: cannot fork: %s\n", me, strerror(errno));
        return 1;
    }
    if (test == 0) {
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        execvp(argv[1], argv + 1);
        fprintf(stderr, "%s: cannot run %s: %s\n", me, argv[1], strerror(errno));
        _exit(127);
    }

    int status = 0;
    bool ended = false;
    int stopSignal = 0;
    time_t stopAsked = 0;
    while (!ended) {
        timespec second{1, 0};
        siginfo_t info;
        const int sig = sigtimedwait(&handled, &info, &second);
        if (sig == SIGTERM || sig == SIGINT || sig == SIGHUP || sig == SIGQUIT) {
            // Passed on; a test that ignores it is killed after a while.
            stopSignal = sig;
            stopAsked = time(nullptr);
            kill(test, sig);
        }
        if (stopSignal && time(nullptr) - stopAsked > 10)
            kill(test, SIGKILL);
        pid_t pid;
        int childStatus;
        while ((pid = waitpid(-1, &childStatus, WNOHANG)) > 0) {
            if (pid == test) {
                status = childStatus;
                ended = true;
            }
        }
    }

    endLeftovers();
    removeStaleXLocks(started);
    removeTree(tmpDir);
    if (write(janitorPipe[1], "d", 1) != 1)
        fprintf(stderr, "%s: could not tell the janitor\n", me);
    close(janitorPipe[1]);

    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        signal(sig, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, sig);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(sig);
        return 128 + sig;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
