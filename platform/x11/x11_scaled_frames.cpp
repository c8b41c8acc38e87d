/*
 * Keeps one set of X resources through which frames written to client memory are scaled into a
 * window by RENDER. Starting picks shared memory, or a private buffer if that fails, and builds a
 * pixmap with one picture on it and another on the window. For each frame the caller fills the
 * pixels, hands them over and shows them; the fit must be set after a start and before the first
 * show. The functions all work on one global record, which ending clears, so calls made without a
 * start do nothing.
 */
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
// Full alpha keeps the bars opaque in a window whose visual has an alpha channel.
constexpr XRenderColor kBlack = {0, 0, 0, 0xffff};

// A null display means that nothing is held. The image points into either the shared segment or
// sentPixels, so that memory must outlive it.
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
ScaledFrames frames;

// Initialised for its effect: it registers the teardown as a reset step.
const bool resetAdded = AddResetStep(EndX11ScaledFrames);

// Pixels of four bytes as OpenGL writes them, B, G, R, A: a 32-bit pixel's word least
// significant byte first. Rows without padding.
bool FitsOurPixels(const XImage* image) {
    // A row of 640 pixels must take exactly 2560 bytes, the layout that callers write.
    return image->bits_per_pixel == kPixelBits &&
           image->bytes_per_line == image->width * kPixelBits / 8;
}

void DestroyImage() {
    if (!frames.image) return;
    frames.image->data = nullptr; // the memory is ours, not Xlib's
    XDestroyImage(frames.image);
    frames.image = nullptr;
}

// Memory the server reads the frame from, where it is on this machine and takes our byte order:
// a remote server, or one that refuses the extension, answers the attach with an error.
bool ShareImage(Visual* visual, XErrorTrap& trap) {
    Display* d = frames.display;
    // Each failure below undoes what was made so far, so that SendImage can start with no image
    // and an empty segment.
    if (!XShmQueryExtension(d)) return false;
    frames.image = XShmCreateImage(d, visual, kFrameDepth, ZPixmap, nullptr, &frames.segment,
                                   unsigned(frames.frameWidth), unsigned(frames.frameHeight));
    if (!frames.image) return false;
    if (!FitsOurPixels(frames.image) || frames.image->byte_order != LSBFirst) {
        DestroyImage();
        return false;
    }
    const size_t bytes = size_t(frames.image->bytes_per_line) * size_t(frames.frameHeight);
    frames.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (frames.segment.shmid < 0) {
        DestroyImage();
        return false;
    }
    void* memory = shmat(frames.segment.shmid, nullptr, 0);
    // shmat reports failure as the address -1, not as null.
    const bool mapped = memory != reinterpret_cast<void*>(-1);
    bool attached = false;
    if (mapped) {
        frames.segment.shmaddr = frames.image->data = static_cast<char*>(memory);
        frames.segment.readOnly = False; // a shared pixmap needs it writable
        // A nonzero return only says that the request was issued. The server's refusal comes as an
        // X error, so the call goes through the trap.
        attached = trap.Succeeds([&] { return XShmAttach(d, &frames.segment) != 0; });
    }
    // Removed now, it goes once both sides have detached, also should we die.
    shmctl(frames.segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (mapped) shmdt(memory);
        frames.segment = {};
        DestroyImage();
        return false;
    }
    frames.shared = true;
    return true;
}

// Pixels sent in the request; Xlib turns their bytes round for a server of the other order.
bool SendImage(Visual* visual) {
    // Sized once here: growing the vector later would move the memory the image points to.
    frames.sentPixels.assign(size_t(frames.frameWidth) * size_t(frames.frameHeight) * 4, 0);
    frames.image =
        XCreateImage(frames.display, visual, kFrameDepth, ZPixmap, 0,
                     reinterpret_cast<char*>(frames.sentPixels.data()), unsigned(frames.frameWidth),
                     unsigned(frames.frameHeight), kPixelBits, frames.frameWidth * kPixelBits / 8);
    if (!frames.image) return false;
    if (!FitsOurPixels(frames.image)) {
        DestroyImage();
        return false;
    }
    // XCreateImage fills in the server's byte order. The field has to describe our bytes instead,
    // or XPutImage would not swap them where the two differ.
    frames.image->byte_order = LSBFirst;
    return true;
}

