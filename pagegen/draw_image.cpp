// Images of block transfers: one-bit black and white images sent as they
// are, data the recorder already compressed passed through, and everything
// else turned into eight-bit grey rows and compressed through the
// compression module. The record is checked against its bitmap part before
// any of it is read.
#include "pagegen.h"

#define IMAGE_HEAD          ((DWORD)sizeof(JNLBITMAPHEAD))
#define IMAGE_WHITE         0xFFFFFF
#define IMAGE_ROP_MASKED    136 // the one-colour image painted through its white
#define IMAGE_ROP_MASKED_WF 168
#define IMAGE_METHOD_PASS   5 // encodings of data compressed by the recorder
#define IMAGE_ENC_RLE8      1
#define IMAGE_ENC_RLE4      2

struct IMAGEPART
{
    JNLBITMAPHEAD head;
    const BYTE *pTable;
    const BYTE *pData;
    DWORD cBpp;
};

static DWORD BitsOfFormat(WORD wFormat)
{
    static const DWORD adw[8] = {1, 4, 8, 8, 16, 24, 24, 32};
    return wFormat < 8 ? adw[wFormat] : 0;
}

// Grey of a colour-table entry (0x00RRGGBB).
static DWORD GreyOfEntry(DWORD dwEntry)
{
    DWORD r = (dwEntry >> 16) & 0xFF, g = (dwEntry >> 8) & 0xFF, b = dwEntry & 0xFF;
    return (r * 30 + g * 59 + b * 11) / 100;
}

// The bitmap part behind the source rectangle; FALSE when it does not fit
// the record.
static BOOL ReadPart(const BYTE *pRecord, DWORD cbRecord, BOOL fLong, IMAGEPART *pip)
{
    // The head, the destination and source rectangles, then the part size.
    DWORD off = (DWORD)sizeof(JNLBITBLTHEAD) + 2 * (fLong ? sizeof(JNLRECTL) : sizeof(JNLRECTS));
    if (cbRecord < off + 4 + IMAGE_HEAD)
        return FALSE;
    DWORD cbPart = LeGet32(pRecord + off);
    const BYTE *p = pRecord + off + 4;
    if (cbPart < IMAGE_HEAD || cbPart > cbRecord - off - 4)
        return FALSE;
    pip->head = JnlRead<JNLBITMAPHEAD>(p);
    if ((ULONGLONG)IMAGE_HEAD + pip->head.cbTable + pip->head.cbData > cbPart)
        return FALSE;
    pip->pTable = p + IMAGE_HEAD;
    pip->pData = pip->pTable + pip->head.cbTable;
    pip->cBpp = BitsOfFormat(pip->head.wFormat);
    return pip->cBpp != 0 && pip->head.lWidth > 0 && pip->head.lHeight > 0;
}

// Plain rows: each as long as the width needs, all of them inside the data.
static BOOL RowsFit(const IMAGEPART *pip)
{
    if (pip->head.lRowBytes <= 0 ||
        (ULONGLONG)pip->head.lRowBytes < ((ULONGLONG)pip->head.lWidth * pip->cBpp + 7) / 8)
        return FALSE;
    return (ULONGLONG)pip->head.lRowBytes * (ULONGLONG)pip->head.lHeight <= pip->head.cbData;
}

static void DeclareMethod(PDSPLCONTEXT pc, DWORD dwMethod, DWORD dwVariant)
{
    PDSPLSTATE ps = pc->pState;
    if (ps->adwImageMethod[DSPL_IMAGE_METHOD] == dwMethod &&
        ps->adwImageMethod[DSPL_IMAGE_VARIANT] == dwVariant)
        return;
    ps->adwImageMethod[DSPL_IMAGE_METHOD] = dwMethod;
    ps->adwImageMethod[DSPL_IMAGE_VARIANT] = dwVariant;
    if (dwMethod == ZVCOMP_GREY) {
        static const BYTE ab[2] = {1, 1};
        VtFormat(pc, GS "%ul;%ulbct{I", 2, ZVCOMP_GREY);
        VtBytes(pc, ab, sizeof ab);
        return;
    }
    BYTE ab[3] = {1, 1, (BYTE)(dwVariant == 1 ? 1 : 2)};
    VtFormat(pc, GS "%ul;%ulbct{I", 3, ZVCOMP_GREYHADAMARD);
    VtBytes(pc, ab, sizeof ab);
}

