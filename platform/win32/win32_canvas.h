#pragma once

// A canvas's OpenGL picture, drawn offscreen and copied into a plain child window with GDI: a
// GL child window does not reach the screen under Wine. The context lives in a hidden window of
// its own, and draws into a framebuffer object the size of the canvas. Nothing here handles
// messages or knows the toolkit's widgets.

#include <windows.h>

struct CanvasGL;

// nullptr, without a trace, where the system has no OpenGL for the picture.
CanvasGL* OpenCanvasGL(int width, int height);
void CloseCanvasGL(CanvasGL* gl);
// The context current, drawing into the picture.
void MakeCanvasGLCurrent(CanvasGL* gl);
// Reads the picture back and puts it into the window's client area; true when it was put there.
bool CopyCanvasGL(CanvasGL* gl, HWND window);
