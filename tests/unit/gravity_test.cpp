/*
 * Drives GravityStep frame by frame on the bodies from BuildBodies and checks the figures,
 * velocities and positions it leaves in the GravityState and the entities. Keys are fed through
 * InputKey before a step, which then reads them, so the order of key events and steps decides what
 * each frame does. Two tests compare five frames with golden texts, others check single rules such
 * as key steps, drift and the NaN cases. The last test replays a scripted run of 100000 frames
 * twice and compares a hash over the positions.
 */
#include "gravity.h"

#include "entity.h"
#include "input.h"
#include "number_text.h"
#include "platform_reset.h"
#include "random.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// The single 0.1f widened, about 0.1000000015, and not the decimal 0.1. As the range given to Rnd
// it affects the last bits of the numbers drawn.
constexpr double kDriftBound = double(0.1f);

// The golden figures: "frame N name text", "keys N name text" and "longrun name text" lines.
std::map<std::string, std::string> ReadGolden() {
    // A file that cannot be opened fails the test here without stopping it; the map stays empty
    // and the later lookups fail too.
    std::ifstream in(GD_FIXTURE_DIR "/gravity_golden.txt");
    EXPECT_TRUE(in) << "cannot read gravity_golden.txt";
    std::map<std::string, std::string> golden;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string kind, frame, name, text;
        fields >> kind;
        // Long run lines have no frame number, so frame stays empty. "frame 1 distance T" is
        // stored under "frame1 distance", and "longrun hash T" under "longrun hash". A repeated
        // key keeps the last text.
        if (kind != "longrun") fields >> frame;
        fields >> name >> text;
        golden[kind + frame + " " + name] = text;
    }
    return golden;
}

// Down and up come with no step between them, so the step sees the key only if the press is
// remembered until then.
void Press(int key) {
    InputKey(key, true);
    InputKey(key, false);
}

// The program's own bodies, where the scene puts them.
class Gravity : public testing::Test {
protected:
    // Fresh bodies for each test, since a step moves them. The reset comes before they are built,
    // the same order as in LongRun.
    void SetUp() override {
        ResetPlatform();
        bodies = BuildBodies();
        star = bodies.star;
        planet = bodies.planet;
    }

    // Runs five frames and compares every figure, velocity and position with the golden texts
    // of the scenario; the texts identify each value to the last bit.
    void CompareFiveFramesWithGolden(const std::string& scenario, bool keys) {
        const auto golden = ReadGolden();
        for (int frame = 1; frame <= 5; ++frame) {
            // The function keys are pressed in the first frame only, while the arrows stay held
            // through all five. The planet's factor thus goes to 100000 and loses 1000 a frame,
            // ending at 95000.
            if (keys && frame == 1) {
                Press(KEY_F1);
                Press(KEY_F2);
            }
            InputKey(KEY_UP, keys);
            InputKey(KEY_LEFT, keys);
            GravityStep(star, planet, state);
            const std::string prefix = scenario + std::to_string(frame) + " ";
            // A failed ASSERT returns from this lambda only: it keeps the missing entry from being
            // dereferenced, and the remaining figures are still compared.
            auto expect = [&](const std::string& name, const std::string& text) {
                auto it = golden.find(prefix + name);
                ASSERT_NE(it, golden.end()) << prefix << name;
                EXPECT_EQ(text, it->second) << prefix << name;
            };
            expect("distance", NumberText(state.distance));
            expect("force", NumberText(state.force));
            expect("starAcceleration", NumberText(state.starAcceleration));
            expect("planetAcceleration", NumberText(state.planetAcceleration));
            for (int i = 0; i < 3; ++i) {
                const std::string axis(1, "xyz"[i]);
                expect("starVelocity" + axis, NumberText(state.starVelocity[i]));
                expect("planetVelocity" + axis, NumberText(state.planetVelocity[i]));
            }
            expect("starx", NumberText(EntityX(star)));
            expect("stary", NumberText(EntityY(star)));
            expect("starz", NumberText(EntityZ(star)));
            expect("planetx", NumberText(EntityX(planet)));
            expect("planety", NumberText(EntityY(planet)));
            expect("planetz", NumberText(EntityZ(planet)));
            expect("starMassFactor", NumberText(state.starMassFactor));
            expect("planetMassFactor", NumberText(state.planetMassFactor));
        }
    }

    Scene bodies;
    TEntity* star = nullptr;
    TEntity* planet = nullptr;
    GravityState state;
};

