// The rephuf coder shared by methods 241 and 30.
#include "rep_coder.h"

// The prefix of each category {code, width}, ready for the writer, and the
// end-of-stretch code (the tenth pair).
static const BYTE s_abHuf[10][2] = {{5, 3}, {0, 2},  {2, 2},  {1, 3},  {3, 3},
                                    {7, 4}, {15, 5}, {31, 6}, {63, 7}, {127, 7}};
#define REP_EOS 9

// Fixed codes, as the bits go out: k one bits and a zero, or five one bits.
#define SEQ_ONES_ZERO(k) ((1u << (k)) - 1), ((k) + 1)
#define SEQ_FIVE_ONES    31u, 5u

void ZVMakeRepTable(REPTABLE *pTable)
{
    for (DWORD i = 0; i < 256; i++) {
        signed char v = (signed char)i;
        DWORD dwAbs = v < 0 ? (DWORD)(-(int)v) : (DWORD)v;
        DWORD k = 0;
        while (dwAbs >> k)
            k++;
        DWORD dwCode = s_abHuf[k][0], cBits = s_abHuf[k][1];
        if (k >= 1 && k <= 7) {
            DWORD dwExtra = v > 0 ? (DWORD)v : (DWORD)(v + (1 << k) - 1);
            // Extra bits follow the prefix, least significant bit first.
            dwCode |= dwExtra << cBits;
            cBits += k;
        }
        pTable->awCode[i] = (WORD)dwCode;
        pTable->abLen[i] = (BYTE)cBits;
    }
}

void ZVRepStateInit(REPSTATE *prs)
{
    prs->bLast = 255;
    prs->bOther = 0;
    prs->bMode = 2;
    prs->cRun1 = 1;
    prs->cRun2 = 1;
}

static inline void PutDiff(BITWRITER *pbw, const REPTABLE *pTable, BYTE v)
{
    ZVPutBits(pbw, pTable->awCode[v], pTable->abLen[v]);
}

// A run's length: 0 for a run to the row end, else pieces of at most 255; piece m is the
// difference code of m >> 1 (m odd), -(m >> 1) (m even) or -128 (m = 0).
static void PutLength(BITWRITER *pbw, const REPTABLE *pTable, DWORD cLen, BOOL fToRowEnd)
{
    if (fToRowEnd) {
        PutDiff(pbw, pTable, 0x80);
        return;
    }
    for (;;) {
        DWORD m = cLen < 255 ? cLen : 255;
        BYTE v = m == 0 ? (BYTE)0x80 : (m & 1) ? (BYTE)(m >> 1) : (BYTE)(-(int)(m >> 1));
        PutDiff(pbw, pTable, v);
        cLen -= m;
        if (m < 255)
            break;
    }
}

static inline void FollowLast(REPSTATE *prs, BYTE b)
{
    if (b != prs->bLast) {
        prs->bOther = prs->bLast;
        prs->bLast = b;
    }
}

// Run lengths of kinds 2 and 3 update R1 and R2 with the run's real length, also for a
// run to the row end that was written as 0.
static void UpdateRunLengths(REPSTATE *prs, DWORD cLen)
{
    if (cLen == prs->cRun1)
        prs->cRun2 = cLen;
    else
        prs->cRun1 = cLen;
}

