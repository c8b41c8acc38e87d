#include "mode_switch_record.h"

#include <algorithm>

namespace {

constexpr long kMaxScreenSide = 32767; // X's limit of a screen's width and height

bool Flag(long value) {
    return value == 0 || value == 1;
}

// Fields that a switch of this program writes: no switch has token, window, CRTC or the mode
// it found 0, nor a screen no server can have.
bool Possible(const ModeSwitch& s) {
    const auto side = [](long pixels) { return pixels > 0 && pixels <= kMaxScreenSide; };
    return s.token > 0 && s.window > 0 && s.crtc > 0 && s.mode >= 0 && s.before > 0 &&
           Flag(s.chained) && Flag(s.grew) && side(s.screenWidth) && side(s.screenHeight) &&
           s.screenWidthMm >= 0 && s.screenHeightMm >= 0;
}

// The latest switch of crtc before index end, -1 when none.
int LatestOn(const ModeSwitches& switches, long crtc, int end) {
    for (int i = end - 1; i >= 0; --i)
        if (switches.at[i].crtc == crtc) return i;
    return -1;
}

// Another client has changed crtc: the switches there no longer show anything of theirs.
void Disown(ModeSwitches* switches, long crtc, int end) {
    for (int i = 0; i < end; ++i)
        if (switches->at[i].crtc == crtc) switches->at[i].mode = 0;
}

} // namespace

ModeSwitches ParseModeSwitches(const long* items, unsigned long count) {
    ModeSwitches switches;
    // A format-32 item comes as a long that may carry the sign of its 32 bits.
    const auto item = [&](unsigned long k) { return items[k] & 0xffffffffL; };
    if (count < 1 || item(0) != kModeSwitchMagic) return switches;
    const unsigned long entries = (count - 1) / kModeSwitchItems;
    for (unsigned long e = 0; e < entries && switches.count < kMaxModeSwitches; ++e) {
        ModeSwitch s;
        long* fields = reinterpret_cast<long*>(&s);
        for (int f = 0; f < kModeSwitchItems; ++f)
            fields[f] = item(1 + e * kModeSwitchItems + f);
        if (Possible(s)) switches.at[switches.count++] = s;
    }
    return switches;
}

int FormatModeSwitches(const ModeSwitches& switches, long* items) {
    if (switches.count == 0) return 0;
    items[0] = kModeSwitchMagic;
    const long* fields = reinterpret_cast<const long*>(switches.at);
    std::copy(fields, fields + switches.count * kModeSwitchItems, items + 1);
    return 1 + switches.count * kModeSwitchItems;
}

bool AddModeSwitch(ModeSwitches* switches, ModeSwitch s, const CrtcShown& shown) {
    if (switches->count >= kMaxModeSwitches) return false;
    const int latest = LatestOn(*switches, s.crtc, switches->count);
    s.chained = 0;
    if (latest >= 0) {
        const ModeSwitch& l = switches->at[latest];
        s.chained = l.mode != 0 && l.mode == shown.mode && l.stamp == shown.stamp;
        if (!s.chained) Disown(switches, s.crtc, switches->count);
    }
    switches->at[switches->count++] = s;
    return true;
}

long EndModeSwitch(ModeSwitches* switches, int i, long shownMode) {
    const ModeSwitch ended = switches->at[i];
    std::copy(switches->at + i + 1, switches->at + switches->count, switches->at + i);
    --switches->count;
    for (int next = i; next < switches->count; ++next) {
        ModeSwitch& later = switches->at[next];
        if (later.crtc != ended.crtc) continue;
        // The later one began from ours: what we found is what it gives back, and the chain
        // goes on as far as ours did.
        if (later.chained) {
            later.before = ended.before;
            later.chained = ended.chained;
            if (ended.grew) {
                later.screenWidth = ended.screenWidth;
                later.screenHeight = ended.screenHeight;
                later.screenWidthMm = ended.screenWidthMm;
                later.screenHeightMm = ended.screenHeightMm;
                later.grew = 1;
            }
        }
        return 0;
    }
    if (ended.mode == 0 || shownMode != ended.mode) {
        // Whatever shows now is another client's, and stays.
        Disown(switches, ended.crtc, switches->count);
        return 0;
    }
    return ended.mode != ended.before ? ended.before : 0;
}

void NoteModeGivenBack(ModeSwitches* switches, const ModeSwitch& ended, bool shown, long stamp) {
    const int latest = LatestOn(*switches, ended.crtc, switches->count);
    if (latest < 0 || !ended.chained) return;
    if (shown)
        switches->at[latest].stamp = stamp;
    else
        Disown(switches, ended.crtc, switches->count);
}

bool KeepModeSwitchStamp(ModeSwitches* switches, long token, long shownMode, long stamp) {
    const int i = FindModeSwitch(*switches, token);
    if (i < 0) return false;
    ModeSwitch& s = switches->at[i];
    if (LatestOn(*switches, s.crtc, switches->count) != i || s.mode == 0 || s.mode != shownMode ||
        s.stamp == stamp)
        return false;
    s.stamp = stamp;
    return true;
}

bool LoseModeSwitchClaims(ModeSwitches* switches, long crtc) {
    bool changed = false;
    for (int i = 0; i < switches->count; ++i)
        changed = changed || (switches->at[i].crtc == crtc && switches->at[i].mode != 0);
    Disown(switches, crtc, switches->count);
    return changed;
}

int FindModeSwitch(const ModeSwitches& switches, long token) {
    for (int i = 0; i < switches.count; ++i)
        if (switches.at[i].token == token) return i;
    return -1;
}
