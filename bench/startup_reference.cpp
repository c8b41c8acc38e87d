// The bare FLTK program that startup_bench holds the program's start against: a window of the
// dialog's size with an Fl_Gl_Window over its top that draws the logo, and nothing else. It links
// FLTK, OpenGL and libpng only, so its start-up is what those cost.
//   startup_reference logo.png title
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>
#include <png.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kWindowWidth = 512, kWindowHeight = 480;

struct Logo {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

Logo LoadLogo(const char* path) {
    Logo logo;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return logo;
    image.format = PNG_FORMAT_RGBA;
    logo.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, logo.rgba.data(), 0, nullptr)) return {};
    logo.width = int(image.width);
    logo.height = int(image.height);
    return logo;
}

class LogoCanvas : public Fl_Gl_Window {
public:
    LogoCanvas(const Logo& logo) : Fl_Gl_Window(0, 0, kWindowWidth, logo.height), logo_(logo) {
        mode(FL_RGB | FL_DOUBLE);
    }

    void draw() override {
        if (!valid()) {
            glViewport(0, 0, w(), h());
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(0, w(), h(), 0, -1, 1);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
        }
        if (!texture_) {
            glGenTextures(1, &texture_);
            glBindTexture(GL_TEXTURE_2D, texture_);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, logo_.width, logo_.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, logo_.rgba.data());
            glEnable(GL_TEXTURE_2D);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        }
        // Centred across the window, touching its top, as the dialog places its logo.
        const float left = float(kWindowWidth / 2 - logo_.width / 2);
        const float right = left + float(logo_.width), bottom = float(logo_.height);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0), glVertex2f(left, 0);
        glTexCoord2f(1, 0), glVertex2f(right, 0);
        glTexCoord2f(1, 1), glVertex2f(right, bottom);
        glTexCoord2f(0, 1), glVertex2f(left, bottom);
        glEnd();
    }

private:
    const Logo& logo_;
    GLuint texture_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_reference logo.png title\n");
        return 2;
    }
    static const Logo logo = LoadLogo(argv[1]);
    if (logo.width <= 0) {
        std::fprintf(stderr, "startup_reference: cannot read %s\n", argv[1]);
        return 1;
    }
    Fl_Double_Window window(kWindowWidth, kWindowHeight, argv[2]);
    LogoCanvas canvas(logo);
    window.end();
    window.show();
    return Fl::run();
}
