// The harness itself: the user tests rely on its process control and pixel read-back.

#include "harness.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

TEST(Harness, LaunchReportsTheExitStatusAndCapturesOutput) {
    user::Program program =
        user::Launch({"/bin/sh", "-c", "echo out; echo err >&2; pwd; exit 3"}, {}, "/tmp");
    ASSERT_GT(program.pid, 0);
    int status = -1;
    ASSERT_TRUE(user::WaitExit(program, 10, &status));
    EXPECT_EQ(status, 3);
    // The /tmp line is pwd's, so it shows that the cwd argument reached the child; that err is
    // missing here shows that the two streams are kept apart.
    EXPECT_EQ(user::ReadText(program.outFile), "out\n/tmp\n");
    EXPECT_EQ(user::ReadText(program.errFile), "err\n");
}

TEST(Harness, LaunchSetsAndRemovesEnvironmentVariables) {
    // ${DISPLAY-unset}, without a colon, falls back just when the variable is absent. Had DISPLAY
    // merely been set to nothing, the output would be "one|" and the check would fail.
    user::Program program =
        user::Launch({"/bin/sh", "-c", "echo \"$GD_A|${DISPLAY-unset}\""}, {"GD_A=one", "DISPLAY"});
    ASSERT_TRUE(user::WaitExit(program, 10));
    EXPECT_EQ(user::ReadText(program.outFile), "one|unset\n");
}

TEST(Harness, WaitExitKillsAProgramThatOverstaysAndFails) {
    user::Program program = user::Launch({"/bin/sleep", "30"});
    int status = -1;
    EXPECT_FALSE(user::WaitExit(program, 0.2, &status));
    // 128 plus SIGKILL's number 9, so 137: the status tells of the kill, not of an exit by sleep
    // itself.
    EXPECT_EQ(status, 128 + 9);
    EXPECT_FALSE(user::Running(program));
}

TEST(Harness, ALaunchThatCannotStartHasNoPid) {
    EXPECT_EQ(user::Launch({"/nonexistent/program"}).pid, -1);
}

TEST(Harness, RootScreenshotHasTheServersSizeAndOpaquePixels) {
    user::Rect screen = user::ScreenRect();
    user::Image shot = user::ScreenshotRoot();
    EXPECT_EQ(shot.width, screen.width);
    EXPECT_EQ(shot.height, screen.height);
    EXPECT_EQ(shot.Pixel(screen.width - 1, screen.height - 1).a, 255);
    // Without a range check, x = width in row 0 would land on the first pixel of row 1, which is
    // opaque; alpha 0 shows that x itself is tested.
    EXPECT_EQ(shot.Pixel(screen.width, 0).a, 0); // outside the image

    user::Mode mode = user::CurrentMode();
    EXPECT_GT(mode.width, 0);
    EXPECT_LE(mode.width, screen.width);
    EXPECT_LE(mode.height, screen.height);

    const std::string path = user::ScratchPath("harness-root.png");
    ASSERT_TRUE(user::SavePng(shot, path));
    user::Image back = user::LoadPng(path);
    EXPECT_EQ(back.width, shot.width);
    EXPECT_EQ(back.height, shot.height);
    EXPECT_TRUE(back.rgba == shot.rgba);
    std::remove(path.c_str());
}

TEST(Harness, ScreenshotOffTheScreenIsTransparentThere) {
    user::Rect screen = user::ScreenRect();
    // On a screen 1920 wide this covers x 1918 to 1921: columns 0 and 1 are on it, 2 and 3 past
    // its edge. The image keeps the width asked for.
    user::Image shot = user::Screenshot(user::Rect{screen.width - 2, 0, 4, 1});
    ASSERT_EQ(shot.width, 4);
    EXPECT_EQ(shot.Pixel(1, 0).a, 255);
    EXPECT_EQ(shot.Pixel(2, 0).a, 0);
}

TEST(Harness, FakePointerMovesThePointer) {
    user::MoveMouse(123, 45);
    int x = -1, y = -1;
    user::PointerPosition(&x, &y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 45);
}

// A small X client that is always there with the test tools: xmessage.
struct Probe {
    user::Program program;
    user::WindowId window = 0;
};

// The ok button ends xmessage with exit code 7 and -default lets Return press it, so status 7
// proves that a test's input arrived. The window is 0 when none showed within 10 seconds, which
// callers check first.
Probe StartProbe() {
    Probe probe;
    probe.program = user::Launch({"/usr/bin/xmessage", "-title", "harness probe", "-buttons",
                                  "ok:7", "-default", "ok", "-geometry", "+200+150", "hello"});
    probe.window = user::WaitWindow("harness probe", 10);
    return probe;
}

TEST(Harness, FindsAWindowWithItsFrameAndClosesItAsTheCloseBoxDoes) {
    Probe probe = StartProbe();
    ASSERT_NE(probe.window, 0u);
    EXPECT_EQ(user::WindowTitle(probe.window), "harness probe");
    user::Rect client = user::ClientRect(probe.window), frame = user::FrameRect(probe.window);
    EXPECT_GT(client.width, 0);
    EXPECT_LE(frame.x, client.x);
    EXPECT_LE(frame.y, client.y);
    EXPECT_GE(frame.x + frame.width, client.x + client.width);
    if (user::HasWindowManager()) {
        EXPECT_LT(frame.y, client.y); // its title bar
    }
    user::CloseWindow(probe.window);
    int status = -1;
    EXPECT_TRUE(user::WaitExit(probe.program, 10, &status));
    // The exact code is left open. A signal counts as 128 plus its number, so even the kill on a
    // timeout, 137, fails here.
    EXPECT_LT(status, 128) << "ended by a signal, not by the close request";
}

TEST(Harness, AClickReachesTheWidgetUnderThePointer) {
    Probe probe = StartProbe();
    ASSERT_NE(probe.window, 0u);
    // xmessage's button is the lowest of its subwindows.
    user::Rect button{};
    for (user::WindowId w : user::Subwindows(probe.window)) {
        user::Rect r = user::ClientRect(w);
        // Centres are compared because a container can reach lower than the button inside it. A
        // box at y 150, 100 high, has its centre at 200; a button at y 225, 20 high, has 235 and
        // wins.
        if (r.y + r.height / 2 > button.y + button.height / 2) button = r;
    }
    ASSERT_GT(button.width, 0);
    user::Click(button.x + button.width / 2, button.y + button.height / 2);
    int status = -1;
    EXPECT_TRUE(user::WaitExit(probe.program, 10, &status));
    EXPECT_EQ(status, 7);
}

TEST(Harness, KeysReachTheFocusedWindow) {
    Probe probe = StartProbe();
    ASSERT_NE(probe.window, 0u);
    // Return goes to whichever window has the focus, so the focus must be settled first.
    ASSERT_TRUE(user::Activate(probe.window));
    user::PressKey(XK_Return);
    int status = -1;
    EXPECT_TRUE(user::WaitExit(probe.program, 10, &status));
    EXPECT_EQ(status, 7);
}
