/* Counts a few OpenGL calls of a program it is preloaded into, for the benches:
 *   GD_GL_COUNTS=/tmp/counts LD_PRELOAD=.../libgl_call_counter.so program
 * The counters live in that file, mapped shared, so a bench reads them while the program runs
 * (see gl_call_counter.h). Calls that a library looks up with dlsym on its own handle (SDL's
 * swap) pass by unseen; the program's own calls and FLTK's go through here. */
#define _GNU_SOURCE
#include "gl_call_counter.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

static volatile unsigned long* counts;

__attribute__((constructor)) static void Open(void) {
    const char* path = getenv("GD_GL_COUNTS");
    if (!path) return;
    int fd = open(path, O_RDWR | O_CREAT, 0644);
    if (fd < 0) return;
    if (ftruncate(fd, GL_COUNT_BYTES) == 0) {
        void* map = mmap(NULL, GL_COUNT_BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) counts = map;
    }
    close(fd);
}

static void Count(int which) {
    if (counts) __atomic_add_fetch(&counts[which], 1, __ATOMIC_RELAXED);
}

/* The next definition of the function after ours, looked up once. */
#define FORWARD(function)                                                                          \
    static __typeof__(&function) real;                                                             \
    if (!real) {                                                                                   \
        void* symbol = dlsym(RTLD_NEXT, #function);                                                \
        memcpy(&real, &symbol, sizeof real);                                                       \
    }

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    FORWARD(glXSwapBuffers);
    Count(GL_COUNT_SWAP);
    real(display, drawable);
}

void glClear(GLbitfield mask) {
    FORWARD(glClear);
    Count(GL_COUNT_CLEAR);
    real(mask);
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const void* pixels) {
    FORWARD(glTexImage2D);
    Count(GL_COUNT_TEX_IMAGE);
    real(target, level, internalFormat, width, height, border, format, type, pixels);
}

void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                     GLenum format, GLenum type, const void* pixels) {
    FORWARD(glTexSubImage2D);
    Count(GL_COUNT_TEX_IMAGE);
    real(target, level, x, y, width, height, format, type, pixels);
}

void glGenTextures(GLsizei n, GLuint* names) {
    FORWARD(glGenTextures);
    Count(GL_COUNT_GEN);
    real(n, names);
}

void glGenBuffers(GLsizei n, GLuint* names) {
    FORWARD(glGenBuffers);
    Count(GL_COUNT_GEN);
    real(n, names);
}

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                  void* pixels) {
    FORWARD(glReadPixels);
    Count(GL_COUNT_READ);
    real(x, y, width, height, format, type, pixels);
}

void glCopyTexSubImage2D(GLenum target, GLint level, GLint xOffset, GLint yOffset, GLint x, GLint y,
                         GLsizei width, GLsizei height) {
    FORWARD(glCopyTexSubImage2D);
    Count(GL_COUNT_READ);
    real(target, level, xOffset, yOffset, x, y, width, height);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    FORWARD(glDrawArrays);
    Count(GL_COUNT_DRAW);
    real(mode, first, count);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    FORWARD(glDrawElements);
    Count(GL_COUNT_DRAW);
    real(mode, count, type, indices);
}
