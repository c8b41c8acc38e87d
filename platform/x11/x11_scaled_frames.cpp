#include "x11_scaled_frames.h"

#include "platform_reset.h"
#include "x_error_trap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kFrameDepth = 24;     // the pixmap's; OpenGL's alpha is left out
constexpr int kPixelBits = 32;      // one word a pixel, as OpenGL writes them
constexpr int kRenderPadMinor = 10; // RENDER 0.10 pads edges (RepeatPad)
constexpr int kMaxBars = 4;
constexpr XRenderColor kBlack = {0, 0, 0, 0xffff};

struct ScaledFrames {
    Display* display = nullptr;
    Window window = 0;
    int frameWidth = 0, frameHeight = 0;
    XImage* image = nullptr;
    bool shared = false;
    bool sharedPixmap = false; // the server reads the pixmap from that memory: nothing to put
    XShmSegmentInfo segment{};
    std::vector<unsigned char> sentPixels; // the image's memory where none is shared
    Pixmap pixmap = 0;
    GC gc = nullptr;
    Picture frame = 0, target = 0;
    XRectangle fit{};
    XRectangle bars[kMaxBars]{};
    int barCount = 0;
};
ScaledFrames state;

const bool resetAdded = AddResetStep(EndX11ScaledFrames);

// Pixels of four bytes as OpenGL writes them, B, G, R, A: a 32-bit pixel's word least
// significant byte first. Rows without padding.
bool FitsOurPixels(const XImage* image) {
    return image->bits_per_pixel == kPixelBits &&
           image->bytes_per_line == image->width * kPixelBits / 8;
}

void DestroyImage() {
    if (!state.image) return;
    state.image->data = nullptr; // the memory is ours, not Xlib's
    XDestroyImage(state.image);
    state.image = nullptr;
}

// Memory the server reads the frame from, where it is on this machine and takes our byte order:
// a remote server, or one that refuses the extension, answers the attach with an error.
bool ShareImage(Visual* visual, XErrorTrap& trap) {
    Display* d = state.display;
    if (!XShmQueryExtension(d)) return false;
    state.image = XShmCreateImage(d, visual, kFrameDepth, ZPixmap, nullptr, &state.segment,
                                  unsigned(state.frameWidth), unsigned(state.frameHeight));
    if (!state.image) return false;
    if (!FitsOurPixels(state.image) || state.image->byte_order != LSBFirst) {
        DestroyImage();
        return false;
    }
    const size_t bytes = size_t(state.image->bytes_per_line) * size_t(state.frameHeight);
    state.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (state.segment.shmid < 0) {
        DestroyImage();
        return false;
    }
    void* memory = shmat(state.segment.shmid, nullptr, 0);
    const bool mapped = memory != reinterpret_cast<void*>(-1);
    bool attached = false;
    if (mapped) {
        state.segment.shmaddr = state.image->data = static_cast<char*>(memory);
        state.segment.readOnly = False; // a shared pixmap needs it writable
        attached = trap.Succeeds([&] { return XShmAttach(d, &state.segment) != 0; });
    }
    // Removed now, it goes once both sides have detached, also should we die.
    shmctl(state.segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (mapped) shmdt(memory);
        state.segment = {};
        DestroyImage();
        return false;
    }
    state.shared = true;
    return true;
}

// Pixels sent in the request; Xlib turns their bytes round for a server of the other order.
bool SendImage(Visual* visual) {
    state.sentPixels.assign(size_t(state.frameWidth) * size_t(state.frameHeight) * 4, 0);
    state.image =
        XCreateImage(state.display, visual, kFrameDepth, ZPixmap, 0,
                     reinterpret_cast<char*>(state.sentPixels.data()), unsigned(state.frameWidth),
                     unsigned(state.frameHeight), kPixelBits, state.frameWidth * kPixelBits / 8);
    if (!state.image) return false;
    if (!FitsOurPixels(state.image)) {
        DestroyImage();
        return false;
    }
    state.image->byte_order = LSBFirst;
    return true;
}

XRectangle Rectangle(int x, int y, int width, int height) {
    return {short(x), short(y), static_cast<unsigned short>(width),
            static_cast<unsigned short>(height)};
}

} // namespace

bool X11CanScaleFrames(void* xDisplay, unsigned long window) {
    Display* d = static_cast<Display*>(xDisplay);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XRenderQueryExtension(d, &event, &error) || !XRenderQueryVersion(d, &major, &minor) ||
        (major == 0 && minor < kRenderPadMinor))
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, window, &attributes) ||
        !XRenderFindVisualFormat(d, attributes.visual) ||
        !XRenderFindStandardFormat(d, PictStandardRGB24))
        return false;
    XFilters* filters = XRenderQueryFilters(d, window);
    bool bilinear = false;
    for (int i = 0; filters && i < filters->nfilter; ++i)
        bilinear = bilinear || std::strcmp(filters->filter[i], FilterBilinear) == 0;
    if (filters) XFree(filters);
    return bilinear;
}

