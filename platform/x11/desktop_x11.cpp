#include "desktop_x11.h"

#include "x11_property.h"
#include "x11_randr.h"
#include "x_error_trap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

// The longest a manager is waited for.
constexpr auto kManagerWait = std::chrono::seconds(1);

Atom XAtom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

// A manager names a window of its own on the root, which names itself again; a name left by a
// manager that has ended points nowhere.
bool ManagerRunning(Display* display, Window root) {
    Atom check = XAtom(display, "_NET_SUPPORTING_WM_CHECK");
    long named = 0, self = 0;
    unsigned long got = 0;
    return ReadPropertyItems(display, root, check, XA_WINDOW, &named, 1, &got) && got == 1 &&
           ReadPropertyItems(display, Window(named), check, XA_WINDOW, &self, 1, &got) &&
           got == 1 && self == named;
}

bool Empty(const DesktopRect& r) {
    return r.width <= 0 || r.height <= 0;
}

DesktopRect Intersect(const DesktopRect& a, const DesktopRect& b) {
    int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    int right = std::min(a.x + a.width, b.x + b.width);
    int bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

DesktopRect ScreenRect(Display* display, int screen) {
    return {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

DesktopRect PrimaryMonitor(Display* display, int screen) {
    if (!HasRandr(display, kMonitorsMinor)) return ScreenRect(display, screen);
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, RootWindow(display, screen), True, &count);
    if (!monitors) return ScreenRect(display, screen);
    // With no primary set, the server lists the one it treats as such first.
    XRRMonitorInfo* chosen = count > 0 ? &monitors[0] : nullptr;
    for (int i = 0; i < count; ++i)
        if (monitors[i].primary) chosen = &monitors[i];
    DesktopRect rect = chosen ? DesktopRect{chosen->x, chosen->y, chosen->width, chosen->height}
                              : ScreenRect(display, screen);
    XRRFreeMonitors(monitors);
    return rect;
}

// The rectangle a window's position on the screen covers; empty when it is not shown.
DesktopRect ShownRect(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return {};
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

// The windows that may reserve a strut: the manager's clients, and what lies up to three
// levels below the root, where managers keep panels of their own inside frames like a client's
// (icewm: frame, container, task bar). A client's own subwindows reserve nothing.
std::vector<Window> StrutCandidates(Display* display, Window root) {
    std::vector<Window> clients;
    long list[1024];
    unsigned long got = 0;
    if (ReadPropertyItems(display, root, XAtom(display, "_NET_CLIENT_LIST"), XA_WINDOW, list, 1024,
                          &got))
        clients.assign(list, list + got);
    std::sort(clients.begin(), clients.end());
    std::vector<Window> windows = clients;
    auto walk = [&](auto& self, Window parent, int depth) -> void {
        Window rootReturn, parentReturn, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, parent, &rootReturn, &parentReturn, &children, &count)) return;
        std::vector<Window> below(children, children + count);
        if (children) XFree(children);
        for (Window child : below) {
            if (std::binary_search(clients.begin(), clients.end(), child)) continue;
            windows.push_back(child);
            if (depth < 3) self(self, child, depth + 1);
        }
    };
    walk(walk, root, 1);
    return windows;
}

// Cuts the window's struts from the area where they fall on the monitor. A strut is a band
// along an edge of the whole screen; _NET_WM_STRUT_PARTIAL says which stretch of that edge it
// covers, the older _NET_WM_STRUT covers all of it.
void CutStruts(Display* display, Window window, const DesktopRect& screen,
               const DesktopRect& monitor, DesktopRect& area) {
    // Most windows have neither; one request tells.
    int count = 0;
    Atom* names = XListProperties(display, window, &count);
    Atom strutAtoms[2] = {XAtom(display, "_NET_WM_STRUT_PARTIAL"), XAtom(display, "_NET_WM_STRUT")};
    bool any = names && std::find_first_of(names, names + count, strutAtoms, strutAtoms + 2) !=
                            names + count;
    if (names) XFree(names);
    if (!any) return;

    long s[12];
    unsigned long got = 0;
    bool partial = ReadPropertyItems(display, window, XAtom(display, "_NET_WM_STRUT_PARTIAL"),
                                     XA_CARDINAL, s, 12, &got) &&
                   got == 12;
    if (!partial) {
        if (!ReadPropertyItems(display, window, XAtom(display, "_NET_WM_STRUT"), XA_CARDINAL, s, 4,
                               &got) ||
            got != 4)
            return;
        const long full[8] = {0, screen.height - 1, 0, screen.height - 1,
                              0, screen.width - 1,  0, screen.width - 1};
        std::copy_n(full, 8, s + 4);
    }
    if (s[0] <= 0 && s[1] <= 0 && s[2] <= 0 && s[3] <= 0) return;
    if (Empty(Intersect(ShownRect(display, window), monitor))) return;

    const int w = screen.width, h = screen.height;
    const DesktopRect bands[4] = {
        {0, int(s[4]), int(s[0]), int(s[5] - s[4] + 1)},                // left
        {w - int(s[1]), int(s[6]), int(s[1]), int(s[7] - s[6] + 1)},    // right
        {int(s[8]), 0, int(s[9] - s[8] + 1), int(s[2])},                // top
        {int(s[10]), h - int(s[3]), int(s[11] - s[10] + 1), int(s[3])}, // bottom
    };
    for (int edge = 0; edge < 4; ++edge) {
        if (s[edge] <= 0) continue;
        DesktopRect cut = Intersect(bands[edge], monitor);
        if (Empty(cut)) continue;
        int right = area.x + area.width, bottom = area.y + area.height;
        switch (edge) {
        case 0:
            area.x = std::max(area.x, cut.x + cut.width);
            break;
        case 1:
            right = std::min(right, cut.x);
            break;
        case 2:
            area.y = std::max(area.y, cut.y + cut.height);
            break;
        case 3:
            bottom = std::min(bottom, cut.y);
            break;
        }
        area.width = right - area.x;
        area.height = bottom - area.y;
    }
}

// True when a window manager runs that names the feature among those it supports.
bool ManagerSupports(Display* display, int screen, const char* feature) {
    XErrorTrap quiet(display); // windows come and go while we read them
    Window root = RootWindow(display, screen);
    if (!ManagerRunning(display, root)) return false;
    unsigned long got = 0;
    std::vector<long> supported(512);
    if (!ReadPropertyItems(display, root, XAtom(display, "_NET_SUPPORTED"), XA_ATOM,
                           supported.data(), supported.size(), &got))
        return false;
    long wanted = long(XAtom(display, feature));
    return std::find(supported.begin(), supported.begin() + long(got), wanted) !=
           supported.begin() + long(got);
}

} // namespace

