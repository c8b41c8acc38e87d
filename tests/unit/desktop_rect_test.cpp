// Where a window goes to be centred on the desktop's work area, and where it goes when it is
// larger than that area.
#include "desktop_rect.h"

#include <gtest/gtest.h>

namespace {

struct CentreCase {
    DesktopRect area;
    int width, height;
    DesktopPoint expected;
};

class CentreOnTest : public ::testing::TestWithParam<CentreCase> {};

TEST_P(CentreOnTest, PlacesTheRectangle) {
    const CentreCase& c = GetParam();
    const DesktopPoint at = CentreOn(c.area, c.width, c.height);
    EXPECT_EQ(at.x, c.expected.x);
    EXPECT_EQ(at.y, c.expected.y);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, CentreOnTest,
    ::testing::Values(
        CentreCase{{0, 0, 1920, 1080}, 640, 480, {640, 300}},          // centred
        CentreCase{{1920, 30, 1280, 994}, 1000, 700, {2060, 177}},     // an area away from 0, 0
        CentreCase{{0, 0, 1920, 1080}, 1920, 1080, {0, 0}},            // the area's own size
        CentreCase{{0, 0, 1920, 1080}, 641, 481, {639, 299}},          // odd leftovers round down
        CentreCase{{0, 0, 1023, 767}, 512, 480, {255, 143}},           // an odd area
        CentreCase{{100, 50, 800, 600}, 1000, 700, {100, 50}},         // larger: the top-left kept
        CentreCase{{0, 24, 1280, 696}, 640, 720, {320, 24}},           // taller only
        CentreCase{{-1280, 0, 1280, 1024}, 1600, 512, {-1280, 256}})); // wider only, left of 0

} // namespace
