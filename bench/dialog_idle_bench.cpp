// The settings dialog at rest, repainting its logo at 60 Hz: the program's CPU use over a
// stretch of seconds (from /proc/PID/stat), beside a plain FLTK GL window that redraws one
// 512 x 256 texture at 60 Hz, taking turns. A preloaded counter (gl_call_counter) tells the
// paints, the texture uploads and, after "Launch Demo", what a 3D frame creates, reads back
// and draws.
//   tests/xserver/run-with-x.sh --xorg --wm -- build/bench/dialog_idle_bench [seconds] [rounds]
// With --reference the program is that plain GL window.
#include "gl_call_counter.h"
#include "program_probe.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>
#include <fcntl.h>
#include <sys/mman.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// ---- the reference: one texture drawn at 60 Hz in an FLTK GL window ----

volatile std::sig_atomic_t stopRequested = 0;

// Keeps a reference to the image, not a copy, so the image must outlive the window; RunReference
// passes a static one.
class TextureWindow : public Fl_Gl_Window {
public:
    TextureWindow(int x, int y, int w, int h, const user::Image& image)
        : Fl_Gl_Window(x, y, w, h), image_(image) {
        mode(FL_RGB | FL_DOUBLE);
    }

    void draw() override {
        // FLTK clears valid() for a new context or a changed size, so the projection is set up
        // again just then. One unit is one pixel, with y running down from the top-left corner.
        if (!valid()) {
            glViewport(0, 0, w(), h());
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(0, w(), h(), 0, -1, 1);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
        }
        // A texture name belongs to the context it was made in, so a new context needs its own
        // upload. While the context stays the same, a redraw uploads nothing, which makes this
        // window a fair yardstick for the dialog's uploads at rest.
        if (context() != textureContext_) { // once per context
            textureContext_ = context();
            glGenTextures(1, &texture_);
            glBindTexture(GL_TEXTURE_2D, texture_);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image_.width, image_.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, image_.rgba.data());
            glEnable(GL_TEXTURE_2D);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        }
        const float w = float(image_.width), h = float(image_.height);
        glBegin(GL_QUADS);
        // The first row of the image has t = 0 and, with y pointing down, lands at the top of the
        // window.
        glTexCoord2f(0, 0), glVertex2f(0, 0);
        glTexCoord2f(1, 0), glVertex2f(w, 0);
        glTexCoord2f(1, 1), glVertex2f(w, h);
        glTexCoord2f(0, 1), glVertex2f(0, h);
        glEnd();
    }

private:
    const user::Image& image_;
    GLContext textureContext_ = nullptr;
    GLuint texture_ = 0;
};

// Runs from FLTK's event loop, so the exit asked for by SIGTERM happens here and not inside the
// signal handler, which just sets a flag. repeat_timeout counts from the moment the last timeout
// was due, so small delays do not add up and slow the 60 Hz.
void Tick(void* window) {
    if (stopRequested) std::exit(0);
    static_cast<TextureWindow*>(window)->redraw();
    Fl::repeat_timeout(1.0 / 60, Tick, window);
}

int RunReference() {
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    static const user::Image logo = user::LoadPng(user::kLogoPath);
    if (logo.width != 512 || logo.height != 256) return 1;
    Fl_Double_Window window(512, 480, "gl reference");
    // Created before window.end(), which makes it a child of the window; it covers the top 256 of
    // the 480 rows.
    TextureWindow canvas(0, 0, 512, 256, logo);
    window.end();
    window.show();
    Fl::add_timeout(1.0 / 60, Tick, &canvas);
    return Fl::run();
}

// ---- the driver ----

struct Counters {
    // Stays null when the file cannot be opened, sized or mapped; main tests this before the first
    // Reset or Read. Volatile because the launched program changes the values from another
    // process.
    volatile unsigned long* counts = nullptr;
    std::string path;

