#include "display_config.h"

#include "x11_property.h"
#include "x11_randr.h"
#include "x_error_trap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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

// ---- the record of switches on the root window ----

constexpr char kRecordName[] = "_GRAVITY_DEMO_MODE_SWITCHES";
// On a switcher's window: the token of the switch that window stands for.
constexpr char kSwitcherName[] = "_GRAVITY_DEMO_MODE_SWITCHER";

using Switch = ModeSwitch;
using Switches = ModeSwitches;

Atom RecordAtom(Display* display) {
    return XInternAtom(display, kRecordName, False);
}

// A record of another type or format reads as no switches (mode_switch_record.h).
Switches ReadSwitches(Display* display) {
    long items[kMaxModeSwitchItems];
    unsigned long count = 0;
    ReadPropertyItems(display, DefaultRootWindow(display), RecordAtom(display), XA_INTEGER, items,
                      kMaxModeSwitchItems, &count);
    return ParseModeSwitches(items, count);
}

void WriteSwitches(Display* display, const Switches& switches) {
    long items[kMaxModeSwitchItems];
    const int count = FormatModeSwitches(switches, items);
    if (count == 0) {
        XDeleteProperty(display, DefaultRootWindow(display), RecordAtom(display));
        return;
    }
    XChangeProperty(display, DefaultRootWindow(display), RecordAtom(display), XA_INTEGER, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(items), count);
}

// Alive while its window exists and carries its token; the root is nobody's switch window.
bool Alive(Display* display, XErrorTrap& trap, const Switch& s) {
    if (Window(s.window) == DefaultRootWindow(display)) return false;
    long token = 0;
    unsigned long count = 0;
    trap.Succeeds([&] {
        return ReadPropertyItems(display, Window(s.window),
                                 XInternAtom(display, kSwitcherName, False), XA_INTEGER, &token, 1,
                                 &count);
    });
    return (token & 0xffffffffL) == s.token;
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

// The CRTC's configuration now; null when it is gone.
XRRCrtcInfo* CrtcInfo(Display* display, XErrorTrap& trap, XRRScreenResources* resources,
                      long crtc) {
    XRRCrtcInfo* info = nullptr;
    trap.Succeeds([&] { return (info = XRRGetCrtcInfo(display, resources, RRCrtc(crtc))); });
    return info;
}

// The screen's configuration timestamp: it changes with every set of any CRTC.
long ConfigStamp(Display* display, XErrorTrap& trap, XRRScreenResources* resources, long crtc) {
    XRRCrtcInfo* info = CrtcInfo(display, trap, resources, crtc);
    const long stamp = info ? long(info->timestamp) : 0;
    if (info) XRRFreeCrtcInfo(info);
    return stamp;
}

// Ends switch i of the record by its rules, giving the CRTC back the mode the rules name; true
// when that needed nothing or worked. The mode it found may have gone meanwhile, or its CRTC:
// then the entry goes all the same and the monitor stays as it is.
bool EndSwitch(Display* display, XErrorTrap& trap, XRRScreenResources* resources,
               Switches* switches, int i) {
    const Switch ended = switches->at[i];
    XRRCrtcInfo* now = CrtcInfo(display, trap, resources, ended.crtc);
    const long back = EndModeSwitch(switches, i, now ? long(now->mode) : 0);
    bool ok = true;
    if (back != 0) {
        const XRRModeInfo* before = ModeInfo(resources, RRMode(back));
        ok = before && trap.Succeeds([&] {
            GrowScreen(display, ended, now->x, now->y, ShownSize(*before, now->rotation));
            return SetCrtcMode(display, resources, RRCrtc(ended.crtc), *now, before->id);
        });
        NoteModeGivenBack(switches, ended, ok,
                          ok ? ConfigStamp(display, trap, resources, ended.crtc) : 0);
    }
    if (now) XRRFreeCrtcInfo(now);
    if (ended.grew)
        trap.Succeeds([&] {
            ShrinkScreen(display, resources, ended);
            return true;
        });
    return ok;
}

// Ends the switches of programs that have gone without ending theirs, but keep's. Whatever
// fails here is theirs: their entries go, and it does not fail the caller.
void EndGoneSwitches(Display* display, XErrorTrap& trap, XRRScreenResources* resources,
                     Switches* switches, long keep) {
    for (int i = 0; i < switches->count;) {
        if (switches->at[i].token != keep && !Alive(display, trap, switches->at[i]))
            EndSwitch(display, trap, resources, switches, i);
        else
            ++i;
    }
}

} // namespace
bool ReadDisplayConfig(void* xDisplay, DisplayConfig* config) {
    Display* display = static_cast<Display*>(xDisplay);
    DisplayConfig c;
    RootSize(display, &c.width, &c.height);
    // Xlib's figures are the server's at connection time, and this connection follows no
    // changes; callers read with a fresh one.
    c.widthMm = DisplayWidthMM(display, DefaultScreen(display));
    c.heightMm = DisplayHeightMM(display, DefaultScreen(display));
    if (!HasRandr(display, kCrtcsMinor)) {
        c.switchable = false;
        c.crtcCount = 1;
        c.crtcs[0].width = c.width;
        c.crtcs[0].height = c.height;
        c.primary = 0;
        *config = c;
        return true;
    }
    XErrorTrap trap(display);
    const Window root = DefaultRootWindow(display);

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

    const ListedOutput listed = ok ? FindListedOutput(display, resources) : ListedOutput{};
    for (int i = 0; i < c.crtcCount; ++i) {
        if (listed.crtc && c.crtcs[i].crtc == listed.crtc) {
            c.primary = i;
            c.primaryOutput = listed.output;
        }
    }
    XRROutputInfo* info =
        c.primary >= 0 ? XRRGetOutputInfo(display, resources, listed.output) : nullptr;
    c.modesEmulated = info && std::strncmp(info->name, "XWAYLAND", 8) == 0;
    if (info) XRRFreeOutputInfo(info);
    XRRFreeScreenResources(resources);
    if (!ok || trap.Failed()) return false;
    *config = c;
    return true;
}

