// 2D drawing over the display's back buffer, read back pixel by pixel.
#include "gl_fixture.h"

#include "scene.h"

#include "font8x16.h"
#include "pixmap.h"
#include "texture.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>

using namespace gltest;

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGrey{64, 64, 64};

class Draw2DTest : public GlTest {};

// Which pixels of the block (x, y, w, h) are not black.
std::set<std::pair<int, int>> LitPixels(int x, int y, int w, int h) {
    const std::vector<Rgb> pixels = ReadPixels(x, y, w, h);
    std::set<std::pair<int, int>> lit;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            if (!(pixels[size_t(row * w + col)] == kBlack)) lit.insert({x + col, y + row});
    return lit;
}

// The colour is set in one bracket and used in the next, so the test fails if End2D or Begin2D
// resets it.
TEST_F(Draw2DTest, RectFillsExactlyItsPixelsInTheColourKeptAcrossBrackets) {
    Begin2D();
    Cls();
    SetColor(10, 200, 30);
    End2D();
    Begin2D();
    DrawRect(5, 7, 3, 2);
    End2D();
    const std::vector<Rgb> pixels = ReadPixels(0, 0, 12, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // From x 5 a width of 3 covers columns 5 to 7; from y 7 a height of 2 covers rows 7
            // and 8.
            const bool inside = x >= 5 && x <= 7 && y >= 7 && y <= 8;
            EXPECT_EQ(pixels[size_t(y * 12 + x)], inside ? (Rgb{10, 200, 30}) : kBlack)
                << x << ", " << y;
        }
}

TEST_F(Draw2DTest, LinesGoThroughPixelCentresAndTheLastPixelOnRequest) {
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {
        {10, 10, 20, 10},  {20, 12, 10, 12}, {15, 20, 15, 30},   {17, 30, 17, 20},
        {30, 30, 40, 40},  {50, 40, 40, 50}, {60, 10, 75, 16},   {80, 10, 84, 20},
        {100, 16, 85, 10}, {90, 40, 86, 30}, {120, 10, 120, 10},
    };
    for (const Case& c : cases)
        for (int last : {0, 1}) {
            // The ideal line rounded to whole pixels; none of these lines passes a half.
            std::set<std::pair<int, int>> expected;
            const int dx = c.x2 - c.x1, dy = c.y2 - c.y1;
            const int steps = std::max(std::abs(dx), std::abs(dy));
            // One pixel per step along the longer axis. From (60, 10) to (75, 16) there are 15
            // steps: i = 5 gives (65, 12), and column 75 is expected only when last is 1.
            for (int i = 0; i < steps + last; ++i) {
                // A line from a point to itself has no steps, so f must not divide by them. It
                // expects one pixel with last 1 and none with last 0.
                const double f = steps ? double(i) / steps : 0;
                expected.insert({int(std::lround(c.x1 + f * dx)), int(std::lround(c.y1 + f * dy))});
            }
            Begin2D();
            Cls();
            DrawLine(float(c.x1), float(c.y1), float(c.x2), float(c.y2), last);
            End2D();
            EXPECT_EQ(LitPixels(0, 0, 130, 60), expected)
                << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2 << " last " << last;
        }
}

// The white ring at 0 and 63 comes from CreateGridTexture's four lines; its grey rectangle reaches
// only to 62.
Rgb TileTexel(int x, int y) {
    if (x == 0 || y == 0 || x == 63 || y == 63) return kWhite;
    return kGrey;
}

TEST_F(Draw2DTest, GridTileHasAWhiteBorderInTheBackBufferAndInTheTexture) {
    CreateGridTexture(); // leaves the tile in the back buffer
    // Two pixels more than the tile each way, so that a spill past its right or bottom edge shows.
    const std::vector<Rgb> pixels = ReadPixels(0, 0, 66, 66);
    for (int y = 0; y < 66; ++y)
        for (int x = 0; x < 66; ++x)
            EXPECT_EQ(pixels[size_t(y * 66 + x)], x < 64 && y < 64 ? TileTexel(x, y) : kBlack)
                << x << ", " << y;

    // A mark near the top shows which way up the copy is.
    Begin2D();
    SetColor(255, 0, 0);
    DrawRect(5, 2, 1, 1);
    End2D();
    // CreateGridTexture made its copy before the mark was drawn, so the mark needs a second copy.
    TTexture* texture = TTexture::CreateTexture(64, 64, 1, 1);
    BackBufferToTex(texture, 0, 0);
    std::vector<unsigned char> texels(64 * 64 * 4);
    glBindTexture(GL_TEXTURE_2D, texture->glName);
    // Rows come back without padding, 64 * 4 = 256 bytes each, as the texel index below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const unsigned char* t = &texels[size_t(y * 64 + x) * 4];
            // The top row of the back buffer must be texel row 0; an upside-down copy would have
            // the mark in row 61.
            const Rgb expected = x == 5 && y == 2 ? Rgb{255, 0, 0} : TileTexel(x, y);
            EXPECT_EQ((Rgb{t[0], t[1], t[2]}), expected) << "texel " << x << ", " << y;
        }
}