    explicit Counters(const std::string& file) : path(file) {
        // Truncating and then growing the file leaves it all zeros at full size. The size must be
        // set before the mapping is used, since touching a page beyond the end of the file raises
        // SIGBUS.
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ftruncate(fd, GL_COUNT_BYTES) != 0) return;
        void* map = mmap(nullptr, GL_COUNT_BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        // The mapping stays valid after its descriptor is closed.
        close(fd);
        if (map != MAP_FAILED) counts = static_cast<volatile unsigned long*>(map);
    }
    // Called before each launch, so that the counts start from zero for the new program.
    void Reset() {
        for (int i = 0; i < GL_COUNTS; ++i)
            counts[i] = 0;
    }
    std::vector<unsigned long> Read() const {
        return std::vector<unsigned long>(counts, counts + GL_COUNTS);
    }
};

struct Stretch {
    double seconds = 0, cpuSeconds = 0;
    std::vector<unsigned long> counts; // during the stretch
    double Rate(int which) const { return double(counts[size_t(which)]) / seconds; }
    // Share of one CPU: 1.5 CPU seconds in a stretch of 10 s give 15%. Several busy threads can
    // take it above 100.
    double Cpu() const { return cpuSeconds / seconds * 100; }
};

// Takes the difference of two snapshots, so whatever the program did before the stretch drops out:
// 120 swaps before and 720 after a stretch of 10 s make 600, a rate of 60 per second. The real
// elapsed time is stored, because the sleep may run longer than asked.
Stretch Measure(pid_t pid, const Counters& counters, double seconds) {
    const std::vector<unsigned long> before = counters.Read();
    const double cpu0 = probe::ProcessCpuSeconds(pid), t0 = probe::Now();
    probe::Sleep(seconds);
    const double cpu1 = probe::ProcessCpuSeconds(pid), t1 = probe::Now();
    const std::vector<unsigned long> after = counters.Read();
    Stretch s;
    s.seconds = t1 - t0;
    s.cpuSeconds = cpu1 - cpu0;
    for (int i = 0; i < GL_COUNTS; ++i)
        s.counts.push_back(after[size_t(i)] - before[size_t(i)]);
    return s;
}

// LD_PRELOAD has the dynamic linker load the counter ahead of the program's own libraries, and
// GD_GL_COUNTS hands it the path of the file mapped here.
std::vector<std::string> CounterEnvironment(const Counters& counters) {
    return {"LD_PRELOAD=" GD_GL_COUNTER, "GD_GL_COUNTS=" + counters.path};
}

void Stop(user::Program& program) {
    kill(program.pid, SIGTERM);
    user::WaitExit(program, 10);
}

// The dialog until it has painted its logo and settled; then its rest; then, in the last round,
// the 3D view after "Launch Demo".
bool MeasureDialog(Counters& counters, const std::vector<user::LogoSample>& logo, double seconds,
                   bool andView, Stretch& dialogRest, Stretch& viewRest,
                   unsigned long& uploadsBeforeRest) {
    counters.Reset();
    // The windows open before the launch are noted and passed to the search for the program's own
    // window.
    std::vector<user::WindowId> seen = probe::ClientList();
    user::Program program = user::Launch({GD_PROGRAM}, CounterEnvironment(counters));
    user::WindowId dialog = 0;
    if (program.pid < 0 ||
        probe::PollUntil([&] { return (dialog = probe::FindProgramWindow(true, seen)) != 0; }, 20,
                         nullptr) < 0 ||
        probe::PollUntil([&] { return probe::ShowsLogo(dialog, logo); }, 20, nullptr) < 0)
        return false;
    // A second of settling keeps the start-up work out of the stretch that follows.
    probe::Sleep(1);
    // Counted since Reset, so this covers the dialog's start and the settling second.
    uploadsBeforeRest = counters.Read()[GL_COUNT_TEX_IMAGE];
    dialogRest = Measure(program.pid, counters, seconds);
    if (andView) {
        probe::LaunchWindowed(dialog);
        // The dialog joins the known windows before the search for the 3D view begins.
        seen.push_back(dialog);
        user::WindowId view = 0;
        if (probe::PollUntil([&] { return (view = probe::FindProgramWindow(false, seen)) != 0; },
                             20, nullptr) < 0 ||
            probe::PollUntil(
                [&] {
                    const user::Rect r = user::ClientRect(view);
                    return probe::ShowsStar(view, r.width, r.height);
                },
                20, nullptr) < 0)
            return false;
        probe::Sleep(1);
        viewRest = Measure(program.pid, counters, seconds);
    }
    Stop(program);
    return true;
}