bool FindPrimaryMode(void* xDisplay, const DisplayConfig& config, int width, int height, int hertz,
                     OutputMode* mode) {
    Display* display = static_cast<Display*>(xDisplay);
    if (config.primary < 0 || !config.switchable) return false;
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
        const double rate = ModeHertz(*info);
        if (!found || std::abs(rate - hertz) < std::abs(mode->hertz - hertz)) {
            *mode = {info->id, rate};
            found = true;
        }
    }
    if (output) XRRFreeOutputInfo(output);
    XRRFreeScreenResources(resources);
    return found && !trap.Failed();
}

SwitchResult SwitchPrimaryMode(void* xDisplay, const DisplayConfig& config, unsigned long mode,
                               const ModeSwitcher& switcher, ModeSwitch* ours) {
    Display* display = static_cast<Display*>(xDisplay);
    if (config.primary < 0 || !config.switchable) return SwitchResult::kOutputGone;
    XErrorTrap trap(display);
    ServerGrab grab(display);
    XRRScreenResources* resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources) return SwitchResult::kOutputGone;
    Switches switches = ReadSwitches(display);
    EndGoneSwitches(display, trap, resources, &switches, long(switcher.token));

    const RRCrtc crtc = config.crtcs[config.primary].crtc;
    XRRCrtcInfo* now = CrtcInfo(display, trap, resources, long(crtc));
    const XRRModeInfo* info = ModeInfo(resources, mode);
    Switch s = {long(switcher.token), long(switcher.window), long(crtc), long(mode)};
    SwitchResult result = SwitchResult::kSwitched;
    if (!now || now->mode == None)
        result = SwitchResult::kOutputGone;
    else if (!info)
        result = SwitchResult::kModeRefused;
    else if (switches.count >= kMaxModeSwitches)
        result = SwitchResult::kRecordFull;
    if (result == SwitchResult::kSwitched) {
        const CrtcShown shown = {long(now->mode), long(now->timestamp)};
        s.before = long(now->mode);
        int width, height;
        RootSize(display, &width, &height);
        s.screenWidth = width;
        s.screenHeight = height;
        // The millimetres of the configuration read through a fresh connection, scaled to the
        // size the screen has now.
        s.screenWidthMm = config.width ? long(config.widthMm) * width / config.width : 0;
        s.screenHeightMm = config.height ? long(config.heightMm) * height / config.height : 0;
        const bool set = now->mode != RRMode(mode) && trap.Succeeds([&] {
            s.grew = GrowScreen(display, s, now->x, now->y, ShownSize(*info, now->rotation));
            return SetCrtcMode(display, resources, crtc, *now, RRMode(mode));
        });
        if (now->mode != RRMode(mode) && !set) result = SwitchResult::kModeRefused;
        s.stamp = set ? ConfigStamp(display, trap, resources, long(crtc)) : shown.stamp;
        Switches with = switches;
        // Marked and recorded, or the mode goes back as it was.
        if (result == SwitchResult::kSwitched && AddModeSwitch(&with, s, shown) &&
            trap.Succeeds([&] {
                const long token = s.token;
                XChangeProperty(display, Window(s.window),
                                XInternAtom(display, kSwitcherName, False), XA_INTEGER, 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(&token), 1);
                WriteSwitches(display, with);
                return true;
            })) {
            switches = with;
            *ours = switches.at[switches.count - 1];
        } else {
            if (result == SwitchResult::kSwitched) result = SwitchResult::kModeRefused;
            if (set)
                trap.Succeeds(
                    [&] { return SetCrtcMode(display, resources, crtc, *now, now->mode); });
            if (s.grew)
                trap.Succeeds([&] {
                    ShrinkScreen(display, resources, s);
                    return true;
                });
        }
    }
    if (now) XRRFreeCrtcInfo(now);
    if (result != SwitchResult::kSwitched) WriteSwitches(display, switches);
    XRRFreeScreenResources(resources);
    return result;
}

