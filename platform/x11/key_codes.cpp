#include "key_codes.h"

int VirtualKey(const KeyReport& key) {
    // The digit row gives its digits whatever characters the layout puts there.
    const bool digitRow = key.placeCode >= '0' && key.placeCode <= '9';
    if (digitRow && key.character) return key.placeCode;
    return key.symbolCode ? key.symbolCode : key.placeCode;
}
