// The renderer's shortcuts: each case is rendered with them on and off, read back and compared,
// on a real X server with Mesa.
#include "gl_fixture.h"

#include "render_shortcuts.h"
#include "scene.h"
#include "texture.h"

#include <algorithm>
#include <cstdlib>

using namespace gltest;

namespace {

constexpr int kWidth = 640, kHeight = 480;

enum class Shape { Plane, Wall, Slab }; // flat in y seen from above at a slant; flat in z ahead
enum class Tile { None, Grid, Corner, GridOffMirror };

struct Case {
    const char* name;
    int blend, fx;
    float alpha;
    Shape shape;
    Tile tile;
    int mergedPairs;
};

// A 64 x 64 texture drawn in 2D: the grid tile (the same mirrored either way), or a tile with
// one bright corner, which is not.
TTexture* Texture(Tile tile) {
    if (tile == Tile::None) return nullptr;
    if (tile != Tile::Corner) {
        TTexture* grid = CreateGridTexture();
        ScaleTexture(grid, 0.02f, 0.02f);
        // 1 / 0.02 - 2 x 0.5 is whole: the mirrored faces read the same texel; with 0.25 not.
        const float position = tile == Tile::Grid ? 0.5f : 0.25f;
        PositionTexture(grid, position, position);
        return grid;
    }
    TTexture* corner = TTexture::CreateTexture(64, 64);
    Begin2D();
    Cls();
    SetColor(64, 64, 64);
    DrawRect(0, 0, 64, 64);
    SetColor(255, 255, 255);
    DrawRect(0, 0, 16, 16);
    End2D();
    BackBufferToTex(corner);
    ScaleTexture(corner, 0.25f, 0.25f);
    return corner;
}

TMesh* Mesh(const Case& c) {
    // Something opaque all round, seen from inside, so blending has a picture to work on.
    TMesh* back = TMesh::CreateSphere(32);
    ScaleEntity(back, 500, 500, 500);
    EntityColor(back, 200, 100, 40);
    EntityFX(back, FX_FULLBRIGHT | FX_BOTHSIDES);

    TMesh* mesh = TMesh::CreateCube();
    if (c.shape == Shape::Wall) {
        PositionEntity(mesh, 0, 0, 10);
        ScaleEntity(mesh, 6, 4, 1e-10f);
    } else {
        ScaleEntity(mesh, 50, c.shape == Shape::Slab ? 0.005f : 1e-10f, 50);
    }
    EntityColor(mesh, 0, 128, 255);
    EntityAlpha(mesh, c.alpha);
    EntityBlend(mesh, c.blend);
    EntityFX(mesh, c.fx);
    if (TTexture* texture = Texture(c.tile)) EntityTexture(mesh, texture);
    return mesh;
}

std::vector<Rgb> Render(bool merge) {
    SetRenderShortcuts(merge ? kMergeCoincidentFaces : 0);
    TGlobal::RenderWorld();
    return ReadPixels(0, 0, kWidth, kHeight);
}

int Difference(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class RenderShortcutsTest : public GlTest {};

TEST_F(RenderShortcutsTest, FacesMergedWhereTheSumIsTheSameElseDrawnOneByOne) {
    constexpr int kBoth = FX_FULLBRIGHT | FX_BOTHSIDES;
    const Case cases[] = {
        {"added, full-bright, both faces, grid texture", BLEND_ADD, kBoth, 0.25f, Shape::Plane,
         Tile::Grid, 1},
        {"untextured, flat in z", BLEND_ADD, kBoth, 0.5f, Shape::Wall, Tile::None, 1},
        {"alpha blending", BLEND_ALPHA, kBoth, 0.25f, Shape::Plane, Tile::Grid, 0},
        {"multiply blending", BLEND_MULTIPLY, kBoth, 0.25f, Shape::Wall, Tile::None, 0},
        {"lit", BLEND_ADD, FX_BOTHSIDES, 0.25f, Shape::Plane, Tile::Grid, 0},
        {"one face drawn", BLEND_ADD, FX_FULLBRIGHT, 0.25f, Shape::Plane, Tile::Grid, 0},
        {"faces 0.01 apart", BLEND_ADD, kBoth, 0.25f, Shape::Slab, Tile::Grid, 0},
        {"twice the alpha over 1", BLEND_ADD, kBoth, 0.75f, Shape::Plane, Tile::Grid, 0},
        {"texture not the same mirrored", BLEND_ADD, kBoth, 0.25f, Shape::Wall, Tile::Corner, 0},
        {"mirrored coordinate on another texel", BLEND_ADD, kBoth, 0.25f, Shape::Plane,
         Tile::GridOffMirror, 0},
    };
    for (const Case& c : cases) {
        ResetPlatform();
        ASSERT_TRUE(OpenDisplay()) << DisplayError();
        TCamera* camera = TCamera::CreateCamera();
        CameraRange(camera, 0.1f, 10000);
        if (c.shape != Shape::Wall) {
            PositionEntity(camera, 0, 10, -20);
            RotateEntity(camera, 30, 0, 0);
        }
        TMesh* mesh = Mesh(c);

        const std::vector<Rgb> faceByFace = Render(false);
        EXPECT_EQ(MergedFacePairs(), 0) << c.name;
        const std::vector<Rgb> merged = Render(true);
        EXPECT_EQ(MergedFacePairs(), c.mergedPairs) << c.name;

        int differ = 0, most = 0;
        for (size_t i = 0; i < merged.size(); ++i) {
            const int d = Difference(merged[i], faceByFace[i]);
            differ += d > 0;
            most = std::max(most, d);
        }
        EntityAlpha(mesh, 0);
        const std::vector<Rgb> without = Render(true);
        long shown = 0;
        for (size_t i = 0; i < merged.size(); ++i)
            shown += Difference(merged[i], without[i]) > 8;
        EXPECT_GT(shown, kWidth * kHeight / 4) << c.name << ": the mesh fills much of the view";
        if (c.mergedPairs == 0) {
            EXPECT_EQ(differ, 0) << c.name;
        } else {
            // Rounding: two additions of a value against one of twice the value.
            EXPECT_LE(most, 2) << c.name;
        }
    }
}

// Blended meshes skip the depth test only outside the rectangle round the opaque ones: a
// translucent wall slanting through a sphere off the centre (in front of one side of it, behind
// the other), a second sphere across the view, a floor reaching behind the camera, no opaque
// mesh at all.
TEST_F(RenderShortcutsTest, BlendedMeshesOverOpaqueOnesAsWithTheDepthTestEverywhere) {
    struct BlendCase {
        const char* name;
        bool sphere, secondSphere, floor;
    } cases[] = {
        {"a sphere", true, false, false},
        {"two spheres", true, true, false},
        {"a floor behind the camera", false, false, true},
        {"nothing opaque", false, false, false},
    };
    for (const BlendCase& c : cases) {
        ResetPlatform();
        ASSERT_TRUE(OpenDisplay()) << DisplayError();
        CameraRange(TCamera::CreateCamera(), 0.1f, 1000);
        TMesh* wall = TMesh::CreateCube();
        PositionEntity(wall, 3, 2, 10);
        RotateEntity(wall, 0, 45, 0);
        ScaleEntity(wall, 100, 100, 0.01f);
        EntityColor(wall, 0, 128, 255);
        EntityAlpha(wall, 0.5f);
        EntityFX(wall, FX_FULLBRIGHT);
        const auto opaque = [](TMesh* mesh, float x, float y, float z, float size, float height) {
            PositionEntity(mesh, x, y, z);
            ScaleEntity(mesh, size, height, size);
            EntityColor(mesh, 255, 200, 0);
            EntityFX(mesh, FX_FULLBRIGHT);
        };
        if (c.sphere) opaque(TMesh::CreateSphere(32), 3, 2, 10, 2, 2);
        if (c.secondSphere) opaque(TMesh::CreateSphere(32), -6, -3, 12, 1, 1);
        if (c.floor) opaque(TMesh::CreateCube(), 0, -3, 0, 100, 0.5f);

        SetRenderShortcuts(0);
        TGlobal::RenderWorld();
        const std::vector<Rgb> plain = ReadPixels(0, 0, kWidth, kHeight);
        SetRenderShortcuts(kDepthTestWhereOpaque);
        TGlobal::RenderWorld();
        const std::vector<Rgb> shortcut = ReadPixels(0, 0, kWidth, kHeight);
        int differ = 0, opaqueShown = 0, opaqueCovered = 0;
        for (size_t i = 0; i < plain.size(); ++i) {
            differ += !(plain[i] == shortcut[i]);
            opaqueShown += plain[i] == Rgb{255, 200, 0};
            opaqueCovered += plain[i].r > 100 && plain[i].b > 100;
        }
        EXPECT_EQ(differ, 0) << c.name;
        if (c.sphere || c.floor) {
            EXPECT_GT(opaqueShown, 1000) << c.name << ": the wall behind the opaque mesh";
            EXPECT_GT(opaqueCovered, 1000) << c.name << ": the wall in front of it";
        }
    }
}

} // namespace
