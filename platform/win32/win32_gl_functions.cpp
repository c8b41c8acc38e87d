/*
 * Defines newer GL functions as ordinary C functions that forward to the driver. One macro list is
 * expanded three times: into a table of pointers, into the forwarding functions and into the check
 * that every entry point exists. The first call of a function or LoadFramebufferFunctions,
 * whichever comes first, fills its pointer, and later calls reuse it. Both need a current context
 * for the lookup, so wglMakeCurrent has to come before them.
 */
#include "win32_gl_functions.h"

#include <windows.h>

namespace {

// The GL 1.5 and framebuffer entry points the program calls: name, result, parameters,
// arguments.
#define GD_GL_FUNCTIONS(X)                                                                         \
    X(glBindBuffer, void, (GLenum target, GLuint buffer), (target, buffer))                        \
    X(glBufferData, void, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),        \
      (target, size, data, usage))                                                                 \
    X(glDeleteBuffers, void, (GLsizei n, const GLuint* buffers), (n, buffers))                     \
    X(glGenBuffers, void, (GLsizei n, GLuint * buffers), (n, buffers))                             \
    X(glBindFramebuffer, void, (GLenum target, GLuint framebuffer), (target, framebuffer))         \
    X(glBindRenderbuffer, void, (GLenum target, GLuint renderbuffer), (target, renderbuffer))      \
    X(glBlitFramebuffer, void,                                                                     \
      (GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1,  \
       GLint dstY1, GLbitfield mask, GLenum filter),                                               \
      (srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter))                      \
    X(glCheckFramebufferStatus, GLenum, (GLenum target), (target))                                 \
    X(glDeleteFramebuffers, void, (GLsizei n, const GLuint* framebuffers), (n, framebuffers))      \
    X(glDeleteRenderbuffers, void, (GLsizei n, const GLuint* renderbuffers), (n, renderbuffers))   \
    X(glFramebufferRenderbuffer, void,                                                             \
      (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer),          \
      (target, attachment, renderbuffertarget, renderbuffer))                                      \
    X(glFramebufferTexture2D, void,                                                                \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),           \
      (target, attachment, textarget, texture, level))                                             \
    X(glGenFramebuffers, void, (GLsizei n, GLuint * framebuffers), (n, framebuffers))              \
    X(glGenRenderbuffers, void, (GLsizei n, GLuint * renderbuffers), (n, renderbuffers))           \
    X(glRenderbufferStorage, void,                                                                 \
      (GLenum target, GLenum internalformat, GLsizei width, GLsizei height),                       \
      (target, internalformat, width, height))

// A driver's entry point; wglGetProcAddress answers 1, 2, 3 or -1 for some that it lacks.
PROC Find(const char* name) {
    const PROC found = wglGetProcAddress(name);
    // Compared as a signed number, so that one range, -1 to 3, covers null and the false answers:
    // 2 becomes nullptr, while a real address lies outside the range.
    const auto value = reinterpret_cast<intptr_t>(found);
    return value >= -1 && value <= 3 ? nullptr : found;
}

struct Functions {
// Each list entry becomes a typed member that starts null, as in void(APIENTRY*
// glBindBuffer)(GLenum target, GLuint buffer) = nullptr. Null means not found yet.
#define GD_GL_POINTER(name, result, parameters, arguments)                                         \
    result(APIENTRY* name) parameters = nullptr;
    GD_GL_FUNCTIONS(GD_GL_POINTER)
#undef GD_GL_POINTER
};
Functions functions;

// Looks the name up only while the slot is null, then answers from the slot. A failed lookup
// leaves it null, so the next call asks the driver again; this matters when the first try came
// before a context was current. The result may be nullptr, and callers have to test it.
template <typename Function> Function Resolve(Function* slot, const char* name) {
    if (!*slot) *slot = reinterpret_cast<Function>(reinterpret_cast<void*>(Find(name)));
    return *slot;
}

} // namespace

// A call without its entry point does nothing, as GL does for a call that raises an error.
#define GD_GL_DEFINE(name, result, parameters, arguments)                                          \
    extern "C" result APIENTRY name parameters {                                                   \
        if (auto function = Resolve(&functions.name, #name)) return function arguments;            \
        return result();                                                                           \
    }
// Where the entry point is lacking, result() gives a zero value: glCheckFramebufferStatus then
// returns 0, which is not GL_FRAMEBUFFER_COMPLETE. For void functions it is simply an empty
// return.
GD_GL_FUNCTIONS(GD_GL_DEFINE)
#undef GD_GL_DEFINE

bool LoadFramebufferFunctions() {
    bool all = true;
// Resolve stands to the left of && so that it runs for every entry, even after one has failed. The
// list also holds the buffer-object functions, so a driver lacking one of those gives false as
// well.
#define GD_GL_CHECK(name, result, parameters, arguments)                                           \
    all = Resolve(&functions.name, #name) != nullptr && all;
    GD_GL_FUNCTIONS(GD_GL_CHECK)
#undef GD_GL_CHECK
    return all;
}
