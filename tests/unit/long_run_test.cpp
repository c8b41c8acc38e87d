// Ten million frames of the gravity and camera steps under random keys, buttons and pointer
// moves, from the start, from a zero mass and from both bodies in one place. Whatever the
// figures turn into (infinite, not a number), every frame must run, and the camera must keep
// looking at the star from outside the too-close limit. Under the sanitizers this also shows
// that no step reads out of bounds or does anything undefined. The scripts are seeded, so a
// failure comes back the same on every run.

#include "camera.h"
#include "entity.h"
#include "graphics_target.h"
#include "gravity.h"
#include "input.h"
#include "platform_reset.h"
#include "random.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// Per frame, each key and button changes state with a small chance, so presses and holds of
// every length come up; the pointer drifts and now and then jumps, also off the window.
class KeyScript {
public:
    explicit KeyScript(unsigned seed) : random_(seed) {}

    void Frame() {
        for (int key : {KEY_F1, KEY_F2, KEY_F3, KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT}) {
            if (!Chance(4)) continue;
            keyDown_[key] = !keyDown_[key];
            InputKey(key, keyDown_[key]);
        }
        for (int button : {1, 2}) {
            if (!Chance(3)) continue;
            buttonDown_[button] = !buttonDown_[button];
            InputMouseButton(button, buttonDown_[button]);
        }
        if (Chance(1)) {
            x_ = Between(-kWidth, 2 * kWidth);
            y_ = Between(-kHeight, 2 * kHeight);
        } else {
            x_ += Between(-3, 3);
            y_ += Between(-3, 3);
        }
        InputMouseMove(x_, y_);
    }

private:
    bool Chance(int perThousand) { return Between(0, 999) < perThousand; }
    int Between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

    std::mt19937 random_; // fully specified, so every platform draws the same script
    bool keyDown_[256] = {};
    bool buttonDown_[3] = {};
    int x_ = kWidth * 2 / 5, y_ = kHeight * 3 / 5;
};

struct Case {
    const char* name;
    int frames;
    float starMassFactor, planetMassFactor;
    bool samePlace; // the planet starts at the star's centre
};

// Near enough to the origin for singles to hold the camera's aim at the star.
bool InReach(TEntity* star) {
    const float x = EntityX(star, 1), y = EntityY(star, 1), z = EntityZ(star, 1);
    return std::abs(x) + std::abs(y) + std::abs(z) < 1e5f; // false for not-a-number too
}

TEST(LongRun, TenMillionFramesOfRandomKeysRunToTheEnd) {
    const Case cases[] = {
        {"from the start", 4'000'000, 1.0f, 1.0f, false},
        {"planet mass zero", 2'000'000, 1.0f, 0.0f, false},
        {"star mass zero", 2'000'000, 0.0f, 1.0f, false},
        {"both in one place", 2'000'000, 1.0f, 1.0f, true},
    };
    TGraphics display;
    display.width = kWidth;
    display.height = kHeight;

    unsigned seed = 20261220;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetPlatform();
        SetGraphics(&display);
        SeedRnd(seed);
        KeyScript script(seed++);

        const Scene bodies = BuildBodies();
        TMesh* star = bodies.star;
        TMesh* planet = bodies.planet;
        if (c.samePlace) PositionEntity(planet, 0, 0, 0);
        TPivot* pivot = bodies.cameraPivot;
        TCamera* camera = bodies.camera;
        GravityState state;
        state.starMassFactor = c.starMassFactor;
        state.planetMassFactor = c.planetMassFactor;

        int frame = 0, offAxis = 0, tooClose = 0, lookingAway = 0, inReach = 0;
        for (; frame < c.frames; ++frame) {
            script.Frame();
            GravityStep(star, planet, state);
            CameraStep(camera, pivot, star);
            // On the pivot's -z axis, at most one unit inside the limit (the next step backs
            // off), however the bodies move.
            offAxis += EntityX(camera) != 0 || EntityY(camera) != 0;
            tooClose += !(EntityZ(camera) < -9 + 1e-3f);
            if (!InReach(star)) continue;
            ++inReach;
            double m[16];
            EntityWorldMatrix(camera, m);
            const double toStar[3] = {EntityX(star, 1) - m[12], EntityY(star, 1) - m[13],
                                      EntityZ(star, 1) - m[14]};
            const double length =
                std::sqrt(toStar[0] * toStar[0] + toStar[1] * toStar[1] + toStar[2] * toStar[2]);
            lookingAway +=
                !((toStar[0] * m[8] + toStar[1] * m[9] + toStar[2] * m[10]) / length > 0.999);
        }
        EXPECT_EQ(frame, c.frames);
        EXPECT_EQ(offAxis, 0);
        EXPECT_EQ(tooClose, 0);
        EXPECT_EQ(lookingAway, 0) << "of " << inReach << " frames with the star in reach";
        // Only the keys change the mass factors; no figure of the step leaks into them.
        EXPECT_TRUE(std::isfinite(state.starMassFactor));
        EXPECT_TRUE(std::isfinite(state.planetMassFactor));
        std::printf("%s: the star in reach for %d of %d frames; mass factors %g and %g, last "
                    "distance %g\n",
                    c.name, inReach, c.frames, double(state.starMassFactor),
                    double(state.planetMassFactor), state.distance);
    }
    ResetPlatform();
}

} // namespace
