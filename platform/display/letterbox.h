#pragma once

// The letterbox's arithmetic: where a frame lands whole in a window of another size, aspect
// kept, and one axis of a position mapped either way between window and frame pixels. Plain
// integer math on sizes the caller gives; it knows no window, no renderer and no pointer.

// Where a frame lands in a window: as large as fits, centred. Window pixels, origin top-left.
struct WindowFit {
    int x = 0, y = 0, width = 0, height = 0;
};
WindowFit FitFrame(int frameWidth, int frameHeight, int windowWidth, int windowHeight);

// One axis of a window position in frame pixels: the fit's first pixel gives 0 and its last
// frameSize - 1. Clamped to the frame unless outside is set (a button held, the pointer
// captured). span > 0.
int WindowToFrame(int windowPosition, int fitStart, int fitSpan, int frameSize, bool outside);
// The window pixel that maps back to framePosition, its first one where a frame pixel covers
// several.
int FrameToWindow(int framePosition, int fitStart, int fitSpan, int frameSize);
