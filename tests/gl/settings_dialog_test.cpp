// The settings dialog built for real on the test X server, its list fed with chosen modes: the
// launch steps read the real gadgets, and the paint puts the logo into the canvas.

#include "display_window.h"
#include "graphics_modes.h"
#include "graphics_target.h"
#include "gui.h"
#include "platform_reset.h"
#include "resolution_list.h"
#include "settings_dialog.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// After gtest: Xlib, which some of these bring in, defines None and Bool.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace {

namespace fs = std::filesystem;

// A logo of w x h pixels: the left half red, the right half green, the bottom row blue.
void WriteLogo(const fs::path& path, int w, int h) {
    std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            p[0] = y < h - 1 && x < w / 2 ? 255 : 0;
            p[1] = y < h - 1 && x >= w / 2 ? 255 : 0;
            p[2] = y == h - 1 ? 255 : 0;
        }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = unsigned(w);
    image.height = unsigned(h);
    image.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr));
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A pixel of the logo canvas (the dialog window's first child) as the X server shows it.
Rgb ShownPixel(int x, int y) {
    Fl_Window* dialog = Fl::first_window(); // the window that last had an event
    if (dialog) dialog = dialog->top_window();
    if (!dialog || dialog->children() == 0 || !dialog->child(0)->as_window()) return {-1, -1, -1};
    XSync(fl_display, False);
    XImage* image = XGetImage(fl_display, fl_xid(dialog->child(0)->as_window()), x, y, 1, 1,
                              AllPlanes, ZPixmap);
    if (!image) return {-1, -1, -1};
    unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
}

class SettingsDialogGl : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPlatform();
        home = fs::current_path();
        dir = fs::temp_directory_path() / ("gd-dialog-" + std::to_string(getpid()));
        fs::create_directories(dir / "logo");
        fs::current_path(dir);
        OverrideGraphicsModes({{1920, 1080, 32, 60}, {1280, 720, 32, 60}, {1024, 768, 32, 60}},
                              1920, 1080);
    }
    void TearDown() override {
        ResetPlatform();
        fs::current_path(home);
        fs::remove_all(dir);
    }

    SettingsDialog& Build() {
        dialog = &BuildSettingsDialog();
        return *dialog;
    }

    // Handles the events that come, through the dialog's own handler, until one painted.
    void PaintOnce() {
        DisplayChoice choice;
        for (int i = 0; i < 500; ++i) {
            const int event = WaitEvent();
            if (HandleDialogEvent(*dialog, event, EventSource(), choice) == DialogAction::Paint)
                return;
        }
        FAIL() << "no paint event";
    }

    fs::path home, dir;
    SettingsDialog* dialog = nullptr;
};

TEST_F(SettingsDialogGl, LaunchWithTheDesktopItemAndFullscreen) {
    SettingsDialog& d = Build();
    EXPECT_STREQ(AppTitle(), kAppTitle);
    ASSERT_EQ(d.combo->ItemCount(), 3);
    EXPECT_EQ(d.combo->SelectedItem(), 0);
    EXPECT_EQ(d.fullscreen->State(), 1);
    EXPECT_EQ(d.windowed->State(), 0);

    DisplayChoice choice;
    EXPECT_EQ(HandleDialogEvent(d, EVENT_GADGETACTION, d.launch, choice), DialogAction::Launch);

    EXPECT_EQ(choice.width, 1920);
    EXPECT_EQ(choice.height, 1080);
    EXPECT_EQ(choice.fullscreen, 1);
    EXPECT_EQ(d.window, nullptr);
    Fl::check();
    EXPECT_EQ(Fl::first_window(), nullptr) << "the dialog window is still there";
    EXPECT_NE(d.redrawTimer, nullptr); // the timer outlives the window
}

TEST_F(SettingsDialogGl, WindowedGivesZeroAndFullscreenAgainOne) {
    SettingsDialog& d = Build();
    d.windowed->SetSelected(1);
    EXPECT_EQ(d.fullscreen->State(), 0);
    d.combo->SelectItem(1, 1);
    DisplayChoice windowed = LaunchSettingsDialog(d);
    EXPECT_EQ(windowed.width, 1280);
    EXPECT_EQ(windowed.height, 720);
    EXPECT_EQ(windowed.fullscreen, 0);

    Build();
    dialog->windowed->SetSelected(1);
    dialog->fullscreen->SetSelected(1);
    EXPECT_EQ(dialog->windowed->State(), 0);
    DisplayChoice again = LaunchSettingsDialog(*dialog);
    EXPECT_EQ(again.fullscreen, 1);
    EXPECT_EQ(again.width, 1920);
}

TEST_F(SettingsDialogGl, ActionsOfTheListAndTheRadioButtonsChangeNothing) {
    SettingsDialog& d = Build();
    DisplayChoice choice{7, 7, 7};
    for (TGadget* source : {d.combo, d.fullscreen, d.windowed}) {
        EXPECT_EQ(HandleDialogEvent(d, EVENT_GADGETACTION, source, choice), DialogAction::Ignore);
        EXPECT_EQ(HandleDialogEvent(d, EVENT_GADGETSELECT, source, choice), DialogAction::Ignore);
    }
    EXPECT_EQ(d.combo->SelectedItem(), 0);
    EXPECT_EQ(d.fullscreen->State(), 1);
    EXPECT_NE(d.window, nullptr);
    EXPECT_EQ(choice.width, 7);
}

