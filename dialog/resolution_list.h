#pragma once

#include <array>
#include <string>

struct TGadget;

// The fewest lines a listed resolution has.
inline constexpr int kMinResolutionHeight = 720;

// Slot k holds the key ("1280x720") of item k of the resolution list; the rest stay empty.
inline constexpr int kResolutionKeySlots = 999;
extern std::array<std::string, kResolutionKeySlots> resolutionKeys;

// Fills the empty combo box with the display's 60 Hz modes at least 720 lines high, first of
// each size, and selects the desktop's size. When none qualifies, the list stays empty and
// EmptyResolutionListNote goes to standard error as one line.
void FillResolutionList(TGadget* combo);
// Why the list is empty, naming every size the display reports with its rates.
std::string EmptyResolutionListNote();
