/*
 * Keeps the scene graph: a list of all live entities, each holding a position, rotation and scale
 * relative to its parent, and the matrices worked out from them. Setters mostly write those
 * fields. World transforms are computed when asked for, by multiplying local matrices up the
 * parent chain, and only an entity's own rotation matrix is cached. Calls with the global flag go
 * through the parent's world matrix or its inverse, in doubles, and round to singles when they
 * store. Creation links an entity into the list and its parent's children, and FreeEntity undoes
 * both.
 */
#include "entity.h"

#include "mat4.h"
#include "platform_reset.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Never destroyed: the engine owns its entities until the process has ended.
struct EntityState {
    std::vector<TEntity*> all; // in creation order
};
EntityState& entities = *new EntityState;

void ResetEntities() {
    // Freeing one entity also takes its descendants out of the list, which would invalidate an
    // iterator, so the front is read afresh each time.
    while (!entities.all.empty())
        FreeEntity(entities.all.front());
}
const bool resetAdded = AddResetStep(ResetEntities);

// Right angles come out exact, so that a quarter turn puts a child exactly on an axis.
void SinCosDegrees(double degrees, double& s, double& c) {
    // The quarter count is reduced to 0..3 by its low two bits, which works for negatives too: -90
    // gives -1, then 3, so s = -1 and c = kSin[0] = 0.
    const double quarters = degrees / 90.0;
    // The bound keeps the cast within long long. Infinity equals its own floor but fails the
    // bound, and NaN fails the comparison, so neither reaches the cast.
    if (quarters == std::floor(quarters) && std::abs(quarters) < 1e15) {
        static constexpr double kSin[4] = {0, 1, 0, -1};
        const int quarter = int(static_cast<long long>(quarters) & 3);
        s = kSin[quarter];
        c = kSin[(quarter + 1) % 4];
        return;
    }
    const double radians = degrees * (std::numbers::pi / 180.0);
    s = std::sin(radians);
    c = std::cos(radians);
}

double Degrees(double radians) {
    return radians * (180.0 / std::numbers::pi);
}

// Ry(yaw) * Rx(pitch) * Rz(roll), written out. Positive pitch tilts +z toward -y, positive yaw
// turns +z toward -x, positive roll turns +x toward +y.
Mat4 RotationMatrix(double pitch, double yaw, double roll) {
    double sp, cp, sy, cy, sr, cr;
    SinCosDegrees(pitch, sp, cp);
    SinCosDegrees(yaw, sy, cy);
    SinCosDegrees(roll, sr, cr);
    // Columns of Ry * Rx; roll then mixes the first two.
    const double x[3] = {cy, 0, sy};
    const double y[3] = {-sy * sp, cp, cy * sp};
    const double z[3] = {-sy * cp, -sp, cy * cp};
    Mat4 r;
    for (int row = 0; row < 3; ++row) {
        r.at(row, 0) = cr * x[row] + sr * y[row];
        r.at(row, 1) = cr * y[row] - sr * x[row];
        r.at(row, 2) = z[row];
    }
    return r;
}

// Pitch, yaw and roll (degrees) of a rotation matrix; the columns need not be unit length.
void DecomposeRotation(const Mat4& world, double out[3]) {
    double r[3][3];
    for (int col = 0; col < 3; ++col) {
        // Dividing by the column's length takes a positive scale out before the angles are read. A
        // column flattened to nothing becomes zeros instead of NaN.
        const double length = std::hypot(world.at(0, col), world.at(1, col), world.at(2, col));
        for (int row = 0; row < 3; ++row)
            r[row][col] = length > 0 ? world.at(row, col) / length : 0;
    }
    // This entry is minus the sine of the pitch. Rounding can push it just past 1, where asin
    // would return NaN.
    const double sp = std::clamp(-r[1][2], -1.0, 1.0);
    out[0] = Degrees(std::asin(sp));
    if (std::abs(sp) < 1 - 1e-12) {
        // Both arguments carry the same factor, the cosine of the pitch, which asin's range keeps
        // positive here, so it cancels in atan2.
        out[1] = Degrees(std::atan2(-r[0][2], r[2][2]));
        out[2] = Degrees(std::atan2(r[1][0], r[1][1]));
    } else { // looking straight up or down: yaw and roll turn about the same axis
        // Only the combined turn can be recovered, so all of it goes to yaw: pitch 90, yaw 30,
        // roll 20 comes back as 90, 50, 0.
        out[1] = Degrees(std::atan2(r[2][0], r[0][0]));
        out[2] = 0;
    }
}