bool X11WindowManagerRunning(void* xDisplay) {
    Display* display = static_cast<Display*>(xDisplay);
    return ManagerRunning(display, DefaultRootWindow(display));
}

bool X11FocusElsewhere(void* xDisplay, unsigned long window) {
    Display* display = static_cast<Display*>(xDisplay);
    const Window root = DefaultRootWindow(display);
    XErrorTrap trap(display);
    auto within = [&](Window inner, Window outer) {
        for (Window at = inner; at != None && at != root;) {
            if (at == outer) return true;
            Window rootReturn, parent = None, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, at, &rootReturn, &parent, &children, &count)) return false;
            if (children) XFree(children);
            at = parent;
        }
        return false;
    };
    // The manager's word where it gives one: while it takes the windows over (a restart) the
    // focus passes through windows of its own, and the window it names active stays ours.
    long active = 0;
    unsigned long got = 0;
    Window focus = None;
    if (ReadPropertyItems(display, root, XAtom(display, "_NET_ACTIVE_WINDOW"), XA_WINDOW, &active,
                          1, &got) &&
        got == 1) {
        focus = Window(active);
    } else {
        int revert;
        XGetInputFocus(display, &focus, &revert);
    }
    if (focus == None || focus == PointerRoot || focus == root) return false;
    // A window that went meanwhile tells nothing.
    const bool elsewhere = !within(focus, Window(window)) && !within(Window(window), focus);
    return elsewhere && !trap.Failed();
}

// On one monitor _NET_WORKAREA alone would do, but a manager reports one rectangle for the
// whole screen: with two monitors it is their bounding box, and a panel on one monitor shows in
// it only where it reaches the screen's edge along its full length (icewm reports 0,0
// 3200x1080 with its task bar on the primary). So the primary monitor is cut to
// _NET_WORKAREA and then by every strut that lies on it.
DesktopRect X11PrimaryWorkArea(void* xDisplay, int screen) {
    Display* display = static_cast<Display*>(xDisplay);
    XErrorTrap quiet(display); // windows come and go while we read them
    const DesktopRect screenRect = ScreenRect(display, screen);
    const DesktopRect monitor = PrimaryMonitor(display, screen);
    Window root = RootWindow(display, screen);
    if (!ManagerRunning(display, root)) return monitor;
    DesktopRect area = monitor;

    long desktop = 0, workAreas[4 * 64];
    unsigned long got = 0;
    if (!ReadPropertyItems(display, root, XAtom(display, "_NET_CURRENT_DESKTOP"), XA_CARDINAL,
                           &desktop, 1, &got) ||
        got != 1)
        desktop = 0;
    if (ReadPropertyItems(display, root, XAtom(display, "_NET_WORKAREA"), XA_CARDINAL, workAreas,
                          4 * 64, &got) &&
        got >= 4) {
        const long* w =
            workAreas + 4 * (desktop >= 0 && (desktop + 1) * 4 <= long(got) ? desktop : 0);
        area = Intersect(area, {int(w[0]), int(w[1]), int(w[2]), int(w[3])});
    }
    for (Window window : StrutCandidates(display, root))
        CutStruts(display, window, screenRect, monitor, area);
    return Empty(area) ? monitor : area;
}

