// The program when things go wrong around it, as a user meets them: termination signals in the
// dialog and in the 3D view, an X server that goes away, an X server without OpenGL, and a run
// whose planet mass factor has reached zero.

#include "harness.h"
#include "program_windows.h"
#include "view_readout.h"

#include "resolution_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// After gtest: Xlib defines None and Bool.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The list's last item: the smallest resolution, another mode than the desktop's. The list stops
// at its end.
constexpr int kToTheLastItem = 40;

// Waits at most `limit` seconds for the end; the status, or -1 when the program is still
// running.
int StatusWithin(user::Program& program, double limit, double* seconds) {
    Clock::time_point start = Clock::now();
    bool ended = user::WaitFor([&] { return !user::Running(program); }, limit);
    *seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return ended ? program.status : -1;
}

// A clean end runs the exit handlers, which under the sanitizers include a leak check over all
// of Mesa's heap and threads; on a busy two-core machine that alone can take about a second.
// So a signal's end is only held to not hanging.
constexpr double kCleanEndLimit = 5.0;
// Where a user waits on it, as a logout does, the end must come at once: within a second of a
// plain build's, and no later than the leak check's under the sanitizers.
#ifdef __SANITIZE_ADDRESS__
constexpr double kPromptEndLimit = kCleanEndLimit;
#else
constexpr double kPromptEndLimit = 1.0;
#endif

// ---- termination signals ----

// A terminal's hangup and Ctrl-\ are requests to end as well.
TEST(Signals, SigintSigtermSighupAndSigquitEndTheDialogAndTheViewWithStatusZero) {
    struct Case {
        const char* where;
        int signal;
    } cases[] = {{"dialog", SIGINT}, {"dialog", SIGTERM}, {"dialog", SIGHUP},
                 {"view", SIGINT},   {"view", SIGTERM},   {"view", SIGQUIT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + ", signal " + std::to_string(c.signal));
        user::Program program = user::Launch({GD_PROGRAM});
        bool inView = std::string(c.where) == "view";
        ASSERT_NE(inView ? user::OpenWindowedView(program) : user::WaitDialog(program), 0u)
            << user::Describe(program);

        kill(program.pid, c.signal);
        double seconds = 0;
        EXPECT_EQ(StatusWithin(program, kCleanEndLimit, &seconds), 0)
            << user::Describe(program) << ", " << seconds << " s after the signal";
        EXPECT_EQ(user::StderrBesidesEmptyList(program), "");
        EXPECT_TRUE(user::WaitFor([] { return user::FindWindows(user::kTitle).empty(); }, 5));
    }
}

// An open drop-down list runs a loop of its own until it closes, and a logout must not wait on
// it: with the list clicked open, and with the button still held on it as in a drag through
// its items, each request to end ends the program within a second.
TEST(Signals, SigtermSigintAndSighupEndTheDialogWhileItsListIsOpen) {
    if (user::ExpectedResolutions().empty())
        GTEST_SKIP() << "the list is empty on a display without 60 Hz modes (GD_XSERVER)";
    for (bool held : {false, true}) {
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(held ? "button held on the list" : "list clicked open") +
                         ", signal " + std::to_string(signal));
            user::Program program = user::Launch({GD_PROGRAM});
            const user::WindowId dialog = user::WaitDialog(program);
            ASSERT_NE(dialog, 0u) << user::Describe(program);
            const user::WindowId list =
                held ? user::HoldResolutionListOpen(dialog) : user::OpenResolutionList(dialog);
            ASSERT_NE(list, 0u) << "the list did not open; " << user::Describe(program);

            kill(program.pid, signal);
            double seconds = 0;
            EXPECT_EQ(StatusWithin(program, kPromptEndLimit, &seconds), 0)
                << user::Describe(program) << ", " << seconds << " s after the signal";
            if (held) user::ButtonEvent(1, false);
            EXPECT_EQ(user::StderrBesidesEmptyList(program), "");
        }
    }
}

