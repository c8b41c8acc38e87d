// The rules of the shared record of mode switches, on one fake CRTC: instances switching and
// ending in turn, other clients setting that CRTC or another one meanwhile, and records that
// other clients wrote.
#include "mode_switch_record.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr long kCrtc = 63, kDesktop = 1920;

// One CRTC as the server keeps it: the mode it shows and the screen's configuration timestamp,
// which every set of any CRTC moves on.
struct FakeScreen {
    long mode = kDesktop, stamp = 1000;
    ModeSwitches record;

    void Set(long to) {
        mode = to;
        ++stamp;
    }
    // An instance with this token switches to mode, as SwitchPrimaryMode does.
    void Begin(long token, long to) {
        const CrtcShown shown = {mode, stamp};
        ModeSwitch s;
        s.token = token;
        s.window = 0x400000 + token;
        s.crtc = kCrtc;
        s.mode = to;
        s.before = mode;
        s.screenWidth = 3200;
        s.screenHeight = 1080;
        if (mode != to) Set(to);
        s.stamp = stamp;
        ASSERT_TRUE(AddModeSwitch(&record, s, shown));
    }
    // The instance's switch ends, by its own undo or as a dead one's by another instance.
    void End(long token) {
        const int i = FindModeSwitch(record, token);
        ASSERT_GE(i, 0) << "no switch " << token;
        const ModeSwitch ended = record.at[i];
        const long back = EndModeSwitch(&record, i, mode);
        if (back == 0) return;
        Set(back);
        NoteModeGivenBack(&record, ended, true, stamp);
    }
};

// Steps: "A+1280" instance A switches to 1280; "A-" A's switch ends; "x1280" another client
// sets the CRTC to 1280 (whatever it showed), "X1280" the same seen by the running instances;
// "O" another client sets another CRTC, and the running instances see that theirs was not; "o"
// the same unseen (the instances were stopped).
void RunSteps(FakeScreen* screen, const std::string& steps) {
    std::istringstream in(steps);
    for (std::string step; in >> step;) {
        if (step[0] == 'x' || step[0] == 'X') {
            screen->Set(std::stol(step.substr(1)));
            if (step[0] == 'X') LoseModeSwitchClaims(&screen->record, kCrtc);
        } else if (step == "o") {
            ++screen->stamp;
        } else if (step == "O") {
            ++screen->stamp;
            for (int i = 0; i < screen->record.count; ++i)
                KeepModeSwitchStamp(&screen->record, screen->record.at[i].token, screen->mode,
                                    screen->stamp);
        } else if (step[1] == '+') {
            screen->Begin(step[0] - 'A' + 1, std::stol(step.substr(2)));
        } else {
            screen->End(step[0] - 'A' + 1);
        }
        if (testing::Test::HasFatalFailure()) return;
    }
}

