// The window system's connection on X11 is FLTK's: opened for it, so that it can fail with our
// reason rather than FLTK's own exit, and kept for the process.

#include "fltk_toolkit.h"
#include "window_system.h"
#include "x11_connection.h"

#include <FL/Fl.H>
#include <FL/x.H>

bool OpenWindowSystem(std::string* error) {
    if (fl_display) return true;
    void* display = OpenX11DisplayFor(
        [](void* opened) { fl_open_display(static_cast<Display*>(opened)); }, error);
    return display != nullptr;
}

bool WindowSystemOpen() {
    return fl_display != nullptr;
}

void* ToolkitDisplay() {
    return fl_display;
}
