#include "number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Copies text to out the way snprintf would and returns the text's length.
int CopyOut(char* out, std::size_t size, const char* text, int length) {
    if (size > 0) {
        std::size_t n = std::min<std::size_t>(std::size_t(length), size - 1);
        std::memcpy(out, text, n);
        out[n] = '\0';
    }
    return length;
}

// printf writes at least two exponent digits; the program's texts have at least three. The
// C libraries differ on what is not a finite number (one prints a NaN's sign and another does
// not), so those texts are written here.
int FormatFloating(char* out, std::size_t size, const char* format, double value) {
    if (!std::isfinite(value)) {
        const char* text = std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan")
                                             : (value < 0 ? "-inf" : "inf");
        return CopyOut(out, size, text, int(std::strlen(text)));
    }
    char text[kNumberTextSize + 8];
    int length = std::snprintf(text, sizeof text, format, value);
    if (char* e = std::strchr(text, 'e')) {
        char* digits = e + 2; // past the sign
        int count = int(std::strlen(digits));
        if (count < 3) {
            int pad = 3 - count;
            std::memmove(digits + pad, digits, std::size_t(count) + 1);
            std::memset(digits, '0', std::size_t(pad));
            length += pad;
        }
    }
    return CopyOut(out, size, text, length);
}

// NumberText for each of the three types: FormatNumber's text as a string.
template <typename Number> std::string Text(Number value) {
    char text[kNumberTextSize];
    return std::string(text, std::size_t(FormatNumber(text, sizeof text, value)));
}

} // namespace

int FormatNumber(char* out, std::size_t size, int value) {
    return std::snprintf(out, size, "%d", value);
}

int FormatNumber(char* out, std::size_t size, double value) {
    return FormatFloating(out, size, "%#.17g", value);
}

int FormatNumber(char* out, std::size_t size, float value) {
    return FormatFloating(out, size, "%#.9g", double(value));
}

std::string NumberText(int value) {
    return Text(value);
}

std::string NumberText(double value) {
    return Text(value);
}

std::string NumberText(float value) {
    return Text(value);
}
