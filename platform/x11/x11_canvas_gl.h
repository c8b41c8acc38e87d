#pragma once

// The OpenGL of the GUI's canvases, through GLX: each canvas's visual and context live on an X
// connection that the canvases share, opened with the first and closed with the last. Mesa keeps
// a renderer (llvmpipe's threads, its memory) for each connection that has used OpenGL until
// that connection closes; the toolkit's own connection stays open after the dialog, beside the
// 3D display's. The toolkit makes each canvas's X window in the visual handed to it.
// Connections are the Xlib Display* the toolkit hands over, as void*; windows are X ids.

struct X11CanvasGL;

// The canvas's GL on the toolkit's screen; nullptr without a double-buffered RGB visual, and the
// canvas then shows nothing.
X11CanvasGL* OpenCanvasGL(void* toolkitDisplay, int screen);
// Frees the context, the visuals and the colormap; the last canvas closes the connection.
void CloseCanvasGL(X11CanvasGL* gl);

// The visual (XVisualInfo*) on the toolkit's connection and a colormap of it, for the canvas's
// X window; made once.
void* CanvasVisual(X11CanvasGL* gl);
unsigned long CanvasColormap(X11CanvasGL* gl);

// The context is made with the first MakeCanvasCurrent and ends as the window hides.
void MakeCanvasCurrent(X11CanvasGL* gl, unsigned long window);
void EndCanvasContext(X11CanvasGL* gl);
// Swaps the window's buffers, false before there is a context; with onScreen, waits until the
// picture is on the screen.
bool SwapCanvas(X11CanvasGL* gl, unsigned long window, bool onScreen);

// True while the window is viewable (mapped, and its parents too).
bool X11WindowViewable(void* xDisplay, unsigned long window);