// The entity's own rotation, from its cache unless the rotation changed since.
Mat4 RotationOf(const TEntity* entity) {
    TEntity* e = const_cast<TEntity*>(entity); // the cache is not part of the entity's state
    float* key = e->cachedRotation;
    const float* r = e->rotation;
    // Any write to the rotation is noticed here, so setters need not touch the cache. A new
    // entity's zero key already matches its identity matrix.
    if (key[0] != r[0] || key[1] != r[1] || key[2] != r[2]) {
        Mat4 m = RotationMatrix(r[0], r[1], r[2]);
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row)
                e->cachedRotationMatrix[col * 3 + row] = m.at(row, col);
        key[0] = r[0], key[1] = r[1], key[2] = r[2];
    }
    Mat4 m;
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            m.at(row, col) = e->cachedRotationMatrix[col * 3 + row];
    return m;
}

// Translation x rotation x scale.
Mat4 LocalMatrix(const TEntity* e) {
    // Scaling the columns is the same as multiplying by the scale on the right, so the scale acts
    // along the entity's own axes, before the rotation.
    Mat4 m = RotationOf(e);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            m.at(row, col) *= e->scale[col];
        m.at(row, 3) = e->position[row];
    }
    return m;
}

Mat4 WorldMatrix(const TEntity* e) {
    Mat4 local = LocalMatrix(e);
    return e->parent ? WorldMatrix(e->parent) * local : local;
}

Mat4 ParentWorld(const TEntity* e) {
    return e->parent ? WorldMatrix(e->parent) : Mat4{};
}

// The fourth coordinate of the input is taken as 1. The output must not be the input array, as
// each row is written while later rows still read all of it.
void TransformPoint(const Mat4& m, const double in[3], double out[3]) {
    for (int row = 0; row < 3; ++row)
        out[row] =
            m.at(row, 0) * in[0] + m.at(row, 1) * in[1] + m.at(row, 2) * in[2] + m.at(row, 3);
}

// Leaves the translation out, for directions and offsets. Here too the two arrays must differ.
void TransformVector(const Mat4& m, const double in[3], double out[3]) {
    for (int row = 0; row < 3; ++row)
        out[row] = m.at(row, 0) * in[0] + m.at(row, 1) * in[1] + m.at(row, 2) * in[2];
}

// World position, rounded to singles as EntityX and friends report it.
void WorldPosition(const TEntity* e, float out[3]) {
    if (!e->parent) { // the matrix would hold the position unchanged
        out[0] = e->position[0], out[1] = e->position[1], out[2] = e->position[2];
        return;
    }
    Mat4 w = WorldMatrix(e);
    for (int i = 0; i < 3; ++i)
        out[i] = float(w.at(i, 3));
}

// Adds in double and rounds once, on storing.
void AddToPosition(TEntity* e, const double v[3]) {
    for (int i = 0; i < 3; ++i)
        e->position[i] = float(double(e->position[i]) + v[i]);
}

template <typename T> T* Create(EntityKind kind, TEntity* parent) {
    T* e = new T;
    e->kind = kind;
    e->parent = parent;
    if (parent) parent->children.push_back(e);
    entities.all.push_back(e);
    return e;
}

} // namespace

TPivot* TPivot::CreatePivot(TEntity* parent) {
    return Create<TPivot>(EntityKind::Pivot, parent);
}

TMesh* TMesh::CreateSphere(int segments, TEntity* parent) {
    TMesh* mesh = Create<TMesh>(EntityKind::Mesh, parent);
    mesh->shape = MeshShape::Sphere;
    // A request for 2 segments gives 3, and one for 500 gives 100.
    mesh->segments = std::clamp(segments, 3, 100);
    return mesh;
}

