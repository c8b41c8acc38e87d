#pragma once

struct TEntity;

// One frame: keeps the camera out of the star (back-off inside 10 units), zooms it with the
// mouse buttons and orbits the pivot from the mouse position.
void CameraStep(TEntity* camera, TEntity* pivot, TEntity* star);

// Linear map of value from [inLow, inHigh] to [outLow, outHigh], computed in double, unclamped.
float RangeMapping(float value, float inLow, float inHigh, float outLow, float outHigh);
