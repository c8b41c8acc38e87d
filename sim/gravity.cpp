#include "gravity.h"

#include "entity.h"
#include "input.h"
#include "random.h"

namespace {

// Each constant is the shortest decimal of its double. K is 6.674f widened, times 1e-11, times
// the star base mass; the base masses are 1.9884f and 5.974f widened, times 1e30 and 1e24.
constexpr double kGravity = 1.3270581058119203e+20;
constexpr double kStarMass = 1.9883999824523925e+30;
constexpr double kPlanetMass = 5.973999977111816e+24;
constexpr double kForceDivisor = 1e21;

constexpr float kF1StarMassFactor = 10.0f;
constexpr float kF2PlanetMassFactor = 100000.0f;
constexpr float kStarFactorStepDivisor = 100.0f;
constexpr float kPlanetFactorStepMultiplier = 1000.0f;
constexpr double kDriftRange = double(0.1f);

void Controls(GravityState& s) {
    // Every key-hit count is queried each frame so that a press acts in the next frame only.
    if (KeyHit(KEY_F1)) s.starMassFactor = kF1StarMassFactor;
    if (KeyHit(KEY_F2)) s.planetMassFactor = kF2PlanetMassFactor;
    if (KeyHit(KEY_F3)) {
        for (double& drift : s.planetDrift)
            drift = Rnd(-kDriftRange, kDriftRange);
    }
    int up = KeyDown(KEY_UP);
    int down = KeyDown(KEY_DOWN);
    s.starMassFactor =
        float(double(s.starMassFactor) + double(up - down) / double(kStarFactorStepDivisor));
    int right = KeyDown(KEY_RIGHT);
    int left = KeyDown(KEY_LEFT);
    s.planetMassFactor = float(double(s.planetMassFactor) +
                               double(right - left) * double(kPlanetFactorStepMultiplier));
}

} // namespace

void GravityStep(TEntity* star, TEntity* planet, GravityState& s) {
    Controls(s);

    const double fS = s.starMassFactor;
    const double fP = s.planetMassFactor;
    const double d = EntityDistance(planet, star);
    const double force = ((((kGravity * fS) * kPlanetMass) * fP) / (d * d)) / kForceDivisor;

    // Positions before either body moves, so the star's move cannot affect the planet's pull.
    const float starX = EntityX(star, 0);
    const float planetX = EntityX(planet, 0);
    const float starY = EntityY(star, 0);
    const float planetY = EntityY(planet, 0);
    const float starZ = EntityZ(star, 0);
    const float planetZ = EntityZ(planet, 0);
    const double separation[3] = {double(starX) - double(planetX), double(starY) - double(planetY),
                                  double(starZ) - double(planetZ)};

    const double starAcceleration = force / (kStarMass * fS);
    const double planetAcceleration = force / (kPlanetMass * fP);
    for (int axis = 0; axis < 3; ++axis) {
        s.starVelocity[axis] -= starAcceleration * separation[axis];
        s.planetVelocity[axis] += planetAcceleration * separation[axis];
    }

    MoveEntity(star, float(s.starDrift[0] + s.starVelocity[0]),
               float(s.starDrift[1] + s.starVelocity[1]),
               float(s.starDrift[2] + s.starVelocity[2]));
    MoveEntity(planet, float(s.planetDrift[0] + s.planetVelocity[0]),
               float(s.planetDrift[1] + s.planetVelocity[1]),
               float(s.planetDrift[2] + s.planetVelocity[2]));

    s.distance = d;
    s.force = force;
    s.starAcceleration = starAcceleration;
    s.planetAcceleration = planetAcceleration;
}
