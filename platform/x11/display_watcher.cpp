#include "display_watcher.h"

#include "display_config.h"
#include "system.h"

#include <X11/Xlib.h>

#include <cerrno>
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
    const std::string folder = ExecutableFolder();
    return folder.empty() ? "" : folder + "/" + kWatcherFile;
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

// The watcher writes only its word that it is ready: its end readable with anything else, or
// hung up, means it is gone.
bool WatcherGone() {
    if (watcher.socket < 0) return true;
    for (;;) {
        char ready[16];
        const ssize_t n = recv(watcher.socket, ready, sizeof ready, MSG_DONTWAIT);
        if (n > 0 || (n < 0 && errno == EINTR)) continue;
        return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}

// A new watcher hears the server's events from its word on, so waiting for it before the
// switch leaves no change after the switch unheard, however soon the program is killed. One
// that is slow to start only misses what the program itself sees while it runs.
void AwaitWatcher() {
    constexpr int kReadyWaitMs = 2000;
    pollfd fd = {watcher.socket, POLLIN, 0};
    char ready;
    if (poll(&fd, 1, kReadyWaitMs) > 0) recv(watcher.socket, &ready, 1, MSG_DONTWAIT);
}

// Hands the held switch to the watcher, starting one when none runs.
void SendHeld() {
    if (!WatcherGone())
        Send(watcher.held);
    else if (StartWatcher() && Send(watcher.held))
        AwaitWatcher();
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
    SendHeld();
}

void KeepModeSwitchWatched() {
    // One released while the view is away is reaped once it has ended, not at the next switch.
    if (!watcher.holding && watcher.pid > 0 && waitpid(watcher.pid, nullptr, WNOHANG) != 0)
        watcher.pid = -1;
    if (watcher.holding && WatcherGone()) SendHeld();
}

void ReleaseModeSwitch() {
    watcher.holding = false;
    if (Send(Message{})) CloseWatcher();
}

int RunDisplayWatcher(int fd) {
    std::signal(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(OnServerLost);
    Display* display = nullptr;
    int randrEvents = 0;
    MonitorEvents events; // what the server said since we connected
    Message message, held;
    bool holding = false;
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {display ? ConnectionNumber(display) : -1, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Events are read as they come, so that the queue stays short, and with the entry as
        // the program last handed it.
        if (fds[1].revents) ReadMonitorEvents(display, randrEvents, held.ours, &events);
        if (!fds[0].revents) continue;
        if (!ReadMessage(fd, &message)) break; // the program has ended
        holding = message.kind == Kind::kWatch;
        if (!holding) continue;
        // Connected while the program still runs, so the undo does not depend on connecting
        // after it, and hearing every change from the word that we are ready.
        if (!display || std::strcmp(message.displayName, held.displayName) != 0) {
            if (display) XCloseDisplay(display);
            display = static_cast<Display*>(OpenMonitorWatch(message.displayName, &randrEvents));
            events = MonitorEvents{};
            if (display) XSync(display, False);
            const char ready = 'R';
            send(fd, &ready, 1, MSG_NOSIGNAL);
        }
        held = message;
    }
    if (holding && display) {
        // A set by another client that the program had no time to see is theirs all the same.
        DecideMonitorEvents(display, randrEvents, held.ours, &events);
        if (events.claimLost) held.ours.mode = 0;
        UndoPrimaryMode(display, held.ours);
    }
    if (display) XCloseDisplay(display);
    return 0;
}