// The desktop's resolution is preselected at the top of the list; the last item is another
// of the test server's modes.
TEST(Signals, SigtermInAFullscreenViewGivesTheDesktopItsModeBack) {
    if (!user::OnXorg()) GTEST_SKIP() << "needs Xorg with the dummy driver's modes (GD_XSERVER)";
    user::Mode desktop = user::CurrentMode();

    user::Program program = user::Launch({GD_PROGRAM});
    user::WindowId dialog = user::WaitDialog(program);
    ASSERT_NE(dialog, 0u) << user::Describe(program);
    ASSERT_TRUE(user::MoveInResolutionList(dialog, kToTheLastItem)) << user::Describe(program);
    user::ClickControl(dialog, user::Control::Launch); // Fullscreen is preselected
    ASSERT_TRUE(user::WaitFor(
        [&] {
            user::Mode now = user::CurrentMode();
            return now.width != desktop.width || now.height != desktop.height;
        },
        30))
        << "the screen kept the desktop's mode; " << user::Describe(program);
    ASSERT_NE(user::WaitView(program), 0u) << user::Describe(program);

    kill(program.pid, SIGTERM);
    double seconds = 0;
    EXPECT_EQ(StatusWithin(program, kCleanEndLimit, &seconds), 0)
        << user::Describe(program) << ", " << seconds << " s after the signal";
    EXPECT_TRUE(user::WaitFor([&] { return user::CurrentMode().width == desktop.width; }, 5));
    user::Mode after = user::CurrentMode();
    EXPECT_EQ(after.width, desktop.width);
    EXPECT_EQ(after.height, desktop.height);
    EXPECT_NEAR(after.hertz, desktop.hertz, 0.01);
}

// ---- an X server of the test's own, which it can take away ----

// Xvfb on a free display, with a connection of the test's own for finding windows and clicking.
class PrivateServer {
public:
    explicit PrivateServer(const std::vector<std::string>& options = {}) {
        for (int n = 401; n < 600 && !connection_; ++n) {
            if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
                fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
                continue;
            display_ = ":" + std::to_string(n);
            std::vector<std::string> argv = {"/usr/bin/Xvfb", display_,    "-screen", "0",
                                             "1280x1024x24",  "-nolisten", "tcp"};
            argv.insert(argv.end(), options.begin(), options.end());
            server_ = user::Launch(argv);
            user::WaitFor(
                [&] {
                    if (!user::Running(server_)) return true; // taken after all
                    connection_ = XOpenDisplay(display_.c_str());
                    return connection_ != nullptr;
                },
                10);
        }
    }
    ~PrivateServer() {
        Disconnect();
        if (user::Running(server_)) kill(server_.pid, SIGTERM);
        user::WaitExit(server_, 10);
    }

    bool Up() const { return connection_ != nullptr; }
    const std::string& Display() const { return display_; }

    // The first window with the program's title; 0 when none shows in time.
    ::Window WaitWindow(double seconds) {
        std::vector<::Window> found;
        user::WaitFor(
            [&] {
                found.clear();
                Find(DefaultRootWindow(connection_), found);
                return !found.empty();
            },
            seconds);
        return found.empty() ? 0 : found.front();
    }

    // Presses the dialog's control as a user does, through this server's XTest.
    void Click(::Window dialog, user::Control control) {
        const user::Point at = user::ControlCentre(control);
        int rootX = 0, rootY = 0;
        ::Window child;
        XTranslateCoordinates(connection_, dialog, DefaultRootWindow(connection_), at.x, at.y,
                              &rootX, &rootY, &child);
        XTestFakeMotionEvent(connection_, -1, rootX, rootY, CurrentTime);
        XSync(connection_, False);
        Sleep(0.03);
        for (bool down : {true, false}) {
            XTestFakeButtonEvent(connection_, 1, down, CurrentTime);
            XSync(connection_, False);
            Sleep(0.03);
        }
    }

