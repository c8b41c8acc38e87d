#include "random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Random, SameSeedSameSequence) {
    SeedRnd(42);
    double first[5];
    for (double& v : first)
        v = Rnd(0, 1);
    SeedRnd(42);
    for (double v : first)
        EXPECT_EQ(Rnd(0, 1), v);
    SeedRnd(43);
    EXPECT_NE(Rnd(0, 1), first[0]);
}

TEST(Random, StaysInTheHalfOpenRange) {
    const double bound = double(0.1f);
    SeedRnd(7);
    double lowest = bound, highest = -bound;
    for (int i = 0; i < 100000; ++i) {
        double v = Rnd(-bound, bound);
        ASSERT_GE(v, -bound);
        ASSERT_LT(v, bound);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // Uniform over the whole range, not a corner of it.
    EXPECT_LT(lowest, -0.0999);
    EXPECT_GT(highest, 0.0999);
}

TEST(Random, NeverRoundsUpToTheUpperBound) {
    // One ulp wide: about half of all draws would round to the upper bound.
    const double low = 1.0, high = std::nextafter(1.0, 2.0);
    SeedRnd(1);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(Rnd(low, high), low);
}

} // namespace