// The grey image command head; the variant of method 11 is always 1 (the
// data is compressed with the quality parameter 0 throughout).
static void GreyImageHead(PDSPLCONTEXT pc, DWORD dwMethod, DWORD cx, DWORD cy, LONG dw, LONG dh)
{
    DeclareMethod(pc, dwMethod, dwMethod == ZVCOMP_GREYHADAMARD ? 1 : 0);
    VtFormat(pc, GS "%ul;%ul;%ul;%ul;%ul;%ul;%ul;%ul;%ul;%ulscrI", 1, 1, 1, 0, dwMethod, cx, cy,
             (DWORD)dw, (DWORD)dh, 0);
}

// A one-bit image of a two-entry table sent as it is: the w bits of each
// source row from the source left, a 1 bit black, the bits past the last
// pixel zero.
static BOOL SendBits(PDSPLCONTEXT pc, const IMAGEPART *pip, LONG sl, LONG st, DWORD w, DWORD h,
                     LONG dw, LONG dh, BOOL fInvert)
{
    PDSPLSTATE ps = pc->pState;
    DWORD cbOut = (w + 7) / 8;
    BYTE *pRow = (BYTE *)HeapAlloc(ps->hHeap, 0, cbOut);
    if (pRow == NULL)
        return FALSE;
    VtFormat(pc, GS "%ul;%ul;%ul;%ul;%ul;%ul;srI", 5, w, h, (DWORD)dw, (DWORD)dh, 0);
    VtFormat(pc, GS "%ul;%ulu{I", cbOut * h, h);
    DWORD s = (DWORD)sl & 7;
    BYTE bLast = (BYTE)(0xFF << ((8 - w % 8) % 8));
    for (DWORD y = 0; y < h; y++) {
        const BYTE *pSrc = pip->pData + (size_t)(st + y) * pip->head.lRowBytes + sl / 8;
        DWORD cbSrc = (DWORD)pip->head.lRowBytes - (DWORD)(sl / 8); // bytes left in the row
        for (DWORD i = 0; i < cbOut; i++) {
            BYTE b = (BYTE)(pSrc[i] << s);
            if (s != 0 && i + 1 < cbSrc)
                b |= (BYTE)(pSrc[i + 1] >> (8 - s));
            pRow[i] = fInvert ? (BYTE)~b : b;
        }
        pRow[cbOut - 1] &= bLast;
        VtBytes(pc, pRow, cbOut);
    }
    VtText(pc, GS "erI");
    HeapFree(ps->hHeap, 0, pRow);
    return TRUE;
}

// The grey of each pixel index of an indexed image; indices past the table
// are white.
static void GreyTable(const IMAGEPART *pip, BYTE abGrey[256])
{
    DWORD cEntries = pip->head.cbTable / 4;
    for (DWORD i = 0; i < 256; i++) {
        if (pip->head.cbTable == 0 && pip->cBpp == 8)
            abGrey[i] = (BYTE)i;
        else
            abGrey[i] = (BYTE)(i < cEntries ? GreyOfEntry(LeGet32(pip->pTable + 4 * i)) : 255);
    }
}

