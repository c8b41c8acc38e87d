// The settings dialog on the desktops people have: where it opens with a task bar at the top,
// with two monitors and without a window manager, what it tells task bars and docks about
// itself, and what the window manager offers to do with it. The set-up comes from
// run-with-x.sh (GD_WM, GD_MONITORS); a case that needs another set-up skips and says which.

#include "harness.h"
#include "program_windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

// After gtest: Xlib defines None and Bool.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;

// A window property's 32-bit items (atoms, cardinals); empty when it is not set.
std::vector<long> Longs(user::WindowId window, const char* property) {
    Display* d = user::Connection();
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(d, window, XInternAtom(d, property, False), 0, 4096, False,
                           AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
        data && format == 32)
        out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
    if (data) XFree(data);
    return out;
}

std::string Text(user::WindowId window, const char* property) {
    Display* d = user::Connection();
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(d, window, XInternAtom(d, property, False), 0, 4096, False,
                           AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
        data && format == 8)
        out.assign(reinterpret_cast<char*>(data), items);
    if (data) XFree(data);
    return out;
}

std::set<std::string> AllowedActions(user::WindowId window) {
    std::set<std::string> names;
    for (long atom : Longs(window, "_NET_WM_ALLOWED_ACTIONS")) {
        char* name = XGetAtomName(user::Connection(), Atom(atom));
        if (name) names.insert(name);
        if (name) XFree(name);
    }
    return names;
}

// The value of key= in the program's desktop file (whatever the file is called).
std::string DesktopFileValue(const std::string& key) {
    for (const auto& entry : fs::directory_iterator(fs::path(GD_SOURCE_DIR) / "packaging")) {
        if (entry.path().extension() != ".desktop") continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line))
            if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return "";
}

user::WindowId StartDialog(user::Program& program) {
    program = user::Launch({GD_PROGRAM});
    return user::WaitDialog(program);
}

void Cancel(user::Program& program, user::WindowId dialog) {
    user::ClickControl(dialog, user::Control::Cancel);
    int status = -1;
    EXPECT_TRUE(user::WaitExit(program, 10, &status));
    EXPECT_EQ(status, 0) << user::Describe(program);
}

} // namespace

// The frame's top-left corner, 512 x 480 centred on the primary monitor's work area: icewm's
// task bar takes the top 26 lines of the primary, which with two monitors is the right one.
TEST(DialogDesktop, OpensCentredOnThePrimaryMonitorsWorkArea) {
    struct Case {
        const char* wm;
        const char* monitors;
        int x, y;
    } cases[] = {
        {"none", "1", 704, 300},  {"openbox", "1", 704, 300},  {"icewm", "1", 704, 313},
        {"none", "2", 1984, 300}, {"openbox", "2", 1984, 300}, {"icewm", "2", 1984, 313},
    };
    const std::string wm = user::Env("GD_WM"), monitors = user::Env("GD_MONITORS");
    const Case* expected = nullptr;
    for (const Case& c : cases)
        if (wm == c.wm && monitors == c.monitors) expected = &c;
    if (!expected)
        GTEST_SKIP() << "no expected place for GD_WM=" << wm << " GD_MONITORS=" << monitors;

    user::Program program;
    user::WindowId dialog = StartDialog(program);
    ASSERT_NE(dialog, 0u) << user::Describe(program);
    user::Rect frame = user::FrameRect(dialog);
    EXPECT_EQ(frame.x, expected->x) << wm << ", " << monitors << " monitor(s)";
    EXPECT_EQ(frame.y, expected->y) << wm << ", " << monitors << " monitor(s)";
    EXPECT_EQ(frame.width, 512);
    EXPECT_EQ(frame.height, 480);
    Cancel(program, dialog);
}

