#pragma once

// What the start-up and dialog benches watch in the real program, through the user harness:
// its windows as the window manager lists them, a few screen pixels, its CPU time.

#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace probe {

inline const std::string kTitle = "Gravity Demo by Marvolen";

// Centres of the dialog's controls in its client area: the panel's client area starts at
// (10 + 2, 266 + 16), inside the group box's frame and below its caption.
constexpr int kPanelX = 12, kPanelY = 282;
constexpr int kWindowedX = kPanelX + 320 + 96 / 2, kWindowedY = kPanelY + 48 + 24 / 2;
constexpr int kLaunchX = kPanelX + 112 + 128 / 2, kLaunchY = kPanelY + 86 + 24 / 2;

inline double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The managed client windows, in one round trip (_NET_CLIENT_LIST of the window manager).
inline std::vector<user::WindowId> ClientList() {
    Display* display = user::Connection();
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    std::vector<user::WindowId> windows;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_CLIENT_LIST", False), 0, 1024, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const long* ids = reinterpret_cast<const long*>(data);
        windows.assign(ids, ids + count);
    }
    if (data) XFree(data);
    return windows;
}

// The program's window of the wanted kind (the dialog is less than 720 pixels high, the 3D
// view at least that), or 0. `seen` keeps windows already known not to match.
inline user::WindowId FindProgramWindow(bool dialog, std::vector<user::WindowId>& seen) {
    for (user::WindowId w : ClientList()) {
        if (std::find(seen.begin(), seen.end(), w) != seen.end()) continue;
        if (user::WindowTitle(w).find(kTitle) == std::string::npos) continue;
        const bool isDialog = user::ClientRect(w).height < 720;
        if (isDialog == dialog) return w;
        seen.push_back(w);
    }
    return 0;
}

inline bool Near(user::Rgba a, user::Rgba b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// A few strongly coloured logo pixels, at their places in the dialog's client area, to tell
// the painted logo from an empty or black canvas.
struct LogoProbe {
    struct Sample {
        int x, y;
        user::Rgba color;
    };
    std::vector<Sample> samples;
};

inline LogoProbe MakeLogoProbe(const std::string& path, int samples = 4) {
    LogoProbe probe;
    const user::Image logo = user::LoadPng(path);
    if (logo.width <= 0) return probe;
    const int left = 512 / 2 - logo.width / 2;
    // The canvas's right edge lies under the window's frame: keep to its left 480 pixels.
    const int usable = std::min(logo.width, 480 - left);
    for (int band = 0; band < samples; ++band) {
        int best = -1, bestX = 0, bestY = 0;
        for (int y = 0; y < logo.height; ++y)
            for (int x = band * usable / samples; x < (band + 1) * usable / samples; ++x) {
                const user::Rgba p = logo.Pixel(x, y);
                const int saturation = std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
                if (p.a == 255 && saturation > best) best = saturation, bestX = x, bestY = y;
            }
        if (best > 64) probe.samples.push_back({left + bestX, bestY, logo.Pixel(bestX, bestY)});
    }
    return probe;
}

// One screen pixel in one round trip; black when it lies off the screen.
inline user::Rgba ScreenPixel(int x, int y) {
    Display* display = user::Connection();
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return {};
    const unsigned long pixel = XGetPixel(image, 0, 0);
    auto channel = [&](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1))
            mask >>= 1, ++shift;
        return uint8_t(mask ? ((pixel >> shift) & mask) * 255 / mask : 0);
    };
    const user::Rgba p{channel(image->red_mask), channel(image->green_mask),
                       channel(image->blue_mask), 255};
    XDestroyImage(image);
    return p;
}

// Where the window's client area starts on the screen, in one round trip: the window manager
// may still move it while the program starts.
inline void ClientOrigin(user::WindowId window, int& x, int& y) {
    Display* display = user::Connection();
    Window child;
    x = y = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
}

inline bool ShowsLogo(user::WindowId dialog, const LogoProbe& probe) {
    int x, y;
    ClientOrigin(dialog, x, y);
    for (const LogoProbe::Sample& s : probe.samples)
        if (!Near(ScreenPixel(x + s.x, y + s.y), s.color, 24)) return false;
    return !probe.samples.empty();
}

// The star's yellow in the middle of the 3D view of that size.
inline bool ShowsStar(user::WindowId view, int width, int height) {
    int x, y;
    ClientOrigin(view, x, y);
    const user::Rgba p = ScreenPixel(x + width / 2, y + height / 2);
    return p.r > 200 && p.g > 200 && p.b < 80;
}

// Polls until the condition holds, as fast as the X round trips allow. Returns the time it
// held, or a negative value on timeout; *resolution gets the length of the last poll, the time
// within which the event happened.
template <typename Condition>
double PollUntil(Condition condition, double timeoutSeconds, double* resolution) {
    const double end = Now() + timeoutSeconds;
    double before = Now();
    for (;;) {
        const bool held = condition();
        const double after = Now();
        if (held) {
            if (resolution) *resolution = after - before;
            return after;
        }
        if (after > end) return -1;
        before = after;
    }
}

// User plus system CPU seconds of the process and all its threads so far.
inline double ProcessCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name, in parentheses, may hold spaces; the fields after it do not.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stoul(field);
        if (i == 15) {
            stime = std::stoul(field);
            break;
        }
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Presses "Windowed", then "Launch Demo"; returns the moment the button is let go, which is
// when the dialog acts on it.
inline double LaunchWindowed(user::WindowId dialog) {
    const user::Rect r = user::ClientRect(dialog);
    user::Click(r.x + kWindowedX, r.y + kWindowedY);
    user::MoveMouse(r.x + kLaunchX, r.y + kLaunchY);
    Sleep(0.03);
    user::ButtonEvent(1, true);
    Sleep(0.03);
    const double release = Now();
    user::ButtonEvent(1, false);
    return release;
}

} // namespace probe
