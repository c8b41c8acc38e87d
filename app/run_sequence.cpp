/*
 * Opens the display chosen in the dialog, builds the scene in it, then repeats frames until a
 * close request or Escape. RunProgram owns scene and state; FrameBody works on them by reference.
 * EndProgram never returns, so *chosen is reached only with a value.
 */
#include "run_sequence.h"

#include "camera.h"
#include "display_choice.h"
#include "display_window.h"
#include "end_program.h"
#include "entity.h"
#include "flip.h"
#include "graphics3d.h"
#include "graphics_target.h"
#include "gravity.h"
#include "gui.h"
#include "input.h"
#include "random.h"
#include "readout.h"
#include "scene.h"
#include "settings_dialog.h"
#include "system.h"

#include <optional>

void FrameBody(Scene& scene, GravityState& state) {
    GravityStep(scene.star, scene.planet, state);
    CameraStep(scene.camera, scene.cameraPivot, scene.star);
    // Rendered before the readout, so the text lies on top.
    TGlobal::RenderWorld();
    ReadoutStep(state);
}

void RunProgram() {
    // "Cancel", the dialog's close box and a terminate request end the program here.
    const std::optional<DisplayChoice> chosen = RunSettingsDialog();
    if (!chosen) EndProgram();
    const DisplayChoice& choice = *chosen;

    // Mode: fullscreen gives 2 - 1 = 1, windowed 2 - 0 = 2.
    if (!TGlobal::Graphics3D(choice.width, choice.height, 32, 2 - choice.fullscreen, 60, -1))
        EndProgramOnError(DisplayError());
    SeedRnd(MilliSecs());
    const MousePoint start = MouseStartPoint(GraphicsWidth(), GraphicsHeight());
    MoveMouse(start.x, start.y);

    GravityState state;
    Scene scene = BuildScene();

    for (;;) {
        // Tested before the frame, so an exit draws nothing more.
        if (CloseRequest()) EndProgram();
        if (KeyHit(KEY_ESCAPE)) EndProgram();
        FrameBody(scene, state);
        Flip(1);
    }
}
