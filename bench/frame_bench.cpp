// Cost of a frame at 1280 x 720 and 1920 x 1080, windowed, on the X server named by DISPLAY, and
// of 1280 x 720 in a 1920 x 1080 window (as XWayland gives a fullscreen view at an emulated mode:
// drawn offscreen at 1280 x 720, scaled at the flip):
// the empty frame (clear and swap), a plain-OpenGL reference that draws the same scene with
// direct GL calls, and the program's own frame (end tests, FrameBody, flip). Unpaced (Flip(0))
// the rows take turns in blocks, so that noise on the machine hits them alike; then paced
// (Flip(1)) for the frame rate, the spread of frame intervals and the CPU share.
//   tests/xserver/run-with-x.sh --xorg -- build/bench/frame_bench [frames] [paced-seconds]
// Each size runs in a child process of its own, since a process opens one display. CPU time is
// the process's (CLOCK_PROCESS_CPUTIME_ID), so it includes llvmpipe's worker threads.
#include "camera.h"
#include "display_window.h"
#include "draw2d.h"
#include "entity.h"
#include "flip.h"
#include "font8x16.h"
#include "graphics3d.h"
#include "graphics_target.h"
#include "gravity.h"
#include "input.h"
#include "readout.h"
#include "run_sequence.h"
#include "scene.h"
#include "startup.h"
#include "window_fit.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <numbers>
#include <vector>

namespace {

double Seconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// ---- the plain-OpenGL reference ----

// Column-major 4 x 4, as OpenGL takes it.
using M4 = std::array<float, 16>;

M4 Identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

M4 operator*(const M4& a, const M4& b) {
    M4 r{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                r[col * 4 + row] += a[k * 4 + row] * b[col * 4 + k];
    return r;
}

M4 Translation(float x, float y, float z) {
    M4 m = Identity();
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}

M4 Scaling(float x, float y, float z) {
    M4 m = Identity();
    m[0] = x, m[5] = y, m[10] = z;
    return m;
}

// The world of the scene has y up and +z into the screen; yaw about y turns +z toward -x,
// pitch about x tilts +z toward -y. The transpose of the pivot's rotation, which is its inverse.
M4 InverseTurn(float pitchDegrees, float yawDegrees) {
    const float p = pitchDegrees * std::numbers::pi_v<float> / 180;
    const float y = yawDegrees * std::numbers::pi_v<float> / 180;
    const float sp = std::sin(p), cp = std::cos(p), sy = std::sin(y), cy = std::cos(y);
    const float columns[3][3] = {{cy, 0, sy}, {-sy * sp, cp, cy * sp}, {-sy * cp, -sp, cy * cp}};
    M4 m = Identity();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m[r * 4 + c] = columns[c][r];
    return m;
}

struct ReferenceScene {
    float star[3] = {0, 0, 0};
    float planet[3] = {-25, 0, 0};
    float pitch = 0, yaw = 0; // of the camera pivot, from the mouse's start point
};

struct Reference {
    GLuint sphereVertices = 0, sphereIndices = 0, plane = 0, grid = 0, glyphs = 0;
    GLsizei sphereIndexCount = 0;
    M4 projection{}, ortho{}, gridTransform{};
    // Eight lines of up to 48 characters, four corners of x, y, s, t each.
    std::array<float, 8 * 48 * 16> textQuads{};
};

void MakeSphere(Reference& r, int segments) {
    std::vector<float> vertices;
    std::vector<GLushort> indices;
    const int rings = segments / 2;
    for (int i = 0; i <= rings; ++i) {
        const double theta = std::numbers::pi * i / rings;
        for (int j = 0; j <= segments; ++j) {
            const double phi = 2 * std::numbers::pi * j / segments - std::numbers::pi / 2;
            vertices.insert(vertices.end(),
                            {float(std::sin(theta) * std::cos(phi)), float(std::cos(theta)),
                             float(std::sin(theta) * std::sin(phi))});
        }
    }
    const int row = segments + 1;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const int a = i * row + j + row, b = a + 1, c = i * row + j + 1, d = i * row + j;
            indices.insert(indices.end(), {GLushort(a), GLushort(b), GLushort(c), GLushort(a),
                                           GLushort(c), GLushort(d)});
        }
    glGenBuffers(1, &r.sphereVertices);
    glBindBuffer(GL_ARRAY_BUFFER, r.sphereVertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &r.sphereIndices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.sphereIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)),
                 indices.data(), GL_STATIC_DRAW);
    r.sphereIndexCount = GLsizei(indices.size());
}

