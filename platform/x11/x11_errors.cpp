#include "x11_errors.h"

#include "system.h"

#include <X11/Xlib.h>

#include <unistd.h>

namespace {

struct X11Errors {
    // Made when the handling starts, so the handler below only writes it.
    std::string displayLostLine;
};
X11Errors errors;

// A lost X server is fatal to Xlib. Say so in one line and leave at once: exit handlers would
// talk to the dead connection.
int OnDisplayLost(Display*) {
    [[maybe_unused]] ssize_t written =
        write(2, errors.displayLostLine.data(), errors.displayLostLine.size());
    _exit(1);
}

// Xlib's default handler ends the process on any protocol error. Requests that fail while a
// window or the server itself goes away are not worth dying for: the call fails, the next
// frame or event goes on, and a lost connection still ends through OnDisplayLost.
int OnXError(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

void StartX11ErrorHandling() {
    errors.displayLostLine = ErrorLine("lost the connection to the X display");
    XSetIOErrorHandler(OnDisplayLost);
    XSetErrorHandler(OnXError);
}
