#include "display_watcher.h"

#include "display_config.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

enum class Kind : char { kWatch = 'W', kRelease = 'R' };

// One fixed-size record each time, read by the same build's watcher.
struct Message {
    Kind kind = Kind::kRelease;
    char displayName[256] = {};
    ModeSwitch ours;
};

struct Watcher {
    int socket = -1; // the program's end; -1 without a watcher
    pid_t pid = -1;
    bool missing = false; // no executable beside ours: nothing to start
    bool holding = false;
    Message held; // what a new watcher is handed
};
Watcher watcher;

bool ReadMessage(int fd, Message* message) {
    auto* bytes = reinterpret_cast<char*>(message);
    size_t got = 0;
    while (got < sizeof *message) {
        ssize_t n = read(fd, bytes + got, sizeof *message - got);
        if (n > 0) {
            got += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false; // the program has ended
        }
    }
    return true;
}

void CloseWatcher() {
    if (watcher.socket >= 0) close(watcher.socket);
    watcher.socket = -1;
    // Reaped when it has ended already; one that is still ending is reaped by init once we are
    // gone, or at the next start.
    if (watcher.pid > 0 && waitpid(watcher.pid, nullptr, WNOHANG) != 0) watcher.pid = -1;
}

bool Send(const Message& message) {
    if (watcher.socket < 0) return false;
    auto* bytes = reinterpret_cast<const char*>(&message);
    size_t sent = 0;
    while (sent < sizeof message) {
        // A watcher that is gone must not take the program with it through SIGPIPE.
        ssize_t n = send(watcher.socket, bytes + sent, sizeof message - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            CloseWatcher();
            return false;
        }
    }
    return true;
}

std::string WatcherPath() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    std::string file(path, size_t(length));
    return file.substr(0, file.rfind('/') + 1) + kWatcherFile;
}

// The watcher's stdin is its end of the socket; it holds none of the program's other files, so
// a pipe reading the program's output closes when the program ends.
bool StartWatcher() {
    CloseWatcher();
    if (watcher.pid > 0) waitpid(watcher.pid, nullptr, WNOHANG);
    watcher.pid = -1;
    if (watcher.missing) return false;
    const std::string path = WatcherPath();
    if (path.empty() || access(path.c_str(), X_OK) != 0) {
        watcher.missing = true;
        return false;
    }
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, ends[1], 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: a terminal's hangup, Ctrl-C or a kill of our process group does not
    // reach it. The signals we catch are default there; the ones we block are not blocked.
    sigset_t none, caught;
    sigemptyset(&none);
    sigemptyset(&caught);
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE})
        sigaddset(&caught, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &caught);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>(kWatcherFile), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, path.c_str(), &files, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    close(ends[1]);
    if (failed) {
        close(ends[0]);
        return false;
    }
    watcher.socket = ends[0];
    watcher.pid = pid;
    return true;
}

// The watcher writes nothing: its end readable or hung up means it is gone.
bool WatcherGone() {
    if (watcher.socket < 0) return true;
    pollfd fd = {watcher.socket, POLLIN, 0};
    return poll(&fd, 1, 0) > 0;
}

// A server that is gone needs nothing undone.
int OnServerLost(Display*) {
    _exit(0);
}

} // namespace

void WatchModeSwitch(const char* displayName, const ModeSwitch& ours) {
    watcher.held = Message{};
    watcher.held.kind = Kind::kWatch;
    std::strncpy(watcher.held.displayName, displayName ? displayName : "",
                 sizeof watcher.held.displayName - 1);
    watcher.held.ours = ours;
    watcher.holding = true;
    if (!WatcherGone() || StartWatcher()) Send(watcher.held);
}

void KeepModeSwitchWatched() {
    if (watcher.holding && WatcherGone() && StartWatcher()) Send(watcher.held);
}

void ReleaseModeSwitch() {
    watcher.holding = false;
    if (Send(Message{})) CloseWatcher();
}

int RunDisplayWatcher(int fd) {
    std::signal(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(OnServerLost);
    Display* display = nullptr;
    Message message, held;
    bool holding = false;
    while (ReadMessage(fd, &message)) {
        holding = message.kind == Kind::kWatch;
        if (!holding) continue;
        // Connected while the program still runs, so the undo does not depend on connecting
        // after it.
        if (!display || std::strcmp(message.displayName, held.displayName) != 0) {
            if (display) XCloseDisplay(display);
            display = XOpenDisplay(message.displayName);
        }
        held = message;
    }
    if (holding && display) UndoPrimaryMode(display, held.ours);
    if (display) XCloseDisplay(display);
    return 0;
}
