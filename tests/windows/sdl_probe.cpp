// Uses each of the Windows build's libraries once: reads a PNG's size with libpng (and so zlib),
// lists the primary display's modes that SDL sees, and opens an SDL window with an OpenGL
// context that draws one frame once the window is exposed. Exits 0 when all of it worked.
// Usage: gd_sdl_probe image.png
#include <SDL.h>
#include <SDL_opengl.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>

namespace {

constexpr int exit_ok = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;
constexpr int window_width = 320;
constexpr int window_height = 240;
// The longest wait for the window manager to show the window.
constexpr Uint32 expose_timeout_ms = 10000;

int Fail(const char* what, const char* why) {
    std::fprintf(stderr, "gd_sdl_probe: %s: %s\n", what, why);
    return exit_failed;
}

bool PrintImageSize(const char* path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        Fail(path, image.message);
        return false;
    }
    std::printf("image %s: %ux%u (libpng %s, zlib %s)\n", path, image.width, image.height,
                png_get_libpng_ver(nullptr), zlibVersion());
    png_image_free(&image);
    return true;
}

bool PrintModes() {
    const int count = SDL_GetNumDisplayModes(0);
    if (count < 1) {
        Fail("no display modes", SDL_GetError());
        return false;
    }
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) == 0) {
            std::printf("mode %dx%d %d Hz %s\n", mode.w, mode.h, mode.refresh_rate,
                        SDL_GetPixelFormatName(mode.format));
        }
    }
    return true;
}

bool WaitForExpose(SDL_Window* window) {
    const Uint32 id = SDL_GetWindowID(window);
    const Uint32 deadline = SDL_GetTicks() + expose_timeout_ms;
    while (SDL_GetTicks() < deadline) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_WINDOWEVENT && event.window.windowID == id &&
                event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                return true;
            }
        }
        SDL_Delay(10);
    }
    return false;
}

// The GL calls come through SDL, as opengl32.dll is loaded by SDL and not linked.
bool DrawFrame(SDL_Window* window) {
    using GetStringFunction = const GLubyte*(APIENTRY*)(GLenum);
    using ClearFunction = void(APIENTRY*)(GLbitfield);
    auto get_string = reinterpret_cast<GetStringFunction>(SDL_GL_GetProcAddress("glGetString"));
    auto clear = reinterpret_cast<ClearFunction>(SDL_GL_GetProcAddress("glClear"));
    if (get_string == nullptr || clear == nullptr) {
        Fail("no OpenGL functions", SDL_GetError());
        return false;
    }
    std::printf("OpenGL %s, %s\n", get_string(GL_VERSION), get_string(GL_RENDERER));
    clear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    std::printf("window %dx%d\n", width, height);
    return true;
}

int Probe(const char* image_path) {
    if (!PrintImageSize(image_path)) return exit_failed;
    SDL_version version;
    SDL_GetVersion(&version);
    std::printf("SDL %d.%d.%d, video driver %s\n", version.major, version.minor, version.patch,
                SDL_GetCurrentVideoDriver());
    if (!PrintModes()) return exit_failed;
    SDL_Window* window =
        SDL_CreateWindow("gd_sdl_probe", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         window_width, window_height, SDL_WINDOW_OPENGL);
    if (window == nullptr) return Fail("SDL_CreateWindow", SDL_GetError());
    int status = exit_failed;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        Fail("SDL_GL_CreateContext", SDL_GetError());
    } else if (!WaitForExpose(window)) {
        Fail("the window", "not exposed");
    } else if (DrawFrame(window)) {
        status = exit_ok;
    }
    if (context != nullptr) SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gd_sdl_probe image.png\n");
        return exit_usage;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("SDL_Init", SDL_GetError());
    const int status = Probe(argv[1]);
    SDL_Quit();
    return status;
}