TEST_F(Gravity, FirstFramesMatchTheGoldenFigures) {
    CompareFiveFramesWithGolden("frame", false);
}

// Mass factors away from 1 expose the order of the products and quotients.
TEST_F(Gravity, FramesWithKeysMatchTheGoldenFigures) {
    CompareFiveFramesWithGolden("keys", true);
}

TEST_F(Gravity, FirstFrameMovesThePlanetByPullAndDrift) {
    // The first step's velocities, from the golden model (tests/fixtures/gravity_golden.py).
    constexpr double kPlanetPull = 0.0053082324232476812, kStarPull = -1.5948189828424072e-008;
    GravityStep(star, planet, state);
    EXPECT_EQ(state.distance, 25.0);
    EXPECT_EQ(state.planetVelocity[0], kPlanetPull);
    EXPECT_EQ(state.starVelocity[0], kStarPull);
    // The drift is never folded into the velocity; both move the planet.
    EXPECT_EQ(state.planetVelocity[2], 0.0);
    EXPECT_EQ(state.planetDrift[2], double(0.1153f));
    EXPECT_EQ(EntityZ(planet), 0.1153f);
    // The velocity is rounded to single before it is added to the single position. It is positive
    // because the star at 0 pulls the planet up from -25; the drift has no part in x.
    EXPECT_EQ(EntityX(planet), -25.0f + float(kPlanetPull));
    EXPECT_EQ(EntityX(star), float(kStarPull));
}

// A function key sets its factor and an arrow held in the same frame steps it; the press acts
// once, however often it came between two frames.
TEST_F(Gravity, FunctionKeyWithAnArrowInOneFrame) {
    const struct {
        const char* what;
        int functionKey, presses, arrow;
        float GravityState::*factor;
        float expected;
        const char* text;
    } cases[] = {
        {"F1 with Up", KEY_F1, 1, KEY_UP, &GravityState::starMassFactor, 10.01f, "10.0100002"},
        {"F2 twice with Left", KEY_F2, 2, KEY_LEFT, &GravityState::planetMassFactor, 99000.0f,
         "99000.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the state starts afresh for each case. The bodies stay where the previous case left
        // them, which the factors do not depend on.
        state = GravityState{};
        for (int i = 0; i < c.presses; ++i)
            Press(c.functionKey);
        InputKey(c.arrow, true);
        GravityStep(star, planet, state);
        EXPECT_EQ(state.*c.factor, c.expected);
        EXPECT_EQ(NumberText(state.*c.factor), c.text);
        InputKey(c.arrow, false);
        // A step without the arrow must leave the factor alone. If the second F2 press were still
        // waiting, it would set the factor back to 100000 here.
        GravityStep(star, planet, state);
        EXPECT_EQ(state.*c.factor, c.expected);
    }
}

TEST_F(Gravity, ArrowsActInEveryFrameTheyAreHeld) {
    InputKey(KEY_RIGHT, true);
    for (int i = 0; i < 5; ++i)
        GravityStep(star, planet, state);
    // Each frame with Right held adds 1000 to the initial factor of 1, so five frames give 5001.
    EXPECT_EQ(state.planetMassFactor, 5001.0f);
    InputKey(KEY_RIGHT, false);
    InputKey(KEY_DOWN, true);
    GravityStep(star, planet, state);
    EXPECT_EQ(NumberText(state.starMassFactor), "0.990000010");
}

TEST_F(Gravity, OppositeArrowsCancel) {
    for (int key : {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT})
        InputKey(key, true);
    for (int i = 0; i < 10; ++i)
        GravityStep(star, planet, state);
    // Compared exactly, so adding and taking away 0.01 must not leave a rounding residue over the
    // ten frames.
    EXPECT_EQ(state.starMassFactor, 1.0f);
    EXPECT_EQ(state.planetMassFactor, 1.0f);
}

TEST_F(Gravity, F3DrawsANewPlanetDriftAndLeavesTheVelocities) {
    // A twin run without F3 gives the velocities the step must leave alone.
    const Scene twinBodies = BuildBodies();
    TEntity* twinStar = twinBodies.star;
    TEntity* twinPlanet = twinBodies.planet;
    GravityState twin;
    for (int i = 0; i < 3; ++i) {
        GravityStep(star, planet, state);
        GravityStep(twinStar, twinPlanet, twin);
    }

    // Draws the expected numbers first, then seeds again so that the step draws the same three. A
    // braced list is evaluated from left to right, which fixes the order x, y, z.
    SeedRnd(99);
    const double drawn[3] = {Rnd(-kDriftBound, kDriftBound), Rnd(-kDriftBound, kDriftBound),
                             Rnd(-kDriftBound, kDriftBound)};
    SeedRnd(99);
    const float before[3] = {EntityX(planet), EntityY(planet), EntityZ(planet)};
    Press(KEY_F3);
    // This step must come before the twin's: both read the same keys, and the twin would otherwise
    // take the F3 press. The velocities still agree because they are worked out before the new
    // drift moves the planet.
    GravityStep(star, planet, state);
    GravityStep(twinStar, twinPlanet, twin);

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(state.planetDrift[i], drawn[i]) << "draws in the order x, y, z";
        EXPECT_GE(state.planetDrift[i], -kDriftBound);
        EXPECT_LT(state.planetDrift[i], kDriftBound);
        EXPECT_EQ(state.planetVelocity[i], twin.planetVelocity[i]);
        EXPECT_EQ(state.starVelocity[i], twin.starVelocity[i]);
        EXPECT_EQ(state.starDrift[i], 0.0);
    }
    // The new drift shows in this frame's move.
    EXPECT_EQ(EntityX(planet), before[0] + float(drawn[0] + state.planetVelocity[0]));
    EXPECT_EQ(EntityY(planet), before[1] + float(drawn[1] + state.planetVelocity[1]));
    EXPECT_EQ(EntityZ(planet), before[2] + float(drawn[2] + state.planetVelocity[2]));
}

