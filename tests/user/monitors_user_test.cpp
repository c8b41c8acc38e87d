// The monitors when the program is not alone on the desktop: two instances fullscreen at once
// (without a window manager: with one, the first gives way to the second), other clients changing
// the monitors while the view runs, and kills that take more than the program. At every end only
// the program's own switch of the primary monitor is undone, and only while that monitor still
// shows it; whatever other clients did stays. Needs two monitors (GD_MONITORS=2: DUMMY1 at the
// left, the primary DUMMY0 right of it). Each case starts from the rig's layout and puts it back as
// another client would, so the next case finds it too.

#include "harness.h"
#include "mode_switch_record.h"
#include "monitors.h"
#include "program_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

// After gtest: Xlib defines None and Bool.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

const char* const kNeedsTwoMonitors =
    "needs Xorg with the dummy driver and two monitors (GD_XSERVER=xorg, GD_MONITORS=2)";

bool TwoMonitors() {
    return user::OnXorg() && user::Env("GD_MONITORS") == "2";
}

// Two switches held at once: with a window manager the first view gives way as soon as the
// second's dialog takes the focus, which Away.* tests.
const char* const kNeedsNoManager =
    "two instances hold their switches at once only without a window manager";

// The rig's layout at the start of a case, put back at its end whatever the case did.
class Monitors : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TwoMonitors()) GTEST_SKIP() << kNeedsTwoMonitors;
        rig_ = user::LayoutArguments();
        before_ = user::MonitorLayout();
    }
    void TearDown() override {
        if (!rig_.empty()) user::Xrandr(rig_);
    }

    // What an outside change leaves when made on the rig's layout with no program running: the
    // layout a case must end with after the same change made during fullscreen. The rig is put
    // back afterwards.
    std::string LayoutAfter(const std::vector<std::vector<std::string>>& change) {
        for (const auto& step : change)
            EXPECT_TRUE(user::Xrandr(step));
        const std::string after = user::MonitorLayout();
        EXPECT_TRUE(user::Xrandr(rig_));
        EXPECT_EQ(user::MonitorLayout(), before_) << "the rig did not come back";
        return after;
    }

    std::vector<std::string> rig_;
    std::string before_;
};

// ---- instances ----

// A program fullscreen at size, once the primary monitor shows that mode and the view its first
// frame there. The dialog preselects the mode the primary shows now, so the steps to size are
// counted from it.
struct Instance {
    user::Program program;
    user::WindowId view = 0;
};

void OpenFullscreen(Instance* instance, user::Size size, bool ownGroup = false) {
    user::Size desktop;
    const std::vector<user::Size> list = user::ExpectedResolutions(&desktop);
    const auto from = std::find(list.begin(), list.end(), desktop);
    const auto to = std::find(list.begin(), list.end(), size);
    ASSERT_TRUE(from != list.end() && to != list.end()) << size << " or " << desktop;
    instance->program = user::Launch({GD_PROGRAM}, {}, "", ownGroup);
    const user::WindowId dialog = user::WaitDialog(instance->program);
    ASSERT_NE(dialog, 0u) << user::Describe(instance->program);
    ASSERT_TRUE(user::MoveInResolutionList(dialog, int(to - from)))
        << user::Describe(instance->program);
    user::ClickControl(dialog, user::Control::Launch); // Fullscreen is preselected
    const std::string mode = std::to_string(size.width) + "x" + std::to_string(size.height);
    ASSERT_TRUE(user::WaitFor(
        [&] {
            instance->view = user::ViewOf(instance->program.pid);
            const user::Monitor primary = user::PrimaryMonitor();
            return !user::Running(instance->program) ||
                   (instance->view && primary.mode == mode && user::ShowsStar(instance->view));
        },
        30))
        << "the primary did not show " << mode << " with the view; "
        << user::Describe(instance->program) << "\n"
        << user::MonitorLayout();
    ASSERT_TRUE(user::Running(instance->program)) << user::Describe(instance->program);
}

enum class End { Sigterm, Escape, Sigkill };

const char* Name(End end) {
    return end == End::Sigterm ? "SIGTERM" : end == End::Escape ? "Escape" : "SIGKILL";
}

