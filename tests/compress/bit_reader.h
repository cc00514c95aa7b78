// A bounded least-significant-bit-first reader for the test decoders; reading past the
// end sets fBad and yields zero bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct BitReader
{
    const uint8_t *p = nullptr;
    size_t cb = 0;
    size_t bit = 0;
    bool fBad = false;

    BitReader(const uint8_t *pb, size_t n) : p(pb), cb(n) {}
    explicit BitReader(const std::vector<uint8_t> &v) : p(v.data()), cb(v.size()) {}

    unsigned Bit()
    {
        if (bit >= cb * 8) {
            fBad = true;
            return 0;
        }
        unsigned b = (p[bit >> 3] >> (bit & 7)) & 1;
        bit++;
        return b;
    }
    uint32_t Get(unsigned n)
    {
        uint32_t v = 0;
        for (unsigned i = 0; i < n; i++)
            v |= (uint32_t)Bit() << i;
        return v;
    }
    void AlignByte() { bit = (bit + 7) & ~(size_t)7; }
    size_t BytePos() const { return (bit + 7) / 8; }
};
