#pragma once

#include "number_text.h"

#include <cstddef>
#include <string>

struct GravityState;

inline constexpr int kReadoutLines = 8;
inline constexpr int kReadoutLabelLength = 20;
inline constexpr std::size_t kReadoutLineSize = kReadoutLabelLength + kNumberTextSize;

// Lines are numbered from 0, top to bottom: 0 is Distance, 7 Planet Mass Factor.
// Text of readout line 0..7: the label followed by the figure; "" for any other line.
std::string ReadoutText(int line, const GravityState& state);
// The same text written into a buffer, so a frame allocates nothing; returns its length. line
// must be 0..7.
int FormatReadoutLine(char (&out)[kReadoutLineSize], int line, const GravityState& state);
// Draws the eight lines at x 0, y 0, 15, ... 105 over the rendered picture.
void ReadoutStep(const GravityState& state);
