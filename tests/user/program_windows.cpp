/*
 * Finds the program's windows on the X server and drives them as a person would, with simulated
 * clicks and keys. The dialog and the view share one title, so client height tells them apart.
 * Readiness is judged from pixels on the screen: the dialog by its logo or painted canvas, the
 * view by the yellow at its centre. The waiting functions poll these checks until they hold, the
 * time runs out or the program ends. Popup lists are recognised by comparing the top-level windows
 * before and after the action that opens them.
 */
#include "program_windows.h"

#include "gui.h"
#include "resolution_list.h"
#include "settings_dialog.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace user {

const std::string kTitle = kAppTitle;
const std::string kLogoPath = GD_SOURCE_DIR "/logo/logo.png";

namespace {

// These rectangles are relative to the panel's content; ControlCentre adds the panel's position,
// frame and caption. Cancel leaves the switch, so the function returns on every path.
DialogControlRect ControlRect(Control control) {
    switch (control) {
    case Control::Combo:
        return kComboRect;
    case Control::Fullscreen:
        return kFullscreenRect;
    case Control::Windowed:
        return kWindowedRect;
    case Control::Launch:
        return kLaunchRect;
    case Control::Cancel:
        break;
    }
    return kCancelRect;
}

// Grabs one screen pixel per sample and stops at the first mismatch. With no samples it would be
// true at once, so WaitDialog uses CanvasPainted in that case.
bool ShowsLogo(WindowId dialog, const std::vector<LogoSample>& samples) {
    const Rect r = ClientRect(dialog);
    for (const LogoSample& s : samples)
        if (!NearColor(Screenshot(Rect{r.x + s.at.x, r.y + s.at.y, 1, 1}).Pixel(0, 0), s.color))
            return false;
    return true;
}

// FLTK's window background is a light grey; a painted canvas is anything else.
bool CanvasPainted(WindowId dialog) {
    const Rect r = ClientRect(dialog);
    const Rgba p = Screenshot(Rect{r.x + 1, r.y + 1, 1, 1}).Pixel(0, 0);
    // Equal channels above 150 count as unpainted: (192, 192, 192) does, while black or a tinted
    // pixel counts as painted.
    return !(p.r == p.g && p.g == p.b && p.r > 150);
}

// Top-level windows that bypass the window manager and are not tiny helper windows.
std::vector<WindowId> PopupWindows() {
    ::Display* display = Connection();
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    std::vector<WindowId> popups;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return popups;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, children[i], &a) && a.override_redirect &&
            a.map_state == IsViewable && a.width > 50 && a.height > 10)
            popups.push_back(children[i]);
    }
    // Xlib allocates the list and the caller frees it; it is null when the root has no children.
    if (children) XFree(children);
    return popups;
}

// Looks the id up among the popups that are viewable now, so an unmapped list and a destroyed one
// both count as gone.
bool Shown(WindowId window) {
    const std::vector<WindowId> now = PopupWindows();
    return std::find(now.begin(), now.end(), window) != now.end();
}

} // namespace

// Picks the most saturated opaque pixel from each of four vertical bands, in dialog coordinates
// with the logo centred at the top edge. An empty path or an image without width gives no samples.
std::vector<LogoSample> LogoSamples(const std::string& path) {
    std::vector<LogoSample> samples;
    const Image logo = path.empty() ? Image{} : LoadPng(path);
    if (logo.width <= 0) return samples;
    const int left = kDialogWidth / 2 - logo.width / 2;
    // The canvas's right edge lies under the window manager's frame: keep to its left part.
    const int usable = std::min(logo.width, kDialogWidth - 32 - left);
    const int bands = 4;
    // Integer band limits meet without gaps. For example, a 600 wide logo in a 640 wide dialog has
    // left 20 and usable 588, so the bands start at 0, 147, 294 and 441.
    for (int band = 0; band < bands; ++band) {
        int best = -1;
        LogoSample sample;
        for (int y = 0; y < logo.height; ++y) {
            for (int x = band * usable / bands; x < (band + 1) * usable / bands; ++x) {
                const Rgba p = logo.Pixel(x, y);
                const int saturation = std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
                if (p.a == 255 && saturation > best) {
                    best = saturation;
                    sample = {{left + x, y}, p};
                }
            }
        }
        // A band with only greyish or translucent pixels gives no sample, since its colour would
        // say little about whether the logo is there.
        if (best > 64) samples.push_back(sample);
    }
    return samples;
}

