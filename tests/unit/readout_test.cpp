/*
 * Compares the lines ReadoutText makes from a GravityState with exact texts. Each test starts from
 * a reset platform and newly built bodies, and GravityStep must run before the figures are read,
 * since it fills the state. Keys reach the state only through that step.
 */
#include "readout.h"

#include "entity.h"
#include "gravity.h"
#include "input.h"
#include "platform_reset.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The program's own bodies, where the scene puts them.
class Readout : public testing::Test {
protected:
    void SetUp() override {
        ResetPlatform();
        bodies = BuildBodies();
    }
    void Step() { GravityStep(bodies.star, bodies.planet, state); }

    Scene bodies;
    GravityState state;
};

TEST_F(Readout, FirstFrameTexts) {
    Step();
    const char* expected[kReadoutLines] = {
        "Distance..........: 25.000000000000000",
        "Force.............: 1.2684552149994339e+021",
        "Force Star........: 6.3792759313696285e-010",
        "Force Planet......: 0.00021232929692990726",
        "Move X............: 0.0053082324232476812",
        "Move Y............: 0.0000000000000000",
        "Star Mass Factor..: 1.00000000",
        "Planet Mass Factor: 1.00000000",
    };
    for (int line = 0; line < kReadoutLines; ++line) {
        EXPECT_EQ(ReadoutText(line, state), expected[line]) << line;
    }
    // One index before the first line and one past the last: both give an empty text.
    EXPECT_EQ(ReadoutText(-1, state), "");
    EXPECT_EQ(ReadoutText(kReadoutLines, state), "");
}

// The taps of F2 and F1 are over before the single step runs, while KEY_UP is still down. The
// star's line ends in 0002 because 10.01 has no exact single.
TEST_F(Readout, MassFactorLinesAfterTheKeys) {
    InputKey(KEY_F2, true);
    InputKey(KEY_F2, false);
    InputKey(KEY_F1, true);
    InputKey(KEY_F1, false);
    InputKey(KEY_UP, true);
    Step();
    EXPECT_EQ(ReadoutText(6, state), "Star Mass Factor..: 10.0100002");
    EXPECT_EQ(ReadoutText(7, state), "Planet Mass Factor: 100000.000");
}

TEST_F(Readout, NotANumberFiguresStillMakeLines) {
    state.planetMassFactor = 0;
    Step();
    EXPECT_EQ(ReadoutText(1, state), "Force.............: 0.0000000000000000");
    // The sign of a not-a-number is not fixed by the arithmetic, so both spellings pass.
    const std::string planet = ReadoutText(3, state);
    EXPECT_TRUE(planet == "Force Planet......: nan" || planet == "Force Planet......: -nan")
        << planet;
    // By the second step the not-a-number has reached the distance, but the mass factor must still
    // read as plain zero.
    Step();
    EXPECT_NE(ReadoutText(0, state).find("nan"), std::string::npos);
    EXPECT_EQ(ReadoutText(7, state), "Planet Mass Factor: 0.00000000");
}

} // namespace
