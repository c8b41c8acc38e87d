#pragma once

// The GL objects that the 3D engine keeps in the display's context. TGlobal::Graphics3D makes the
// texture names once the display is open; mesh geometry is made by the first render that draws
// the shape. EndGraphics releases both, with the context current, before the display closes.

struct TTexture;

// Textures: made at creation when a display is open, else when one opens.
void EnsureTextureName(TTexture* texture);
void CreateTextureNames();
void ReleaseTextureNames();

// Mesh geometry in buffer objects, one per shape (and sphere segment count), shared by meshes;
// the renderer makes a shape's the first time it draws one.
void ReleaseMeshGeometry();
