// Decoder of method 21 and the band decoder it shares with method 22: bands with big-endian
// headers, blocks of U, V and Y coded by category; the planes rebuilt by the inverse transform.
#include "decoders.h"
#include "test_codes.h"

// Walks length-prefixed bands, checks each header against the expected size and rebuilds U, V and
// Y from transform blocks. Within a band ReadBlock takes the blocks from one bit stream in a fixed
// order, each with a Pred that holds the last DC and count of its kind. InverseHadamard and Store
// then turn a block into samples of a full-size plane. The Pred objects start at 0 in each band,
// so no prediction crosses a band border.
struct Pred
{
    int dc = 0, count = 0;
};

// Reads the count, the DC and then count - 1 AC values. Count and DC are added to the predictor
// modulo 256, so a difference of 255 turns a previous count of 5 into 4. The block is cleared
// first because InverseHadamard sums all 16 coefficients, including those past count.
static bool ReadBlock(BitReader *pbr, Pred *pp, HadamardBlock *pb)
{
    *pb = {};
    uint8_t d;
    if (!ReadCategory(pbr, &d))
        return false;
    pb->count = (uint8_t)(pp->count + d);
    pp->count = pb->count;
    if (pb->count < 1 || pb->count > 16 || !ReadCategory(pbr, &d))
        return false;
    pb->q[0] = (uint8_t)(pp->dc + d);
    pp->dc = pb->q[0];
    for (int k = 1; k < pb->count; k++) {
        if (!ReadCategory(pbr, &d))
            return false;
        pb->q[k] = (int8_t)d;
    }
    return true;
}

static uint32_t BE32(const uint8_t *p)
{
    return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
}
static uint32_t BE16(const uint8_t *p)
{
    return (uint32_t)p[0] << 8 | p[1];
}

// Stores a 4x4 block at (x0, y0) of a plane with cell size `scale` (1, or 2 for halved chroma).
static void Store(std::vector<double> *pPlane, size_t cx, size_t cy, size_t x0, size_t y0,
                  const double *px, size_t scale)
{
    // With scale 2 each sample fills a 2x2 cell: destination rows 2 and 3 both take row 1 of px.
    // Samples outside the plane are dropped.
    for (size_t r = 0; r < 4 * scale; r++)
        for (size_t c = 0; c < 4 * scale; c++)
            if (y0 + r < cy && x0 + c < cx)
                (*pPlane)[(y0 + r) * cx + x0 + c] = px[(r / scale) * 4 + c / scale];
}

bool DecodeColourBands(const Bytes &in, size_t cx, size_t cy, bool f22, unsigned quality,
                       YuvPlanes *pOut)
{
    int s[16];
    // Without f22 the quality argument is ignored.
    HadamardShifts021(f22 ? quality : 0, s);
    pOut->u.assign(cx * cy, 0);
    pOut->v.assign(cx * cy, 0);
    pOut->y.assign(cx * cy, 0);
    size_t cBand = f22 ? 8 : 4;
    size_t i = 0;
    for (size_t y0 = 0; y0 < cy; y0 += cBand) {
        if (in.size() - i < 8)
            return false;
        const uint8_t *h = in.data() + i;
        uint32_t len = BE32(h);
        size_t cRows = cy - y0 < cBand ? cy - y0 : cBand;
        if (len < 8 || len > in.size() - i || BE16(h + 4) != cx || BE16(h + 6) != cRows)
            return false;
        BitReader br(h + 8, len - 8);
        Pred pu, pv, py, pyLow;
        for (size_t x0 = 0; x0 < cx; x0 += cBand) {
            HadamardBlock blk;
            double px[16];
            if (!f22) {
                if (!ReadBlock(&br, &pu, &blk))
                    return false;
                InverseHadamard(blk, s, px);
                Store(&pOut->u, cx, cy, x0, y0, px, 1);
                if (!ReadBlock(&br, &pv, &blk))
                    return false;
                InverseHadamard(blk, s, px);
                Store(&pOut->v, cx, cy, x0, y0, px, 1);
                if (!ReadBlock(&br, &py, &blk))
                    return false;
                InverseHadamard(blk, s, px);
                Store(&pOut->y, cx, cy, x0, y0, px, 1);
                continue;
            }
            if (!ReadBlock(&br, &pu, &blk))
                return false;
            InverseHadamard(blk, s, px);
            Store(&pOut->u, cx, cy, x0, y0, px, 2);
            if (!ReadBlock(&br, &pv, &blk))
                return false;
            InverseHadamard(blk, s, px);
            Store(&pOut->v, cx, cy, x0, y0, px, 2);
            // The Y blocks come as top left, top right, bottom left, bottom right. The upper and
            // lower pairs have separate predictors, so block 2 continues from the lower right
            // block of the previous cell and not from block 1.
            for (int q = 0; q < 4; q++) {
                if (!ReadBlock(&br, q < 2 ? &py : &pyLow, &blk))
                    return false;
                InverseHadamard(blk, s, px);
                Store(&pOut->y, cx, cy, x0 + (q & 1) * 4, y0 + (q >> 1) * 4, px, 1);
            }
        }
        if (br.fBad || br.BytePos() != len - 8)
            return false;
        i += len;
    }
    return i == in.size();
}

bool DecodeMethod021(const Bytes &in, size_t cx, size_t cy, YuvPlanes *pOut)
{
    return DecodeColourBands(in, cx, cy, false, 0, pOut);
}