// Glyph pixels of text drawn at (x, y), as the font's bitmaps say.
void ExpectText(const std::string& text, int x, int y, Rgb color) {
    const int w = int(text.size()) * kFontCharWidth;
    const std::vector<Rgb> pixels = ReadPixels(x, y, w, kFontCharHeight);
    for (size_t i = 0; i < text.size(); ++i) {
        // The character indexes the font table directly, so text may hold only characters of the
        // font. For a string with skipped characters, pass just those expected to appear.
        const unsigned char* rows = kFont8x16[text[i] - kFontFirstChar];
        for (int row = 0; row < kFontCharHeight; ++row)
            for (int col = 0; col < kFontCharWidth; ++col) {
                // The top bit is the leftmost pixel: column 0 tests 0x80, column 7 tests 0x01.
                const bool on = rows[row] & (0x80 >> col);
                // In a text of six characters w is 48, so row 1, column 3 of the third glyph is
                // pixel 48 + 16 + 3 = 67.
                const Rgb got = pixels[size_t(row * w) + i * kFontCharWidth + size_t(col)];
                EXPECT_EQ(got, on ? color : kBlack)
                    << "'" << text[i] << "' row " << row << " column " << col;
            }
    }
}

TEST_F(Draw2DTest, TextDrawsTheFontsGlyphsEightPixelsApartInTheCurrentColour) {
    Begin2D();
    Cls();
    SetColor(200, 100, 50);
    DrawText("Ag~ 0!", 10, 20);
    // Changing the colour within the bracket must leave the text already drawn as it was.
    SetColor(0, 255, 0);
    DrawText("Force: 1.5e+021", 3, 41);
    End2D();
    ExpectText("Ag~ 0!", 10, 20, {200, 100, 50});
    ExpectText("Force: 1.5e+021", 3, 41, {0, 255, 0});
    // Nothing beside the text.
    EXPECT_EQ(ReadPixel(9, 25), kBlack);
    // Six glyphs of 8 pixels from x 10 end at column 57, so 58 is the first one past the text.
    EXPECT_EQ(ReadPixel(10 + 6 * 8, 25), kBlack);
}

TEST_F(Draw2DTest, CharactersOutsideTheFontAreSkippedWithoutAdvancing) {
    Begin2D();
    Cls();
    // The four codes between the letters are 1, 31, 128 and 255. With all of them skipped, B
    // covers columns 18 to 25, and nothing may be lit from 26 on.
    DrawText("A\001\037\200\377B", 10, 10);
    DrawText("A\177B", 10, 40); // 127 is in the font (blank), so it advances
    End2D();
    ExpectText("AB", 10, 10, kWhite);
    EXPECT_EQ(LitPixels(26, 10, 24, 16).size(), 0u);
    ExpectText("A\177B", 10, 40, kWhite);
}

TEST_F(Draw2DTest, PixmapLandsTopLeftInTheProjectionSetAndUploadsOnce) {
    TPixmap pixmap;
    pixmap.width = 3;
    pixmap.height = 2;
    // Six RGBA pixels, top row first. The middle one of the lower row has alpha 0, so the black
    // background must show through there.
    pixmap.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0,   0,   255, 255,
                     9,   8, 7, 255, 1, 2,   3, 0,   250, 251, 252, 255};
    const Rgb expected[2][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                                {{9, 8, 7}, kBlack, {250, 251, 252}}};
    Begin2D();
    Cls();
    SetColor(10, 10, 10); // the pixmap keeps its own colours
    DrawPixmap(&pixmap, 4, 5);
    End2D();
    // The block starts one pixel left of and above the pixmap, which puts the first pixmap pixel
    // at (1, 1) in it and leaves a black margin on every side.
    const std::vector<Rgb> pixels = ReadPixels(3, 4, 5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            EXPECT_EQ(pixels[size_t(y * 5 + x)], inside ? expected[y - 1][x - 1] : kBlack)
                << x + 3 << ", " << y + 4;
        }
    // The texture name is kept in the pixmap; finding the same name after the second draw shows
    // that no new texture was made.
    const unsigned name = pixmap.glName;
    EXPECT_NE(name, 0u);
    EXPECT_NE(pixmap.glContext, nullptr);

    // A projection of the caller's own, as the dialog sets: two pixels per unit.
    Begin2D();
    Cls();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // With half the window's size in units, the corner (4, 5) lands on pixel (8, 10), and the 3 x
    // 2 image covers columns 8 to 13 and rows 10 to 13.
    glOrtho(0, GraphicsWidth() / 2.0, GraphicsHeight() / 2.0, 0, -1, 1);
    DrawPixmap(&pixmap, 4, 5);
    End2D();
    EXPECT_EQ(pixmap.glName, name);
    EXPECT_EQ(ReadPixel(8, 10), (Rgb{255, 0, 0}));
    EXPECT_EQ(ReadPixel(13, 11), (Rgb{0, 0, 255}));
    EXPECT_EQ(ReadPixel(13, 13), (Rgb{250, 251, 252}));
    EXPECT_EQ(ReadPixel(14, 10), kBlack);
}

TEST_F(Draw2DTest, End2DRestoresThe3DState) {
    // Each switch is set to the opposite of what Begin2D needs, so a state that was merely left
    // alone cannot pass for a restored one.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The scale here and the translation below mark the two matrices, so that each can be
    // recognised after End2D.
    glScaled(2, 2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(1, 2, 3);

    Begin2D();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // End2D has to bring back the 3D projection although the current matrix mode and the 2D
    // projection were both changed inside the bracket.
    glMatrixMode(GL_PROJECTION); // as the dialog's paint leaves it
    glLoadIdentity();
    End2D();

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    double m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    EXPECT_EQ(m[0], 2);
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // OpenGL stores matrices by column, so element 14 is the z translation, the 3 given to
    // glTranslated.
    EXPECT_EQ(m[14], 3);
}

} // namespace