// Ends the instance and waits for its watcher to finish, whatever that has to do.
void EndInstance(Instance* instance, End end) {
    const pid_t watcher = user::WatcherOf(instance->program.pid);
    switch (end) {
    case End::Sigterm:
        kill(instance->program.pid, SIGTERM);
        break;
    case End::Escape:
        user::Activate(instance->view);
        user::PressKey(XK_Escape);
        break;
    case End::Sigkill:
        kill(instance->program.pid, SIGKILL);
        break;
    }
    int status = -1;
    EXPECT_TRUE(user::WaitExit(instance->program, 10, &status)) << "still running";
    if (end != End::Sigkill) {
        EXPECT_EQ(status, 0) << user::Describe(instance->program);
    }
    if (watcher) {
        EXPECT_TRUE(user::WaitFor([&] { return !user::ProcessAlive(watcher); }, 10))
            << "the watcher stays";
    }
}

// After an end the program could not catch, the watcher acts on its own time.
bool LayoutBecomes(const std::string& expected) {
    return user::WaitFor([&] { return user::MonitorLayout() == expected; }, 5);
}

const user::Size kSizeA = {1280, 720}, kSizeB = {1024, 768};

// A goes fullscreen at 1280x720, then B at 1024x768. While one of them still runs, its own mode
// stays on the primary; once both have ended, in either order and however, the rig's layout is
// back.
TEST_F(Monitors, TwoInstancesInEitherOrderLeaveTheLayoutFromBeforeTheFirst) {
    if (user::HasWindowManager()) GTEST_SKIP() << kNeedsNoManager;
    for (End end : {End::Sigterm, End::Escape, End::Sigkill}) {
        for (bool firstEndsFirst : {true, false}) {
            SCOPED_TRACE(std::string(Name(end)) + (firstEndsFirst ? ", A first" : ", B first"));
            Instance a, b;
            OpenFullscreen(&a, kSizeA);
            if (HasFatalFailure()) return;
            OpenFullscreen(&b, kSizeB);
            if (HasFatalFailure()) return;

            if (firstEndsFirst) {
                EndInstance(&a, end);
                EXPECT_EQ(user::PrimaryMonitor().mode, "1024x768") << user::MonitorLayout();
                EXPECT_TRUE(user::Running(b.program));
                EndInstance(&b, end);
            } else {
                EndInstance(&b, end);
                EXPECT_EQ(user::PrimaryMonitor().mode, "1280x720") << user::MonitorLayout();
                EXPECT_TRUE(user::Running(a.program));
                EndInstance(&a, end);
            }
            EXPECT_TRUE(LayoutBecomes(before_)) << user::MonitorLayout();
            if (!LayoutBecomes(before_)) user::Xrandr(rig_);
        }
    }
}

// ---- other clients ----

// Another client changes the monitors while the view runs; at the end, by Escape or by SIGKILL,
// the layout is what the same change leaves without the program: the change stays, and the
// primary is back from the program's mode unless the change was to the primary's own mode.
TEST_F(Monitors, ChangesByOtherClientsDuringFullscreenStay) {
    using Steps = std::vector<std::vector<std::string>>;
    const struct {
        const char* what;
        Steps change;
    } cases[] = {
        {"secondary off", {{"--output", "DUMMY1", "--off"}}},
        {"secondary moved", {{"--output", "DUMMY1", "--pos", "0x200"}}},
        {"secondary re-moded", {{"--output", "DUMMY1", "--mode", "1024x768"}}},
        {"a third output lit",
         {{"--addmode", "DUMMY2", "1024x768"},
          {"--output", "DUMMY2", "--mode", "1024x768", "--pos", "3200x0"}}},
        {"primary re-moded", {{"--output", "DUMMY0", "--mode", "1600x900_60"}}},
    };
    for (const auto& c : cases) {
        const std::string expected = LayoutAfter(c.change);
        ASSERT_NE(expected, before_) << c.what << ": the change changed nothing";
        for (End end : {End::Escape, End::Sigkill}) {
            SCOPED_TRACE(std::string(c.what) + ", " + Name(end));
            Instance instance;
            OpenFullscreen(&instance, kSizeA);
            if (HasFatalFailure()) return;
            for (const auto& step : c.change)
                ASSERT_TRUE(user::Xrandr(step));
            const std::string during = user::MonitorLayout();
            EXPECT_TRUE(user::Running(instance.program));
            EndInstance(&instance, end);
            EXPECT_TRUE(LayoutBecomes(expected)) << "after the change:\n"
                                                 << during << "at the end:\n"
                                                 << user::MonitorLayout() << "expected:\n"
                                                 << expected;
            user::Xrandr(rig_);
            ASSERT_EQ(user::MonitorLayout(), before_);
        }
    }
}