// The flattened cube's top and bottom faces (its sides have no area): x, y, z, u, v.
void MakePlane(Reference& r) {
    const float plane[8 * 5] = {
        -1, 1,  -1, 0, 1, 1, 1,  -1, 1, 1, 1, 1,  1,  1, 0, -1, 1,  1,  0, 0,
        -1, -1, 1,  0, 1, 1, -1, 1,  1, 1, 1, -1, -1, 1, 0, -1, -1, -1, 0, 0,
    };
    glGenBuffers(1, &r.plane);
    glBindBuffer(GL_ARRAY_BUFFER, r.plane);
    glBufferData(GL_ARRAY_BUFFER, sizeof plane, plane, GL_STATIC_DRAW);
}

GLuint MakeTexture(GLenum format, int size, const unsigned char* texels, GLint filter, GLint wrap) {
    GLuint name;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), size, size, 0, format, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// The grid tile: dark grey with a white one-pixel border, opaque.
GLuint MakeGridTexture() {
    static unsigned char texels[64][64][4];
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool border = x == 0 || y == 0 || x == 63 || y == 63;
            const unsigned char v = border ? 255 : 64;
            texels[y][x][0] = texels[y][x][1] = texels[y][x][2] = v;
            texels[y][x][3] = 255;
        }
    return MakeTexture(GL_RGBA, 64, &texels[0][0][0], GL_LINEAR, GL_REPEAT);
}

// The font as alpha in a 128 x 128 atlas, 16 glyphs a row.
GLuint MakeGlyphTexture() {
    static unsigned char texels[128][128];
    for (int c = 0; c < kFontCharCount; ++c)
        for (int y = 0; y < kFontCharHeight; ++y)
            for (int x = 0; x < kFontCharWidth; ++x)
                if (kFont8x16[c][y] & (0x80 >> x))
                    texels[c / 16 * kFontCharHeight + y][c % 16 * kFontCharWidth + x] = 255;
    return MakeTexture(GL_ALPHA, 128, &texels[0][0], GL_NEAREST, GL_CLAMP_TO_EDGE);
}

Reference MakeReference(int width, int height) {
    Reference r;
    MakeSphere(r, 32);
    MakePlane(r);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    r.grid = MakeGridTexture();
    r.glyphs = MakeGlyphTexture();

    // 90 degrees across, near 0.1, far 10000.
    const float n = 0.1f, f = 10000;
    r.projection = M4{};
    r.projection[0] = 1;
    r.projection[5] = float(width) / float(height);
    r.projection[10] = -(f + n) / (f - n);
    r.projection[11] = -1;
    r.projection[14] = -2 * f * n / (f - n);

    r.ortho = Identity();
    r.ortho[0] = 2.0f / float(width);
    r.ortho[5] = -2.0f / float(height);
    r.ortho[12] = -1;
    r.ortho[13] = 1;

    // A tile every 0.02 of a face, shifted by half a tile.
    r.gridTransform = Identity();
    r.gridTransform[0] = r.gridTransform[5] = 50;
    r.gridTransform[12] = r.gridTransform[13] = -0.5f;
    return r;
}

int AddText(Reference& r, int quads, const char* text, float x, float y) {
    for (const char* p = text; *p && quads < int(r.textQuads.size() / 16); ++p) {
        const int c = (unsigned char)*p - kFontFirstChar;
        if (c < 0 || c >= kFontCharCount) continue;
        const float s = float(c % 16) / 16, t = float(c / 16) / 8, ds = 1.0f / 16, dt = 1.0f / 8;
        float* v = &r.textQuads[size_t(quads) * 16];
        const float corners[16] = {x,     y,      s,      t,      x + 8, y,      s + ds, t,
                                   x + 8, y + 16, s + ds, t + dt, x,     y + 16, s,      t + dt};
        std::copy(corners, corners + 16, v);
        x += 8;
        ++quads;
    }
    return quads;
}

