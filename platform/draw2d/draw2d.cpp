/*
 * Draws rectangles, lines, text and pixmaps through fixed-function OpenGL as quads, gathered in
 * one client-side batch that each of these calls fills and flushes before it returns. Begin2D
 * saves the GL state and sets up a projection in pixels from the current target's size, and End2D
 * puts the state back. The colour, the batch and the glyph textures are shared by all targets, so
 * the colour carries over from one to the next, while textures are looked up by the GL context
 * current at the call.
 */
#include "draw2d.h"

#include "font8x16.h"
#include "graphics_target.h"
#include "opengl.h"
#include "pixmap.h"
#include "platform_reset.h"
#include "window_system.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The glyph atlas: 16 glyphs a row, 6 rows, in a 128 x 128 texture so that every glyph edge
// falls on an exact texture coordinate.
constexpr int kAtlasColumns = 16;
constexpr int kAtlasSize = 128;

// A texture name means something only in its own context, so the two are kept together; name 0
// marks a free slot.
struct GlyphTexture {
    void* context = nullptr;
    GLuint name = 0;
};

// Quads from client memory of a fixed size: x, y, s, t per corner.
constexpr int kBatchQuads = 256;

struct Draw2DState {
    unsigned char color[3] = {255, 255, 255};
    bool in2D = false;
    // Canvases and the display each have their own context, so each gets its own glyph texture.
    GlyphTexture glyphTextures[8];
    // Slots are taken in turn, so after the eighth the next new texture goes into slot 0 again.
    int nextGlyphSlot = 0;
    float batch[kBatchQuads * 16];
    int batchQuads = 0;
};
Draw2DState drawing;

// The glyph textures are forgotten: the display's went with its context, and a canvas's stays in
// it unused until the canvas goes.
const bool resetAdded = AddResetStep([] { drawing = {}; });

// Texels are white with the glyph in alpha, so modulating by the current colour tints the text.
// 'A' (65) is c = 33: column 1, row 2, hence left 8 and top 32.
GLuint CreateGlyphTexture() {
    static unsigned char texels[kAtlasSize][kAtlasSize][4];
    for (auto& row : texels)
        for (auto& texel : row)
            texel[0] = texel[1] = texel[2] = 255, texel[3] = 0;
    for (int c = 0; c < kFontCharCount; ++c) {
        const int left = c % kAtlasColumns * kFontCharWidth;
        const int top = c / kAtlasColumns * kFontCharHeight;
        // The top bit of a font byte is the leftmost pixel.
        for (int y = 0; y < kFontCharHeight; ++y)
            for (int x = 0; x < kFontCharWidth; ++x)
                if (kFont8x16[c][y] & (0x80 >> x)) texels[top + y][left + x][3] = 255;
    }
    return MakeTexture(kAtlasSize, kAtlasSize, texels, GL_NEAREST, GL_CLAMP_TO_EDGE);
}

// The name is tested too, since a free slot's null context would otherwise match when no context
// is current.
GlyphTexture* FindGlyphTexture(void* context) {
    for (GlyphTexture& g : drawing.glyphTextures)
        if (g.name && g.context == context) return &g;
    return nullptr;
}

GLuint GlyphTextureName() {
    void* context = CurrentGLContext();
    if (GlyphTexture* g = FindGlyphTexture(context)) return g->name;
    // A slot taken by another, maybe long gone, context: its texture cannot be deleted from here.
    GlyphTexture& slot = drawing.glyphTextures[drawing.nextGlyphSlot];
    drawing.nextGlyphSlot = (drawing.nextGlyphSlot + 1) % int(std::size(drawing.glyphTextures));
    slot.context = context;
    slot.name = CreateGlyphTexture();
    return slot.name;
}

void ApplyColor() {
    glColor4ub(drawing.color[0], drawing.color[1], drawing.color[2], 255);
}