// After another client re-modes the primary, the view still covers the whole primary monitor.
TEST_F(Monitors, TheViewFollowsThePrimaryMonitorThatAnotherClientReModes) {
    Instance instance;
    OpenFullscreen(&instance, kSizeA);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(user::Xrandr({"--output", "DUMMY0", "--mode", "1600x900_60"}));
    const user::Rect m = user::PrimaryMonitor().area;
    ASSERT_EQ(m.width, 1600);
    EXPECT_TRUE(user::WaitFor(
        [&] {
            const user::Rect r = user::ClientRect(instance.view);
            return r.x == m.x && r.y == m.y && r.width == m.width && r.height == m.height &&
                   user::ShowsStar(instance.view);
        },
        10))
        << "client area " << user::ClientRect(instance.view).width << "x"
        << user::ClientRect(instance.view).height << "+" << user::ClientRect(instance.view).x << "+"
        << user::ClientRect(instance.view).y;
    EndInstance(&instance, End::Escape);
    EXPECT_EQ(user::PrimaryMonitor().mode, "1600x900") << "switched back over the change";
}

// ---- the watcher ----

// Stops the program, but not while it holds the server (it grabs it to read the monitors'
// events): stopped there, it would hold every other client, the test's own included.
void StopOutsideAGrab(pid_t program) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        kill(program, SIGSTOP);
        ASSERT_TRUE(user::WaitFor(
            [&] {
                const std::vector<std::string> fields = user::ProcessStat(program);
                return !fields.empty() && fields[0] == "T";
            },
            5))
            << "the program does not stop";
        user::Program probe = user::Launch({"/usr/bin/xrandr", "--current"});
        if (user::WaitExit(probe, 1)) return;
        kill(program, SIGCONT);
        usleep(20 * 1000);
    }
    FAIL() << "the program holds the server whenever it stops";
}

pid_t WaitWatcherOf(pid_t program) {
    pid_t watcher = 0;
    user::WaitFor([&] { return (watcher = user::WatcherOf(program)) != 0; }, 5);
    return watcher;
}

// SIGKILL to the program's whole process group: the watcher is in a session of its own, out of
// that group's reach, and a search of command lines for the program's name does not find it.
TEST_F(Monitors, AKillOfTheProcessGroupIsUndoneByTheWatcher) {
    Instance instance;
    OpenFullscreen(&instance, kSizeA, true);
    if (HasFatalFailure()) return;
    const pid_t watcher = WaitWatcherOf(instance.program.pid);
    ASSERT_NE(watcher, 0) << "no watcher";
    std::string commandLine = user::ReadText("/proc/" + std::to_string(watcher) + "/cmdline");
    std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
    EXPECT_EQ(commandLine.find("gravity-demo"), std::string::npos) << commandLine;
    const std::vector<std::string> fields = user::ProcessStat(watcher);
    ASSERT_GE(fields.size(), 4u);
    EXPECT_NE(fields[2], std::to_string(instance.program.pid)) << "in the program's group";

    kill(-instance.program.pid, SIGKILL);
    int status = -1;
    EXPECT_TRUE(user::WaitExit(instance.program, 10, &status));
    EXPECT_TRUE(LayoutBecomes(before_)) << user::MonitorLayout();
    EXPECT_TRUE(user::WaitFor([&] { return !user::ProcessAlive(watcher); }, 5))
        << "the watcher outlived its work";
}

