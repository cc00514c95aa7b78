// The form service: what an overlay-form tool asks of a printer before it
// builds or scales a form: the values the driver family supports, a model's
// papers, resolutions and colour modes, the fit ratio between two papers, the
// selection data of the device font that prints a face, and the help file.
#include <cmath>
#include <cstring>

#include "devfont.h"
#include "formovl.h"
#include "le.h"
#include "modulekey.h"
#include "resource_types.h"
#include "taglib.h"
#include "tag_library.h"
#include "userif.h"
#include "win/resources.h"

#define FONTLIST_NAME 8 // a font list row's face name starts at this byte

namespace {

LONG Clamp(LONG l)
{
    return l < 50 ? 50 : l > 200 ? 200 : l;
}

// The n-up ratio of a page with its printable area, for two or four pages.
LONG NupRatio(const SHORT *ps, LONG lKind)
{
    if (lKind != 2 && lKind != 4)
        return 100;
    LONG x = (ps[0] - ps[2]) / 2, y = (ps[1] - ps[3]) / 2;
    LONG W = ps[0] - 2 * x, H = ps[1] - 2 * y;
    if (W <= 0 || H <= 0)
        return -1;
    LONG a, b;
    if (lKind == 2) {
        a = (H - 2 * y) * 50 / W;
        b = W * 100 / H;
    } else {
        a = (W - 2 * x) * 50 / W;
        b = (H - 2 * y) * 50 / H;
    }
    return a < b ? a : b;
}

// The ratio from a source paper to a target paper, {u16 width, u16 length}
// each.
LONG FitRatio(const WORD *pSource, const WORD *pTarget)
{
    LONG rx = pSource[0] != 0 ? (LONG)pTarget[0] * 100 / pSource[0] : 0;
    LONG ry = pSource[1] != 0 ? (LONG)pTarget[1] * 100 / pSource[1] : 0;
    LONG r;
    if ((rx <= 100 && ry > 100) || (ry <= 100 && rx > 100))
        r = rx < ry ? rx : ry;
    else
        r = (LONG)std::sqrt((double)rx * (double)ry);
    return Clamp(r);
}

// One printer opened for a form service call: its resource module and a
// model record, by the printer's driver name or by a model id.
struct FORMPRINTER
{
    HANDLE hPrinter;
    HANDLE hRes;
    PCMODELINFO pmi;
};

void ClosePrinterModel(FORMPRINTER *pfp)
{
    ZVFreeResource((PVOID)pfp->pmi);
    ZVFreeResDLL(pfp->hRes);
    if (pfp->hPrinter != NULL)
        ClosePrinter(pfp->hPrinter);
    memset(pfp, 0, sizeof *pfp);
}

// Opens the printer and its resource module, and the model of iModel (0: the
// model of the printer's driver name). FALSE, with nothing left open, when
// any of them is missing.
BOOL OpenPrinterModel(LPSTR pszPrinter, int iModel, FORMPRINTER *pfp)
{
    memset(pfp, 0, sizeof *pfp);
    if (pszPrinter == NULL)
        return FALSE;
    PRINTER_DEFAULTSA defaults = {NULL, NULL, PRINTER_ACCESS_USE};
    if (!OpenPrinterA(pszPrinter, &pfp->hPrinter, &defaults)) {
        pfp->hPrinter = NULL;
        return FALSE;
    }
    pfp->hRes = ZVLoadResDLL(pfp->hPrinter);
    if (pfp->hRes != NULL && iModel == 0)
        iModel = ZVGetPrinterModelID(pfp->hPrinter, pfp->hRes);
    if (pfp->hRes != NULL && iModel > 0 && iModel <= 0xFFFF)
        pfp->pmi = (PCMODELINFO)ZVGetResource(pfp->hRes, (WORD)iModel, RES_MODELINFO);
    if (pfp->pmi == NULL) {
        ClosePrinterModel(pfp);
        return FALSE;
    }
    return TRUE;
}

// A resource's bytes in the resource module, NULL when it is missing.
const BYTE *ResourceBytes(HANDLE hRes, WORD wId, WORD wType, DWORD *pcb)
{
    *pcb = 0;
    HMODULE hMod = (HMODULE)hRes;
    HRSRC hrsrc = FindResourceW(hMod, MAKEINTRESOURCEW(wId), MAKEINTRESOURCEW(wType));
    HGLOBAL hData = hrsrc ? LoadResource(hMod, hrsrc) : NULL;
    const BYTE *pb = hData ? (const BYTE *)LockResource(hData) : NULL;
    if (pb != NULL)
        *pcb = SizeofResource(hMod, hrsrc);
    return pb;
}

// Appends the values of pw not yet in pwOut; the new count.
WORD AddDistinct(WORD *pwOut, WORD cOut, WORD cMax, const BYTE *pb, WORD c)
{
    for (WORD i = 0; i < c; i++) {
        WORD w = MIWord(pb, 2 * (size_t)i);
        BOOL bSeen = FALSE;
        for (WORD j = 0; j < cOut && !bSeen; j++)
            bSeen = pwOut[j] == w;
        if (!bSeen && cOut < cMax)
            pwOut[cOut++] = w;
    }
    return cOut;
}

// ---- Face names -------------------------------------------------------------

BYTE CharsetOfCodePage(DWORD dwCodePage)
{
    switch (dwCodePage) {
    case 932: return 128;
    case 936: return 134;
    case 949: return 129;
    case 950: return 136;
    default: return 0;
    }
}

// The selection data of a font's metrics record: at most cbMax bytes into pb;
// 0 when the record has none or is damaged.
WORD SelectionData(HANDLE hRes, WORD wFontId, BYTE *pb, WORD cbMax)
{
    DWORD cb = 0;
    const BYTE *pfm = ResourceBytes(hRes, wFontId, RES_FONTMETRICS, &cb);
    if (pfm == NULL || cb < PFM_WIDTHS)
        return 0;
    ULONGLONG offExt = PFM_WIDTHS;
    if (pfm[PFM_FLAGS] & PFM_HASWIDTHS) {
        if (pfm[PFM_LASTCHAR] < pfm[PFM_FIRSTCHAR])
            return 0;
        offExt += (ULONGLONG)(pfm[PFM_LASTCHAR] - pfm[PFM_FIRSTCHAR] + 2) * sizeof(WORD);
    }
    if (offExt + PFM_EXT_SIZE > cb)
        return 0;
    DWORD offSecond = LeGet32(pfm + offExt + PFM_EXT_SECOND);
    if (offSecond == 0 || (ULONGLONG)offSecond + PFM_SECOND_SIZE > cb)
        return 0;
    DWORD offString = LeGet32(pfm + offSecond + PFM_SECOND_STRING);
    if (offString == 0 || (ULONGLONG)offString + PFM_STRING_BYTES > cb)
        return 0;
    WORD cbString = LeGet16(pfm + offString + PFM_STRING_LENGTH);
    if ((ULONGLONG)offString + PFM_STRING_BYTES + cbString > cb)
        return 0;
    WORD n = cbString < cbMax ? cbString : cbMax;
    memcpy(pb, pfm + offString + PFM_STRING_BYTES, n);
    return n;
}

// The font id of the first row of a font list that prints the face; 0 when
// no row does. A vertical face also needs the code page's character set.
WORD FindFace(HANDLE hRes, WORD wList, LPCSTR pszFace, BOOL bVertical, BYTE bCharset)
{
    DWORD cb = 0;
    const BYTE *pb = ResourceBytes(hRes, wList, RES_FONTLIST, &cb);
    if (pb == NULL || cb < sizeof(WORD))
        return 0;
    WORD cRows = LeGet16(pb);
    for (WORD i = 0; i < cRows && 2 + (ULONGLONG)(i + 1) * FONTLIST_ROW <= cb; i++) {
        const BYTE *pRow = pb + 2 + (size_t)i * FONTLIST_ROW;
        CHAR szName[FONTLIST_ROW - FONTLIST_NAME + 1] = {0};
        memcpy(szName, pRow + FONTLIST_NAME, FONTLIST_ROW - FONTLIST_NAME);
        if (strcmp(szName, pszFace) != 0)
            continue;
        if (bVertical && pRow[FONTLIST_CHARSET] != bCharset)
            continue;
        return LeGet16(pRow);
    }
    return 0;
}

// The font lists a model names: its own list (type 516 with the model id),
// the model's font lists and the option font lists of its slots.
WORD FindModelFace(const FORMPRINTER &fp, LPCSTR pszFace, BOOL bVertical, BYTE bCharset)
{
    PCMODELINFO pmi = fp.pmi;
    WORD wFont = FindFace(fp.hRes, MIWord(pmi, MI_MODELID), pszFace, bVertical, bCharset);
    WORD n = MIWord(pmi, MI_FONTLIST_COUNT);
    PCMODELINFO p = MITable(pmi, MI_FONTLIST_OFF);
    for (WORD i = 0; wFont == 0 && i < n; i++)
        wFont = FindFace(fp.hRes, MIWord(p, 2 * (size_t)i), pszFace, bVertical, bCharset);
    n = MIWord(pmi, MI_SLOT1_COUNT);
    p = MITable(pmi, MI_SLOT1_OFF);
    for (WORD i = 0; wFont == 0 && i < n; i++)
        wFont = FindFace(fp.hRes, MIWord(p, (size_t)i * MI_SLOT_ROW), pszFace, bVertical, bCharset);
    return wFont;
}

// ---- What the printer offers the form module (ZVFormPrinterSpec) ----------

// Bytes of a name in its wide form, without the terminator.
WORD WideBytes(LPCSTR psz)
{
    LPWSTR pszWide = ZVMultiByteToUnicode(psz);
    WORD cb = pszWide ? (WORD)ZVWStrlen(pszWide) : (WORD)(2 * strlen(psz));
    ZVMemFree(pszWide);
    return cb;
}

void CopyName(CHAR *pszOut, LPCSTR pszIn)
{
    size_t n = strlen(pszIn);
    if (n > 31)
        n = 31;
    memcpy(pszOut, pszIn, n);
    pszOut[n] = 0;
}

// The model's papers and the printer's user papers, and the longest name.
struct SPECPAPERS
{
    FORMSPECPAPER *pPapers;
    WORD cPapers;
    WORD cbLongest;
};

// A model paper's entry: sizes from the paper table, its name by the
// two-language rule, and for a paper above 256 the form id that names it.
void ModelPaper(const FORMPRINTER &fp, const PAPERTABLE *pTable, const FORMBASE *pfb, SHORT sPaper,
                FORMSPECPAPER *pe)
{
    memset(pe, 0, sizeof *pe);
    LONG lResX = MIWord(fp.pmi, MI_BASERES_X), lResY = MIWord(fp.pmi, MI_BASERES_Y);
    UINT uName = STRID_USER_SIZE;
    pe->wId = (WORD)sPaper;
    if (sPaper != ZV_PAPER_USER) {
        ULONG_PTR u = ZVGetPaperInfo(pTable, sPaper, PI_SIZE, 0);
        pe->wWidth = (WORD)(u >> 16);
        pe->wLength = (WORD)u;
        u = ZVGetPaperInfo(pTable, sPaper, PI_PRINTABLE, (int)lResX);
        pe->wPrnWidth = lResX > 0 ? (WORD)(((u >> 16) & 0xFFFF) * 254 / lResX) : 0;
        pe->wPrnLength = lResY > 0 ? (WORD)((u & 0xFFFF) * 254 / lResY) : 0;
        uName = (UINT)ZVGetPaperInfo(pTable, sPaper, PI_NAMEID, 0);
        if (sPaper > ZV_PAPER_USER && pfb != NULL)
            for (WORD i = 0; i < pfb->cEntries; i++)
                if (pfb->aEntry[i].wPaperId == (WORD)sPaper) {
                    pe->wId = pfb->aEntry[i].wFormId;
                    break;
                }
    }
    WCHAR szWide[33] = {0};
    ZVLoadString(fp.hRes, uName, szWide, 33, ZVBaseIds(fp.pmi));
    szWide[32] = 0;
    LPSTR pszName = ZVUnicodeToMultiByte(szWide);
    if (pszName != NULL)
        CopyName(pe->szName, pszName);
    ZVMemFree(pszName);
}

// Every model paper, then every user paper of the tag data. FALSE when the
// tag library or data cannot be used, or memory is short.
BOOL CollectPapers(const FORMPRINTER &fp, SPECPAPERS *psp)
{
    memset(psp, 0, sizeof *psp);
    TAGLIBRARY lib;
    if (!ZVLoadTagLibrary(fp.hPrinter, &lib))
        return FALSE;
    BOOL bOk = FALSE;
    HANDLE hTag = NULL;
    WORD *pwIds = NULL;
    PAPERTABLE *pTable = (PAPERTABLE *)ZVGetResource(fp.hRes, RESID_PAPERTABLE, RES_PAPERTABLE);
    PFORMBASE pfb = ZVGetFormBase(fp.hRes, fp.hPrinter, fp.pmi);
    LPSTR pszName = ZVGetFriendlyNameA(fp.hPrinter);
    if (pTable != NULL && pszName != NULL &&
        lib.pfnOpenTag(&hTag, pszName, (LONG)!ZVBaseIds(fp.pmi)) != 0) {
        LONG cIds = lib.pfnGetSubID(hTag, NULL, TAGCAT_USERPAPER);
        WORD cModel = MIWord(fp.pmi, MI_PAPER_COUNT);
        if (cIds >= 0 && cIds <= 0xFFFF) {
            pwIds = cIds > 0 ? (WORD *)ZVMemAlloc((SIZE_T)cIds * sizeof(WORD)) : NULL;
            LONG cGot = pwIds ? lib.pfnGetSubID(hTag, pwIds, TAGCAT_USERPAPER) : 0;
            if (cGot < 0 || cGot > cIds)
                cGot = 0;
            psp->pPapers = (FORMSPECPAPER *)ZVMemAlloc(((SIZE_T)cModel + (SIZE_T)cGot + 1) *
                                                       sizeof(FORMSPECPAPER));
            if (psp->pPapers != NULL && (cIds == 0 || pwIds != NULL)) {
                PCMODELINFO p = MITable(fp.pmi, MI_PAPER_OFF);
                for (WORD i = 0; i < cModel; i++)
                    ModelPaper(fp, pTable, pfb, MIShort(p, (size_t)i * MI_PAPER_ROW),
                               &psp->pPapers[psp->cPapers++]);
                // User papers: the entries that do not answer TAG_OK to the name query.
                for (LONG i = 0; i < cGot; i++) {
                    CHAR szName[TAG_NAME_MAX] = {0};
                    LONG lName = lib.pfnGetSubName(hTag, pwIds[i], szName, TAGCAT_USERPAPER);
                    BYTE abRec[12] = {0};
                    if (lName == TAG_OK || lib.pfnGetSubstance(hTag, pwIds[i], abRec, sizeof abRec,
                                                               TAGCAT_USERPAPER) != TAG_OK)
                        continue;
                    szName[TAG_NAME_MAX - 1] = 0;
                    FORMSPECPAPER *pe = &psp->pPapers[psp->cPapers++];
                    memset(pe, 0, sizeof *pe);
                    pe->wId =
                        (WORD)(1000 +
                               pwIds[i]); // the record's first field reads back as this sub-id
                    CopyName(pe->szName, szName);
                }
                for (WORD i = 0; i < psp->cPapers; i++) {
                    WORD cb = WideBytes(psp->pPapers[i].szName);
                    if (cb > psp->cbLongest)
                        psp->cbLongest = cb;
                }
                bOk = TRUE;
            }
        }
        lib.pfnCloseTag(hTag);
    }
    ZVMemFree(pszName);
    ZVMemFree(pwIds);
    ZVMemFree(pfb);
    ZVFreeResource(pTable);
    ZVFreeTagLibrary(&lib);
    if (!bOk) {
        ZVMemFree(psp->pPapers);
        memset(psp, 0, sizeof *psp);
    }
    return bOk;
}

void PutValues(WORD *pwOut, const WORD *pw, size_t c)
{
    if (pwOut != NULL)
        memcpy(pwOut, pw, c * sizeof(WORD));
}

} // namespace

