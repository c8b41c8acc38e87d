// The program on a Wayland desktop: weston 10 with XWayland, nested in the test X server
// (tests/xserver/run-with-weston.sh). The program runs on weston's XWayland display; input
// goes in and screenshots come out through the outer server, where weston shows its output at
// 0,0. XWayland only emulates the display modes it lists: a fullscreen view at a smaller mode
// gets a window of the output's size, and must show its whole picture there.

#include "harness.h"

#include <SDL.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

constexpr int kOutputWidth = 1920, kOutputHeight = 1080; // weston's output, as the script sets

// The settings dialog's controls in its client area: the panel's client area starts inside its
// frame and below its caption, at (10 + 2, 266 + 16). The logo canvas starts at 0,0.
constexpr int kPanelX = 12, kPanelY = 282;
constexpr int kComboX = kPanelX + 224 + 172 / 2, kComboY = kPanelY + 24 + 11;
constexpr int kLaunchX = kPanelX + 112 + 64, kLaunchY = kPanelY + 86 + 12;

struct Point {
    int x = 0, y = 0;
};

const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// The resolution list's sizes, in its order, as SDL reports the modes of that display to the
// program: 60 Hz, 720 lines or more, each size once.
std::vector<std::pair<int, int>> ListedSizes(const std::string& display) {
    std::string outer = Env("DISPLAY") ? Env("DISPLAY") : "";
    setenv("DISPLAY", display.c_str(), 1);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::vector<std::pair<int, int>> sizes;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        for (int i = 0; i < SDL_GetNumDisplayModes(0); ++i) {
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
            std::pair<int, int> size{m.w, m.h};
            if (SDL_BYTESPERPIXEL(m.format) * 8 < 16 || m.refresh_rate != 60 || m.h < 720 ||
                std::find(sizes.begin(), sizes.end(), size) != sizes.end())
                continue;
            sizes.push_back(size);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    setenv("DISPLAY", outer.c_str(), 1);
    return sizes;
}

bool Near(user::Rgba a, user::Rgba b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Where the logo's top-left pixel is on the screen, if the whole logo is shown there. Rootless
// XWayland reports window positions that are not where weston shows the windows, so the
// dialog is found by what it shows. The sun's centre, the logo's brightest spot, is tried first.
std::optional<Point> FindLogo(const user::Image& screen, const user::Image& logo) {
    std::vector<Point> samples = {{logo.width / 2, logo.height * 150 / 256}};
    for (int y = 8; y < logo.height; y += logo.height / 6)
        for (int x = 8; x < logo.width; x += logo.width / 8)
            samples.push_back({x, y});
    for (int y = 0; y + logo.height <= screen.height; ++y)
        for (int x = 0; x + logo.width <= screen.width; ++x) {
            bool all = true;
            for (size_t i = 0; i < samples.size() && all; ++i)
                all = Near(screen.Pixel(x + samples[i].x, y + samples[i].y),
                           logo.Pixel(samples[i].x, samples[i].y), 12);
            if (all) return Point{x, y};
        }
    return std::nullopt;
}

bool IsYellow(user::Rgba p) {
    return p.r > 200 && p.g > 200 && p.b < 80;
}

// A region of the screen differs from how it looked before.
bool Changed(const user::Image& before, const user::Rect& area) {
    user::Image now = user::Screenshot(area);
    int differing = 0;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            differing += !Near(now.Pixel(x, y), before.Pixel(x, y), 8);
    return differing > area.width * area.height / 4;
}

std::string OutputPath(const std::string& name) {
    return (fs::read_symlink("/proc/self/exe").parent_path() / name).string();
}

} // namespace

TEST(Wayland, FullscreenAtASmallerModeShowsTheWholePictureOnTheOutput) {
    if (const char* why = Env("GD_WESTON_SKIP")) GTEST_SKIP() << why;
    const char* xwayland = Env("GD_XWAYLAND_DISPLAY");
    if (!xwayland) GTEST_SKIP() << "runs beside weston (tests/xserver/run-with-weston.sh)";

    std::vector<std::pair<int, int>> sizes = ListedSizes(xwayland);
    auto chosen = std::find(sizes.begin(), sizes.end(), std::pair{1280, 720});
    ASSERT_NE(chosen, sizes.end()) << "XWayland lists no 1280x720 at 60 Hz";
    ASSERT_EQ(sizes.front(), (std::pair{kOutputWidth, kOutputHeight})) << "the preselected size";

    user::Image logo = user::LoadPng(std::string(GD_SOURCE_DIR) + "/logo/logo.png");
    ASSERT_GT(logo.width, 0);
    // weston's pointer starts at 0,0 and follows the outer pointer's motion: both at 0,0 now.
    user::MoveMouse(0, 0);

    user::Program program = user::Launch(
        {GD_PROGRAM}, {std::string("DISPLAY=") + xwayland,
                       std::string("WAYLAND_DISPLAY=") +
                           (Env("GD_WAYLAND_DISPLAY") ? Env("GD_WAYLAND_DISPLAY") : "")});
    std::optional<Point> dialog;
    ASSERT_TRUE(user::WaitFor(
                    [&] {
                        dialog = FindLogo(user::ScreenshotRoot(), logo);
                        return dialog || !user::Running(program);
                    },
                    30) &&
                dialog)
        << "no dialog with its logo on weston's output; stderr: "
        << user::ReadText(program.errFile);

    // 1280x720 from the list, as a user picks it, and "Launch Demo" with Fullscreen
    // preselected.
    const user::Rect below{dialog->x + kComboX - 40, dialog->y + kComboY + 20, 80, 40};
    user::Image closed = user::Screenshot(below);
    user::Click(dialog->x + kComboX, dialog->y + kComboY);
    ASSERT_TRUE(user::WaitFor([&] { return Changed(closed, below); }, 10)) << "no list opened";
    for (auto s = sizes.begin(); s != chosen; ++s)
        user::PressKey(XK_Down);
    user::PressKey(XK_Return);
    ASSERT_TRUE(user::WaitFor([&] { return !Changed(closed, below); }, 10)) << "the list stayed";
    user::Click(dialog->x + kLaunchX, dialog->y + kLaunchY);

    // The view fills the output; the pointer set where the camera looks down on the grid.
    const Point centre{kOutputWidth / 2, kOutputHeight / 2};
    ASSERT_TRUE(
        user::WaitFor(
            [&] {
                return !user::Running(program) ||
                       IsYellow(user::Screenshot(user::Rect{centre.x, centre.y, 1, 1}).Pixel(0, 0));
            },
            30) &&
        user::Running(program))
        << "no star in the output's centre; stderr: " << user::ReadText(program.errFile);
    user::MoveMouse(kOutputWidth * 4 / 10, kOutputHeight * 6 / 10);

    // Drawn at 1280x720 and scaled by 1.5 to the output: the grid's blue over most of it, the
    // star's disc in the middle, the eight readout lines at 1.5 times their place and size.
    const double scale = double(kOutputHeight) / 720;
    user::Image shot;
    int tinted = 0, lines = 0;
    user::WaitFor(
        [&] {
            shot = user::ScreenshotRoot();
            tinted = lines = 0;
            for (int y = 200; y < shot.height; y += 2)
                for (int x = 0; x < shot.width; x += 2) {
                    user::Rgba p = shot.Pixel(x, y);
                    bool blue = p.r < 8 && p.g < 8 && p.b >= 8;
                    tinted += blue;
                    lines += blue && p.b >= 40;
                }
            return tinted > (shot.height - 200) * shot.width / 4 / 4;
        },
        10);
    user::SavePng(shot, OutputPath("wayland-view.png"));
    std::cout << "screenshot: " << OutputPath("wayland-view.png") << "\n";
    EXPECT_GT(tinted, (shot.height - 200) * shot.width / 4 / 4) << "the grid plane is missing";
    EXPECT_GT(lines, 500) << "no grid lines";
    for (auto [dx, dy] : {std::pair{0, 0}, {-15, 0}, {15, 0}, {0, -15}, {0, 15}})
        EXPECT_TRUE(IsYellow(shot.Pixel(centre.x + dx, centre.y + dy))) << dx << "," << dy;
    for (int line = 0; line < 8; ++line) {
        int white = 0;
        for (int y = int(line * 15 * scale); y < int((line * 15 + 16) * scale); ++y)
            for (int x = 0; x < int(8 * 16 * scale); ++x) {
                user::Rgba p = shot.Pixel(x, y);
                white += p.r > 160 && p.g > 160 && p.b > 160;
            }
        EXPECT_GT(white, 60) << "readout line " << line;
    }

    user::PressKey(XK_Escape);
    int status = -1;
    EXPECT_TRUE(user::WaitExit(program, 10, &status)) << "still running after Escape";
    EXPECT_EQ(status, 0) << "stderr: " << user::ReadText(program.errFile);
}
