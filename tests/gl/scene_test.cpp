// The program's own scene and frame, rendered on a real X server with Mesa and read back
// before the flip.
#include "gl_fixture.h"

#include "camera.h"
#include "flip.h"
#include "gravity.h"
#include "input.h"
#include "run_sequence.h"
#include "scene.h"

#include <cmath>

using namespace gltest;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kOrange{255, 128, 0};

class SceneTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // As the program starts: the mouse at its start point, then the scene.
        const MousePoint start = MouseStartPoint(kWidth, kHeight);
        MoveMouse(start.x, start.y);
        scene = BuildScene();
    }
    Scene scene;
    GravityState state;
};

struct ScreenPoint {
    double x, y;
};

// Where a world point lands on the display: a 90 degree horizontal view from the camera.
ScreenPoint Project(TEntity* camera, double x, double y, double z) {
    double m[16];
    EntityWorldMatrix(camera, m);
    double v[3] = {x - m[12], y - m[13], z - m[14]};
    auto dot = [&](int column) {
        return v[0] * m[column * 4] + v[1] * m[column * 4 + 1] + v[2] * m[column * 4 + 2];
    };
    double right = dot(0), up = dot(1), ahead = dot(2);
    double half = kWidth / 2.0;
    return {half + right / ahead * half, kHeight / 2.0 - up / ahead * half};
}

TEST_F(SceneTest, FirstFrameShowsTheStarInTheCentreAndThePlanetWhereItIs) {
    FrameBody(scene, state);
    EXPECT_EQ(ReadPixel(kWidth / 2, kHeight / 2), kYellow);

    ScreenPoint planet = Project(scene.camera, EntityX(scene.planet, 1), EntityY(scene.planet, 1),
                                 EntityZ(scene.planet, 1));
    ASSERT_GT(planet.x, 0);
    ASSERT_LT(planet.x, kWidth);
    EXPECT_EQ(ReadPixel(int(planet.x), int(planet.y)), kOrange);
}

TEST_F(SceneTest, AZeroPlanetMassStillRendersAndDrawsTheReadout) {
    InputKey(KEY_F2, true);
    InputKey(KEY_F2, false);
    InputKey(KEY_LEFT, true);
    for (int frame = 0; frame < 150; ++frame)
        FrameBody(scene, state);
    InputKey(KEY_LEFT, false);
    EXPECT_EQ(state.planetMassFactor, -50000.0f);
    EXPECT_TRUE(std::isnan(state.distance));
    // The readout's first line still shows its label in white.
    int white = 0;
    for (const Rgb& pixel : ReadPixels(0, 0, 8 * 20, 16))
        white += pixel == (Rgb{255, 255, 255});
    EXPECT_GT(white, 50);
}

TEST_F(SceneTest, SteadyFramesMakeNoHeapAllocation) {
    for (int frame = 0; frame < 10; ++frame) {
        FrameBody(scene, state);
        Flip(0);
    }
    long before = AllocationCount();
    for (int frame = 0; frame < 1000; ++frame) {
        FrameBody(scene, state);
        Flip(0);
    }
    EXPECT_EQ(AllocationCount() - before, 0);
}

} // namespace
