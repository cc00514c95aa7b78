// Decoder of the rephuf coder: mode-dependent run and stretch codes, run lengths in
// pieces, differences by category with the end-of-stretch code.
#include "rep_decoder.h"

// Reads a difference byte; returns -1 for the end-of-stretch code, -2 on a bad stream.
static int ReadDiff(BitReader *pbr)
{
    // Prefixes as they arrive: 101 c0, 00 c1, 01 c2, 100 c3, 110 c4, 1110 c5, 11110 c6,
    // 111110 c7, 1111110 c8 (-128), 1111111 end of stretch.
    unsigned b0 = pbr->Bit(), b1 = pbr->Bit();
    int k;
    if (!b0)
        k = b1 ? 2 : 1;
    else {
        unsigned b2 = pbr->Bit();
        if (!b1)
            k = b2 ? 0 : 3;
        else if (!b2)
            k = 4;
        else {
            // Three ones have been read by now. For 1110 the loop stops at once with ones = 3,
            // giving k = 5; seven ones without a zero are the end code.
            int ones = 3;
            while (ones < 7 && pbr->Bit())
                ones++;
            if (ones == 7)
                return pbr->fBad ? -2 : -1;
            k = ones + 2; // 1110 -> 5, ..., 1111110 -> 8
        }
    }
    if (pbr->fBad)
        return -2;
    if (k == 0)
        return 0;
    if (k == 8)
        return 0x80;
    // The k extra bits hold the value itself when their top bit is set, otherwise the value plus
    // 2^k - 1. For k = 4, e = 10 gives +10 and e = 5 gives 5 - 16 + 1 = -10.
    int e = (int)pbr->Get(k);
    int v = (e >> (k - 1)) ? e : e - (1 << k) + 1;
    return pbr->fBad ? -2 : (uint8_t)v;
}

// Run length: 0 = to the row end; else pieces of up to 255.
static bool ReadLength(BitReader *pbr, size_t *pLen)
{
    size_t total = 0;
    bool fFirst = true;
    for (;;) {
        int d = ReadDiff(pbr);
        if (d < 0)
            return false;
        int sv = (int8_t)d;
        // Maps the 256 difference values one to one onto 0..255: 0 is 1, -1 is 2, +1 is 3, -127 is
        // 254, +127 is 255 and -128 is 0. The end-of-stretch code has no length and was rejected
        // above.
        size_t m = d == 0x80 ? 0 : sv >= 0 ? (size_t)(2 * sv + 1) : (size_t)(-2 * sv);
        if (fFirst && m == 0) {
            *pLen = 0;
            return true;
        }
        fFirst = false;
        total += m;
        // A piece of 255 says that another follows, so 300 is 255 + 45 and exactly 255 is 255 + 0.
        // Zero means "to the row end" only as the first piece.
        if (m < 255)
            break;
    }
    *pLen = total;
    return true;
}

// Codes by mode, as ones before a zero (5 = five ones).
enum Kind
{
    K1,
    K2,
    K3,
    S1,
    S2,
    SPECIAL,
    BAD
};

// Counts ones up to the first zero, stopping at five. Five ones carry no closing zero: they are S2
// in mode 4 and invalid in modes 2 and 3.
static Kind ReadKind(BitReader *pbr, int mode)
{
    int ones = 0;
    while (ones < 5 && pbr->Bit())
        ones++;
    if (pbr->fBad)
        return BAD;
    static const Kind s_aMode2[6] = {K1, K3, K2, S1, S2, BAD};
    static const Kind s_aMode3[6] = {S2, S1, K1, K2, K3, BAD};
    static const Kind s_aMode4[6] = {SPECIAL, S1, K1, K2, K3, S2};
    return mode == 2 ? s_aMode2[ones] : mode == 3 ? s_aMode3[ones] : s_aMode4[ones];
}

