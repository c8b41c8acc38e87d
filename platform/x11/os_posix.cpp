// os.h on Linux: the POSIX calls behind the runtime's process services.

#include "os.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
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

// Set up once for the whole run: ResetPlatform leaves it as it is.
struct EndingRequests {
    volatile sig_atomic_t requested = 0;
    int pipe[2] = {-1, -1};
};
EndingRequests ending;

void OnEndingSignal(int) {
    ending.requested = 1;
    int saved = errno;
    char byte = 1;
    [[maybe_unused]] ssize_t written = write(ending.pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

// A launcher may start us with standard input, output or error closed. The next file or X
// connection would then get that number, and a line meant for stderr would go into it.
void OpenStandardStreams() {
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

std::string ExecutableFolderPath() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    const std::string file(path, size_t(length));
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) return "";
    return file.substr(0, slash == 0 ? 1 : slash);
}

bool ChangeToFolder(const std::string& folder) {
    return chdir(folder.c_str()) == 0;
}

void WatchEndingRequests() {
    if (pipe(ending.pipe) == 0) {
        for (int fd : ending.pipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    struct sigaction action = {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kEndSignals)
        sigaction(signal, &action, nullptr);
    // A stderr that nobody reads any more loses the line; the program goes on.
    std::signal(SIGPIPE, SIG_IGN);
}

bool EndingRequested() {
    return ending.requested != 0;
}

long long EndingRequestWaitable() {
    return ending.pipe[0];
}

void ShowErrorLine(const std::string& line) {
    std::fputs(line.c_str(), stderr);
}

unsigned MonotonicMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return unsigned(now.tv_sec) * 1000u + unsigned(now.tv_nsec / 1000000);
}

double MonotonicSeconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void SleepUntil(double seconds) {
    timespec t;
    t.tv_sec = time_t(seconds);
    t.tv_nsec = long((seconds - double(t.tv_sec)) * 1e9);
    if (t.tv_nsec > 999999999) t.tv_nsec = 999999999;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

void EndProcessNow(int status) {
    std::exit(status);
}