// Task bars show the program's icon on both windows, docks group them with the menu entry by
// their class, and the minimised dialog is named by its whole title. The class is the
// program's own name, whatever its executable file is called.
TEST(DialogDesktop, BothWindowsCarryTheProgramsIdentity) {
    const std::string startupClass = DesktopFileValue("StartupWMClass");
    ASSERT_FALSE(startupClass.empty()) << "no StartupWMClass in the desktop file";
    // A copy under another name, with the logo it finds beside itself, in a folder of this
    // run's own.
    const fs::path folder = user::ScratchPath("renamed");
    fs::create_directories(folder);
    const fs::path program(GD_PROGRAM), renamed = folder / "another-name";
    fs::copy_file(program, renamed, fs::copy_options::overwrite_existing);
    fs::copy(program.parent_path() / "logo", folder / "logo",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    for (const fs::path& executable : {program, renamed}) {
        SCOPED_TRACE(executable.filename().string());
        user::Program running = user::Launch({executable.string()});
        user::WindowId dialog = user::WaitDialog(running);
        ASSERT_NE(dialog, 0u) << user::Describe(running);
        EXPECT_EQ(user::IconDifferences(dialog), "") << "dialog";
        EXPECT_EQ(user::WindowClass(dialog), startupClass + "/" + startupClass);
        const std::string title = user::WindowTitle(dialog);
        EXPECT_EQ(Text(dialog, "WM_ICON_NAME"), title);
        EXPECT_EQ(Text(dialog, "_NET_WM_ICON_NAME"), title);

        user::ClickControl(dialog, user::Control::Windowed);
        user::ClickControl(dialog, user::Control::Launch);
        user::WindowId view = user::WaitView(running);
        ASSERT_NE(view, 0u) << user::Describe(running);
        EXPECT_EQ(user::IconDifferences(view), "") << "view";
        EXPECT_EQ(user::WindowClass(view), startupClass + "/" + startupClass);
        user::CloseWindow(view);
        int status = -1;
        EXPECT_TRUE(user::WaitExit(running, 10, &status));
        EXPECT_EQ(status, 0) << user::Describe(running);
    }
}

// A fixed-size window with a title bar and a close box: the manager may move and close it, and
// offers no minimise, maximise or resize. Openbox never lets a window's hints take minimise
// away (only a menu or toolbar window type does), so there it is left to the Motif hints.
TEST(DialogDesktop, OffersOnlyMoveAndClose) {
    const std::string wm = user::Env("GD_WM");
    if (wm != "openbox" && wm != "icewm")
        GTEST_SKIP() << "needs a window manager (GD_WM=" << wm << ")";
    user::Program program;
    user::WindowId dialog = StartDialog(program);
    ASSERT_NE(dialog, 0u) << user::Describe(program);

    // Functions and decorations given, and of the functions only move (4) and close (32).
    std::vector<long> motif = Longs(dialog, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u);
    EXPECT_EQ(motif[0] & 3, 3);
    EXPECT_EQ(motif[1], 4 | 32);

    std::set<std::string> actions;
    user::WaitFor([&] { return !(actions = AllowedActions(dialog)).empty(); }, 5);
    EXPECT_TRUE(actions.count("_NET_WM_ACTION_CLOSE"));
    EXPECT_TRUE(actions.count("_NET_WM_ACTION_MOVE"));
    for (const char* gone :
         {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        EXPECT_FALSE(actions.count(gone)) << gone;
    if (wm != "openbox") {
        EXPECT_FALSE(actions.count("_NET_WM_ACTION_MINIMIZE"));
    }
    Cancel(program, dialog);
}

// A manager that moves its frame without telling the client, as weston's XWayland places a
// window once it has drawn: here a frame of the test's own, moved after the program has heard
// of it. The list still drops down over its box, whether a click or Space opens it. Before,
// FLTK put it where the window had been when last told, as far off as the frame had moved.
TEST(DialogDesktop, TheListOpensOverItsBoxAfterAFrameMovedUntold) {
    const std::string wm = user::Env("GD_WM");
    if (wm != "none") GTEST_SKIP() << "puts its own frame round the dialog (GD_WM=" << wm << ")";
    user::Program program;
    user::WindowId dialog = StartDialog(program);
    ASSERT_NE(dialog, 0u) << user::Describe(program);
    Display* d = user::Connection();
    const user::Rect client = user::ClientRect(dialog);
    const Window frame = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, client.width + 40,
                                             client.height + 60, 0, 0, 0);
    XMapWindow(d, frame);
    XReparentWindow(d, dialog, frame, 20, 40);
    XSync(d, False);
    // Unmapped by the reparenting, the dialog lost the focus.
    ASSERT_TRUE(user::Activate(dialog));
    // Open and closed once in the frame: the program has heard where the frame put it.
    user::WindowId list = user::OpenResolutionList(dialog);
    ASSERT_NE(list, 0u) << "no list in the frame";
    user::PressKey(XK_Escape);
    ASSERT_TRUE(user::WaitWindowGone(list, 5));

    const user::Point combo = user::ControlCentre(user::Control::Combo);
    struct Case {
        const char* how;
        int frameX, frameY;
    } cases[] = {{"click", 600, 300}, {"Space", 200, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        XMoveWindow(d, frame, c.frameX, c.frameY);
        XSync(d, False);
        const user::Rect moved = user::ClientRect(dialog);
        ASSERT_EQ(moved.x, c.frameX + 20);
        ASSERT_EQ(moved.y, c.frameY + 40);
        // A click before left the focus in the box.
        list = std::string(c.how) == "click" ? user::OpenResolutionList(dialog)
                                             : user::OpenFocusedResolutionList();
        ASSERT_NE(list, 0u) << "no list opened";
        const user::Rect shown = user::ClientRect(list);
        const int boxX = moved.x + combo.x, boxY = moved.y + combo.y;
        EXPECT_LE(shown.x, boxX);
        EXPECT_GE(shown.x + shown.width, boxX);
        EXPECT_LE(shown.y, boxY);
        EXPECT_GE(shown.y + shown.height, boxY);
        user::PressKey(XK_Escape);
        ASSERT_TRUE(user::WaitWindowGone(list, 5));
    }
    Cancel(program, dialog);
    XDestroyWindow(d, frame);
    XSync(d, False);
}
