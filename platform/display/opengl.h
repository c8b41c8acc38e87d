#pragma once

// OpenGL with the buffer-object and framebuffer entry points, as the display's, the 2D module's
// and the 3D engine's GL calls use it.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