LONG ZVFormFitMagnificationImpl(PVOID pSize, PVOID pSecond, LONG lKind)
{
    if (pSize == NULL)
        return -1;
    if (lKind != 0) {
        SHORT as[4];
        memcpy(as, pSize, sizeof as);
        return NupRatio(as, lKind);
    }
    if (pSecond == NULL)
        return -1;
    WORD awSource[2], awTarget[2];
    memcpy(awSource, pSize, sizeof awSource);
    memcpy(awTarget, pSecond, sizeof awTarget);
    return FitRatio(awSource, awTarget);
}

BOOL ZVFormHelpFileImpl(LPSTR pszPrinter, LONG lSelector, LPSTR pszPath)
{
    if (pszPrinter == NULL || pszPath == NULL)
        return FALSE;
    HANDLE hPrinter = NULL;
    PRINTER_DEFAULTSA defaults = {NULL, NULL, PRINTER_ACCESS_USE};
    if (!OpenPrinterA(pszPrinter, &hPrinter, &defaults))
        return FALSE;
    CHAR szPath[MAX_PATH];
    BOOL b = ZVGetModuleName(hPrinter, lSelector != 0 ? MK_HELPFILES : MK_HELPFILE, szPath) != 0;
    ClosePrinter(hPrinter);
    if (b)
        memcpy(pszPath, szPath, strlen(szPath) + 1);
    return b;
}

