// The settings dialog's decisions: where the window goes, how high the logo canvas is, what
// each event does and what a launch yields.

#include "graphics_modes.h"
#include "gui.h"
#include "pixmap.h"
#include "platform_reset.h"
#include "resolution_list.h"
#include "settings_dialog.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsDialog, WindowIsCentredOnTheWorkAreaByIntegerHalves) {
    struct {
        int workX, workY, workWidth, workHeight, x, y;
    } cases[] = {
        {0, 0, 1920, 1040, 704, 280},
        {0, 0, 1366, 728, 427, 124},
        {0, 0, 1920, 1080, 704, 300},
        {0, 0, 1365, 727, 426, 123},       // halves truncate before the subtraction
        {0, 0, 400, 300, -56, -90},        // a desktop smaller than the dialog
        {0, 26, 1920, 1054, 704, 313},     // a task bar along the top
        {1280, 0, 1920, 1080, 1984, 300},  // the primary monitor right of another
        {1280, 26, 1920, 1054, 1984, 313}, // both
    };
    for (const auto& c : cases) {
        DialogPosition p = DialogWindowPosition(c.workX, c.workY, c.workWidth, c.workHeight);
        EXPECT_EQ(p.x, c.x) << c.workX << "," << c.workY << " " << c.workWidth << "x"
                            << c.workHeight;
        EXPECT_EQ(p.y, c.y) << c.workX << "," << c.workY << " " << c.workWidth << "x"
                            << c.workHeight;
    }
}

TEST(SettingsDialog, CanvasIsAsHighAsTheLogoAndThePanelStays) {
    TPixmap logo;
    logo.width = 512;
    logo.height = 256;
    EXPECT_EQ(kPanelTop - LogoCanvasHeight(&logo), 10); // the gap above the panel
    logo.height = 300;
    EXPECT_EQ(LogoCanvasHeight(&logo), 300);
    EXPECT_GT(LogoCanvasHeight(&logo), kPanelTop); // reaches under the panel's top edge
    // No logo: the designed height, painted black.
    EXPECT_EQ(LogoCanvasHeight(nullptr), 256);
}

TEST(SettingsDialog, EachEventHasItsAction) {
    TGadget window, canvas, panel, combo, fullscreen, windowed, launch, cancel;
    TTimer redrawTimer, otherTimer;
    SettingsDialog d;
    d.redrawTimer = &redrawTimer;
    d.window = &window;
    d.canvas = &canvas;
    d.panel = &panel;
    d.combo = &combo;
    d.fullscreen = &fullscreen;
    d.windowed = &windowed;
    d.launch = &launch;
    d.cancel = &cancel;

    struct {
        int event;
        void* source;
        DialogAction action;
    } cases[] = {
        {EVENT_WINDOWCLOSE, &window, DialogAction::End},
        {EVENT_WINDOWCLOSE, nullptr, DialogAction::End},
        {EVENT_APPTERMINATE, nullptr, DialogAction::End},
        {EVENT_GADGETACTION, &cancel, DialogAction::End},
        {EVENT_GADGETACTION, &launch, DialogAction::Launch},
        {EVENT_GADGETACTION, &combo, DialogAction::Ignore},
        {EVENT_GADGETACTION, &fullscreen, DialogAction::Ignore},
        {EVENT_GADGETACTION, &windowed, DialogAction::Ignore},
        {EVENT_GADGETSELECT, &combo, DialogAction::Ignore},
        {EVENT_GADGETSELECT, &launch, DialogAction::Ignore},
        {EVENT_TIMERTICK, &redrawTimer, DialogAction::Repaint},
        {EVENT_TIMERTICK, &otherTimer, DialogAction::Ignore},
        {EVENT_TIMERTICK, nullptr, DialogAction::Ignore},
        {EVENT_GADGETPAINT, &canvas, DialogAction::Paint},
        {EVENT_GADGETPAINT, &window, DialogAction::Paint},
        {EVENT_GADGETPAINT, nullptr, DialogAction::Paint},
        {12345, &launch, DialogAction::Ignore},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DialogEventAction(d, c.event, c.source), c.action)
            << "event " << c.event << " index " << (&c - cases);

    // Without a redraw timer no tick repaints, not even one without a source.
    d.redrawTimer = nullptr;
    EXPECT_EQ(DialogEventAction(d, EVENT_TIMERTICK, nullptr), DialogAction::Ignore);
}

class LaunchChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPlatform();
        resolutionKeys[0] = "1280x720";
        resolutionKeys[1] = "1920x1080";
        resolutionKeys[2] = "640x720";
        OverrideGraphicsModes({}, 1600, 900);
    }
    void TearDown() override { ResetPlatform(); }
};

TEST_F(LaunchChoiceTest, SizeComesFromTheKeyAndModeFromTheFullscreenButton) {
    struct {
        int item, state, width, height, fullscreen;
    } cases[] = {
        {1, 1, 1920, 1080, 1}, {1, 0, 1920, 1080, 0}, {0, 1, 1280, 720, 1},
        {2, 0, 640, 720, 0},   {0, -1, 1280, 720, 0},
    };
    for (const auto& c : cases) {
        DisplayChoice choice = LaunchChoice(c.item, c.state);
        EXPECT_EQ(choice.width, c.width) << "item " << c.item;
        EXPECT_EQ(choice.height, c.height) << "item " << c.item;
        EXPECT_EQ(choice.fullscreen, c.fullscreen) << "item " << c.item << " state " << c.state;
    }
}

// Fullscreen opens at the desktop's size; a window of that size would hang off the work area
// with its frame, so it is left to the display to make it as large as the area holds.
TEST_F(LaunchChoiceTest, WithoutASelectedItemFullscreenTakesTheDesktopSizeAndAWindowNone) {
    for (int item : {-1, 3, 998, 999, -5}) {
        DisplayChoice choice = LaunchChoice(item, 1);
        EXPECT_EQ(choice.width, 1600) << item;
        EXPECT_EQ(choice.height, 900) << item;
        EXPECT_EQ(choice.fullscreen, 1);
        choice = LaunchChoice(item, 0);
        EXPECT_EQ(choice.width, 0) << item;
        EXPECT_EQ(choice.height, 0) << item;
        EXPECT_EQ(choice.fullscreen, 0);
    }
}

} // namespace
