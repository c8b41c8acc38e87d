#include "window_fit.h"

#include "opengl.h"
#include "platform_reset.h"

#include <SDL.h>

#include <algorithm>

namespace {

struct WindowFitState {
    SDL_Window* window = nullptr;
    int displayWidth = 0, displayHeight = 0;
    int windowHeight = 0; // drawable pixels, as the blit counts them from the bottom
    WindowFit fit;
    GLuint framebuffer = 0; // 0 while frames go straight to the back buffer
    GLuint colour = 0, depth = 0;
    bool unsupported = false; // the driver made no framebuffer: not tried again each frame
};

WindowFitState state;

// The framebuffer went with the display's context.
const bool resetAdded = AddResetStep([] { state = {}; });

long long FloorDiv(long long a, long long b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

void ReleaseFramebuffer() {
    if (!state.framebuffer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &state.framebuffer);
    glDeleteRenderbuffers(1, &state.colour);
    glDeleteRenderbuffers(1, &state.depth);
    state.framebuffer = state.colour = state.depth = 0;
}

GLuint Renderbuffer(GLenum format) {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    glRenderbufferStorage(GL_RENDERBUFFER, format, state.displayWidth, state.displayHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

// Buffers like the window's own: colour without alpha, depth and stencil. A driver without
// framebuffer objects leaves it incomplete, and frames go on straight to the back buffer.
bool CreateFramebuffer() {
    state.colour = Renderbuffer(GL_RGB8);
    state.depth = Renderbuffer(GL_DEPTH24_STENCIL8);
    glGenFramebuffers(1, &state.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, state.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, state.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              state.depth);
    if (state.framebuffer && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        return true;
    ReleaseFramebuffer();
    state.unsupported = true;
    return false;
}

} // namespace

WindowFit FitFrame(int frameWidth, int frameHeight, int windowWidth, int windowHeight) {
    if (frameWidth <= 0 || frameHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return {};
    const long long fw = frameWidth, fh = frameHeight, ww = windowWidth, wh = windowHeight;
    WindowFit fit;
    if (ww * fh <= wh * fw) { // the window is narrower: bars above and below
        fit.width = windowWidth;
        fit.height = int((2 * ww * fh + fw) / (2 * fw));
    } else {
        fit.height = windowHeight;
        fit.width = int((2 * wh * fw + fh) / (2 * fh));
    }
    fit.x = (windowWidth - fit.width) / 2;
    fit.y = (windowHeight - fit.height) / 2;
    return fit;
}

int WindowToFrame(int windowPosition, int fitStart, int fitSpan, int frameSize, bool outside) {
    // The frame pixel under the window pixel's centre.
    const long long d = windowPosition - fitStart;
    const long long p = FloorDiv((2 * d + 1) * frameSize, 2LL * fitSpan);
    if (outside) return int(p);
    return int(std::clamp(p, 0LL, frameSize - 1LL));
}

int FrameToWindow(int framePosition, int fitStart, int fitSpan, int frameSize) {
    // The first d with (2d + 1) * frameSize >= 2 * fitSpan * framePosition.
    const long long n = 2LL * fitSpan * framePosition - frameSize;
    return fitStart + int(-FloorDiv(-n, 2LL * frameSize));
}

void StartWindowFit(SDL_Window* window, int displayWidth, int displayHeight) {
    EndWindowFit();
    state.window = window;
    state.displayWidth = displayWidth;
    state.displayHeight = displayHeight;
    FollowWindowFit();
}

void PresentWindowFit() {
    if (!state.framebuffer) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT); // the bars
    const WindowFit& f = state.fit;
    const int bottom = state.windowHeight - f.y - f.height;
    glBlitFramebuffer(0, 0, state.displayWidth, state.displayHeight, f.x, bottom, f.x + f.width,
                      bottom + f.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

void FollowWindowFit() {
    if (!state.window) return;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(state.window, &width, &height);
    if (width <= 0 || height <= 0) return; // nothing shown: stay as we are
    if (width == state.displayWidth && height == state.displayHeight) {
        ReleaseFramebuffer();
        return;
    }
    state.windowHeight = height;
    state.fit = FitFrame(state.displayWidth, state.displayHeight, width, height);
    if (!state.framebuffer && (state.unsupported || !CreateFramebuffer())) return;
    glBindFramebuffer(GL_FRAMEBUFFER, state.framebuffer);
}

void EndWindowFit() {
    ReleaseFramebuffer();
    state = {};
}

bool FrameOffscreen() {
    return state.framebuffer != 0;
}

unsigned FrameReadBuffer() {
    return state.framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK;
}

// Pointer events come in window coordinates, which on X11 are the drawable's pixels.
void WindowToDisplayPixels(int windowX, int windowY, bool outside, int* x, int* y) {
    if (!state.framebuffer) {
        *x = windowX, *y = windowY;
        return;
    }
    const WindowFit& f = state.fit;
    *x = WindowToFrame(windowX, f.x, f.width, state.displayWidth, outside);
    *y = WindowToFrame(windowY, f.y, f.height, state.displayHeight, outside);
}

void DisplayToWindowPixels(int x, int y, int* windowX, int* windowY) {
    if (!state.framebuffer) {
        *windowX = x, *windowY = y;
        return;
    }
    const WindowFit& f = state.fit;
    *windowX = FrameToWindow(x, f.x, f.width, state.displayWidth);
    *windowY = FrameToWindow(y, f.y, f.height, state.displayHeight);
}