void DrawReferenceScene(Reference& r, const ReferenceScene& scene, int width, int height) {
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // OpenGL's eye looks down -z; the scene's camera looks down +z, 40 units behind the star.
    const M4 view = Scaling(1, 1, -1) * Translation(0, 0, 40) *
                    InverseTurn(scene.pitch, scene.yaw) *
                    Translation(-scene.star[0], -scene.star[1], -scene.star[2]);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(r.projection.data());
    glMatrixMode(GL_MODELVIEW);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, r.sphereVertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.sphereIndices);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    const M4 star = view * Translation(scene.star[0], scene.star[1], scene.star[2]);
    glLoadMatrixf(star.data());
    glColor4f(1, 1, 0, 1);
    glDrawElements(GL_TRIANGLES, r.sphereIndexCount, GL_UNSIGNED_SHORT, nullptr);
    const M4 planet = view * Translation(scene.planet[0], scene.planet[1], scene.planet[2]) *
                      Scaling(0.5f, 0.5f, 0.5f);
    glLoadMatrixf(planet.data());
    glColor4f(1, 128.0f / 255, 0, 1);
    glDrawElements(GL_TRIANGLES, r.sphereIndexCount, GL_UNSIGNED_SHORT, nullptr);

    // The grid plane: both faces, textured, added to what lies behind, depth left alone.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, r.grid);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(r.gridTransform.data());
    glMatrixMode(GL_MODELVIEW);
    glBindBuffer(GL_ARRAY_BUFFER, r.plane);
    glVertexPointer(3, GL_FLOAT, 5 * sizeof(float), nullptr);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 5 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glLoadMatrixf((star * Scaling(50, 1e-10f, 50)).data());
    glColor4f(0, 0, 1, 0.25f);
    glDrawArrays(GL_QUADS, 0, 8);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Eight lines of text in one draw from one glyph texture, over the scene, whose blending,
// texturing and arrays it keeps on.
void DrawReferenceText(Reference& r, const double figures[8]) {
    static const char* const kLabels[8] = {
        "Distance..........: ", "Force.............: ", "Force Star........: ",
        "Force Planet......: ", "Move X............: ", "Move Y............: ",
        "Star Mass Factor..: ", "Planet Mass Factor: "};
    int quads = 0;
    for (int line = 0; line < 8; ++line) {
        char text[64];
        if (line < 6)
            std::snprintf(text, sizeof text, "%s%#.17g", kLabels[line], figures[line]);
        else
            std::snprintf(text, sizeof text, "%s%#.9g", kLabels[line], figures[line]);
        quads = AddText(r, quads, text, 0, float(line * 15));
    }
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(r.ortho.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, r.glyphs);
    glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), r.textQuads.data());
    glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), r.textQuads.data() + 2);
    glColor4f(1, 1, 1, 1);
    glDrawArrays(GL_QUADS, 0, quads * 4);

    // Leave the state the engine's frame starts from.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void DrawReference(Reference& r, const ReferenceScene& scene, int width, int height,
                   const double figures[8]) {
    DrawReferenceScene(r, scene, width, height);
    DrawReferenceText(r, figures);
}

// ---- the rows ----

enum Row { kEmpty, kReference, kReal, kRows };
const char* const kRowNames[kRows] = {"empty", "plain GL", "program"};

struct Bench {
    int width = 0, height = 0;
    Scene scene;
    GravityState state;
    Reference reference;
    ReferenceScene referenceScene;
    double figures[8] = {
        25, 1.2684552149994339e-3, 6.379e-34, 2.1232929692990726e-4, 0.0, 0.1153, 1, 1};
    int frame = 0;
};