// A watcher killed while the program runs is replaced, and the new one undoes the switch after
// the program's own kill.
TEST_F(Monitors, AWatcherKilledFirstIsReplaced) {
    Instance instance;
    OpenFullscreen(&instance, kSizeA);
    if (HasFatalFailure()) return;
    const pid_t first = WaitWatcherOf(instance.program.pid);
    ASSERT_NE(first, 0) << "no watcher";
    kill(first, SIGKILL);
    pid_t second = 0;
    EXPECT_TRUE(user::WaitFor(
        [&] {
            second = user::WatcherOf(instance.program.pid);
            return second != 0 && second != first;
        },
        5))
        << "no new watcher";
    kill(instance.program.pid, SIGKILL);
    int status = -1;
    EXPECT_TRUE(user::WaitExit(instance.program, 10, &status));
    EXPECT_TRUE(LayoutBecomes(before_)) << user::MonitorLayout();
}

// ---- other clients' mistakes ----

void WriteRecord(Atom type, const std::vector<long>& items) {
    ::Display* display = user::Connection();
    XChangeProperty(display, DefaultRootWindow(display),
                    XInternAtom(display, "_GRAVITY_DEMO_MODE_SWITCHES", False), type, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(items.data()),
                    int(items.size()));
    XSync(display, False);
}

void DeleteRecord() {
    ::Display* display = user::Connection();
    XDeleteProperty(display, DefaultRootWindow(display),
                    XInternAtom(display, "_GRAVITY_DEMO_MODE_SWITCHES", False));
    XSync(display, False);
}

