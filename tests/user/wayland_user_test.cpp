// The program on a Wayland desktop: weston 10 with XWayland, nested in the test X server
// (tests/xserver/run-with-weston.sh). The program runs on weston's XWayland display; input
// goes in and screenshots come out through the outer server, where weston shows its output at
// 0,0. XWayland only emulates the display modes it lists: a fullscreen view at a smaller mode
// gets a window of the output's size, and must show its whole picture there.

#include "harness.h"
#include "program_windows.h"
#include "resolution_list.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

constexpr int kOutputWidth = 1920, kOutputHeight = 1080; // weston's output, as the script sets

// Where the dialog's client area is on the screen, found by its logo's pixels: rootless
// XWayland reports window positions that are not where weston shows the windows.
std::optional<user::Point> FindDialogOnScreen(const std::vector<user::LogoSample>& logo) {
    const user::Image screen = user::ScreenshotRoot();
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            bool all = true;
            for (size_t i = 0; i < logo.size() && all; ++i)
                all = user::NearColor(screen.Pixel(x + logo[i].at.x, y + logo[i].at.y),
                                      logo[i].color);
            if (all) return user::Point{x, y};
        }
    return std::nullopt;
}

// The pixels of the screen's area for which `is` holds.
int CountShown(const user::Rect& area, bool (*is)(user::Rgba)) {
    const user::Image shot = user::Screenshot(area);
    int count = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            count += is(shot.Pixel(x, y));
    return count;
}

bool IsWhite(user::Rgba p) {
    return p.r > 240 && p.g > 240 && p.b > 240;
}

// The toolkit's selection colour, navy.
bool IsHighlight(user::Rgba p) {
    return p.r < 40 && p.g < 40 && p.b > 96;
}

// The resolution list as the toolkit draws it, judged from two areas of the screen: the middle
// of the list's control, and a band of the panel just below it.
struct ListAreas {
    user::Rect control, below;
};

ListAreas ListAreasOf(user::Point dialog) {
    const user::Point combo = user::ControlCentre(user::Control::Combo);
    // The band stays above the buttons' row.
    return {{dialog.x + combo.x - 40, dialog.y + combo.y - 16, 80, 32},
            {dialog.x + combo.x - 40, dialog.y + combo.y + 20, 80, 20}};
}

// No list's rows below the control: the panel's grey shows there.
bool ShowsNoList(const ListAreas& a) {
    return CountShown(a.below, IsWhite) < a.below.width * a.below.height / 10;
}

// The control as the dialog first draws it: its white box with the text, no list open.
bool ShowsListClosed(const ListAreas& a) {
    const int control = a.control.width * a.control.height;
    return CountShown(a.control, IsWhite) > control / 3 &&
           CountShown(a.control, IsHighlight) == 0 && ShowsNoList(a);
}

// Open: the preselected item highlighted over the control, and the list's white rows below it.
bool ShowsListOpen(const ListAreas& a) {
    const int control = a.control.width * a.control.height;
    const int below = a.below.width * a.below.height;
    return CountShown(a.control, IsHighlight) > control / 5 &&
           CountShown(a.below, IsWhite) > below / 2;
}

std::string OutputPath(const std::string& name) {
    return (fs::read_symlink("/proc/self/exe").parent_path() / name).string();
}

} // namespace

