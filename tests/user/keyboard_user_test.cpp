// The 3D view's keys under the layouts and remaps users set: the server's keymap changed with
// setxkbmap, physical keys pressed through XTest by their keycodes, and what they did judged by
// the readout's mass factors and by the program's end.

#include "harness.h"
#include "program_windows.h"
#include "view_readout.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

// After gtest: Xlib defines None and Bool.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Runs an X tool on the test server; "" when it succeeded, else what went wrong.
std::string RunTool(const std::vector<std::string>& argv) {
    user::Program tool = user::Launch(argv);
    int status = -1;
    if (tool.pid < 0) return "cannot start " + argv[0];
    if (!user::WaitExit(tool, 30, &status)) return argv[0] + " did not finish";
    return status == 0 ? "" : argv[0] + " failed, " + user::Describe(tool);
}

struct LayoutCase {
    const char* name;
    std::vector<std::string> layout; // setxkbmap's arguments
    const char* endKey;              // the physical key, by its XKB name, that ends the view
    const char* inertKey = nullptr;  // one that must not end it
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

// Each names its layout and options in full: setxkbmap keeps what is not named.
const LayoutCase kLayouts[] = {
    {"CapsLockMadeEscape", {"-layout", "us", "-option", "", "-option", "caps:escape"}, "CAPS"},
    {"CapsLockSwappedWithEscape",
     {"-layout", "us", "-option", "", "-option", "caps:swapescape"},
     "CAPS",
     "ESC"},
    {"German", {"-layout", "de", "-option", ""}, "ESC"},
    {"French", {"-layout", "fr", "-option", ""}, "ESC"},
};

// When the layout is set: before the program starts, or while the view runs (the program must
// follow the change).
enum class When { BeforeStart, WhileTheViewRuns };

void PrintTo(When when, std::ostream* out) {
    *out << (when == When::BeforeStart ? "set before the start" : "set while the view runs");
}

// The names the keymap was made from (rules, model, layout, variant, options), which setxkbmap
// keeps on the root window and reads back for what it is not told.
Atom RulesNamesAtom() {
    return XInternAtom(user::Connection(), "_XKB_RULES_NAMES", False);
}

std::string RulesNames() {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string names;
    if (XGetWindowProperty(user::Connection(), DefaultRootWindow(user::Connection()),
                           RulesNamesAtom(), 0, 4096, False, XA_STRING, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        names.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return names;
}

void SetRulesNames(const std::string& names) {
    XChangeProperty(user::Connection(), DefaultRootWindow(user::Connection()), RulesNamesAtom(),
                    XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(names.data()), int(names.size()));
    XSync(user::Connection(), False);
}

// Later tests type on the same server: each case gets back the keymap as it found it, the names
// it was made from, and the locked modifiers (a Caps Lock it switched on).
class ViewKeys : public ::testing::TestWithParam<std::tuple<LayoutCase, When>> {
protected:
    void SetUp() override {
        display_ = user::Env("DISPLAY");
        saved_ = ::testing::TempDir() + "gd-keymap-" + std::to_string(getpid()) + ".xkb";
        ASSERT_EQ(RunTool({"/usr/bin/xkbcomp", "-xkb", display_, saved_}), "");
        XkbStateRec state;
        XkbGetState(user::Connection(), XkbUseCoreKbd, &state);
        lockedModifiers_ = state.locked_mods;
        rulesNames_ = RulesNames();
    }

    void TearDown() override {
        XkbLockModifiers(user::Connection(), XkbUseCoreKbd, 0xff, lockedModifiers_);
        XSync(user::Connection(), False);
        EXPECT_EQ(RunTool({"/usr/bin/xkbcomp", saved_, display_}), "");
        std::remove(saved_.c_str());
        SetRulesNames(rulesNames_);
    }

    std::string SetLayout(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {"/usr/bin/setxkbmap", "-display", display_};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunTool(argv);
    }

    std::string display_, saved_, rulesNames_;
    unsigned lockedModifiers_ = 0;
};

unsigned Key(const char* name) {
    return user::KeyCodeNamed(name);
}

// Waits for the condition while the program runs; false as soon as it has ended.
bool WaitWhileRunning(user::Program& program, const std::function<bool()>& condition) {
    user::WaitFor([&] { return !user::Running(program) || condition(); }, 10);
    return user::Running(program) && condition();
}

TEST_P(ViewKeys, EscapeTheFunctionKeysAndTheArrowsActWhereTheLayoutPutsThem) {
    const auto& [layout, when] = GetParam();
    if (when == When::BeforeStart) {
        ASSERT_EQ(SetLayout(layout.layout), "");
    }
    user::Program program = user::Launch({GD_PROGRAM});
    user::WindowId view = user::OpenWindowedView(program);
    ASSERT_NE(view, 0u) << user::Describe(program);
    if (when == When::WhileTheViewRuns) {
        ASSERT_EQ(SetLayout(layout.layout), "");
    }
    auto shows = [&](int line, const std::string& figure) {
        return WaitWhileRunning(program, [&] { return user::Figure(view, line) == figure; });
    };
    const std::string ended =
        layout.inertKey ? std::string(layout.inertKey) + " ended the view" : "the view ended";

    if (layout.inertKey) user::PressKeyCode(Key(layout.inertKey));
    user::PressKeyCode(Key("FK01"));
    ASSERT_TRUE(shows(user::kStarFactorLine, "10.0000000"))
        << (user::Running(program) ? "F1: " + user::Figure(view, user::kStarFactorLine) : ended);
    user::PressKeyCode(Key("FK02"));
    ASSERT_TRUE(shows(user::kPlanetFactorLine, "100000.000"))
        << (user::Running(program) ? "F2: " + user::Figure(view, user::kPlanetFactorLine) : ended);

    // Each arrow, held, moves its factor its way.
    const struct {
        const char* key;
        int line;
        double direction;
    } arrows[] = {
        {"UP", user::kStarFactorLine, 1},
        {"DOWN", user::kStarFactorLine, -1},
        {"RGHT", user::kPlanetFactorLine, 1},
        {"LEFT", user::kPlanetFactorLine, -1},
    };
    for (const auto& arrow : arrows) {
        const double before = user::FigureValue(view, arrow.line);
        user::KeyCodeEvent(Key(arrow.key), true);
        const bool moved = WaitWhileRunning(program, [&] {
            return (user::FigureValue(view, arrow.line) - before) * arrow.direction > 0;
        });
        user::KeyCodeEvent(Key(arrow.key), false);
        ASSERT_TRUE(moved) << (user::Running(program)
                                   ? std::string(arrow.key) + ": " + std::to_string(before) +
                                         " became " + user::Figure(view, arrow.line)
                                   : ended);
    }
    // Many frames have tested Escape since the inert key went down.
    ASSERT_TRUE(user::Running(program)) << ended;

    user::PressKeyCode(Key(layout.endKey));
    int status = -1;
    EXPECT_TRUE(user::WaitExit(program, 10, &status)) << layout.endKey << " did not end the view";
    EXPECT_EQ(status, 0) << user::Describe(program);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ViewKeys,
                         ::testing::Combine(::testing::ValuesIn(kLayouts),
                                            ::testing::Values(When::BeforeStart,
                                                              When::WhileTheViewRuns)),
                         [](const auto& test) {
                             return std::string(std::get<LayoutCase>(test.param).name) +
                                    (std::get<When>(test.param) == When::BeforeStart
                                         ? "SetBeforeStart"
                                         : "SetWhileTheViewRuns");
                         });

} // namespace
