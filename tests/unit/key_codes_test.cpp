/*
 * Runs VirtualKey over a table of key reports and compares the code it picks from the symbol and
 * the place.
 */
#include "key_codes.h"

#include <gtest/gtest.h>

namespace {

// What a window system reports of a key, and the code Windows gives it.
const struct {
    const char* what;
    // Holds the symbol's code or 0, whether it is a character, and its place's code. A non-zero
    // symbol code wins, except for characters on digit places: 189 at '6' gives '6'.
    KeyReport key;
    int code;
} kCases[] = {
    {"a symbol with a code", {'Y', true, 'Z'}, 'Y'},
    {"a function key off the main block", {112, false, 0}, 112},
    {"a remapped key on the main block keeps its symbol's code", {27, false, 'A'}, 27},
    {"a character of the digit row gives the digit", {0, true, '1'}, '1'},
    {"a character with a code of the digit row gives the digit too", {189, true, '6'}, '6'},
    {"the digit row's non-character keeps its own code", {20, false, '1'}, 20},
    {"a character without a code takes its place's", {0, true, 'A'}, 'A'},
    {"a dead key takes its place's", {0, false, 192}, 192},
    {"neither a code nor a place", {0, false, 0}, 0},
};

TEST(KeyCodes, FollowTheSymbolThenThePlaceAsWindowsDoes) {
    for (const auto& c : kCases)
        EXPECT_EQ(VirtualKey(c.key), c.code) << c.what;
}

} // namespace
