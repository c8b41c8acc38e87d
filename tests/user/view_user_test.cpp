// The 3D view as a user meets it: the real program on the test X server, driven with real
// pointer and key events, judged by what the window manager and the screen show.

#include "harness.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <set>

namespace {

const std::string kTitle = "Gravity Demo by Marvolen";

// The settings dialog's controls, in its client coordinates: the panel's top-left corner plus
// the group box's frame and caption, then the control's centre.
constexpr int kPanelClientX = 10 + 2, kPanelClientY = 266 + 16;
constexpr int kWindowedX = kPanelClientX + 320 + 96 / 2, kWindowedY = kPanelClientY + 48 + 24 / 2;
constexpr int kLaunchX = kPanelClientX + 112 + 128 / 2, kLaunchY = kPanelClientY + 86 + 24 / 2;

// The 3D display is at least 720 pixels high; the dialog is 480 pixels high with its frame.
bool IsDialog(user::WindowId window) {
    return user::ClientRect(window).height < 720;
}

void LaunchWindowed(user::WindowId dialog) {
    user::Rect r = user::ClientRect(dialog);
    user::Click(r.x + kWindowedX, r.y + kWindowedY);
    user::Click(r.x + kLaunchX, r.y + kLaunchY);
}

bool IsYellow(user::Rgba p) {
    return p.r > 200 && p.g > 200 && p.b < 80;
}

bool ShowsTheStar(user::WindowId view) {
    user::Rect r = user::ClientRect(view);
    return IsYellow(
        user::Screenshot(user::Rect{r.x + r.width / 2, r.y + r.height / 2, 1, 1}).Pixel(0, 0));
}

// Waits for the program's 3D window to show its first frame (the star in the centre); only
// then does it take input, as the display clears all input when it opens. If the settings
// dialog comes first, picks "Windowed" and presses "Launch Demo" as a user would. 0 when no
// view opens or the program ends.
user::WindowId OpenView(user::Program& program) {
    using Clock = std::chrono::steady_clock;
    user::WindowId view = 0, dialog = 0;
    Clock::time_point clickAt;
    user::WaitFor(
        [&] {
            if (!user::Running(program)) return true;
            for (user::WindowId w : user::FindWindows(kTitle)) {
                if (!IsDialog(w)) {
                    view = w;
                    return ShowsTheStar(w);
                }
                if (w != dialog) {
                    dialog = w;
                    clickAt = Clock::now() + std::chrono::milliseconds(500); // let it draw
                }
            }
            if (dialog && Clock::now() >= clickAt) {
                LaunchWindowed(dialog);
                clickAt = Clock::now() + std::chrono::seconds(3); // again if it stays
            }
            return false;
        },
        60);
    return view && ShowsTheStar(view) ? view : 0;
}

struct View {
    user::Program program;
    user::WindowId window = 0;
};

View StartView() {
    View view;
    view.program = user::Launch({GD_PROGRAM});
    view.window = OpenView(view.program);
    return view;
}

std::string Describe(const user::Program& program) {
    return "stderr: " + user::ReadText(program.errFile);
}

} // namespace

TEST(View, OpensWithTheApplicationTitleAndOurIcon) {
    View view = StartView();
    ASSERT_NE(view.window, 0u) << Describe(view.program);

    EXPECT_TRUE(std::regex_match(user::WindowTitle(view.window),
                                 std::regex(R"(Gravity Demo by Marvolen \[[^\] ]+\])")))
        << user::WindowTitle(view.window);

    // Windowed at the desktop's size: the preselected resolution.
    user::Mode desktop = user::CurrentMode();
    user::Rect client = user::ClientRect(view.window);
    EXPECT_EQ(client.width, desktop.width);
    EXPECT_EQ(client.height, desktop.height);
    EXPECT_LT(user::FrameRect(view.window).y, client.y) << "no title bar: not windowed";

    // The window manager gets every icon size, each pixel as drawn in the icon files.
    std::vector<user::Image> icons = user::WindowIcons(view.window);
    std::set<int> sizes;
    for (const user::Image& icon : icons) {
        sizes.insert(icon.width);
        EXPECT_EQ(icon.width, icon.height);
        user::Image file = user::LoadPng(std::string(GD_SOURCE_DIR) + "/icon/icon-" +
                                         std::to_string(icon.width) + ".png");
        ASSERT_EQ(file.width, icon.width) << "no icon file of that size";
        int differing = 0;
        for (int y = 0; y < icon.height; ++y) {
            for (int x = 0; x < icon.width; ++x) {
                user::Rgba a = icon.Pixel(x, y), b = file.Pixel(x, y);
                bool same = a.a == b.a && (a.a == 0 || (a.r == b.r && a.g == b.g && a.b == b.b));
                differing += !same;
            }
        }
        EXPECT_EQ(differing, 0) << "in the " << icon.width << " pixel icon";
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 32, 48}));
}

