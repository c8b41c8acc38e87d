// The Windows back end's toolkit, monitors and process services on their own, for the Wine
// tests: a dialog laid out as the program's, whose canvas shows a PNG at 60 Hz through its GL,
// and a line on stdout for each event. Ends on the close box, on "Cancel" and on an ending
// request; "Launch" prints the choice.
// Usage: gd_toolkit_probe image.png
#include "os.h"
#include "window_system.h"

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

namespace {

constexpr int kDialogWidth = 512, kDialogHeight = 480;
// 16 ms between ticks gives at most 62.5 a second, close to the 60 Hz wanted.
constexpr int kTickMs = 16;

struct Image {
    int width = 0, height = 0;
    // Four bytes a pixel, top row first, with no padding between rows.
    std::vector<unsigned char> rgba;
};

struct Probe {
    Image logo;
    NativeWidget *window = nullptr, *canvas = nullptr, *combo = nullptr, *fullscreen = nullptr;
    NativeWidget *launch = nullptr, *cancel = nullptr;
    // `painted` turns true once a frame has been shown, `done` ends main's loop, and `repaint` is
    // set by a paint event and cleared just before painting.
    bool painted = false, done = false, repaint = false;
    unsigned paints = 0;
};
// Global because OnEvent receives only an event and its source.
Probe probe;

bool ReadImage(const char* path, Image* image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path)) return false;
    png.format = PNG_FORMAT_RGBA;
    image->width = int(png.width);
    image->height = int(png.height);
    // The size macro depends on the format, so it must come after the line that asks for RGBA.
    image->rgba.resize(PNG_IMAGE_SIZE(png));
    // A stride of 0 means tightly packed rows from the top down, the order Paint relies on.
    return png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr) != 0;
}

void Paint() {
    MakeNativeCanvasCurrent(probe.canvas);
    const int width = NativeWidth(probe.canvas), height = NativeHeight(probe.canvas);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Rows from the top: the image's first row at the canvas's top edge.
    glPixelZoom(1, -1);
    // With no matrices set, positions run from -1 to 1 across the canvas. A logo 400 wide on a
    // canvas of 512 starts at pixel 256 - 200 = 56, so x is -1 + 112 / 512 = -0.78. The logo must
    // not be wider than the dialog: a start left of -1 makes the raster position invalid and GL
    // draws nothing.
    glRasterPos2f(-1 + 2.0f * float(kDialogWidth / 2 - probe.logo.width / 2) / float(width), 1);
    glDrawPixels(probe.logo.width, probe.logo.height, GL_RGBA, GL_UNSIGNED_BYTE,
                 probe.logo.rgba.data());
    // The flag stays true until a frame has really been shown, so a failed first attempt is
    // repeated as a first one.
    const bool shown = ShowNativeCanvas(probe.canvas, !probe.painted);
    if (shown && !probe.painted) {
        probe.painted = true;
        std::printf("shown\n");
        std::fflush(stdout);
    }
    // Counts attempts, including those that were not shown.
    ++probe.paints;
}

void OnEvent(NativeEvent event, void* source) {
    const char* name = static_cast<const char*>(source);
    switch (event) {
    case NativeEvent::kAction:
        std::printf("action %s\n", name);
        if (source == probe.cancel) probe.done = true;
        if (source == probe.launch) {
            std::printf("launch item %d fullscreen %d\n", NativeSelectedItem(probe.combo),
                        NativeChecked(probe.fullscreen) ? 1 : 0);
            probe.done = true;
        }
        break;
    case NativeEvent::kClose:
        std::printf("close\n");
        probe.done = true;
        break;
    case NativeEvent::kPaint:
        // Only noted here: main's loop paints, and several requests arriving before it does so
        // cost one frame.
        probe.repaint = true;
        break;
    case NativeEvent::kTerminate:
        std::printf("terminate\n");
        probe.done = true;
        break;
    }
    std::fflush(stdout);
}

// Draws nothing itself, as Paint runs only from main's loop after a paint event.
void OnTick(void*) {
    RedrawNative(probe.canvas);
}

NativeWidget* Control(NativeWidget* parent, NativeControl kind, const char* text, int x, int y,
                      int w, int h) {
    // The names double as the events' sources.
    return MakeNativeControl(parent, kind, text, x, y, w, h, const_cast<char*>(text));
}

