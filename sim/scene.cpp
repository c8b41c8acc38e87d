#include "scene.h"

#include "draw2d.h"
#include "entity.h"
#include "texture.h"

void BuildGridPlane(Scene& scene) {
    // A cube flattened to a 100 x 100 square in the star's x-z plane, not quite zero thick; the
    // star's child, so it follows the star.
    scene.gridPlane = TMesh::CreateCube(scene.star);
    EntityFX(scene.gridPlane, FX_FULLBRIGHT | FX_BOTHSIDES); // seen from above and below
    EntityAlpha(scene.gridPlane, 0.25f);
    EntityColor(scene.gridPlane, 0, 0, 255);
    ScaleEntity(scene.gridPlane, 50, 1e-10f, 50, 0);

    // One tile every 2 x 2 units, shifted half a tile so the star sits in a tile's middle.
    scene.gridTexture = CreateGridTexture();
    EntityTexture(scene.gridPlane, scene.gridTexture, 0, 0);
    ScaleTexture(scene.gridTexture, 0.02f, 0.02f);
    PositionTexture(scene.gridTexture, 0.5f, 0.5f);
    EntityBlend(scene.gridPlane, BLEND_ADD);
}

Scene BuildScene() {
    Scene scene = BuildBodies();
    BuildGridPlane(scene);
    return scene;
}

TTexture* CreateGridTexture() {
    TTexture* texture = TTexture::CreateTexture(64, 64, 1, 1);
    Begin2D();
    Cls();
    SetColor(64, 64, 64);
    DrawRect(0, 0, 63, 63);
    SetColor(255, 255, 255);
    DrawLine(0, 0, 63, 0, 1);
    DrawLine(0, 0, 0, 63, 1);
    DrawLine(0, 63, 63, 63, 1);
    DrawLine(63, 63, 63, 0, 1);
    End2D();
    BackBufferToTex(texture, 0, 0);
    return texture;
}
