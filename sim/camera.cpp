#include "camera.h"

#include "entity.h"
#include "graphics_target.h"
#include "input.h"

namespace {
constexpr float kZoomLimit = 10.0f;
} // namespace

float RangeMapping(float value, float inLow, float inHigh, float outLow, float outHigh) {
    return float(double(outLow) +
                 ((double(value) - double(inLow)) / (double(inHigh) - double(inLow))) *
                     (double(outHigh) - double(outLow)));
}

MousePoint MouseStartPoint(int width, int height) {
    return {int(width * double(0.4f)), int(height * double(0.6f))};
}

void CameraStep(TEntity* camera, TEntity* pivot, TEntity* star) {
    // The camera sits on the pivot's -z axis, so +z local steps go towards the star. A distance
    // that is not a number fails the test and backs off too.
    const double d = EntityDistance(camera, star);
    if (d > double(kZoomLimit)) {
        int in = MouseDown(1);
        int out = MouseDown(2);
        TranslateEntity(camera, 0, 0, float(in - out), 0);
    } else {
        TranslateEntity(camera, 0, 0, -1, 0);
    }

    const float yaw = RangeMapping(float(MouseX()), 0, float(GraphicsWidth() - 1), 180, -180);
    const float pitch = RangeMapping(float(MouseY()), 0, float(GraphicsHeight() - 1), -90, 90);
    RotateEntity(pivot, pitch, yaw, 0, 0);
    PointEntity(camera, pivot, 0);
}
