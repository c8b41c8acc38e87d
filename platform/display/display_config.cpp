#include "display_config.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>

namespace {

// Xlib's error handler belongs to the whole process; while one of these is alive, errors from
// the given connection's requests since it was made are counted instead of handled (Xlib's
// default handler would end the process), and errors from any other connection still go where
// they went before.
struct ErrorTrap {
    static inline Display* trapped = nullptr;
    static inline int errors = 0;
    static inline XErrorHandler previous = nullptr;

    static int OnError(Display* display, XErrorEvent* event) {
        if (display == trapped) {
            ++errors;
            return 0;
        }
        return previous ? previous(display, event) : 0;
    }

    explicit ErrorTrap(Display* display) {
        XSync(display, False); // errors of earlier requests are not ours
        trapped = display;
        errors = 0;
        previous = XSetErrorHandler(OnError);
    }
    ~ErrorTrap() {
        XSync(trapped, False);
        XSetErrorHandler(previous);
        trapped = nullptr;
    }
    bool Failed() {
        XSync(trapped, False);
        return errors != 0;
    }
};

// The grab is released on every way out of the block that took it.
struct ServerGrab {
    Display* display;
    explicit ServerGrab(Display* d) : display(d) { XGrabServer(display); }
    ~ServerGrab() {
        XUngrabServer(display);
        XSync(display, False);
    }
};

void RootSize(Display* display, int* width, int* height) {
    Window root;
    int x, y;
    unsigned w = 0, h = 0, border, depth;
    XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &w, &h, &border, &depth);
    *width = int(w);
    *height = int(h);
}

bool Sideways(unsigned short rotation) {
    return (rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
}

const XRRModeInfo* ModeInfo(const XRRScreenResources* resources, RRMode id) {
    for (int m = 0; m < resources->nmode; ++m)
        if (resources->modes[m].id == id) return &resources->modes[m];
    return nullptr;
}

double Hertz(const XRRModeInfo& info) {
    double lines = info.vTotal;
    if (info.modeFlags & RR_DoubleScan) lines *= 2;
    if (info.modeFlags & RR_Interlace) lines /= 2;
    return info.hTotal && lines > 0 ? double(info.dotClock) / (info.hTotal * lines) : 0;
}

bool SameState(const XRRCrtcInfo& now, const CrtcConfig& saved) {
    if (now.mode != saved.mode) return false;
    if (saved.mode == None) return true;
    if (now.x != saved.x || now.y != saved.y || now.rotation != saved.rotation ||
        now.noutput != saved.outputCount)
        return false;
    return std::equal(now.outputs, now.outputs + now.noutput, saved.outputs);
}

bool SetCrtc(Display* display, XRRScreenResources* resources, const CrtcConfig& state) {
    auto* outputs = const_cast<RROutput*>(state.outputs);
    return XRRSetCrtcConfig(display, resources, state.crtc, CurrentTime, state.x, state.y,
                            state.mode, state.mode ? state.rotation : RR_Rotate_0,
                            state.mode ? outputs : nullptr,
                            state.mode ? state.outputCount : 0) == RRSetConfigSuccess;
}

} // namespace

bool ReadDisplayConfig(Display* display, DisplayConfig* config) {
    int eventBase, errorBase, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor) || major * 100 + minor < 102)
        return false;
    ErrorTrap trap(display);
    const Window root = DefaultRootWindow(display);
    DisplayConfig c;
    RootSize(display, &c.width, &c.height);
    // Xlib's figures are the server's at connection time, and this connection follows no
    // changes; callers read with a fresh one.
    c.widthMm = DisplayWidthMM(display, DefaultScreen(display));
    c.heightMm = DisplayHeightMM(display, DefaultScreen(display));

    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources) return false;
    bool ok = resources->ncrtc <= kMaxCrtcs;
    for (int i = 0; ok && i < resources->ncrtc; ++i) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (!info || info->noutput > kMaxCrtcOutputs) {
            ok = false;
        } else {
            CrtcConfig& crtc = c.crtcs[c.crtcCount++];
            crtc.crtc = resources->crtcs[i];
            crtc.mode = info->mode;
            crtc.x = info->x;
            crtc.y = info->y;
            crtc.width = int(info->width);
            crtc.height = int(info->height);
            crtc.rotation = info->rotation;
            crtc.outputCount = info->noutput;
            std::copy(info->outputs, info->outputs + info->noutput, crtc.outputs);
        }
        if (info) XRRFreeCrtcInfo(info);
    }

    // The primary output, else the first that shows anything: the order in which SDL numbers
    // its displays, so display 0's modes are this output's.
    const RROutput marked = XRRGetOutputPrimary(display, root);
    for (int pass = 0; ok && pass < 2 && c.primary < 0; ++pass) {
        for (int o = 0; o < resources->noutput && c.primary < 0; ++o) {
            const RROutput output = resources->outputs[o];
            if (pass == 0 && output != marked) continue;
            XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
            if (!info) continue;
            for (int i = 0; i < c.crtcCount; ++i) {
                if (info->crtc && c.crtcs[i].crtc == info->crtc && c.crtcs[i].mode != None) {
                    c.primary = i;
                    c.primaryOutput = output;
                }
            }
            XRRFreeOutputInfo(info);
        }
    }
    XRRFreeScreenResources(resources);
    if (!ok || trap.Failed()) return false;
    *config = c;
    return true;
}

