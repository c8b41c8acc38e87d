// Cost of the per-frame simulation work: the gravity step (with and without its controls
// acting), the camera step, and the readout's texts.
#include "camera.h"
#include "entity.h"
#include "graphics_target.h"
#include "gravity.h"
#include "input.h"
#include "number_text.h"
#include "readout.h"
#include "scene.h"

#include <benchmark/benchmark.h>

namespace {

// The program's own bodies and camera rig, on a display size of the bench's own.
struct SimScene {
    Scene bodies = BuildBodies();
    TEntity* star = bodies.star;
    TEntity* planet = bodies.planet;
    TEntity* pivot = bodies.cameraPivot;
    TEntity* camera = bodies.camera;
    float planetStart[3] = {EntityX(planet), EntityY(planet), EntityZ(planet)};
    TGraphics display;
    GravityState state;

    SimScene() {
        display.width = 1024;
        display.height = 768;
        SetGraphics(&display);
        FlushInput();
        InputMouseMove(409, 460);
    }
    ~SimScene() {
        SetGraphics(nullptr);
        FreeEntity(star);
        FreeEntity(planet);
    }
    // Back to the start before the bodies get close enough to make the figures degenerate.
    void Restart() {
        PositionEntity(star, 0, 0, 0);
        PositionEntity(planet, planetStart[0], planetStart[1], planetStart[2]);
        state = GravityState{};
    }
};

void BM_GravityStep(benchmark::State& bench) {
    SimScene scene;
    int frame = 0;
    for (auto _ : bench) {
        GravityStep(scene.star, scene.planet, scene.state);
        if (++frame == 50) frame = 0, scene.Restart();
    }
    benchmark::DoNotOptimize(scene.state);
}
BENCHMARK(BM_GravityStep);

// Every control acts: F1, F2, F3 pressed and all four arrows held.
void BM_GravityStepWithControls(benchmark::State& bench) {
    SimScene scene;
    for (int key : {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT})
        InputKey(key, true);
    int frame = 0;
    for (auto _ : bench) {
        for (int key : {KEY_F1, KEY_F2, KEY_F3})
            InputKey(key, true), InputKey(key, false);
        GravityStep(scene.star, scene.planet, scene.state);
        if (++frame == 50) frame = 0, scene.Restart();
    }
    FlushInput();
    benchmark::DoNotOptimize(scene.state);
}
BENCHMARK(BM_GravityStepWithControls);

void BM_CameraStep(benchmark::State& bench) {
    SimScene scene;
    InputMouseButton(1, true); // zooms in to the limit, then alternates at it
    for (auto _ : bench)
        CameraStep(scene.camera, scene.pivot, scene.star);
    FlushInput();
}
BENCHMARK(BM_CameraStep);

// The simulation share of one frame.
void BM_GravityAndCameraSteps(benchmark::State& bench) {
    SimScene scene;
    int frame = 0;
    for (auto _ : bench) {
        GravityStep(scene.star, scene.planet, scene.state);
        CameraStep(scene.camera, scene.pivot, scene.star);
        if (++frame == 50) frame = 0, scene.Restart();
    }
}
BENCHMARK(BM_GravityAndCameraSteps);

void BM_ReadoutTexts(benchmark::State& bench) {
    SimScene scene;
    GravityStep(scene.star, scene.planet, scene.state);
    for (auto _ : bench) {
        for (int line = 0; line < kReadoutLines; ++line)
            benchmark::DoNotOptimize(ReadoutText(line, scene.state));
    }
}
BENCHMARK(BM_ReadoutTexts);

void BM_FormatNumberDouble(benchmark::State& bench) {
    char text[kNumberTextSize];
    double value = 1.2684552149994339e+21;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(FormatNumber(text, sizeof text, value));
    }
}
BENCHMARK(BM_FormatNumberDouble);

void BM_FormatNumberFloat(benchmark::State& bench) {
    char text[kNumberTextSize];
    float value = 10.01f;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(FormatNumber(text, sizeof text, value));
    }
}
BENCHMARK(BM_FormatNumberFloat);

void BM_NumberTextDouble(benchmark::State& bench) {
    double value = 0.00021232929692990726;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(NumberText(value));
    }
}
BENCHMARK(BM_NumberTextDouble);

} // namespace
