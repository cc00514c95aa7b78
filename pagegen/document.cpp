// Document and page flow: DsplStartDoc, the slot table, the end slots, the
// attribute blocks, module loading and the carry-over of a state (slot 23).
#include "jnl_reader.h"
#include "modulekey.h"
#include "pagegen.h"
#include "resource_types.h"
#include "settings.h"
#include "zvlasterr.h"
#include "win/loader.h"

#define DSPL_HEAP_INITIAL 0x2000

static void FillSlots(PDSPLSTATE ps)
{
    FARPROC *a = ps->apfnSlots;
    a[DSPL_SLOT_STARTDOC] = reinterpret_cast<FARPROC>(DsplStartDoc);
    a[DSPL_SLOT_ENDDOC] = reinterpret_cast<FARPROC>(DsplEndDoc);
    a[DSPL_SLOT_ENDDOCKEEP] = reinterpret_cast<FARPROC>(DsplEndDocKeep);
    a[DSPL_SLOT_STARTPAGE] = reinterpret_cast<FARPROC>(DsplStartPage);
    a[DSPL_SLOT_ENDPAGE] = reinterpret_cast<FARPROC>(DsplEndPage);
    a[DSPL_SLOT_NOP] = reinterpret_cast<FARPROC>(DsplNop);
    a[DSPL_SLOT_BEGINPATH] = reinterpret_cast<FARPROC>(DsplBeginPath);
    a[DSPL_SLOT_ENDPATH] = reinterpret_cast<FARPROC>(DsplEndPath);
    a[DSPL_SLOT_TEXTOUT] = reinterpret_cast<FARPROC>(DsplTextOut);
    a[DSPL_SLOT_TEXTOUTLONG] = reinterpret_cast<FARPROC>(DsplTextOutLong);
    a[DSPL_SLOT_GLYPHBITMAP] = reinterpret_cast<FARPROC>(DsplGlyphBitmap);
    a[DSPL_SLOT_GLYPHBITMAPLONG] = reinterpret_cast<FARPROC>(DsplGlyphBitmapLong);
    a[DSPL_SLOT_DELETEGLYPH] = reinterpret_cast<FARPROC>(DsplDeleteGlyph);
    a[DSPL_SLOT_DRAWPOINTS] = reinterpret_cast<FARPROC>(DsplDrawPoints);
    a[DSPL_SLOT_BITBLT] = reinterpret_cast<FARPROC>(DsplBitBlt);
    a[DSPL_SLOT_BITBLTLONG] = reinterpret_cast<FARPROC>(DsplBitBltLong);
    a[DSPL_SLOT_SETORIGIN] = reinterpret_cast<FARPROC>(DsplSetOrigin);
    a[DSPL_SLOT_SETCLIP] = reinterpret_cast<FARPROC>(DsplSetClip);
    a[DSPL_SLOT_SETPEN] = reinterpret_cast<FARPROC>(DsplSetPen);
    a[DSPL_SLOT_SETBRUSH] = reinterpret_cast<FARPROC>(DsplSetBrush);
    a[DSPL_SLOT_SETTEXTCOLOR] = reinterpret_cast<FARPROC>(DsplSetTextColor);
    a[DSPL_SLOT_SETROP2MIX] = reinterpret_cast<FARPROC>(DsplSetRop2Mix);
    a[DSPL_SLOT_FORMOVERLAY] = reinterpret_cast<FARPROC>(DsplFormOverlay);
    a[DSPL_SLOT_COPYSTATE] = reinterpret_cast<FARPROC>(DsplCopyState);
}

// The duplex values of the document: binding edge, orientation, offsets Y
// and X, margins 1 and 2, and the second orientation-code pair.
static void RecordDuplexValues(PDSPLCONTEXT pc, PDSPLSTATE ps)
{
    ps->wBindEdge = (WORD)pc->js.ex.sBindEdge;
    ps->alDuplex[DSPL_DUPLEX_ORIENTATION] = (SHORT)pc->js.wOrientation;
    ps->alDuplex[DSPL_DUPLEX_OFFSETY] = pc->js.ex.sOffsetY;
    ps->alDuplex[DSPL_DUPLEX_OFFSETX] = pc->js.ex.sOffsetX;
    ps->alDuplex[DSPL_DUPLEX_MARGIN1] = pc->js.ex.sBindMargin1;
    ps->alDuplex[DSPL_DUPLEX_MARGIN2] = pc->js.ex.sBindMargin2;
    if ((BYTE)pc->js.ex.wLayout & LAYOUT_UPSIDEDOWN)
        ps->wDuplexFlags |= DSPL_DF_ROTATE;
    else
        ps->wDuplexFlags &= (WORD)~DSPL_DF_ROTATE;
}