TEST_F(Gravity, NegativeStarFactorPushesThePlanetAway) {
    state.starMassFactor = -1.0f;
    GravityStep(star, planet, state);
    EXPECT_LT(state.force, 0.0);
    EXPECT_LT(state.planetVelocity[0], 0.0); // the planet at -x is pushed further to -x
    // The negative factor enters the force and also the star's own mass, so the two signs cancel
    // in the star's acceleration.
    EXPECT_LT(state.starVelocity[0], 0.0);   // the star is still drawn towards it
    EXPECT_LT(EntityX(planet), -25.0f);
    EXPECT_LT(EntityX(star), 0.0f);
}

TEST_F(Gravity, ZeroPlanetFactorTurnsEveryFigureNotANumber) {
    Press(KEY_F2);
    InputKey(KEY_LEFT, true);
    // F2 sets 100000 and Left takes off 1000 in that same frame, so the first step gives 99000 and
    // the hundredth gives 0.
    for (int i = 0; i < 100; ++i)
        GravityStep(star, planet, state);
    InputKey(KEY_LEFT, false);
    EXPECT_EQ(state.planetMassFactor, 0.0f);
    EXPECT_FALSE(std::signbit(state.planetMassFactor));
    EXPECT_EQ(state.force, 0.0);
    EXPECT_EQ(state.starAcceleration, 0.0);
    EXPECT_TRUE(std::isnan(state.planetAcceleration)); // 0 / 0
    EXPECT_TRUE(std::isnan(state.planetVelocity[0]));
    // The planet's position is already NaN in the frame where the factor reaches 0. The star
    // follows a frame later, once the distance is taken from that position.
    EXPECT_TRUE(std::isnan(EntityX(planet)));

    for (int i = 0; i < 10; ++i) {
        GravityStep(star, planet, state);
        EXPECT_TRUE(std::isnan(state.distance));
        EXPECT_TRUE(std::isnan(state.force));
        EXPECT_TRUE(std::isnan(state.starAcceleration));
        EXPECT_TRUE(std::isnan(state.planetAcceleration));
        EXPECT_TRUE(std::isnan(state.planetVelocity[1]));
        EXPECT_TRUE(std::isnan(EntityX(star)));
    }
    // The factors change through keys alone, so the NaN figures never reach them.
    EXPECT_EQ(state.planetMassFactor, 0.0f);
}

TEST_F(Gravity, EqualPositionsGiveAnInfiniteForce) {
    PositionEntity(planet, 0, 0, 0);
    GravityStep(star, planet, state);
    // The star starts at the origin too, so the separation is zero on each axis and the force is
    // divided by zero.
    EXPECT_EQ(state.distance, 0.0);
    EXPECT_EQ(state.force, INFINITY);
    for (int i = 0; i < 3; ++i) { // infinity times a zero separation
        EXPECT_TRUE(std::isnan(state.starVelocity[i]));
        EXPECT_TRUE(std::isnan(state.planetVelocity[i]));
    }
}

