#pragma once

struct TEntity;

// One frame: keeps the camera out of the star (back-off inside 10 units), zooms it with the
// mouse buttons and orbits the pivot from the mouse position.
void CameraStep(TEntity* camera, TEntity* pivot, TEntity* star);

struct MousePoint {
    int x, y;
};
// Where the mouse goes before the first frame on a display of that size, which sets the first
// frame's view: 0.4 of the width and 0.6 of the height, each product formed in double from the
// single factor and truncated (1366 x 768 starts at (546, 460)).
MousePoint MouseStartPoint(int width, int height);

// Linear map of value from [inLow, inHigh] to [outLow, outHigh], computed in double, unclamped.
float RangeMapping(float value, float inLow, float inHigh, float outLow, float outHigh);