// The batch holds x, y, s, t per corner, so the stride is four floats and texture coordinates
// start two floats in. The pointers are read as client memory only while no array buffer is bound,
// which Begin2D sees to. glDrawArrays has read the data when it returns, so the batch can be
// refilled at once.
void FlushQuads(bool textured) {
    if (drawing.batchQuads == 0) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), drawing.batch);
    if (textured) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), drawing.batch + 2);
    }
    glDrawArrays(GL_QUADS, 0, drawing.batchQuads * 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    drawing.batchQuads = 0;
}

void AddQuad(float x0, float y0, float x1, float y1, float s0 = 0, float t0 = 0, float s1 = 0,
             float t1 = 0, bool textured = false) {
    // A full batch is drawn before the new quad goes in, so 300 glyphs go out as 256 and 44. Quads
    // sharing a batch must therefore agree on textured.
    if (drawing.batchQuads == kBatchQuads) FlushQuads(textured);
    float* v = drawing.batch + drawing.batchQuads * 16;
    const float corners[4][4] = {
        {x0, y0, s0, t0}, {x1, y0, s1, t0}, {x1, y1, s1, t1}, {x0, y1, s0, t1}};
    for (const auto& c : corners)
        v = std::copy(c, c + 4, v);
    ++drawing.batchQuads;
}

// Pixel block of w x h pixels from pixel (x, y), in whole pixels.
void AddBlock(int x, int y, int w, int h) {
    AddQuad(float(x), float(y), float(x + w), float(y + h));
}

} // namespace

void Prepare2DResources() {
    void* context = CurrentGLContext();
    // The record is dropped without deleting the texture: its name came from an earlier context
    // and might belong to something else in this one.
    for (GlyphTexture& g : drawing.glyphTextures)
        if (g.context == context) g = {};
    GlyphTextureName();
}

void Release2DResources() {
    if (GlyphTexture* g = FindGlyphTexture(CurrentGLContext())) {
        glDeleteTextures(1, &g->name);
        *g = {};
    }
}

void Begin2D() {
    // Brackets do not nest: a second Begin2D closes the first, which keeps the matrix and
    // attribute stacks balanced and takes up the target's present size.
    if (drawing.in2D) End2D();
    const int w = GraphicsWidth(), h = GraphicsHeight();
    // glPushAttrib does not save the matrices, so each of the three is pushed on its own stack.
    // The array buffer binding is not saved either and stays 0 after End2D.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_VIEWPORT_BIT |
                 GL_TRANSFORM_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Bottom is h and top is 0, which turns y downwards.
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    drawing.in2D = true;
}

void End2D() {
    if (!drawing.in2D) return;
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glPopAttrib(); // also the matrix mode
    drawing.in2D = false;
}