BOOL ZVFormDrvSupportCapabilitiesImpl(LPSTR pszPrinter, LONG lKind, PVOID pOut1, PVOID pOut2)
{
    FORMPRINTER fp;
    if (!OpenPrinterModel(pszPrinter, 0, &fp))
        return FALSE;
    DWORD cb = 0;
    const BYTE *pb = ResourceBytes(fp.hRes, RESID_MODELRANGE, RES_MODELRANGE, &cb);
    WORD cValues = pb != NULL && cb >= 10 ? LeGet16(pb + 4) : 0;
    WORD wModel = pb != NULL && cb >= 10 ? LeGet16(pb + 6) : 0;
    SHORT sOff = pb != NULL && cb >= 10 ? (SHORT)LeGet16(pb + 8) : 0;
    BOOL bOk = pb != NULL && cb >= 10 && sOff >= 0 && (ULONGLONG)sOff + 2ull * cValues <= cb;
    FORMPRINTER fpList;
    memset(&fpList, 0, sizeof fpList);
    PCMODELINFO pmi = NULL;
    if (bOk) {
        pmi = (PCMODELINFO)ZVGetResource(fp.hRes, wModel, RES_MODELINFO);
        bOk = pmi != NULL;
    }
    WORD *pwValues = bOk ? (WORD *)ZVMemAlloc((SIZE_T)(cValues + 1) * sizeof(WORD)) : NULL;
    WORD cLevelsAll = pmi ? MIWord(pmi, MI_FORMMEM_COUNT) : 0;
    WORD *pwLevels = bOk ? (WORD *)ZVMemAlloc((SIZE_T)(cLevelsAll + 1) * sizeof(WORD)) : NULL;
    if (pwValues == NULL || pwLevels == NULL)
        bOk = FALSE;
    if (bOk) {
        WORD c1 = AddDistinct(pwValues, 0, cValues, pb + sOff, cValues);
        WORD c2 = AddDistinct(pwLevels, 0, cLevelsAll, MITable(pmi, MI_FORMMEM_OFF), cLevelsAll);
        if (lKind == 0) {
            if (pOut1 != NULL)
                memcpy(pOut1, &c1, sizeof c1);
            if (pOut2 != NULL)
                memcpy(pOut2, &c2, sizeof c2);
        } else if (lKind == 1) {
            if (pOut1 != NULL && c1 > 0)
                memcpy(pOut1, pwValues, (size_t)c1 * sizeof(WORD));
            if (pOut2 != NULL && c2 > 0)
                memcpy(pOut2, pwLevels, (size_t)c2 * sizeof(WORD));
        }
    }
    ZVMemFree(pwValues);
    ZVMemFree(pwLevels);
    ZVFreeResource((PVOID)pmi);
    ClosePrinterModel(&fp);
    return bOk;
}

