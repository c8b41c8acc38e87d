/*
 * Keeps one pointer to the target that drawing goes to, which it never frees; the size queries
 * read it live and give 0 while none is set.
 */
#include "graphics_target.h"

#include "platform_reset.h"

namespace {

struct TargetState {
    TGraphics* current = nullptr;
};
TargetState target;

const bool resetAdded = AddResetStep([] { target = {}; });

} // namespace

TGraphics* CurrentGraphics() {
    return target.current;
}

void SetGraphics(TGraphics* graphics) {
    target.current = graphics;
    if (graphics && graphics->makeCurrent) graphics->makeCurrent(graphics);
}

int GraphicsWidth() {
    return target.current ? target.current->width : 0;
}
int GraphicsHeight() {
    return target.current ? target.current->height : 0;
}