    // True once the control shows its label: the dialog is drawn and takes clicks. A button's
    // centre holds its label's dark ink over the face's light colour; before the window is
    // drawn it holds neither.
    bool ShowsLabel(::Window dialog, user::Control control) {
        const user::Point at = user::ControlCentre(control);
        XImage* image =
            XGetImage(connection_, dialog, at.x - 24, at.y - 6, 48, 12, AllPlanes, ZPixmap);
        if (!image) return false;
        int dark = 0, light = 0;
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                const unsigned long green = (XGetPixel(image, x, y) >> 8) & 0xff;
                dark += green < 96;
                light += green > 160;
            }
        }
        XDestroyImage(image);
        return dark > 10 && light > 100;
    }

    bool WaitLabel(::Window dialog, user::Control control, double seconds) {
        return user::WaitFor([&] { return ShowsLabel(dialog, control); }, seconds);
    }

    // The 3D view, told from the dialog by its height, shows its frames: the star's yellow in
    // its centre.
    bool ViewDrawing() {
        std::vector<::Window> found;
        Find(DefaultRootWindow(connection_), found);
        for (::Window window : found) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(connection_, window, &a) || a.height < kMinResolutionHeight)
                continue;
            XImage* image =
                XGetImage(connection_, window, a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);
            if (!image) continue;
            const unsigned long p = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            return user::IsYellow(user::Rgba{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255});
        }
        return false;
    }

    // The test's own connection goes first, so that losing the server does not end the test.
    void Disconnect() {
        if (connection_) XCloseDisplay(connection_);
        connection_ = nullptr;
    }

    void Stop() {
        Disconnect();
        kill(server_.pid, SIGTERM);
    }

private:
    // Mapped windows with the program's title, through the whole tree. The title is ASCII,
    // whichever encoding the toolkit gave WM_NAME.
    void Find(::Window window, std::vector<::Window>& found) {
        XTextProperty name{};
        XWindowAttributes attributes;
        if (XGetWMName(connection_, window, &name) && name.value &&
            std::string(reinterpret_cast<char*>(name.value), name.nitems).find(user::kTitle) !=
                std::string::npos &&
            XGetWindowAttributes(connection_, window, &attributes) &&
            attributes.map_state == IsViewable)
            found.push_back(window);
        if (name.value) XFree(name.value);
        ::Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(connection_, window, &root, &parent, &children, &count)) return;
        std::vector<::Window> kids(children, children + count);
        if (children) XFree(children);
        for (::Window child : kids)
            Find(child, found);
    }

    user::Program server_;
    std::string display_;
    ::Display* connection_ = nullptr;
};

user::Program LaunchOn(const PrivateServer& server) {
    return user::Launch({GD_PROGRAM}, {"DISPLAY=" + server.Display(), "XAUTHORITY"});
}

// ---- a lost X server ----

TEST(LostDisplay, TheProgramEndsWithinASecondWithALineOnStderrAndStatusOne) {
    for (bool inView : {false, true}) {
        SCOPED_TRACE(inView ? "in the 3D view" : "in the dialog");
        PrivateServer server;
        ASSERT_TRUE(server.Up()) << "no Xvfb could be started";
        user::Program program = LaunchOn(server);
        ::Window dialog = server.WaitWindow(30);
        ASSERT_NE(dialog, 0u) << user::Describe(program);
        ASSERT_TRUE(server.WaitLabel(dialog, user::Control::Launch, 10)) << user::Describe(program);
        if (inView) {
            server.Click(dialog, user::Control::Windowed);
            server.Click(dialog, user::Control::Launch);
            ASSERT_TRUE(user::WaitFor([&] { return server.ViewDrawing(); }, 30))
                << user::Describe(program);
        }

        server.Stop();
        double seconds = 0;
        int status = StatusWithin(program, 1.0, &seconds);
        EXPECT_NE(status, -1) << "still running a second after the server went";
        EXPECT_LE(seconds, 1.0);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(user::StderrBesidesEmptyList(program),
                  "gravity-demo: lost the connection to the X display\n");
    }
}

// ---- an X server that cannot give an OpenGL display ----

