// The fullscreen view while the user is elsewhere: another window activated (Alt+Tab), or the
// view minimised. The desktop has its mode back until the user returns to the view, which then
// switches again and fills the primary monitor; the shared record and the watcher follow
// through every round trip, whatever ends the program, and whatever a second instance does
// meanwhile. Needs a window manager; without one the view keeps its mode (AwayWithoutManager).
// On Xorg the view runs at 1280x720 on the 1920x1080 desktop; on Xvfb the desktop's mode is the
// only one, so there the mode cannot be seen to go and come back, and what is checked is the
// rest: the minimise, the record, the watcher, the view's place and picture, the layout at the
// end.

#include "harness.h"
#include "monitors.h"
#include "program_windows.h"
#include "view_readout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

// After gtest: Xlib defines None and Bool.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

const user::Size kSizeA = {1280, 720}, kSizeB = {1024, 768};

std::string Text(const user::Rect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
           "+" + std::to_string(r.y);
}

bool Same(const user::Rect& a, const user::Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The manager's mark of a minimised window (ICCCM's WM_STATE, IconicState).
bool Minimised(user::WindowId window) {
    ::Display* display = user::Connection();
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, wmState, 0, 2, False, wmState, &type, &format, &items,
                       &after, &data);
    const bool iconic =
        data && format == 32 && items >= 1 && *reinterpret_cast<long*>(data) == IconicState;
    if (data) XFree(data);
    return iconic;
}

// A plain window of the test's own, as another program's, mapped and managed.
struct OtherWindow {
    ::Window window = 0;
    OtherWindow() {
        ::Display* display = user::Connection();
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, 400, 300, 0, 0,
                                     0xffffff);
        XStoreName(display, window, "another program");
        XMapWindow(display, window);
        XSync(display, False);
        user::WaitFor([] { return !user::FindWindows("another program").empty(); }, 5);
    }
    ~OtherWindow() {
        XDestroyWindow(user::Connection(), window);
        XSync(user::Connection(), False);
    }
};

enum class Leave { ActivateAnother, Minimise };

const char* Name(Leave how) {
    return how == Leave::ActivateAnother ? "another window activated" : "minimised";
}

struct Instance {
    user::Program program;
    user::WindowId view = 0;
    std::string mode; // "WxH" it switches the primary to
};

class Away : public ::testing::Test {
protected:
    void SetUp() override {
        if (!user::HasWindowManager())
            GTEST_SKIP() << "needs a window manager (run-with-x.sh --wm): without one the view "
                            "keeps its mode (AwayWithoutManager)";
        Start();
    }
    void TearDown() override {
        if (!rig_.empty() && user::MonitorLayout() != before_) user::Xrandr(rig_);
    }
    void Start() {
        rig_ = user::LayoutArguments();
        before_ = user::MonitorLayout();
        desktop_ = user::PrimaryMonitor().mode;
    }

    // Fullscreen at size on Xorg, at the desktop's on Xvfb (whose list is empty: the launch
    // takes the desktop's size), once the primary shows that mode and the view its first frame.
    void OpenFullscreen(Instance* instance, user::Size size) {
        int steps = 0;
        instance->mode = desktop_;
        if (user::OnXorg()) {
            user::Size desktop;
            const std::vector<user::Size> list = user::ExpectedResolutions(&desktop);
            const auto from = std::find(list.begin(), list.end(), desktop);
            const auto to = std::find(list.begin(), list.end(), size);
            ASSERT_TRUE(from != list.end() && to != list.end()) << size << " or " << desktop;
            steps = int(to - from);
            instance->mode = std::to_string(size.width) + "x" + std::to_string(size.height);
        }
        instance->program = user::Launch({GD_PROGRAM});
        const user::WindowId dialog = user::WaitDialog(instance->program);
        ASSERT_NE(dialog, 0u) << user::Describe(instance->program);
        if (steps) {
            ASSERT_TRUE(user::MoveInResolutionList(dialog, steps))
                << user::Describe(instance->program);
        }
        user::ClickControl(dialog, user::Control::Launch); // Fullscreen is preselected
        ExpectBack(instance);
    }

    // The view fills the primary monitor at its own mode and draws; its switch is recorded and
    // watched.
    void ExpectBack(Instance* instance) {
        user::Monitor primary;
        ASSERT_TRUE(user::WaitFor(
            [&] {
                if (!instance->view) instance->view = user::ViewOf(instance->program.pid);
                primary = user::PrimaryMonitor();
                return !user::Running(instance->program) ||
                       (instance->view && primary.mode == instance->mode &&
                        Same(user::ClientRect(instance->view), primary.area) &&
                        user::ShowsStar(instance->view) && user::SwitchesRecorded() &&
                        user::WatcherOf(instance->program.pid) != 0);
            },
            30))
            << "the view at " << Text(user::ClientRect(instance->view)) << " on the primary at "
            << Text(primary.area) << (user::ShowsStar(instance->view) ? "" : ", no star")
            << (user::SwitchesRecorded() ? "" : ", no record")
            << (user::WatcherOf(instance->program.pid) ? "" : ", no watcher") << "\n"
            << user::MonitorLayout() << user::Describe(instance->program);
        ASSERT_TRUE(user::Running(instance->program)) << user::Describe(instance->program);
    }

