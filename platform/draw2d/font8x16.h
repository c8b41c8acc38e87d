#pragma once

// The built-in text font: characters 32 to 127, 8 pixels wide and 16 high, one bit a pixel
// (Terminus Font, SIL OFL 1.1: FONT-LICENSE.txt). Data only; drawing it is draw2d.h's.
inline constexpr int kFontFirstChar = 32;
inline constexpr int kFontCharCount = 96;
inline constexpr int kFontCharWidth = 8;
inline constexpr int kFontCharHeight = 16;

extern const unsigned char kFont8x16[kFontCharCount][kFontCharHeight];
