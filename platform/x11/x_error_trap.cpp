/*
 * Links Xlib's process-wide error handler to the live trap through one static record, which the
 * constructor fills and the destructor clears.
 */
#include "x_error_trap.h"

#include <X11/Xlib.h>

namespace {

struct Trapping {
    XErrorTrap* trap = nullptr;
    XErrorHandler previous = nullptr;
};
Trapping trapping;

int OnError(Display* display, XErrorEvent* event) {
    if (trapping.trap && display == trapping.trap->display) {
        ++trapping.trap->errors;
        return 0;
    }
    return trapping.previous ? trapping.previous(display, event) : 0;
}

} // namespace

XErrorTrap::XErrorTrap(Display* d) : display(d) {
    XSync(display, False);
    trapping.trap = this;
    trapping.previous = XSetErrorHandler(OnError);
}

XErrorTrap::~XErrorTrap() {
    // Errors of requests still in flight must reach OnError before the old handler comes back.
    XSync(display, False);
    XSetErrorHandler(trapping.previous);
    trapping = {};
}

bool XErrorTrap::Failed() {
    XSync(display, False);
    return errors != 0;
}

void XErrorTrap::Sync() {
    XSync(display, False);
}
