#pragma once

struct TEntity;
struct TMesh;
struct TPivot;
struct TCamera;
struct TTexture;

// The scene: its handles, created once and kept for the whole run. Built in two parts, so that
// what needs no display can be built without one.
struct Scene {
    TMesh* star = nullptr;
    TMesh* planet = nullptr;
    TPivot* cameraPivot = nullptr;
    TCamera* camera = nullptr;
    TMesh* gridPlane = nullptr;
    TTexture* gridTexture = nullptr;
};

// The star, the planet and the camera on its pivot: entity math only, no display needed.
Scene BuildBodies();

// The textured grid plane through the star. Needs an open display: the grid texture is drawn
// in its back buffer.
void BuildGridPlane(Scene& scene);

// The whole scene in the program's order: the bodies, then the grid plane.
Scene BuildScene();

// The grid tile: a dark grey 64x64 square with a white one-pixel border.
TTexture* CreateGridTexture();