// Needs the logo already read, because its height becomes the canvas's height.
void Build(const std::string& title) {
    const DesktopRect area = PrimaryWorkArea();
    std::printf("work area %d %d %d %d\n", area.x, area.y, area.width, area.height);
    const NativeModes modes = ReadPrimaryModes();
    for (const NativeMode& mode : modes.modes)
        std::printf("mode %dx%d %d %d\n", mode.width, mode.height, mode.depth, mode.hertz);
    std::printf("desktop %dx%d\n", modes.desktopWidth, modes.desktopHeight);
    probe.window = MakeNativeWindow(title, area.width / 2 - kDialogWidth / 2,
                                    area.height / 2 - kDialogHeight / 2, kDialogWidth,
                                    kDialogHeight, const_cast<char*>("window"));
    probe.canvas = Control(probe.window, NativeControl::kCanvas, "canvas", 0, 0, kDialogWidth,
                           probe.logo.height);
    FocusNative(probe.canvas);
    // The panel's corner. Controls in the panel add it to their own offsets as well, so the combo
    // box is given 234, 290.
    const int left = 10, top = 266;
    NativeWidget* panel = Control(probe.window, NativeControl::kGroupBox, "Demo Graphics settings",
                                  left, top, kDialogWidth - 25, kDialogHeight - 256 - 50);
    Control(panel, NativeControl::kLabel, "Graphics Resolution:", left + 96, top + 27, 128, 24);
    probe.combo = Control(panel, NativeControl::kComboBox, "combo", left + 224, top + 24, 172, 32);
    // The index among the items kept, not among the modes: skipped modes must not leave gaps.
    int count = 0;
    for (const NativeMode& mode : modes.modes) {
        if (mode.hertz != 60 || mode.height < 720) continue;
        const std::string text = std::to_string(mode.width) + "x" + std::to_string(mode.height) +
                                 " (" + std::to_string(mode.depth) + "bit, 60Hz)";
        InsertNativeItem(probe.combo, count, text);
        // If the desktop's size is listed at several depths, the last one stays selected.
        if (mode.width == modes.desktopWidth && mode.height == modes.desktopHeight)
            SelectNativeItem(probe.combo, count);
        std::printf("item %s\n", text.c_str());
        ++count;
    }
    Control(panel, NativeControl::kLabel, "Screen Mode:", left + 96, top + 51, 128, 24);
    probe.fullscreen =
        Control(panel, NativeControl::kRadioButton, "Fullscreen", left + 224, top + 48, 96, 24);
    // Its handle is not kept, since the launch line reads the choice from the Fullscreen button
    // alone.
    Control(panel, NativeControl::kRadioButton, "Windowed", left + 320, top + 48, 96, 24);
    SetNativeChecked(probe.fullscreen, true);
    probe.launch =
        Control(panel, NativeControl::kPushButton, "Launch Demo", left + 112, top + 86, 128, 24);
    probe.cancel =
        Control(panel, NativeControl::kPushButton, "Cancel", left + 256, top + 86, 128, 24);
    // Read back from the widgets, so the line reports the sizes they got, not those asked for.
    std::printf("client %dx%d canvas %dx%d\n", NativeWidth(probe.window),
                NativeHeight(probe.window), NativeWidth(probe.canvas), NativeHeight(probe.canvas));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    OpenStandardStreams();
    // The count is tested first, so argv[1] is read only when given. An unreadable image ends the
    // same way as wrong usage.
    if (argc != 2 || !ReadImage(argv[1], &probe.logo)) {
        ShowErrorLine("gd_toolkit_probe: usage: gd_toolkit_probe image.png\n");
        return 2;
    }
    WatchEndingRequests();
    std::printf("folder %s\n", ExecutableFolderPath().c_str());
    // The handler is in place before Build creates the first widget.
    StartNativeToolkit({OnEvent});
    NativeTimer* timer = StartNativeTimer(kTickMs, OnTick, nullptr);
    Build("Gravity Demo by Marvolen [https://example.org/gravity-demo]");
    const unsigned start = MonotonicMilliseconds();
    while (!probe.done) {
        FlushNative();
        // A pending repaint is painted before waiting, and `continue` then tests `done` and
        // flushes again. The loop waits only when no repaint is pending.
        if (probe.repaint) {
            probe.repaint = false;
            Paint();
            continue;
        }
        WaitNative();
    }
    // Whole seconds, rounded down: 2900 ms prints as 2. The unsigned difference stays right even
    // if the counter wraps once.
    const unsigned seconds = (MonotonicMilliseconds() - start) / 1000;
    std::printf("paints %u in %u s\n", probe.paints, seconds);
    // Stopped before the window is freed, because each tick uses the canvas.
    StopNativeTimer(timer);
    FreeNativeWidget(probe.window);
    std::printf("windows shown %d\n", NativeWindowsShown() ? 1 : 0);
    return 0;
}
