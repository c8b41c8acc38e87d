// Stands in for gravity-demo.exe in the Windows packages until the program itself builds for
// Windows: like the program's dialog it finds logo/logo.png beside itself, whatever folder it
// is started from, and shows it at the top left of a window with the program's title, until
// that window is closed. Exits 0 when closed after showing the logo.
#include <SDL.h>
#include <SDL_opengl.h>
#include <png.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int exit_ok = 0;
constexpr int exit_failed = 1;
constexpr const char* title = "Gravity Demo by Marvolen [https://gravity-demo.example.org]";
constexpr int window_width = 512, window_height = 480; // the dialog's size

int Fail(const char* what, const char* why) {
    std::fprintf(stderr, "gravity-demo: %s: %s\n", what, why);
    return exit_failed;
}

// The program works in its own folder, so that its files are found by relative names, which
// need no conversion however the folder is named.
bool EnterExecutableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()))) == path.size()) {
        path.resize(path.size() * 2);
    }
    if (length == 0) return false;
    path.resize(length);
    const auto slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return false;
    path.resize(slash);
    return SetCurrentDirectoryW(path.c_str()) != 0;
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba; // bottom row first, as glDrawPixels takes it
};

bool LoadLogo(Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, "logo/logo.png")) {
        Fail("logo/logo.png", png.message);
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    const int stride = -int(PNG_IMAGE_ROW_STRIDE(png)); // negative: bottom-up
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), stride, nullptr)) {
        Fail("logo/logo.png", png.message);
        return false;
    }
    return true;
}

// The GL 1.1 calls come through SDL, as opengl32.dll is loaded by SDL and not linked.
struct Gl {
    void(APIENTRY* clear)(GLbitfield);
    void(APIENTRY* windowPos)(GLint, GLint); // OpenGL 1.4: window pixels, no matrices
    void(APIENTRY* drawPixels)(GLsizei, GLsizei, GLenum, GLenum, const void*);
};

template <typename F> bool Find(F& function, const char* name) {
    function = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    return function != nullptr;
}

void Draw(SDL_Window* window, const Gl& gl, const Image& logo) {
    gl.clear(GL_COLOR_BUFFER_BIT);
    gl.windowPos(0, window_height - logo.height); // the logo's bottom left: it sits at the top
    gl.drawPixels(logo.width, logo.height, GL_RGBA, GL_UNSIGNED_BYTE, logo.rgba.data());
    SDL_GL_SwapWindow(window);
}

int Run(const Image& logo) {
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          window_width, window_height, SDL_WINDOW_OPENGL);
    if (window == nullptr) return Fail("SDL_CreateWindow", SDL_GetError());
    SDL_GLContext context = SDL_GL_CreateContext(window);
    Gl gl{};
    int status = exit_failed;
    if (context == nullptr) {
        Fail("SDL_GL_CreateContext", SDL_GetError());
    } else if (!Find(gl.clear, "glClear") || !Find(gl.windowPos, "glWindowPos2i") ||
               !Find(gl.drawPixels, "glDrawPixels")) {
        Fail("no OpenGL functions", SDL_GetError());
    } else {
        Draw(window, gl, logo);
        for (SDL_Event event; status != exit_ok && SDL_WaitEvent(&event);) {
            if (event.type == SDL_QUIT) status = exit_ok;
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
                Draw(window, gl, logo);
        }
    }
    if (context != nullptr) SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    return status;
}

} // namespace

int main(int, char**) {
    if (!EnterExecutableFolder()) return Fail("its own folder", "not found");
    Image logo;
    if (!LoadLogo(logo)) return exit_failed;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("SDL_Init", SDL_GetError());
    const int status = Run(logo);
    SDL_Quit();
    return status;
}