// Without GLX neither the dialog's logo nor the 3D view can be drawn; Launch Demo then ends the
// program with one line that says so. The server's own mode stays as it is.
TEST(NoOpenGl, LaunchEndsWithOneLineOnStderrAndStatusOne) {
    PrivateServer server({"-extension", "GLX"});
    ASSERT_TRUE(server.Up()) << "no Xvfb could be started";
    user::Program program = LaunchOn(server);
    ::Window dialog = server.WaitWindow(30);
    ASSERT_NE(dialog, 0u) << user::Describe(program);
    ASSERT_TRUE(server.WaitLabel(dialog, user::Control::Launch, 10)) << user::Describe(program);
    server.Click(dialog, user::Control::Launch);
    int status = -1;
    ASSERT_TRUE(user::WaitExit(program, 20, &status)) << user::Describe(program);
    EXPECT_EQ(status, 1);
    std::string err = user::StderrBesidesEmptyList(program);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("gravity-demo: cannot open an OpenGL window"), std::string::npos) << err;
    ::Display* check = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(DisplayWidth(check, DefaultScreen(check)), 1280);
    EXPECT_EQ(DisplayHeight(check, DefaultScreen(check)), 1024);
    XCloseDisplay(check);
}

// ---- a planet mass factor of zero ----

// F2 makes the factor 100000 and each frame with Left held takes 1000 off: 100 frames of Left
// reach zero. Nothing outside the program can count its frames, so Left is held until the
// readout comes near zero, and then Left or Right is tapped, for about half a frame's time,
// until it shows zero. The hold adapts to the frame rate: a tap that moved nothing was too
// short, one that moved two steps too long.
TEST(PlanetFactorZero, TheViewGoesOnDrawingAndEscapeEndsIt) {
    user::Program program = user::Launch({GD_PROGRAM});
    user::WindowId view = user::OpenWindowedView(program);
    ASSERT_NE(view, 0u) << user::Describe(program);
    ASSERT_EQ(user::ReadoutLine(view, user::kPlanetFactorLine, 0, 18), "Planet Mass Factor");

    user::PressKey(XK_F2);
    ASSERT_TRUE(user::WaitFigure(view, user::kPlanetFactorLine, "100000.000", 5))
        << user::Figure(view, user::kPlanetFactorLine);
    Clock::time_point start = Clock::now();
    user::KeyEvent(XK_Left, true);
    double factor = 100000;
    user::WaitFor(
        [&] { return (factor = user::FigureValue(view, user::kPlanetFactorLine)) <= 5000; }, 60);
    user::KeyEvent(XK_Left, false);
    const double held = std::chrono::duration<double>(Clock::now() - start).count();
    const double frame = held / std::max(1.0, (100000 - factor) / 1000);
    double hold = frame / 2;
    Sleep(std::max(0.1, 3 * frame));
    factor = user::FigureValue(view, user::kPlanetFactorLine);
    for (int tap = 0; tap < 200 && factor != 0 && !std::isnan(factor); ++tap) {
        unsigned long key = factor > 0 ? XK_Left : XK_Right;
        user::KeyEvent(key, true);
        Sleep(hold);
        user::KeyEvent(key, false);
        Sleep(std::max(0.1, 3 * frame));
        double now = user::FigureValue(view, user::kPlanetFactorLine);
        double steps = std::abs(now - factor) / 1000;
        if (steps == 0) hold = std::min(hold * 1.5, 2 * frame);
        if (steps > 1) hold /= 2;
        factor = now;
    }
    ASSERT_EQ(user::Figure(view, user::kPlanetFactorLine), "0.00000000");

    // With no planet mass its acceleration is 0 / 0, and from the next frame on every figure
    // of the step is not a number.
    EXPECT_TRUE(user::WaitFor(
        [&] {
            std::string distance = user::Figure(view, user::kDistanceLine);
            return distance == "nan" || distance == "-nan";
        },
        5))
        << user::Figure(view, user::kDistanceLine);
    // Some hundreds of frames, counted on the readout: with Up held each adds 0.01 to the star
    // mass factor.
    user::KeyEvent(XK_Up, true);
    const bool counted = user::WaitFor(
        [&] {
            return !user::Running(program) ||
                   std::atof(user::Figure(view, user::kStarFactorLine).c_str()) >= 4;
        },
        60);
    user::KeyEvent(XK_Up, false);
    ASSERT_TRUE(counted && user::Running(program)) << user::Describe(program);
    // Still drawing, still taking keys: F1 shows at once.
    user::PressKey(XK_F1);
    EXPECT_TRUE(user::WaitFigure(view, user::kStarFactorLine, "10.0000000", 5))
        << user::Figure(view, user::kStarFactorLine);

    user::PressKey(XK_Escape);
    int status = -1;
    EXPECT_TRUE(user::WaitExit(program, 10, &status));
    EXPECT_EQ(status, 0) << user::Describe(program);
}

} // namespace