BOOL ZVFormPrinterSpecImpl(LPSTR pszPrinter, LONG lKind, LONG lModel, PVOID pOut)
{
    if (lModel <= 0 || lModel > 0xFFFF || pOut == NULL)
        return FALSE;
    FORMPRINTER fp;
    if (!OpenPrinterModel(pszPrinter, (int)lModel, &fp))
        return FALSE;
    SPECPAPERS sp;
    if (!CollectPapers(fp, &sp)) {
        ClosePrinterModel(&fp);
        return FALSE;
    }
    PCMODELINFO pmi = fp.pmi;
    BOOL bColor = (MIByte(pmi, MI_CAPS81) & MI81_COLOR) != 0;
    WORD cRes = MIWord(pmi, MI_RES_COUNT), cLevels = MIWord(pmi, MI_FORMMEM_COUNT);
    if (lKind == 0) {
        FORMSPECSUMMARY s = {2, sp.cPapers, sp.cbLongest,           sp.cPapers, sp.cbLongest,
                             3, cRes,       (WORD)(bColor ? 2 : 1), 32,         cLevels};
        memcpy(pOut, &s, sizeof s);
    } else if (lKind == 1) {
        FORMSPECLISTS l;
        memcpy(&l, pOut, sizeof l);
        static const WORD kKinds[] = {1, 2};
        static const WORD kTwo[] = {2};
        static const WORD kScales[] = {2, 4, 0};
        static const WORD kMaxZoom[] = {200};
        static const WORD kMinZoom[] = {50};

        PutValues(l.pwPaperKinds, kKinds, 2);
        if (l.pPapers != NULL && sp.cPapers > 0)
            memcpy(l.pPapers, sp.pPapers, (size_t)sp.cPapers * sizeof(FORMSPECPAPER));
        PutValues(l.pwTwo, kTwo, 1);
        PutValues(l.pwScales, kScales, 3);
        PutValues(l.pwMaxZoom, kMaxZoom, 1);
        PutValues(l.pwMinZoom, kMinZoom, 1);
        if (l.pPapers2 != NULL && sp.cPapers > 0)
            memcpy(l.pPapers2, sp.pPapers, (size_t)sp.cPapers * sizeof(FORMSPECPAPER));
        for (WORD i = 0; l.pwResolutions != NULL && i < cRes; i++)
            l.pwResolutions[i] = (WORD)(MIWord(pmi, MI_BASERES_X) >>
                                        MIShort(MITable(pmi, MI_RES_OFF), 2 * (size_t)i));
        if (l.pwColors != NULL) {
            if (bColor)
                PutValues(l.pwColors, kKinds, 2);
            else
                PutValues(l.pwColors, kTwo, 1);
        }
        if (l.pszModel != NULL) {
            memcpy(l.pszModel, pmi + MI_NAME, MI_NAME_SIZE);
            l.pszModel[MI_NAME_SIZE - 1] = 0;
        }
        for (WORD i = 0; l.pwLevels != NULL && i < cLevels; i++)
            l.pwLevels[i] = MIWord(MITable(pmi, MI_FORMMEM_OFF), 2 * (size_t)i);
    }
    ZVMemFree(sp.pPapers);
    ClosePrinterModel(&fp);
    return TRUE;
}

