#pragma once

// 2D drawing over the current graphics target (the 3D display or a dialog canvas) in its
// pixels, origin top-left, y down: clearing, colour, filled rectangles, lines, pixmaps and text
// in the built-in font, each exact to the pixel. Begin2D and End2D bracket it and keep the 3D
// state apart. No fonts beyond the built-in one, no anti-aliasing, no batching across calls.

struct TPixmap;

void Begin2D();
void End2D();
void Cls();
void SetColor(int r, int g, int b);
void DrawRect(float x, float y, float w, float h);
void DrawLine(float x1, float y1, float x2, float y2, int lastPixel = 1);
// Built-in 8x16 font, characters 32 to 127 (others skipped), 8 pixels apart, current colour.
void DrawText(const char* text, float x, float y);
void DrawPixmap(TPixmap* pixmap, float x, float y);

// The glyph texture of the current context: the 3D engine makes the display's as the display
// opens and releases it before it closes; a canvas's is made by its first text. Preparing also
// drops a record left by a destroyed context whose address the current one reuses.
void Prepare2DResources();
void Release2DResources();
