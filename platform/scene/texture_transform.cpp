// A texture's transform: plain numbers that the renderer reads at each draw; no display needed.
#include "texture.h"

#include <algorithm>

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
