#include "display_config.h"

#include "x_error_trap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>

namespace {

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

// ---- the record of switches on the root window ----

constexpr char kRecordName[] = "_GRAVITY_DEMO_MODE_SWITCHES";
constexpr long kRecordMagic = 0x47445357; // "GDSW": a record of this layout
constexpr int kMaxSwitches = 32;

// One switch, as 32-bit property items (XIDs and the token fit in 31 bits). The screen's size
// and millimetres are those it had when the switch began; grew is 1 when the switch made the
// screen larger.
struct Switch {
    long token = 0, window = 0, crtc = 0, mode = 0, before = 0;
    long screenWidth = 0, screenHeight = 0, screenWidthMm = 0, screenHeightMm = 0, grew = 0;
};
constexpr int kSwitchItems = sizeof(Switch) / sizeof(long);

// Oldest first.
struct Switches {
    int count = 0;
    Switch at[kMaxSwitches] = {};
};

Atom RecordAtom(Display* display) {
    return XInternAtom(display, kRecordName, False);
}

// A record of another layout, or none, reads as no switches.
Switches ReadSwitches(Display* display) {
    Switches switches;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), RecordAtom(display), 0,
                           1 + kMaxSwitches * kSwitchItems, False, XA_INTEGER, &type, &format,
                           &items, &after, &data) == Success &&
        data && format == 32 && items >= 1) {
        const long* values = reinterpret_cast<const long*>(data);
        const unsigned long count = (items - 1) / kSwitchItems;
        if (values[0] == kRecordMagic && count <= unsigned(kMaxSwitches)) {
            switches.count = int(count);
            std::copy(values + 1, values + 1 + count * kSwitchItems,
                      reinterpret_cast<long*>(switches.at));
        }
    }
    if (data) XFree(data);
    return switches;
}

void WriteSwitches(Display* display, const Switches& switches) {
    const Window root = DefaultRootWindow(display);
    if (switches.count == 0) {
        XDeleteProperty(display, root, RecordAtom(display));
        return;
    }
    long values[1 + kMaxSwitches * kSwitchItems];
    values[0] = kRecordMagic;
    const long* fields = reinterpret_cast<const long*>(switches.at);
    std::copy(fields, fields + switches.count * kSwitchItems, values + 1);
    XChangeProperty(display, root, RecordAtom(display), XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(values), 1 + switches.count * kSwitchItems);
}

// ---- CRTCs and the screen ----

struct Size {
    int width = 0, height = 0;
};

// The area a mode takes on a CRTC of that rotation.
Size ShownSize(const XRRModeInfo& mode, unsigned short rotation) {
    return Sideways(rotation) ? Size{int(mode.height), int(mode.width)}
                              : Size{int(mode.width), int(mode.height)};
}

// The screen at size, with the millimetres per pixel it had when the switch began.
void SetScreenSize(Display* display, const Switch& s, Size size) {
    const auto mm = [](long millimetres, long pixels, int now) {
        return pixels ? int(std::lround(double(millimetres) * now / double(pixels))) : 0;
    };
    XRRSetScreenSize(display, DefaultRootWindow(display), size.width, size.height,
                     mm(s.screenWidthMm, s.screenWidth, size.width),
                     mm(s.screenHeightMm, s.screenHeight, size.height));
}

// Makes the screen large enough for a CRTC at x, y showing size; true when it had to grow.
bool GrowScreen(Display* display, const Switch& s, int x, int y, Size size) {
    int width, height;
    RootSize(display, &width, &height);
    if (x + size.width <= width && y + size.height <= height) return false;
    SetScreenSize(display, s, {std::max(width, x + size.width), std::max(height, y + size.height)});
    return true;
}

// Back to the size it had before the switch grew it, or as near as the CRTCs lit now allow;
// never larger than it is.
void ShrinkScreen(Display* display, XRRScreenResources* resources, const Switch& s) {
    Size fit = {int(s.screenWidth), int(s.screenHeight)};
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (info && info->mode != None) {
            fit.width = std::max(fit.width, info->x + int(info->width));
            fit.height = std::max(fit.height, info->y + int(info->height));
        }
        if (info) XRRFreeCrtcInfo(info);
    }
    int width, height;
    RootSize(display, &width, &height);
    fit = {std::min(fit.width, width), std::min(fit.height, height)};
    if (fit.width != width || fit.height != height) SetScreenSize(display, s, fit);
}

// Shows mode on the CRTC as it is placed, rotated and connected now.
bool SetCrtcMode(Display* display, XRRScreenResources* resources, RRCrtc crtc,
                 const XRRCrtcInfo& now, RRMode mode) {
    return XRRSetCrtcConfig(display, resources, crtc, CurrentTime, now.x, now.y, mode, now.rotation,
                            now.outputs, now.noutput) == RRSetConfigSuccess;
}

