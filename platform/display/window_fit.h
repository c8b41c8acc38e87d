#pragma once

// Shows the 3D display's frames whole in a window of any size. A compositor that only emulates
// display modes (XWayland) or a window manager can give the window another size than the
// display was opened with. The display keeps its own size, so the camera, 2D drawing and the
// back-buffer copy keep their pixels; frames are then drawn into an offscreen framebuffer of
// that size and scaled to the window at the flip, aspect kept, with black bars where the aspects
// differ, as a monitor shows a mode switch. Pointer positions are mapped from window pixels back
// to display pixels. While the window has the display's size, frames go straight to the back
// buffer with no extra copy. It neither resizes the window nor switches display modes. Where
// the frame lands and how positions map is letterbox.h's arithmetic.
//
// How a frame drawn offscreen reaches the window is chosen once, as the display opens: where
// the renderer is software (Mesa's llvmpipe, softpipe, swrast), whose own scaling costs more
// than the scene, the frame is read back and the window system scales it (X11: the X server,
// through window_system.h's scaled frames);
// with a GPU, or where the server cannot scale, OpenGL's blit does.

struct SDL_Window;
struct TGraphics;

// The display's side, called with its context current. Start follows the window at once, so that
// drawing before the first flip lands in the right buffer; Present scales the offscreen frame
// into the window just before the swap, and is true when the X server has put it there, so
// that there is nothing to swap; Follow, after the swap, switches between drawing offscreen and
// straight as the window's size changes.
void StartWindowFit(SDL_Window* window, int displayWidth, int displayHeight);
bool PresentWindowFit();
void FollowWindowFit();
void EndWindowFit();
// Where the X server scales the target's frame, hands it over (reading it back ends its
// drawing) and is true; the flip's pacing does so before it sleeps, as part of the frame.
bool HandOverWindowFitFrame(const TGraphics* target);

// True while frames reach the window through the X server rather than the swap.
bool FrameShownByServer();
// Mesa's software renderers, by OpenGL's renderer string.
bool SoftwareRenderer(const char* renderer);

// For tests and benches: whether frames are drawn offscreen, and how they reach the window
// while they are.
bool FrameOffscreen();
enum class FrameScaling { kGLBlit, kServerShared, kServerSent };
FrameScaling WindowFitScaling();
// For tests and benches that set the two ways side by side: displays opened from now until the
// platform's reset scale with OpenGL whatever the renderer.
void ScaleWithOpenGL(bool always);
// The colour buffer that holds the frame being drawn, for glReadBuffer.
unsigned FrameReadBuffer();
// True where that buffer has alpha that the window's own lack: a read must take alpha as 1,
// as it does from the window.
bool ExtraFrameAlpha();

// The pointer between window pixels and display pixels; unchanged while frames go straight.
void WindowToDisplayPixels(int windowX, int windowY, bool outside, int* x, int* y);
void DisplayToWindowPixels(int x, int y, int* windowX, int* windowY);