// ---- memory, under valgrind's memcheck ----

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The whole way a user goes: the dialog, the smallest resolution windowed, Launch Demo, two
// hundred frames and Escape. Up is held meanwhile: each frame adds 0.01 to the star mass
// factor, so the readout counts the frames. Only the memcheck test (GD_VALGRIND_SUPPRESSIONS,
// the suppression files) runs this: llvmpipe under valgrind takes minutes.
TEST(Memcheck, DialogLaunchFramesAndEscapeShowNoInvalidAccessAndNoLeak) {
    const char* suppressions = std::getenv("GD_VALGRIND_SUPPRESSIONS");
    if (!suppressions) GTEST_SKIP() << "the memcheck test runs this, with the suppression files";
    if (!user::OnXorg()) GTEST_SKIP() << "needs a small mode of Xorg's dummy driver (GD_XSERVER)";
    // One log a process: the session bus library forks a helper that valgrind follows too.
    const fs::path logs =
        fs::absolute(::testing::TempDir()) / ("gd-memcheck-" + std::to_string(getpid()));
    fs::create_directories(logs);
    std::vector<std::string> argv = {"/usr/bin/valgrind",
                                     "--leak-check=full",
                                     "--errors-for-leak-kinds=definite",
                                     "--show-leak-kinds=definite",
                                     "--error-exitcode=99",
                                     "--num-callers=40",
                                     "--gen-suppressions=all",
                                     "--log-file=" + (logs / "%p.log").string()};
    for (const std::string& file : Split(suppressions, ':'))
        argv.push_back("--suppressions=" + file);
    argv.push_back(GD_PROGRAM);
    // llvmpipe draws on the program's own thread: valgrind runs one thread at a time anyway.
    user::Program program = user::Launch(argv, {"LP_NUM_THREADS=0"});
    auto report = [&] {
        return user::Describe(program) + "\nvalgrind:\n" +
               user::ReadText(logs / (std::to_string(program.pid) + ".log"));
    };

    user::WindowId dialog = user::WaitDialog(program, 300);
    ASSERT_NE(dialog, 0u) << report();
    ASSERT_TRUE(user::MoveInResolutionList(dialog, kToTheLastItem, 300)) << report();
    user::ClickControl(dialog, user::Control::Windowed);
    user::ClickControl(dialog, user::Control::Launch);
    user::WindowId view = user::WaitView(program, 600);
    ASSERT_NE(view, 0u) << report();
    std::cout << "view of " << user::ClientRect(view).width << "x" << user::ClientRect(view).height
              << "\n";
    ASSERT_TRUE(user::Activate(view, 60));

    user::KeyEvent(XK_Up, true);
    double factor = 0;
    bool counted = user::WaitFor(
        [&] {
            std::string figure = user::Figure(view, user::kStarFactorLine);
            factor = figure.empty() ? 0 : std::atof(figure.c_str());
            return !user::Running(program) || factor >= 3.0; // 200 frames
        },
        900);
    user::KeyEvent(XK_Up, false);
    ASSERT_TRUE(counted && user::Running(program)) << "star factor " << factor << report();

    user::PressKey(XK_Escape);
    int status = -1;
    ASSERT_TRUE(user::WaitExit(program, 300, &status)) << report();
    EXPECT_EQ(status, 0) << "99: memcheck found errors\n" << report();
    if (status == 0) fs::remove_all(logs);
}
