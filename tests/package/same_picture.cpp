// Tells whether two PNG files show the same picture, as two renderers of one drawing give it:
// the same size, and every pixel's colour, weighted by its coverage, and its coverage within
// TOLERANCE of 255 of each other. Renderers differ only in how they round the edges.
//   gd_same_picture A.png B.png TOLERANCE
// Exit status 0 when they match, 1 with the largest difference on stderr, 2 when a file cannot
// be read.

#include "harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s A.png B.png TOLERANCE\n", argv[0]);
        return 2;
    }
    const user::Image a = user::LoadPng(argv[1]), b = user::LoadPng(argv[2]);
    const int tolerance = std::atoi(argv[3]);
    for (const user::Image* image : {&a, &b}) {
        if (image->width == 0) {
            std::fprintf(stderr, "cannot read %s\n", argv[image == &a ? 1 : 2]);
            return 2;
        }
    }
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "%s is %dx%d, %s %dx%d\n", argv[1], a.width, a.height, argv[2],
                     b.width, b.height);
        return 1;
    }
    // A fully transparent pixel's colour is not shown, so colours count by their coverage.
    auto weighted = [](int channel, int alpha) { return (channel * alpha + 127) / 255; };
    int worst = 0, worstX = 0, worstY = 0, over = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const user::Rgba p = a.Pixel(x, y), q = b.Pixel(x, y);
            const int d =
                std::max({std::abs(weighted(p.r, p.a) - weighted(q.r, q.a)),
                          std::abs(weighted(p.g, p.a) - weighted(q.g, q.a)),
                          std::abs(weighted(p.b, p.a) - weighted(q.b, q.a)), std::abs(p.a - q.a)});
            over += d > tolerance;
            if (d > worst) worst = d, worstX = x, worstY = y;
        }
    }
    if (over > 0) {
        std::fprintf(stderr, "%d pixels differ by more than %d; the most, by %d, at (%d, %d)\n",
                     over, tolerance, worst, worstX, worstY);
        return 1;
    }
    return 0;
}
