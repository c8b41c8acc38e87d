/*
 * Checks entity transforms by building small parent and child trees, placing them through the
 * public setters and comparing what the getters return with values worked out by hand. In the
 * getters and setters a last argument of 1 selects world space, while 0 or no argument means
 * relative to the parent. Trees are released through their root, which takes the children with it.
 * Where a result should carry no rounding, the comparison is exact or has tolerance 0. The closing
 * tests cover colour, creation order and the texture matrix.
 */
#include "entity.h"
#include "texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

struct Vec {
    double x, y, z;
};

// The getters return singles and widening them to double loses nothing, so a caller may still
// compare with tolerance 0.
Vec WorldPosition(TEntity* e) {
    return {EntityX(e, 1), EntityY(e, 1), EntityZ(e, 1)};
}

// The entity's world +z axis, from its world matrix.
Vec WorldForward(TEntity* e) {
    // The matrix is stored by columns, so elements 8 to 10 are the third column. It is not
    // normalised here; the callers use unscaled entities, whose axis has length 1.
    double m[16];
    EntityWorldMatrix(e, m);
    return {m[8], m[9], m[10]};
}

// A tolerance of 0 demands equal values, though 0 and -0 still match, and a NaN fails at any
// tolerance. The checks are not fatal, so one call can report all three axes.
void ExpectNear(Vec actual, Vec expected, double tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

struct RotationCase {
    const char* name;
    float pitch, yaw, roll;
    Vec local;    // a child's position
    Vec expected; // where the rotation puts it
};

// In radians, for the expected value of the row with pitch 20 and yaw 30. Pitch turns +z to (0,
// -0.342, 0.940), then yaw turns that to (-0.470, -0.342, 0.814).
const double kPitch = 20 * std::numbers::pi / 180, kYaw = 30 * std::numbers::pi / 180;

// The rows with one angle fix the sign of each rotation; the two rows that combine angles fix the
// order in which they are applied.
const RotationCase kRotationCases[] = {
    {"pitch +90 sends +z to -y", 90, 0, 0, {0, 0, 1}, {0, -1, 0}},
    {"pitch -90 sends +z to +y", -90, 0, 0, {0, 0, 1}, {0, 1, 0}},
    {"yaw +90 sends +z to -x", 0, 90, 0, {0, 0, 1}, {-1, 0, 0}},
    {"yaw +90 sends +x to +z", 0, 90, 0, {1, 0, 0}, {0, 0, 1}},
    {"yaw 180 sends +z to -z", 0, 180, 0, {0, 0, 1}, {0, 0, -1}},
    {"roll +90 sends +x to +y", 0, 0, 90, {1, 0, 0}, {0, 1, 0}},
    {"roll leaves +z alone", 0, 0, 37, {0, 0, 1}, {0, 0, 1}},
    {"pitch +90 sends +y to +z", 90, 0, 0, {0, 1, 0}, {0, 0, 1}},
    {"yaw is applied after pitch",
     20,
     30,
     0,
     {0, 0, 1},
     {-std::cos(kPitch) * std::sin(kYaw), -std::sin(kPitch), std::cos(kPitch) * std::cos(kYaw)}},
    // Rz first: +x to +y; Rx: +y to +z; Ry: +z to -x. The reverse order would give +x.
    {"roll is applied before pitch and yaw", 90, 90, 90, {1, 0, 0}, {-1, 0, 0}},
};

// The parent stays at the origin with unit scale, so the child's world position is its local
// position with nothing but the rotation applied.
TEST(EntityRotation, DirectionsTable) {
    for (const RotationCase& c : kRotationCases) {
        TPivot* parent = TPivot::CreatePivot();
        RotateEntity(parent, c.pitch, c.yaw, c.roll);
        TPivot* child = TPivot::CreatePivot(parent);
        PositionEntity(child, float(c.local.x), float(c.local.y), float(c.local.z));
        ExpectNear(WorldPosition(child), c.expected, 1e-6, c.name);
        FreeEntity(parent); // with the child
    }
}

// The cosine of pi/2 in doubles is about 6e-17, not 0, and 40 times that would leave a tiny
// non-zero z. These comparisons therefore hold only if right angles get true zeros and ones.
TEST(EntityRotation, RightAnglesAreExact) {
    // The camera on its pivot: 40 units behind, the pivot pitched to look straight down.
    TPivot* pivot = TPivot::CreatePivot();
    RotateEntity(pivot, 90, 0, 0);
    TCamera* camera = TCamera::CreateCamera(pivot);
    PositionEntity(camera, 0, 0, -40);
    EXPECT_EQ(EntityX(camera, 1), 0.0f);
    EXPECT_EQ(EntityY(camera, 1), 40.0f);
    EXPECT_EQ(EntityZ(camera, 1), 0.0f);
    EXPECT_EQ(EntityZ(camera, 0), -40.0f); // local stays as given
    FreeEntity(pivot);
}

// The scale must differ between x and z: with a uniform scale, scaling before or after the
// rotation gives the same point and the test could not tell them apart.
TEST(EntityTransform, TranslationThenRotationThenScale) {
    TPivot* parent = TPivot::CreatePivot();
    PositionEntity(parent, 10, 0, 0);
    RotateEntity(parent, 0, 90, 0);
    ScaleEntity(parent, 2, 1, 1);
    TPivot* child = TPivot::CreatePivot(parent);
    PositionEntity(child, 1, 0, 0);
    // Scaled to (2,0,0) first, turned to (0,0,2), then moved: scale after rotation would give
    // (10,0,1), rotation after translation (0,0,12).
    ExpectNear(WorldPosition(child), {10, 0, 2}, 0, "T x R x S");
    FreeEntity(parent);
}

// The camera is placed before its ancestors move, so its world position has to follow later
// changes two levels up. The pivot's pitch takes (0,0,-40) to (0,40,0), and the star's move adds
// (5,-3,2).
TEST(EntityTransform, ChildrenFollowTheirParents) {
    TMesh* star = TMesh::CreateSphere(8);
    TPivot* pivot = TPivot::CreatePivot(star);
    TCamera* camera = TCamera::CreateCamera(pivot);
    PositionEntity(camera, 0, 0, -40);
    RotateEntity(pivot, 90, 0, 0);
    ExpectNear(WorldPosition(camera), {0, 40, 0}, 0, "pivot pitched");
    PositionEntity(star, 5, -3, 2);
    ExpectNear(WorldPosition(camera), {5, 37, 2}, 0, "star moved");
    EXPECT_EQ(EntityX(camera, 0), 0.0f);
    EXPECT_EQ(EntityZ(camera, 0), -40.0f);
    FreeEntity(star);
}

TEST(EntityPoint, TurnsZTowardTheTarget) {
    TPivot* pivot = TPivot::CreatePivot();
    RotateEntity(pivot, 90, 0, 0);
    TCamera* camera = TCamera::CreateCamera(pivot);
    PositionEntity(camera, 0, 0, -40);
    // Starts the camera off its target, so that PointEntity has to replace these angles for the
    // zeros below to hold.
    RotateEntity(camera, 10, 20, 0);
    PointEntity(camera, pivot, 0);
    // Computed in the pivot's space: straight along the pivot's +z, which looks down.
    EXPECT_EQ(EntityPitch(camera), 0.0f);
    EXPECT_EQ(EntityYaw(camera), 0.0f);
    ExpectNear(WorldForward(camera), {0, -1, 0}, 1e-12, "camera looks at the pivot");

    TPivot* a = TPivot::CreatePivot();
    PositionEntity(a, 1, 2, 3);
    TPivot* b = TPivot::CreatePivot();
    PositionEntity(b, 4, -2, 3);
    PointEntity(a, b, 25);
    // The target lies (3,-4,0) away, at distance 5, which gives (0.6,-0.8,0). The roll of 25 turns
    // the entity about this very axis and so leaves the direction alone.
    ExpectNear(WorldForward(a), {0.6, -0.8, 0}, 1e-6, "3-4-5 direction");
    EXPECT_EQ(EntityRoll(a), 25.0f);
    for (TPivot* root : {pivot, a, b})
        FreeEntity(root);
}

TEST(EntityMove, MoveGoesAlongOwnAxesTranslateAlongParents) {
    TPivot* parent = TPivot::CreatePivot();
    RotateEntity(parent, 0, 90, 0);
    TPivot* e = TPivot::CreatePivot(parent);
    RotateEntity(e, 0, 90, 0);

    MoveEntity(e, 0, 0, 1); // own +z after yaw 90 is the parent's -x
    ExpectNear({EntityX(e), EntityY(e), EntityZ(e)}, {-1, 0, 0}, 1e-12, "MoveEntity");

    // Back to the parent's origin, so that the next step is measured alone; the entity keeps its
    // own yaw, which TranslateEntity must ignore.
    PositionEntity(e, 0, 0, 0);
    TranslateEntity(e, 0, 0, 1); // the parent's +z
    ExpectNear({EntityX(e), EntityY(e), EntityZ(e)}, {0, 0, 1}, 0, "TranslateEntity local");

    PositionEntity(e, 0, 0, 0);
    TranslateEntity(e, 0, 0, 1, 1); // world +z is the parent's +x
    ExpectNear({EntityX(e), EntityY(e), EntityZ(e)}, {1, 0, 0}, 1e-12, "TranslateEntity global");
    ExpectNear(WorldPosition(e), {0, 0, 1}, 1e-7, "TranslateEntity global, world");
    FreeEntity(parent);
}

// At 1e8 neighbouring singles are 8 apart, so adding 3 gives 1e8 again. The sums must match plain
// single additions, with no trace of a multiplication by a rotation matrix.
TEST(EntityMove, UnrotatedMovesAreSingleAdds) {
    TPivot* e = TPivot::CreatePivot();
    PositionEntity(e, 0.1f, 1e8f, -3.3f);
    MoveEntity(e, 0.2f, 3.0f, 1.1f);
    EXPECT_EQ(EntityX(e), 0.1f + 0.2f);
    EXPECT_EQ(EntityY(e), 1e8f + 3.0f);
    EXPECT_EQ(EntityZ(e), -3.3f + 1.1f);

    // An infinite step on one axis must not turn the others into NaN through 0 * inf.
    const float inf = std::numeric_limits<float>::infinity();
    MoveEntity(e, 0, inf, 0);
    EXPECT_EQ(EntityX(e), 0.1f + 0.2f);
    EXPECT_EQ(EntityY(e), inf);
    EXPECT_EQ(EntityZ(e), -3.3f + 1.1f);
    TranslateEntity(e, 0, 0, -inf);
    EXPECT_EQ(EntityX(e), 0.1f + 0.2f);
    EXPECT_EQ(EntityZ(e), -inf);
    FreeEntity(e);
}

TEST(EntityGlobal, GlobalSettersConvertFromWorld) {
    TPivot* parent = TPivot::CreatePivot();
    PositionEntity(parent, 10, 0, 0);
    RotateEntity(parent, 0, 90, 0);
    ScaleEntity(parent, 2, 2, 2);
    TPivot* child = TPivot::CreatePivot(parent);

    // Relative to the parent the point is (0,0,5). Undoing the yaw of 90 turns it to (5,0,0), and
    // dividing by the scale 2 gives the local (2.5,0,0).
    PositionEntity(child, 10, 0, 5, 1);
    ExpectNear(WorldPosition(child), {10, 0, 5}, 1e-6, "position, world");
    ExpectNear({EntityX(child), EntityY(child), EntityZ(child)}, {2.5, 0, 0}, 1e-6,
               "position, local");

    PositionEntity(child, 1, 2, 3, 0);
    ExpectNear({EntityX(child), EntityY(child), EntityZ(child)}, {1, 2, 3}, 0, "local flag");

    // The parent already has a yaw of 90, so a world yaw of 90 leaves a local yaw of 0.
    RotateEntity(child, 0, 90, 0, 1);
    EXPECT_NEAR(EntityYaw(child, 0), 0, 1e-5);
    EXPECT_NEAR(EntityYaw(child, 1), 90, 1e-5);
    RotateEntity(child, 30, 0, 0, 1);
    EXPECT_NEAR(EntityPitch(child, 1), 30, 1e-5);
    EXPECT_NEAR(EntityYaw(child, 1), 0, 1e-5);

    // A world scale of 4 under a parent scaled by 2 is stored as 2; with the flag 0 the 4 is
    // stored as given.
    ScaleEntity(child, 4, 4, 4, 1);
    EXPECT_EQ(child->scale[0], 2.0f);
    ScaleEntity(child, 4, 4, 4, 0);
    EXPECT_EQ(child->scale[0], 4.0f);
    FreeEntity(parent);
}

TEST(EntityDistanceTest, DoubleFromSingleWorldCoordinates) {
    struct Case {
        float a[3], b[3];
        double expected;
    } cases[] = {
        {{0, 0, 0}, {-25, 0, 0}, 25},
        {{0, 0, 0}, {3, 0, 4}, 5},
        {{1, 1, 1}, {4, 5, 1}, 5},
        // 0.1f widened exactly, not the decimal 0.1.
        {{0.1f, 0, 0}, {0, 0, 0}, 0.10000000149011612},
        {{0.1f, 0.2f, 0.3f},
         {0, 0, 0},
         std::sqrt(double(0.1f) * double(0.1f) + double(0.2f) * double(0.2f) +
                   double(0.3f) * double(0.3f))},
    };
    for (const Case& c : cases) {
        TPivot* a = TPivot::CreatePivot();
        PositionEntity(a, c.a[0], c.a[1], c.a[2]);
        TPivot* b = TPivot::CreatePivot();
        PositionEntity(b, c.b[0], c.b[1], c.b[2]);
        // Asked in both directions, since swapping the two entities must not change even the last
        // bit.
        EXPECT_EQ(EntityDistance(a, b), c.expected);
        EXPECT_EQ(EntityDistance(b, a), c.expected);
        FreeEntity(a);
        FreeEntity(b);
    }

    // World coordinates of a child are rounded to singles before the distance is taken.
    TPivot* parent = TPivot::CreatePivot();
    RotateEntity(parent, 0, 30, 0);
    TPivot* child = TPivot::CreatePivot(parent);
    PositionEntity(child, 0, 0, 10);
    TPivot* origin = TPivot::CreatePivot();
    // The child is near (-5, 0, 8.66). Its rounded coordinates need not give 10 to the last bit,
    // so the expected distance is built from the same singles, widened to double.
    const double x = EntityX(child, 1), z = EntityZ(child, 1);
    EXPECT_EQ(EntityDistance(child, origin), std::sqrt(x * x + 0.0 + z * z));
    FreeEntity(parent);
    FreeEntity(origin);
}

TEST(EntityAppearance, ColorIsScaledAndCreationOrderKept) {
    TMesh* mesh = TMesh::CreateCube();
    EntityColor(mesh, 255, 128, 0);
    EXPECT_EQ(mesh->color[0], 1.0f);
    EXPECT_EQ(mesh->color[1], 128.0f / 255);
    EXPECT_EQ(mesh->color[2], 0.0f);
    TPivot* after = TPivot::CreatePivot(mesh);
    // A reference to the live list, so the search after FreeEntity sees the list without the
    // mesh's child. Positions are counted from the back because other entities may already be in
    // it.
    const std::vector<TEntity*>& all = AllEntities();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2], mesh);
    EXPECT_EQ(all.back(), after);

    FreeEntity(mesh);
    EXPECT_EQ(std::find(all.begin(), all.end(), after), all.end());
}

