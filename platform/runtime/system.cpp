#include "system.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Requests to end, from a user, a terminal or a session: the program ends as on its close box.
// Every other signal keeps its default action: the crash signals and SIGABRT still dump core
// and report the crash in the status, SIGKILL and SIGSTOP cannot be caught, and the display
// watcher undoes a switch of the monitors' mode after any of them.
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the process's start and the program's name set up, for the whole run: ResetPlatform leaves
// it as it is.
struct SystemState {
    volatile sig_atomic_t terminateSignalled = 0;
    int signalPipe[2] = {-1, -1};
    std::string appName;
    std::string executableFolder;
};
SystemState process;

void OnTerminateSignal(int) {
    process.terminateSignalled = 1;
    int saved = errno;
    char byte = 1;
    [[maybe_unused]] ssize_t written = write(process.signalPipe[1], &byte, 1);
    errno = saved;
}

// A launcher may start us with standard input, output or error closed. The next file or X
// connection would then get that number, and a line meant for stderr would go into it.
void OpenClosedStandardFiles() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: fd itself, as the ones below it are open by now.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened > fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

std::string ExecutablePath(const char* argv0) {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) return std::string(path, size_t(length));
    if (argv0 && realpath(argv0, path)) return path;
    return argv0 ? argv0 : "";
}

} // namespace

void StartSystem(const char* argv0) {
    OpenClosedStandardFiles();
    const std::string appFile = ExecutablePath(argv0);
    size_t slash = appFile.rfind('/');
    process.executableFolder =
        slash == std::string::npos ? "." : appFile.substr(0, slash == 0 ? 1 : slash);
    // Should the folder be unreachable, relative asset paths resolve where we were started;
    // the dialog copes with a missing logo.
    [[maybe_unused]] int changed = chdir(process.executableFolder.c_str());

    if (pipe(process.signalPipe) == 0) {
        for (int fd : process.signalPipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }

    struct sigaction action = {};
    action.sa_handler = OnTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kEndSignals)
        sigaction(signal, &action, nullptr);
    // A stderr that nobody reads any more loses the line; the program goes on.
    std::signal(SIGPIPE, SIG_IGN);
}

void AppName(const char* name) {
    process.appName = name ? name : "";
}
const char* AppName() {
    return process.appName.c_str();
}
std::string ErrorLine(const std::string& reason) {
    return process.appName.empty() ? reason + "\n" : process.appName + ": " + reason + "\n";
}

const char* ExecutableFolder() {
    return process.executableFolder.c_str();
}

unsigned MilliSecs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return unsigned(now.tv_sec) * 1000u + unsigned(now.tv_nsec / 1000000);
}

bool TerminateSignalled() {
    return process.terminateSignalled != 0;
}
int TerminateSignalFd() {
    return process.signalPipe[0];
}

void EndProcess(int status) {
    std::exit(status);
}
