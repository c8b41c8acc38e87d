// Start-up as a user sees it: from exec to the dialog's first painted logo, and from letting go
// of "Launch Demo" to the first 3D frame (the star's yellow in the middle of the view). The
// screen is polled as fast as X round trips allow; each figure comes with the length of the
// poll that saw it, the resolution of the figure.
//   tests/xserver/run-with-x.sh --xorg --wm -- build/bench/startup_bench [trials]
#include "program_probe.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

struct Trial {
    double dialogWindow = -1, dialogLogo = -1, viewWindow = -1, viewFrame = -1; // ms
    double logoResolution = 0, frameResolution = 0;                             // ms
    double dialogCpu = 0, viewCpu = 0; // the program's CPU time in each phase, ms
};

bool RunTrial(const std::vector<user::LogoSample>& logo, Trial& t) {
    std::vector<user::WindowId> seen = probe::ClientList(); // windows already there
    const double exec = probe::Now();
    user::Program program = user::Launch({GD_PROGRAM});
    if (program.pid < 0) return false;

    user::WindowId dialog = 0;
    double resolution = 0;
    const double mapped = probe::PollUntil(
        [&] { return (dialog = probe::FindProgramWindow(true, seen)) != 0; }, 20, &resolution);
    if (mapped < 0) return false;
    const double painted =
        probe::PollUntil([&] { return probe::ShowsLogo(dialog, logo); }, 20, &t.logoResolution);
    if (painted < 0) return false;
    t.dialogCpu = probe::ProcessCpuSeconds(program.pid) * 1000;
    t.dialogWindow = (mapped - exec) * 1000;
    t.dialogLogo = (painted - exec) * 1000;
    t.logoResolution *= 1000;

    probe::Sleep(0.3); // as a user would, after looking at it
    const double launched = probe::LaunchWindowed(dialog);
    const double cpuAtLaunch = probe::ProcessCpuSeconds(program.pid) * 1000;
    seen.push_back(dialog);
    user::WindowId view = 0;
    const double viewMapped = probe::PollUntil(
        [&] { return (view = probe::FindProgramWindow(false, seen)) != 0; }, 20, &resolution);
    if (viewMapped < 0) return false;
    const user::Rect size = user::ClientRect(view);
    const double shown = probe::PollUntil(
        [&] { return probe::ShowsStar(view, size.width, size.height); }, 20, &t.frameResolution);
    if (shown < 0) return false;
    t.viewCpu = probe::ProcessCpuSeconds(program.pid) * 1000 - cpuAtLaunch;
    t.viewWindow = (viewMapped - launched) * 1000;
    t.viewFrame = (shown - launched) * 1000;
    t.frameResolution *= 1000;

    kill(program.pid, SIGTERM); // a close request: the program ends itself
    user::WaitExit(program, 10);
    user::WaitFor([&] { return probe::FindProgramWindow(false, seen) == 0; }, 5);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const std::vector<user::LogoSample> logo = user::LogoSamples(user::kLogoPath);
    if (logo.empty()) {
        std::fprintf(stderr, "startup_bench: cannot read the logo\n");
        return 1;
    }
    if (!user::HasWindowManager()) {
        std::fprintf(stderr, "startup_bench: needs a window manager (run-with-x.sh --wm)\n");
        return 1;
    }
    std::printf("start-up, %d trials (ms; in brackets the poll that saw it; cpu: the program's "
                "CPU time in that phase, all threads):\n",
                trials);
    std::vector<double> window, painted, viewWindow, frame, logoRes, frameRes;
    for (int i = 0; i < trials; ++i) {
        Trial t;
        if (!RunTrial(logo, t)) {
            std::fprintf(stderr, "startup_bench: trial %d: the program did not come up\n", i + 1);
            return 1;
        }
        std::printf(
            "  %2d  exec -> dialog window %6.1f  -> logo painted %6.1f [%.2f] (cpu %5.1f)"
            "   Launch Demo -> 3D window %6.1f  -> first 3D frame %6.1f [%.2f] (cpu %5.1f)\n",
            i + 1, t.dialogWindow, t.dialogLogo, t.logoResolution, t.dialogCpu, t.viewWindow,
            t.viewFrame, t.frameResolution, t.viewCpu);
        window.push_back(t.dialogWindow);
        painted.push_back(t.dialogLogo);
        viewWindow.push_back(t.viewWindow);
        frame.push_back(t.viewFrame);
        logoRes.push_back(t.logoResolution);
        frameRes.push_back(t.frameResolution);
    }
    std::printf("median: exec -> dialog window %.1f ms, -> logo painted %.1f ms (poll %.2f ms); "
                "Launch Demo -> 3D window %.1f ms, -> first 3D frame %.1f ms (poll %.2f ms)\n",
                probe::Median(window), probe::Median(painted), probe::Median(logoRes),
                probe::Median(viewWindow), probe::Median(frame), probe::Median(frameRes));
    return 0;
}
