#pragma once

// What the start-up and dialog benches watch in the real program, through the user harness:
// its windows as the window manager lists them, a few screen pixels, its CPU time.

#include "harness.h"
#include "program_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace probe {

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

// The program's window of the wanted kind, or 0. `seen` keeps windows already known not to
// match.
inline user::WindowId FindProgramWindow(bool dialog, std::vector<user::WindowId>& seen) {
    for (user::WindowId w : ClientList()) {
        if (std::find(seen.begin(), seen.end(), w) != seen.end()) continue;
        if (user::WindowTitle(w).find(user::kTitle) == std::string::npos) continue;
        if (user::IsDialog(w) == dialog) return w;
        seen.push_back(w);
    }
    return 0;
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

inline bool ShowsLogo(user::WindowId dialog, const std::vector<user::LogoSample>& logo) {
    int x, y;
    ClientOrigin(dialog, x, y);
    for (const user::LogoSample& s : logo)
        if (!user::NearColor(ScreenPixel(x + s.at.x, y + s.at.y), s.color)) return false;
    return !logo.empty();
}

// The star's yellow in the middle of the 3D view of that size.
inline bool ShowsStar(user::WindowId view, int width, int height) {
    int x, y;
    ClientOrigin(view, x, y);
    return user::IsYellow(ScreenPixel(x + width / 2, y + height / 2));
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

// The threads the process runs now (the entries of /proc/PID/task); 0 when it is gone.
inline int ThreadCount(pid_t pid) {
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator task("/proc/" + std::to_string(pid) + "/task", error),
         end;
         !error && task != end; task.increment(error))
        ++count;
    return count;
}

// The process's resident memory in kB (VmRSS); 0 when it is gone.
inline long ResidentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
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
    user::ClickControl(dialog, user::Control::Windowed);
    const user::Point launch = user::ControlCentre(user::Control::Launch);
    user::MoveMouse(r.x + launch.x, r.y + launch.y);
    Sleep(0.03);
    user::ButtonEvent(1, true);
    Sleep(0.03);
    const double release = Now();
    user::ButtonEvent(1, false);
    return release;
}

} // namespace probe
