#include "x11_keys.h"

#include "key_codes.h"

#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace {

// X keycodes of physical keys by their XKB names; the main block's are the same in the evdev
// and the XFree86 numbering, the others are evdev's.
enum : unsigned {
    kESC = 9,
    kAE01 = 10, // the 1 key
    kAE02 = 11,
    kAE06 = 15,
    kAD01 = 24, // Q on a US keyboard
    kAD06 = 29, // Y
    kAC01 = 38, // A
    kAC10 = 47, // ;
    kAB01 = 52, // Z
    kAB07 = 58, // M
    kCAPS = 66,
    kFK01 = 67,
    kFK03 = 69,
    kRALT = 108,
    kUP = 111,
    kMUTE = 121,
};

// What the layouts that users set put on those keys, and the codes Windows gives them there.
const struct {
    const char* what;
    KeySym keysym;
    unsigned keycode;
    int code;
} kCases[] = {
    {"Escape", XK_Escape, kESC, 27},
    {"F1", XK_F1, kFK01, 112},
    {"F3", XK_F3, kFK03, 114},
    {"Up", XK_Up, kUP, 38},
    {"caps:escape: Caps Lock", XK_Escape, kCAPS, 27},
    {"caps:swapescape: the key printed Esc", XK_Caps_Lock, kESC, 20},
    {"us: the key right of T", XK_y, kAD06, 'Y'},
    {"de: the key right of T", XK_z, kAD06, 'Z'},
    {"de: the key right of left Shift", XK_y, kAB01, 'Y'},
    {"de: 1", XK_1, kAE01, '1'},
    {"de: AltGr", XK_ISO_Level3_Shift, kRALT, 18},
    {"fr: the key left of Z", XK_a, kAD01, 'A'},
    {"fr: the key under it", XK_q, kAC01, 'Q'},
    {"fr: the key right of L", XK_m, kAC10, 'M'},
    {"fr: the key right of N", XK_comma, kAB07, 188},
    {"fr: the 1 key", XK_ampersand, kAE01, '1'},
    {"fr: the 2 key", XK_eacute, kAE02, '2'},
    {"fr: the 6 key", XK_minus, kAE06, '6'},
    {"ru: the key right of Caps Lock", XK_Cyrillic_ef, kAC01, 'A'},
    {"a key without a code", XF86XK_AudioMute, kMUTE, 0},
    {"a key without a symbol", NoSymbol, kMUTE, 0},
};

// The code of an X key, as the input reads it from the X server's key events.
int CodeOfXKey(KeySym keysym, unsigned keycode) {
    return VirtualKey({KeysymCode(keysym), KeysymIsCharacter(keysym), UsCodeAtKeycode(keycode)});
}

TEST(X11Keys, FollowTheLayoutsSymbolsAsWindowsDoes) {
    for (const auto& c : kCases)
        EXPECT_EQ(CodeOfXKey(c.keysym, c.keycode), c.code) << c.what;
}

} // namespace
