// The GUI layer's event queue and timers: what WaitEvent hands out, in the order it came.

#include "gui.h"
#include "gui_internal.h"
#include "platform_reset.h"
#include "system.h"
#include "x11_connection.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <algorithm>
#include <deque>

namespace {

constexpr std::size_t kMaxPendingEvents = 256;

struct Event {
    int id;
    void* source;
};

struct EventQueue {
    std::deque<Event> pending;
    void* currentSource = nullptr;
    void (*afterFirstPicture)() = nullptr;
    bool pictureShown = false;
};
EventQueue queue;

// Pending events and a task waiting for the first picture are dropped; the gadgets and timers
// are their owners' to free. The ending signals' watch stays, as the signals' handling does.
const bool resetAdded = AddResetStep([] { queue = {}; });

// Before the wait sleeps, once a picture is on the screen and no X event waits to be handled:
// the work would hold up what that event draws.
void RunAfterFirstPicture() {
    if (!queue.afterFirstPicture || !queue.pictureShown) return;
    if (fl_display && X11EventsPending(fl_display)) return;
    RunAwaitedTask();
}

void OnTerminateFd(int fd, void*) {
    // The descriptor stays readable; one request is enough.
    Fl::remove_fd(fd);
    QueueEvent(EVENT_APPTERMINATE, nullptr);
    // An open drop-down list runs a loop of its own, holding the pointer, until it closes: close
    // it as Escape does, and the request is handed out next.
    if (Fl_Window* holder = Fl::grab()) {
        Fl::e_keysym = FL_Escape;
        Fl::handle(FL_KEYBOARD, holder);
    }
}

void OnTimer(void* data) {
    auto* timer = static_cast<TTimer*>(data);
    QueueEvent(timer->event, timer, true);
    Fl::repeat_timeout(timer->periodMs / 1000.0, OnTimer, data);
}

int TakeEvent() {
    Event event = queue.pending.front();
    queue.pending.pop_front();
    queue.currentSource = event.source;
    return event.id;
}

} // namespace

void StartEventSources() {
    const int fd = TerminateSignalFd();
    if (fd >= 0) Fl::add_fd(fd, FL_READ, OnTerminateFd);
}

void QueueEvent(int id, void* source, bool tick) {
    if (tick) {
        for (const Event& event : queue.pending)
            if (event.id == id && event.source == source) return;
    }
    if (queue.pending.size() < kMaxPendingEvents) queue.pending.push_back({id, source});
}

void DropEvents(const std::function<bool(void*)>& sourceGone) {
    std::erase_if(queue.pending, [&](const Event& event) { return sourceGone(event.source); });
    if (sourceGone(queue.currentSource)) queue.currentSource = nullptr;
}

TTimer* TTimer::Create(float hertz, int event) {
    if (!(hertz > 0)) return nullptr;
    auto* timer = new TTimer;
    // A rate above 1000 Hz still ticks once a millisecond rather than spinning.
    timer->periodMs = std::max(1, int(1000 / hertz));
    timer->event = event ? event : EVENT_TIMERTICK;
    Fl::add_timeout(timer->periodMs / 1000.0, OnTimer, timer);
    return timer;
}

void FreeTimer(TTimer* timer) {
    if (!timer) return;
    Fl::remove_timeout(OnTimer, timer);
    DropEvents([&](void* source) { return source == timer; });
    delete timer;
}

void PostEvent(int id, void* source) {
    QueueEvent(id, source, id == EVENT_TIMERTICK);
}

int WaitEvent() {
    while (queue.pending.empty()) {
        // Repaints queue their GadgetPaint here; only then is it time to sleep.
        Fl::flush();
        if (!queue.pending.empty()) break;
        RunAfterFirstPicture();
        // Fl::wait() without a time returns at once while no window is shown.
        Fl::wait(1e20);
    }
    return TakeEvent();
}

int PollEvent() {
    if (queue.pending.empty()) Fl::check();
    return queue.pending.empty() ? 0 : TakeEvent();
}

void* EventSource() {
    return queue.currentSource;
}

void AfterFirstPicture(void (*task)()) {
    queue.afterFirstPicture = task;
    queue.pictureShown = false;
}

bool AwaitingFirstPicture() {
    return queue.afterFirstPicture && !queue.pictureShown;
}

void FirstPictureShown() {
    queue.pictureShown = true;
}

void RunAwaitedTask() {
    void (*task)() = queue.afterFirstPicture;
    queue.afterFirstPicture = nullptr;
    if (task) task();
}
