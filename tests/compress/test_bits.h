// Builds expected streams from bit strings written in the order the bits go out.
#pragma once

#include "decoders.h"

#include <string>

// "1110 100" -> bytes, first bit in the least significant bit; spaces are ignored.
inline Bytes BitsToBytes(const std::string &s)
{
    Bytes out;
    size_t n = 0;
    for (char c : s) {
        if (c != '0' && c != '1')
            continue;
        if (n % 8 == 0)
            out.push_back(0);
        if (c == '1')
            out.back() |= (uint8_t)(1u << (n % 8));
        n++;
    }
    return out;
}
