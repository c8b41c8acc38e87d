#pragma once

// The engine's textures: colour, linear filter, repeating, drawn coordinate = t / scale -
// position; filled by copying from the back buffer. The engine owns them for the whole run and
// makes their GL names when a display opens. No mipmaps, no frames beyond the first, no files.
struct TTexture {
    unsigned glName = 0; // 0 until a display is open
    int width = 0, height = 0;
    float scaleU = 1, scaleV = 1;
    float positionU = 0, positionV = 0;
    // Whether the texels read the same mirrored left to right (column x as width - 1 - x) and top
    // to bottom; the renderer draws coincident mirrored faces once only where they do.
    bool symmetricU = true, symmetricV = true;

    static TTexture* CreateTexture(int width, int height, int flags = 1, int frames = 1);
};

void ScaleTexture(TTexture* texture, float u, float v);
void PositionTexture(TTexture* texture, float u, float v);
// The texture transform as a column-major OpenGL matrix: drawn = t / scale - position.
void TextureMatrix(const TTexture* texture, double out[16]);
// Copies the back buffer's top-left texture-sized block, top row first as 2D drawing sees it.
void BackBufferToTex(TTexture* texture, int mipmap = 0, int frame = 0);