// Undoes a failed start: nothing stays loaded and the context names no state.
static BOOL FailStart(PDSPLCONTEXT pc, DWORD dwError)
{
    PDSPLSTATE ps = pc->pState;
    if (ps != NULL) {
        DsplUnloadCompress(ps);
        DsplFreeBlocks(ps);
        HANDLE hHeap = ps->hHeap;
        pc->pState = NULL;
        HeapDestroy(hHeap);
    }
    ZVSetLastError(dwError);
    return FALSE;
}

ZVEXPORT BOOL DsplStartDoc(PDSPLCONTEXT pc)
{
    if (pc == NULL) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    pc->pState = NULL;
    // The data file path comes from the spooled job: it must end inside its field.
    if (memchr(pc->js.szDataFile, 0, sizeof pc->js.szDataFile) == NULL || pc->pOps == NULL ||
        pc->pOps->pfnWrite == NULL || pc->pOps->pfnWriteString == NULL ||
        pc->pOps->pfnPrintf == NULL || pc->pOps->pfnFlush == NULL) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HANDLE hHeap = HeapCreate(HEAP_NO_SERIALIZE, DSPL_HEAP_INITIAL, 0);
    if (hHeap == NULL) {
        ZVSetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    PDSPLSTATE ps = (PDSPLSTATE)HeapAlloc(hHeap, HEAP_ZERO_MEMORY, sizeof(DSPLSTATE));
    if (ps == NULL) {
        HeapDestroy(hHeap);
        ZVSetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    pc->pState = ps;
    memset(ps, 0, sizeof *ps);

    FillSlots(ps);
    ps->hHeap = hHeap;
    ps->hResource = pc->hResource;
    ps->pszDataFile = pc->js.szDataFile;
    ps->adwImageMethod[DSPL_IMAGE_METHOD] = 0;
    ps->adwImageMethod[DSPL_IMAGE_VARIANT] = 0;
    ps->bPacked = 0;

    PMODELINFO pmi = (PMODELINFO)ZVGetResource(pc->hResource, pc->js.wModelId, RES_MODELINFO);
    if (pmi == NULL)
        return FailStart(pc, ERROR_INVALID_DATA);
    if ((MIByte(pmi, MI_PACKED_BYTE) & MI_PACKED_BIT) && !DsplRecording(pc))
        ps->bPacked |= DSPL_PACKED_ALLOWED;

    ps->dwClipFromPath = 0;
    for (int i = 0; i < DSPL_BLOCK_COUNT; i++)
        ps->apBlocks[i] = NULL;
    ps->cPages = 0;
    RecordDuplexValues(pc, ps);
    ps->lPosX = DSPL_NOPOS_X;
    ps->lPosY = DSPL_NOPOS_Y;
    DsplForgetFonts(ps);
    ps->wEdgeAdjust = (MIByte(pmi, MI_EDGE_BYTE) & MI_EDGE_BIT) ? 0 : 1;
    ps->dwEdgeFlag = ps->wEdgeAdjust == 0 ? 1 : 0;

    // The model record stays for the job setup; DsplDocumentStart frees it.
    if (!DsplDocumentStart(pc, pmi))
        return FailStart(pc, GetLastError() != 0 ? GetLastError() : ERROR_MOD_NOT_FOUND);
    return TRUE;
}

// ---- End of document ---------------------------------------------------------

// The end step and the release of the heap. Both end slots free the
// attribute blocks and null the state pointer: the blocks' only reference
// lives in the state that the heap holds.
static BOOL EndDocument(PDSPLCONTEXT pc)
{
    if (!DsplUsable(pc))
        return FALSE;
    PDSPLSTATE ps = pc->pState;
    DsplFreeBlocks(ps);
    BOOL bResult = DsplDocumentEnd(pc);
    HANDLE hHeap = ps->hHeap;
    pc->pState = NULL;
    HeapDestroy(hHeap);
    return bResult;
}

BOOL DsplEndDoc(PDSPLCONTEXT pc)
{
    return EndDocument(pc);
}

BOOL DsplEndDocKeep(PDSPLCONTEXT pc)
{
    return EndDocument(pc);
}

// ---- Pages -------------------------------------------------------------------

BOOL DsplStartPage(PDSPLCONTEXT pc, DWORD dwUnused)
{
    if (!DsplUsable(pc))
        return FALSE;
    PDSPLSTATE ps = pc->pState;
    ps->dwPathDepth = 0;
    ps->adwLine[DSPL_LINE_PATTERN] = DSPL_CACHE_NONE;
    ps->dwClipMode = 0;
    // The page starts without a clip block, so no rectangle of an earlier
    // page may be taken for the clip in force when a path is painted.
    memset(ps->alClip, 0, sizeof ps->alClip);
    DsplResetAttributes(pc);
    if (ps->apBlocks[DSPL_BLOCK_PEN] == NULL || ps->apBlocks[DSPL_BLOCK_BRUSH] == NULL)
        return FALSE;
    DsplPageStartCommands(pc);
    return TRUE;
}

BOOL DsplEndPage(PDSPLCONTEXT pc)
{
    if (!DsplUsable(pc))
        return FALSE;
    DsplPageEndCommands(pc);
    VtPacked(pc, FALSE);
    if (!DsplRecording(pc)) {
        BYTE bFormFeed = 0x0C;
        pc->pOps->pfnWrite(pc->pOps, &bFormFeed, 1);
    }
    return pc->pOps->pfnFlush(pc->pOps);
}

BOOL DsplNop(PDSPLCONTEXT pc, DWORD dw1, DWORD dw2)
{
    return TRUE;
}

// ---- Attribute blocks ----------------------------------------------------------

void DsplFreeBlock(PDSPLSTATE ps, int iBlock)
{
    if (ps->apBlocks[iBlock] != NULL)
        GlobalFree((HGLOBAL)ps->apBlocks[iBlock]);
    ps->apBlocks[iBlock] = NULL;
    ps->acbBlocks[iBlock] = 0;
}

void DsplFreeBlocks(PDSPLSTATE ps)
{
    for (int i = 0; i < DSPL_BLOCK_COUNT; i++)
        DsplFreeBlock(ps, i);
}

BOOL DsplStoreBlock(PDSPLSTATE ps, int iBlock, const BYTE *pRecord, DWORD cbRecord, BOOL fVariable)
{
    // Same size class: same length and neither the old nor the new block
    // of a variable kind (styled pen, pattern brush).
    static_assert(DSPL_BLOCK_COUNT == 5);
    BOOL fReuse = ps->apBlocks[iBlock] != NULL && ps->acbBlocks[iBlock] == cbRecord && !fVariable &&
                  (ps->dwBlockVariable & (1u << iBlock)) == 0;
    if (!fReuse) {
        DsplFreeBlock(ps, iBlock);
        ps->apBlocks[iBlock] = (PBYTE)GlobalAlloc(GPTR, cbRecord);
        if (ps->apBlocks[iBlock] == NULL) {
            ZVSetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        ps->acbBlocks[iBlock] = cbRecord;
    }
    memcpy(ps->apBlocks[iBlock], pRecord, cbRecord);
    if (fVariable)
        ps->dwBlockVariable |= 1u << iBlock;
    else
        ps->dwBlockVariable &= ~(1u << iBlock);
    return TRUE;
}

// ---- Modules -------------------------------------------------------------------

HMODULE DsplLoadModule(PDSPLCONTEXT pc, int iKey)
{
    CHAR szPath[MAX_PATH + 1];
    memset(szPath, 0, sizeof szPath);
    if (memchr(pc->js.szDataFile, 0, sizeof pc->js.szDataFile) == NULL ||
        !ZVGetModuleName(NULL, iKey, szPath, pc->js.szDataFile))
        return NULL;
    szPath[MAX_PATH] = 0;
    return LoadLibraryA(szPath);
}

void DsplUnloadCompress(PDSPLSTATE ps)
{
    if (ps->hCompress != NULL)
        FreeLibrary(ps->hCompress);
    ps->hCompress = NULL;
    ps->pfnGetCompressBufferSize = NULL;
    ps->pfnCompressImage = NULL;
    ps->pfnCompressGlyph = NULL;
    ps->pfnExpandRLE = NULL;
}

BOOL DsplCheckRecord(const BYTE *pRecord, DWORD cbRecord, BYTE bType1, BYTE bType2)
{
    if (pRecord == NULL || cbRecord == 0 || (pRecord[0] != bType1 && pRecord[0] != bType2) ||
        ZVJnlRecordSize(pRecord, cbRecord) != cbRecord) {
        ZVSetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    return TRUE;
}

// ---- Carry-over of a state (slot 23) ----------------------------------------

struct CARRIED
{
    LONG lBindEdge;
    LONG lOrientation;
    LONG lOffsetY;
    LONG lOffsetX;
    LONG lMargin1;
    LONG lMargin2;
    BOOL fRotate;
};

static LONG Bound(LONG v, LONG l)
{
    if (l < 0)
        l = -l;
    if (v >= l)
        return l;
    if (v <= -l)
        return -l;
    return v;
}

static LONG OrientationCode(LONG o, BOOL t, BOOL fFirst)
{
    if (fFirst)
        return o == 1 ? (t ? 2 : 0) : (t ? 3 : 1);
    return o == 1 ? (t ? 3 : 1) : (t ? 2 : 0);
}

// The source's state over the destination's, the destination keeping its
// own heap and modules and taking copies of the blocks and dash buffer.
static BOOL DeepCopy(PDSPLCONTEXT pd, PDSPLSTATE pD, PDSPLSTATE pS)
{
    // Copies of the source's blocks and dash buffer, made before anything
    // of the destination is released.
    PBYTE apCopies[DSPL_BLOCK_COUNT] = {};
    for (int i = 0; i < DSPL_BLOCK_COUNT; i++) {
        if (pS->apBlocks[i] == NULL)
            continue;
        apCopies[i] = (PBYTE)GlobalAlloc(GPTR, pS->acbBlocks[i]);
        if (apCopies[i] == NULL) {
            for (int j = 0; j < i; j++)
                if (apCopies[j] != NULL)
                    GlobalFree((HGLOBAL)apCopies[j]);
            ZVSetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        memcpy(apCopies[i], pS->apBlocks[i], pS->acbBlocks[i]);
    }
    DWORD *pdwDash = NULL;
    if (pS->pdwDash != NULL && pS->cDash != 0) {
        pdwDash = (DWORD *)HeapAlloc(pD->hHeap, 0, pS->cDash * sizeof(DWORD));
        if (pdwDash == NULL) {
            for (int j = 0; j < DSPL_BLOCK_COUNT; j++)
                if (apCopies[j] != NULL)
                    GlobalFree((HGLOBAL)apCopies[j]);
            ZVSetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        memcpy(pdwDash, pS->pdwDash, pS->cDash * sizeof(DWORD));
    }

    DsplFreeBlocks(pD);
    if (pD->pdwDash != NULL)
        HeapFree(pD->hHeap, 0, pD->pdwDash);
    DSPLSTATE own = *pD;
    *pD = *pS;
    pD->hHeap = own.hHeap;
    pD->hResource = own.hResource;
    pD->hCompress = own.hCompress;
    pD->pfnGetCompressBufferSize = own.pfnGetCompressBufferSize;
    pD->pfnCompressImage = own.pfnCompressImage;
    pD->pfnCompressGlyph = own.pfnCompressGlyph;
    pD->pfnExpandRLE = own.pfnExpandRLE;
    pD->pszDataFile = pd->js.szDataFile;
    pD->pdwDash = pdwDash;
    if (pdwDash == NULL)
        pD->cDash = 0;
    for (int i = 0; i < DSPL_BLOCK_COUNT; i++)
        pD->apBlocks[i] = apCopies[i];

    return TRUE;
}

// Two forms, each leaving one owner for every heap, module and block:
// - a destination with a document of its own keeps its own heap, compression
//   module and resource module and takes everything else from the source, the
//   attribute blocks and the dash buffer as copies of its own;
// - a destination without a document takes the source's state over whole
//   (heap, modules, blocks); the source then holds no state.
BOOL DsplCopyState(PDSPLCONTEXT pd, PDSPLCONTEXT psrc)
{
    if (pd == NULL || !DsplUsable(psrc) || pd == psrc || pd->pState == psrc->pState) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PDSPLSTATE pS = psrc->pState;
    PDSPLSTATE pD = pd->pState;

    CARRIED c;
    BOOL fSame = pS->alDuplex[DSPL_DUPLEX_ORIENTATION] == (SHORT)pd->js.wOrientation;
    if (fSame) {
        c.lBindEdge = pS->wBindEdge;
        c.lOrientation = pS->alDuplex[DSPL_DUPLEX_ORIENTATION];
        c.lOffsetY = pS->alDuplex[DSPL_DUPLEX_OFFSETY];
        c.lOffsetX = pS->alDuplex[DSPL_DUPLEX_OFFSETX];
        c.lMargin1 = pS->alDuplex[DSPL_DUPLEX_MARGIN1];
        c.lMargin2 = pS->alDuplex[DSPL_DUPLEX_MARGIN2];
        c.fRotate = (pS->wDuplexFlags & DSPL_DF_ROTATE) != 0;
        pS->wDuplexFlags |= DSPL_DF_SAMEORIENT;
    } else {
        c.lBindEdge = (WORD)psrc->js.ex.sBindEdge;
        c.lOrientation = (SHORT)psrc->js.wOrientation;
        c.lOffsetY = psrc->js.ex.sOffsetY;
        c.lOffsetX = psrc->js.ex.sOffsetX;
        c.lMargin1 = psrc->js.ex.sBindMargin1;
        c.lMargin2 = psrc->js.ex.sBindMargin2;
        c.fRotate = ((BYTE)psrc->js.ex.wLayout & LAYOUT_UPSIDEDOWN) != 0;
        pS->wDuplexFlags &= (WORD)~DSPL_DF_SAMEORIENT;
    }

    // The source leaves packed mode in its stream before the copy, so that
    // the copied packed byte agrees with what its output has seen.
    VtPacked(psrc, FALSE);

    if (pD == NULL) {
        pd->pState = pS;
        psrc->pState = NULL;
        pD = pS;
        pD->pszDataFile = pd->js.szDataFile;
    } else if (!DeepCopy(pd, pD, pS))
        return FALSE;

    BOOL fOrientEqual = (SHORT)psrc->js.wOrientation == (SHORT)pd->js.wOrientation;
    BOOL fRotateDiffers =
        (((BYTE)psrc->js.ex.wLayout ^ (BYTE)pd->js.ex.wLayout) & LAYOUT_UPSIDEDOWN) != 0;
    LONG lCode =
        OrientationCode(c.lOrientation, c.fRotate, fOrientEqual || fRotateDiffers || fSame);

    PMODELINFO pmi = (PMODELINFO)ZVGetResource(psrc->hResource, psrc->js.wModelId, RES_MODELINFO);
    if (pmi == NULL) {
        ZVSetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }

    OUTPUTOPS *pOps = psrc->pOps;
    if ((BYTE)pd->js.ex.wLayout & LAYOUT_DUPLEX) {
        c.lOffsetX = 0;
        c.lOffsetY = 0;
        LONG l = MIShort(pmi, MI_MAXBINDMARGIN);
        LONG a = Bound(c.lMargin1, l);
        LONG b = Bound(c.lMargin2, l);
        LONG fx = 0, fy = 0, bx = 0, by = 0;
        switch (c.lBindEdge) {
        case 0:
            if (fSame) {
                fx = a;
                bx = -b;
            } else {
                fy = a;
                by = -b;
            }
            break;
        case 1:
            if (fSame) {
                fy = a;
                by = -b;
            } else {
                fx = a;
                bx = -b;
            }
            break;
        case 2:
            if (fSame) {
                fx = -a;
                bx = b;
            } else {
                fy = a;
                by = -b;
            }
            break;
        default:
            // An edge outside 0..2 has no offsets, as at the job setup.
            break;
        }
        LONG lRes = (WORD)pd->js.ex.sResX;
        VtFormatOps(pOps, GS "%l;%l;%lfsoO", (LONG)3, ConvertmmDot(fx, lRes, 1),
                    ConvertmmDot(fy, lRes, 1));
        VtFormatOps(pOps, GS "%l;%l;%lbsoO", (LONG)3, ConvertmmDot(bx, lRes, 1),
                    ConvertmmDot(by, lRes, 1));
        LONG o = c.lOrientation;
        BOOL t = c.fRotate;
        if (fSame)
            lCode = o == 1 ? (t ? 2 : 0) : (t ? 3 : 1);
        else if (c.lBindEdge == 0)
            lCode = o == 1 ? (t ? 3 : 1) : (t ? 0 : 2);
        else
            lCode = o == 1 ? (t ? 1 : 3) : (t ? 2 : 0);
    }
    VtFormatOps(pOps, GS "%lpoE", lCode);
    ZVFreeResource(pmi);

    // The destination carries these values from now on.
    pD->wBindEdge = (WORD)c.lBindEdge;
    pD->alDuplex[DSPL_DUPLEX_ORIENTATION] = c.lOrientation;
    pD->alDuplex[DSPL_DUPLEX_OFFSETY] = c.lOffsetY;
    pD->alDuplex[DSPL_DUPLEX_OFFSETX] = c.lOffsetX;
    pD->alDuplex[DSPL_DUPLEX_MARGIN1] = c.lMargin1;
    pD->alDuplex[DSPL_DUPLEX_MARGIN2] = c.lMargin2;
    if (c.fRotate)
        pD->wDuplexFlags |= DSPL_DF_ROTATE;
    else
        pD->wDuplexFlags &= (WORD)~DSPL_DF_ROTATE;
    return TRUE;
}
