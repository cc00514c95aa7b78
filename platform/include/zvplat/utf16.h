// One code point as UTF-16 code units: the platform's string conversions and
// the resource container writer (which links no platform code) both encode
// through this.
#pragma once

#include <cstdint>
#include <string>

namespace zvplat {

// Appends code point cp (at most U+10FFFF, not a surrogate) to out: one unit,
// or a surrogate pair above U+FFFF.
inline void AppendUtf16(uint32_t cp, std::u16string &out)
{
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out += (char16_t)(0xD800 + (cp >> 10));
        out += (char16_t)(0xDC00 + (cp & 0x3FF));
    } else {
        out += (char16_t)cp;
    }
}

} // namespace zvplat
