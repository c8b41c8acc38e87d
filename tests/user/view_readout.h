#pragma once

// The 3D view's readout as the screen shows it: its text read back glyph by glyph in the
// program's built-in font. It knows where the program draws the lines and nothing of what they
// mean beyond the lines' numbers.

#include "harness.h"

#include <string>

namespace user {

constexpr int kDistanceLine = 0, kStarFactorLine = 6, kPlanetFactorLine = 7;

// `chars` characters of the line from character firstChar on, trailing spaces dropped.
std::string ReadoutLine(WindowId view, int line, int firstChar, int chars);
// The figure after the line's label.
std::string Figure(WindowId view, int line);
bool WaitFigure(WindowId view, int line, const std::string& text, double seconds);
// The figure as a number; not a number when it cannot be read.
double FigureValue(WindowId view, int line);

} // namespace user
