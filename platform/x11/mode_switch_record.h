#pragma once

// The rules of the record of mode switches that instances of the program share on the root
// window (display_config.h reads and writes it under a server grab): what an entry may hold,
// what a new switch notes of the one before it on its CRTC, and what ending a switch leaves to
// the others and asks of its CRTC. Plain data in, plain data out: it makes no X requests, so
// the X side decides who is alive and what the CRTCs show, and sets the modes these rules ask
// for.

constexpr int kMaxModeSwitches = 32;

// One switch, as 32-bit property items (XIDs, tokens and X timestamps fit in 32 bits). The
// screen's size and millimetres are those it had when the switch began; grew is 1 when the
// switch made the screen larger.
struct ModeSwitch {
    long token = 0, window = 0, crtc = 0;
    long mode = 0;   // the mode it set; 0 once another client has changed the CRTC since
    long before = 0; // the mode it found there, which its end gives back
    // The screen's configuration timestamp after the switch's set, or after the hand-back that
    // showed its mode again: while the screen still has it, nobody has set a CRTC since.
    long stamp = 0;
    long chained = 0; // 1 when it began from the change of the switch before it on its CRTC
    long screenWidth = 0, screenHeight = 0, screenWidthMm = 0, screenHeightMm = 0, grew = 0;
};
constexpr int kModeSwitchItems = sizeof(ModeSwitch) / sizeof(long);
// The record's first item, then the entries: a record of this layout.
constexpr long kModeSwitchMagic = 0x47445332; // "GDS2"
constexpr int kMaxModeSwitchItems = 1 + kMaxModeSwitches * kModeSwitchItems;

// Oldest first.
struct ModeSwitches {
    int count = 0;
    ModeSwitch at[kMaxModeSwitches] = {};
};

// The record from its items. Another layout (another magic number, a property of another type
// or format, which the caller passes as no items) holds no switches; a cut-off last entry is
// left out, and so is every entry whose fields no switch could have written.
ModeSwitches ParseModeSwitches(const long* items, unsigned long count);
// The record's items into items (kMaxModeSwitchItems of room); 0 for no switches, when the
// record is deleted.
int FormatModeSwitches(const ModeSwitches& switches, long* items);

// What a CRTC shows when a switch begins there: its mode (0 when it is gone or off) and the
// screen's configuration timestamp.
struct CrtcShown {
    long mode = 0, stamp = 0;
};

// Appends a switch that has just been made (s with its own fields and stamp) after the CRTC
// showed shown. It began from the latest switch of its CRTC when that one's mode was shown and
// nothing was set since (same stamp); otherwise another client changed the CRTC in between,
// and the earlier switches there no longer show anything of theirs. False when the record is
// full.
bool AddModeSwitch(ModeSwitches* switches, ModeSwitch s, const CrtcShown& shown);

// Removes switch i from the record and returns the mode its CRTC should go back to, 0 for none.
// Only the latest switch of a CRTC changes it, and only while the CRTC shows the mode it set
// (shownMode). An earlier one hands what it found, and the screen it grew from, to the next
// switch there when that began from its change.
long EndModeSwitch(ModeSwitches* switches, int i, long shownMode);
// After the caller has tried to give back ended.before: on success the switch before it on its
// CRTC, when it began from that one's change, shows its own mode again as of stamp; otherwise
// that switch no longer shows anything of its own.
void NoteModeGivenBack(ModeSwitches* switches, const ModeSwitch& ended, bool shown, long stamp);

// Monitors were set, and the switch with this token has seen that its own CRTC got no mode but
// its own: when it is the latest of its CRTC and still shows (shownMode), its stamp becomes stamp,
// so that the next switch there still begins from it. True when the entry changed.
bool KeepModeSwitchStamp(ModeSwitches* switches, long token, long shownMode, long stamp);

// Another client has set crtc, seen by a running switcher there: every switch of that CRTC
// loses its claim (mode 0), so that no end changes what that client chose, even when it chose
// an instance's own mode again. True when an entry changed.
bool LoseModeSwitchClaims(ModeSwitches* switches, long crtc);

// The index of the switch with this token, -1 when none.
int FindModeSwitch(const ModeSwitches& switches, long token);