void DrawRow(Bench& b, Row row) {
    switch (row) {
    case kEmpty:
        glViewport(0, 0, b.width, b.height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case kReference:
        // Figures that change as the program's do, so the text is formatted afresh each frame.
        b.figures[4] = 1e-3 * (b.frame % 1000);
        DrawReference(b.reference, b.referenceScene, b.width, b.height, b.figures);
        break;
    case kReal:
        // The frame loop's pass: the end tests, then the frame body.
        if (CloseRequest() || KeyHit(KEY_ESCAPE)) std::exit(0);
        FrameBody(b.scene, b.state);
        break;
    default:
        break;
    }
    ++b.frame;
}

struct Samples {
    std::vector<double> wall, cpu, thread; // ms per frame; thread: the main thread alone
};

void PrintStats(const char* name, const Samples& s, const Samples& reference) {
    const double wall = Percentile(s.wall, 0.5), cpu = Percentile(s.cpu, 0.5),
                 thread = Percentile(s.thread, 0.5);
    std::printf("  %-9s wall ms: median %6.3f  p95 %6.3f  p99 %6.3f   cpu ms: median %7.3f  p95 "
                "%7.3f  p99 %7.3f   main thread cpu ms: median %6.3f  p99 %6.3f",
                name, wall, Percentile(s.wall, 0.95), Percentile(s.wall, 0.99), cpu,
                Percentile(s.cpu, 0.95), Percentile(s.cpu, 0.99), thread,
                Percentile(s.thread, 0.99));
    if (&s != &reference)
        std::printf("   vs plain GL: wall %.3fx  cpu %.3fx  main thread %.3fx",
                    wall / Percentile(reference.wall, 0.5), cpu / Percentile(reference.cpu, 0.5),
                    thread / Percentile(reference.thread, 0.5));
    std::printf("\n");
}

// Unpaced: rounds of blocks, the row order turning each round; the first frames of a block
// are dropped so one row's leftovers do not count against the next.
void RunUnpaced(Bench& b, int framesPerRow) {
    constexpr int kBlock = 100, kSettle = 3;
    const int rounds = std::max(1, framesPerRow / (kBlock - kSettle));
    Samples samples[kRows];
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < kRows; ++k) {
            const Row row = Row((round + k) % kRows);
            for (int i = 0; i < kBlock; ++i) {
                const double wall0 = Seconds(CLOCK_MONOTONIC);
                const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
                const double thread0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
                DrawRow(b, row);
                Flip(0);
                const double wall1 = Seconds(CLOCK_MONOTONIC);
                const double cpu1 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
                const double thread1 = Seconds(CLOCK_THREAD_CPUTIME_ID);
                if (i < kSettle) continue;
                samples[row].wall.push_back((wall1 - wall0) * 1000);
                samples[row].cpu.push_back((cpu1 - cpu0) * 1000);
                samples[row].thread.push_back((thread1 - thread0) * 1000);
            }
        }
    }
    std::printf("unpaced, Flip(0), %zu frames a row in %d rounds:\n", samples[kEmpty].wall.size(),
                rounds);
    for (int row = 0; row < kRows; ++row)
        PrintStats(kRowNames[row], samples[row], samples[kReference]);
}

// Where the main thread's time goes: each step of both frames timed on its own, in the main
// thread's CPU time (llvmpipe's vertex work and binning run there, its rasterising does not).
void RunBreakdown(Bench& b, int frames) {
    enum { kEndTests, kGravity, kCamera, kRender, kReadout, kFlipReal, kScene, kText, kFlipRef };
    static const char* const kNames[] = {"end tests",   "GravityStep", "CameraStep",
                                         "RenderWorld", "ReadoutStep", "Flip(0)",
                                         "scene",       "text",        "Flip(0)"};
    std::vector<double> steps[std::size(kNames)];
    auto now = [] { return Seconds(CLOCK_THREAD_CPUTIME_ID); };
    auto add = [&](int step, double& t) {
        const double t1 = now();
        steps[step].push_back((t1 - t) * 1e6);
        t = t1;
    };
    for (int i = 0; i < frames; ++i) {
        double t = now();
        if (CloseRequest() || KeyHit(KEY_ESCAPE)) std::exit(0);
        add(kEndTests, t);
        GravityStep(b.scene.star, b.scene.planet, b.state);
        add(kGravity, t);
        CameraStep(b.scene.camera, b.scene.cameraPivot, b.scene.star);
        add(kCamera, t);
        TGlobal::RenderWorld();
        add(kRender, t);
        ReadoutStep(b.state);
        add(kReadout, t);
        Flip(0);
        add(kFlipReal, t);
        DrawReferenceScene(b.reference, b.referenceScene, b.width, b.height);
        add(kScene, t);
        DrawReferenceText(b.reference, b.figures);
        add(kText, t);
        Flip(0);
        add(kFlipRef, t);
    }
    std::printf("main thread cpu by step, median us over %d frames:\n  program:", frames);
    for (int step = kEndTests; step <= kFlipRef; ++step) {
        if (step == kScene) std::printf("\n  plain GL:");
        std::printf("  %s %.1f", kNames[step], Percentile(steps[step], 0.5));
    }
    std::printf("\n");
}

