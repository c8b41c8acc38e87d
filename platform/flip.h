#pragma once

// Showing the current graphics target's frame, paced to the display's refresh rate.

// Shows the back buffer. sync 1 waits for the vertical retrace; where the driver cannot, the
// flip itself sleeps to keep frames at the display's refresh rate (60 Hz when unknown).
void Flip(int sync = 1);
