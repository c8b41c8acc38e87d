/*
 * Drives the frame pacing from CLOCK_MONOTONIC, with times as seconds in a double.
 */
#include "flip.h"

#include "frame_pacing.h"
#include "graphics_target.h"
#include "opengl.h"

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
    // Rounding in the double must not push the nanoseconds out of range.
    if (t.tv_nsec > 999999999) t.tv_nsec = 999999999;
    // The deadline is absolute, so a sleep interrupted by a signal resumes without lasting longer.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

void FinishDrawing() {
    glFinish();
}

constexpr FlipClock kMonotonicClock = {Now, SleepUntil, FinishDrawing};

} // namespace

void Flip(int sync) {
    PacedFlip(CurrentGraphics(), sync, kMonotonicClock);
}