// The dialog only hands the end back: this process goes on, the window stays up and no
// choice is made.
TEST_F(SettingsDialogGl, CancelTheCloseBoxAndATerminateRequestLeaveTheEndToTheCaller) {
    SettingsDialog& d = Build();
    struct {
        int event;
        void* source;
    } cases[] = {{EVENT_GADGETACTION, d.cancel},
                 {EVENT_WINDOWCLOSE, d.window},
                 {EVENT_APPTERMINATE, nullptr}};
    for (const auto& c : cases) {
        DisplayChoice choice{7, 7, 7};
        EXPECT_EQ(HandleDialogEvent(d, c.event, c.source, choice), DialogAction::End) << c.event;
        EXPECT_NE(d.window, nullptr) << c.event;
        EXPECT_EQ(choice.width, 7) << c.event;
    }
    Fl::check();
    EXPECT_NE(Fl::first_window(), nullptr);
}

TEST_F(SettingsDialogGl, NoListedItemLaunchesAtTheDesktopSize) {
    OverrideGraphicsModes({{1280, 720, 32, 60}, {1920, 1080, 32, 75}}, 1920, 1080);
    SettingsDialog& d = Build();
    ASSERT_EQ(d.combo->SelectedItem(), -1);
    DisplayChoice choice = LaunchSettingsDialog(d);
    EXPECT_EQ(choice.width, 1920);
    EXPECT_EQ(choice.height, 1080);
    EXPECT_EQ(choice.fullscreen, 1);
}

TEST_F(SettingsDialogGl, TheLogoIsCentredAtTheTopOfItsCanvas) {
    WriteLogo(dir / "logo" / "logo.png", 400, 300);
    SettingsDialog& d = Build();
    ASSERT_NE(d.logo, nullptr);
    EXPECT_EQ(d.canvas->ClientHeight(), 300); // reaching under the panel at 266
    EXPECT_EQ(d.canvas->ClientWidth(), 512);

    PaintOnce();

    ASSERT_EQ(CurrentGraphics(), CanvasGraphics(d.canvas));
    // 512 / 2 - 400 / 2 = 56: red from x 56, green from 256, up to x 455.
    EXPECT_EQ(ShownPixel(56, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(ShownPixel(255, 150), (Rgb{255, 0, 0}));
    EXPECT_EQ(ShownPixel(256, 150), (Rgb{0, 255, 0}));
    EXPECT_EQ(ShownPixel(455, 298), (Rgb{0, 255, 0}));
    EXPECT_EQ(ShownPixel(100, 299), (Rgb{0, 0, 255}));
}

TEST_F(SettingsDialogGl, WithoutALogoTheCanvasIsTheDesignedHeightAndBlack) {
    for (bool empty : {false, true}) {
        if (empty) std::fclose(std::fopen("logo/logo.png", "wb"));
        SettingsDialog& d = Build();
        EXPECT_EQ(d.logo, nullptr);
        EXPECT_EQ(d.canvas->ClientHeight(), 256);

        PaintOnce();

        for (auto [x, y] : {std::pair{0, 0}, {255, 128}, {500, 255}})
            EXPECT_EQ(ShownPixel(x, y), (Rgb{0, 0, 0})) << x << "," << y;
        d.window->CleanUp();
        d.window = nullptr;
    }
}

TEST_F(SettingsDialogGl, ASecondBuildStopsTheFirstOnesTimer) {
    TTimer* first = Build().redrawTimer;
    ASSERT_NE(first, nullptr);
    dialog->window->CleanUp();
    SettingsDialog& d = Build();
    ASSERT_NE(d.redrawTimer, nullptr);
    // Both tick at 60 Hz and the first was started first: were it alive, it would tick before
    // each of the second one's ticks. A freed one's address may come back for the second.
    int ticks = 0, firstTicks = 0;
    while (ticks < 3) {
        const int event = WaitEvent();
        void* source = EventSource();
        if (event != EVENT_TIMERTICK) continue;
        if (source == d.redrawTimer) ++ticks;
        if (source == first && first != d.redrawTimer) ++firstTicks;
    }
    EXPECT_EQ(firstTicks, 0);
}

// At the toolkit's font size every text fits the control that shows it, as the dialog lays it
// out, with the room the control's own drawing takes: a radio button's circle, a push button's
// bevel, the combo box's arrow and margin, the caption's inset in the panel's frame.
TEST_F(SettingsDialogGl, EveryTextFitsItsControl) {
    SettingsDialog& d = Build();
    const int panelWidth = d.panel->ClientWidth() + 2 * kPanelFrameWidth;
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    struct {
        const char* text;
        int width, drawing;
    } cases[] = {
        {"Graphics Resolution:", kResolutionLabelRect.width, 0},
        {"Screen Mode:", kScreenModeLabelRect.width, 0},
        {"Fullscreen", d.fullscreen->ClientWidth(), 24},
        {"Windowed", d.windowed->ClientWidth(), 24},
        {"Launch Demo", d.launch->ClientWidth(), 8},
        {"Cancel", d.cancel->ClientWidth(), 8},
        {"1920x1080 (32bit, 60Hz)", d.combo->ClientWidth(), 20 + 6},
        {"2560x1440 (32bit, 60Hz)", d.combo->ClientWidth(), 20 + 6},
        {"Demo Graphics settings", panelWidth, 16},
    };
    for (const auto& c : cases)
        EXPECT_LE(fl_width(c.text), c.width - c.drawing) << c.text;
}

} // namespace
