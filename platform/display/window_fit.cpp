#include "window_fit.h"

#include "graphics_target.h"
#include "letterbox.h"
#include "opengl.h"
#include "platform_reset.h"
#include "window_system.h"

#include <SDL.h>

#include <cstring>
#include <initializer_list>

namespace {

struct WindowFitState {
    SDL_Window* window = nullptr;
    int displayWidth = 0, displayHeight = 0;
    int windowWidth = 0, windowHeight = 0; // drawable pixels; 0 while frames go straight
    WindowFit fit;
    GLuint framebuffer = 0; // 0 while frames go straight to the back buffer
    GLuint colour = 0, colourTexture = 0, depth = 0; // colour: a renderbuffer or a texture
    bool unsupported = false; // the driver made no framebuffer: not tried again each frame
    struct {
        bool alpha = false, stencil = false;
    } windowBuffers;         // what the window's own buffers have, read as it opens
    bool extraAlpha = false; // the framebuffer has alpha that the window lacks
    // The X server scales: chosen as the display opens, its image made with the first frame
    // drawn offscreen (serverStarted), and given up for good should the server fail to make it.
    bool serverScales = false, serverStarted = false;
    bool handedOver = false; // this frame's pixels are the server's already
};

WindowFitState windowFit;

// The framebuffer went with the display's context; the X server's image has its own step.
const bool resetAdded = AddResetStep([] { windowFit = {}; });

struct ScalingChoice {
    bool alwaysOpenGL = false;
};
ScalingChoice choice;

const bool choiceResetAdded = AddResetStep([] { choice = {}; });

// The X server takes frames where the renderer is software and the server can scale them in
// the display's window.
void ChooseScaling() {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (choice.alwaysOpenGL || !renderer || !SoftwareRenderer(renderer)) return;
    windowFit.serverScales = CanScaleFrames(windowFit.window);
}

// The fit for the server, made the first time; without its image the blit scales from then on.
void FollowServerScaling() {
    if (!windowFit.serverScales) return;
    if (!windowFit.serverStarted) {
        windowFit.serverStarted =
            StartScaledFrames(windowFit.window, windowFit.displayWidth, windowFit.displayHeight);
        windowFit.serverScales = windowFit.serverStarted;
        if (!windowFit.serverStarted) return;
    }
    const WindowFit& f = windowFit.fit;
    FitScaledFrames(windowFit.windowWidth, windowFit.windowHeight, f.x, f.y, f.width, f.height);
}

void HandOverFrame() {
    if (windowFit.handedOver) return;
    int rowPixels = 0;
    unsigned char* pixels = ScaledFramePixels(&rowPixels);
    if (!pixels) return;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowPixels);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, windowFit.framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, windowFit.displayWidth, windowFit.displayHeight, GL_BGRA, GL_UNSIGNED_BYTE,
                 pixels);
    glPopClientAttrib();
    HandOverScaledFrame();
    windowFit.handedOver = true;
}

void ReleaseFramebuffer() {
    windowFit.windowWidth = windowFit.windowHeight = 0;
    if (!windowFit.framebuffer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &windowFit.framebuffer);
    glDeleteRenderbuffers(1, &windowFit.colour);
    glDeleteTextures(1, &windowFit.colourTexture);
    glDeleteRenderbuffers(1, &windowFit.depth);
    windowFit.framebuffer = windowFit.colour = windowFit.colourTexture = windowFit.depth = 0;
}

GLuint Renderbuffer(GLenum format) {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    glRenderbufferStorage(GL_RENDERBUFFER, format, windowFit.displayWidth, windowFit.displayHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

// Colour in the X server's own byte order, B, G, R, A, for frames the server scales: a texture
// made from that order is kept so (llvmpipe keeps renderbuffers as R, G, B), and the read-back
// is then a copy, a quarter of what reading RGB into that order costs. Its alpha is the
// frame's own, where the window's reads as 1 (ExtraFrameAlpha).
GLuint ServerOrderTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, windowFit.displayWidth, windowFit.displayHeight, 0,
                 GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// Buffers like the window's own: colour without alpha unless it has alpha, depth, and stencil
// only where it has stencil, which would make every depth clear and write keep its bits (a
// fifth of a frame on llvmpipe). A driver without framebuffer objects leaves it incomplete, and
// frames go on straight to the back buffer.
bool CreateFramebuffer() {
    windowFit.extraAlpha = !windowFit.windowBuffers.alpha && windowFit.serverScales;
    if (windowFit.serverScales)
        windowFit.colourTexture = ServerOrderTexture();
    else
        windowFit.colour = Renderbuffer(windowFit.windowBuffers.alpha ? GL_RGBA8 : GL_RGB8);
    windowFit.depth =
        Renderbuffer(windowFit.windowBuffers.stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24);
    glGenFramebuffers(1, &windowFit.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, windowFit.framebuffer);
    if (windowFit.colourTexture)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               windowFit.colourTexture, 0);
    else
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  windowFit.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                              windowFit.windowBuffers.stencil ? GL_DEPTH_STENCIL_ATTACHMENT
                                                              : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, windowFit.depth);
    if (windowFit.framebuffer &&
        glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        return true;
    ReleaseFramebuffer();
    windowFit.unsupported = true;
    return false;
}

} // namespace

