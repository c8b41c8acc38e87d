#include "x11_keys.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <string_view>

namespace {

// Windows virtual-key codes by X keysym: each range gives its first keysym `code` and the ones
// after it the codes after that.
struct KeyRange {
    KeySym first, last;
    int code;
};
constexpr KeyRange Key(KeySym keysym, int code) {
    return {keysym, keysym, code};
}
constexpr KeyRange kKeyCodes[] = {
    {XK_a, XK_z, 'A'},
    {XK_A, XK_Z, 'A'},
    {XK_0, XK_9, '0'},
    {XK_F1, XK_F12, 112},
    {XK_Left, XK_Down, 37}, // Left, Up, Right, Down
    {XK_Prior, XK_End, 33}, // Page Up, Page Down, End
    Key(XK_Home, 36),
    Key(XK_Insert, 45),
    Key(XK_Delete, 46),
    Key(XK_Escape, 27),
    Key(XK_BackSpace, 8),
    Key(XK_Tab, 9),
    Key(XK_Return, 13),
    Key(XK_space, 32),
    Key(XK_Shift_L, 16),
    Key(XK_Shift_R, 16),
    Key(XK_Control_L, 17),
    Key(XK_Control_R, 17),
    Key(XK_Alt_L, 18),
    Key(XK_Alt_R, 18),
    Key(XK_ISO_Level3_Shift, 18), // AltGr
    Key(XK_Pause, 19),
    Key(XK_Caps_Lock, 20),
    Key(XK_Num_Lock, 144),
    Key(XK_Scroll_Lock, 145),
    // The keypad by its digits and operators, whatever Num Lock says.
    {XK_KP_0, XK_KP_9, 96},
    Key(XK_KP_Insert, 96),
    Key(XK_KP_End, 97),
    Key(XK_KP_Down, 98),
    Key(XK_KP_Next, 99),
    Key(XK_KP_Left, 100),
    Key(XK_KP_Begin, 101),
    Key(XK_KP_Right, 102),
    Key(XK_KP_Home, 103),
    Key(XK_KP_Up, 104),
    Key(XK_KP_Prior, 105),
    Key(XK_KP_Multiply, 106),
    Key(XK_KP_Add, 107),
    Key(XK_KP_Subtract, 109),
    Key(XK_KP_Decimal, 110),
    Key(XK_KP_Delete, 110),
    Key(XK_KP_Divide, 111),
    Key(XK_KP_Enter, 13),
    // Punctuation as on a US keyboard; + , - . wherever the layout puts them, as on Windows.
    Key(XK_semicolon, 186),
    Key(XK_equal, 187),
    Key(XK_plus, 187),
    Key(XK_comma, 188),
    Key(XK_minus, 189),
    Key(XK_period, 190),
    Key(XK_slash, 191),
    Key(XK_grave, 192),
    Key(XK_bracketleft, 219),
    Key(XK_backslash, 220),
    Key(XK_bracketright, 221),
    Key(XK_apostrophe, 222),
};

// The US layout's characters on the main block's keys, by X keycode (the numbering is the same
// in the evdev and the older XFree86 sets); a space where no character is.
constexpr unsigned kMainBlockFirstKeycode = 10, kMainBlockLastKeycode = 61;
constexpr std::string_view kUsMainBlock = "1234567890-=  qwertyuiop[]  asdfghjkl;'` \\zxcvbnm,./";
static_assert(kUsMainBlock.size() == kMainBlockLastKeycode - kMainBlockFirstKeycode + 1);

} // namespace

bool ReadX11Key(const void* xevent, X11Key* key) {
    const XEvent& x = *static_cast<const XEvent*>(xevent);
    if (x.type != KeyPress && x.type != KeyRelease) return false;
    const XKeyEvent& e = x.xkey;
    KeySym keysym = NoSymbol;
    unsigned consumed;
    XkbLookupKeySym(e.display, KeyCode(e.keycode),
                    XkbBuildCoreState(0, XkbGroupForCoreState(e.state)), &consumed, &keysym);
    *key = {e.type == KeyPress, keysym, e.keycode};
    return true;
}

int KeysymCode(unsigned long keysym) {
    for (const KeyRange& r : kKeyCodes)
        if (keysym >= r.first && keysym <= r.last) return r.code + int(keysym - r.first);
    return 0;
}

bool KeysymIsCharacter(unsigned long keysym) {
    constexpr KeySym kFirstFunctionKeysym = 0xfd00, kUnicodeKeysyms = 0x01000000;
    return (keysym > XK_space && keysym < kFirstFunctionKeysym) ||
           (keysym & 0xff000000) == kUnicodeKeysyms;
}

int UsCodeAtKeycode(unsigned keycode) {
    const unsigned i = keycode - kMainBlockFirstKeycode;
    return i < kUsMainBlock.size() && kUsMainBlock[i] != ' ' ? KeysymCode(KeySym(kUsMainBlock[i]))
                                                             : 0;
}
