// Cost of a scaled frame, the program's CPU and the X server's together: 1280 x 720 drawn in a
// 1920 x 1080 window (as a fullscreen view at 1280 x 720 shows on a VNC desktop or XWayland)
// scaled by OpenGL's blit and by the X server, beside the unscaled frame in a 1280 x 720 window.
//   taskset -c 0-3 tests/xserver/run-with-x.sh --xvnc -- build/bench/scaled_frame_bench
//   taskset -c 0-3 tests/xserver/run-with-x.sh --xorg -- tests/xserver/run-with-weston.sh --
//       sh -c 'DISPLAY=$GD_XWAYLAND_DISPLAY build/bench/scaled_frame_bench'
//   arguments: [frames a block] [rounds] [paced seconds a block]
// Each row runs in a process of its own, opened as the program opens its display; the rows take
// turns, a block each a round, so that noise on the machine hits them alike. The server is the
// process serving DISPLAY (Xvnc, Xwayland, Xorg, Xvfb), its CPU read from /proc; beside XWayland,
// weston's is shown too, but not added.
#include "camera.h"
#include "display_window.h"
#include "flip.h"
#include "graphics3d.h"
#include "graphics_target.h"
#include "gravity.h"
#include "input.h"
#include "run_sequence.h"
#include "scene.h"
#include "startup.h"
#include "window_fit.h"

#include <SDL.h>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum Row { kUnscaled, kBlit, kServer, kRows };
const char* const kRowNames[kRows] = {"1280x720 window, unscaled", "1920x1080 window, GL blit",
                                      "1920x1080 window, X server"};

double Seconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<std::string> CommandLine(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/cmdline");
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0'))
        args.push_back(arg);
    return args;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first process whose program is one of names and, when display is not empty, which has
// display among its arguments; 0 when none.
int FindProcess(const std::vector<std::string>& names, const std::string& display) {
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    int found = 0;
    while (dirent* entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::vector<std::string> args = CommandLine(pid);
        if (args.empty() || std::find(names.begin(), names.end(), BaseName(args[0])) == names.end())
            continue;
        if (!display.empty() && std::find(args.begin(), args.end(), display) == args.end())
            continue;
        found = std::atoi(pid.c_str());
        break;
    }
    closedir(proc);
    return found;
}

// utime + stime in seconds; 0 without the process.
double ProcessCpu(int pid) {
    if (pid <= 0) return 0;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const size_t end = line.rfind(')');
    if (end == std::string::npos) return 0;
    std::istringstream fields(line.substr(end + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

struct Processes {
    int server = 0, compositor = 0;
};

struct Figures {
    double programMs = 0, serverMs = 0, compositorMs = 0, wallMs = 0; // unpaced, per frame
    double flipMs = 0;            // the program's CPU in the flip, which scales and shows the frame
    double fps = 0, pacedCpu = 0; // paced: frames a second, program + server CPU share
    int scaling = 0;              // FrameScaling
};

// One block of a row in this process: open, settle, unpaced, then paced.
int RunBlock(Row row, int frames, double pacedSeconds, const Processes& p, int out) {
    AppTitle("scaled_frame_bench");
    ScaleWithOpenGL(row == kBlit);
    if (!TGlobal::Graphics3D(1280, 720, 32, 2, 60, -1)) {
        std::fprintf(stderr, "scaled_frame_bench: %s\n", DisplayError());
        return 1;
    }
    if (row != kUnscaled) {
        SDL_SetWindowSize(DisplayWindow(), 1920, 1080);
        for (int w = 0, h = 0, i = 0; w != 1920 || h != 1080; ++i) {
            if (i > 5000) {
                std::fprintf(stderr, "scaled_frame_bench: the window stays %dx%d\n", w, h);
                return 1;
            }
            PollSystemEvents();
            SDL_GetWindowSize(DisplayWindow(), &w, &h);
            SDL_Delay(1);
        }
        Flip(0);
        if (!FrameOffscreen()) {
            std::fprintf(stderr, "scaled_frame_bench: the frame is not drawn offscreen\n");
            return 1;
        }
    }
    const MousePoint start = MouseStartPoint(1280, 720);
    MoveMouse(start.x, start.y);
    Scene scene = BuildScene();
    GravityState state;
    for (int i = 0; i < 30; ++i) {
        FrameBody(scene, state);
        Flip(0);
    }
    Figures f;
    f.scaling = FrameOffscreen() ? int(WindowFitScaling()) : -1;
    const double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double server0 = ProcessCpu(p.server), compositor0 = ProcessCpu(p.compositor);
    double flipCpu = 0;
    for (int i = 0; i < frames; ++i) {
        if (CloseRequest() || KeyHit(KEY_ESCAPE)) return 1;
        FrameBody(scene, state);
        const double flip0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        Flip(0);
        flipCpu += Seconds(CLOCK_PROCESS_CPUTIME_ID) - flip0;
    }
    f.flipMs = flipCpu * 1000 / frames;
    f.wallMs = (Seconds(CLOCK_MONOTONIC) - wall0) * 1000 / frames;
    f.programMs = (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) * 1000 / frames;
    f.serverMs = (ProcessCpu(p.server) - server0) * 1000 / frames;
    f.compositorMs = (ProcessCpu(p.compositor) - compositor0) * 1000 / frames;
    if (pacedSeconds > 0) {
        for (int i = 0; i < 10; ++i) { // the schedule settles
            FrameBody(scene, state);
            Flip(1);
        }
        const double paced0 = Seconds(CLOCK_MONOTONIC);
        const double pacedCpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID) + ProcessCpu(p.server);
        int shown = 0;
        double now = paced0;
        while (now - paced0 < pacedSeconds) {
            FrameBody(scene, state);
            Flip(1);
            ++shown;
            now = Seconds(CLOCK_MONOTONIC);
        }
        f.fps = shown / (now - paced0);
        f.pacedCpu = (Seconds(CLOCK_PROCESS_CPUTIME_ID) + ProcessCpu(p.server) - pacedCpu0) /
                     (now - paced0) * 100;
    }
    return write(out, &f, sizeof f) == ssize_t(sizeof f) ? 0 : 1;
}

const char* ScalingName(int scaling) {
    if (scaling < 0) return "straight";
    switch (FrameScaling(scaling)) {
    case FrameScaling::kServerShared:
        return "X server, MIT-SHM";
    case FrameScaling::kServerSent:
        return "X server, XPutImage";
    default:
        return "GL blit";
    }
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const double pacedSeconds = argc > 3 ? std::atof(argv[3]) : 3;
    const char* display = std::getenv("DISPLAY");
    std::string name = display ? display : "";
    name = name.substr(0, name.find('.', name.find(':')));
    Processes p;
    p.server = FindProcess({"Xvnc", "Xwayland", "Xorg", "Xvfb"}, name);
    p.compositor = FindProcess({"weston"}, "");
    if (!p.server)
        std::fprintf(stderr, "scaled_frame_bench: no X server found for %s\n", name.c_str());
    std::printf("display %s, server pid %d, compositor pid %d; %d frames a block, %d rounds, "
                "%.1f s paced a block, %ld CPUs online\n",
                name.c_str(), p.server, p.compositor, frames, rounds, pacedSeconds,
                sysconf(_SC_NPROCESSORS_ONLN));
    std::vector<Figures> figures[kRows];
    for (int round = 0; round < rounds; ++round)
        for (int k = 0; k < kRows; ++k) {
            const Row row = Row((round + k) % kRows);
            int pipeEnds[2];
            if (pipe(pipeEnds) != 0) return 1;
            std::fflush(stdout);
            const pid_t child = fork();
            if (child == 0) {
                close(pipeEnds[0]);
                StartPlatform(argv[0], VideoStart::Now);
                _exit(RunBlock(row, frames, pacedSeconds, p, pipeEnds[1]));
            }
            close(pipeEnds[1]);
            Figures f;
            const bool read = ::read(pipeEnds[0], &f, sizeof f) == ssize_t(sizeof f);
            close(pipeEnds[0]);
            int status = 1;
            waitpid(child, &status, 0);
            if (!read || status != 0) {
                std::fprintf(stderr, "scaled_frame_bench: %s failed\n", kRowNames[row]);
                return 1;
            }
            figures[row].push_back(f);
        }

    auto median = [&](Row row, double Figures::*field) {
        std::vector<double> values;
        for (const Figures& f : figures[row])
            values.push_back(f.*field);
        return Median(values);
    };
    const double unscaled =
        median(kUnscaled, &Figures::programMs) + median(kUnscaled, &Figures::serverMs);
    std::printf("medians of %d rounds; CPU ms per frame unpaced (Flip(0)), then paced (Flip(1)):\n",
                rounds);
    for (int r = 0; r < kRows; ++r) {
        const Row row = Row(r);
        const double program = median(row, &Figures::programMs),
                     server = median(row, &Figures::serverMs);
        std::printf(
            "  %-28s [%s]  program %6.2f + server %6.2f = %6.2f ms (%.2fx unscaled)"
            "  flip %5.2f  compositor %5.2f  wall %6.2f ms   paced %6.2f fps, %5.1f%% CPU\n",
            kRowNames[row], ScalingName(figures[row][0].scaling), program, server, program + server,
            (program + server) / unscaled, median(row, &Figures::flipMs),
            median(row, &Figures::compositorMs), median(row, &Figures::wallMs),
            median(row, &Figures::fps), median(row, &Figures::pacedCpu));
    }
    return 0;
}
