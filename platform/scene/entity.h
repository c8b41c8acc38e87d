#pragma once

#include <vector>

struct TTexture;

// Scene-graph entities. Axes: y up, +z away from an unrotated camera, angles in degrees.
// World transform = parent x translation x rotation (yaw about y, pitch about x, roll about z)
// x scale. Positive pitch tilts +z toward -y; positive yaw turns +z toward -x; positive roll
// turns +x toward +y.
// Positions, rotations and scales are singles; matrices are doubles. This module is the math
// and the entities' properties only: it needs no display and calls no GL; the renderer
// (render.cpp) draws them and keeps their geometry.

enum class EntityKind { Pivot, Mesh, Camera };

// EntityFX bits and EntityBlend modes, the integers that those take.
enum : int {
    FX_FULLBRIGHT = 1, // full colour, unlit
    FX_BOTHSIDES = 16, // back faces drawn too
};
enum : int {
    BLEND_ALPHA = 1,    // source x alpha over destination x (1 - alpha)
    BLEND_MULTIPLY = 2, // source x destination
    BLEND_ADD = 3,      // source x alpha added to destination
};
enum class MeshShape { None, Sphere, Cube };

struct TEntity {
    EntityKind kind = EntityKind::Pivot;
    TEntity* parent = nullptr;
    std::vector<TEntity*> children;

    float position[3] = {0, 0, 0}; // relative to the parent
    float rotation[3] = {0, 0, 0}; // pitch, yaw, roll relative to the parent
    float scale[3] = {1, 1, 1};

    // Mesh appearance.
    MeshShape shape = MeshShape::None;
    int segments = 0;
    float color[3] = {1, 1, 1}; // 0..1
    float alpha = 1;
    int blend = BLEND_ALPHA;
    int fx = 0; // FX_* bits
    TTexture* texture = nullptr;

    // Camera.
    float rangeNear = 1, rangeFar = 1000;

    // The matrix of `rotation`, kept while the rotation stays the same: a frame asks for the
    // same few matrices many times, and each costs six sines and cosines afresh.
    float cachedRotation[3] = {0, 0, 0};
    double cachedRotationMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; // column-major 3x3
};

struct TPivot : TEntity {
    static TPivot* CreatePivot(TEntity* parent = nullptr);
};

struct TMesh : TEntity {
    static TMesh* CreateSphere(int segments = 8, TEntity* parent = nullptr);
    static TMesh* CreateCube(TEntity* parent = nullptr);
};

struct TCamera : TEntity {
    static TCamera* CreateCamera(TEntity* parent = nullptr);
};

// Every entity created so far, in creation order; the renderer walks it.
const std::vector<TEntity*>& AllEntities();
// For tests and benches: frees the entity and its children (a scene that is rebuilt).
void FreeEntity(TEntity* entity);

void PositionEntity(TEntity* entity, float x, float y, float z, int global = 0);
void RotateEntity(TEntity* entity, float pitch, float yaw, float roll, int global = 0);
void ScaleEntity(TEntity* entity, float x, float y, float z, int global = 0);
void MoveEntity(TEntity* entity, float x, float y, float z);
void TranslateEntity(TEntity* entity, float x, float y, float z, int global = 0);
void PointEntity(TEntity* entity, TEntity* target, float roll = 0);

float EntityX(TEntity* entity, int global = 0);
float EntityY(TEntity* entity, int global = 0);
float EntityZ(TEntity* entity, int global = 0);
// For tests: the entity's turns, in degrees.
float EntityPitch(TEntity* entity, int global = 0);
float EntityYaw(TEntity* entity, int global = 0);
float EntityRoll(TEntity* entity, int global = 0);
double EntityDistance(TEntity* entity, TEntity* other);

void EntityColor(TEntity* entity, float r, float g, float b);
void EntityAlpha(TEntity* entity, float alpha);
void EntityBlend(TEntity* entity, int mode);
void EntityFX(TEntity* entity, int fx);
void EntityTexture(TEntity* entity, TTexture* texture, int frame = 0, int index = 0);
void CameraRange(TCamera* camera, float nearRange, float farRange);

// Column-major 4x4 world matrix in double precision, as OpenGL lays matrices out.
void EntityWorldMatrix(const TEntity* entity, double out[16]);
