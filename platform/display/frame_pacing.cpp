#include "frame_pacing.h"

#include "graphics_target.h"

namespace {

constexpr int kUnknownRefreshHz = 60;
// A synced swap back sooner than this share of a period after the last frame did not wait for
// the retrace; a later one did, give or take the scheduler's noise.
constexpr double kEarlySwapShare = 0.75;
// A swap that itself blocked this share of a period or more was waiting for the retrace, even
// when the frame began late in the period (after a sleep of ours, say).
constexpr double kWaitedSwapShare = 0.25;

} // namespace

void PacedFlip(TGraphics* g, int sync, const FlipClock& clock) {
    if (!g || !g->swap) return;
    const double period = 1.0 / (g->refreshHz > 0 ? g->refreshHz : kUnknownRefreshHz);
    const double last = g->lastFlipSeconds; // negative before the first flip
    const double due = last + period;
    g->sync = sync;

    if (sync && !g->vsync) {
        // Our own retrace, on a fixed schedule so that sleeps do not drift. A frame more than a
        // period late starts the schedule afresh instead of rushing to catch up. The frame is
        // drawn to the end before the sleep, so that the swap after it only has to show it.
        if (clock.finishDrawing) clock.finishDrawing();
        const double now = clock.now();
        if (last < 0 || now > due + period) {
            g->lastFlipSeconds = now;
        } else {
            if (now < due) clock.sleepUntil(due);
            g->lastFlipSeconds = due;
        }
        g->swap(g);
        return;
    }

    const double swapStart = clock.now();
    g->swap(g);
    const double swapEnd = clock.now();
    const bool waited = swapEnd - swapStart >= period * kWaitedSwapShare;
    const bool early = last >= 0 && swapEnd - last < period * kEarlySwapShare;
    if (sync && early && !waited) {
        // Counted from the period's end, not from the wake-up, so the next frame keeps its step.
        clock.sleepUntil(due);
        g->lastFlipSeconds = due;
    } else {
        g->lastFlipSeconds = swapEnd;
    }
}