// Alpha is ignored and the tolerance is inclusive per channel: 200 matches 224 but not 225.
bool NearColor(Rgba a, Rgba b) {
    const int tolerance = 24;
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

Point ControlCentre(Control control) {
    const DialogControlRect r = ControlRect(control);
    return {kPanelLeft + kPanelFrameWidth + r.x + r.width / 2,
            kPanelTop + kPanelCaptionHeight + r.y + r.height / 2};
}

void ClickControl(WindowId dialog, Control control) {
    const Rect r = ClientRect(dialog);
    const Point p = ControlCentre(control);
    Click(r.x + p.x, r.y + p.y);
}

bool IsDialog(WindowId window) {
    return ClientRect(window).height < kMinResolutionHeight;
}

WindowId FindDialog() {
    for (WindowId w : FindWindows(kTitle))
        if (IsDialog(w)) return w;
    return 0;
}

WindowId FindView() {
    for (WindowId w : FindWindows(kTitle))
        if (!IsDialog(w)) return w;
    return 0;
}

// Unlike FindView, this tells several running instances apart, by the process id each window
// carries.
WindowId ViewOf(pid_t pid) {
    ::Display* display = Connection();
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    for (WindowId window : FindWindows(kTitle)) {
        if (IsDialog(window)) continue;
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        bool ours = false;
        // Xlib hands over format 32 items as longs, whatever their size in memory, hence the cast
        // to unsigned long. A window without the property yields no items and is passed over.
        if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data && items == 1)
            ours = pid_t(*reinterpret_cast<unsigned long*>(data)) == pid;
        if (data) XFree(data);
        if (ours) return window;
    }
    return 0;
}

// An empty result means that every icon matches its file and the sizes are the expected ones.
std::string IconDifferences(WindowId window) {
    std::string found;
    std::vector<int> sizes;
    for (const Image& icon : WindowIcons(window)) {
        sizes.push_back(icon.width);
        const std::string size = std::to_string(icon.width);
        const Image file = LoadPng(GD_SOURCE_DIR "/icon/icon-" + size + ".png");
        if (file.width != icon.width || file.height != icon.height) {
            found += "no " + size + "x" + std::to_string(icon.height) + " icon file; ";
            continue;
        }
        int differing = 0;
        for (int y = 0; y < icon.height; ++y) {
            for (int x = 0; x < icon.width; ++x) {
                const Rgba a = icon.Pixel(x, y), b = file.Pixel(x, y);
                // A fully transparent pixel's colour is not shown.
                differing +=
                    !(a.a == b.a && (a.a == 0 || (a.r == b.r && a.g == b.g && a.b == b.b)));
            }
        }
        if (differing) found += std::to_string(differing) + " pixels differ at " + size + "; ";
    }
    const std::vector<int> expected = {16, 24, 32, 48, 64, 128};
    // The vectors are compared element by element, so a different order or a repeated size is
    // reported too.
    if (sizes != expected) {
        found += "sizes";
        for (int s : sizes)
            found += " " + std::to_string(s);
        found += " instead of";
        for (int s : expected)
            found += " " + std::to_string(s);
    }
    return found;
}

bool IsYellow(Rgba p) {
    return p.r > 200 && p.g > 200 && p.b < 80;
}

bool ShowsStar(WindowId view) {
    const Rect r = ClientRect(view);
    return IsYellow(Screenshot(Rect{r.x + r.width / 2, r.y + r.height / 2, 1, 1}).Pixel(0, 0));
}