bool StartX11ScaledFrames(void* xDisplay, unsigned long window, int frameWidth, int frameHeight) {
    EndX11ScaledFrames();
    Display* d = static_cast<Display*>(xDisplay);
    XWindowAttributes attributes;
    if (frameWidth <= 0 || frameHeight <= 0 || !XGetWindowAttributes(d, window, &attributes))
        return false;
    XRenderPictFormat* windowFormat = XRenderFindVisualFormat(d, attributes.visual);
    XRenderPictFormat* frameFormat = XRenderFindStandardFormat(d, PictStandardRGB24);
    if (!windowFormat || !frameFormat) return false;
    state.display = d;
    state.window = window;
    state.frameWidth = frameWidth;
    state.frameHeight = frameHeight;

    XErrorTrap trap(d);
    if (!ShareImage(attributes.visual, trap) && !SendImage(attributes.visual)) {
        EndX11ScaledFrames();
        return false;
    }
    int major = 0, minor = 0;
    Bool pixmaps = False;
    state.sharedPixmap = state.shared && XShmQueryVersion(d, &major, &minor, &pixmaps) && pixmaps &&
                         XShmPixmapFormat(d) == ZPixmap;
    if (state.sharedPixmap)
        state.pixmap = XShmCreatePixmap(d, window, state.segment.shmaddr, &state.segment,
                                        unsigned(frameWidth), unsigned(frameHeight), kFrameDepth);
    else
        state.pixmap =
            XCreatePixmap(d, window, unsigned(frameWidth), unsigned(frameHeight), kFrameDepth);
    state.gc = XCreateGC(d, state.pixmap, 0, nullptr);
    // Samples beyond the frame's edges take the edge's pixels, as OpenGL's blit clamps them.
    XRenderPictureAttributes padded{};
    padded.repeat = RepeatPad;
    state.frame = XRenderCreatePicture(d, state.pixmap, frameFormat, CPRepeat, &padded);
    XRenderSetPictureFilter(d, state.frame, FilterBilinear, nullptr, 0);
    state.target = XRenderCreatePicture(d, window, windowFormat, 0, nullptr);
    if (trap.Failed()) {
        EndX11ScaledFrames();
        return false;
    }
    return true;
}

void EndX11ScaledFrames() {
    Display* d = state.display;
    if (!d) return;
    if (state.target) XRenderFreePicture(d, state.target);
    if (state.frame) XRenderFreePicture(d, state.frame);
    if (state.gc) XFreeGC(d, state.gc);
    if (state.pixmap) XFreePixmap(d, state.pixmap);
    if (state.shared) {
        XShmDetach(d, &state.segment);
        XSync(d, False);
        shmdt(state.segment.shmaddr);
    }
    DestroyImage();
    state = {};
}

X11FrameTransfer X11ScaledFramesTransfer() {
    return state.shared ? X11FrameTransfer::kShared : X11FrameTransfer::kSent;
}

unsigned char* X11FramePixels(int* rowPixels) {
    if (!state.image) return nullptr;
    *rowPixels = state.image->bytes_per_line / (kPixelBits / 8);
    return reinterpret_cast<unsigned char*>(state.image->data);
}

void FitX11Frames(int windowWidth, int windowHeight, int x, int y, int width, int height) {
    if (!state.frame || width <= 0 || height <= 0) return;
    state.fit = Rectangle(x, y, width, height);
    state.barCount = 0;
    const XRectangle bars[kMaxBars] = {
        Rectangle(0, 0, windowWidth, y),                                  // above
        Rectangle(0, y + height, windowWidth, windowHeight - y - height), // below
        Rectangle(0, y, x, height),                                       // left
        Rectangle(x + width, y, windowWidth - x - width, height)};        // right
    for (const XRectangle& bar : bars)
        if (bar.width > 0 && bar.height > 0) state.bars[state.barCount++] = bar;
    // From the window's pixels to the frame's, centres to centres; the rows turned over, as
    // OpenGL's come from the bottom.
    const double sx = double(state.frameWidth) / width, sy = double(state.frameHeight) / height;
    XTransform transform = {{{XDoubleToFixed(sx), 0, 0},
                             {0, XDoubleToFixed(-sy), XDoubleToFixed(state.frameHeight)},
                             {0, 0, XDoubleToFixed(1)}}};
    XRenderSetPictureTransform(state.display, state.frame, &transform);
}

void HandOverX11Frame() {
    if (!state.image || state.sharedPixmap) return;
    const unsigned w = unsigned(state.frameWidth), h = unsigned(state.frameHeight);
    if (state.shared)
        XShmPutImage(state.display, state.pixmap, state.gc, state.image, 0, 0, 0, 0, w, h, False);
    else
        XPutImage(state.display, state.pixmap, state.gc, state.image, 0, 0, 0, 0, w, h);
    XSync(state.display, False);
}

void ShowX11Frame() {
    if (!state.target) return;
    if (state.barCount)
        XRenderFillRectangles(state.display, PictOpSrc, state.target, &kBlack, state.bars,
                              state.barCount);
    XRenderComposite(state.display, PictOpSrc, state.frame, None, state.target, 0, 0, 0, 0,
                     state.fit.x, state.fit.y, state.fit.width, state.fit.height);
    XSync(state.display, False);
}
