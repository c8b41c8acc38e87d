#include "readout.h"

#include "draw2d.h"
#include "gravity.h"
#include "number_text.h"

#include <cstring>

namespace {

constexpr int kLabelLength = 20;
constexpr int kLineSpacing = 15;
constexpr const char* kLabels[kReadoutLines] = {
    "Distance..........: ", "Force.............: ", "Force Star........: ", "Force Planet......: ",
    "Move X............: ", "Move Y............: ", "Star Mass Factor..: ", "Planet Mass Factor: ",
};

constexpr std::size_t kLineSize = kLabelLength + kNumberTextSize;

// Label and figure of one line, written into a stack buffer so a frame allocates nothing.
int FormatLine(char (&out)[kLineSize], int line, const GravityState& s) {
    std::memcpy(out, kLabels[line], kLabelLength);
    char* figure = out + kLabelLength;
    // Lines 1 to 6 show doubles, lines 7 and 8 the singles.
    const double doubles[6] = {s.distance,          s.force,
                               s.starAcceleration,  s.planetAcceleration,
                               s.planetVelocity[0], s.planetVelocity[1]};
    const float singles[2] = {s.starMassFactor, s.planetMassFactor};
    const int length = line < 6 ? FormatNumber(figure, kNumberTextSize, doubles[line])
                                : FormatNumber(figure, kNumberTextSize, singles[line - 6]);
    return kLabelLength + length;
}

} // namespace

std::string ReadoutText(int line, const GravityState& state) {
    if (line < 0 || line >= kReadoutLines) return {};
    char text[kLineSize];
    return std::string(text, std::size_t(FormatLine(text, line, state)));
}

void ReadoutStep(const GravityState& state) {
    Begin2D();
    for (int line = 0; line < kReadoutLines; ++line) {
        char text[kLineSize];
        FormatLine(text, line, state);
        DrawText(text, 0, float(line * kLineSpacing));
    }
    End2D();
}