WindowId WaitDialog(Program& program, double seconds, const std::string& logo) {
    const std::vector<LogoSample> samples = LogoSamples(logo);
    WindowId dialog = 0;
    WaitFor(
        [&] {
            // A program that has ended stops the wait early; the check after the wait then turns
            // this into 0.
            if (!Running(program)) return true;
            dialog = FindDialog();
            if (!dialog) return false;
            return samples.empty() ? CanvasPainted(dialog) : ShowsLogo(dialog, samples);
        },
        seconds);
    if (!dialog || !Running(program)) return 0;
    Activate(dialog);
    return dialog;
}

WindowId WaitView(Program& program, double seconds) {
    WindowId view = 0;
    WaitFor(
        [&] {
            if (!Running(program)) return true;
            view = FindView();
            return view && ShowsStar(view);
        },
        seconds);
    return Running(program) ? view : 0;
}

// Windowed must be chosen before Launch, which acts on the current choice. The time limit applies
// to each of the two waits separately.
WindowId OpenWindowedView(Program& program, double seconds) {
    const WindowId dialog = WaitDialog(program, seconds);
    if (!dialog) return 0;
    ClickControl(dialog, Control::Windowed);
    ClickControl(dialog, Control::Launch);
    const WindowId view = WaitView(program, seconds);
    if (view) Activate(view);
    return view;
}

std::ostream& operator<<(std::ostream& out, const Size& size) {
    return out << size.width << "x" << size.height;
}

namespace {

// The popup that was not among those before, once one shows.
std::function<bool()> NewPopup(WindowId* list) {
    // The existing popups are captured when this is called, so call it before the click or key
    // that opens the list. The pointer must outlive the returned function.
    return [before = PopupWindows(), list] {
        for (WindowId w : PopupWindows())
            if (std::find(before.begin(), before.end(), w) == before.end()) *list = w;
        return *list != 0;
    };
}

} // namespace

WindowId OpenResolutionList(WindowId dialog) {
    WindowId list = 0;
    const auto opened = NewPopup(&list);
    // Each wait twice the last: on a loaded machine the list can be slow to show, and a click
    // while it is on its way closes it again.
    for (int click = 0; click < 3 && !list; ++click) {
        ClickControl(dialog, Control::Combo);
        // The waits are 3, 6 and 12 seconds, 21 in all before giving up.
        WaitFor(opened, 3 << click);
    }
    return list;
}

// Sends the key without clicking first, so the combo must already have the keyboard focus.
WindowId OpenFocusedResolutionList() {
    WindowId list = 0;
    const auto opened = NewPopup(&list);
    PressKey(XK_space);
    WaitFor(opened, 5);
    return list;
}

// Steps count from the item selected when the list opens: -2 presses Up twice, 0 only confirms.
// True means the list closed in time.
bool MoveInResolutionList(WindowId dialog, int steps, double seconds) {
    const WindowId list = OpenResolutionList(dialog);
    if (!list) return false;
    for (int i = 0; i < std::abs(steps); ++i)
        PressKey(steps > 0 ? XK_Down : XK_Up);
    PressKey(XK_Return);
    return WaitFor([&] { return !Shown(list); }, seconds);
}

// On success mouse button 1 is still down and the caller has to release it; if no list shows, it
// is released here.
WindowId HoldResolutionListOpen(WindowId dialog) {
    WindowId list = 0;
    const auto opened = NewPopup(&list);
    const Rect client = ClientRect(dialog);
    const Point combo = ControlCentre(Control::Combo);
    MoveMouse(client.x + combo.x, client.y + combo.y);
    ButtonEvent(1, true);
    if (!WaitFor(opened, 5)) {
        ButtonEvent(1, false);
        return 0;
    }
    // Into the list, as a drag through its items goes.
    const Rect shown = ClientRect(list);
    MoveMouse(shown.x + shown.width / 2, shown.y + shown.height / 2);
    return list;
}

} // namespace user