void StartWindowFit(SDL_Window* window, int displayWidth, int displayHeight) {
    EndWindowFit();
    windowFit.window = window;
    windowFit.displayWidth = displayWidth;
    windowFit.displayHeight = displayHeight;
    GLint alphaBits = 0, stencilBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    windowFit.windowBuffers.alpha = alphaBits > 0;
    windowFit.windowBuffers.stencil = stencilBits > 0;
    ChooseScaling();
    FollowWindowFit();
}

bool PresentWindowFit() {
    if (!windowFit.framebuffer) return false;
    if (windowFit.serverStarted) {
        HandOverFrame();
        ShowScaledFrame();
        windowFit.handedOver = false;
        return true;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT); // the bars
    const WindowFit& f = windowFit.fit;
    const int bottom = windowFit.windowHeight - f.y - f.height;
    glBlitFramebuffer(0, 0, windowFit.displayWidth, windowFit.displayHeight, f.x, bottom,
                      f.x + f.width, bottom + f.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    return false;
}

bool HandOverWindowFitFrame(const TGraphics* target) {
    if (!target || target->native != windowFit.window || !FrameShownByServer()) return false;
    HandOverFrame();
    return true;
}

void FollowWindowFit() {
    if (!windowFit.window) return;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(windowFit.window, &width, &height);
    if (width <= 0 || height <= 0) return; // nothing shown: stay as we are
    if (width == windowFit.displayWidth && height == windowFit.displayHeight) {
        ReleaseFramebuffer();
        return;
    }
    if (!windowFit.framebuffer && (windowFit.unsupported || !CreateFramebuffer())) return;
    glBindFramebuffer(GL_FRAMEBUFFER, windowFit.framebuffer);
    if (width == windowFit.windowWidth && height == windowFit.windowHeight) return;
    windowFit.windowWidth = width;
    windowFit.windowHeight = height;
    windowFit.fit = FitFrame(windowFit.displayWidth, windowFit.displayHeight, width, height);
    FollowServerScaling();
}

void EndWindowFit() {
    ReleaseFramebuffer();
    if (windowFit.serverStarted) EndScaledFrames();
    windowFit = {};
}

bool FrameOffscreen() {
    return windowFit.framebuffer != 0;
}

bool ExtraFrameAlpha() {
    return windowFit.framebuffer && windowFit.extraAlpha;
}

bool FrameShownByServer() {
    return windowFit.framebuffer && windowFit.serverStarted;
}

FrameScaling WindowFitScaling() {
    if (!windowFit.serverScales) return FrameScaling::kGLBlit;
    return ScaledFramesShared() ? FrameScaling::kServerShared : FrameScaling::kServerSent;
}

bool SoftwareRenderer(const char* renderer) {
    // swrast calls itself "Software Rasterizer".
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(renderer, name)) return true;
    return false;
}

void ScaleWithOpenGL(bool always) {
    choice.alwaysOpenGL = always;
}

unsigned FrameReadBuffer() {
    return windowFit.framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK;
}

// Pointer events come in window coordinates, which on X11 are the drawable's pixels.
void WindowToDisplayPixels(int windowX, int windowY, bool outside, int* x, int* y) {
    if (!windowFit.framebuffer) {
        *x = windowX, *y = windowY;
        return;
    }
    const WindowFit& f = windowFit.fit;
    *x = WindowToFrame(windowX, f.x, f.width, windowFit.displayWidth, outside);
    *y = WindowToFrame(windowY, f.y, f.height, windowFit.displayHeight, outside);
}

void DisplayToWindowPixels(int x, int y, int* windowX, int* windowY) {
    if (!windowFit.framebuffer) {
        *windowX = x, *windowY = y;
        return;
    }
    const WindowFit& f = windowFit.fit;
    *windowX = FrameToWindow(x, f.x, f.width, windowFit.displayWidth);
    *windowY = FrameToWindow(y, f.y, f.height, windowFit.displayHeight);
}
