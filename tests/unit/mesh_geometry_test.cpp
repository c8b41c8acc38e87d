#include "mesh_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct Vec {
    double x, y, z;
};
Vec At(const MeshVertex& v) {
    return {v.x, v.y, v.z};
}
Vec Minus(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec Cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Every triangle faces outward once the view has flipped z, which culling and the coincident
// faces' merge rely on. In the shapes' own left-handed space (+z into the screen) that makes the
// right-handed cross product of its edges point inward, against the direction from the centre.
// Triangles of no area (at a sphere's poles) face nowhere and are skipped.
void ExpectWoundOutward(const MeshGeometry& mesh, const std::string& name) {
    ASSERT_EQ(mesh.indices.size() % 3, 0u) << name;
    int faced = 0;
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
        for (int k = 0; k < 3; ++k)
            ASSERT_LT(mesh.indices[i + k], mesh.vertices.size()) << name << ", triangle " << i / 3;
        const Vec a = At(mesh.vertices[mesh.indices[i]]),
                  b = At(mesh.vertices[mesh.indices[i + 1]]),
                  c = At(mesh.vertices[mesh.indices[i + 2]]);
        const Vec n = Cross(Minus(b, a), Minus(c, a));
        if (Dot(n, n) < 1e-12) continue;
        const Vec centre = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
        EXPECT_LT(Dot(n, centre), 0) << name << ", triangle " << i / 3;
        ++faced;
    }
    EXPECT_GT(faced, 0) << name;
}

TEST(MeshGeometry, TheCubeHasSixFacesOfTwoTrianglesWoundOutwardOnTheUnitCube) {
    const MeshGeometry cube = BuildCube();
    ASSERT_EQ(cube.vertices.size(), size_t(kCubeFaces) * 4);
    ASSERT_EQ(cube.indices.size(), size_t(kCubeFaces) * 6);
    for (const MeshVertex& v : cube.vertices) {
        EXPECT_EQ(std::fabs(v.x), 1.0f);
        EXPECT_EQ(std::fabs(v.y), 1.0f);
        EXPECT_EQ(std::fabs(v.z), 1.0f);
        EXPECT_TRUE(v.u == 0 || v.u == 1) << v.u;
        EXPECT_TRUE(v.v == 0 || v.v == 1) << v.v;
    }
    // A face's indices stay among its own four vertices.
    for (int face = 0; face < kCubeFaces; ++face)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(cube.indices[size_t(face) * 6 + k] / 4, face);
    ExpectWoundOutward(cube, "cube");
}

TEST(MeshGeometry, ASphereLiesOnTheUnitSphereWithItsTextureWrappedOnce) {
    for (int segments : {4, 8, 16, 32}) {
        SCOPED_TRACE("segments " + std::to_string(segments));
        const MeshGeometry sphere = BuildSphere(segments);
        const int rings = segments / 2;
        ASSERT_EQ(sphere.vertices.size(), size_t(rings + 1) * (segments + 1));
        ASSERT_EQ(sphere.indices.size(), size_t(rings) * segments * 6);
        for (const MeshVertex& v : sphere.vertices) {
            EXPECT_NEAR(std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z), 1,
                        1e-6);
            EXPECT_GE(v.u, 0);
            EXPECT_LE(v.u, 1);
            EXPECT_GE(v.v, 0);
            EXPECT_LE(v.v, 1);
        }
        // Row 0 is the top pole; the seam's first column faces an unrotated camera (-z).
        EXPECT_NEAR(sphere.vertices.front().y, 1, 1e-6);
        EXPECT_NEAR(sphere.vertices.back().y, -1, 1e-6);
        const MeshVertex& equatorStart = sphere.vertices[size_t(rings / 2) * (segments + 1)];
        if (rings % 2 == 0) {
            EXPECT_NEAR(equatorStart.z, -1, 1e-6);
        }
        ExpectWoundOutward(sphere, "sphere");
    }
}

TEST(MeshGeometry, ASphereOfFewSegmentsStillHasTwoRings) {
    const MeshGeometry sphere = BuildSphere(2);
    EXPECT_EQ(sphere.vertices.size(), size_t(3 * 3));
    ExpectWoundOutward(sphere, "sphere of 2 segments");
}

// Each axis has one pair: +x onto -x and +z onto -z read their textures mirrored left to right,
// +y onto -y mirrored top to bottom (the faces' up directions run opposite ways there).
TEST(MeshGeometry, TheCubesOppositeFacesAreFoundAsMirroredPairs) {
    const std::vector<MirroredFaces> pairs = FindMirroredFaces(BuildCube());
    ASSERT_EQ(pairs.size(), 3u);
    struct Expected {
        int axis, kept, dropped;
        bool mirrorU, mirrorV;
    } expected[] = {{0, 3, 2, true, false}, {1, 4, 5, false, true}, {2, 1, 0, true, false}};
    for (const Expected& e : expected) {
        bool found = false;
        for (const MirroredFaces& p : pairs)
            if (p.axis == e.axis) {
                found = true;
                EXPECT_EQ(p.kept, e.kept) << "axis " << e.axis;
                EXPECT_EQ(p.dropped, e.dropped) << "axis " << e.axis;
                EXPECT_EQ(p.mirrorU, e.mirrorU) << "axis " << e.axis;
                EXPECT_EQ(p.mirrorV, e.mirrorV) << "axis " << e.axis;
            }
        EXPECT_TRUE(found) << "no pair across axis " << e.axis;
    }
    // A sphere's one face has no partner.
    EXPECT_TRUE(FindMirroredFaces(BuildSphere(16)).empty());
}

} // namespace
