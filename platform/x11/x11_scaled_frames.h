#pragma once

// Frames scaled into a window by the X server: its RENDER extension's bilinear filter, which
// the server runs vectorised, where a software renderer's own scaling would cost more than the
// scene. A frame's pixels go into memory the server shares (MIT-SHM), as the pixmap itself
// where the server shares pixmaps or as an image put into it, or are sent in the request where
// it shares none with us (a remote connection, the extension refused); from that pixmap of the
// frame's size the server scales them into the window, where the caller's fit says, black
// around it. It neither reads the frame from OpenGL nor decides when it is used.
// One window at a time.

// How the frame's pixels reach the server.
enum class X11FrameTransfer { kShared, kSent };

// True where the server offers what the scaling needs on that window: RENDER 0.10 (edges
// padded), its bilinear filter, a format for the window's visual.
bool X11CanScaleFrames(void* xDisplay, unsigned long window);

// Makes the frame's image and pixmap for frames of frameWidth x frameHeight shown in window;
// false, holding nothing, when the server could not make them.
bool StartX11ScaledFrames(void* xDisplay, unsigned long window, int frameWidth, int frameHeight);
void EndX11ScaledFrames();
X11FrameTransfer X11ScaledFramesTransfer();

// Where the next frame's pixels go: rows from the bottom up, as OpenGL reads them, each pixel
// the bytes B, G, R, A (GL_BGRA, GL_UNSIGNED_BYTE; alpha is left out), rows *rowPixels pixels
// apart. Not to be written between HandOverX11Frame and ShowX11Frame.
unsigned char* X11FramePixels(int* rowPixels);

// Where the frame lands in a window of windowWidth x windowHeight.
void FitX11Frames(int windowWidth, int windowHeight, int x, int y, int width, int height);

// Hands the pixels to the server, which holds them once this returns.
void HandOverX11Frame();
// Scales the frame handed over into the window, the bars black, and returns once the server
// has drawn it.
void ShowX11Frame();