std::string Hex(unsigned long id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// The program and its watcher killed together, so that nobody undoes the switch: the program
// stopped first, so that it cannot start another watcher.
void KillWithWatcher(Instance* instance) {
    const pid_t watcher = WaitWatcherOf(instance->program.pid);
    ASSERT_NE(watcher, 0) << "no watcher";
    kill(instance->program.pid, SIGSTOP);
    kill(watcher, SIGKILL);
    kill(instance->program.pid, SIGKILL);
    int status = -1;
    EXPECT_TRUE(user::WaitExit(instance->program, 10, &status));
    EXPECT_TRUE(user::WaitFor([&] { return !user::ProcessAlive(watcher); }, 10))
        << "the watcher stays";
    EXPECT_TRUE(user::WaitWindowGone(instance->view, 10));
}

// A switch from a mode that another client added and then took away again: A's switch cannot
// be given back once A and its watcher are gone, but that does not keep B from switching, and B
// gives back what it found.
TEST_F(Monitors, ASwitchThatCannotBeGivenBackDoesNotBlockTheNext) {
    const std::string name = "gd-1920x1080_50";
    ASSERT_TRUE(user::Xrandr({"--newmode", name, "123.750", "1920", "2008", "2052", "2200", "1080",
                              "1084", "1089", "1125"}));
    EXPECT_TRUE(user::Xrandr({"--addmode", "DUMMY0", name}));
    EXPECT_TRUE(user::Xrandr({"--output", "DUMMY0", "--mode", name}));
    Instance a;
    OpenFullscreen(&a, kSizeA);
    if (!HasFatalFailure()) KillWithWatcher(&a);
    EXPECT_TRUE(user::Xrandr({"--delmode", "DUMMY0", name}));
    const std::string expected = user::MonitorLayout();
    EXPECT_EQ(user::PrimaryMonitor().mode, "1280x720") << expected;

    // Other clients take the slots that A's connections left, so B's window does not get A's
    // id (which would make A's switch look alive).
    std::vector<::Display*> clients;
    for (int c = 0; c < 8; ++c)
        if (::Display* client = XOpenDisplay(nullptr)) clients.push_back(client);
    Instance b;
    if (!HasFatalFailure()) OpenFullscreen(&b, kSizeB);
    if (!HasFatalFailure()) {
        EndInstance(&b, End::Escape);
        EXPECT_TRUE(LayoutBecomes(expected)) << user::MonitorLayout() << "expected:\n" << expected;
        EXPECT_FALSE(user::SwitchesRecorded());
    }
    for (::Display* client : clients)
        XCloseDisplay(client);
    user::Xrandr(rig_);
    user::Xrandr({"--rmmode", name});
    DeleteRecord();
}

// Another client replaces the record, or deletes it, during fullscreen: the program's end, and
// its watcher's after a kill, still give back the program's switch.
TEST_F(Monitors, ASwitchWhoseRecordAnotherClientReplacedIsStillUndone) {
    const struct {
        const char* what;
        Atom type; // 0: deleted
        std::vector<long> items;
    } cases[] = {
        {"a string", XA_STRING, {0x2d746f6e, 0x65722d61, 0x64726f63}},
        {"an integer of another layout", XA_INTEGER, {0x47445357, 1, 2, 3}},
        {"the magic number alone", XA_INTEGER, {kModeSwitchMagic}},
        {"deleted", 0, {}},
    };
    for (const auto& c : cases) {
        for (End end : {End::Escape, End::Sigkill}) {
            SCOPED_TRACE(std::string(c.what) + ", " + Name(end));
            Instance instance;
            OpenFullscreen(&instance, kSizeA);
            if (HasFatalFailure()) return;
            if (c.type)
                WriteRecord(c.type, c.items);
            else
                DeleteRecord();
            EndInstance(&instance, end);
            EXPECT_TRUE(LayoutBecomes(before_)) << user::MonitorLayout();
            EXPECT_FALSE(user::SwitchesRecorded());
            user::Xrandr(rig_);
            DeleteRecord();
        }
    }
}

// A's window id, once A and its watcher are gone, taken by another client that happens to get
// it: A's switch is still a dead one's, which B's switch ends first.
TEST_F(Monitors, AWindowThatGetsADeadSwitchersIdDoesNotKeepItsSwitch) {
    Instance a;
    OpenFullscreen(&a, kSizeA);
    if (HasFatalFailure()) return;
    const user::WindowId dead = a.view;
    KillWithWatcher(&a);
    if (HasFatalFailure()) return;

    // The server hands a client slot that has come free to the next client, and each client's
    // ids start again from the slot's base.
    constexpr unsigned long kClientIds = 0x1fffff;
    std::vector<::Display*> clients;
    ::Window holder = 0;
    for (int c = 0; c < 40 && !holder; ++c) {
        ::Display* client = XOpenDisplay(nullptr);
        if (!client) break;
        clients.push_back(client);
        ::Window w = XCreateWindow(client, DefaultRootWindow(client), 0, 0, 1, 1, 0, 0, InputOnly,
                                   CopyFromParent, 0, nullptr);
        if ((w & ~kClientIds) != (dead & ~kClientIds)) continue;
        while (w < dead)
            w = XCreateWindow(client, DefaultRootWindow(client), 0, 0, 1, 1, 0, 0, InputOnly,
                              CopyFromParent, 0, nullptr);
        XSync(client, False);
        if (w == dead) holder = w;
    }
    EXPECT_EQ(holder, dead) << "no client got the dead view's id " << Hex(dead);
    if (holder == dead) {
        Instance b;
        OpenFullscreen(&b, kSizeB);
        if (!HasFatalFailure()) {
            EndInstance(&b, End::Escape);
            EXPECT_TRUE(LayoutBecomes(before_)) << user::MonitorLayout();
            EXPECT_FALSE(user::SwitchesRecorded());
        }
    }
    for (::Display* client : clients)
        XCloseDisplay(client);
    user::Xrandr(rig_);
    DeleteRecord();
}

// A goes fullscreen, then B; another client then sets the primary to A's own mode. That is the
// other client's choice, and stays when B ends and when A ends.
TEST_F(Monitors, AnotherClientsChoiceOfAnInstancesOwnModeStays) {
    if (user::HasWindowManager()) GTEST_SKIP() << kNeedsNoManager;
    for (End end : {End::Escape, End::Sigkill}) {
        SCOPED_TRACE(Name(end));
        Instance a, b;
        OpenFullscreen(&a, kSizeA);
        if (HasFatalFailure()) return;
        const unsigned long modeOfA = user::PrimaryMonitor().modeId;
        OpenFullscreen(&b, kSizeB);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(user::Xrandr({"--output", "DUMMY0", "--mode", Hex(modeOfA)}));
        const std::string expected = user::MonitorLayout();
        EndInstance(&b, end);
        EXPECT_TRUE(LayoutBecomes(expected)) << user::MonitorLayout();
        EndInstance(&a, end);
        EXPECT_TRUE(LayoutBecomes(expected)) << user::MonitorLayout() << "expected:\n" << expected;
        EXPECT_FALSE(user::SwitchesRecorded());
        user::Xrandr(rig_);
        DeleteRecord();
    }
}

// Another client sets the primary to another mode and then to the program's own again: that is
// its choice too, and stays at the program's end: also at a kill right after it, which the
// program, stopped all the while, never saw.
TEST_F(Monitors, AnotherClientsSetBackToTheProgramsModeStays) {
    const struct {
        End end;
        bool stopped;
    } cases[] = {{End::Escape, false}, {End::Sigkill, false}, {End::Sigkill, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Name(c.end)) + (c.stopped ? ", stopped" : ""));
        Instance instance;
        OpenFullscreen(&instance, kSizeA);
        if (HasFatalFailure()) return;
        if (c.stopped) StopOutsideAGrab(instance.program.pid);
        if (HasFatalFailure()) return;
        const std::string mode = Hex(user::PrimaryMonitor().modeId);
        ASSERT_TRUE(user::Xrandr({"--output", "DUMMY0", "--mode", "1920x1080"}));
        ASSERT_TRUE(user::Xrandr({"--output", "DUMMY0", "--mode", mode}));
        const std::string expected = user::MonitorLayout();
        EndInstance(&instance, c.end);
        EXPECT_TRUE(LayoutBecomes(expected)) << user::MonitorLayout() << "expected:\n" << expected;
        EXPECT_FALSE(user::SwitchesRecorded());
        user::Xrandr(rig_);
        DeleteRecord();
    }
}

