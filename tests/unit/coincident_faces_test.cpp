// When the renderer may draw a flattened mesh's mirrored faces as one: the gap between them seen
// from a camera, and whether the texture reads the same on both.
#include "coincident_faces.h"
#include "entity.h"
#include "mat4.h"
#include "texture.h"

#include <gtest/gtest.h>

namespace {

// The grid plane's shape, seen from a camera as the renderer sees it (OpenGL's eye looks down
// -z), at 1920 x 1080 with the program's ranges.
bool Coincide(float thickness, float cameraY, float cameraZ, float pitch) {
    TEntity plane, camera;
    plane.scale[0] = plane.scale[2] = 50;
    // The faces lie one unit either side of the mesh's middle, so the gap in world units is twice
    // this scale: 0.005 gives faces 0.01 apart.
    plane.scale[1] = thickness;
    camera.position[1] = cameraY, camera.position[2] = cameraZ;
    // Positive pitch looks down. At height 20 and z -34.64, a pitch of 30 aims at the plane's
    // centre from 40 away, as 40 sin 30 = 20 and 40 cos 30 = 34.64.
    camera.rotation[0] = pitch;
    Mat4 planeWorld, cameraWorld, flipZ;
    EntityWorldMatrix(&plane, planeWorld.m);
    EntityWorldMatrix(&camera, cameraWorld.m);
    flipZ.at(2, 2) = -1;
    // Read right to left: plane to world, world to camera, then the flip, which must come last
    // because entity cameras look along +z. Setting one element of flipZ relies on a new Mat4
    // being the identity.
    return FacesCoincide(flipZ * InverseAffine(cameraWorld) * planeWorld, 1, 0.1, 10000, 1920,
                         1080);
}

// The two cases at pitch 89.99 differ only in height. At 0.1 the near distance equals the height,
// so the slight tilt makes the near plane cut the faces almost beneath the camera; at 0.2 they lie
// well beyond it.
TEST(CoincidentFaces, TheGapMustStayUnderASliverOfAPixelWhereverTheFacesAreDrawn) {
    struct Case {
        const char* name;
        float thickness, cameraY, cameraZ, pitch;
        bool coincide;
    } cases[] = {
        {"the program's view, the near plane cutting the plane", 1e-10f, 20, -34.64f, 30, true},
        {"straight down from above, nothing cut", 1e-10f, 10, 0, 90, true},
        {"straight up from below", 1e-10f, -10, 0, -90, true},
        {"almost straight down, the near plane cutting at a grazing angle", 1e-10f, 0.1f, 0, 89.99f,
         false},
        {"the same, the near plane clear of the plane", 1e-10f, 0.2f, 0, 89.99f, true},
        {"faces 0.01 apart", 0.005f, 20, -34.64f, 30, false},
        {"faces 2e-6 apart, a fraction of a pixel at the near plane", 1e-6f, 20, -34.64f, 30,
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Coincide(c.thickness, c.cameraY, c.cameraZ, c.pitch), c.coincide) << c.name;
}

TEST(CoincidentFaces, TheTextureMustReadTheSameMirrored) {
    struct Case {
        const char* name;
        bool symmetric, mirrorU;
        float scale, position;
        bool agree;
    } cases[] = {
        {"the grid tile: 1 / 0.02 - 2 x 0.5 is whole", true, false, 0.02f, 0.5f, true},
        {"half a tile off", true, false, 0.02f, 0.25f, false},
        {"not symmetric", false, false, 0.02f, 0.5f, false},
        {"mirrored the other way, where it is symmetric", false, true, 0.02f, 0.5f, true},
        {"a tile of 1/3: not whole in single precision", true, false, 1 / 3.0f, 0, true},
        {"a tile of 0.3", true, false, 0.3f, 0, false},
    };
    for (const Case& c : cases) {
        TTexture texture;
        texture.glName = 1;
        texture.width = texture.height = 64;
        texture.symmetricV = c.symmetric;
        texture.scaleU = texture.scaleV = c.scale;
        texture.positionU = texture.positionV = c.position;
        MirroredFaces faces;
        faces.mirrorU = c.mirrorU;
        // Exactly one axis is mirrored per case, so a false symmetricV must not matter when U is
        // the mirrored one.
        faces.mirrorV = !c.mirrorU;
        EXPECT_EQ(TexelsAgree(&texture, faces), c.agree) << c.name;
    }
    const MirroredFaces mirrored{1, 4, 5, false, true};
    EXPECT_TRUE(TexelsAgree(nullptr, mirrored)) << "untextured";
}

} // namespace
