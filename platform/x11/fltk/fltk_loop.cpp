// window_system.h's loop on X11: FLTK's event wait, its timers, and the ending requests' file
// descriptor watched in that wait.

#include "fltk_toolkit.h"
#include "system.h"
#include "window_system.h"
#include "x11_connection.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

struct NativeTimer {
    int periodMs;
    void (*tick)(void* data);
    void* data;
};

namespace {

// Set at the toolkit's start for the process.
struct ToolkitLoop {
    ToolkitHooks hooks;
};
ToolkitLoop loop;

void OnEndingRequest(int fd, void*) {
    // The descriptor stays readable; one request is enough.
    Fl::remove_fd(fd);
    ReportToolkitEvent(NativeEvent::kTerminate, nullptr);
    // An open drop-down list runs a loop of its own, holding the pointer, until it closes: close
    // it as Escape does, and the request is handed out next.
    if (Fl_Window* holder = Fl::grab()) {
        Fl::e_keysym = FL_Escape;
        Fl::handle(FL_KEYBOARD, holder);
    }
}

void OnTimer(void* data) {
    auto* timer = static_cast<NativeTimer*>(data);
    timer->tick(timer->data);
    Fl::repeat_timeout(timer->periodMs / 1000.0, OnTimer, data);
}

} // namespace

void ReportToolkitEvent(NativeEvent event, void* source) {
    if (loop.hooks.event) loop.hooks.event(event, source);
}

void StartNativeToolkit(ToolkitHooks hooks) {
    SetToolkitStyle();
    loop.hooks = hooks;
    const int fd = TerminateSignalFd();
    if (fd >= 0) Fl::add_fd(fd, FL_READ, OnEndingRequest);
}

void FlushNative() {
    Fl::flush();
}

void WaitNative() {
    // Fl::wait() without a time returns at once while no window is shown.
    Fl::wait(1e20);
}

void PollNative() {
    Fl::check();
}

bool NativeInputPending() {
    return fl_display && X11EventsPending(fl_display);
}

bool NativeWindowsShown() {
    return Fl::first_window() != nullptr;
}

NativeTimer* StartNativeTimer(int periodMs, void (*tick)(void* data), void* data) {
    auto* timer = new NativeTimer{periodMs, tick, data};
    Fl::add_timeout(periodMs / 1000.0, OnTimer, timer);
    return timer;
}

void StopNativeTimer(NativeTimer* timer) {
    if (!timer) return;
    Fl::remove_timeout(OnTimer, timer);
    delete timer;
}
