/*
 * Computes positions, texture coordinates and triangle indices for a cube and a sphere as plain
 * arrays, and finds faces that mirror each other across an axis. Both builders hand AddQuad their
 * corners as bottom-left, bottom-right, top-right, top-left, which fixes the winding.
 * FindMirroredFaces relies on BuildCube's layout of four consecutive vertices per face; the
 * renderer runs it on the cube alone.
 */
#include "mesh_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Splits the quad along its a-c diagonal; both triangles keep the turn of a, b, c, d, so culling
// treats them alike. Indices are 16-bit, so vertex numbers must stay below 65536.
void AddQuad(std::vector<uint16_t>& indices, int a, int b, int c, int d) {
    for (int i : {a, b, c, a, c, d})
        indices.push_back(uint16_t(i));
}

double Coordinate(const MeshVertex& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

} // namespace

MeshGeometry BuildCube() {
    MeshGeometry mesh;
    std::vector<MeshVertex>& vertices = mesh.vertices;
    // Outward normal n and the face's up u; right = n x u, as seen from outside.
    static constexpr int kFaces[kCubeFaces][2][3] = {
        {{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}},  {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, -1}},
    };
    for (const auto& face : kFaces) {
        const int* n = face[0];
        const int* u = face[1];
        const int r[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2],
                          n[0] * u[1] - n[1] * u[0]};
        const int first = int(vertices.size());
        // Bottom-left, bottom-right, top-right, top-left; texture row 0 at the top.
        static constexpr int kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : kCorners) {
            float p[3];
            for (int i = 0; i < 3; ++i)
                p[i] = float(n[i] + c[0] * r[i] + c[1] * u[i]);
            // For the -z face r is +x, so its first corner is (-1, -1, -1) with texture
            // coordinates (0, 1).
            vertices.push_back({p[0], p[1], p[2], float(c[0] + 1) / 2, float(1 - c[1]) / 2});
        }
        AddQuad(mesh.indices, first, first + 1, first + 2, first + 3);
    }
    return mesh;
}

MeshGeometry BuildSphere(int segments) {
    MeshGeometry mesh;
    std::vector<MeshVertex>& vertices = mesh.vertices;
    const int rings = std::max(segments / 2, 2);
    for (int i = 0; i <= rings; ++i) {
        const double theta = std::numbers::pi * i / rings; // from the top pole down
        // The last column repeats the first one's place with u = 1 instead of 0, so the last slice
        // doesn't run the texture backwards.
        for (int j = 0; j <= segments; ++j) {
            // Longitude from -z (the side an unrotated camera sees) toward +x.
            const double phi = 2 * std::numbers::pi * j / segments - std::numbers::pi / 2;
            vertices.push_back({float(std::sin(theta) * std::cos(phi)), float(std::cos(theta)),
                                float(std::sin(theta) * std::sin(phi)), float(j) / segments,
                                float(i) / rings});
        }
    }
    const int row = segments + 1;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // With 8 segments a row holds 9 vertices: ring 1, slice 2 has its top left at 11 and
            // bottom left at 20.
            const int topLeft = i * row + j;
            AddQuad(mesh.indices, topLeft + row, topLeft + row + 1, topLeft + 1, topLeft);
        }
    return mesh;
}

std::vector<MirroredFaces> FindMirroredFaces(const MeshGeometry& mesh) {
    const std::vector<MeshVertex>& vertices = mesh.vertices;
    std::vector<MirroredFaces> pairs;
    const int faces = int(vertices.size() / 4);
    for (int kept = 0; kept < faces; ++kept)
        for (int dropped = 0; dropped < faces; ++dropped)
            for (int axis = 0; axis < 3; ++axis) {
                const MeshVertex* a = &vertices[size_t(kept) * 4];
                const MeshVertex* b = &vertices[size_t(dropped) * 4];
                bool onPlanes = true;
                // Exact comparison works because the cube's coordinates are whole numbers. Kept is
                // the +1 face, so no pair turns up twice.
                for (int c = 0; c < 4; ++c)
                    onPlanes =
                        onPlanes && Coordinate(a[c], axis) == 1 && Coordinate(b[c], axis) == -1;
                if (!onPlanes) continue;
                bool sameU = true, sameV = true, mirrorU = true, mirrorV = true;
                for (int c = 0; c < 4; ++c) {
                    const MeshVertex* image = nullptr;
                    for (int d = 0; d < 4; ++d)
                        if (Coordinate(b[d], (axis + 1) % 3) == Coordinate(a[c], (axis + 1) % 3) &&
                            Coordinate(b[d], (axis + 2) % 3) == Coordinate(a[c], (axis + 2) % 3))
                            image = &b[d];
                    if (!image) {
                        // Clearing the two u flags is enough to fail the test after the loop.
                        sameU = mirrorU = false;
                        break;
                    }
                    sameU = sameU && image->u == a[c].u;
                    sameV = sameV && image->v == a[c].v;
                    mirrorU = mirrorU && image->u == 1 - a[c].u;
                    mirrorV = mirrorV && image->v == 1 - a[c].v;
                }
                // Each coordinate must relate the same way at all four corners. The cube's z faces
                // (1 and 0) give mirrored u and equal v; its y faces (4 and 5) the reverse.
                if ((sameU || mirrorU) && (sameV || mirrorV))
                    pairs.push_back({axis, kept, dropped, !sameU, !sameV});
            }
    return pairs;
}
