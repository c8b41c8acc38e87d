// The GUI layer's event queue and timers: what WaitEvent hands out, in the order it came.

#include "gui.h"
#include "gui_internal.h"
#include "platform_reset.h"
#include "window_system.h"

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

// Before the wait sleeps, once a picture is on the screen and no system event waits to be
// handled: the work would hold up what that event draws.
void RunAfterFirstPicture() {
    if (!queue.afterFirstPicture || !queue.pictureShown) return;
    if (NativeInputPending()) return;
    RunAwaitedTask();
}

// What a user or the system did, as the gadgets' events; an ending request has no source.
void OnNativeEvent(NativeEvent event, void* source) {
    switch (event) {
    case NativeEvent::kAction:
        QueueEvent(EVENT_GADGETACTION, source);
        break;
    case NativeEvent::kClose:
        QueueEvent(EVENT_WINDOWCLOSE, source);
        break;
    case NativeEvent::kPaint:
        QueueEvent(EVENT_GADGETPAINT, source);
        break;
    case NativeEvent::kTerminate:
        QueueEvent(EVENT_APPTERMINATE, nullptr);
        break;
    }
}

void OnTimer(void* data) {
    auto* timer = static_cast<TTimer*>(data);
    QueueEvent(timer->event, timer, true);
}

int TakeEvent() {
    Event event = queue.pending.front();
    queue.pending.pop_front();
    queue.currentSource = event.source;
    return event.id;
}

} // namespace

void StartEventSources() {
    StartNativeToolkit({OnNativeEvent});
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
    timer->native = StartNativeTimer(timer->periodMs, OnTimer, timer);
    return timer;
}

void FreeTimer(TTimer* timer) {
    if (!timer) return;
    StopNativeTimer(timer->native);
    DropEvents([&](void* source) { return source == timer; });
    delete timer;
}

void PostEvent(int id, void* source) {
    QueueEvent(id, source, id == EVENT_TIMERTICK);
}

int WaitEvent() {
    while (queue.pending.empty()) {
        // Repaints queue their GadgetPaint here; only then is it time to sleep.
        FlushNative();
        if (!queue.pending.empty()) break;
        RunAfterFirstPicture();
        WaitNative();
    }
    return TakeEvent();
}

int PollEvent() {
    if (queue.pending.empty()) PollNative();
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
