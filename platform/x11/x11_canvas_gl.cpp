/*
 * Gives each GUI canvas a visual, colormap and context, with the GL calls going over one counted X
 * connection beside the toolkit's. Opening picks a visual on the shared connection, then looks up
 * the same visual on the toolkit's, where the colormap is made too. MakeCanvasCurrent has to come
 * before SwapCanvas, which does nothing without a context. The count in canvasConnection is shared
 * state: each successful open needs exactly one close.
 */
#include "x11_canvas_gl.h"

#include <GL/glx.h>

#include <dlfcn.h>
#include <link.h>

struct X11CanvasGL {
    Display* toolkit = nullptr;
    XVisualInfo* glVisual = nullptr; // on the canvases' connection
    XVisualInfo* visual = nullptr;   // the same visual on the toolkit's connection
    Colormap colormap = 0;
    GLXContext context = nullptr;
};

namespace {

struct CanvasConnection {
    Display* display = nullptr;
    int canvases = 0;
};
CanvasConnection canvasConnection;

Display* OpenCanvasConnection(Display* toolkit) {
    if (!canvasConnection.display)
        canvasConnection.display = XOpenDisplay(toolkit ? DisplayString(toolkit) : nullptr);
    // Only a working connection is counted, so after a nullptr from here CloseCanvasConnection
    // must not be called.
    if (canvasConnection.display) ++canvasConnection.canvases;
    return canvasConnection.display;
}

void CloseCanvasConnection() {
    if (--canvasConnection.canvases > 0) return;
    // Every library loaded so far, Mesa's driver among them, stays loaded to the end: Mesa
    // unloads its driver with the last connection that uses it, the 3D display would load it
    // again, and the caches it keeps in its own statics would be left unreachable, for the leak
    // checks to report at the exit.
    dl_iterate_phdr(
        [](dl_phdr_info* library, size_t, void*) {
            // The main program is listed with an empty name and skipped; RTLD_NOLOAD loads nothing
            // new and only adds the flag to what is there.
            if (*library->dlpi_name)
                dlopen(library->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
    XCloseDisplay(canvasConnection.display);
    canvasConnection.display = nullptr;
}

} // namespace

X11CanvasGL* OpenCanvasGL(void* toolkitDisplay, int screen) {
    Display* toolkit = static_cast<Display*>(toolkitDisplay);
    Display* gl = OpenCanvasConnection(toolkit);
    if (!gl) return nullptr;
    auto* canvas = new X11CanvasGL;
    canvas->toolkit = toolkit;
    int attributes[] = {GLX_RGBA, GLX_GREEN_SIZE, 1, GLX_DOUBLEBUFFER, None};
    canvas->glVisual = glXChooseVisual(gl, DefaultScreen(gl), attributes);
    if (canvas->glVisual && toolkit) {
        // Only the id and screen in this copy are matched, as the mask says.
        XVisualInfo wanted = *canvas->glVisual;
        wanted.screen = screen;
        int count = 0;
        canvas->visual = XGetVisualInfo(toolkit, VisualIDMask | VisualScreenMask, &wanted, &count);
    }
    if (!canvas->visual) {
        // The connection is already counted, so failure takes the full close, which skips fields
        // still unset.
        CloseCanvasGL(canvas);
        return nullptr;
    }
    return canvas;
}

void CloseCanvasGL(X11CanvasGL* gl) {
    if (!gl) return;
    // The context goes first, since destroying it needs the shared connection that the last line
    // may close.
    EndCanvasContext(gl);
    if (gl->colormap) XFreeColormap(gl->toolkit, gl->colormap);
    if (gl->visual) XFree(gl->visual);
    if (gl->glVisual) XFree(gl->glVisual);
    delete gl;
    CloseCanvasConnection();
}

void* CanvasVisual(X11CanvasGL* gl) {
    return gl->visual;
}

unsigned long CanvasColormap(X11CanvasGL* gl) {
    if (!gl->colormap)
        gl->colormap = XCreateColormap(gl->toolkit, RootWindow(gl->toolkit, gl->visual->screen),
                                       gl->visual->visual, AllocNone);
    return gl->colormap;
}

void MakeCanvasCurrent(X11CanvasGL* gl, unsigned long window) {
    Display* display = canvasConnection.display;
    // X ids are valid across connections, so a window made on the toolkit's can be drawn on from
    // here. If creation fails, the context stays null and the next call tries again.
    if (!gl->context) gl->context = glXCreateContext(display, gl->glVisual, nullptr, True);
    if (gl->context) glXMakeCurrent(display, window, gl->context);
}

void EndCanvasContext(X11CanvasGL* gl) {
    if (!gl->context) return;
    Display* display = canvasConnection.display;
    // GLX puts off destroying a context that is still current, so it is released first.
    if (glXGetCurrentContext() == gl->context) glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, gl->context);
    gl->context = nullptr;
}

bool SwapCanvas(X11CanvasGL* gl, unsigned long window, bool onScreen) {
    if (!gl->context) return false;
    glXSwapBuffers(canvasConnection.display, window);
    if (onScreen) XSync(canvasConnection.display, False);
    return true;
}

bool X11WindowViewable(void* xDisplay, unsigned long window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(static_cast<Display*>(xDisplay), window, &attributes) &&
           attributes.map_state == IsViewable;
}
