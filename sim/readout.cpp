/*
 * Builds a line of text from a fixed-width label and a number formatted directly behind it in the
 * caller's buffer. ReadoutText adds a range check and a string copy around FormatReadoutLine.
 */
#include "readout.h"

#include "gravity.h"

#include <cstring>

namespace {

// Each label is exactly 20 characters, kReadoutLabelLength, so the figures line up and the copy
// below takes the whole label.
constexpr const char* kLabels[kReadoutLines] = {
    "Distance..........: ", "Force.............: ", "Force Star........: ", "Force Planet......: ",
    "Move X............: ", "Move Y............: ", "Star Mass Factor..: ", "Planet Mass Factor: ",
};

} // namespace

int FormatReadoutLine(char (&out)[kReadoutLineSize], int line, const GravityState& s) {
    std::memcpy(out, kLabels[line], kReadoutLabelLength);
    char* figure = out + kReadoutLabelLength;
    // Lines 0 to 5 show doubles, lines 6 and 7 the singles.
    const double doubles[6] = {s.distance,          s.force,
                               s.starAcceleration,  s.planetAcceleration,
                               s.planetVelocity[0], s.planetVelocity[1]};
    const float singles[2] = {s.starMassFactor, s.planetMassFactor};
    const int length = line < 6 ? FormatNumber(figure, kNumberTextSize, doubles[line])
                                : FormatNumber(figure, kNumberTextSize, singles[line - 6]);
    return kReadoutLabelLength + length;
}

std::string ReadoutText(int line, const GravityState& state) {
    if (line < 0 || line >= kReadoutLines) return {};
    char text[kReadoutLineSize];
    return std::string(text, std::size_t(FormatReadoutLine(text, line, state)));
}
