#include "flip.h"

#include "frame_pacing.h"
#include "graphics_target.h"
#include "opengl.h"
#include "window_fit.h"

#include <cerrno>
#include <ctime>

namespace {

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

// A frame the X server scales goes to it here, so that the copy counts as part of the frame and
// the swap, after the pacing's sleep, only shows it.
void FinishDrawing() {
    if (!HandOverWindowFitFrame(CurrentGraphics())) glFinish();
}

constexpr FlipClock kMonotonicClock = {Now, SleepUntil, FinishDrawing};

} // namespace

void Flip(int sync) {
    PacedFlip(CurrentGraphics(), sync, kMonotonicClock);
}
