#pragma once

// OpenGL beyond 1.1 on Windows: opengl32.dll exports only 1.1, and the newer entry points come
// from the current context's driver (wglGetProcAddress). The buffer-object and framebuffer
// functions that the GL code calls by name are defined here, each found at its first call,
// when a context is current.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

// Whether the current context's driver has framebuffer objects; looks each entry point up.
bool LoadFramebufferFunctions();