TEST(TextureTransform, DrawnIsTexelOverScaleMinusPosition) {
    TTexture texture; // the transform is plain numbers: no display, no GL texture
    ScaleTexture(&texture, 0.02f, 0.02f);
    PositionTexture(&texture, 0.5f, 0.5f);
    double m[16];
    TextureMatrix(&texture, m);
    const double uv[][2] = {{0, 0}, {1, 1}, {0.5, 0.25}, {0.01, 0.99}};
    for (const auto& t : uv) {
        // The matrix is stored by columns, with the translation in elements 12 and 13. For t = 1
        // the result is 1 / 0.02 - 0.5, about 49.5.
        const double s = m[0] * t[0] + m[4] * t[1] + m[12];
        const double r = m[1] * t[0] + m[5] * t[1] + m[13];
        // The divisor is the single 0.02f widened, because the decimal 0.02 would shift the result
        // by up to about 1e-6, far beyond this tolerance.
        EXPECT_NEAR(s, t[0] / double(0.02f) - 0.5, 1e-12);
        EXPECT_NEAR(r, t[1] / double(0.02f) - 0.5, 1e-12);
    }
    // The middle of the grid's face (t 0.5) lands in the middle of a tile.
    EXPECT_NEAR(m[0] * 0.5 + m[12], 24.5, 1e-5);
}

} // namespace
