// Where a frame of the display's size lands in a window of another size, and the pointer's way
// between the two.
#include "letterbox.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
    int frameWidth, frameHeight, windowWidth, windowHeight;
    WindowFit expected;
};

class FitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTest, FillsOneSideCentredWithTheAspectKept) {
    const FitCase& c = GetParam();
    WindowFit fit = FitFrame(c.frameWidth, c.frameHeight, c.windowWidth, c.windowHeight);
    EXPECT_EQ(fit.x, c.expected.x);
    EXPECT_EQ(fit.y, c.expected.y);
    EXPECT_EQ(fit.width, c.expected.width);
    EXPECT_EQ(fit.height, c.expected.height);
}

TEST_P(FitTest, TheWindowsCornersReachTheFramesEndsAndNoFurther) {
    const FitCase& c = GetParam();
    WindowFit fit = FitFrame(c.frameWidth, c.frameHeight, c.windowWidth, c.windowHeight);
    auto x = [&](int wx, bool outside) {
        return WindowToFrame(wx, fit.x, fit.width, c.frameWidth, outside);
    };
    auto y = [&](int wy, bool outside) {
        return WindowToFrame(wy, fit.y, fit.height, c.frameHeight, outside);
    };
    EXPECT_EQ(x(0, false), 0);
    EXPECT_EQ(y(0, false), 0);
    EXPECT_EQ(x(c.windowWidth - 1, false), c.frameWidth - 1);
    EXPECT_EQ(y(c.windowHeight - 1, false), c.frameHeight - 1);
    // The picture's own edge pixels give the ends too, bars or not.
    EXPECT_EQ(x(fit.x, true), 0);
    EXPECT_EQ(x(fit.x + fit.width - 1, true), c.frameWidth - 1);
    EXPECT_EQ(y(fit.y + fit.height - 1, true), c.frameHeight - 1);
    // With a button held, positions beyond the window go on beyond the frame.
    EXPECT_LT(x(-50, true), 0);
    EXPECT_GT(y(c.windowHeight + 50, true), c.frameHeight - 1);
}

TEST_P(FitTest, EveryFramePixelHasAWindowPixelThatMapsBackToIt) {
    const FitCase& c = GetParam();
    WindowFit fit = FitFrame(c.frameWidth, c.frameHeight, c.windowWidth, c.windowHeight);
    for (int p = 0; p < c.frameWidth; ++p) {
        int wx = FrameToWindow(p, fit.x, fit.width, c.frameWidth);
        ASSERT_GE(wx, fit.x) << p;
        ASSERT_LT(wx, fit.x + fit.width) << p;
        int back = WindowToFrame(wx, fit.x, fit.width, c.frameWidth, false);
        if (fit.width >= c.frameWidth)
            ASSERT_EQ(back, p);
        else // a smaller window has fewer pixels: the nearest one after
            ASSERT_TRUE(back == p || back == p + 1) << p << " came back as " << back;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FitTest,
    ::testing::Values(FitCase{1280, 720, 1280, 720, {0, 0, 1280, 720}},     // as asked
                      FitCase{1280, 720, 1920, 1080, {0, 0, 1920, 1080}},   // same aspect, larger
                      FitCase{1024, 768, 1920, 1080, {240, 0, 1440, 1080}}, // bars left and right
                      FitCase{1280, 720, 1280, 1024, {0, 152, 1280, 720}},  // bars above, below
                      FitCase{640, 480, 480, 400, {0, 20, 480, 360}},       // smaller
                      FitCase{1366, 768, 1920, 1080, {0, 0, 1920, 1079}},   // rounded to a pixel
                      FitCase{640, 480, 1000, 600, {100, 0, 800, 600}}));

TEST(WindowFit, NoWindowOrNoFrameFitsNothing) {
    WindowFit none = FitFrame(640, 480, 0, 0);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    EXPECT_EQ(FitFrame(0, 480, 640, 480).width, 0);
}

} // namespace