TEST(View, EscapeEndsTheProgramWithStatusZero) {
    View view = StartView();
    ASSERT_NE(view.window, 0u) << Describe(view.program);
    ASSERT_TRUE(user::Activate(view.window));
    user::PressKey(XK_Escape);
    int status = -1;
    EXPECT_TRUE(user::WaitExit(view.program, 10, &status)) << "still running after Escape";
    EXPECT_EQ(status, 0) << Describe(view.program);
}

TEST(View, TheCloseBoxEndsTheProgramWithStatusZero) {
    View view = StartView();
    ASSERT_NE(view.window, 0u) << Describe(view.program);
    user::CloseWindow(view.window);
    int status = -1;
    EXPECT_TRUE(user::WaitExit(view.program, 10, &status)) << "still running after closing";
    EXPECT_EQ(status, 0) << Describe(view.program);
}

TEST(View, WithoutAnXServerOneLineOnStderrAndStatusOne) {
    const std::string display = ":999";
    if (std::filesystem::exists("/tmp/.X11-unix/X999")) GTEST_SKIP() << display << " is served";
    user::Program program =
        user::Launch({GD_PROGRAM}, {"DISPLAY=" + display, "WAYLAND_DISPLAY", "XAUTHORITY"});
    int status = -1;
    ASSERT_TRUE(user::WaitExit(program, 20, &status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(user::ReadText(program.errFile), "gravity-demo: cannot open the X display :999\n");
    EXPECT_EQ(user::ReadText(program.outFile), "");
}

TEST(View, ShowsTheStarInTheCentreOverTheBlueGrid) {
    View view = StartView();
    ASSERT_NE(view.window, 0u) << Describe(view.program);
    user::Rect client = user::ClientRect(view.window);
    user::Image shot = user::Screenshot(view.window);
    // Saved as far as it is on the screen: the window manager's frame pushes a window of the
    // desktop's size partly off it.
    user::Rect screen = user::ScreenRect();
    int visibleWidth = std::min(client.x + client.width, screen.width) - std::max(client.x, 0);
    int visibleHeight = std::min(client.y + client.height, screen.height) - std::max(client.y, 0);
    user::SavePng(user::Screenshot(user::Rect{std::max(client.x, 0), std::max(client.y, 0),
                                              visibleWidth, visibleHeight}),
                  "view.png");
    std::cout << "screenshot: " << std::filesystem::absolute("view.png") << "\n";

    // The star: a yellow disc around the centre, not a stray pixel.
    int cx = client.width / 2, cy = client.height / 2;
    for (auto [dx, dy] : {std::pair{0, 0}, {-10, 0}, {10, 0}, {0, -10}, {0, 10}})
        EXPECT_TRUE(IsYellow(shot.Pixel(cx + dx, cy + dy))) << dx << "," << dy;

    // The grid plane adds a quarter of its blue over black: dim blue tiles between brighter
    // lines, and never red or green of its own.
    int tinted = 0, lines = 0, visible = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            user::Rgba p = shot.Pixel(x, y);
            if (p.a == 0) continue; // off the screen
            ++visible;
            bool blue = p.r < 8 && p.g < 8 && p.b >= 8;
            tinted += blue;
            lines += blue && p.b >= 40;
        }
    }
    EXPECT_GT(tinted, visible / 10) << "too little of the picture shows the grid plane";
    EXPECT_GT(lines, 1000) << "no grid lines";
}