// A goes fullscreen, another client changes the monitors, B goes fullscreen, and both end in
// either order. When the change re-modes the primary and then sets A's mode again, B found the
// other client's mode, not A's, and that stays. When the change moves the other monitor or
// turns it off, A sees that its own got no other mode, so B still began from A's switch, and
// the primary comes back from before A, with the change kept.
TEST_F(Monitors, ChangesBetweenTwoInstancesSwitchesAreTheOtherClients) {
    if (user::HasWindowManager()) GTEST_SKIP() << kNeedsNoManager;
    using Steps = std::vector<std::vector<std::string>>;
    const struct {
        const char* what;
        Steps change; // "A" stands for A's mode
        bool primary; // the change re-modes the primary: it stays as the change left it
    } cases[] = {
        {"the primary re-moded to A's mode",
         {{"--output", "DUMMY0", "--mode", "1600x900_60"}, {"--output", "DUMMY0", "--mode", "A"}},
         true},
        {"the other monitor moved", {{"--output", "DUMMY1", "--pos", "0x200"}}, false},
        // xrandr turns the primary off and on again, at another place, to shrink the screen
        {"the other monitor off", {{"--output", "DUMMY1", "--off"}}, false},
    };
    for (const auto& c : cases) {
        const std::string afterChange = c.primary ? "" : LayoutAfter(c.change);
        for (bool firstEndsFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (firstEndsFirst ? ", A first" : ", B first"));
            Instance a, b;
            OpenFullscreen(&a, kSizeA);
            if (HasFatalFailure()) return;
            const std::string modeOfA = Hex(user::PrimaryMonitor().modeId);
            for (std::vector<std::string> step : c.change) {
                std::replace(step.begin(), step.end(), std::string("A"), modeOfA);
                ASSERT_TRUE(user::Xrandr(step));
            }
            const std::string expected = c.primary ? user::MonitorLayout() : afterChange;
            OpenFullscreen(&b, kSizeB);
            if (HasFatalFailure()) return;
            EndInstance(firstEndsFirst ? &a : &b, End::Escape);
            EXPECT_EQ(user::PrimaryMonitor().mode, firstEndsFirst ? "1024x768" : "1280x720");
            EndInstance(firstEndsFirst ? &b : &a, End::Escape);
            EXPECT_TRUE(LayoutBecomes(expected)) << user::MonitorLayout() << "expected:\n"
                                                 << expected;
            EXPECT_FALSE(user::SwitchesRecorded());
            user::Xrandr(rig_);
            DeleteRecord();
        }
    }
}

