/*
 * Wraps Xlib's connection calls, casting the caller's void* back to a Display*, so that the header
 * needs no Xlib types.
 */
#include "x11_connection.h"

#include <X11/Xlib.h>

namespace {

Display* Dpy(void* xDisplay) {
    return static_cast<Display*>(xDisplay);
}

} // namespace

void* OpenX11DisplayFor(void (*takeOver)(void* xDisplay), std::string* error) {
    // Xlib tells which handler is in charge only by replacing it, so it goes straight back in.
    XIOErrorHandler inCharge = XSetIOErrorHandler(nullptr);
    XSetIOErrorHandler(inCharge);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        // XDisplayName(nullptr) gives DISPLAY's value, empty when unset.
        const char* name = XDisplayName(nullptr);
        *error =
            std::string("cannot open the X display ") + (*name ? name : "(DISPLAY is not set)");
        return nullptr;
    }
    takeOver(display);
    XSetIOErrorHandler(inCharge);
    return display;
}

void* OpenX11Display(const char* name) {
    return XOpenDisplay(name);
}

void CloseX11Display(void* xDisplay) {
    XCloseDisplay(Dpy(xDisplay));
}

const char* X11DisplayName(void* xDisplay) {
    return DisplayString(Dpy(xDisplay));
}

int X11DefaultScreen(void* xDisplay) {
    return DefaultScreen(Dpy(xDisplay));
}

bool X11ViewersSeeTheScreen(void* xDisplay) {
    int opcode, event, error;
    return XQueryExtension(Dpy(xDisplay), "VNC-EXTENSION", &opcode, &event, &error);
}

bool X11HasRandr(void* xDisplay) {
    int opcode, event, error;
    return XQueryExtension(Dpy(xDisplay), "RANDR", &opcode, &event, &error);
}

void GrabX11Server(void* xDisplay) {
    XGrabServer(Dpy(xDisplay));
}

void ReleaseX11Server(void* xDisplay) {
    XUngrabServer(Dpy(xDisplay));
    // The ungrab waits in Xlib's buffer until flushed, and other clients stay held until the
    // server gets it.
    XFlush(Dpy(xDisplay));
}

bool X11EventsPending(void* xDisplay) {
    // With nothing queued, XPending flushes the output and reads the socket without blocking.
    return XPending(Dpy(xDisplay)) > 0;
}
