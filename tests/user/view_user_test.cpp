// The 3D view as a user meets it: the real program on the test X server, driven with real
// pointer and key events, judged by what the window manager and the screen show.

#include "harness.h"
#include "program_windows.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <regex>

namespace {

struct View {
    user::Program program;
    user::WindowId window = 0;
};

View StartView() {
    View view;
    view.program = user::Launch({GD_PROGRAM});
    view.window = user::OpenWindowedView(view.program);
    return view;
}

int Threads(pid_t pid) {
    int count = 0;
    for ([[maybe_unused]] const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
        ++count;
    return count;
}

} // namespace

// The dialog's OpenGL renderer ends with its window, so the 3D view runs with one renderer's
// threads: no more than a plain OpenGL program has (llvmpipe starts a set of threads for each
// renderer, as many as there are CPUs).
TEST(View, RunsWithNoMoreThreadsThanAPlainGlProgram) {
    user::Program plain = user::Launch({GD_PLAIN_GL});
    ASSERT_TRUE(user::WaitFor(
        [&] { return user::ReadText(plain.outFile) == "drawn\n" || !user::Running(plain); }, 30));
    ASSERT_TRUE(user::Running(plain)) << user::Describe(plain);
    const int plainThreads = Threads(plain.pid);
    kill(plain.pid, SIGTERM);
    user::WaitExit(plain, 10);

    View view = StartView();
    ASSERT_NE(view.window, 0u) << user::Describe(view.program);
    EXPECT_LE(Threads(view.program.pid), plainThreads);
    user::CloseWindow(view.window);
    EXPECT_TRUE(user::WaitExit(view.program, 10));
}

TEST(View, OpensWithTheApplicationTitleAndOurIcon) {
    View view = StartView();
    ASSERT_NE(view.window, 0u) << user::Describe(view.program);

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
    EXPECT_EQ(user::IconDifferences(view.window), "");
}

TEST(View, EscapeEndsTheProgramWithStatusZero) {
    View view = StartView();
    ASSERT_NE(view.window, 0u) << user::Describe(view.program);
    ASSERT_TRUE(user::Activate(view.window));
    user::PressKey(XK_Escape);
    int status = -1;
    EXPECT_TRUE(user::WaitExit(view.program, 10, &status)) << "still running after Escape";
    EXPECT_EQ(status, 0) << user::Describe(view.program);
}

TEST(View, TheCloseBoxEndsTheProgramWithStatusZero) {
    View view = StartView();
    ASSERT_NE(view.window, 0u) << user::Describe(view.program);
    user::CloseWindow(view.window);
    int status = -1;
    EXPECT_TRUE(user::WaitExit(view.program, 10, &status)) << "still running after closing";
    EXPECT_EQ(status, 0) << user::Describe(view.program);
}

TEST(View, WithoutAnXServerOneLineOnStderrAndStatusOne) {
    const user::UnservedDisplay display;
    ASSERT_FALSE(display.name.empty()) << "no display number is free";
    user::Program program =
        user::Launch({GD_PROGRAM}, {"DISPLAY=" + display.name, "WAYLAND_DISPLAY", "XAUTHORITY"});
    int status = -1;
    ASSERT_TRUE(user::WaitExit(program, 20, &status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(user::ReadText(program.errFile),
              "gravity-demo: cannot open the X display " + display.name + "\n");
    EXPECT_EQ(user::ReadText(program.outFile), "");
}

TEST(View, ShowsTheStarInTheCentreOverTheBlueGrid) {
    View view = StartView();
    ASSERT_NE(view.window, 0u) << user::Describe(view.program);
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
        EXPECT_TRUE(user::IsYellow(shot.Pixel(cx + dx, cy + dy))) << dx << "," << dy;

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
