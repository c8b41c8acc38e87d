#include "resolution_list.h"

#include "graphics_modes.h"
#include "gui.h"
#include "number_text.h"
#include "platform_reset.h"

std::array<std::string, kResolutionKeySlots> resolutionKeys;

namespace {

const bool resetAdded = AddResetStep([] { resolutionKeys.fill(""); });

} // namespace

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
        for (int k = 0; k < n && !listed; ++k)
            listed = resolutionKeys[size_t(k)] == key;
        if (listed) continue;

        combo->InsertItem(combo->ItemCount(),
                          key + " (" + NumberText(mode.depth) + "bit, " + NumberText(mode.hertz) +
                              "Hz)",
                          "", -1, nullptr, 0);
        if (mode.width == desktopWidth && mode.height == desktopHeight) combo->SelectItem(n, 1);
        resolutionKeys[size_t(n)] = key;
        ++n;
    }
}
