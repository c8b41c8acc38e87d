// The resolution list built from display modes that the test chooses.

#include "graphics_modes.h"
#include "gui.h"
#include "platform_reset.h"
#include "resolution_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The modes and desktop size given to the list, and what must come out: the item texts in order
// and the selected index, -1 for no selection.
struct Case {
    const char* name;
    std::vector<TGraphicsMode> modes;
    int desktopWidth, desktopHeight;
    std::vector<std::string> items;
    int selected;
};

// A mode reads width, height, depth in bits, rate in Hz. The rate must be exactly 60: in the first
// case 59 Hz does not count, so the desktop's 1920x1080 is missing and nothing is selected. Order
// matters as well, since the first mode of a size at 60 Hz supplies the depth shown and later ones
// are dropped.
const std::vector<Case> kCases = {
    {"only 60 Hz",
     {{1920, 1080, 32, 59}, {1600, 900, 32, 75}, {1280, 1024, 32, 0}, {1366, 768, 32, 60}},
     1920,
     1080,
     {"1366x768 (32bit, 60Hz)"},
     -1},
    {"720 lines or more, any width",
     {{1280, 720, 32, 60}, {1280, 719, 32, 60}, {640, 720, 32, 60}, {800, 600, 32, 60}},
     1280,
     720,
     {"1280x720 (32bit, 60Hz)", "640x720 (32bit, 60Hz)"},
     0},
    {"first of each size, its depth shown",
     {{1920, 1080, 16, 60}, {1920, 1080, 32, 60}, {1920, 1080, 32, 75}, {1920, 1080, 24, 60}},
     1920,
     1080,
     {"1920x1080 (16bit, 60Hz)"},
     0},
    {"desktop item selected where it stands",
     {{2560, 1440, 32, 60},
      {1920, 1080, 32, 75},
      {1920, 1200, 32, 60},
      {1920, 1080, 32, 60},
      {1024, 768, 32, 60}},
     1920,
     1080,
     {"2560x1440 (32bit, 60Hz)", "1920x1200 (32bit, 60Hz)", "1920x1080 (32bit, 60Hz)",
      "1024x768 (32bit, 60Hz)"},
     2},
    {"desktop size only at another rate",
     {{1920, 1080, 32, 75}, {1280, 720, 32, 60}},
     1920,
     1080,
     {"1280x720 (32bit, 60Hz)"},
     -1},
    {"desktop below 720 lines",
     {{1280, 720, 32, 60}, {1024, 600, 32, 60}},
     1024,
     600,
     {"1280x720 (32bit, 60Hz)"},
     -1},
    {"modes below 16 bits are not reported",
     {{1280, 720, 8, 60}, {1280, 720, 16, 60}},
     1280,
     720,
     {"1280x720 (16bit, 60Hz)"},
     0},
    {"no modes", {}, 1920, 1080, {}, -1},
};

// The caller owns the combo box and ends it with CleanUp.
TGadget* NewCombo() {
    return TGUIDriver::CreateGadget(GADGET_COMBOBOX, "", 0, 0, 172, 32, nullptr, 0);
}

// Holds one combo box per test. The tests that loop over cases replace it in the same order as the
// fixture: clean up the old one, reset the platform, make a new one. TearDown therefore cleans up
// whichever box came last.
class ResolutionList : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPlatform();
        combo = NewCombo();
    }
    void TearDown() override {
        combo->CleanUp();
        ResetPlatform();
    }
    TGadget* combo = nullptr;
};