TEST(ModeSwitchRecord, EndsLeaveWhatTheRulesSay) {
    const struct {
        const char* steps;
        long mode; // the CRTC's once every switch has ended
    } cases[] = {
        {"A+1280 A-", kDesktop},
        {"A+1920 A-", kDesktop}, // recorded at the monitor's own mode
        {"A+1280 B+1024 B- A-", kDesktop},
        {"A+1280 B+1024 A- B-", kDesktop},
        {"A+1280 B+1280 A- B-", kDesktop},
        {"A+1280 B+1280 B- A-", kDesktop},
        {"A+1280 B+1024 C+800 B- A- C-", kDesktop},
        {"A+1280 B+1024 C+800 B- C- A-", kDesktop},
        {"A+1280 B+1024 C+800 A- C- B-", kDesktop},
        // another CRTC set meanwhile: the switch still shows, and its end gives the mode back
        {"A+1280 o A-", kDesktop},
        {"A+1280 B+1024 o B- o A-", kDesktop},
        {"A+1280 O B+1024 A- B-", kDesktop},
        {"A+1280 O B+1024 O B- O A-", kDesktop},
        {"A+1280 B+1024 O A- O B-", kDesktop},
        // unseen, a set of another monitor between two switches cannot be told from one of
        // theirs: the later one gives back what it found
        {"A+1280 o B+1024 A- B-", 1280},
        // the primary re-moded by another client stays
        {"A+1280 x1600 A-", 1600},
        {"A+1280 B+1024 x1600 A- B-", 1600},
        // another client sets an instance's own mode: that is its choice, and stays
        {"A+1280 B+1024 x1280 B- A-", 1280},
        {"A+1280 B+1024 x1280 A- B-", 1280},
        // another client's change between two instances' switches, even back to the first's
        // mode, is what the later one found
        {"A+1280 x1600 B+1024 A- B-", 1600},
        {"A+1280 x1600 B+1024 B- A-", 1600},
        {"A+1280 x1600 x1280 B+1024 A- B-", 1280},
        {"A+1280 x1600 x1280 B+1024 B- A-", 1280},
        {"A+1280 x1280 B+1024 A- B-", 1280}, // a set that changes nothing is a set too
        // another client re-modes the primary and sets the running instance's own mode again:
        // seen by the instances, their claims are gone
        {"A+1280 X1600 X1280 A-", 1280},
        {"A+1280 B+1024 X1600 X1024 B- A-", 1024},
        {"A+1280 B+1024 X1600 X1024 A- B-", 1024},
        // unseen (the instances were stopped) it looks like nothing happened
        {"A+1280 x1600 x1280 A-", kDesktop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        FakeScreen screen;
        RunSteps(&screen, c.steps);
        if (HasFatalFailure()) return;
        EXPECT_EQ(screen.mode, c.mode);
        EXPECT_EQ(screen.record.count, 0) << "entries left";
    }
}

TEST(ModeSwitchRecord, AFullRecordTakesNoMoreSwitches) {
    FakeScreen screen;
    for (long token = 1; token <= kMaxModeSwitches; ++token)
        screen.Begin(token, token % 2 ? 1280 : 1024);
    ModeSwitch one;
    one.token = 99;
    one.crtc = kCrtc;
    EXPECT_FALSE(AddModeSwitch(&screen.record, one, {screen.mode, screen.stamp}));
    EXPECT_EQ(screen.record.count, kMaxModeSwitches);
}

ModeSwitch Valid(long token) {
    ModeSwitch s;
    s.token = token;
    s.window = 0x400001;
    s.crtc = kCrtc;
    s.mode = 1280;
    s.before = kDesktop;
    s.stamp = 5000;
    s.screenWidth = 3200;
    s.screenHeight = 1080;
    return s;
}

std::vector<long> Items(long magic, const std::vector<ModeSwitch>& entries) {
    std::vector<long> items = {magic};
    for (const ModeSwitch& s : entries) {
        const long* fields = reinterpret_cast<const long*>(&s);
        items.insert(items.end(), fields, fields + kModeSwitchItems);
    }
    return items;
}

TEST(ModeSwitchRecord, ParsingKeepsOnlyWhatASwitchCouldHaveWritten) {
    const auto with = [](auto change) {
        ModeSwitch s = Valid(7);
        change(s);
        return s;
    };
    const struct {
        const char* what;
        std::vector<long> items;
        std::vector<long> tokens; // of the entries read
    } cases[] = {
        {"no record", {}, {}},
        {"one switch", Items(kModeSwitchMagic, {Valid(1)}), {1}},
        {"another layout", Items(0x47445357, {Valid(1)}), {}},
        {"a cut-off last entry",
         [] {
             std::vector<long> items = Items(kModeSwitchMagic, {Valid(1), Valid(2)});
             items.resize(items.size() - 3);
             return items;
         }(),
         {1}},
        {"impossible entries among possible ones",
         Items(kModeSwitchMagic,
               {Valid(1), with([](ModeSwitch& s) { s.crtc = 0; }),
                with([](ModeSwitch& s) { s.token = 0; }), with([](ModeSwitch& s) { s.window = 0; }),
                with([](ModeSwitch& s) { s.before = 0; }), with([](ModeSwitch& s) { s.grew = 2; }),
                with([](ModeSwitch& s) { s.chained = -1; }),
                with([](ModeSwitch& s) { s.screenWidth = 0; }),
                with([](ModeSwitch& s) { s.screenHeight = 40000; }), Valid(2)}),
         {1, 2}},
        {"an overridden switch (mode 0)",
         Items(kModeSwitchMagic, {with([](ModeSwitch& s) { s.mode = 0; })}),
         {7}},
        {"more entries than a record holds",
         Items(kModeSwitchMagic, std::vector<ModeSwitch>(kMaxModeSwitches + 8, Valid(3))),
         std::vector<long>(kMaxModeSwitches, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ModeSwitches read = ParseModeSwitches(c.items.data(), c.items.size());
        std::vector<long> tokens;
        for (int i = 0; i < read.count; ++i)
            tokens.push_back(read.at[i].token);
        EXPECT_EQ(tokens, c.tokens);
    }
}

// Xlib hands a format-32 item over as a long that may carry its sign: a stamp past 2^31 ms of
// server time reads back as the server's 32-bit value.
TEST(ModeSwitchRecord, ItemsReadBackAsTheServersThirtyTwoBits) {
    ModeSwitch s = Valid(1);
    s.stamp = 0xfffffff0L;
    std::vector<long> items = Items(kModeSwitchMagic, {s});
    items[1 + 5] = long(int(0xfffffff0u)); // the stamp, sign-extended
    const ModeSwitches read = ParseModeSwitches(items.data(), items.size());
    ASSERT_EQ(read.count, 1);
    EXPECT_EQ(read.at[0].stamp, 0xfffffff0L);

    long formatted[kMaxModeSwitchItems];
    const int count = FormatModeSwitches(read, formatted);
    const ModeSwitches again = ParseModeSwitches(formatted, unsigned(count));
    ASSERT_EQ(again.count, 1);
    EXPECT_EQ(again.at[0].stamp, s.stamp);
    EXPECT_EQ(FormatModeSwitches(ModeSwitches{}, formatted), 0) << "an empty record is deleted";
}

} // namespace
