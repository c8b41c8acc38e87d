// Pictures rendered by the engine on a real X server with Mesa, read back before the flip.
#include "gl_fixture.h"

#include "flip.h"
#include "scene.h"

#include <cmath>

using namespace gltest;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kCentreX = kWidth / 2, kCentreY = kHeight / 2;
constexpr Rgb kYellow{255, 255, 0};

class RenderTest : public GlTest {};

TCamera* Camera(float x, float y, float z, float pitch = 0, float yaw = 0) {
    TCamera* camera = TCamera::CreateCamera();
    PositionEntity(camera, x, y, z);
    RotateEntity(camera, pitch, yaw, 0);
    CameraRange(camera, 0.1f, 10000);
    return camera;
}

TMesh* Sphere(float x, float y, float z, int r, int g, int b, int fx = 1) {
    TMesh* sphere = TMesh::CreateSphere(32);
    PositionEntity(sphere, x, y, z);
    EntityColor(sphere, float(r), float(g), float(b));
    EntityFX(sphere, fx);
    return sphere;
}

// A full-bright cube flattened to a wall facing the camera at the origin.
TMesh* Wall(float z, int r, int g, int b) {
    TMesh* wall = TMesh::CreateCube();
    PositionEntity(wall, 0, 0, z);
    ScaleEntity(wall, 100, 100, 0.5f);
    EntityColor(wall, float(r), float(g), float(b));
    EntityFX(wall, 1);
    return wall;
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

TEST_F(RenderTest, FullBrightSphereAheadIsYellowRoundAndSizedByA90DegreeView) {
    Camera(0, 0, 0);
    Sphere(0, 0, 5, 255, 255, 0);
    TGlobal::RenderWorld();
    EXPECT_EQ(ReadPixel(kCentreX, kCentreY), kYellow);
    EXPECT_EQ(ReadPixel(5, 5), kBlack);
    // Radius 1 at distance 5 spans tan(asin(1/5)) * 320 = 65 pixels, across and up alike.
    for (int d : {-60, 60}) {
        EXPECT_EQ(ReadPixel(kCentreX + d, kCentreY), kYellow) << d;
        EXPECT_EQ(ReadPixel(kCentreX, kCentreY + d), kYellow) << d;
    }
    for (int d : {-70, 70}) {
        EXPECT_EQ(ReadPixel(kCentreX + d, kCentreY), kBlack) << d;
        EXPECT_EQ(ReadPixel(kCentreX, kCentreY + d), kBlack) << d;
    }
}

TEST_F(RenderTest, ScreenAxesFollowTheWorldAndTheCamera) {
    TCamera* camera = Camera(0, 0, 0);
    Sphere(3, 0, 5, 255, 0, 0);  // x right: 320 + 3/5 * 320 = 512
    Sphere(0, 2, 5, 0, 255, 0);  // y up: 240 - 2 * (4/3) / 5 * 240 = 112
    Sphere(-5, 0, 0, 0, 0, 255); // behind the camera's left shoulder
    TGlobal::RenderWorld();
    EXPECT_EQ(ReadPixel(512, kCentreY), (Rgb{255, 0, 0}));
    EXPECT_EQ(ReadPixel(kCentreX, 112), (Rgb{0, 255, 0}));
    EXPECT_EQ(ReadPixel(kCentreX, kCentreY), kBlack);

    RotateEntity(camera, 0, 90, 0); // yaw 90 looks along -x
    TGlobal::RenderWorld();
    EXPECT_EQ(ReadPixel(kCentreX, kCentreY), (Rgb{0, 0, 255}));
}

TEST_F(RenderTest, WithoutFullBrightTheColourIsDimmedEvenly) {
    Camera(0, 0, 0);
    Sphere(0, 0, 5, 255, 255, 0, 0);
    TGlobal::RenderWorld();
    const Rgb c = ReadPixel(kCentreX, kCentreY);
    EXPECT_EQ(c.r, c.g);
    EXPECT_GT(c.r, 64);
    EXPECT_LT(c.r, 192);
    EXPECT_EQ(c.b, 0);
}

TEST_F(RenderTest, OutsideFacesShowInsideFacesAreCulledUnlessBothFacesAreDrawn) {
    struct Case {
        const char* name;
        bool cube;
        bool inside;
        int fx;
        bool visible;
    } cases[] = {
        {"sphere from outside", false, false, 1, true},
        {"sphere from inside", false, true, 1, false},
        {"sphere from inside, both faces", false, true, 17, true},
        {"cube from outside", true, false, 1, true},
        {"cube from inside", true, true, 1, false},
        {"cube from inside, both faces", true, true, 17, true},
    };
    Camera(0, 0, 0);
    for (const Case& c : cases) {
        TMesh* mesh = c.cube ? TMesh::CreateCube() : TMesh::CreateSphere(16);
        EntityColor(mesh, 255, 255, 0);
        EntityFX(mesh, c.fx);
        if (c.inside)
            ScaleEntity(mesh, 10, 10, 10);
        else
            PositionEntity(mesh, 0, 0, 5);
        TGlobal::RenderWorld();
        EXPECT_EQ(ReadPixel(kCentreX, kCentreY), c.visible ? kYellow : kBlack) << c.name;
        // Off centre as well: a side of the cube, a slanted part of the sphere.
        EXPECT_EQ(ReadPixel(kCentreX + 30, kCentreY - 20), c.visible ? kYellow : kBlack) << c.name;
        FreeEntity(mesh);
    }
}

TEST_F(RenderTest, BlendModesOverAnOpaqueWall) {
    // Wall colour (200, 100, 40); the blended wall in front of it is drawn after it.
    struct Case {
        const char* name;
        int blend;
        float alpha;
        Rgb color;
        Rgb expected;
    } cases[] = {
        {"alpha 1, blend 1 is opaque", 1, 1, {0, 0, 255}, {0, 0, 255}},
        {"alpha blend", 1, 0.5f, {0, 0, 255}, {100, 50, 148}},
        {"multiply ignores alpha", 2, 1, {128, 255, 0}, {100, 100, 0}},
        {"add source times alpha", 3, 0.5f, {0, 0, 255}, {200, 100, 168}},
        {"add at alpha 0.25", 3, 0.25f, {0, 0, 255}, {200, 100, 104}},
    };
    Camera(0, 0, 0);
    Wall(20, 200, 100, 40);
    TMesh* front = Wall(10, 0, 0, 0);
    for (const Case& c : cases) {
        EntityColor(front, float(c.color.r), float(c.color.g), float(c.color.b));
        EntityAlpha(front, c.alpha);
        EntityBlend(front, c.blend);
        TGlobal::RenderWorld();
        const Rgb got = ReadPixel(kCentreX, kCentreY);
        EXPECT_TRUE(Near(got, c.expected, 2)) << c.name << ": " << got;
    }
}

TEST_F(RenderTest, BlendedMeshesComeFarthestFirstAndBehindOpaqueOnes) {
    Camera(0, 0, 0);
    // Created near first: only sorting puts the far one under the near one.
    TMesh* nearWall = Wall(5, 0, 255, 0);
    EntityAlpha(nearWall, 0.5f);
    TMesh* farWall = Wall(10, 255, 0, 0);
    EntityAlpha(farWall, 0.5f);
    TGlobal::RenderWorld();
    // Far: red / 2; near over it: green / 2 + red / 4. The other order gives (128, 64, 0).
    EXPECT_TRUE(Near(ReadPixel(kCentreX, kCentreY), {64, 128, 0}, 2))
        << ReadPixel(kCentreX, kCentreY);

    // An opaque sphere in front of both hides them: blended meshes test depth.
    Sphere(0, 0, 3, 255, 255, 0);
    TGlobal::RenderWorld();
    EXPECT_EQ(ReadPixel(kCentreX, kCentreY), kYellow);
    EXPECT_TRUE(Near(ReadPixel(20, 20), {64, 128, 0}, 2));
}

// The program's own star and, through it, its translucent grid plane, seen from cameras of the
// tests' own.
class GridTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Scene scene = BuildBodies();
        FreeEntity(scene.planet);
        FreeEntity(scene.cameraPivot); // with the scene's camera
        BuildGridPlane(scene);
    }

    // From 10 units straight above or below one world unit is 32 pixels and one texel one
    // pixel. Pixel of world (x, z) seen from above; from below z runs the other way.
    static Rgb At(double x, double z) {
        return ReadPixel(int(std::floor(kCentreX + 32 * x)), int(std::floor(kCentreY - 32 * z)));
    }

    // Both faces add a quarter of the texel: 2 x 0.25 x 255 on a line, 2 x 0.25 x 64 inside.
    static bool IsLine(Rgb c) { return c.r == 0 && c.g == 0 && c.b >= 120 && c.b <= 135; }
    static bool IsTile(Rgb c) { return c.r == 0 && c.g == 0 && c.b >= 28 && c.b <= 36; }

    static void ExpectGrid() {
        EXPECT_EQ(At(0, 0), kYellow) << "the star";
        // Lines at odd coordinates: the pixels just left and right of x = 3, 5, -3, -7.
        for (double x : {3.0, 5.0, -3.0, -7.0})
            for (double side : {-1 / 64.0, 1 / 64.0}) {
                EXPECT_TRUE(IsLine(At(x + side, 0.5))) << "x " << x + side << At(x + side, 0.5);
                EXPECT_TRUE(IsLine(At(2.5, x + side))) << "z " << x + side << At(2.5, x + side);
            }
        // Tile interiors: even coordinates and the middles between.
        for (double x : {2.0, 4.0, -2.0, -4.0, 2.5, -5.5}) {
            EXPECT_TRUE(IsTile(At(x, 0.5))) << "x " << x << At(x, 0.5);
            EXPECT_TRUE(IsTile(At(2.5, x))) << "z " << x << At(2.5, x);
        }
        // The star stands in the middle of a tile: lines at x and z = -1 and +1 around it.
        EXPECT_TRUE(IsLine(At(1 + 1 / 64.0, 1.5)));
        EXPECT_TRUE(IsLine(At(-1 - 1 / 64.0, 1.5)));
        EXPECT_TRUE(IsLine(At(1.5, 1 + 1 / 64.0)));
        EXPECT_TRUE(IsLine(At(1.5, -1 - 1 / 64.0)));
    }
};

