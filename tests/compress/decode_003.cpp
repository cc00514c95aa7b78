// Decoder of the byte-run scheme: after two equal bytes a count of further repeats follows,
// and the pairing starts afresh after every count.
#include "decoders.h"

bool DecodeMethod003(const Bytes &in, size_t cbExpected, Bytes *pOut)
{
    pOut->clear();
    bool fHavePrev = false;
    uint8_t bPrev = 0;
    size_t i = 0;
    while (i < in.size()) {
        uint8_t b = in[i++];
        pOut->push_back(b);
        if (fHavePrev && b == bPrev) {
            if (i >= in.size())
                return false; // a pair always has its count
            pOut->insert(pOut->end(), in[i++], b);
            fHavePrev = false;
        } else {
            fHavePrev = true;
            bPrev = b;
        }
        if (pOut->size() > cbExpected)
            return false;
    }
    return pOut->size() == cbExpected;
}
