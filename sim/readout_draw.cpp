/*
 * Draws the readout lines inside one 2D bracket, formatting each into a stack buffer instead of a
 * string.
 */
#include "readout.h"

#include "draw2d.h"

namespace {

constexpr int kLineSpacing = 15;

} // namespace

void ReadoutStep(const GravityState& state) {
    Begin2D();
    for (int line = 0; line < kReadoutLines; ++line) {
        char text[kReadoutLineSize];
        FormatReadoutLine(text, line, state);
        DrawText(text, 0, float(line * kLineSpacing));
    }
    End2D();
}
