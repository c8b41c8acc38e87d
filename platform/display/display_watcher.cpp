#include "display_watcher.h"

#include "display_config.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

enum class Kind : char { kWatch = 'W', kRelease = 'R' };

// One fixed-size record each time: the watcher is a fork of this program, so it reads the
// same layout.
struct Message {
    Kind kind = Kind::kRelease;
    char displayName[256] = {};
    DisplayConfig config;
};

struct Watcher {
    int socket = -1; // the program's end; -1 without a watcher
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

void Send(const Message& message) {
    if (watcher.socket < 0) return;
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
            close(watcher.socket);
            watcher.socket = -1;
            return;
        }
    }
}

// A server that is gone needs nothing restored.
int OnServerLost(Display*) {
    _exit(0);
}

[[noreturn]] void WatcherMain(int fd) {
    prctl(PR_SET_NAME, "gravity-watch");
    // A terminal's hangup, Ctrl-C and Ctrl-\ reach the whole process group; the program ends
    // on them, and the watcher must still be there to see it.
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE})
        std::signal(signal, SIG_IGN);
    // It holds none of the program's files: a pipe reading the program's output closes when the
    // program ends.
    int null = open("/dev/null", O_RDWR);
    for (int stdio = 0; stdio < 3; ++stdio)
        dup2(null, stdio);
    if (null > 2) close(null);
    XSetIOErrorHandler(OnServerLost);

    Display* display = nullptr;
    Message message, held;
    bool holding = false;
    while (ReadMessage(fd, &message)) {
        if (message.kind == Kind::kWatch) {
            held = message;
            holding = true;
            // Connected while the program still runs, so the restore does not depend on
            // connecting after it.
            if (!display) display = XOpenDisplay(held.displayName);
        } else {
            holding = false;
        }
    }
    if (holding && display) RestoreDisplayConfig(display, held.config);
    if (display) XCloseDisplay(display);
    _exit(0);
}

} // namespace

void StartDisplayWatcher() {
    if (watcher.socket >= 0) return;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        WatcherMain(ends[1]);
    }
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return;
    }
    watcher.socket = ends[0];
}

void WatchDisplayConfig(const char* displayName, const DisplayConfig& saved) {
    Message message;
    message.kind = Kind::kWatch;
    std::strncpy(message.displayName, displayName ? displayName : "",
                 sizeof message.displayName - 1);
    message.config = saved;
    Send(message);
}

void ReleaseDisplayConfig() {
    Send(Message{});
}
