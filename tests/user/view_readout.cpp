/*
 * Reads the view's text back from a screenshot by comparing each character cell with the built-in
 * font's bitmaps. The figure functions all go through that one reader, so each check sees a fresh
 * picture.
 */
#include "view_readout.h"

#include "font8x16.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace user {

namespace {

constexpr int kLineSpacing = 15;  // pixels from one line's top to the next one's
constexpr int kFigureColumn = 20; // after "Planet Mass Factor: "
constexpr int kFigureChars = 16;

} // namespace

// White glyphs, 8 x 16 pixels each, lines from the window's top-left corner.
std::string ReadoutLine(WindowId view, int line, int firstChar, int chars) {
    Rect r = ClientRect(view);
    Image shot = Screenshot(Rect{r.x + firstChar * kFontCharWidth, r.y + line * kLineSpacing,
                                 chars * kFontCharWidth, kFontCharHeight});
    std::string text;
    for (int i = 0; i < chars; ++i) {
        // Starts above the 128 misses possible, so some glyph is taken; a tie keeps the earlier
        // one.
        int best = 0, bestMisses = kFontCharWidth * kFontCharHeight + 1;
        for (int glyph = 0; glyph < kFontCharCount; ++glyph) {
            int misses = 0;
            for (int y = 0; y < kFontCharHeight; ++y) {
                for (int x = 0; x < kFontCharWidth; ++x) {
                    Rgba p = shot.Pixel(i * kFontCharWidth + x, y);
                    // The darkest channel decides, so saturated yellow or blue behind the text
                    // doesn't count as lit.
                    bool lit = std::min({p.r, p.g, p.b}) > 160;
                    misses += lit != ((kFont8x16[glyph][y] & (0x80 >> x)) != 0);
                }
            }
            if (misses < bestMisses) {
                best = glyph;
                bestMisses = misses;
            }
        }
        text += char(kFontFirstChar + best);
    }
    // For all spaces, npos + 1 wraps to 0 and the whole text goes.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string Figure(WindowId view, int line) {
    return ReadoutLine(view, line, kFigureColumn, kFigureChars);
}

bool WaitFigure(WindowId view, int line, const std::string& text, double seconds) {
    return WaitFor([&] { return Figure(view, line) == text; }, seconds);
}

double FigureValue(WindowId view, int line) {
    std::string figure = Figure(view, line);
    char* end = nullptr;
    double value = std::strtod(figure.c_str(), &end);
    // The whole figure must parse: "1.5x" gives NaN, as does an empty one.
    return end != figure.c_str() && *end == 0 ? value : std::nan("");
}

} // namespace user
