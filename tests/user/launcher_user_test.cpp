// The program as launchers and users' settings start it: with its standard descriptors closed,
// with stderr a pipe that nobody reads, and with SDL_VIDEODRIVER asking for another video
// driver than the X display the dialog uses. The first two matter where a line goes to stderr,
// which is on a display without 60 Hz modes (the NoSixtyHertz cases skip elsewhere).

#include "harness.h"
#include "program_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

// After gtest: Xlib defines None and Bool.
#include <X11/keysym.h>

namespace {

bool WithoutSixtyHertzModes() {
    return user::ExpectedResolutions().empty();
}

// From the dialog to the windowed view, and out again on Escape with status 0.
void ReachTheViewAndEndWithEscape(user::Program& program) {
    const user::WindowId view = user::OpenWindowedView(program);
    ASSERT_NE(view, 0u) << user::Describe(program);
    EXPECT_TRUE(user::ShowsStar(view));
    user::PressKey(XK_Escape);
    int status = -1;
    EXPECT_TRUE(user::WaitExit(program, 10, &status)) << "still running after Escape";
    EXPECT_EQ(status, 0) << user::Describe(program);
}

// A launcher that closes 0, 1 and 2 before it runs the program: the first file or connection
// the program opens would get such a number, and its line on stderr would go into it.
TEST(NoSixtyHertz, StartedWithItsStandardDescriptorsClosedItReachesTheViewAndEndsOnEscape) {
    if (!WithoutSixtyHertzModes())
        GTEST_SKIP() << "the display has 60 Hz modes, so nothing goes to stderr";
    user::Program program = user::Launch({"/bin/sh", "-c", "exec \"$0\" <&- >&- 2>&-", GD_PROGRAM});
    ReachTheViewAndEndWithEscape(program);
}

// stderr the write end of a pipe whose reader has gone: the line is lost, the program goes on.
TEST(NoSixtyHertz, WithStderrAPipeNobodyReadsItReachesTheViewAndEndsOnEscape) {
    if (!WithoutSixtyHertzModes())
        GTEST_SKIP() << "the display has 60 Hz modes, so nothing goes to stderr";
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    user::Program program;
    program.pid = fork();
    if (program.pid == 0) {
        dup2(ends[1], 2);
        execl(GD_PROGRAM, GD_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    ASSERT_GT(program.pid, 0);
    ReachTheViewAndEndWithEscape(program);
}

// Some users set the variable for all their programs; the view still opens on the X display.
TEST(Launcher, SdlVideoDriverSetToWaylandStillOpensTheViewOnTheXDisplay) {
    user::Program program = user::Launch({GD_PROGRAM}, {"SDL_VIDEODRIVER=wayland"});
    ReachTheViewAndEndWithEscape(program);
    EXPECT_EQ(user::StderrBesidesEmptyList(program), "");
}

} // namespace