// The long run's key script; tests/fixtures/gravity_golden.py holds the same one.
struct Span {
    // The key is held from frame begin up to, but not including, end.
    int key, begin, end;
};
// Up and Down overlap for 50 frames and cancel over the whole of their first spans, 100 frames
// each. Right adds 50 steps and Left takes away 30, so the planet's factor goes from 1 to 20001
// before F2 replaces it. F1 and the later 300 frames of Up bring the star's factor to about 13.
constexpr Span kHeld[] = {{KEY_UP, 1000, 1100},    {KEY_UP, 40000, 40300}, {KEY_DOWN, 1050, 1150},
                          {KEY_RIGHT, 2000, 2050}, {KEY_LEFT, 2000, 2010}, {KEY_LEFT, 3000, 3020}};
struct KeyPress {
    int key, frame;
};
constexpr KeyPress kPressed[] = {
    {KEY_F1, 5000}, {KEY_F2, 7000}, {KEY_F3, 10000}, {KEY_F3, 30000}, {KEY_F3, 60000}};
// The golden long run figures hold for this seed, frame count and key script together; a change to
// one of them calls for new figures.
constexpr unsigned kSeed = 20240601;
constexpr int kFrames = 100000;

// The hash has its starting value from the outset, while the position arrays hold nothing
// meaningful until LongRun fills them after the last frame.
struct RunResult {
    std::uint64_t hash = 0xcbf29ce484222325u;
    float star[3], planet[3];
    GravityState state;
};

RunResult LongRun() {
    ResetPlatform();
    SeedRnd(kSeed);
    const Scene bodies = BuildBodies();
    TEntity* star = bodies.star;
    TEntity* planet = bodies.planet;
    RunResult r;
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int key : {KEY_UP, KEY_DOWN, KEY_RIGHT, KEY_LEFT}) {
            bool held = false;
            for (const Span& s : kHeld)
                held |= s.key == key && s.begin <= frame && frame < s.end;
            // Sends an event only when the state changes, so a span gives one press at its begin
            // and one release at its end.
            if (held != bool(KeyDown(key))) InputKey(key, held);
        }
        // The presses go in before this frame's step, so a press listed for frame 5000 acts in
        // frame 5000.
        for (const KeyPress& p : kPressed) {
            if (p.frame == frame) Press(p.key);
        }
        GravityStep(star, planet, r.state);
        const float positions[6] = {EntityX(star),   EntityY(star),   EntityZ(star),
                                    EntityX(planet), EntityY(planet), EntityZ(planet)};
        for (float v : positions) {
            // Hashes the bit pattern rather than the value, so that even 0 and -0 differ. The
            // product wraps at 64 bits, and each result feeds the next, which makes the order of
            // the values count.
            r.hash = (r.hash ^ std::bit_cast<std::uint32_t>(v)) * 0x100000001b3u;
        }
    }
    r.star[0] = EntityX(star), r.star[1] = EntityY(star), r.star[2] = EntityZ(star);
    r.planet[0] = EntityX(planet), r.planet[1] = EntityY(planet), r.planet[2] = EntityZ(planet);
    // The positions have been copied into the result by now, so nothing is read from the bodies
    // after the reset.
    ResetPlatform();
    return r;
}

TEST(GravityLongRun, IsReproducibleBitForBit) {
    const auto golden = ReadGolden();
    const RunResult first = LongRun();
    // A second run in the same process shows whether anything left over from the first changes the
    // outcome; the golden texts then tie both to the reference figures.
    const RunResult second = LongRun();
    EXPECT_EQ(first.hash, second.hash);

    // Sixteen hexadecimal digits with leading zeros, plus the terminator.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(first.hash));
    // The golden side is a std::string, so the texts are compared and not the addresses. A missing
    // entry makes at() throw, which fails the test.
    EXPECT_EQ(hash, golden.at("longrun hash"));
    for (int i = 0; i < 3; ++i) {
        const std::string axis(1, "xyz"[i]);
        EXPECT_EQ(NumberText(first.star[i]), golden.at("longrun star" + axis));
        EXPECT_EQ(NumberText(first.planet[i]), golden.at("longrun planet" + axis));
    }
    EXPECT_EQ(NumberText(first.state.starMassFactor), golden.at("longrun starMassFactor"));
    EXPECT_EQ(NumberText(first.state.planetMassFactor), golden.at("longrun planetMassFactor"));
}

} // namespace