bool ReadModeSwitch(void* xDisplay, ModeSwitch* ours) {
    Display* display = static_cast<Display*>(xDisplay);
    XErrorTrap trap(display);
    const Switches switches = ReadSwitches(display);
    const int i = FindModeSwitch(switches, ours->token);
    if (i < 0 || trap.Failed()) return false;
    *ours = switches.at[i];
    return true;
}

void ReadMonitorEvents(void* xDisplay, int randrEvents, const ModeSwitch& ours,
                       MonitorEvents* events) {
    Display* display = static_cast<Display*>(xDisplay);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == PropertyNotify) {
            if (event.xproperty.atom != RecordAtom(display)) continue;
            events->record = true;
            events->unrecorded = false;
        } else if (event.type == randrEvents + RRScreenChangeNotify) {
            events->monitors = true;
        } else if (event.type == randrEvents + RRNotify &&
                   reinterpret_cast<XRRNotifyEvent&>(event).subtype == RRNotify_CrtcChange) {
            events->monitors = true;
            // A CRTC turned off, or shown in our mode again, is no choice against ours: xrandr
            // turns CRTCs off and on around a screen resize.
            const auto& change = reinterpret_cast<XRRCrtcChangeNotifyEvent&>(event);
            if (long(change.crtc) == ours.crtc && change.mode != None &&
                long(change.mode) != ours.mode)
                events->unrecorded = true;
        }
    }
}

void DecideMonitorEvents(void* xDisplay, int randrEvents, const ModeSwitch& ours,
                         MonitorEvents* events) {
    if (ours.crtc == 0 || ours.mode == 0) return;
    Display* display = static_cast<Display*>(xDisplay);
    // Under the grab, with every event of a set before it queued, none can be missed; instances
    // set and record under one grab, so a set that is still unrecorded now is another client's.
    XErrorTrap trap(display);
    ServerGrab grab(display);
    XSync(display, False);
    ReadMonitorEvents(display, randrEvents, ours, events);
    if (!events->monitors) return;
    XRRScreenResources* resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources) return;
    Switches switches = ReadSwitches(display);
    bool changed = false;
    if (events->unrecorded) {
        events->claimLost = true;
        changed = LoseModeSwitchClaims(&switches, ours.crtc);
    } else if (XRRCrtcInfo* now = CrtcInfo(display, trap, resources, ours.crtc)) {
        // Nothing but our own mode was set on our CRTC: the screen's new stamp is ours too.
        changed = KeepModeSwitchStamp(&switches, ours.token, long(now->mode), long(now->timestamp));
        XRRFreeCrtcInfo(now);
    }
    if (changed) WriteSwitches(display, switches);
    XRRFreeScreenResources(resources);
}

bool UndoPrimaryMode(void* xDisplay, const ModeSwitch& ours) {
    Display* display = static_cast<Display*>(xDisplay);
    XErrorTrap trap(display);
    ServerGrab grab(display);
    XRRScreenResources* resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources) return false;
    Switches switches = ReadSwitches(display);
    int i = FindModeSwitch(switches, ours.token);
    if (i < 0 && ours.crtc != 0) {
        // Older than whatever the record holds now; a record full of others loses its newest.
        const int kept = std::min(switches.count, kMaxModeSwitches - 1);
        std::copy_backward(switches.at, switches.at + kept, switches.at + kept + 1);
        switches.at[0] = ours;
        switches.count = kept + 1;
        i = 0;
    }
    const bool ok = i < 0 || EndSwitch(display, trap, resources, &switches, i);
    EndGoneSwitches(display, trap, resources, &switches, ours.token);
    WriteSwitches(display, switches);
    XRRFreeScreenResources(resources);
    return ok && !trap.Failed();
}

void* OpenMonitorWatch(const char* displayName, int* randrEvents) {
    Display* display = XOpenDisplay(displayName);
    if (!display) return nullptr;
    if (!HasRandr(display, kCrtcsMinor, randrEvents)) {
        XCloseDisplay(display);
        return nullptr;
    }
    XRRSelectInput(display, DefaultRootWindow(display),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask);
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    XFlush(display);
    return display;
}
