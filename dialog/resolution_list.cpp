/*
 * Turns the display's graphics modes into combo box items and keeps a table of size keys beside
 * them, where item and key share one index. The settings dialog later maps a selected index back
 * to a size through that table, so the two must grow in step. When a fill lists nothing, the note
 * for standard error is built from the unfiltered modes.
 */
#include "resolution_list.h"

#include "graphics_modes.h"
#include "gui.h"
#include "number_text.h"
#include "platform_reset.h"
#include "system.h"

#include <algorithm>
#include <cstdio>
#include <vector>

std::array<std::string, kResolutionKeySlots> resolutionKeys;

namespace {

// The bool exists to run the registration during static initialisation; the step itself runs on a
// reset.
const bool resetAdded = AddResetStep([] { resolutionKeys.fill(""); });

// Each size once, in the service's order, with the rates it comes at: "1920x1080 at 50/0 Hz".
std::string ModesFound() {
    struct SizeRates {
        int width, height;
        std::vector<int> rates;
    };
    std::vector<SizeRates> sizes;
    for (int i = 0; i < CountGraphicsModes(); ++i) {
        const TGraphicsMode mode = GetGraphicsMode(i);
        auto size = std::find_if(sizes.begin(), sizes.end(), [&](const SizeRates& s) {
            return s.width == mode.width && s.height == mode.height;
        });
        // insert returns an iterator to the new element, so size stays valid even if the vector
        // reallocates.
        if (size == sizes.end()) size = sizes.insert(sizes.end(), {mode.width, mode.height, {}});
        // Modes that differ only in depth would otherwise repeat a rate.
        if (std::find(size->rates.begin(), size->rates.end(), mode.hertz) == size->rates.end())
            size->rates.push_back(mode.hertz);
    }
    std::string text;
    for (const SizeRates& size : sizes) {
        text += (text.empty() ? "" : ", ") + NumberText(size.width) + "x" + NumberText(size.height);
        for (size_t r = 0; r < size.rates.size(); ++r)
            text += (r == 0 ? " at " : "/") + NumberText(size.rates[r]);
        text += " Hz";
    }
    return text.empty() ? "none" : text;
}

} // namespace

std::string EmptyResolutionListNote() {
    return "no display mode of at least " + NumberText(kMinResolutionHeight) +
           " lines at 60 Hz to list; the display's modes: " + ModesFound();
}

void FillResolutionList(TGadget* combo) {
    int desktopWidth, desktopHeight;
    DesktopSize(desktopWidth, desktopHeight);
    int n = 0;
    int modeCount = CountGraphicsModes();
    // The key table has no slot for a thousandth item: the list ends there.
    for (int i = 0; i < modeCount && n < kResolutionKeySlots; ++i) {
        TGraphicsMode mode = GetGraphicsMode(i);
        if (mode.hertz != 60 || mode.height < kMinResolutionHeight) continue;
        std::string key = NumberText(mode.width) + "x" + NumberText(mode.height);
        bool listed = false;
        // Only the first n keys are compared, so the unused slots play no part. A second 1920x1080
        // mode at 60 Hz with another depth gives the same key and is skipped, without using up a
        // slot.
        for (int k = 0; k < n && !listed; ++k)
            listed = resolutionKeys[size_t(k)] == key;
        if (listed) continue;

        combo->InsertItem(combo->ItemCount(),
                          key + " (" + NumberText(mode.depth) + "bit, " + NumberText(mode.hertz) +
                              "Hz)",
                          "", -1, nullptr, 0);
        // n is the new item's index because the box started empty, so this must come before the
        // increment.
        if (mode.width == desktopWidth && mode.height == desktopHeight) combo->SelectItem(n, 1);
        resolutionKeys[size_t(n)] = key;
        ++n;
    }
    // The dialog's texts stay the same; the terminal says why its list is empty.
    if (n == 0) std::fputs(ErrorLine(EmptyResolutionListNote()).c_str(), stderr);
}
