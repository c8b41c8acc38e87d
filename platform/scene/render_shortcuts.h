#pragma once

// The renderer's shortcuts that leave the picture as it is, on unless turned off (tests compare
// their pictures with the plain path's): coincident faces drawn once (coincident_faces.h), and
// blended meshes drawn without the depth test outside the rectangle where opaque meshes lie,
// since there the depth buffer still holds the clear value, which every fragment passes.
enum : int {
    kMergeCoincidentFaces = 1,
    kDepthTestWhereOpaque = 2,
    kAllShortcuts = 3,
};
// For tests: the shortcuts on (all of them at the start), and the pairs of faces drawn merged by
// the last RenderWorld.
void SetRenderShortcuts(int shortcuts);
int MergedFacePairs();
