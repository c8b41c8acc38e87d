#include "flip.h"

#include "gl_state.h"
#include "graphics_target.h"

#include <cerrno>
#include <ctime>

namespace {

// Synced swaps that return this much sooner than a period, several in a row, mean the driver
// does not wait for the retrace although it accepted the swap interval.
constexpr double kFastSwapFraction = 0.75;
constexpr int kFastSwapsToDistrust = 8;

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void SleepUntil(double seconds) {
    timespec t;
    t.tv_sec = time_t(seconds);
    t.tv_nsec = long((seconds - double(t.tv_sec)) * 1e9);
    if (t.tv_nsec > 999999999) t.tv_nsec = 999999999;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

} // namespace

void Flip(int sync) {
    TGraphics* g = CurrentGraphics();
    if (!g || !g->swap) return;
    const double period = 1.0 / (g->refreshHz > 0 ? g->refreshHz : 60);
    g->sync = sync;

    if (sync && !g->vsync) {
        // Our own retrace: a fixed schedule, so that sleeps do not drift. A frame more than a
        // period late starts the schedule afresh instead of rushing to catch up. The frame is
        // drawn to the end before the sleep, so that the swap after it only has to show it.
        glFinish();
        const double now = Now();
        if (now > g->nextFlipSeconds + period)
            g->nextFlipSeconds = now;
        else
            SleepUntil(g->nextFlipSeconds);
        g->swap(g);
        g->nextFlipSeconds += period;
        return;
    }

    g->swap(g);
    if (!sync) return;
    const double now = Now();
    g->fastSwaps = now - g->lastSwapSeconds < period * kFastSwapFraction ? g->fastSwaps + 1 : 0;
    g->lastSwapSeconds = now;
    if (g->fastSwaps >= kFastSwapsToDistrust) {
        g->vsync = false;
        g->nextFlipSeconds = now + period;
    }
}