    // The view minimised, and no watcher left: it holds no switch. With others shows the
    // layout the rest leaves; alone the one from before, with no record.
    void ExpectAway(Instance* instance, bool alone = true) {
        ASSERT_TRUE(user::WaitFor(
            [&] {
                return Minimised(instance->view) && !user::WatcherOf(instance->program.pid) &&
                       (!alone || (user::MonitorLayout() == before_ && !user::SwitchesRecorded()));
            },
            10))
            << (Minimised(instance->view) ? "" : "not minimised, ")
            << (user::WatcherOf(instance->program.pid) ? "a watcher, " : "")
            << (user::SwitchesRecorded() ? "a record, " : "") << "the layout\n"
            << user::MonitorLayout() << "before\n"
            << before_ << user::Describe(instance->program);
        EXPECT_TRUE(user::Running(instance->program));
    }

    void GoAway(Instance* instance, Leave how) {
        if (how == Leave::ActivateAnother) {
            ASSERT_TRUE(user::Activate(other_.window));
        } else {
            ::Display* display = user::Connection();
            XIconifyWindow(display, instance->view, DefaultScreen(display));
            XSync(display, False);
        }
    }

    // As a task bar brings a window back (_NET_ACTIVE_WINDOW), minimised or not.
    void ComeBack(Instance* instance) {
        ASSERT_TRUE(user::Activate(instance->view));
        ExpectBack(instance);
    }

    // Ends the instance and waits for its watcher to finish what it has to do.
    void End(Instance* instance, bool kill9) {
        const pid_t watcher = user::WatcherOf(instance->program.pid);
        if (kill9) {
            kill(instance->program.pid, SIGKILL);
        } else {
            user::Activate(instance->view);
            user::PressKey(XK_Escape);
        }
        int status = -1;
        EXPECT_TRUE(user::WaitExit(instance->program, 15, &status)) << "still running";
        if (!kill9) {
            EXPECT_EQ(status, 0) << user::Describe(instance->program);
        }
        if (watcher) {
            EXPECT_TRUE(user::WaitFor([&] { return !user::ProcessAlive(watcher); }, 10))
                << "the watcher stays";
        }
    }

    // After an end the program could not catch, the watcher acts on its own time.
    void ExpectLayoutFromBefore() {
        EXPECT_TRUE(user::WaitFor(
            [&] { return user::MonitorLayout() == before_ && !user::SwitchesRecorded(); }, 10))
            << user::MonitorLayout() << "before\n"
            << before_ << (user::SwitchesRecorded() ? "a record left" : "");
    }

    std::vector<std::string> rig_;
    std::string before_, desktop_;
    OtherWindow other_;
};

// Three times away and back, each way: the desktop's mode while away, the view's when back. The
// first time Up is held as the user leaves and let go elsewhere: back in the view, the star's
// factor no longer grows.
TEST_F(Away, TheDesktopHasItsModeWhileTheViewIsAway) {
    for (Leave how : {Leave::ActivateAnother, Leave::Minimise}) {
        SCOPED_TRACE(Name(how));
        Instance instance;
        OpenFullscreen(&instance, kSizeA);
        if (HasFatalFailure()) return;
        for (int trip = 1; trip <= 3; ++trip) {
            SCOPED_TRACE("round trip " + std::to_string(trip));
            const double before = user::FigureValue(instance.view, user::kStarFactorLine);
            if (trip == 1) {
                user::KeyEvent(XK_Up, true);
                EXPECT_TRUE(user::WaitFor(
                    [&] {
                        return user::FigureValue(instance.view, user::kStarFactorLine) > before;
                    },
                    10))
                    << "Up did not move the star's factor";
            }
            GoAway(&instance, how);
            ExpectAway(&instance);
            if (trip == 1) user::KeyEvent(XK_Up, false);
            if (HasFatalFailure()) return;
            ComeBack(&instance);
            if (HasFatalFailure()) return;
            const std::string back = user::Figure(instance.view, user::kStarFactorLine);
            usleep(300 * 1000);
            EXPECT_EQ(user::Figure(instance.view, user::kStarFactorLine), back)
                << "a key held still acts";
        }
        End(&instance, false);
        ExpectLayoutFromBefore();
    }
}

