/*
 * Hands out the calling thread's current GLX context as void*.
 */
#include "x11_glx.h"

#include <GL/glx.h>

void* CurrentGLXContext() {
    return glXGetCurrentContext();
}
