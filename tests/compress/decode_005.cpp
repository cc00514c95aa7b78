// Decoder of the adaptive bit code: mode codes, run lengths, a 16-entry recent table.
#include "bit_reader.h"
#include "decoders.h"

// Run length: 0 = 1, 10 = 2, 1100 = 3, 1101 = 4, 1110 = escape, 11110 = 5, 111110 = 6,
// 111111 = 7 (bits in the order they arrive). Returns 0 for "the rest of the row".
static size_t ReadLength(BitReader *pbr)
{
    if (!pbr->Bit())
        return 1;
    if (!pbr->Bit())
        return 2;
    unsigned b2 = pbr->Bit(), b3 = pbr->Bit();
    if (!b2)
        return b3 ? 4 : 3;
    // The escape adds groups of 7 bits while they are 127: 127 then 5 is 132, and exactly 127
    // needs a group of 0 after it. Only a first group of 0 means the rest of the row.
    if (!b3) {
        size_t m = pbr->Get(7);
        if (m == 0)
            return 0;
        size_t total = m;
        while (m == 127 && !pbr->fBad) {
            m = pbr->Get(7);
            total += m;
        }
        return total;
    }
    if (!pbr->Bit())
        return 5;
    return pbr->Bit() ? 7 : 6;
}

bool DecodeMethod005(const Bytes &in, size_t cbRow, size_t cRows, Bytes *pOut)
{
    BitReader br(in);
    pOut->assign(cbRow * cRows, 0);
    Bytes above(cbRow, 0);
    // The table and its replace position carry over from row to row; resetting them would lose
    // step with the stream.
    uint8_t recent[16];
    for (int j = 0; j < 16; j++)
        recent[j] = (uint8_t)j;
    unsigned iReplace = 0;
    for (size_t r = 0; r < cRows; r++) {
        uint8_t *cur = pOut->data() + r * cbRow;
        size_t pos = 0;
        while (pos < cbRow) {
            // Codes in arrival order: 00 is a table entry, 01 a new byte, 10 a run from above,
            // 110, 1110 and 1111 runs from 1, 2 and 3 to the left.
            unsigned b0 = br.Bit(), b1 = br.Bit();
            if (br.fBad)
                return false;
            if (!b0) {
                uint8_t v;
                if (!b1)
                    v = recent[br.Get(4)];
                else {
                    // Only new bytes enter the table, each replacing the oldest entry in turn; a
                    // byte fetched from it does not move.
                    v = (uint8_t)br.Get(8);
                    recent[iReplace] = v;
                    iReplace = (iReplace + 1) & 15;
                }
                cur[pos++] = v;
                continue;
            }
            int back; // 0 = above, else the distance to the left
            if (!b1)
                back = 0;
            else if (!br.Bit())
                back = 1;
            else
                back = br.Bit() ? 3 : 2;
            size_t n = ReadLength(&br);
            // Has to come before n is used, since an exhausted reader yields zero bits that look
            // like a valid length of 1.
            if (br.fBad)
                return false;
            if (n == 0)
                n = cbRow - pos;
            if (pos + n > cbRow || (back > 0 && pos < (size_t)back))
                return false;
            // Goes byte by byte because a run may read what it has just written: after A B, a
            // distance of 2 and a length of 4 give A B A B.
            for (size_t k = 0; k < n; k++, pos++)
                cur[pos] = back == 0 ? above[pos] : cur[pos - back];
        }
        above.assign(cur, cur + cbRow);
    }
    // The position is rounded up to a whole byte, so up to seven padding bits are accepted, but a
    // further unread byte is an error.
    return br.BytePos() == in.size();
}
