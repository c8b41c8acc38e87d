#include "camera.h"

#include "entity.h"
#include "graphics_target.h"
#include "input.h"
#include "platform_reset.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The program's own camera rig: the pivot on the star, the camera where the scene puts it.
class Camera : public testing::Test {
protected:
    void SetUp() override {
        ResetPlatform();
        bodies = BuildBodies();
        star = bodies.star;
        pivot = bodies.cameraPivot;
        camera = bodies.camera;
        UseDisplay(1024, 768);
    }
    // The display target is the fixture's own.
    void TearDown() override { ResetPlatform(); }

    void UseDisplay(int width, int height) {
        display.width = width;
        display.height = height;
        SetGraphics(&display);
    }
    // An odd size puts the pointer's middle on a pixel, where the pivot is not rotated at all
    // and every distance along its axis is a whole number.
    void UseUnrotatedMiddle() {
        UseDisplay(1025, 769);
        InputMouseMove(512, 384);
    }
    void Buttons(bool left, bool right) {
        InputMouseButton(1, left);
        InputMouseButton(2, right);
    }
    double Distance() { return EntityDistance(camera, star); }

    TGraphics display;
    Scene bodies;
    TEntity* star = nullptr;
    TEntity* pivot = nullptr;
    TEntity* camera = nullptr;
};

TEST_F(Camera, RangeMappingIsLinearAndUnclamped) {
    struct Case {
        float value, inLow, inHigh, outLow, outHigh, result;
    } cases[] = {
        {0, 0, 1023, 180, -180, 180},
        {1023, 0, 1023, 180, -180, -180},
        {0, 0, 767, -90, 90, -90},
        {767, 0, 767, -90, 90, 90},
        {5, 0, 10, 0, 100, 50},
        {-5, 0, 10, 0, 100, -50},
        {2047, 0, 1023, 180, -180, float(180 - 2047.0 / 1023 * 360)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RangeMapping(c.value, c.inLow, c.inHigh, c.outLow, c.outHigh), c.result)
            << c.value;
    }
}

TEST_F(Camera, ZoomStepsAndTheTooCloseLimit) {
    struct Case {
        float z;
        bool left, right;
        float after;
    } cases[] = {
        {-40, false, false, -40}, {-40, true, false, -39}, {-40, false, true, -41},
        {-40, true, true, -40},   {-10, true, false, -11}, {-10, false, false, -11},
        {-10, true, true, -11},   {-5, false, true, -6},   {-10.000001f, true, false, -9.000001f},
    };
    UseUnrotatedMiddle();
    for (const Case& c : cases) {
        RotateEntity(pivot, 0, 0, 0);
        PositionEntity(camera, 0, 0, c.z);
        Buttons(c.left, c.right);
        CameraStep(camera, pivot, star);
        EXPECT_EQ(EntityZ(camera), c.after) << c.z << " " << c.left << c.right;
    }
}

TEST_F(Camera, NotANumberDistanceBacksOff) {
    PositionEntity(star, std::numeric_limits<float>::quiet_NaN(), 0, 0);
    Buttons(true, false);
    CameraStep(camera, pivot, star);
    EXPECT_EQ(EntityZ(camera), -41.0f);
}

TEST_F(Camera, LeftButtonApproachesThenAlternatesJustOutsideTheLimit) {
    UseUnrotatedMiddle();
    Buttons(true, false);
    std::vector<double> distances;
    for (int frame = 0; frame < 34; ++frame) {
        CameraStep(camera, pivot, star);
        distances.push_back(Distance());
    }
    Buttons(false, false);
    for (int frame = 0; frame < 3; ++frame) {
        CameraStep(camera, pivot, star);
        distances.push_back(Distance());
    }
    std::vector<double> expected;
    for (int d = 39; d >= 10; --d)
        expected.push_back(d);
    for (double d : {11, 10, 11, 10, 11, 11, 11})
        expected.push_back(d);
    EXPECT_EQ(distances, expected);
}

TEST_F(Camera, RightButtonHasNoFarLimit) {
    UseUnrotatedMiddle();
    Buttons(false, true);
    for (int frame = 0; frame < 2000; ++frame)
        CameraStep(camera, pivot, star);
    EXPECT_EQ(Distance(), 2040.0);
}

TEST_F(Camera, PointerSetsYawAndPitch) {
    struct Case {
        int x, y;
        float pitch, yaw, tolerance;
    } cases[] = {
        {0, 0, -90, 180, 0},
        {1023, 767, 90, -180, 0},
        {409, 460, 17.95f, 36.07f, 0.005f}, // the start point
        {-1023, 1534, 270, 540, 0},         // outside the display while a button is held
    };
    for (const Case& c : cases) {
        InputMouseMove(c.x, c.y);
        CameraStep(camera, pivot, star);
        EXPECT_NEAR(pivot->rotation[0], c.pitch, c.tolerance) << c.x << "," << c.y;
        EXPECT_NEAR(pivot->rotation[1], c.yaw, c.tolerance) << c.x << "," << c.y;
        EXPECT_EQ(pivot->rotation[2], 0.0f);
    }
}

TEST(MouseStart, ProductsOfTheSingleFactorsTruncated) {
    struct Case {
        int width, height, x, y;
    } cases[] = {
        {1280, 720, 512, 432}, {1920, 1080, 768, 648},
        {1366, 768, 546, 460}, // 546.4 and 460.8: truncated, not rounded
        {1024, 768, 409, 460}, {1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const MousePoint p = MouseStartPoint(c.width, c.height);
        EXPECT_EQ(p.x, c.x) << c.width << "x" << c.height;
        EXPECT_EQ(p.y, c.y) << c.width << "x" << c.height;
    }
}

TEST_F(Camera, PointerOrbitsTheCameraAroundTheStar) {
    struct Case {
        int x, y;
        double position[3]; // the camera's world position (the star is at the origin)
    } cases[] = {
        {511, 383, {0, 0, -40}}, // middle: behind the star, as at the start
        {511, 767, {0, 40, 0}},  // bottom edge: above it, looking down
        {511, 0, {0, -40, 0}},   // top edge: below it, looking up
        {0, 383, {0, 0, 40}},    // left and right edges: in front of it
        {1023, 383, {0, 0, 40}},
        // No memory of earlier frames.
        {511, 383, {0, 0, -40}},
    };
    for (const Case& c : cases) {
        InputMouseMove(c.x, c.y);
        CameraStep(camera, pivot, star);
        double m[16];
        EntityWorldMatrix(camera, m);
        const double zLength = std::sqrt(m[8] * m[8] + m[9] * m[9] + m[10] * m[10]);
        for (int i = 0; i < 3; ++i) {
            // Near the middle the angles are a fraction of a degree off zero.
            EXPECT_NEAR(m[12 + i], c.position[i], 0.25) << c.x << "," << c.y << " axis " << i;
            // The camera looks at the star: its +z axis points back along its position.
            EXPECT_NEAR(m[8 + i] / zLength, -c.position[i] / 40, 0.01)
                << c.x << "," << c.y << " axis " << i;
        }
    }
}

} // namespace