// Rows of w grey bytes (stride padded to 4) from plain rows of the part.
static void MakeGreyRows(const IMAGEPART *pip, const BYTE *pData, LONG cbRow, LONG sl, LONG st,
                         DWORD w, DWORD h, BYTE *pGrey, DWORD cbStride)
{
    BYTE abGrey[256];
    GreyTable(pip, abGrey);
    for (DWORD y = 0; y < h; y++) {
        const BYTE *pSrc = pData + (size_t)(st + y) * cbRow;
        BYTE *pDst = pGrey + (size_t)y * cbStride;
        for (DWORD x = 0; x < w; x++) {
            DWORD px = (DWORD)sl + x;
            switch (pip->cBpp) {
            case 1: pDst[x] = abGrey[(pSrc[px / 8] >> (7 - px % 8)) & 1]; break;
            case 4: pDst[x] = abGrey[(pSrc[px / 2] >> (px % 2 ? 0 : 4)) & 0x0F]; break;
            case 8: pDst[x] = abGrey[pSrc[px]]; break;
            default: {
                const BYTE *p = pSrc + 3 * (size_t)px;
                DWORD r = pip->head.wFormat == 6 ? p[0] : p[2],
                      b = pip->head.wFormat == 6 ? p[2] : p[0];
                pDst[x] = (BYTE)((r * 30 + p[1] * 59 + b * 11) / 100);
                break;
            }
            }
        }
        memset(pDst + w, 0, cbStride - w);
    }
}

static BOOL SendGrey(PDSPLCONTEXT pc, const IMAGEPART *pip, LONG sl, LONG st, DWORD w, DWORD h,
                     LONG dw, LONG dh)
{
    PDSPLSTATE ps = pc->pState;
    const BYTE *pData = pip->pData;
    LONG cbRow = pip->head.lRowBytes;
    BYTE *pExpanded = NULL;
    if (pip->head.wEncoding == IMAGE_ENC_RLE8 || pip->head.wEncoding == IMAGE_ENC_RLE4) {
        BOOL fRle4 = pip->head.wEncoding == IMAGE_ENC_RLE4;
        if (ps->pfnExpandRLE == NULL)
            return FALSE;
        ULONGLONG cbStride = ((ULONGLONG)pip->head.lWidth * pip->cBpp + 31) / 32 * 4;
        ULONGLONG cbAll = cbStride * (ULONGLONG)pip->head.lHeight;
        if (cbAll > 0x7FFFFFFF)
            return FALSE;
        pExpanded = (BYTE *)HeapAlloc(ps->hHeap, HEAP_ZERO_MEMORY, (SIZE_T)cbAll);
        if (pExpanded == NULL)
            return FALSE;
        BITMAPINFOHEADER bih = {};
        bih.biSize = sizeof bih;
        bih.biWidth = pip->head.lWidth;
        bih.biHeight = -pip->head.lHeight;
        bih.biPlanes = 1;
        bih.biBitCount = (WORD)pip->cBpp;
        bih.biCompression = fRle4 ? BI_RLE4 : BI_RLE8;
        bih.biSizeImage = pip->head.cbData;
        if (!ps->pfnExpandRLE(&bih, pip->pData, pExpanded)) {
            HeapFree(ps->hHeap, 0, pExpanded);
            return FALSE;
        }
        pData = pExpanded;
        cbRow = (LONG)cbStride;
    }

    DWORD cbStride = (w + 3) & ~3u;
    ULONGLONG cbGreyAll = (ULONGLONG)cbStride * h;
    BYTE *pOwn = NULL;
    const BYTE *pGrey;
    if (pip->cBpp == 8 && pip->head.cbTable == 0 && sl == 0 && w == (DWORD)pip->head.lWidth &&
        (DWORD)cbRow == cbStride)
        pGrey = pData + (size_t)st * cbRow;
    else {
        if (cbGreyAll > 0x7FFFFFFF ||
            (pOwn = (BYTE *)HeapAlloc(ps->hHeap, 0, (SIZE_T)cbGreyAll)) == NULL) {
            if (pExpanded != NULL)
                HeapFree(ps->hHeap, 0, pExpanded);
            return FALSE;
        }
        MakeGreyRows(pip, pData, cbRow, sl, st, w, h, pOwn, cbStride);
        pGrey = pOwn;
    }

    // Stretched by more than the resolution allows for the lossless method:
    // the lossy one.
    ULONGLONG ullRatio = (ULONGLONG)dw * 10 / w, ullRatioY = (ULONGLONG)dh * 10 / h;
    if (ullRatioY > ullRatio)
        ullRatio = ullRatioY;
    DWORD dwMethod =
        ullRatio > (ps->adwJobRes[DSPL_X] == 300 ? 10u : 20u) ? ZVCOMP_GREYHADAMARD : ZVCOMP_GREY;

    BITMAPINFOHEADER bih = {};
    bih.biSize = sizeof bih;
    bih.biWidth = (LONG)w;
    bih.biHeight = -(LONG)h;
    bih.biPlanes = 1;
    bih.biBitCount = 8;
    bih.biCompression = BI_RGB;
    bih.biSizeImage = (DWORD)cbGreyAll;
    DWORD dwWord = ZVCOMP_MAKEWORD(dwMethod, 0);
    DWORD cbCompressed = 0;
    BYTE *pOut = NULL;
    if (ps->pfnGetCompressBufferSize != NULL && ps->pfnCompressImage != NULL) {
        DWORD cbWork = ps->pfnGetCompressBufferSize(dwWord, 0, 0, w, h, &bih);
        PVOID pWork = cbWork != 0 ? HeapAlloc(ps->hHeap, HEAP_ZERO_MEMORY, cbWork) : NULL;
        pOut = pWork != NULL ? (BYTE *)HeapAlloc(ps->hHeap, 0, (SIZE_T)cbGreyAll) : NULL;
        if (pOut != NULL) {
            cbCompressed = ps->pfnCompressImage(dwWord, 0, 0, w, h, &bih, 0, pGrey, pOut,
                                                (DWORD)cbGreyAll, pWork);
            if (cbCompressed > cbGreyAll)
                cbCompressed = 0;
        }
        if (pWork != NULL)
            HeapFree(ps->hHeap, 0, pWork);
    }

    GreyImageHead(pc, dwMethod, w, h, dw, dh);
    if (cbCompressed != 0) {
        VtFormat(pc, GS "%ul;%ulcr{I", cbCompressed, h);
        VtBytes(pc, pOut, cbCompressed);
    } else {
        VtFormat(pc, GS "%ul;%ulcu{I", w * h, h);
        for (DWORD y = 0; y < h; y++)
            VtBytes(pc, pGrey + (size_t)y * cbStride, w);
    }
    VtText(pc, GS "ecrI");
    if (pOut != NULL)
        HeapFree(ps->hHeap, 0, pOut);
    if (pOwn != NULL)
        HeapFree(ps->hHeap, 0, pOwn);
    if (pExpanded != NULL)
        HeapFree(ps->hHeap, 0, pExpanded);
    return TRUE;
}