// X rectangles hold 16-bit values, the sizes unsigned, so callers must pass sizes from 0 to 65535.
XRectangle Rectangle(int x, int y, int width, int height) {
    return {short(x), short(y), static_cast<unsigned short>(width),
            static_cast<unsigned short>(height)};
}

} // namespace

bool X11CanScaleFrames(void* xDisplay, unsigned long window) {
    Display* d = static_cast<Display*>(xDisplay);
    int event = 0, error = 0, major = 0, minor = 0;
    // Any major version above 0 passes; within 0, the minor must be at least 10.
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
    // Whatever an earlier start holds is released first, so a failed start also leaves no frames
    // from before.
    EndX11ScaledFrames();
    Display* d = static_cast<Display*>(xDisplay);
    XWindowAttributes attributes;
    if (frameWidth <= 0 || frameHeight <= 0 || !XGetWindowAttributes(d, window, &attributes))
        return false;
    XRenderPictFormat* windowFormat = XRenderFindVisualFormat(d, attributes.visual);
    XRenderPictFormat* frameFormat = XRenderFindStandardFormat(d, PictStandardRGB24);
    if (!windowFormat || !frameFormat) return false;
    // Once the display is set, a failure has to go through EndX11ScaledFrames; the returns above
    // hold nothing yet.
    frames.display = d;
    frames.window = window;
    frames.frameWidth = frameWidth;
    frames.frameHeight = frameHeight;

    // Xlib hands out ids before the server has acted on the requests, so a refused pixmap, context
    // or picture shows only as an error, asked for once after the last of them.
    XErrorTrap trap(d);
    if (!ShareImage(attributes.visual, trap) && !SendImage(attributes.visual)) {
        EndX11ScaledFrames();
        return false;
    }
    int major = 0, minor = 0;
    Bool pixmaps = False;
    // The pixmap can lie in the segment itself only if the server's shared pixmaps use ZPixmap,
    // the image's format.
    frames.sharedPixmap = frames.shared && XShmQueryVersion(d, &major, &minor, &pixmaps) &&
                          pixmaps && XShmPixmapFormat(d) == ZPixmap;
    if (frames.sharedPixmap)
        frames.pixmap = XShmCreatePixmap(d, window, frames.segment.shmaddr, &frames.segment,
                                         unsigned(frameWidth), unsigned(frameHeight), kFrameDepth);
    else
        frames.pixmap =
            XCreatePixmap(d, window, unsigned(frameWidth), unsigned(frameHeight), kFrameDepth);
    // Made for the pixmap, not the window: a context serves only drawables of its own depth, and
    // the window's may differ.
    frames.gc = XCreateGC(d, frames.pixmap, 0, nullptr);
    // Samples beyond the frame's edges take the edge's pixels, as OpenGL's blit clamps them.
    XRenderPictureAttributes padded{};
    padded.repeat = RepeatPad;
    frames.frame = XRenderCreatePicture(d, frames.pixmap, frameFormat, CPRepeat, &padded);
    XRenderSetPictureFilter(d, frames.frame, FilterBilinear, nullptr, 0);
    frames.target = XRenderCreatePicture(d, window, windowFormat, 0, nullptr);
    if (trap.Failed()) {
        EndX11ScaledFrames();
        return false;
    }
    return true;
}

// Also cleans up after a partly finished start, so each resource is tested before it is freed.
// Without a display it does nothing, which makes repeated calls harmless.
void EndX11ScaledFrames() {
    Display* d = frames.display;
    if (!d) return;
    if (frames.target) XRenderFreePicture(d, frames.target);
    if (frames.frame) XRenderFreePicture(d, frames.frame);
    if (frames.gc) XFreeGC(d, frames.gc);
    if (frames.pixmap) XFreePixmap(d, frames.pixmap);
    if (frames.shared) {
        XShmDetach(d, &frames.segment);
        // Waits until the server has carried out the frees and the detach before our own mapping
        // goes.
        XSync(d, False);
        shmdt(frames.segment.shmaddr);
    }
    DestroyImage();
    frames = {};
}

