#include "graphics3d.h"

#include "coincident_faces.h"
#include "display_window.h"
#include "entity.h"
#include "graphics_target.h"
#include "mat4.h"
#include "mesh_geometry.h"
#include "opengl.h"
#include "platform_reset.h"
#include "render_shortcuts.h"
#include "scene_gl.h"
#include "texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Meshes without full-bright get this share of their colour: there are no lights.
constexpr float kAmbient = 0.5f;

struct Geometry {
    int key = 0; // sphere segments; 0 for the cube
    GLuint vertexBuffer = 0, indexBuffer = 0;
    GLsizei indexCount = 0;
    int faceCount = 1;
    std::vector<MirroredFaces> mirrored;
};

// What a camera's view needs for drawing a mesh.
struct View {
    Mat4 matrix; // world to OpenGL's eye space
    double rangeNear = 1, rangeFar = 1000;
    int width = 0, height = 0;
};

// Window pixels x0 <= x < x1, y0 <= y < y1, counted from the bottom left as OpenGL does.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// Where a mesh is drawn, each part with or without the depth test: at most a rectangle and the
// four strips round it.
struct Regions {
    struct Part {
        PixelRect rect;
        bool depthTest = true;
    } parts[5];
    int count = 0;
};

struct Blended {
    double distance2;
    size_t order;
    TEntity* mesh;
    Mat4 world; // found for the sort, kept for the draw
};

struct RenderState {
    std::vector<Geometry> geometries;
    std::vector<Blended> blended; // reused by every frame
    int shortcuts = kAllShortcuts;
    int mergedFacePairs = 0; // in the last RenderWorld
};
RenderState renderer;

// The buffers went with the display's context.
const bool resetAdded = AddResetStep([] { renderer = {}; });

int GeometryKey(const TEntity* mesh) {
    return mesh->shape == MeshShape::Cube ? 0 : mesh->segments;
}

const Geometry* FindGeometry(int key) {
    for (const Geometry& g : renderer.geometries)
        if (g.key == key) return &g;
    return nullptr;
}