// Ends switch i of the record. Only the latest switch of a CRTC may change it, and only back
// from its own mode. An earlier one hands what it found, and the screen it grew from, to the
// next switch there, where that began from its mode.
bool EndSwitch(Display* display, XRRScreenResources* resources, Switches* switches, int i) {
    const Switch ended = switches->at[i];
    std::copy(switches->at + i + 1, switches->at + switches->count, switches->at + i);
    --switches->count;
    for (int next = i; next < switches->count; ++next) {
        Switch& later = switches->at[next];
        if (later.crtc != ended.crtc) continue;
        if (later.before == ended.mode) later.before = ended.before;
        if (ended.grew) {
            later.screenWidth = ended.screenWidth;
            later.screenHeight = ended.screenHeight;
            later.screenWidthMm = ended.screenWidthMm;
            later.screenHeightMm = ended.screenHeightMm;
            later.grew = 1;
        }
        return true;
    }

    XRRCrtcInfo* now = XRRGetCrtcInfo(display, resources, RRCrtc(ended.crtc));
    if (!now) return false;
    bool ok = true;
    if (now->mode == RRMode(ended.mode) && ended.mode != ended.before) {
        // The mode it found may have gone meanwhile: then the monitor stays as it is.
        const XRRModeInfo* before = ModeInfo(resources, RRMode(ended.before));
        ok = before != nullptr;
        if (ok) {
            GrowScreen(display, ended, now->x, now->y, ShownSize(*before, now->rotation));
            ok = SetCrtcMode(display, resources, RRCrtc(ended.crtc), *now, before->id);
        }
    }
    XRRFreeCrtcInfo(now);
    if (ended.grew) ShrinkScreen(display, resources, ended);
    return ok;
}

// Ends the switches of programs that have gone without ending theirs, but keep's.
bool EndGoneSwitches(Display* display, XErrorTrap& trap, XRRScreenResources* resources,
                     Switches* switches, long keep) {
    bool ok = true;
    for (int i = 0; i < switches->count;) {
        const Switch& s = switches->at[i];
        if (s.token != keep && !trap.Succeeds([&] {
                XWindowAttributes attributes;
                return XGetWindowAttributes(display, Window(s.window), &attributes) != 0;
            }))
            ok = EndSwitch(display, resources, switches, i) && ok;
        else
            ++i;
    }
    return ok;
}

} // namespace

bool ReadDisplayConfig(Display* display, DisplayConfig* config) {
    int eventBase, errorBase, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor) || major * 100 + minor < 102)
        return false;
    XErrorTrap trap(display);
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
    XErrorTrap trap(display);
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

bool SwitchPrimaryMode(Display* display, const DisplayConfig& config, unsigned long mode,
                       const ModeSwitcher& switcher) {
    if (config.primary < 0) return false;
    XErrorTrap trap(display);
    ServerGrab grab(display);
    XRRScreenResources* resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources) return false;
    Switches switches = ReadSwitches(display);
    bool ok = EndGoneSwitches(display, trap, resources, &switches, long(switcher.token));

    const RRCrtc crtc = config.crtcs[config.primary].crtc;
    XRRCrtcInfo* now = XRRGetCrtcInfo(display, resources, crtc);
    const XRRModeInfo* info = ModeInfo(resources, mode);
    Switch s = {long(switcher.token), long(switcher.window), long(crtc), long(mode)};
    if (now && now->mode != None && info && switches.count < kMaxSwitches) {
        s.before = long(now->mode);
        int width, height;
        RootSize(display, &width, &height);
        s.screenWidth = width;
        s.screenHeight = height;
        // The millimetres of the configuration read through a fresh connection, scaled to the
        // size the screen has now.
        s.screenWidthMm = config.width ? long(config.widthMm) * width / config.width : 0;
        s.screenHeightMm = config.height ? long(config.heightMm) * height / config.height : 0;
        if (now->mode != RRMode(mode)) {
            s.grew = GrowScreen(display, s, now->x, now->y, ShownSize(*info, now->rotation));
            if (!SetCrtcMode(display, resources, crtc, *now, RRMode(mode))) {
                ok = false;
                if (s.grew) ShrinkScreen(display, resources, s);
            }
        }
        if (ok) switches.at[switches.count++] = s;
    } else {
        ok = false;
    }
    if (now) XRRFreeCrtcInfo(now);
    WriteSwitches(display, switches);
    XRRFreeScreenResources(resources);
    return ok && !trap.Failed();
}

bool UndoPrimaryMode(Display* display, const ModeSwitcher& switcher) {
    XErrorTrap trap(display);
    ServerGrab grab(display);
    XRRScreenResources* resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources) return false;
    Switches switches = ReadSwitches(display);
    bool ok = true;
    for (int i = 0; i < switches.count; ++i) {
        if (switches.at[i].token == long(switcher.token)) {
            ok = EndSwitch(display, resources, &switches, i);
            break;
        }
    }
    ok = EndGoneSwitches(display, trap, resources, &switches, long(switcher.token)) && ok;
    WriteSwitches(display, switches);
    XRRFreeScreenResources(resources);
    return ok && !trap.Failed();
}
