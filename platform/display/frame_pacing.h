#pragma once

// The pacing of Flip, apart from the display so that it runs on any clock: when a frame may
// end, and how long the flip sleeps for it. No GL, no SDL; Flip (flip.h) runs it on the
// monotonic clock.
//
// Where the driver accepted the swap interval, its swap waits for the retrace. A synced swap
// that comes back early all the same (less than the display's period since the last frame
// ended, without having waited itself: a hidden window, a driver that ignores the interval) is
// followed by a sleep out the rest of that period, for that frame only; the sync asked for is
// kept. Where the driver refused the interval, synced frames keep a schedule of their own, one
// a period, sleeping before the swap. Neither makes up for a stall with a burst of frames.

struct TGraphics;

// What the pacing runs on besides the target's own swap.
struct FlipClock {
    double (*now)();                    // seconds, never going back
    void (*sleepUntil)(double seconds); // returns at that time of now(), or later
    void (*finishDrawing)();            // returns once the frame is drawn; may be null
};

// Shows the target's back buffer through its swap, paced as above. sync 0 only swaps.
void PacedFlip(TGraphics* target, int sync, const FlipClock& clock);
