#pragma once

// OpenGL with the buffer-object and framebuffer entry points, as the display's, the 2D module's
// and the 3D engine's GL calls use it, and the one way they make a texture.
#define GL_GLEXT_PROTOTYPES 1
#if defined(_WIN32) && !defined(APIENTRY)
// All that Windows' gl.h needs of windows.h, whose macros (DrawText, near, far) would otherwise
// reach every file that draws.
#define APIENTRY __stdcall
#define WINGDIAPI __declspec(dllimport)
#endif
#include <GL/gl.h>
#include <GL/glext.h> // which Windows' gl.h does not include

// A new 8-bit RGBA texture of width x height texels in the current context, filled from rgba
// (texel row t = 0 first, no padding between rows), left bound to GL_TEXTURE_2D.
// filter serves for both minifying and magnifying, wrap for both axes; no mipmaps.
GLuint MakeTexture(int width, int height, const void* rgba, GLint filter, GLint wrap);
