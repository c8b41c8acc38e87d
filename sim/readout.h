#pragma once

#include <string>

struct GravityState;

inline constexpr int kReadoutLines = 8;

// Text of readout line 0..7: the label followed by the figure.
std::string ReadoutText(int line, const GravityState& state);
// Draws the eight lines at x 0, y 0, 15, ... 105 over the rendered picture.
void ReadoutStep(const GravityState& state);
