#pragma once

struct TEntity;

// The simulation state. Velocities and drifts are in world units per frame.
struct GravityState {
    float starMassFactor = 1.0f;
    float planetMassFactor = 1.0f;
    double starVelocity[3] = {0, 0, 0};
    double planetVelocity[3] = {0, 0, 0};
    double starDrift[3] = {0, 0, 0};
    double planetDrift[3] = {0, 0, double(0.1153f)};
    // Figures of the last step.
    double distance = 0;
    double force = 0;
    double starAcceleration = 0;
    double planetAcceleration = 0;
};

// One frame: the keyboard controls (F1, F2, F3, arrows), then the pull between the bodies,
// their velocities and their moves.
void GravityStep(TEntity* star, TEntity* planet, GravityState& state);
