// Start-up as a user sees it: from exec to the dialog's logo on the screen, against a bare FLTK
// program that opens a window of the same size with an Fl_Gl_Window and draws the logo
// (startup_reference), the two taking turns; and from letting go of "Launch Demo" to the first
// 3D frame (the star's yellow in the middle of the view), with the threads and the memory the 3D
// view then runs with beside the reference's. The screen is polled as fast as X round trips
// allow; each figure comes with the length of the poll that saw it, the resolution of the figure.
//   tests/xserver/run-with-x.sh --xorg --wm -- build/bench/startup_bench [trials] [program]
// The program defaults to the one built beside the bench; another build's may be given to
// compare.
#include "program_probe.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

struct Sample {
    double window = -1, logo = -1; // exec -> the dialog's window managed, -> its logo shown; ms
    double logoResolution = 0;     // ms
    double cpu = 0;                // CPU time until the logo showed, all threads; ms
    int threads = 0;               // the reference's, once its logo shows
    long residentKb = 0;
};

struct ViewSample {
    double window = -1, frame = -1; // "Launch Demo" let go -> the 3D window, -> its first frame
    double frameResolution = 0, cpu = 0;
    int threads = 0; // once the first frame shows
    long residentKb = 0;
};

// Exec until the window of that title shows the logo.
bool StartUntilLogo(const std::vector<std::string>& argv, const std::vector<user::LogoSample>& logo,
                    user::Program& program, std::vector<user::WindowId>& seen,
                    user::WindowId& window, Sample& s) {
    seen = probe::ClientList(); // windows already there
    const double exec = probe::Now();
    program = user::Launch(argv);
    if (program.pid < 0) return false;
    double resolution = 0;
    const double mapped = probe::PollUntil(
        [&] { return (window = probe::FindProgramWindow(true, seen)) != 0; }, 20, &resolution);
    if (mapped < 0) return false;
    const double painted =
        probe::PollUntil([&] { return probe::ShowsLogo(window, logo); }, 20, &s.logoResolution);
    if (painted < 0) return false;
    s.cpu = probe::ProcessCpuSeconds(program.pid) * 1000;
    s.window = (mapped - exec) * 1000;
    s.logo = (painted - exec) * 1000;
    s.logoResolution *= 1000;
    return true;
}

void Stop(user::Program& program, std::vector<user::WindowId>& seen) {
    kill(program.pid, SIGTERM); // a close request: the program ends itself
    user::WaitExit(program, 10);
    user::WaitFor([&] { return probe::FindProgramWindow(false, seen) == 0; }, 5);
}

bool ProgramTrial(const std::string& path, const std::vector<user::LogoSample>& logo, Sample& s,
                  ViewSample& v) {
    user::Program program;
    std::vector<user::WindowId> seen;
    user::WindowId dialog = 0;
    if (!StartUntilLogo({path}, logo, program, seen, dialog, s)) return false;

    probe::Sleep(0.3); // as a user would, after looking at it
    const double launched = probe::LaunchWindowed(dialog);
    const double cpuAtLaunch = probe::ProcessCpuSeconds(program.pid) * 1000;
    seen.push_back(dialog);
    user::WindowId view = 0;
    double resolution = 0;
    const double viewMapped = probe::PollUntil(
        [&] { return (view = probe::FindProgramWindow(false, seen)) != 0; }, 20, &resolution);
    if (viewMapped < 0) return false;
    const user::Rect size = user::ClientRect(view);
    const double shown = probe::PollUntil(
        [&] { return probe::ShowsStar(view, size.width, size.height); }, 20, &v.frameResolution);
    if (shown < 0) return false;
    v.cpu = probe::ProcessCpuSeconds(program.pid) * 1000 - cpuAtLaunch;
    v.window = (viewMapped - launched) * 1000;
    v.frame = (shown - launched) * 1000;
    v.frameResolution *= 1000;
    probe::Sleep(0.5); // a few frames on
    v.threads = probe::ThreadCount(program.pid);
    v.residentKb = probe::ResidentKb(program.pid);
    Stop(program, seen);
    return true;
}

bool ReferenceTrial(const std::vector<user::LogoSample>& logo, Sample& s) {
    user::Program program;
    std::vector<user::WindowId> seen;
    user::WindowId window = 0;
    if (!StartUntilLogo({GD_REFERENCE, user::kLogoPath, user::kTitle}, logo, program, seen, window,
                        s))
        return false;
    probe::Sleep(0.5);
    s.threads = probe::ThreadCount(program.pid);
    s.residentKb = probe::ResidentKb(program.pid);
    Stop(program, seen);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 13;
    const std::string path = argc > 2 ? argv[2] : GD_PROGRAM;
    const std::vector<user::LogoSample> logo = user::LogoSamples(user::kLogoPath);
    if (logo.empty()) {
        std::fprintf(stderr, "startup_bench: cannot read the logo\n");
        return 1;
    }
    if (!user::HasWindowManager()) {
        std::fprintf(stderr, "startup_bench: needs a window manager (run-with-x.sh --wm)\n");
        return 1;
    }
    std::printf("start-up of %s, %d trials taking turns with the bare FLTK reference (ms; in "
                "brackets the poll that saw it; cpu: CPU time in that phase, all threads):\n",
                path.c_str(), trials);
    std::vector<double> window, painted, reference, viewWindow, frame, threads, resident,
        referenceThreads, referenceResident;
    for (int i = 0; i < trials; ++i) {
        Sample p, r;
        ViewSample v;
        // Each goes first every other trial, so that neither always finds the server warmed.
        const bool programFirst = i % 2 == 0;
        bool ok = programFirst ? ProgramTrial(path, logo, p, v) && ReferenceTrial(logo, r)
                               : ReferenceTrial(logo, r) && ProgramTrial(path, logo, p, v);
        if (!ok) {
            std::fprintf(stderr, "startup_bench: trial %d: a window did not come up\n", i + 1);
            return 1;
        }
        std::printf("  %2d  exec -> dialog window %6.1f  -> logo %6.1f [%.2f] (cpu %5.1f)"
                    "  reference logo %6.1f [%.2f] (cpu %5.1f)"
                    "   Launch Demo -> 3D window %6.1f  -> first frame %6.1f [%.2f] (cpu %5.1f)\n",
                    i + 1, p.window, p.logo, p.logoResolution, p.cpu, r.logo, r.logoResolution,
                    r.cpu, v.window, v.frame, v.frameResolution, v.cpu);
        window.push_back(p.window);
        painted.push_back(p.logo);
        reference.push_back(r.logo);
        viewWindow.push_back(v.window);
        frame.push_back(v.frame);
        threads.push_back(v.threads);
        resident.push_back(double(v.residentKb));
        referenceThreads.push_back(r.threads);
        referenceResident.push_back(double(r.residentKb));
    }
    const double logoMedian = probe::Median(painted), referenceMedian = probe::Median(reference);
    std::printf("median: exec -> dialog window %.1f ms, -> logo %.1f ms; reference -> logo %.1f "
                "ms; ratio %.2fx\n",
                probe::Median(window), logoMedian, referenceMedian, logoMedian / referenceMedian);
    std::printf("median: Launch Demo -> 3D window %.1f ms, -> first 3D frame %.1f ms\n",
                probe::Median(viewWindow), probe::Median(frame));
    std::printf("3D view: %.0f threads, %.0f kB resident; reference (one GL window): %.0f "
                "threads, %.0f kB resident\n",
                probe::Median(threads), probe::Median(resident), probe::Median(referenceThreads),
                probe::Median(referenceResident));
    return 0;
}
