#pragma once

// The renderer's shortcuts that leave the picture as it is, on unless turned off (tests compare
// their pictures with the plain path's): coincident faces drawn once (coincident_faces.h), and
// blended meshes drawn without the depth test outside the rectangle where opaque meshes lie,
// since there the depth buffer still holds the clear value, which every fragment passes.
void SetRenderShortcuts(bool on);
// Pairs of faces drawn merged by the last RenderWorld.
int MergedFacePairs();
