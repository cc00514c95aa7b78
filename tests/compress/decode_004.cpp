// Decoder of the row-delta control-byte grammar.
#include "decoders.h"

// Values 0 to 62 stand for themselves. 63 adds following bytes up to and including the first one
// below 255: 63, 255, 10 gives 328, and a count of exactly 63 needs a 0 byte after it.
static bool ReadCount(const Bytes &in, size_t *pi, unsigned c6, size_t *pcCount)
{
    size_t c = c6;
    if (c6 == 63)
        for (;;) {
            if (*pi >= in.size())
                return false;
            uint8_t e = in[(*pi)++];
            c += e;
            if (e < 255)
                break;
        }
    *pcCount = c;
    return true;
}

bool DecodeMethod004(const Bytes &in, size_t cbRow, size_t cRows, Bytes *pOut)
{
    pOut->assign(cbRow * cRows, 0);
    Bytes above(cbRow, 0); // the first row has no row above: uncovered positions are 0
    size_t i = 0;
    for (size_t r = 0; r < cRows; r++) {
        // Starting from the row above makes a skip (0x81 to 0xBF) a mere move of pos, and
        // positions left when 0x80 ends the row keep the bytes above.
        Bytes cur = above;
        size_t pos = 0;
        for (;;) {
            if (i >= in.size())
                return false;
            uint8_t c = in[i++];
            if (c == 0x80)
                break;
            // This would be a fill with a count of 0, which the grammar does not allow.
            if (c == 0xC0)
                return false;
            size_t cnt;
            if (c >= 0x81 && c <= 0xBF) {
                if (!ReadCount(in, &i, c & 0x3F, &cnt) || pos + cnt > cbRow)
                    return false;
                pos += cnt;
            } else if (c >= 0xC1) {
                if (!ReadCount(in, &i, c & 0x3F, &cnt) || i >= in.size() || pos + cnt > cbRow)
                    return false;
                uint8_t v = in[i++];
                for (size_t k = 0; k < cnt; k++)
                    cur[pos++] = v;
            } else {
                // The first position always takes a new byte, and bits 0 to 6 flag the next seven.
                // A control byte of 0x05 replaces positions 0, 1 and 3 and leaves the others as
                // above. Near the row's end the group shrinks and surplus bits are ignored.
                size_t cPos = cbRow - pos < 8 ? cbRow - pos : 8;
                if (cPos == 0 || i >= in.size())
                    return false;
                cur[pos] = in[i++];
                for (size_t k = 1; k < cPos; k++)
                    if (c & (1u << (k - 1))) {
                        if (i >= in.size())
                            return false;
                        cur[pos + k] = in[i++];
                    }
                pos += cPos;
            }
        }
        std::copy(cur.begin(), cur.end(), pOut->begin() + r * cbRow);
        above = cur;
    }
    return i == in.size();
}
