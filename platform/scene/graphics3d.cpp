#include "graphics3d.h"

#include "display_window.h"
#include "draw2d.h"
#include "input.h"
#include "scene_gl.h"

bool TGlobal::Graphics3D(int width, int height, int /*depth: the X screen's*/, int mode, int rate,
                         int flags) {
    EndGraphics();
    if (!OpenDisplay(width, height, mode, rate, flags)) return false;
    CreateTextureNames();
    Prepare2DResources();
    // Keys and buttons of an earlier display are not this one's.
    FlushInput();
    return true;
}

void EndGraphics() {
    if (!DisplayOpen()) return;
    MakeDisplayCurrent();
    ReleaseMeshGeometry();
    ReleaseTextureNames();
    Release2DResources();
    CloseDisplay();
    FlushInput();
}
