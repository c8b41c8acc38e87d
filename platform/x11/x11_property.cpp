/*
 * Asks Xlib for one window property, checks its type and format, then copies the items into the
 * caller's array and frees Xlib's buffer.
 */
#include "x11_property.h"

#include <algorithm>

bool ReadPropertyItems(Display* display, Window window, Atom property, Atom type, long* out,
                       unsigned long count, unsigned long* got) {
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    *got = 0;
    if (XGetWindowProperty(display, window, property, 0, long(count), False, type, &actualType,
                           &format, &items, &after, &data) != Success)
        return false;
    // A missing property still returns Success, with type None, so the type and format decide.
    const bool ok = data && format == 32 && actualType == type;
    if (ok) {
        *got = std::min(items, count);
        std::copy_n(reinterpret_cast<const long*>(data), *got, out);
    }
    if (data) XFree(data);
    return ok;
}
