#include "flip.h"

#include "frame_pacing.h"
#include "graphics_target.h"
#include "opengl.h"
#include "os.h"
#include "window_fit.h"

namespace {

// A frame the X server scales goes to it here, so that the copy counts as part of the frame and
// the swap, after the pacing's sleep, only shows it.
void FinishDrawing() {
    if (!HandOverWindowFitFrame(CurrentGraphics())) glFinish();
}

constexpr FlipClock kMonotonicClock = {MonotonicSeconds, SleepUntil, FinishDrawing};

} // namespace

void Flip(int sync) {
    PacedFlip(CurrentGraphics(), sync, kMonotonicClock);
}