// kill -9 while away leaves nothing to undo; while back, the watcher undoes the new switch.
TEST_F(Away, AKillAwayOrBackLeavesTheLayoutFromBefore) {
    for (bool away : {true, false}) {
        SCOPED_TRACE(away ? "killed away" : "killed back");
        Instance instance;
        OpenFullscreen(&instance, kSizeA);
        if (HasFatalFailure()) return;
        GoAway(&instance, Leave::ActivateAnother);
        ExpectAway(&instance);
        if (HasFatalFailure()) return;
        ComeBack(&instance);
        if (HasFatalFailure()) return;
        if (away) {
            GoAway(&instance, Leave::Minimise);
            ExpectAway(&instance);
            if (HasFatalFailure()) return;
        }
        End(&instance, true);
        ExpectLayoutFromBefore();
    }
}

// A goes away, B goes fullscreen at another mode, A comes back: A's mode shows, and B, left for
// A, is away in turn. Whichever ends first, and however, the last end leaves the layout from
// before A.
TEST_F(Away, ASecondInstanceMeanwhileKeepsToTheRecordsRules) {
    if (!user::OnXorg())
        GTEST_SKIP() << "needs Xorg's modes (GD_XSERVER=xorg) to tell A's from B's";
    const struct {
        const char* what;
        bool firstEndsFirst;
        bool kill9;
    } cases[] = {{"A ends first, by Escape", true, false},
                 {"B ends first, by kill -9", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Instance a, b;
        OpenFullscreen(&a, kSizeA);
        if (HasFatalFailure()) return;
        GoAway(&a, Leave::ActivateAnother);
        ExpectAway(&a);
        if (HasFatalFailure()) return;
        OpenFullscreen(&b, kSizeB);
        if (HasFatalFailure()) return;
        ComeBack(&a);
        if (HasFatalFailure()) return;
        ExpectAway(&b, false);
        if (HasFatalFailure()) return;

        Instance& first = c.firstEndsFirst ? a : b;
        Instance& second = c.firstEndsFirst ? b : a;
        End(&first, c.kill9);
        if (c.firstEndsFirst) {
            ExpectLayoutFromBefore();
            ComeBack(&second); // B switches again once A has gone
        } else {
            EXPECT_EQ(user::PrimaryMonitor().mode, a.mode) << user::MonitorLayout();
        }
        End(&second, c.kill9);
        ExpectLayoutFromBefore();
    }
}

// The manager taking the windows over anew (openbox --restart) moves the focus through windows
// of its own without the user: the view keeps its mode, and leaving it afterwards still counts.
TEST_F(Away, AManagerRestartingIsNoLeaving) {
    if (user::Env("GD_WM") != "openbox") GTEST_SKIP() << "needs openbox (GD_WM=openbox)";
    Instance instance;
    OpenFullscreen(&instance, kSizeA);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(user::Activate(instance.view));
    const std::string ours = user::MonitorLayout();
    user::Program restart = user::Launch({"/usr/bin/openbox", "--restart"});
    EXPECT_TRUE(user::WaitExit(restart, 10));
    EXPECT_TRUE(user::WaitFor([] { return user::HasWindowManager(); }, 10));
    usleep(1000 * 1000); // a program that gave way would have done so many frames ago
    EXPECT_EQ(user::MonitorLayout(), ours);
    EXPECT_FALSE(Minimised(instance.view));
    ExpectBack(&instance);
    if (HasFatalFailure()) return;
    GoAway(&instance, Leave::ActivateAnother);
    ExpectAway(&instance);
    if (HasFatalFailure()) return;
    ComeBack(&instance);
    End(&instance, false);
    ExpectLayoutFromBefore();
}

// Without a window manager nothing could minimise the view or bring it back, and the focus may
// follow the pointer onto another monitor: the view keeps its mode and its place.
class AwayWithoutManager : public Away {
protected:
    void SetUp() override {
        if (user::HasWindowManager()) GTEST_SKIP() << "for a desktop without a window manager";
        if (!user::OnXorg()) GTEST_SKIP() << "needs Xorg's modes (GD_XSERVER=xorg)";
        Start();
    }
};

TEST_F(AwayWithoutManager, TheViewKeepsItsModeWhenAnotherWindowHasTheFocus) {
    Instance instance;
    OpenFullscreen(&instance, kSizeA);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(user::Activate(instance.view));
    ASSERT_TRUE(user::Activate(other_.window));
    usleep(1000 * 1000); // a program that gave way would have done so many frames ago
    EXPECT_EQ(user::PrimaryMonitor().mode, instance.mode) << user::MonitorLayout();
    EXPECT_TRUE(user::SwitchesRecorded());
    EXPECT_TRUE(Same(user::ClientRect(instance.view), user::PrimaryMonitor().area));
    End(&instance, false);
    ExpectLayoutFromBefore();
}

} // namespace