// Paced: blocks of half a second taking turns, the flip's schedule running on across them.
void RunPaced(Bench& b, double secondsPerRow) {
    constexpr double kBlockSeconds = 0.5;
    const int rounds = std::max(1, int(secondsPerRow / kBlockSeconds + 0.5));
    const double period =
        1000.0 / (CurrentGraphics()->refreshHz > 0 ? CurrentGraphics()->refreshHz : 60);
    std::vector<double> intervals[kRows];
    double wallSum[kRows] = {}, cpuSum[kRows] = {}, threadSum[kRows] = {};
    int frames[kRows] = {};
    for (int i = 0; i < 30; ++i) { // settle the schedule
        DrawRow(b, kEmpty);
        Flip(1);
    }
    double last = Seconds(CLOCK_MONOTONIC);
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < kRows; ++k) {
            const Row row = Row((round + k) % kRows);
            const double wall0 = last;
            const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
            const double thread0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
            while (last - wall0 < kBlockSeconds) {
                DrawRow(b, row);
                Flip(1);
                const double now = Seconds(CLOCK_MONOTONIC);
                intervals[row].push_back((now - last) * 1000);
                last = now;
                ++frames[row];
            }
            wallSum[row] += last - wall0;
            cpuSum[row] += Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
            threadSum[row] += Seconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
        }
    }
    std::printf("paced, Flip(1), driver sync %s, %.1f s a row in blocks of %.1f s:\n",
                CurrentGraphics()->vsync ? "yes" : "no", wallSum[kEmpty], kBlockSeconds);
    for (int row = 0; row < kRows; ++row) {
        std::vector<double> deviation;
        for (double interval : intervals[row])
            deviation.push_back(std::abs(interval - period));
        std::printf("  %-9s %6.2f fps  interval ms: median %6.3f  p99 %6.3f   |interval - %.3f|"
                    " ms: median %6.3f  p99 %6.3f  max %6.3f   cpu %5.1f%%  main thread %4.1f%%",
                    kRowNames[row], frames[row] / wallSum[row], Percentile(intervals[row], 0.5),
                    Percentile(intervals[row], 0.99), period, Percentile(deviation, 0.5),
                    Percentile(deviation, 0.99), Percentile(deviation, 1.0),
                    cpuSum[row] / wallSum[row] * 100, threadSum[row] / wallSum[row] * 100);
        if (row != kReference)
            std::printf("   vs plain GL: cpu %.3fx  main thread %.3fx",
                        (cpuSum[row] / wallSum[row]) / (cpuSum[kReference] / wallSum[kReference]),
                        (threadSum[row] / wallSum[row]) /
                            (threadSum[kReference] / wallSum[kReference]));
        std::printf("\n");
    }
}