void Cls() {
    // The black clear colour stays set after a call outside the bracket; inside it, End2D restores
    // the old one.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

void SetColor(int r, int g, int b) {
    drawing.color[0] = (unsigned char)std::clamp(r, 0, 255);
    drawing.color[1] = (unsigned char)std::clamp(g, 0, 255);
    drawing.color[2] = (unsigned char)std::clamp(b, 0, 255);
}

void DrawRect(float x, float y, float w, float h) {
    glDisable(GL_TEXTURE_2D);
    ApplyColor();
    AddQuad(x, y, x + w, y + h);
    FlushQuads(false);
}

void DrawLine(float x1, float y1, float x2, float y2, int lastPixel) {
    // Bresenham through the pixel centres, drawn as runs of pixels so that every pixel is a
    // whole block: exact on every driver, unlike OpenGL's own line rules.
    int x = int(std::floor(x1)), y = int(std::floor(y1));
    // Floor, not a cast, keeps pixels even across zero: -0.5 belongs to pixel -1, where a cast
    // would give 0.
    const int xEnd = int(std::floor(x2)), yEnd = int(std::floor(y2));
    const int dx = std::abs(xEnd - x), dy = -std::abs(yEnd - y);
    const int sx = x < xEnd ? 1 : -1, sy = y < yEnd ? 1 : -1;
    const bool xMajor = dx >= -dy;
    // Without the last pixel, joined lines do not draw their shared point twice, and a line whose
    // ends share a pixel draws nothing.
    const int pixels = std::max(dx, -dy) + (lastPixel ? 1 : 0);

    glDisable(GL_TEXTURE_2D);
    ApplyColor();
    int runX = x, runY = y, runLength = 0;
    // A run going left or up is stored from its far end, so min finds the block's corner: from x =
    // 5, three pixels leftwards cover 3 to 5.
    auto addRun = [&] {
        if (xMajor)
            AddBlock(std::min(runX, runX + sx * (runLength - 1)), runY, runLength, 1);
        else
            AddBlock(runX, std::min(runY, runY + sy * (runLength - 1)), 1, runLength);
    };
    // From (0, 0) to (5, 2), dx = 5, dy = -2 and error starts at 3; the six pixels come out as
    // three runs of two, on rows 0, 1 and 2.
    int error = dx + dy;
    for (int i = 0; i < pixels; ++i) {
        // A step along the minor axis ends the run; the last one is added after the loop.
        if (runLength > 0 && (xMajor ? y != runY : x != runX)) {
            addRun();
            runLength = 0;
        }
        if (runLength == 0) runX = x, runY = y;
        ++runLength;
        const int twice = 2 * error;
        if (twice >= dy) error += dy, x += sx;
        if (twice <= dx) error += dx, y += sy;
    }
    if (runLength > 0) addRun();
    FlushQuads(false);
}

void DrawText(const char* text, float x, float y) {
    if (!text) return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GlyphTextureName());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    ApplyColor();
    constexpr float kGlyphS = float(kFontCharWidth) / kAtlasSize;
    constexpr float kGlyphT = float(kFontCharHeight) / kAtlasSize;
    float penX = x;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // Skipped characters do not move the pen, so a newline neither breaks the line nor leaves
        // a gap.
        if (*p < kFontFirstChar || *p >= kFontFirstChar + kFontCharCount) continue;
        const int c = *p - kFontFirstChar;
        const float s = float(c % kAtlasColumns) * kGlyphS;
        const float t = float(c / kAtlasColumns) * kGlyphT;
        AddQuad(penX, y, penX + kFontCharWidth, y + kFontCharHeight, s, t, s + kGlyphS, t + kGlyphT,
                true);
        penX += kFontCharWidth;
    }
    FlushQuads(true);
    glDisable(GL_TEXTURE_2D);
}

void DrawPixmap(TPixmap* pixmap, float x, float y) {
    // MakeTexture reads four bytes a pixel, so a shorter buffer is refused before it would be read
    // past its end.
    if (!pixmap || pixmap->width <= 0 || pixmap->height <= 0 ||
        pixmap->pixels.size() < size_t(pixmap->width) * size_t(pixmap->height) * 4)
        return;
    glEnable(GL_TEXTURE_2D);
    void* context = CurrentGLContext();
    // The texture is kept in the pixmap, so later changes to its pixels do not show while the name
    // and context still match. The opaque flag is worked out only here as well.
    if (!pixmap->glName || pixmap->glContext != context) {
        // Once per context: a paint only draws.
        pixmap->glName = MakeTexture(pixmap->width, pixmap->height, pixmap->pixels.data(),
                                     GL_NEAREST, GL_CLAMP_TO_EDGE);
        pixmap->glContext = context;
        pixmap->opaque = true;
        for (size_t i = 3; i < pixmap->pixels.size() && pixmap->opaque; i += 4)
            pixmap->opaque = pixmap->pixels[i] == 255;
    } else {
        glBindTexture(GL_TEXTURE_2D, pixmap->glName);
    }
    // Replace shows the picture's own colours, whatever SetColor chose.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Blending an opaque picture changes nothing but costs a software renderer dearly.
    const bool blend = glIsEnabled(GL_BLEND);
    if (pixmap->opaque) glDisable(GL_BLEND);
    AddQuad(x, y, x + float(pixmap->width), y + float(pixmap->height), 0, 0, 1, 1, true);
    FlushQuads(true);
    if (blend) glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}