void ZVRepCodeRow(BITWRITER *pbw, const REPTABLE *pTable, REPSTATE *prs, const BYTE *pbCur,
                  const BYTE *pbAbove, DWORD n, DWORD cbStep, BOOL fFirstRow, BOOL fEosAtRowEnd)
{
#define CUR(i)   pbCur[(i)*cbStep]
#define ABOVE(i) pbAbove[(i)*cbStep]
    // The "stretch just written" state does not carry over into the next row.
    BOOL fAfterStretch = FALSE;
    DWORD i = 0;
    while (i < n) {
        BYTE b = CUR(i);
        if (!fAfterStretch && b == ABOVE(i)) {
            DWORD j = i + 1;
            while (j < n && CUR(j) == ABOVE(j))
                j++;
            if (prs->bMode == 2)
                ZVPutBits(pbw, 0, 1);
            else
                ZVPutBits(pbw, SEQ_ONES_ZERO(2));
            PutLength(pbw, pTable, j - i, j == n);
            FollowLast(prs, CUR(j - 1));
            i = j;
            continue;
        }
        if (b == prs->bLast) {
            DWORD j = i + 1;
            while (j < n && CUR(j) == prs->bLast)
                j++;
            if (!fAfterStretch)
                ZVPutBits(pbw, SEQ_ONES_ZERO(prs->bMode == 2 ? 2 : 3));
            PutLength(pbw, pTable, j - i, j == n);
            UpdateRunLengths(prs, j - i);
            fAfterStretch = FALSE;
            i = j;
            continue;
        }
        // "Differs by 8 or more" is the absolute difference of the two byte values.
        int iDiff = (int)b - (int)prs->bLast;
        if (b == prs->bOther && (iDiff >= 8 || iDiff <= -8)) {
            prs->bOther = prs->bLast;
            prs->bLast = b;
            DWORD j = i + 1;
            while (j < n && CUR(j) == prs->bLast)
                j++;
            if (prs->bMode == 2)
                ZVPutBits(pbw, SEQ_ONES_ZERO(1));
            else
                ZVPutBits(pbw, SEQ_ONES_ZERO(4));
            prs->bMode = 2;
            PutLength(pbw, pTable, j - i, j == n);
            UpdateRunLengths(prs, j - i);
            i = j;
            continue;
        }

        // A difference stretch: it ends at the row end, after its first byte when the next
        // byte equals it, otherwise after a byte when the next two bytes (both present)
        // equal it.
        DWORD e = i;
        for (;;) {
            BYTE bAt = CUR(e);
            e++;
            if (e >= n)
                break;
            if (CUR(e) == bAt && (e - 1 == i || (e + 1 < n && CUR(e + 1) == bAt)))
                break;
        }
        DWORD cStretch = e - i;
        DWORD cFollow = 0;
        if (e < n) {
            BYTE bEnd = CUR(e - 1);
            while (e + cFollow < n && CUR(e + cFollow) == bEnd)
                cFollow++;
        }
        BOOL fSpecial = cStretch == 1 && prs->bMode == 4 && cFollow > 0 && cFollow == prs->cRun2;
        if (fSpecial)
            ZVPutBits(pbw, 0, 1);
        else if (cStretch >= 2) {
            if (prs->bMode == 2)
                ZVPutBits(pbw, SEQ_ONES_ZERO(4));
            else if (prs->bMode == 3)
                ZVPutBits(pbw, 0, 1);
            else
                ZVPutBits(pbw, SEQ_FIVE_ONES);
        } else
            ZVPutBits(pbw, SEQ_ONES_ZERO(prs->bMode == 2 ? 3 : 1));
        for (DWORD p = i; p < e; p++) {
            BYTE bPred;
            if (fFirstRow)
                bPred = p == 0 ? 0 : CUR(p - 1);
            else
                bPred = p == 0 ? ABOVE(0) : (BYTE)((CUR(p - 1) + ABOVE(p)) >> 1);
            PutDiff(pbw, pTable, (BYTE)(CUR(p) - bPred));
            FollowLast(prs, CUR(p));
        }
        if (fSpecial) {
            // The run of length R2 that follows is implied.
            prs->cRun1 = cFollow;
            i = e + cFollow;
            fAfterStretch = FALSE;
            continue;
        }
        if (cStretch >= 2) {
            if (e < n || fEosAtRowEnd)
                ZVPutBits(pbw, s_abHuf[REP_EOS][0], s_abHuf[REP_EOS][1]);
            prs->bMode = 3;
        } else
            prs->bMode = 4;
        fAfterStretch = e < n;
        i = e;
    }
#undef CUR
#undef ABOVE
}
