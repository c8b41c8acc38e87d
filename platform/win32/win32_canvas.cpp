/*
 * Gives a canvas its own GL context on a hidden 1x1 window, renders into a framebuffer object and
 * carries the picture to a visible window through a buffer in memory. OpenCanvasGL builds a chain
 * in which each link needs the one before: window, DC, pixel format, context, framebuffer. After
 * that a caller makes the canvas current, draws and copies. Opening puts the previous context
 * back, while MakeCanvasGLCurrent and CopyCanvasGL leave the canvas's own context current.
 */
#include "win32_canvas.h"

#include "win32_gl_functions.h"

#include <vector>

// The caller owns it from OpenCanvasGL until CloseCanvasGL. The renderbuffers and pixels are sized
// once from width and height, so another size needs another CanvasGL.
struct CanvasGL {
    HWND window = nullptr; // hidden: its pixel format and DC serve the context
    HDC dc = nullptr;
    HGLRC context = nullptr;
    GLuint framebuffer = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
    std::vector<unsigned char> pixels; // BGRA, bottom row first, as GDI's DIBs take them
};

namespace {

constexpr wchar_t kHiddenClass[] = L"GravityDemoCanvasGL";

bool RegisterHiddenClass() {
    // The static keeps the first answer for the whole process: a failed registration is not tried
    // again.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kHiddenClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    return registered;
}

bool ChoosePixelFormat(HDC dc) {
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cAlphaBits = 8;
    format.cDepthBits = 24;
    format.iLayerType = PFD_MAIN_PLANE;
    const int chosen = ::ChoosePixelFormat(dc, &format);
    // The format has to be set before wglCreateContext, and a window accepts one only once.
    return chosen != 0 && SetPixelFormat(dc, chosen, &format);
}

bool MakeFramebuffer(CanvasGL* gl) {
    if (!LoadFramebufferFunctions()) return false;
    glGenFramebuffers(1, &gl->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, gl->framebuffer);
    glGenRenderbuffers(1, &gl->colour);
    glBindRenderbuffer(GL_RENDERBUFFER, gl->colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, gl->width, gl->height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gl->colour);
    glGenRenderbuffers(1, &gl->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, gl->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, gl->width, gl->height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gl->depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

} // namespace

CanvasGL* OpenCanvasGL(int width, int height) {
    if (width <= 0 || height <= 0 || !RegisterHiddenClass()) return nullptr;
    auto* gl = new CanvasGL;
    gl->width = width;
    gl->height = height;
    gl->window = CreateWindowExW(0, kHiddenClass, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    gl->dc = gl->window ? GetDC(gl->window) : nullptr;
    if (gl->dc && ChoosePixelFormat(gl->dc)) gl->context = wglCreateContext(gl->dc);
    const HGLRC previous = wglGetCurrentContext();
    const HDC previousDc = wglGetCurrentDC();
    const bool made = gl->context && wglMakeCurrent(gl->dc, gl->context) && MakeFramebuffer(gl);
    // A new context takes its viewport from its window, here 1x1; without this the drawing would
    // be squeezed into one pixel.
    if (made) glViewport(0, 0, width, height);
    // The caller's context stays current: it may be drawing into another canvas.
    wglMakeCurrent(previousDc, previous);
    if (!made) {
        // CloseCanvasGL tests each handle before releasing it, so it can take a chain that broke
        // off anywhere.
        CloseCanvasGL(gl);
        return nullptr;
    }
    gl->pixels.resize(size_t(width) * size_t(height) * 4);
    return gl;
}

void CloseCanvasGL(CanvasGL* gl) {
    if (!gl) return;
    if (gl->context) {
        // Its framebuffer and renderbuffers go with the context.
        if (wglGetCurrentContext() == gl->context) wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(gl->context);
    }
    if (gl->dc) ReleaseDC(gl->window, gl->dc);
    if (gl->window) DestroyWindow(gl->window);
    delete gl;
}

void MakeCanvasGLCurrent(CanvasGL* gl) {
    if (wglGetCurrentContext() != gl->context) wglMakeCurrent(gl->dc, gl->context);
    // Bound even when the context was already current, as other code may have bound another
    // framebuffer in it.
    glBindFramebuffer(GL_FRAMEBUFFER, gl->framebuffer);
}

bool CopyCanvasGL(CanvasGL* gl, HWND window) {
    MakeCanvasGLCurrent(gl);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // A row is width * 4 bytes, so the alignment of 4 adds no padding: a 200x100 canvas fills
    // exactly the 80000 bytes of pixels.
    glReadPixels(0, 0, gl->width, gl->height, GL_BGRA, GL_UNSIGNED_BYTE, gl->pixels.data());
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = gl->width;
    info.bmiHeader.biHeight = gl->height; // bottom-up, as GL reads
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC dc = GetDC(window);
    if (!dc) return false;
    const int lines = SetDIBitsToDevice(dc, 0, 0, DWORD(gl->width), DWORD(gl->height), 0, 0, 0,
                                        UINT(gl->height), gl->pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(window, dc);
    GdiFlush();
    // The result counts the scan lines set and is 0 on failure, so a partial copy is reported as
    // false too.
    return lines == gl->height;
}