// Reads the back buffer of the next frame of that row, before it is shown.
std::vector<unsigned char> Picture(Bench& b, Row row) {
    DrawRow(b, row);
    std::vector<unsigned char> pixels(size_t(b.width) * size_t(b.height) * 4);
    glReadBuffer(FrameReadBuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, b.width, b.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    Flip(0);
    return pixels;
}

// Both pictures must show the same scene for the figures to compare like with like. The text
// block (top-left, 120 rows) differs in its figures and is left out.
void ComparePictures(Bench& b) {
    const std::vector<unsigned char> real = Picture(b, kReal);
    for (int i = 0; i < 3; ++i) {
        b.referenceScene.star[i] = i == 0   ? EntityX(b.scene.star, 1)
                                   : i == 1 ? EntityY(b.scene.star, 1)
                                            : EntityZ(b.scene.star, 1);
        b.referenceScene.planet[i] = i == 0   ? EntityX(b.scene.planet, 1)
                                     : i == 1 ? EntityY(b.scene.planet, 1)
                                              : EntityZ(b.scene.planet, 1);
    }
    const std::vector<unsigned char> reference = Picture(b, kReference);
    long differ = 0, lit = 0, total = 0;
    for (int y = 0; y < b.height - 120; ++y) // rows counted from the bottom
        for (int x = 0; x < b.width; ++x) {
            const size_t i = (size_t(y) * size_t(b.width) + size_t(x)) * 4;
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::abs(int(real[i + c]) - int(reference[i + c])));
            differ += d > 8;
            lit += real[i] + real[i + 1] + real[i + 2] > 0;
            ++total;
        }
    std::printf("picture check: %ld of %ld pixels lit in the program's frame; %ld (%.3f%%) differ "
                "from the plain-GL frame by more than 8 of 255\n",
                lit, total, differ, 100.0 * double(differ) / double(total));
    // The timed reference keeps the start positions.
    const ReferenceScene start;
    std::copy(start.star, start.star + 3, b.referenceScene.star);
    std::copy(start.planet, start.planet + 3, b.referenceScene.planet);
}

int RunSize(int width, int height, int windowWidth, int windowHeight, int frames,
            double pacedSeconds) {
    AppTitle("frame_bench");
    if (!TGlobal::Graphics3D(width, height, 32, 2, 60, -1)) {
        std::fprintf(stderr, "frame_bench: %s\n", DisplayError());
        return 1;
    }
    if (windowWidth != width || windowHeight != height) {
        SDL_SetWindowSize(DisplayWindow(), windowWidth, windowHeight);
        for (int w = 0, h = 0; w != windowWidth || h != windowHeight;) {
            PollSystemEvents();
            SDL_GetWindowSize(DisplayWindow(), &w, &h);
        }
        Flip(0); // the display follows the window's size at a flip
        if (!FrameOffscreen()) {
            std::fprintf(stderr, "frame_bench: the frame is not drawn offscreen\n");
            return 1;
        }
    }
    static Bench b; // the reference's text array is large
    b.width = GraphicsWidth();
    b.height = GraphicsHeight();
    // As the program starts: the mouse at its start point, then the scene.
    const MousePoint start = MouseStartPoint(b.width, b.height);
    MoveMouse(start.x, start.y);
    b.scene = BuildScene();
    b.reference = MakeReference(b.width, b.height);
    b.referenceScene.yaw = 180 - 360 * float(start.x) / float(b.width - 1);
    b.referenceScene.pitch = -90 + 180 * float(start.y) / float(b.height - 1);

    std::printf(
        "\n== %d x %d windowed, in a %d x %d window: %s, %s, refresh %d Hz ==\n", b.width, b.height,
        windowWidth, windowHeight, reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
        reinterpret_cast<const char*>(glGetString(GL_VERSION)), CurrentGraphics()->refreshHz);
    ComparePictures(b);
    for (int i = 0; i < 50; ++i) { // warm every path
        DrawRow(b, Row(i % kRows));
        Flip(0);
    }
    if (frames > 0) RunUnpaced(b, frames);
    if (frames > 0) RunBreakdown(b, std::min(frames, 1000));
    if (pacedSeconds > 0) RunPaced(b, pacedSeconds);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 3000;
    const double pacedSeconds = argc > 2 ? std::atof(argv[2]) : 10;
    // The display's size, then its window's.
    const int sizes[3][4] = {
        {1280, 720, 1280, 720}, {1920, 1080, 1920, 1080}, {1280, 720, 1920, 1080}};
    int status = 0;
    for (const auto& size : sizes) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            // Each size in a process of its own, started as the program starts.
            StartPlatform(argv[0], VideoStart::Now);
            _exit(RunSize(size[0], size[1], size[2], size[3], frames, pacedSeconds));
        }
        int childStatus = 1;
        if (child < 0 || waitpid(child, &childStatus, 0) != child || childStatus != 0) status = 1;
    }
    return status;
}
