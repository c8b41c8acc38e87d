// Waits on the X server for a window whose title starts with the given text, then for that
// window to show every pixel of the logo at its top left that its client area holds, and then
// closes it as its close box would. The Windows packages' tests run it beside the program under
// Wine, so what they check is what a user sees. Exits 0 when the logo showed; 1 when the window or
// the logo did not, saying which. Usage: window_shows_logo TITLE-PREFIX LOGO.png TIMEOUT-SECONDS
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int exit_shown = 0;
constexpr int exit_not_shown = 1;
constexpr int exit_usage = 2;

struct Logo {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool LoadLogo(const char* path, Logo& logo) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    image.format = PNG_FORMAT_RGB;
    logo.width = image.width;
    logo.height = image.height;
    logo.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, logo.rgb.data(), 0, nullptr) != 0;
}

std::string Title(Display* display, Window window) {
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024,
                           False, utf8, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    char* name = nullptr;
    if (title.empty() && XFetchName(display, window, &name) && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

// The first viewable window below root, depth first, whose title starts with prefix.
Window FindWindow(Display* display, Window root, const std::string& prefix) {
    Window parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable) {
            continue;
        }
        if (Title(display, children[i]).rfind(prefix, 0) == 0) {
            found = children[i];
        } else {
            found = FindWindow(display, children[i], prefix);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

// The number of the logo's pixels that the window does not show at its top left. The dialog is
// as wide as the logo outside its frame, so its client area shows all but the frame's share of
// the logo's right edge: at least nine tenths of its width must show.
long Differing(Display* display, Window window, const Logo& logo) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return -1;
    const unsigned shown = std::min(logo.width, unsigned(attributes.width));
    if (shown < logo.width * 9 / 10 || unsigned(attributes.height) < logo.height)
        return long(logo.width) * logo.height;
    XImage* image = XGetImage(display, window, 0, 0, shown, logo.height, AllPlanes, ZPixmap);
    if (image == nullptr) return -1;
    long differing = 0;
    for (unsigned y = 0; y < logo.height; ++y) {
        for (unsigned x = 0; x < shown; ++x) {
            const unsigned long pixel = XGetPixel(image, int(x), int(y));
            const unsigned char* want = &logo.rgb[(y * logo.width + x) * 3];
            differing += ((pixel >> 16) & 0xff) != want[0] || ((pixel >> 8) & 0xff) != want[1] ||
                         (pixel & 0xff) != want[2];
        }
    }
    XDestroyImage(image);
    return differing;
}

void Close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

int Ignore(Display*, XErrorEvent*) {
    return 0;
} // windows come and go while we look

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: window_shows_logo TITLE-PREFIX LOGO.png TIMEOUT-SECONDS\n");
        return exit_usage;
    }
    Logo logo;
    if (!LoadLogo(argv[2], logo)) {
        std::fprintf(stderr, "window_shows_logo: cannot read %s\n", argv[2]);
        return exit_usage;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_shows_logo: no X display\n");
        return exit_usage;
    }
    XSetErrorHandler(Ignore);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(std::atoi(argv[3]));
    Window window = 0;
    long differing = -1;
    while (Clock::now() < deadline) {
        window = FindWindow(display, DefaultRootWindow(display), argv[1]);
        if (window != 0 && (differing = Differing(display, window, logo)) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    int status = exit_not_shown;
    if (window == 0) {
        std::fprintf(stderr, "window_shows_logo: no window titled \"%s...\"\n", argv[1]);
    } else if (differing != 0) {
        std::fprintf(stderr, "window_shows_logo: %ld of the logo's pixels not shown\n", differing);
    } else {
        std::printf("window_shows_logo: \"%s\" shows the logo\n", Title(display, window).c_str());
        status = exit_shown;
    }
    if (window != 0) Close(display, window);
    XCloseDisplay(display);
    return status;
}
