#pragma once

// The platform's start-up, in its one fixed order, over every group below: call it once, first
// thing in main. Each group's own start is in its folder; this only puts them in order.
void StartPlatform(const char* argv0);