const Geometry& Upload(int key) {
    const MeshGeometry mesh = key == 0 ? BuildCube() : BuildSphere(key);
    const std::vector<MeshVertex>& vertices = mesh.vertices;
    const std::vector<uint16_t>& indices = mesh.indices;
    Geometry g;
    g.key = key;
    g.indexCount = GLsizei(indices.size());
    if (key == 0) {
        g.faceCount = kCubeFaces;
        g.mirrored = FindMirroredFaces(mesh);
    }
    glGenBuffers(1, &g.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &g.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    renderer.geometries.push_back(g);
    return renderer.geometries.back();
}

// A shape's buffers are made the first time a mesh of that shape is drawn, and kept until the
// display closes.
const Geometry& GeometryOf(const TEntity* mesh) {
    const int key = GeometryKey(mesh);
    const Geometry* g = FindGeometry(key);
    return g ? *g : Upload(key);
}

// Perspective with a 90 degree horizontal view: x_ndc = x / -z, y_ndc = y * aspect / -z.
void LoadProjection(const TCamera* camera, double aspect) {
    const double n = camera->rangeNear, f = camera->rangeFar;
    double m[16] = {};
    m[0] = 1;
    m[5] = aspect;
    m[10] = -(f + n) / (f - n);
    m[11] = -1;
    m[14] = -2 * f * n / (f - n);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(m);
    glMatrixMode(GL_MODELVIEW);
}

Mat4 WorldOf(const TEntity* entity) {
    Mat4 w;
    EntityWorldMatrix(entity, w.m);
    return w;
}

// The rectangle round the projected corners of a mesh that lies within the unit cube (the
// projection of a box wholly in front of the eye holds the mesh's), a pixel wider each way for
// rounding; the whole picture when a corner is not in front of the near plane.
PixelRect ScreenBounds(const Mat4& eye, const View& view) {
    const PixelRect whole{0, 0, view.width, view.height};
    const double aspect = double(view.width) / double(view.height);
    double x0 = view.width, y0 = view.height, x1 = 0, y1 = 0;
    for (int corner = 0; corner < 8; ++corner) {
        double p[3];
        for (int row = 0; row < 3; ++row) {
            p[row] = eye.at(row, 3);
            for (int k = 0; k < 3; ++k)
                p[row] += eye.at(row, k) * (corner >> k & 1 ? 1 : -1);
        }
        const double w = -p[2];
        if (!(w >= view.rangeNear)) return whole;
        const double x = (p[0] / w + 1) * view.width / 2,
                     y = (aspect * p[1] / w + 1) * view.height / 2;
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    const auto clamp = [](double v, int size) { return int(std::clamp(v, 0.0, double(size))); };
    return {clamp(std::floor(x0) - 1, view.width), clamp(std::floor(y0) - 1, view.height),
            clamp(std::ceil(x1) + 1, view.width), clamp(std::ceil(y1) + 1, view.height)};
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Outside the rectangle where opaque meshes were drawn the depth buffer still holds the clear
// value, the farthest depth, which every fragment passes: blended meshes are drawn there without
// the depth test, which spares reading the depth of each fragment. The rectangle itself, and
// the strips below, above, left and right of it, are drawn each on its own.
Regions BlendedRegions(const PixelRect& opaque, int width, int height) {
    Regions regions;
    const auto add = [&](PixelRect r, bool depthTest) {
        if (!r.Empty()) regions.parts[regions.count++] = {r, depthTest};
    };
    add(opaque, true);
    add({0, 0, width, opaque.Empty() ? height : opaque.y0}, false);
    if (opaque.Empty()) return regions;
    add({0, opaque.y1, width, height}, false);
    add({0, opaque.y0, opaque.x0, opaque.y1}, false);
    add({opaque.x1, opaque.y0, width, opaque.y1}, false);
    return regions;
}

void DrawMesh(const TEntity* mesh, const Mat4& eye, const View& view, const Regions& regions) {
    const Geometry* g = &GeometryOf(mesh);
    glLoadMatrixd(eye.m);

    // Each face's share of the mesh's alpha: a merged pair's kept face takes both.
    int weights[kCubeFaces];
    std::fill(weights, weights + g->faceCount, 1);
    if ((renderer.shortcuts & kMergeCoincidentFaces) && !g->mirrored.empty() &&
        MeshMayMergeFaces(mesh))
        for (const MirroredFaces& pair : g->mirrored)
            if (FacesCoincide(eye, pair.axis, view.rangeNear, view.rangeFar, view.width,
                              view.height) &&
                TexelsAgree(mesh->texture, pair)) {
                weights[pair.kept] = 2;
                weights[pair.dropped] = 0;
                ++renderer.mergedFacePairs;
            }

    if (mesh->fx & FX_BOTHSIDES)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);

    const TTexture* texture = mesh->texture;
    if (texture && texture->glName) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture->glName);
        double m[16];
        TextureMatrix(texture, m);
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixd(m);
        glMatrixMode(GL_MODELVIEW);
    } else {
        glDisable(GL_TEXTURE_2D);
    }

    glBindBuffer(GL_ARRAY_BUFFER, g->vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->indexBuffer);
    glVertexPointer(3, GL_FLOAT, sizeof(MeshVertex), nullptr);
    glTexCoordPointer(2, GL_FLOAT, sizeof(MeshVertex), reinterpret_cast<void*>(3 * sizeof(float)));
    // Runs of faces of the same weight, one draw each, in each region.
    const float light = mesh->fx & FX_FULLBRIGHT ? 1.0f : kAmbient;
    const GLsizei faceIndices = g->indexCount / g->faceCount;
    for (int part = 0; part < regions.count; ++part) {
        const PixelRect& r = regions.parts[part].rect;
        glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        if (regions.parts[part].depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        for (int first = 0; first < g->faceCount;) {
            int end = first + 1;
            while (end < g->faceCount && weights[end] == weights[first])
                ++end;
            if (weights[first] > 0) {
                glColor4f(mesh->color[0] * light, mesh->color[1] * light, mesh->color[2] * light,
                          mesh->alpha * float(weights[first]));
                glDrawElements(
                    GL_TRIANGLES, (end - first) * faceIndices, GL_UNSIGNED_SHORT,
                    reinterpret_cast<void*>(size_t(first * faceIndices) * sizeof(uint16_t)));
            }
            first = end;
        }
    }
}

void SetBlend(int mode) {
    switch (mode) {
    case BLEND_MULTIPLY:
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        break;
    case BLEND_ADD:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    default:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    }
}

void RenderCamera(const TCamera* camera, const TGraphics* g) {
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    LoadProjection(camera, double(g->width) / double(g->height));

    // Our world has +z into the screen; OpenGL's eye looks down -z.
    const Mat4 cameraWorld = WorldOf(camera);
    Mat4 flipZ;
    flipZ.at(2, 2) = -1;
    View view;
    view.matrix = flipZ * InverseAffine(cameraWorld);
    view.rangeNear = camera->rangeNear;
    view.rangeFar = camera->rangeFar;
    view.width = g->width;
    view.height = g->height;

    const std::vector<TEntity*>& entities = AllEntities();
    renderer.blended.clear();
    renderer.blended.reserve(entities.size());
    const PixelRect whole{0, 0, g->width, g->height};
    Regions everywhere;
    everywhere.parts[everywhere.count++] = {whole, true};
    PixelRect opaque; // where opaque meshes may have been drawn
    glDisable(GL_BLEND);
    for (size_t i = 0; i < entities.size(); ++i) {
        TEntity* e = entities[i];
        if (e->kind != EntityKind::Mesh || e->alpha <= 0) continue;
        const Mat4 w = WorldOf(e);
        if (e->alpha < 1 || e->blend == BLEND_MULTIPLY || e->blend == BLEND_ADD) {
            double d2 = 0;
            for (int k = 0; k < 3; ++k) {
                const double d = w.at(k, 3) - cameraWorld.at(k, 3);
                d2 += d * d;
            }
            renderer.blended.push_back({d2, i, e, w});
        } else {
            const Mat4 eye = view.matrix * w;
            opaque = Union(opaque, ScreenBounds(eye, view));
            DrawMesh(e, eye, view, everywhere);
        }
    }

    // Blended meshes farthest first, over the opaque picture, leaving the depth buffer alone.
    std::sort(renderer.blended.begin(), renderer.blended.end(),
              [](const Blended& a, const Blended& b) {
                  return a.distance2 != b.distance2 ? a.distance2 > b.distance2 : a.order < b.order;
              });
    const Regions regions = renderer.shortcuts & kDepthTestWhereOpaque
                                ? BlendedRegions(opaque, g->width, g->height)
                                : everywhere;
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glEnable(GL_SCISSOR_TEST);
    for (const Blended& b : renderer.blended) {
        SetBlend(b.mesh->blend);
        DrawMesh(b.mesh, view.matrix * b.world, view, regions);
    }
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
}

} // namespace

void ReleaseMeshGeometry() {
    for (Geometry& g : renderer.geometries) {
        glDeleteBuffers(1, &g.vertexBuffer);
        glDeleteBuffers(1, &g.indexBuffer);
    }
    renderer.geometries.clear();
}

void SetRenderShortcuts(int shortcuts) {
    renderer.shortcuts = shortcuts;
}

int MergedFacePairs() {
    return renderer.mergedFacePairs;
}

void TGlobal::RenderWorld() {
    TGraphics* g = CurrentGraphics();
    if (!DisplayOpen() || !g || g->width <= 0 || g->height <= 0) return;

    glViewport(0, 0, g->width, g->height);
    renderer.mergedFacePairs = 0;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_LIGHTING);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glMatrixMode(GL_MODELVIEW);

    for (const TEntity* e : AllEntities())
        if (e->kind == EntityKind::Camera) RenderCamera(static_cast<const TCamera*>(e), g);

    // Leave the state that 2D drawing and other GL users start from.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}