bool WaitFrameExtents(void* xDisplay, int screen, unsigned long window, void (*pause)(),
                      FrameExtents* frame) {
    Display* display = static_cast<Display*>(xDisplay);
    if (!ManagerSupports(display, screen, "_NET_FRAME_EXTENTS")) return false;
    const auto deadline = std::chrono::steady_clock::now() + kManagerWait;
    for (;;) {
        long e[4];
        unsigned long got = 0;
        if (ReadPropertyItems(display, window, XAtom(display, "_NET_FRAME_EXTENTS"), XA_CARDINAL, e,
                              4, &got) &&
            got == 4) {
            *frame = {int(e[0]), int(e[1]), int(e[2]), int(e[3])};
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pause();
    }
}

bool RequestFrameExtents(void* xDisplay, int screen, unsigned long window, void (*pause)(),
                         FrameExtents* frame) {
    Display* display = static_cast<Display*>(xDisplay);
    if (!ManagerSupports(display, screen, "_NET_REQUEST_FRAME_EXTENTS")) return false;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XAtom(display, "_NET_REQUEST_FRAME_EXTENTS");
    request.xclient.format = 32;
    XSendEvent(display, RootWindow(display, screen), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
    return WaitFrameExtents(display, screen, window, pause, frame);
}

void CentreFrameOn(void* xDisplay, int screen, unsigned long window, const DesktopRect& area,
                   void (*pause)()) {
    Display* display = static_cast<Display*>(xDisplay);
    FrameExtents e;
    XWindowAttributes attributes;
    if (!RequestFrameExtents(display, screen, window, pause, &e) ||
        !XGetWindowAttributes(display, window, &attributes))
        return;
    const DesktopPoint frame =
        CentreOn(area, attributes.width + e.left + e.right, attributes.height + e.top + e.bottom);
    XMoveWindow(display, window, frame.x, frame.y);
    XFlush(display);
}

void SetFixedWindowHints(void* xDisplay, unsigned long window) {
    Display* display = static_cast<Display*>(xDisplay);
    // The Motif hints' bits (Xm/MwmUtil.h). Without the "all" bit each field lists what is
    // allowed, so leaving out minimise, maximise and resize removes them.
    enum : long { kFunctionsField = 1, kDecorationsField = 2 };
    enum : long { kFunctionMove = 4, kFunctionClose = 32 };
    enum : long { kDecorBorder = 2, kDecorTitle = 8 };
    long hints[5] = {kFunctionsField | kDecorationsField, kFunctionMove | kFunctionClose,
                     kDecorBorder | kDecorTitle, 0, 0};
    Atom motif = XAtom(display, "_MOTIF_WM_HINTS");
    XChangeProperty(display, window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
}

void SetWindowClass(void* xDisplay, unsigned long window, const char* name) {
    Display* display = static_cast<Display*>(xDisplay);
    std::string instance = name, windowClass = name;
    XClassHint hint = {instance.data(), windowClass.data()};
    XSetClassHint(display, window, &hint);
}

void MarkX11Fullscreen(void* xDisplay, unsigned long window) {
    Display* display = static_cast<Display*>(xDisplay);
    Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&fullscreen), 1);
}

void RefitX11Fullscreen(void* xDisplay, unsigned long window) {
    Display* display = static_cast<Display*>(xDisplay);
    enum : long { kRemove = 0, kAdd = 1, kFromApplication = 1 };
    for (long action : {kRemove, kAdd}) {
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = window;
        request.xclient.message_type = XAtom(display, "_NET_WM_STATE");
        request.xclient.format = 32;
        request.xclient.data.l[0] = action;
        request.xclient.data.l[1] = long(XAtom(display, "_NET_WM_STATE_FULLSCREEN"));
        request.xclient.data.l[3] = kFromApplication;
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &request);
    }
    XFlush(display);
}
