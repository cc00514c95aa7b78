// An independent BI_RLE8 / BI_RLE4 decoder for cross-checking the module's expanders and
// method 240: strict, every row must end with {0, 0} or the end of the bitmap {0, 1}.
#include "decoders.h"

bool DecodeMethod240(const Bytes &in, bool fRle4, size_t cx, size_t cy, Bytes *pOut)
{
    pOut->assign(cx * cy, 0);
    size_t i = 0, x = 0, y = 0;
    auto put = [&](uint8_t v) {
        if (y >= cy || x >= cx)
            return false;
        (*pOut)[y * cx + x++] = v;
        return true;
    };
    while (i + 2 <= in.size()) {
        uint8_t a = in[i], b = in[i + 1];
        i += 2;
        if (a > 0) {
            for (unsigned k = 0; k < a; k++)
                if (!put(fRle4 ? ((k & 1) ? (b & 15) : (b >> 4)) : b))
                    return false;
        } else if (b == 0) {
            if (x != cx)
                return false;
            x = 0;
            y++;
        } else if (b == 1)
            return x == cx && y + 1 == cy && i == in.size();
        else if (b == 2)
            return false; // method 240 writes no deltas
        else {
            size_t cb = fRle4 ? (b + 1) / 2 : b;
            size_t cbPad = (cb + 1) & ~(size_t)1;
            if (i + cbPad > in.size())
                return false;
            for (unsigned k = 0; k < b; k++)
                if (!put(fRle4 ? ((k & 1) ? (in[i + k / 2] & 15) : (in[i + k / 2] >> 4))
                               : in[i + k]))
                    return false;
            i += cbPad;
        }
    }
    return false;
}
