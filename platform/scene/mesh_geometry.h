#pragma once

// The vertices and triangles of the engine's two shapes, a cube and a sphere, both within the
// unit cube, and which of a mesh's faces are mirror images across one of its axes. Plain data
// for the renderer to upload (render.cpp); no GL.

#include "coincident_faces.h"

#include <cstdint>
#include <vector>

struct MeshVertex {
    float x, y, z, u, v;
};

// Triangles as index triples, wound counterclockwise as seen from outside on our screen (x
// right, y up, +z into it), which is how OpenGL sees them too once the view has flipped z.
struct MeshGeometry {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
};

// The cube's faces, four vertices and six indices each, in the order -z, +z, -x, +x, +y, -y;
// each face reads its texture the right way up from outside (row 0 at the top).
constexpr int kCubeFaces = 6;
MeshGeometry BuildCube();

// A sphere of radius 1 in `segments` slices of longitude and half as many rings (at least two),
// its texture wrapped once round from the side an unrotated camera sees; drawn as one face.
MeshGeometry BuildSphere(int segments);

// Pairs of faces (four vertices each, in order) on the planes at +1 and -1 of one axis whose
// corners the reflection across that axis carries onto each other, with how their texture
// coordinates meet.
std::vector<MirroredFaces> FindMirroredFaces(const MeshGeometry& mesh);