TMesh* TMesh::CreateCube(TEntity* parent) {
    TMesh* mesh = Create<TMesh>(EntityKind::Mesh, parent);
    mesh->shape = MeshShape::Cube;
    return mesh;
}

TCamera* TCamera::CreateCamera(TEntity* parent) {
    return Create<TCamera>(EntityKind::Camera, parent);
}

// This is the live list, not a copy: creating or freeing an entity while walking it invalidates
// iterators.
const std::vector<TEntity*>& AllEntities() {
    return entities.all;
}

void FreeEntity(TEntity* entity) {
    if (!entity) return;
    // Each child erases itself from this vector as it is freed, which is what ends the loop.
    while (!entity->children.empty())
        FreeEntity(entity->children.back());
    if (entity->parent) std::erase(entity->parent->children, entity);
    std::erase(entities.all, entity);
    delete entity;
}

void PositionEntity(TEntity* entity, float x, float y, float z, int global) {
    // Without a parent, local and world space are the same, so the flag makes no difference. With
    // a parent at x = 10 scaled by 2, world x = 14 is stored as (14 - 10) / 2 = 2.
    if (global && entity->parent) {
        const double world[3] = {x, y, z};
        double local[3];
        TransformPoint(InverseAffine(WorldMatrix(entity->parent)), world, local);
        for (int i = 0; i < 3; ++i)
            entity->position[i] = float(local[i]);
        return;
    }
    entity->position[0] = x, entity->position[1] = y, entity->position[2] = z;
}

void RotateEntity(TEntity* entity, float pitch, float yaw, float roll, int global) {
    // Under a parent with yaw 30, a world yaw of 90 is stored as 60. The inverse also carries the
    // parent's scale, and a uniform positive one drops out when DecomposeRotation normalises the
    // columns.
    if (global && entity->parent) {
        double angles[3];
        DecomposeRotation(
            InverseAffine(WorldMatrix(entity->parent)) * RotationMatrix(pitch, yaw, roll), angles);
        for (int i = 0; i < 3; ++i)
            entity->rotation[i] = float(angles[i]);
        return;
    }
    entity->rotation[0] = pitch, entity->rotation[1] = yaw, entity->rotation[2] = roll;
}

void ScaleEntity(TEntity* entity, float x, float y, float z, int global) {
    entity->scale[0] = x, entity->scale[1] = y, entity->scale[2] = z;
    if (!global || !entity->parent) return;
    // A world scale divided by the parent's world scale along the same axis.
    Mat4 parent = WorldMatrix(entity->parent);
    // The length of a column of the parent's matrix is its world scale on that axis: a world scale
    // of 6 under a parent scaled by 2 is stored as 3.
    for (int i = 0; i < 3; ++i)
        entity->scale[i] = float(double(entity->scale[i]) /
                                 std::hypot(parent.at(0, i), parent.at(1, i), parent.at(2, i)));
}

// Moves along the entity's own axes, in units of the parent's space, as its own scale is not
// applied. With yaw 90, moving 5 along z takes 5 off position x.
void MoveEntity(TEntity* entity, float x, float y, float z) {
    const float* r = entity->rotation;
    if (r[0] == 0 && r[1] == 0 && r[2] == 0) {
        // Unrotated: plain single adds, so no 0 * inf from another axis can leak in.
        entity->position[0] += x, entity->position[1] += y, entity->position[2] += z;
        return;
    }
    const double local[3] = {x, y, z};
    double v[3];
    TransformVector(RotationOf(entity), local, v);
    AddToPosition(entity, v);
}

void TranslateEntity(TEntity* entity, float x, float y, float z, int global) {
    if (!global || !entity->parent) {
        entity->position[0] += x, entity->position[1] += y, entity->position[2] += z;
        return;
    }
    const double world[3] = {x, y, z};
    double v[3];
    // An offset has no origin, so only the parent's rotation and scale are undone: a world step of
    // 4 under a parent scaled by 2 adds 2.
    TransformVector(InverseAffine(WorldMatrix(entity->parent)), world, v);
    AddToPosition(entity, v);
}

