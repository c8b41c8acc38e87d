/*
 * Holds one pointer to the current target, cleared by a platform reset; without a target both
 * sizes are 0.
 */
#include "graphics_target.h"

#include "platform_reset.h"

namespace {

struct TargetState {
    TGraphics* current = nullptr;
};
TargetState state;

const bool resetAdded = AddResetStep([] { state = {}; });

} // namespace

TGraphics* CurrentGraphics() {
    return state.current;
}

void SetGraphics(TGraphics* graphics) {
    state.current = graphics;
    // Null makes no GL call, so the context stays as it was.
    if (graphics && graphics->makeCurrent) graphics->makeCurrent(graphics);
}

int GraphicsWidth() {
    return state.current ? state.current->width : 0;
}
int GraphicsHeight() {
    return state.current ? state.current->height : 0;
}
