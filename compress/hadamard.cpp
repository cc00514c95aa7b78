// The transform-block coder: a sequency-ordered 4x4 Walsh-Hadamard transform, shift
// quantisation, and the coefficient count, DC and AC values coded as bytes.
#include "hadamard.h"

const BYTE g_abHadamardOrder[16][2] = {{0, 0}, {0, 1}, {1, 0}, {0, 2}, {2, 0}, {1, 1},
                                       {0, 3}, {3, 0}, {2, 1}, {1, 2}, {1, 3}, {3, 1},
                                       {2, 2}, {2, 3}, {3, 2}, {3, 3}};

// The four sign patterns P0 ++++, P1 ++--, P2 +--+, P3 +-+- applied to v[0..3] by butterflies.
static inline void Patterns(int v0, int v1, int v2, int v3, int *p)
{
    int a = v0 + v1, b = v2 + v3, c = v0 - v1, d = v2 - v3;
    p[0] = a + b;
    p[1] = a - b;
    p[2] = c - d;
    p[3] = c + d;
}

static void PutValue(BITWRITER *pbw, const HADCODER *pCoder, BYTE v)
{
    if (pCoder->pHuf)
        ZVPutHuffman(pbw, pCoder->pHuf, v);
    else
        ZVPutCategory(pbw, pCoder->pCat, v);
}

void WriteHadamardBlock(BITWRITER *pbw, const HADCODER *pCoder, const SHORT *px,
                        const BYTE *pbShift, HADPRED *pPred)
{
    // Row transforms t[row][a] = sum over the columns of Pa(col) x(row, col), then the
    // column transforms of each t[.][a] give the coefficient of (a, b).
    int t[4][4], coef[4][4];
    for (int r = 0; r < 4; r++)
        Patterns(px[r * 4], px[r * 4 + 1], px[r * 4 + 2], px[r * 4 + 3], t[r]);
    for (int a = 0; a < 4; a++)
        Patterns(t[0][a], t[1][a], t[2][a], t[3][a], coef[a]);
    SHORT q[16];
    DWORD n = 0;
    for (DWORD k = 0; k < 16; k++) {
        int sum = coef[g_abHadamardOrder[k][0]][g_abHadamardOrder[k][1]];
        int round = 1 << (pbShift[k] - 1);
        q[k] = (SHORT)((SHORT)(sum + round) >> pbShift[k]);
        if (k > 0 && q[k] != 0)
            n = k;
    }
    SHORT sCount = (SHORT)(n + 1);
    // The count difference goes first, then the DC difference, then the AC values.
    PutValue(pbw, pCoder, (BYTE)(sCount - pPred->sPrevCount));
    pPred->sPrevCount = sCount;
    PutValue(pbw, pCoder, (BYTE)(q[0] - pPred->sPrevDC));
    pPred->sPrevDC = q[0];
    for (DWORD k = 1; k <= n; k++) {
        SHORT sv = q[k] < -128 ? -128 : (q[k] > 127 ? 127 : q[k]);
        PutValue(pbw, pCoder, (BYTE)sv);
    }
}
