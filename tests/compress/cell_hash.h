// The mixing hash of the synthetic test and benchmark pages: a well-spread
// 32-bit value for a pair of cell coordinates, the same on every host.
#pragma once

#include <cstdint>

inline uint32_t CellHash(uint32_t a, uint32_t b)
{
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 13;
    return h;
}
