#include "random.h"

#include "platform_reset.h"

#include <cmath>
#include <cstdint>

namespace {

// splitmix64: tiny, fast and well studied; every seed gives a full-period sequence.
struct RandomState {
    std::uint64_t state = 0;
};
RandomState generator;

const bool resetAdded = AddResetStep([] { generator = {}; });

std::uint64_t Next() {
    std::uint64_t z = (generator.state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

} // namespace

void SeedRnd(unsigned seed) {
    generator.state = seed;
}

double Rnd(double low, double high) {
    double unit = double(Next() >> 11) * 0x1.0p-53; // 53 random bits in [0, 1)
    double value = low + (high - low) * unit;
    // The sum can round up to high itself when the range is narrow against low's size.
    if (value >= high && high > low) value = std::nextafter(high, low);
    return value;
}
