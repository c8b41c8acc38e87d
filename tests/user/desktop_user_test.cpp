// The program on the desktops people have: one monitor or two with the primary one off the
// origin, with a window manager or none (the X server's set-up is in GD_MONITORS and GD_WM).
// Fullscreen must cover the primary monitor from its corner, a window's frame must open centred
// on that monitor's work area, and every way the program ends must give every monitor back its
// mode, place and rate, with no X error on the way and the server answering other clients all
// the while.

#include "harness.h"
#include "monitors.h"
#include "program_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <vector>

// After gtest: Xlib defines None and Bool.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

namespace {

// Another client gets its answers from the server: it is not grabbed and not hung.
bool ServerAnswers() {
    user::Program query = user::Launch({"/usr/bin/xrandr", "--current"});
    int status = -1;
    return user::WaitExit(query, 5, &status) && status == 0;
}

// ---- the program's windows ----

// The list's last item: its smallest resolution, another mode than the desktop's. The list
// stops at its end.
constexpr int kToTheLastItem = 40;

bool StarAt(int x, int y) {
    return user::IsYellow(user::Screenshot(user::Rect{x, y, 1, 1}).Pixel(0, 0));
}

const char* const kNeedsXorg = "needs Xorg with the dummy driver's modes (GD_XSERVER)";

// A fullscreen view at the list's smallest resolution, once it shows its first frame. The
// monitors' layout before it switched goes to *before; failures are reported as test failures.
struct Fullscreen {
    user::Program program;
    std::string before;
    user::Monitor primary; // as it was
    user::WindowId view = 0;
};

void OpenFullscreen(Fullscreen* f) {
    f->before = user::MonitorLayout();
    f->primary = user::PrimaryMonitor();
    ASSERT_GT(f->primary.area.width, 0) << f->before;
    f->program = user::Launch({GD_PROGRAM});
    user::WindowId dialog = user::WaitDialog(f->program);
    ASSERT_NE(dialog, 0u) << user::Describe(f->program);
    ASSERT_TRUE(user::MoveInResolutionList(dialog, kToTheLastItem)) << user::Describe(f->program);
    user::ClickControl(dialog, user::Control::Launch); // Fullscreen is preselected
    ASSERT_TRUE(user::WaitFor([&] { return user::MonitorLayout() != f->before; }, 30))
        << "no monitor switched; " << user::Describe(f->program);
    const user::Monitor now = user::PrimaryMonitor();
    const user::Rect& m = now.area;
    ASSERT_TRUE(user::WaitFor(
        [&] {
            f->view = user::FindView();
            return !user::Running(f->program) ||
                   (f->view && StarAt(m.x + m.width / 2, m.y + m.height / 2));
        },
        30))
        << "the star is not at the primary monitor's centre; " << user::Describe(f->program);
    ASSERT_TRUE(user::Running(f->program)) << user::Describe(f->program);
}

// ---- fullscreen and its ends ----

// The primary monitor switches alone, the view covers it exactly from its corner, and Escape or
// the close box give every monitor back exactly what it showed.
TEST(Desktop, FullscreenCoversThePrimaryMonitorAndEveryEndRestoresEveryMonitor) {
    if (!user::OnXorg()) GTEST_SKIP() << kNeedsXorg;
    for (const char* end : {"Escape", "close box"}) {
        SCOPED_TRACE(end);
        Fullscreen f;
        OpenFullscreen(&f);
        if (HasFatalFailure()) return;

        const user::Monitor now = user::PrimaryMonitor();
        EXPECT_EQ(now.area.x, f.primary.area.x);
        EXPECT_EQ(now.area.y, f.primary.area.y);
        EXPECT_NE(now.mode, f.primary.mode);
        const user::Rect client = user::ClientRect(f.view);
        EXPECT_EQ(client.x, now.area.x);
        EXPECT_EQ(client.y, now.area.y);
        EXPECT_EQ(client.width, now.area.width);
        EXPECT_EQ(client.height, now.area.height);
        const std::string during = user::MonitorLayout();
        EXPECT_TRUE(ServerAnswers()) << "another client got no answer while the view ran";

        if (std::string(end) == "Escape") {
            user::Activate(f.view);
            user::PressKey(XK_Escape);
        } else {
            user::CloseWindow(f.view);
        }
        int status = -1;
        EXPECT_TRUE(user::WaitExit(f.program, 10, &status)) << "still running";
        EXPECT_EQ(status, 0) << user::Describe(f.program);
        EXPECT_EQ(user::ReadText(f.program.errFile), "");
        EXPECT_EQ(user::MonitorLayout(), f.before) << "while it ran:\n" << during;
        EXPECT_TRUE(ServerAnswers()) << "another client got no answer after the end";
    }
}

// Ends from outside in fullscreen. The requests to end (a terminal's hangup, Ctrl-\) end it as
// its close box does; SIGKILL and a crash cannot be caught, and the monitors come back all the
// same.
TEST(Desktop, SignalsInFullscreenLeaveEveryMonitorAsBefore) {
    if (!user::OnXorg()) GTEST_SKIP() << kNeedsXorg;
    if (user::Env("GD_MONITORS") != "2") GTEST_SKIP() << "needs two monitors (GD_MONITORS=2)";
    // The crash is only sent, not a fault to study: no core file.
    rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const struct {
        int signal;
        bool clean; // status 0 and nothing on stderr
    } cases[] = {{SIGHUP, true}, {SIGQUIT, true}, {SIGKILL, false}, {SIGSEGV, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("signal " + std::to_string(c.signal));
        Fullscreen f;
        OpenFullscreen(&f);
        if (HasFatalFailure()) return;

        kill(f.program.pid, c.signal);
        int status = -1;
        EXPECT_TRUE(user::WaitExit(f.program, 10, &status)) << "still running";
        if (c.clean) {
            EXPECT_EQ(status, 0) << user::Describe(f.program);
            EXPECT_EQ(user::ReadText(f.program.errFile), "");
        } else {
            EXPECT_NE(status, 0);
        }
        // After an end the program could not catch, the watcher restores on its own time.
        user::WaitFor([&] { return user::MonitorLayout() == f.before; }, 5);
        EXPECT_EQ(user::MonitorLayout(), f.before);
        EXPECT_TRUE(ServerAnswers());
    }
}

// ---- windowed ----

// The primary monitor's work area on each of run-with-x.sh's desktops: the whole monitor
// without a task bar, less the top 26 lines where icewm keeps its own.
bool KnownWorkArea(user::Rect* area) {
    const struct {
        const char* wm;
        const char* monitors;
        user::Rect area;
    } cases[] = {
        {"none", "1", {0, 0, 1920, 1080}},       {"openbox", "1", {0, 0, 1920, 1080}},
        {"icewm", "1", {0, 26, 1920, 1054}},     {"none", "2", {1280, 0, 1920, 1080}},
        {"openbox", "2", {1280, 0, 1920, 1080}}, {"icewm", "2", {1280, 26, 1920, 1054}},
    };
    for (const auto& c : cases)
        if (user::Env("GD_WM") == c.wm && user::Env("GD_MONITORS") == c.monitors) *area = c.area;
    return area->width > 0;
}

// Where a frame of `size` lies along one axis of the work area: centred where it fits (to a
// pixel, as an odd difference cannot be halved), else from the area's start, so that the title
// bar stays where the user can reach it. "" when it lies there.
std::string Misplaced(const char* axis, int position, int size, int areaStart, int areaSize) {
    const bool placed = size <= areaSize
                            ? std::abs(2 * position + size - (2 * areaStart + areaSize)) <= 1
                            : position == areaStart;
    if (placed) return "";
    return std::string(axis) + " " + std::to_string(position) + " for a frame of " +
           std::to_string(size) + " on " + std::to_string(areaStart) + "+" +
           std::to_string(areaSize) + "; ";
}

std::string Misplaced(const user::Rect& frame, const user::Rect& area) {
    return Misplaced("x", frame.x, frame.width, area.x, area.width) +
           Misplaced("y", frame.y, frame.height, area.y, area.height);
}

// The view's frame, title bar and borders included, opens centred on the primary monitor's
// work area, as the dialog's does; without a window manager there is no frame and the window
// itself is centred. The desktop's own size is more than icewm's work area leaves, and its
// frame more than any desktop's: the title bar then stays at the area's top-left.
TEST(Desktop, TheWindowedViewsFrameOpensCentredOnThePrimaryMonitorsWorkArea) {
    if (!user::OnXorg()) GTEST_SKIP() << kNeedsXorg;
    user::Rect area;
    if (!KnownWorkArea(&area))
        GTEST_SKIP() << "no known work area for GD_WM=" << user::Env("GD_WM")
                     << " GD_MONITORS=" << user::Env("GD_MONITORS");
    user::Size desktop;
    const std::vector<user::Size> listed = user::ExpectedResolutions(&desktop);
    const auto item = [&](user::Size size) {
        return int(std::find(listed.begin(), listed.end(), size) - listed.begin());
    };
    ASSERT_LT(item(desktop), int(listed.size()));
    const user::Monitor primary = user::PrimaryMonitor();
    // The smallest, one of odd width and the desktop's own.
    for (const user::Size size : {listed.back(), user::Size{1366, 768}, desktop}) {
        SCOPED_TRACE(testing::Message() << size);
        ASSERT_LT(item(size), int(listed.size())) << size << " is not listed";
        user::Program program = user::Launch({GD_PROGRAM});
        const user::WindowId dialog = user::WaitDialog(program);
        ASSERT_NE(dialog, 0u) << user::Describe(program);
        if (size != desktop) {
            ASSERT_TRUE(user::MoveInResolutionList(dialog, item(size) - item(desktop)))
                << user::Describe(program);
        }
        user::ClickControl(dialog, user::Control::Windowed);
        user::ClickControl(dialog, user::Control::Launch);
        const user::WindowId view = user::WaitView(program);
        ASSERT_NE(view, 0u) << user::Describe(program);

        // Read at once: the frame opens there, it does not move there later.
        const user::Rect frame = user::FrameRect(view), client = user::ClientRect(view);
        EXPECT_EQ(Misplaced(frame, area), "")
            << "frame " << frame.width << "x" << frame.height << "+" << frame.x << "+" << frame.y;
        EXPECT_EQ(client.width, size.width);
        EXPECT_EQ(client.height, size.height);
        if (user::HasWindowManager()) {
            EXPECT_LT(frame.y, client.y) << "no title bar";
        }
        EXPECT_EQ(user::PrimaryMonitor().mode, primary.mode) << "a window switches no mode";

        user::Activate(view);
        user::PressKey(XK_Escape);
        int status = -1;
        EXPECT_TRUE(user::WaitExit(program, 10, &status));
        EXPECT_EQ(status, 0) << user::Describe(program);
    }
}

} // namespace
