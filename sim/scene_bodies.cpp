/*
 * Creates the star and a half-scale planet, then a pivot under the star with the camera as its
 * child, so turning the pivot swings the camera around it.
 */
#include "scene.h"

#include "entity.h"

Scene BuildBodies() {
    Scene scene;

    scene.star = TMesh::CreateSphere(32);
    EntityColor(scene.star, 255, 255, 0);
    EntityFX(scene.star, FX_FULLBRIGHT);

    scene.planet = TMesh::CreateSphere(32);
    EntityFX(scene.planet, FX_FULLBRIGHT);
    EntityColor(scene.planet, 255, 128, 0);
    PositionEntity(scene.planet, -25, 0, 0, 0);
    ScaleEntity(scene.planet, 0.5f, 0.5f, 0.5f, 0);

    // The pivot is the star's child, so it follows the star.
    scene.cameraPivot = TPivot::CreatePivot(scene.star);
    scene.camera = TCamera::CreateCamera(scene.cameraPivot);
    // Relative to the pivot: 40 units back on its -z axis.
    PositionEntity(scene.camera, 0, 0, -40, 0);
    CameraRange(scene.camera, 0.1f, 10000);

    return scene;
}