// A record that no instance could have written: 40 entries whose window is the root, in the
// layout of the record before the hand-over's timestamps and in today's. Fullscreen works
// through it, and the end leaves no record.
TEST_F(Monitors, ARecordOfImpossibleEntriesDoesNotStopFullscreen) {
    const user::Monitor primary = user::PrimaryMonitor();
    const long root = long(DefaultRootWindow(user::Connection()));
    const long crtc = long(primary.crtc), mode = long(primary.modeId);
    const std::vector<long> earlier = {1, root, crtc, mode, mode, 3200, 1080, 846, 285, 0};
    const std::vector<long> current = {1, root, crtc, mode, mode, 0, 0, 3200, 1080, 846, 285, 0};
    const struct {
        const char* what;
        long magic;
        const std::vector<long>& entry;
    } layouts[] = {{"the earlier layout", 0x47445357, earlier},
                   {"the current layout", kModeSwitchMagic, current}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.what);
        std::vector<long> items = {layout.magic};
        for (long token = 1; token <= 40; ++token) {
            items.insert(items.end(), layout.entry.begin(), layout.entry.end());
            items[items.size() - layout.entry.size()] = token;
        }
        WriteRecord(XA_INTEGER, items);
        Instance instance;
        OpenFullscreen(&instance, kSizeA);
        if (HasFatalFailure()) return;
        EndInstance(&instance, End::Escape);
        EXPECT_TRUE(LayoutBecomes(before_)) << user::MonitorLayout();
        EXPECT_FALSE(user::SwitchesRecorded());
        user::Xrandr(rig_);
        DeleteRecord();
    }
}

// A record full of switches that are alive (windows that carry their tokens): fullscreen fails,
// says that the record is full, and changes no monitor.
TEST_F(Monitors, AFullRecordFailsSayingSo) {
    ::Display* display = user::Connection();
    const user::Monitor primary = user::PrimaryMonitor();
    const Atom marker = XInternAtom(display, "_GRAVITY_DEMO_MODE_SWITCHER", False);
    ModeSwitches full;
    std::vector<::Window> switchers;
    for (long token = 1; token <= kMaxModeSwitches; ++token) {
        const ::Window w = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0,
                                         InputOnly, CopyFromParent, 0, nullptr);
        XChangeProperty(display, w, marker, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&token), 1);
        switchers.push_back(w);
        ModeSwitch& s = full.at[full.count++];
        s = {token, long(w), long(primary.crtc), long(primary.modeId), long(primary.modeId)};
        s.screenWidth = 3200;
        s.screenHeight = 1080;
    }
    std::vector<long> items(kMaxModeSwitchItems);
    items.resize(size_t(FormatModeSwitches(full, items.data())));
    WriteRecord(XA_INTEGER, items);

    user::Size desktop;
    const std::vector<user::Size> list = user::ExpectedResolutions(&desktop);
    const auto from = std::find(list.begin(), list.end(), desktop);
    const auto to = std::find(list.begin(), list.end(), kSizeA);
    ASSERT_TRUE(from != list.end() && to != list.end());
    user::Program program = user::Launch({GD_PROGRAM});
    const user::WindowId dialog = user::WaitDialog(program);
    ASSERT_NE(dialog, 0u) << user::Describe(program);
    ASSERT_TRUE(user::MoveInResolutionList(dialog, int(to - from)));
    user::ClickControl(dialog, user::Control::Launch);
    int status = -1;
    EXPECT_TRUE(user::WaitExit(program, 30, &status)) << user::Describe(program);
    EXPECT_EQ(status, 1);
    EXPECT_NE(user::ReadText(program.errFile).find("is full"), std::string::npos)
        << user::Describe(program);
    EXPECT_EQ(user::MonitorLayout(), before_);
    for (::Window w : switchers)
        XDestroyWindow(display, w);
    DeleteRecord();
}

} // namespace
