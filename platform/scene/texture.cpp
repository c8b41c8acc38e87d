#include "texture.h"

#include "display_window.h"
#include "graphics_target.h"
#include "opengl.h"
#include "platform_reset.h"
#include "scene_gl.h"
#include "window_fit.h"

#include <algorithm>
#include <vector>

namespace {

// Every texture lives in the display's context; the list lets a display that opens later (or
// again) give each its GL texture. Never destroyed: the engine owns its textures until the
// process has ended.
struct TextureState {
    std::vector<TTexture*> all;
};
TextureState& textures = *new TextureState;

// Their GL names went with the display's context.
void ResetTextures() {
    for (TTexture* texture : textures.all)
        delete texture;
    textures.all.clear();
}
const bool resetAdded = AddResetStep(ResetTextures);

// RGBA rows of `columns` texels.
bool MirrorsLeftRight(const unsigned char* texels, int columns, int rows) {
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns / 2; ++x) {
            const unsigned char* row = texels + size_t(y) * size_t(columns) * 4;
            if (!std::equal(row + x * 4, row + x * 4 + 4, row + (columns - 1 - x) * 4))
                return false;
        }
    return true;
}

bool MirrorsTopBottom(const unsigned char* texels, int columns, int rows) {
    const size_t stride = size_t(columns) * 4;
    for (int y = 0; y < rows / 2; ++y) {
        const unsigned char* top = texels + size_t(y) * stride;
        if (!std::equal(top, top + stride, texels + size_t(rows - 1 - y) * stride)) return false;
    }
    return true;
}

} // namespace

TTexture* TTexture::CreateTexture(int width, int height, int, int) {
    TTexture* texture = new TTexture;
    texture->width = std::max(width, 1);
    texture->height = std::max(height, 1);
    textures.all.push_back(texture);
    if (DisplayOpen()) EnsureTextureName(texture);
    return texture;
}

void EnsureTextureName(TTexture* texture) {
    if (texture->glName) return;
    // Starts black and transparent rather than with whatever the driver leaves in it.
    const std::vector<unsigned char> black(size_t(texture->width) * size_t(texture->height) * 4);
    texture->glName =
        MakeTexture(texture->width, texture->height, black.data(), GL_LINEAR, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void CreateTextureNames() {
    for (TTexture* texture : textures.all)
        EnsureTextureName(texture);
}

void ReleaseTextureNames() {
    for (TTexture* texture : textures.all) {
        if (texture->glName) glDeleteTextures(1, &texture->glName);
        texture->glName = 0;
    }
}

void BackBufferToTex(TTexture* texture, int, int) {
    TGraphics* g = CurrentGraphics();
    if (!texture || !DisplayOpen() || !g) return;
    EnsureTextureName(texture);
    glBindTexture(GL_TEXTURE_2D, texture->glName);
    // OpenGL counts rows from the bottom: read the block once and turn it the right way up, so
    // texel row 0 is the top row. One read, where a copy a row would flush the driver each time.
    const int columns = std::min(texture->width, g->width);
    const int rows = std::min(texture->height, g->height);
    std::vector<unsigned char> block(size_t(columns) * size_t(rows) * 4);
    const size_t stride = size_t(columns) * 4;
    glReadBuffer(FrameReadBuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A frame drawn offscreen may have alpha of its own, where the window's reads as 1.
    const bool alphaIsOne = ExtraFrameAlpha();
    if (alphaIsOne) {
        glPixelTransferf(GL_ALPHA_SCALE, 0);
        glPixelTransferf(GL_ALPHA_BIAS, 1);
    }
    glReadPixels(0, g->height - rows, columns, rows, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
    if (alphaIsOne) {
        glPixelTransferf(GL_ALPHA_SCALE, 1);
        glPixelTransferf(GL_ALPHA_BIAS, 0);
    }
    for (int r = 0; r < rows / 2; ++r) {
        unsigned char* top = block.data() + size_t(r) * stride;
        std::swap_ranges(top, top + stride, block.data() + size_t(rows - 1 - r) * stride);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Texels outside a block smaller than the texture keep what they had, unknown here.
    const bool whole = columns == texture->width && rows == texture->height;
    texture->symmetricU = whole && MirrorsLeftRight(block.data(), columns, rows);
    texture->symmetricV = whole && MirrorsTopBottom(block.data(), columns, rows);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, columns, rows, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}
