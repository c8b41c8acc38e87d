#pragma once

struct TPixmap;

// 2D drawing over the current graphics target in pixels, origin top-left, y down.
void Begin2D();
void End2D();
void Cls();
void SetColor(int r, int g, int b);
void DrawRect(float x, float y, float w, float h);
void DrawLine(float x1, float y1, float x2, float y2, int lastPixel = 1);
// Built-in 8x16 font, characters 32 to 127 (others skipped), 8 pixels apart, current colour.
void DrawText(const char* text, float x, float y);
void DrawPixmap(TPixmap* pixmap, float x, float y);