WORD ZVFormServiceImpl(LONG lKind, LPSTR pszPrinter, LPSTR pszFace)
{
    if (lKind != 0 && (lKind != 1 || pszFace == NULL))
        return 0;
    FORMPRINTER fp;
    if (!OpenPrinterModel(pszPrinter, 0, &fp))
        return 0;
    WORD wAnswer = 0;
    if (lKind == 0) {
        wAnswer = MIWord(fp.pmi, MI_OPTSLOTS);
    } else {
        DEVICEPROPERTY dp;
        memset(&dp, 0, sizeof dp);
        ZVGetDefProperty(fp.hRes, &dp, MIWord(fp.pmi, MI_MODELID));
        BOOL bVertical = pszFace[0] == '@';
        CHAR szFace[FONTLIST_ROW + 1] = {0};
        size_t n = strnlen(pszFace + (bVertical ? 1 : 0), FONTLIST_ROW);
        memcpy(szFace, pszFace + (bVertical ? 1 : 0), n);
        WORD wFont = n < FONTLIST_ROW
                         ? FindModelFace(fp, szFace, bVertical, CharsetOfCodePage(dp.dwCodePage))
                         : 0;
        BYTE ab[FORMSERVICE_FACE_MAX];
        WORD cb = wFont != 0 ? SelectionData(fp.hRes, wFont, ab, FORMSERVICE_FACE_MAX - 1) : 0;
        if (cb > 0) {
            // A vertical face selects its rotated form: the leading command is
            // replaced.
            static const BYTE kRotated[PFM_SELECT_ROTATED] = {0x1D, '2', ';', '2', 's', 's', 'F'};
            if (bVertical && cb >= PFM_SELECT_ROTATED)
                memcpy(ab, kRotated, sizeof kRotated);
            memcpy(pszFace, ab, cb);
            pszFace[cb] = 0;
            wAnswer = cb;
        }
    }
    ClosePrinterModel(&fp);
    return wAnswer;
}
