#pragma once

// Showing the current graphics target's frame, paced to the display's refresh rate
// (frame_pacing.h) on the monotonic clock.

// Shows the back buffer. sync 1 waits for the vertical retrace; where the driver cannot or does
// not, the flip itself sleeps to keep frames at the display's refresh rate (60 Hz when unknown).
void Flip(int sync = 1);
