// The resolution list and the switch rate interlaced and double-scanned modes as XRandR's mode
// info does, and so alike: the list shows such a mode at its true whole rate, and the switch
// finds the very mode by that rate. The modes are added to the dummy Xorg's primary output for
// the test and taken away again, so the other tests see the server's own.

#include "display_config.h"
#include "platform_reset.h"
#include "x11_modes.h"

#include <gtest/gtest.h>

// After gtest, whose names Xlib's macros would take.
#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct FlaggedMode {
    const char* name;
    const char* line; // xrandr --newmode's clock, timings and flags
    int width, height;
    int hertz; // the field rate; the frame rate for a progressive mode
};

// Each at a size and rate that the server's own modes lack, so the list shows it by itself.
const FlaggedMode kModes[] = {
    // 74.25 MHz / (1650 x 750) = 60 frames, each of two fields: 120 Hz.
    {"gd-1280x720i", "74.25 1280 1390 1430 1650 720 725 730 750 +hsync +vsync Interlace", 1280, 720,
     120},
    // 40 MHz / (1056 x 628) = 60.3 Hz with each line drawn twice: 30 Hz.
    {"gd-800x600d", "40.0 800 840 968 1056 600 601 605 628 +hsync +vsync DoubleScan", 800, 600, 30},
    // Both: twice the fields of twice-drawn lines, 40.625 MHz / (1300 x 625) = 50 Hz.
    {"gd-1100x600id", "40.625 1100 1150 1200 1300 600 605 610 625 Interlace DoubleScan", 1100, 600,
     50},
};

const char kOutput[] = "DUMMY0"; // the dummy Xorg's primary, on one monitor or two

bool Xrandr(const std::string& arguments) {
    return std::system(("xrandr " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// The modes on the primary output while it lives.
struct AddedModes {
    AddedModes() {
        for (const FlaggedMode& m : kModes)
            added.push_back(Xrandr(std::string("--newmode ") + m.name + " " + m.line) &&
                            Xrandr(std::string("--addmode ") + kOutput + " " + m.name));
    }
    ~AddedModes() {
        for (const FlaggedMode& m : kModes) {
            Xrandr(std::string("--delmode ") + kOutput + " " + m.name);
            Xrandr(std::string("--rmmode ") + m.name);
        }
    }
    std::vector<bool> added;
};

bool Listed(const X11ModeList& list, const FlaggedMode& m) {
    for (const X11Mode& listed : list.modes)
        if (listed.width == m.width && listed.height == m.height && listed.hertz == m.hertz)
            return true;
    return false;
}

} // namespace

TEST(ModeRates, InterlaceAndDoubleScanCountInTheListAndTheSwitch) {
    const char* server = std::getenv("GD_XSERVER");
    if (!server || std::strcmp(server, "xorg") != 0)
        GTEST_SKIP() << "needs Xorg with the dummy driver, whose modes xrandr adds to";
    ResetPlatform();
    AddedModes modes;
    for (size_t i = 0; i < modes.added.size(); ++i)
        ASSERT_TRUE(modes.added[i]) << "xrandr did not add " << kModes[i].name;

    const X11ModeList list = ReadX11Modes(nullptr);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    DisplayConfig config;
    ASSERT_TRUE(ReadDisplayConfig(display, &config));
    for (const FlaggedMode& m : kModes) {
        SCOPED_TRACE(m.name);
        EXPECT_TRUE(Listed(list, m))
            << m.width << "x" << m.height << " not listed at " << m.hertz << " Hz";
        OutputMode found;
        ASSERT_TRUE(FindPrimaryMode(display, config, m.width, m.height, m.hertz, &found));
        EXPECT_EQ(std::lround(found.hertz), m.hertz);
    }
    XCloseDisplay(display);
}
