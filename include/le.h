// Little-endian reads and writes of 16- and 32-bit values at any byte
// address: the one reader and writer of the stored and streamed records'
// fields. The values are assembled byte by byte, so neither the alignment of
// the address nor the byte order of the host matters. Signed fields are read
// as the unsigned value and cast (SHORT, LONG).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline uint16_t LeGet16(const void *pv)
{
    const uint8_t *p = static_cast<const uint8_t *>(pv);
    return (uint16_t)(p[0] | (p[1] << 8));
}

inline uint32_t LeGet32(const void *pv)
{
    const uint8_t *p = static_cast<const uint8_t *>(pv);
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

inline void LePut16(void *pv, uint16_t w)
{
    uint8_t *p = static_cast<uint8_t *>(pv);
    p[0] = (uint8_t)w;
    p[1] = (uint8_t)(w >> 8);
}

inline void LePut32(void *pv, uint32_t dw)
{
    uint8_t *p = static_cast<uint8_t *>(pv);
    p[0] = (uint8_t)dw;
    p[1] = (uint8_t)(dw >> 8);
    p[2] = (uint8_t)(dw >> 16);
    p[3] = (uint8_t)(dw >> 24);
}

// Appends to a record being built.
inline void LeAppend16(std::vector<uint8_t> &out, uint16_t w)
{
    out.push_back((uint8_t)w);
    out.push_back((uint8_t)(w >> 8));
}

inline void LeAppend32(std::vector<uint8_t> &out, uint32_t dw)
{
    LeAppend16(out, (uint16_t)dw);
    LeAppend16(out, (uint16_t)(dw >> 16));
}

// Bounded reads: the value at byte offset off of a buffer of cb bytes; false,
// with *pValue untouched, when the value does not lie wholly inside it.
inline bool LeGet16At(const void *pv, size_t cb, size_t off, uint16_t *pValue)
{
    if (cb < 2 || off > cb - 2)
        return false;
    *pValue = LeGet16(static_cast<const uint8_t *>(pv) + off);
    return true;
}

inline bool LeGet32At(const void *pv, size_t cb, size_t off, uint32_t *pValue)
{
    if (cb < 4 || off > cb - 4)
        return false;
    *pValue = LeGet32(static_cast<const uint8_t *>(pv) + off);
    return true;
}