// Returns false on a malformed row, with cur and *ps possibly half updated. *ps must carry over
// from row to row, while the run implied after a stretch never crosses a row end. above must be
// readable even when fFirstRow is set, because K1 copies from it regardless.
bool RepDecodeRow(BitReader *pbr, RepDecState *ps, uint8_t *cur, const uint8_t *above, size_t n,
                  size_t step, bool fFirstRow, bool fEosAtRowEnd)
{
#define CUR(i)   cur[(i)*step]
#define ABOVE(i) above[(i)*step]
    // Keeps the two latest distinct values; a repeat of last must not overwrite other, or the swap
    // in K3 would have nothing to switch to.
    auto follow = [&](int b) {
        if (b != ps->last) {
            ps->other = ps->last;
            ps->last = b;
        }
    };
    // A length reaches r2 only when it equals r1. Runs of 5 and 5 set r1 = 5, then r2 = 5; a
    // different length replaces r1 and leaves r2 alone.
    auto update = [&](size_t len) {
        if (len == ps->r1)
            ps->r2 = len;
        else
            ps->r1 = len;
    };
    auto runOfLast = [&](size_t *pi, size_t len) {
        // Zero is resolved to the real count first, so that update records the samples covered and
        // not 0.
        if (len == 0)
            len = n - *pi;
        if (*pi + len > n)
            return false;
        for (size_t k = 0; k < len; k++)
            CUR(*pi + k) = (uint8_t)ps->last;
        *pi += len;
        update(len);
        return true;
    };
    auto diffByte = [&](size_t p, int d) {
        // The predictor is the left sample in the first row and the mean of left and above later;
        // column 0 uses 0 or the sample above. The sum wraps modulo 256.
        int pred = fFirstRow ? (p == 0 ? 0 : CUR(p - 1))
                             : (p == 0 ? ABOVE(0) : (CUR(p - 1) + ABOVE(p)) >> 1);
        CUR(p) = (uint8_t)(pred + d);
        follow(CUR(p));
    };
    size_t i = 0;
    bool fAfterStretch = false;
    while (i < n) {
        size_t len;
        // A stretch that stops short of the row end is followed by a run of last with no kind
        // code, only a length.
        if (fAfterStretch) {
            fAfterStretch = false;
            if (!ReadLength(pbr, &len) || !runOfLast(&i, len))
                return false;
            continue;
        }
        Kind kind = ReadKind(pbr, ps->mode);
        switch (kind) {
        case K1:
            if (!ReadLength(pbr, &len))
                return false;
            if (len == 0)
                len = n - i;
            if (i + len > n)
                return false;
            for (size_t k = 0; k < len; k++)
                CUR(i + k) = ABOVE(i + k);
            i += len;
            // Only the final copied sample updates last and other, and r1 and r2 stay as they
            // were.
            follow(CUR(i - 1));
            break;
        case K2:
            if (!ReadLength(pbr, &len) || !runOfLast(&i, len))
                return false;
            break;
        case K3:
            std::swap(ps->last, ps->other);
            ps->mode = 2;
            if (!ReadLength(pbr, &len) || !runOfLast(&i, len))
                return false;
            break;
        case S1:
        case SPECIAL: {
            int d = ReadDiff(pbr);
            if (d < 0)
                return false;
            diffByte(i++, d);
            if (kind == SPECIAL) {
                // The run length is not in the stream. With r2 = 1, a sample 40 is followed by one
                // more 40; the mode stays 4.
                size_t r2 = ps->r2;
                if (i + r2 > n)
                    return false;
                for (size_t k = 0; k < r2; k++)
                    CUR(i + k) = (uint8_t)ps->last;
                i += r2;
                ps->r1 = r2;
            } else {
                ps->mode = 4;
                fAfterStretch = i < n;
            }
            break;
        }
        case S2:
            for (;;) {
                // Without an end code at the row end the stretch stops by count alone. With one,
                // the code must still be read after the last sample, and any other difference
                // there fails the row.
                if (i == n && !fEosAtRowEnd)
                    break;
                int d = ReadDiff(pbr);
                if (d == -1)
                    break;
                if (d < 0 || i == n)
                    return false;
                diffByte(i++, d);
            }
            ps->mode = 3;
            fAfterStretch = i < n;
            break;
        default: return false;
        }
    }
    return true;
#undef CUR
#undef ABOVE
}
