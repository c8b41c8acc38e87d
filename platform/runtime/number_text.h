#pragma once

#include <cstddef>
#include <string>

// Numbers as text, in the C library's "C" numeric locale, which nothing in the program changes (so
// a decimal point everywhere): integers in decimal; doubles as printf "%#.17lg" and singles as
// "%#.9g" of the widened value, the exponent written with at least three digits
// (1.0000000000000000e+021).
std::string NumberText(int value);
std::string NumberText(double value);
std::string NumberText(float value);

// The same texts written into a caller's buffer, so a frame can format without allocating.
// Like snprintf: the text is cut to size - 1 characters and terminated, and the return value is
// the full length. kNumberTextSize always suffices.
inline constexpr std::size_t kNumberTextSize = 32;
int FormatNumber(char* out, std::size_t size, int value);
int FormatNumber(char* out, std::size_t size, double value);
int FormatNumber(char* out, std::size_t size, float value);
