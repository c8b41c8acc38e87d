#include "texture.h"

#include "gl_state.h"
#include "graphics.h"
#include "graphics3d.h"

#include <algorithm>
#include <vector>

namespace {

// Every texture lives in the display's context; the list lets a display that opens later (or
// again) give each its GL texture. Never destroyed: the engine owns its textures until the
// process has ended.
std::vector<TTexture*>& textures = *new std::vector<TTexture*>;

} // namespace

TTexture* TTexture::CreateTexture(int width, int height, int flags, int) {
    TTexture* texture = new TTexture;
    texture->width = std::max(width, 1);
    texture->height = std::max(height, 1);
    texture->flags = flags;
    textures.push_back(texture);
    if (DisplayOpen()) EnsureTextureName(texture);
    return texture;
}

void EnsureTextureName(TTexture* texture) {
    if (texture->glName) return;
    glGenTextures(1, &texture->glName);
    glBindTexture(GL_TEXTURE_2D, texture->glName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Starts black and transparent rather than with whatever the driver leaves in it.
    const std::vector<unsigned char> black(size_t(texture->width) * size_t(texture->height) * 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, black.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void CreateTextureNames() {
    for (TTexture* texture : textures)
        EnsureTextureName(texture);
}

void ReleaseTextureNames() {
    for (TTexture* texture : textures) {
        if (texture->glName) glDeleteTextures(1, &texture->glName);
        texture->glName = 0;
    }
}

void ScaleTexture(TTexture* texture, float u, float v) {
    texture->scaleU = u, texture->scaleV = v;
}

void PositionTexture(TTexture* texture, float u, float v) {
    texture->positionU = u, texture->positionV = v;
}

void TextureMatrix(const TTexture* texture, double out[16]) {
    std::fill(out, out + 16, 0.0);
    out[0] = 1.0 / double(texture->scaleU);
    out[5] = 1.0 / double(texture->scaleV);
    out[10] = out[15] = 1;
    out[12] = -double(texture->positionU);
    out[13] = -double(texture->positionV);
}

void BackBufferToTex(TTexture* texture, int, int) {
    TGraphics* g = CurrentGraphics();
    if (!texture || !DisplayOpen() || !g) return;
    EnsureTextureName(texture);
    glBindTexture(GL_TEXTURE_2D, texture->glName);
    glReadBuffer(GL_BACK);
    // OpenGL counts rows from the bottom; texel row r takes the r-th row from the top, one row
    // at a time, so the picture stays on the GPU.
    const int columns = std::min(texture->width, g->width);
    const int rows = std::min(texture->height, g->height);
    for (int r = 0; r < rows; ++r)
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, r, 0, g->height - 1 - r, columns, 1);
    glBindTexture(GL_TEXTURE_2D, 0);
}
