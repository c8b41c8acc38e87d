#include "graphics_target.h"

namespace {

TGraphics* current = nullptr;

} // namespace

TGraphics* CurrentGraphics() {
    return current;
}

void SetGraphics(TGraphics* graphics) {
    current = graphics;
    if (graphics && graphics->makeCurrent) graphics->makeCurrent(graphics);
}

int GraphicsWidth() {
    return current ? current->width : 0;
}
int GraphicsHeight() {
    return current ? current->height : 0;
}
