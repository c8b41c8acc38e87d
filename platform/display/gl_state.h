#pragma once

// OpenGL with the buffer-object entry points (GL 1.5), and the GL objects that the modules keep
// for the display's context. The display creates them when it opens (mesh geometry: the first
// render that draws the shape) and releases them, with its context current, before it closes; the
// offscreen frame of window_fit.h is made at the flip where the window's size starts to differ.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

struct TTexture;

// Textures: made at creation when a display is open, else when one opens.
void EnsureTextureName(TTexture* texture);
void CreateTextureNames();
void ReleaseTextureNames();

// Mesh geometry in buffer objects, one per shape (and sphere segment count), shared by meshes;
// the renderer makes a shape's the first time it draws one.
void ReleaseMeshGeometry();

// The 2D module's glyph texture for the current context. Preparing also drops a record left by
// a destroyed context whose address the current one reuses.
void Prepare2DResources();
void Release2DResources();
