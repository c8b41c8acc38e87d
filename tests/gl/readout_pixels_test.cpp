#include "readout.h"

#include "font8x16.h"
#include "gl_fixture.h"
#include "gravity.h"
#include "scene.h"

#include <string>
#include <vector>

namespace {

using gltest::Rgb;

constexpr int kLineSpacing = 15;
constexpr int kWidth = 640, kRows = kLineSpacing * kReadoutLines + 20;

bool GlyphBit(char c, int row, int column) {
    return kFont8x16[c - kFontFirstChar][row] & (0x80 >> column);
}

class ReadoutPixels : public gltest::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        const Scene bodies = BuildBodies();
        GravityStep(bodies.star, bodies.planet, state);
        FreeEntity(bodies.star);
        FreeEntity(bodies.planet);
        for (int line = 0; line < kReadoutLines; ++line)
            texts.push_back(ReadoutText(line, state));

        // The 2D state in force is what the readout draws with: white, as the program leaves it.
        Begin2D();
        SetColor(255, 255, 255);
        Cls();
        End2D();
        ReadoutStep(state);
        pixels = gltest::ReadPixels(0, 0, kWidth, kRows);
    }

    // Whether the glyph of character index of line lies at (8 index, 15 line), pixel for pixel.
    bool CellMatches(int line, int index) {
        const char c = texts[line][index];
        for (int row = 0; row < kFontCharHeight; ++row) {
            for (int column = 0; column < kFontCharWidth; ++column) {
                const Rgb p =
                    pixels[(line * kLineSpacing + row) * kWidth + index * kFontCharWidth + column];
                const bool lit = p == Rgb{255, 255, 255};
                const bool dark = p == gltest::kBlack;
                // The last row of a line shares its pixels with the next line's first row.
                const bool shared = row == kFontCharHeight - 1 && line + 1 < kReadoutLines;
                if (shared && lit) continue;
                if (GlyphBit(c, row, column) ? !lit : !dark) return false;
            }
        }
        return true;
    }

    GravityState state;
    std::vector<std::string> texts;
    std::vector<Rgb> pixels;
};

TEST_F(ReadoutPixels, GlyphsAtTheirPlaces) {
    ASSERT_EQ(texts[0][0], 'D');
    EXPECT_TRUE(CellMatches(0, 0)) << "'D' of line 1 at (0, 0)";
    ASSERT_EQ(texts[7][0], 'P');
    EXPECT_TRUE(CellMatches(7, 0)) << "'P' of line 8 at (0, 105)";
    ASSERT_EQ(texts[0][20], '2');
    EXPECT_TRUE(CellMatches(0, 20)) << "'2' of 25.000... at (160, 0)";
}

TEST_F(ReadoutPixels, WholeCornerIsTheEightLinesInWhite) {
    // Every pixel of the top-left block is white where some line's glyph sets it, black
    // elsewhere; this also catches lines drawn twice, shifted or in another colour.
    std::vector<bool> expected(kRows * kWidth, false);
    for (int line = 0; line < kReadoutLines; ++line) {
        for (int index = 0; index < int(texts[line].size()); ++index) {
            for (int row = 0; row < kFontCharHeight; ++row) {
                for (int column = 0; column < kFontCharWidth; ++column) {
                    if (GlyphBit(texts[line][index], row, column))
                        expected[(line * kLineSpacing + row) * kWidth + index * kFontCharWidth +
                                 column] = true;
                }
            }
        }
    }
    int wrong = 0, lit = 0;
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb p = pixels[y * kWidth + x];
            const Rgb want = expected[y * kWidth + x] ? Rgb{255, 255, 255} : gltest::kBlack;
            lit += want != gltest::kBlack;
            if (p != want && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << p << ", expected "
                              << want;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(lit, 1000);
}

TEST_F(ReadoutPixels, SteadyFramesAllocateNothing) {
    ReadoutStep(state); // the first draw may set up the font's texture
    const long before = gltest::AllocationCount();
    for (int frame = 0; frame < 10; ++frame)
        ReadoutStep(state);
    EXPECT_EQ(gltest::AllocationCount(), before);
}

} // namespace
