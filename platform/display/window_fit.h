#pragma once

// Shows the 3D display's frames whole in a window of any size. A compositor that only emulates
// display modes (XWayland) or a window manager can give the window another size than the
// display was opened with. The display keeps its own size, so the camera, 2D drawing and the
// back-buffer copy keep their pixels; frames are then drawn into an offscreen framebuffer of
// that size and scaled to the window at the flip, aspect kept, with black bars where the aspects
// differ, as a monitor shows a mode switch. Pointer positions are mapped from window pixels back
// to display pixels. While the window has the display's size, frames go straight to the back
// buffer with no extra copy. It neither resizes the window nor switches display modes.

struct SDL_Window;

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

// The display's side, called with its context current. Start follows the window at once, so that
// drawing before the first flip lands in the right buffer; Present scales the offscreen frame
// into the window's back buffer just before the swap; Follow, after the swap, switches between
// the two ways as the window's size changes.
void StartWindowFit(SDL_Window* window, int displayWidth, int displayHeight);
void PresentWindowFit();
void FollowWindowFit();
void EndWindowFit();

bool FrameOffscreen();
// The colour buffer that holds the frame being drawn, for glReadBuffer.
unsigned FrameReadBuffer();

// The pointer between window pixels and display pixels; unchanged while frames go straight.
void WindowToDisplayPixels(int windowX, int windowY, bool outside, int* x, int* y);
void DisplayToWindowPixels(int x, int y, int* windowX, int* windowY);
