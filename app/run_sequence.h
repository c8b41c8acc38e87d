#pragma once

struct Scene;
struct GravityState;

// The program from the settings dialog to its end; never returns.
[[noreturn]] void RunProgram();

// One frame's work between the end tests and the flip: controls and gravity, camera, render,
// readout.
void FrameBody(Scene& scene, GravityState& state);
