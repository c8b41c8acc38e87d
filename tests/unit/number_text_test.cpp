#include "number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <variant>

namespace {

// Expected texts come from Python's own "%#.17g" / "%#.9g" formatting (not the C library),
// with the exponent widened to three digits.
struct Case {
    std::variant<int, double, float> value;
    const char* text;
};

const Case kCases[] = {
    {25.0, "25.000000000000000"},
    {0.0, "0.0000000000000000"},
    {-0.0, "-0.0000000000000000"},
    {1e21, "1.0000000000000000e+021"},
    {-1e21, "-1.0000000000000000e+021"},
    {-2.5, "-2.5000000000000000"},
    {1e-300, "1.0000000000000000e-300"},
    {1e300, "1.0000000000000001e+300"},
    {5e-324, "4.9406564584124654e-324"},
    {1.7976931348623157e308, "1.7976931348623157e+308"},
    // Fixed down to an exponent of -4, scientific below; fixed up to 16, scientific from 17.
    {1e-4, "0.00010000000000000000"},
    {9.99e-5, "9.9900000000000002e-005"},
    {1e16, "10000000000000000."},
    {1e17, "1.0000000000000000e+017"},
    {std::numeric_limits<double>::quiet_NaN(), "nan"},
    {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
    {std::numeric_limits<double>::infinity(), "inf"},
    {-std::numeric_limits<double>::infinity(), "-inf"},

    {1.0f, "1.00000000"},
    {100000.0f, "100000.000"},
    {10.01f, "10.0100002"},
    {-1.5f, "-1.50000000"},
    {0.0f, "0.00000000"},
    {1e-30f, "1.00000000e-030"},
    {std::numeric_limits<float>::max(), "3.40282347e+038"},
    // Singles switch to scientific at an exponent of 9, and below -4 (1e-4f lies under 1e-4).
    {100000000.0f, "100000000."},
    {999999936.0f, "999999936."},
    {1000000000.0f, "1.00000000e+009"},
    {1e-4f, "9.99999975e-005"},
    {std::numeric_limits<float>::quiet_NaN(), "nan"},
    {-std::numeric_limits<float>::quiet_NaN(), "-nan"},
    {-std::numeric_limits<float>::infinity(), "-inf"},

    {0, "0"},
    {-7, "-7"},
    {INT_MAX, "2147483647"},
    {INT_MIN, "-2147483648"},
};

TEST(NumberText, Table) {
    for (const Case& c : kCases) {
        std::string text = std::visit([](auto v) { return NumberText(v); }, c.value);
        EXPECT_EQ(text, c.text);
        char buffer[kNumberTextSize];
        int length =
            std::visit([&](auto v) { return FormatNumber(buffer, sizeof buffer, v); }, c.value);
        EXPECT_EQ(length, int(text.size()));
        EXPECT_STREQ(buffer, c.text);
    }
}

TEST(NumberText, ShortBufferIsCutAndTerminated) {
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(FormatNumber(buffer, 6, 1e21), 23);
    EXPECT_STREQ(buffer, "1.000");
    EXPECT_EQ(FormatNumber(buffer, 0, 1e21), 23);
    EXPECT_STREQ(buffer, "1.000"); // untouched
}

} // namespace