TEST_F(ResolutionList, Cases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        combo->CleanUp();
        ResetPlatform();
        combo = NewCombo();
        OverrideGraphicsModes(c.modes, c.desktopWidth, c.desktopHeight);

        FillResolutionList(combo);

        // Ends the test on a wrong count, because the loop below uses the same index for the
        // expected items.
        ASSERT_EQ(combo->ItemCount(), int(c.items.size()));
        for (int k = 0; k < combo->ItemCount(); ++k) {
            // For "1366x768 (32bit, 60Hz)" the search finds " (" at 8, which leaves the key
            // "1366x768".
            std::string text = combo->ItemText(k);
            EXPECT_EQ(text, c.items[size_t(k)]);
            // The key is the item's text up to " (".
            EXPECT_EQ(resolutionKeys[size_t(k)], text.substr(0, text.find(" (")));
        }
        // The key table is shared between fills, so the slots past the last item must be empty. A
        // key left from a longer list, such as the four-item case before a one-item one, would
        // show up here.
        for (size_t k = c.items.size(); k < resolutionKeys.size(); ++k)
            ASSERT_EQ(resolutionKeys[k], "") << "slot " << k;
        EXPECT_EQ(combo->SelectedItem(), c.selected);
    }
}

// An empty list says why on standard error, one line naming each size with its rates; a list
// with items says nothing.
TEST_F(ResolutionList, AnEmptyListSaysWhyOnStandardError) {
    // Sizes and rates stand in the order they are first met: 1920x1080 comes at 50 Hz in two
    // depths and then at 25, which reads "50/25". A size too low for the list, 800x600, is still
    // named. In the last case one mode qualifies, so the 0 Hz one goes unmentioned.
    const struct {
        const char* name;
        std::vector<TGraphicsMode> modes;
        std::string line;
    } cases[] = {
        {"all at 0 Hz",
         {{1600, 1200, 32, 0}, {1600, 900, 32, 0}},
         "no display mode of at least 720 lines at 60 Hz to list; the display's modes: "
         "1600x1200 at 0 Hz, 1600x900 at 0 Hz\n"},
        {"sizes once, each rate once",
         {{1920, 1080, 32, 50}, {1920, 1080, 16, 50}, {1920, 1080, 32, 25}, {800, 600, 32, 60}},
         "no display mode of at least 720 lines at 60 Hz to list; the display's modes: "
         "1920x1080 at 50/25 Hz, 800x600 at 60 Hz\n"},
        {"no modes",
         {},
         "no display mode of at least 720 lines at 60 Hz to list; the display's "
         "modes: none\n"},
        {"a listed mode", {{1280, 720, 32, 60}, {1920, 1080, 32, 0}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        combo->CleanUp();
        ResetPlatform();
        combo = NewCombo();
        OverrideGraphicsModes(c.modes, 1920, 1080);

        // Capturing starts right before the fill, so nothing written while the case was set up
        // gets into the comparison.
        testing::internal::CaptureStderr();
        FillResolutionList(combo);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
}

// The key table has 999 slots; further qualifying sizes are left out, and a desktop size among
// them is selected only when it made the list.
TEST_F(ResolutionList, StopsAtNineHundredNinetyNineItems) {
    // Mode i is 1000 + i wide, so no size repeats and every mode qualifies. Index 998 is the last
    // of the 999 slots, width 1998; index 999, width 1999, is the first one left out. Both mode
    // counts lie above 999, so the limit is reached either way.
    const struct {
        const char* what;
        int modeCount, desktopIndex, selected;
    } cases[] = {
        {"the desktop in the last slot", 1024, 998, 998},
        {"the desktop beyond the last slot", 1010, 999, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        combo->CleanUp();
        ResetPlatform();
        combo = NewCombo();
        std::vector<TGraphicsMode> modes;
        for (int i = 0; i < c.modeCount; ++i)
            modes.push_back({1000 + i, 720, 32, 60});
        OverrideGraphicsModes(modes, 1000 + c.desktopIndex, 720);

        FillResolutionList(combo);

        EXPECT_EQ(combo->ItemCount(), 999);
        EXPECT_EQ(resolutionKeys.back(), "1998x720");
        EXPECT_EQ(combo->ItemText(998), "1998x720 (32bit, 60Hz)");
        // For the desktop just past the end the selection must stay at -1, not fall back to the
        // last item.
        EXPECT_EQ(combo->SelectedItem(), c.selected);
    }
}

} // namespace
