/* The counters that gl_call_counter.c keeps in the file named by GD_GL_COUNTS: unsigned longs
 * at these indices. */
#pragma once

enum {
    GL_COUNT_SWAP,      /* glXSwapBuffers */
    GL_COUNT_CLEAR,     /* glClear */
    GL_COUNT_TEX_IMAGE, /* glTexImage2D and glTexSubImage2D: uploads */
    GL_COUNT_GEN,       /* glGenTextures and glGenBuffers: GL objects made */
    GL_COUNT_READ,      /* glReadPixels and glCopyTexSubImage2D: reads of the frame buffer */
    GL_COUNT_DRAW,      /* glDrawArrays and glDrawElements */
    GL_COUNTS
};
#define GL_COUNT_BYTES 4096