TEST(Wayland, FullscreenAtASmallerModeShowsTheWholePictureOnTheOutput) {
    const std::string why = user::Env("GD_WESTON_SKIP");
    if (!why.empty()) GTEST_SKIP() << why;
    const std::string xwayland = user::Env("GD_XWAYLAND_DISPLAY");
    if (xwayland.empty()) GTEST_SKIP() << "runs beside weston (tests/xserver/run-with-weston.sh)";
    const std::string socket = user::Env("GD_WAYLAND_DISPLAY");

    std::vector<user::Size> sizes = user::ExpectedResolutions(nullptr, xwayland);
    auto chosen = std::find(sizes.begin(), sizes.end(), user::Size{1280, 720});
    ASSERT_NE(chosen, sizes.end()) << "XWayland lists no 1280x720 at 60 Hz";
    auto preselected =
        std::find(sizes.begin(), sizes.end(), user::Size{kOutputWidth, kOutputHeight});
    ASSERT_NE(preselected, sizes.end()) << "XWayland does not list its output's own size";
    const std::vector<user::LogoSample> logo = user::LogoSamples(user::kLogoPath);
    ASSERT_FALSE(logo.empty());

    // weston's pointer starts at 0,0 and follows the outer pointer's motion: both at 0,0 now.
    user::MoveMouse(0, 0);
    // As in a Wayland session, where SDL takes X11 (XWayland) all the same.
    user::Program program =
        user::Launch({GD_PROGRAM}, {"DISPLAY=" + xwayland, "WAYLAND_DISPLAY=" + socket});
    std::optional<user::Point> dialog;
    user::WaitFor(
        [&] {
            dialog = FindDialogOnScreen(logo);
            return dialog || !user::Running(program);
        },
        30);
    ASSERT_TRUE(dialog) << "no dialog's logo on weston's output; " << user::Describe(program);
    auto clickControl = [&](user::Control control) {
        const user::Point c = user::ControlCentre(control);
        user::Click(dialog->x + c.x, dialog->y + c.y);
    };

    // 1280x720 from the list, as a user picks it, and "Launch Demo" with Fullscreen preselected.
    // The logo can show before the controls do, and a click can come before the dialog takes
    // input: the list is clicked once the closed list shows, and again while no open one does.
    const ListAreas list = ListAreasOf(*dialog);
    ASSERT_TRUE(user::WaitFor([&] { return ShowsListClosed(list); }, 30))
        << "no closed list drawn; " << user::Describe(program);
    bool opened = false;
    // Each wait twice the last: on a loaded machine the list can be slow to show, and a click
    // while it is on its way closes it again.
    for (int click = 0; click < 3 && !opened; ++click) {
        clickControl(user::Control::Combo);
        opened = user::WaitFor([&] { return ShowsListOpen(list); }, 5 << click);
    }
    ASSERT_TRUE(opened) << "no list opened; " << user::Describe(program);
    for (auto s = preselected; s < chosen; ++s)
        user::PressKey(XK_Down);
    for (auto s = chosen; s < preselected; ++s)
        user::PressKey(XK_Up);
    user::PressKey(XK_Return);
    // Picked, the item shows highlighted in the focused control; the list's rows are gone.
    ASSERT_TRUE(user::WaitFor([&] { return ShowsNoList(list); }, 10)) << "the list stayed";
    clickControl(user::Control::Launch);

    // The view fills the output. The pointer then goes where the camera looks down on the grid.
    const user::Point centre{kOutputWidth / 2, kOutputHeight / 2};
    user::WaitFor(
        [&] {
            return !user::Running(program) ||
                   user::IsYellow(
                       user::Screenshot(user::Rect{centre.x, centre.y, 1, 1}).Pixel(0, 0));
        },
        30);
    ASSERT_TRUE(user::Running(program)) << user::Describe(program);
    user::MoveMouse(kOutputWidth * 4 / 10, kOutputHeight * 6 / 10);

    // Drawn at 1280x720 and scaled by 1.5 to the output: the grid's blue over most of it below
    // the horizon, the star's disc in the middle, the readout's eight lines at 1.5 times their
    // place and size.
    const double scale = double(kOutputHeight) / 720;
    user::Image shot;
    int sampled = 0, tinted = 0, lines = 0;
    user::WaitFor(
        [&] {
            shot = user::ScreenshotRoot();
            sampled = tinted = lines = 0;
            for (int y = kOutputHeight / 3; y < shot.height; y += 2)
                for (int x = 0; x < shot.width; x += 2) {
                    const user::Rgba p = shot.Pixel(x, y);
                    const bool blue = p.r < 8 && p.g < 8 && p.b >= 8;
                    ++sampled;
                    tinted += blue;
                    lines += blue && p.b >= 40;
                }
            return tinted > sampled / 2;
        },
        10);
    user::SavePng(shot, OutputPath("wayland-view.png"));
    std::cout << "screenshot: " << OutputPath("wayland-view.png") << "\n";
    EXPECT_GT(tinted, sampled / 2) << "the grid plane is missing";
    EXPECT_GT(lines, 500) << "no grid lines";
    for (auto [dx, dy] : {std::pair{0, 0}, {-15, 0}, {15, 0}, {0, -15}, {0, 15}})
        EXPECT_TRUE(user::IsYellow(shot.Pixel(centre.x + dx, centre.y + dy))) << dx << "," << dy;
    for (int line = 0; line < 8; ++line) {
        int white = 0;
        for (int y = int(line * 15 * scale); y < int((line * 15 + 16) * scale); ++y)
            for (int x = 0; x < int(8 * 16 * scale); ++x) {
                const user::Rgba p = shot.Pixel(x, y);
                white += p.r > 160 && p.g > 160 && p.b > 160;
            }
        EXPECT_GT(white, 60) << "readout line " << line;
    }

    user::PressKey(XK_Escape);
    int status = -1;
    EXPECT_TRUE(user::WaitExit(program, 10, &status)) << "still running after Escape";
    EXPECT_EQ(status, 0) << user::Describe(program);
}
