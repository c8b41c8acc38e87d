#pragma once

// When two faces of one mesh may be drawn as one. A mesh flattened along one of its axes (the grid
// plane: a cube scaled to almost nothing in y) has pairs of faces, mirror images across that
// axis, lying on the same pixels. Where the mesh is added to the picture (BLEND_ADD), full-bright
// and drawn from both sides, the pair gives each pixel the same fragment twice, and additive
// blending does not depend on order: one face drawn with twice the alpha gives the same sum at
// half the fill. Everything else keeps face-by-face drawing: alpha or multiply blending (order
// matters), lit meshes (the faces' normals differ), culled faces (only one of a pair is drawn),
// faces apart by more than a sliver of a pixel, and textures that do not read the same on both
// faces. Math only, no GL; the renderer (render.cpp) applies it.

struct Mat4;
struct TEntity;
struct TTexture;

// A pair of faces that the reflection across the mesh's axis `axis` carries onto each other, and
// how their texture coordinates meet: mirrorU means u on one face is 1 - u on the other at the
// same point (the cube's opposite faces each read their texture the right way from outside).
struct MirroredFaces {
    int axis = 0;    // 0, 1, 2 for x, y, z
    int kept = 0;    // the face drawn with both weights
    int dropped = 0; // the face left out
    bool mirrorU = false, mirrorV = false;
};

// The mesh's own part: added, full-bright, both faces drawn, and twice its alpha still an alpha.
bool MeshMayMergeFaces(const TEntity* mesh);

// Whether the faces lie on the same pixels: eye is view x world of a mesh whose vertices lie in
// the unit cube, seen through the renderer's 90 degree projection with these ranges into a
// width x height picture. True when the gap between the two faces, wherever they are drawn
// (including where the near plane cuts them), is under 1/1024 of a pixel and 1/16 of a 24-bit
// depth step (so an opaque surface crossing them sees both faces in front or both behind, but
// for a few pixels where its depth falls between theirs).
bool FacesCoincide(const Mat4& eye, int axis, double rangeNear, double rangeFar, int width,
                   int height);

// Whether the texture reads the same on both faces: no texture, or for each mirrored direction
// texels symmetric that way and a texture transform that maps the mirrored coordinate onto the
// same texel (1 / scale - 2 x position a whole number, to 1/1024 of a texel).
bool TexelsAgree(const TTexture* texture, const MirroredFaces& faces);