// Says kSent also when no frames are started.
X11FrameTransfer X11ScaledFramesTransfer() {
    return frames.shared ? X11FrameTransfer::kShared : X11FrameTransfer::kSent;
}

unsigned char* X11FramePixels(int* rowPixels) {
    // Without a start the result is null and *rowPixels stays as it was.
    if (!frames.image) return nullptr;
    *rowPixels = frames.image->bytes_per_line / (kPixelBits / 8);
    return reinterpret_cast<unsigned char*>(frames.image->data);
}

void FitX11Frames(int windowWidth, int windowHeight, int x, int y, int width, int height) {
    // An empty size is ignored and the previous fit stays, which also keeps the divisions below
    // from dividing by zero.
    if (!frames.frame || width <= 0 || height <= 0) return;
    frames.fit = Rectangle(x, y, width, height);
    frames.barCount = 0;
    // A 1440x1080 frame at x 240 in a 1920x1080 window leaves no height above or below, so those
    // two are dropped; left and right are each 240 wide, the right one starting at 1680.
    const XRectangle bars[kMaxBars] = {
        Rectangle(0, 0, windowWidth, y),                                  // above
        Rectangle(0, y + height, windowWidth, windowHeight - y - height), // below
        Rectangle(0, y, x, height),                                       // left
        Rectangle(x + width, y, windowWidth - x - width, height)};        // right
    for (const XRectangle& bar : bars)
        if (bar.width > 0 && bar.height > 0) frames.bars[frames.barCount++] = bar;
    // From the window's pixels to the frame's, centres to centres; the rows turned over, as
    // OpenGL's come from the bottom.
    const double sx = double(frames.frameWidth) / width, sy = double(frames.frameHeight) / height;
    // RENDER maps a destination pixel back to a source one, counted from the fit's corner, so x
    // and y are not in the matrix. With 480 rows shown 960 high, sy is 0.5 and the top row's
    // centre 0.5 maps to 480 - 0.25 = 479.75, in the last row of memory, the picture's top.
    XTransform transform = {{{XDoubleToFixed(sx), 0, 0},
                             {0, XDoubleToFixed(-sy), XDoubleToFixed(frames.frameHeight)},
                             {0, 0, XDoubleToFixed(1)}}};
    XRenderSetPictureTransform(frames.display, frames.frame, &transform);
}

void HandOverX11Frame() {
    // A shared pixmap already is the memory the caller wrote, so there is nothing to copy.
    if (!frames.image || frames.sharedPixmap) return;
    const unsigned w = unsigned(frames.frameWidth), h = unsigned(frames.frameHeight);
    if (frames.shared)
        XShmPutImage(frames.display, frames.pixmap, frames.gc, frames.image, 0, 0, 0, 0, w, h,
                     False);
    else
        XPutImage(frames.display, frames.pixmap, frames.gc, frames.image, 0, 0, 0, 0, w, h);
    // XShmPutImage returns before the server has read the segment, and no completion event is
    // requested; this wait keeps the next frame's writes out of this one.
    XSync(frames.display, False);
}

void ShowX11Frame() {
    if (!frames.target) return;
    // The bars and the fit do not overlap, so the window needs no clearing beforehand.
    if (frames.barCount)
        XRenderFillRectangles(frames.display, PictOpSrc, frames.target, &kBlack, frames.bars,
                              frames.barCount);
    // The source starts at 0, 0 because the picture's transform does the scaling and the flip; the
    // fit gives only the place and size in the window.
    XRenderComposite(frames.display, PictOpSrc, frames.frame, None, frames.target, 0, 0, 0, 0,
                     frames.fit.x, frames.fit.y, frames.fit.width, frames.fit.height);
    // With a shared pixmap the server reads the caller's memory during the composite, so the next
    // frame may be written only after this wait.
    XSync(frames.display, False);
}