// The target is brought into the parent's space because the stored rotation is relative to the
// parent. A target one below and one ahead gives atan2(1, 1), a pitch of 45. If both stand at the
// same point, pitch and yaw come out 0.
void PointEntity(TEntity* entity, TEntity* target, float roll) {
    float targetWorld[3];
    WorldPosition(target, targetWorld);
    const double world[3] = {targetWorld[0], targetWorld[1], targetWorld[2]};
    double t[3];
    TransformPoint(InverseAffine(ParentWorld(entity)), world, t);
    const double dx = t[0] - entity->position[0];
    const double dy = t[1] - entity->position[1];
    const double dz = t[2] - entity->position[2];
    // +z after yaw y and pitch p is (-cos p sin y, -sin p, cos p cos y).
    entity->rotation[0] = float(Degrees(std::atan2(-dy, std::sqrt(dx * dx + dz * dz))));
    entity->rotation[1] = float(Degrees(std::atan2(-dx, dz)));
    entity->rotation[2] = roll;
}

static float PositionAxis(TEntity* entity, int global, int axis) {
    if (!global) return entity->position[axis];
    float p[3];
    WorldPosition(entity, p);
    return p[axis];
}

float EntityX(TEntity* entity, int global) {
    return PositionAxis(entity, global, 0);
}

float EntityY(TEntity* entity, int global) {
    return PositionAxis(entity, global, 1);
}

float EntityZ(TEntity* entity, int global) {
    return PositionAxis(entity, global, 2);
}

// Angles are rebuilt from the matrix, so pitch lies within -90..90 and may differ from what was
// set: a stored pitch of 120 reads as 60, with yaw and roll turned by 180.
static float WorldAngle(TEntity* entity, int index) {
    double angles[3];
    DecomposeRotation(WorldMatrix(entity), angles);
    return float(angles[index]);
}

float EntityPitch(TEntity* entity, int global) {
    return global ? WorldAngle(entity, 0) : entity->rotation[0];
}

float EntityYaw(TEntity* entity, int global) {
    return global ? WorldAngle(entity, 1) : entity->rotation[1];
}

float EntityRoll(TEntity* entity, int global) {
    return global ? WorldAngle(entity, 2) : entity->rotation[2];
}

double EntityDistance(TEntity* entity, TEntity* other) {
    float a[3], b[3];
    WorldPosition(entity, a);
    WorldPosition(other, b);
    // Widening before the arithmetic keeps the squares of large single coordinates from
    // overflowing.
    const double dx = double(a[0]) - double(b[0]);
    const double dy = double(a[1]) - double(b[1]);
    const double dz = double(a[2]) - double(b[2]);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Maps 0..255 to 0..1 without clamping, so 510 is stored as 2.
void EntityColor(TEntity* entity, float r, float g, float b) {
    entity->color[0] = r / 255, entity->color[1] = g / 255, entity->color[2] = b / 255;
}

void EntityAlpha(TEntity* entity, float alpha) {
    entity->alpha = alpha;
}
void EntityBlend(TEntity* entity, int mode) {
    entity->blend = mode;
}
void EntityFX(TEntity* entity, int fx) {
    entity->fx = fx;
}

// The last two arguments are ignored. The entity only points to the texture, and freeing the
// entity does not free it.
void EntityTexture(TEntity* entity, TTexture* texture, int, int) {
    entity->texture = texture;
}

// The ranges are stored unchecked; FacesCoincide, for one, answers false unless near is above 0
// and far beyond near.
void CameraRange(TCamera* camera, float nearRange, float farRange) {
    camera->rangeNear = nearRange, camera->rangeFar = farRange;
}

void EntityWorldMatrix(const TEntity* entity, double out[16]) {
    Mat4 w = WorldMatrix(entity);
    std::copy(w.m, w.m + 16, out);
}