bool FindPrimaryMode(Display* display, const DisplayConfig& config, int width, int height,
                     int hertz, OutputMode* mode) {
    if (config.primary < 0) return false;
    ErrorTrap trap(display);
    XRRScreenResources* resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources) return false;
    XRROutputInfo* output = XRRGetOutputInfo(display, resources, config.primaryOutput);
    const bool sideways = Sideways(config.crtcs[config.primary].rotation);
    bool found = false;
    for (int m = 0; output && m < output->nmode; ++m) {
        const XRRModeInfo* info = ModeInfo(resources, output->modes[m]);
        if (!info) continue;
        const int w = int(sideways ? info->height : info->width);
        const int h = int(sideways ? info->width : info->height);
        if (w != width || h != height) continue;
        const double rate = Hertz(*info);
        if (!found || std::abs(rate - hertz) < std::abs(mode->hertz - hertz)) {
            *mode = {info->id, rate};
            found = true;
        }
    }
    if (output) XRRFreeOutputInfo(output);
    XRRFreeScreenResources(resources);
    return found && !trap.Failed();
}

bool SwitchPrimaryMode(Display* display, const DisplayConfig& saved, unsigned long mode) {
    if (saved.primary < 0) return false;
    ErrorTrap trap(display);
    const Window root = DefaultRootWindow(display);
    ServerGrab grab(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources) return false;
    CrtcConfig state = saved.crtcs[saved.primary];
    const XRRModeInfo* info = ModeInfo(resources, mode);
    bool ok = info != nullptr;
    if (ok) {
        const bool sideways = Sideways(state.rotation);
        const int right = state.x + int(sideways ? info->height : info->width);
        const int bottom = state.y + int(sideways ? info->width : info->height);
        int width, height;
        RootSize(display, &width, &height);
        if (right > width || bottom > height) {
            const int newWidth = std::max(width, right), newHeight = std::max(height, bottom);
            // The same pixels per millimetre as before.
            XRRSetScreenSize(display, root, newWidth, newHeight,
                             saved.width ? saved.widthMm * newWidth / saved.width : 0,
                             saved.height ? saved.heightMm * newHeight / saved.height : 0);
        }
        state.mode = mode;
        ok = SetCrtc(display, resources, state);
    }
    XRRFreeScreenResources(resources);
    return ok && !trap.Failed();
}

bool RestoreDisplayConfig(Display* display, const DisplayConfig& saved) {
    ErrorTrap trap(display);
    const Window root = DefaultRootWindow(display);
    ServerGrab grab(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources) return false;
    bool ok = true;
    bool differs[kMaxCrtcs] = {};
    // A CRTC that would not fit the saved screen goes dark first, so the screen can take its
    // size; the others change straight from what they show to what they showed.
    for (int i = 0; i < saved.crtcCount; ++i) {
        const CrtcConfig& state = saved.crtcs[i];
        XRRCrtcInfo* now = XRRGetCrtcInfo(display, resources, state.crtc);
        if (!now) {
            ok = false;
            continue;
        }
        differs[i] = !SameState(*now, state);
        const bool fits = now->mode == None || (now->x + int(now->width) <= saved.width &&
                                                now->y + int(now->height) <= saved.height);
        if (differs[i] && !fits) ok = SetCrtc(display, resources, CrtcConfig{state.crtc}) && ok;
        XRRFreeCrtcInfo(now);
    }
    int width, height;
    RootSize(display, &width, &height);
    if (width != saved.width || height != saved.height)
        XRRSetScreenSize(display, root, saved.width, saved.height, saved.widthMm, saved.heightMm);
    for (int i = 0; i < saved.crtcCount; ++i)
        if (differs[i]) ok = SetCrtc(display, resources, saved.crtcs[i]) && ok;
    XRRFreeScreenResources(resources);
    return ok && !trap.Failed();
}
