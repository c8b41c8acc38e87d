// The program's own scene and frame, rendered on a real X server with Mesa and read back
// before the flip.
#include "gl_fixture.h"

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
        FlushInput();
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

// Blue along the screen row through world (x, 0, z) for x from -8 to 8, one sample per pixel;
// the x of each sample is returned beside it.
std::vector<std::pair<double, int>> BlueAlongX(TEntity* camera, double z) {
    ScreenPoint left = Project(camera, -8, 0, z), right = Project(camera, 8, 0, z);
    int row = int(std::lround(left.y));
    std::vector<Rgb> pixels = ReadPixels(0, row, kWidth, 1);
    std::vector<std::pair<double, int>> samples;
    for (int px = int(std::ceil(left.x)); px <= int(std::floor(right.x)); ++px)
        samples.push_back({-8 + 16 * (px + 0.5 - left.x) / (right.x - left.x), pixels[px].b});
    return samples;
}

// The x of the brightest samples: the grid lines crossing the row.
std::vector<double> GridLinesAlongX(TEntity* camera, double z) {
    auto samples = BlueAlongX(camera, z);
    int darkest = 255, brightest = 0;
    for (auto& [x, blue] : samples) {
        darkest = std::min(darkest, blue);
        brightest = std::max(brightest, blue);
    }
    std::vector<double> lines;
    for (size_t i = 1; i + 1 < samples.size(); ++i) {
        int blue = samples[i].second;
        bool peak = blue >= samples[i - 1].second && blue > samples[i + 1].second;
        if (peak && blue > (darkest + brightest) / 2) lines.push_back(samples[i].first);
    }
    return lines;
}

TEST_F(SceneTest, FirstFrameShowsTheStarInTheCentreAndThePlanetWhereItIs) {
    MoveMouse(int(kWidth * double(0.4f)), int(kHeight * double(0.6f)));
    FrameBody(scene, state);
    EXPECT_EQ(ReadPixel(kWidth / 2, kHeight / 2), kYellow);

    ScreenPoint planet = Project(scene.camera, EntityX(scene.planet, 1), EntityY(scene.planet, 1),
                                 EntityZ(scene.planet, 1));
    ASSERT_GT(planet.x, 0);
    ASSERT_LT(planet.x, kWidth);
    EXPECT_EQ(ReadPixel(int(planet.x), int(planet.y)), kOrange);
}

TEST_F(SceneTest, FromStraightAboveGridLinesRunEveryTwoUnitsWithTheStarMidTile) {
    PositionEntity(scene.camera, 0, 0, -11); // near enough for the lines to be resolved
    RotateEntity(scene.cameraPivot, 90, 0, 0);
    PointEntity(scene.camera, scene.cameraPivot);
    ASSERT_NEAR(EntityY(scene.camera, 1), 11, 1e-5);
    TGlobal::RenderWorld();

    EXPECT_EQ(ReadPixel(kWidth / 2, kHeight / 2), kYellow);
    // Tile borders lie on odd coordinates from the star's centre: the rows through the tile
    // middles at z 4 and z -4 cross the lines x = -7, -5, ... 7.
    for (double z : {4.0, -4.0}) {
        std::vector<double> lines = GridLinesAlongX(scene.camera, z);
        ASSERT_EQ(lines.size(), 8u) << "z " << z;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_NEAR(lines[i], -7.0 + 2.0 * double(i), 0.1) << "z " << z;
    }
    // Inside a tile the plane is a dim blue, added over black.
    ScreenPoint middle = Project(scene.camera, 2, 0, 4);
    Rgb inside = ReadPixel(int(middle.x), int(middle.y));
    EXPECT_EQ(inside.r, 0);
    EXPECT_EQ(inside.g, 0);
    EXPECT_GT(inside.b, 10);
}

TEST_F(SceneTest, PlaneShowsFromBelowAndVanishesEdgeOn) {
    PositionEntity(scene.camera, 0, 0, -11);
    RotateEntity(scene.cameraPivot, -90, 0, 0);
    PointEntity(scene.camera, scene.cameraPivot);
    ASSERT_NEAR(EntityY(scene.camera, 1), -11, 1e-5);
    TGlobal::RenderWorld();
    EXPECT_EQ(GridLinesAlongX(scene.camera, 4).size(), 8u);

    RotateEntity(scene.cameraPivot, 0, 0, 0);
    PointEntity(scene.camera, scene.cameraPivot);
    TGlobal::RenderWorld();
    // Only the star and the planet are drawn: every other pixel is black.
    int lit = 0;
    for (const Rgb& pixel : ReadPixels(0, 0, kWidth, kHeight))
        lit += !(pixel == kBlack);
    std::vector<Rgb> row = ReadPixels(0, kHeight / 2 + 60, kWidth, 1);
    for (int x = 0; x < kWidth; ++x)
        EXPECT_EQ(row[size_t(x)], kBlack) << x;
    EXPECT_LT(lit, kWidth * kHeight / 10);
}

TEST_F(SceneTest, AZeroPlanetMassStillRendersAndDrawsTheReadout) {
    MoveMouse(int(kWidth * double(0.4f)), int(kHeight * double(0.6f)));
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
    MoveMouse(int(kWidth * double(0.4f)), int(kHeight * double(0.6f)));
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