TEST_F(GridTest, FromStraightAboveLinesEveryTwoUnitsAroundTheStar) {
    Camera(0, 10, 0, 90, 0);
    TGlobal::RenderWorld();
    ExpectGrid();
}

TEST_F(GridTest, FromStraightBelowTheSame) {
    Camera(0, -10, 0, -90, 0);
    TGlobal::RenderWorld();
    ExpectGrid();
}

TEST_F(GridTest, EdgeOnItVanishes) {
    TCamera* camera = Camera(0, 0, -40);
    TGlobal::RenderWorld();
    const std::vector<Rgb> picture = ReadPixels(0, 0, kWidth, kHeight);
    int lit = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (picture[size_t(y * kWidth + x)] == kBlack) continue;
            // The star's disc, radius 8 pixels at 40 units, is all that shows.
            const int dx = x - kCentreX, dy = y - kCentreY;
            EXPECT_LE(dx * dx + dy * dy, 10 * 10) << x << ", " << y;
            ++lit;
        }
    EXPECT_GT(lit, 150);

    // Half a unit higher, the same plane fills the lower part of the picture.
    PositionEntity(camera, 0, 0.5f, -40);
    TGlobal::RenderWorld();
    EXPECT_GT(ReadPixel(kCentreX + 100, kCentreY + 100).b, 0);
}

TEST_F(GridTest, FramesAllocateNothing) {
    Camera(0, 10, -40, 20, 0);
    Sphere(-25, 0, 0, 255, 128, 0);
    auto frame = [] {
        TGlobal::RenderWorld();
        Begin2D();
        DrawText("Distance..........: 25.000000000000000", 0, 0);
        End2D();
        Flip(0);
    };
    for (int i = 0; i < 5; ++i)
        frame();
    const long before = AllocationCount();
    for (int i = 0; i < 200; ++i)
        frame();
    EXPECT_EQ(AllocationCount() - before, 0);
}

} // namespace