// A one-bit image's 1 bits print in the foreground grey, which the last pen,
// text or glyph may have left at another level: a black-and-white image
// selects black for them. An operation with the pattern keeps the brush that
// the block transfer selected into the foreground.
static void BlackInk(PDSPLCONTEXT pc, DWORD r)
{
    if ((r >> 4) == (r & 0x0F))
        VtGrey(pc, DSPL_CK_FORE, 0);
}

BOOL DsplImageOutput(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord, BOOL fLong)
{
    if ((pRecord[offsetof(JNLBITBLTHEAD, bFlags)] & JNL_BLT_SOURCE) == 0)
        return FALSE;
    IMAGEPART ip;
    if (!ReadPart(pRecord, cbRecord, fLong, &ip))
        return FALSE;
    const BYTE *pDst = pRecord + sizeof(JNLBITBLTHEAD);
    JNLRECTL rclDst = DsplRecordRect(pDst, fLong);
    JNLRECTL rclSrc = DsplRecordRect(pDst + DsplRectSize(fLong), fLong);
    LONG l = rclDst.left, t = rclDst.top;
    LONG dw = rclDst.right - l, dh = rclDst.bottom - t;
    LONG sl = rclSrc.left, st = rclSrc.top, sr = rclSrc.right, sb = rclSrc.bottom;
    // An empty or inverted rectangle, or a source outside the bitmap, shows nothing.
    if (dw <= 0 || dh <= 0 || sl < 0 || st < 0 || sr <= sl || sb <= st || sr > ip.head.lWidth ||
        sb > ip.head.lHeight)
        return FALSE;
    DWORD w = (DWORD)(sr - sl), h = (DWORD)(sb - st);
    DWORD r = JnlRead<JNLBITBLTHEAD>(pRecord).wRop4 & 0xFF;

    if (ip.head.wEncoding == IMAGE_METHOD_PASS || ip.head.wEncoding == ZVCOMP_GREY ||
        ip.head.wEncoding == ZVCOMP_GREYHADAMARD) {
        // Compressed by the recorder: the data holds the part's rows whole.
        if (ip.head.cbData == 0)
            return FALSE;
        VtAbsolutePosition(pc, l, t, TRUE);
        if (ip.head.wEncoding == IMAGE_METHOD_PASS) {
            // The recorder's one-bit data: it compresses an image of the
            // table {black, white} with its bits inverted, so under either
            // black-and-white table a 1 bit of the data is black.
            if (ip.head.cbTable == 8) {
                DWORD c0 = LeGet32(ip.pTable) & IMAGE_WHITE,
                      c1 = LeGet32(ip.pTable + 4) & IMAGE_WHITE;
                if ((c0 == 0 && c1 == IMAGE_WHITE) || (c0 == IMAGE_WHITE && c1 == 0))
                    BlackInk(pc, r);
            }
            VtFormat(pc, GS "%ul;%ul;%ul;%ul;%ul;%ul;srI", 5, (DWORD)ip.head.lWidth,
                     (DWORD)ip.head.lHeight, (DWORD)dw, (DWORD)dh, 0);
            VtFormat(pc, GS "%ul;%ulr{I", ip.head.cbData, (DWORD)ip.head.lHeight);
            VtBytes(pc, ip.pData, ip.head.cbData);
            VtText(pc, GS "erI");
            return TRUE;
        }
        GreyImageHead(pc, ip.head.wEncoding, (DWORD)ip.head.lWidth, (DWORD)ip.head.lHeight, dw, dh);
        VtFormat(pc, GS "%ul;%ulcr{I", ip.head.cbData, (DWORD)ip.head.lHeight);
        VtBytes(pc, ip.pData, ip.head.cbData);
        VtText(pc, GS "ecrI");
        return TRUE;
    }

    if (ip.cBpp == 16 || ip.cBpp == 32)
        return FALSE; // no grey conversion for these
    if (ip.head.wEncoding == IMAGE_ENC_RLE8 || ip.head.wEncoding == IMAGE_ENC_RLE4) {
        if (ip.cBpp != (ip.head.wEncoding == IMAGE_ENC_RLE4 ? 4u : 8u) || ip.head.cbData == 0)
            return FALSE;
    } else if (ip.head.wEncoding != 0 || !RowsFit(&ip))
        return FALSE;
    if (ip.head.wFormat == 0 && ip.head.wEncoding == 0 && ip.head.cbTable == 8) {
        DWORD c0 = LeGet32(ip.pTable) & IMAGE_WHITE, c1 = LeGet32(ip.pTable + 4) & IMAGE_WHITE;
        if ((c0 == 0 && c1 == IMAGE_WHITE) || (c0 == IMAGE_WHITE && c1 == 0)) {
            VtAbsolutePosition(pc, l, t, TRUE);
            BlackInk(pc, r);
            return SendBits(pc, &ip, sl, st, w, h, dw, dh, c0 != IMAGE_WHITE);
        }
        if ((c0 == IMAGE_WHITE) != (c1 == IMAGE_WHITE) && (r & 0xFF) == IMAGE_ROP_MASKED) {
            VtAbsolutePosition(pc, l, t, TRUE);
            VtGrey(pc, DSPL_CK_FORE, GreyOfEntry(c0 == IMAGE_WHITE ? c1 : c0));
            VtWriteFunction(pc, DSPL_WF_IMAGE, IMAGE_ROP_MASKED_WF);
            return SendBits(pc, &ip, sl, st, w, h, dw, dh, c0 != IMAGE_WHITE);
        }
    }
    VtAbsolutePosition(pc, l, t, TRUE);
    return SendGrey(pc, &ip, sl, st, w, h, dw, dh);
}
