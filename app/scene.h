#pragma once

struct TEntity;
struct TMesh;
struct TPivot;
struct TCamera;
struct TTexture;

// The handles of the scene, created once and kept for the whole run.
struct Scene {
    TMesh* star = nullptr;
    TMesh* planet = nullptr;
    TPivot* cameraPivot = nullptr;
    TCamera* camera = nullptr;
    TMesh* gridPlane = nullptr;
    TTexture* gridTexture = nullptr;
};

// Builds the star, the planet, the camera on its pivot and the textured grid plane. Needs an
// open display: the grid texture is drawn in its back buffer.
Scene BuildScene();

// The grid tile: a dark grey 64x64 square with a white one-pixel border.
TTexture* CreateGridTexture();