// Runs this same executable again as the plain GL window. Instead of looking for a window it waits
// for 30 swaps, about half a second at 60 Hz, which shows that the window paints and the counter
// works.
bool MeasureReference(Counters& counters, double seconds, Stretch& rest) {
    counters.Reset();
    user::Program program =
        user::Launch({"/proc/self/exe", "--reference"}, CounterEnvironment(counters));
    if (program.pid < 0 || !user::WaitFor([&] { return counters.Read()[GL_COUNT_SWAP] >= 30; }, 20))
        return false;
    probe::Sleep(1);
    rest = Measure(program.pid, counters, seconds);
    Stop(program);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--reference") == 0) return RunReference();
    // atof and atoi give 0 for text that is not a number, so the lower bounds turn such input into
    // 1 second and 1 round, and the rates have a stretch to divide by.
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const std::vector<user::LogoSample> logo = user::LogoSamples(user::kLogoPath);
    Counters counters(user::ScratchPath("gl-counts"));
    if (logo.empty() || !counters.counts || !user::HasWindowManager()) {
        std::fprintf(
            stderr, "dialog_idle_bench: needs the logo, a temporary folder and a window manager\n");
        return 1;
    }

    std::printf("at rest, %.0f s a stretch, %d rounds taking turns:\n", seconds, rounds);
    std::vector<double> dialogCpu, referenceCpu;
    // Lives outside the loop because just the last round fills it, and the summary after the loop
    // reads it.
    Stretch view;
    for (int round = 0; round < rounds; ++round) {
        Stretch dialog, reference;
        unsigned long uploads = 0;
        const bool last = round == rounds - 1;
        // The dialog's program is stopped before the reference starts, so the two do not compete
        // for the CPU. If the dialog fails, the reference is not launched.
        if (!MeasureDialog(counters, logo, seconds, last, dialog, view, uploads) ||
            !MeasureReference(counters, seconds, reference)) {
            std::fprintf(stderr, "dialog_idle_bench: a window did not come up\n");
            unlink(counters.path.c_str());
            return 1;
        }
        std::printf(
            "  dialog    cpu %5.2f%%  paints %5.1f/s  uploads: %lu before, %lu while at rest\n",
            dialog.Cpu(), dialog.Rate(GL_COUNT_SWAP), uploads, dialog.counts[GL_COUNT_TEX_IMAGE]);
        std::printf("  plain GL  cpu %5.2f%%  paints %5.1f/s  uploads while at rest: %lu\n",
                    reference.Cpu(), reference.Rate(GL_COUNT_SWAP),
                    reference.counts[GL_COUNT_TEX_IMAGE]);
        dialogCpu.push_back(dialog.Cpu());
        referenceCpu.push_back(reference.Cpu());
    }
    // The median keeps one disturbed round from deciding the result: 4, 5 and 30% give 5%.
    std::printf("median: dialog %.2f%%, plain GL window %.2f%%, ratio %.2fx\n",
                probe::Median(dialogCpu), probe::Median(referenceCpu),
                probe::Median(dialogCpu) / probe::Median(referenceCpu));

    // Clears stand in for frames here: 600 clears and 1800 draws in the stretch print as 3.00
    // draws per frame.
    const double frames = double(view.counts[GL_COUNT_CLEAR]);
    std::printf("3D view after Launch Demo (the program's own screen size, windowed), %.0f s: cpu "
                "%.1f%%, %.2f frames/s; per frame: %.2f draws, %.2f GL objects made, %.2f "
                "uploads, %.2f frame-buffer reads\n",
                view.seconds, view.Cpu(), frames / view.seconds,
                double(view.counts[GL_COUNT_DRAW]) / frames,
                double(view.counts[GL_COUNT_GEN]) / frames,
                double(view.counts[GL_COUNT_TEX_IMAGE]) / frames,
                double(view.counts[GL_COUNT_READ]) / frames);
    unlink(counters.path.c_str());
    return 0;
}
