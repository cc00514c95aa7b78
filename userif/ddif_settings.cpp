// The data interface's record-valued settings: paper size, pages per sheet,
// zoom, halftone, duplex and the resolution's setter.
#include <cstring>

#include "ddif_call.h"
#include "devcaps.h"

namespace {

// Answers range, get and set requests by copying a record between c->pData and a local, and
// translating it to and from the fields of c->dm within limits read from the model table. In the
// functions that look at c->op, a value that is neither range nor get is handled as set. The
// settings meet in c->dm: a new paper can rewrite the zoom ratios and drop duplex, fit to paper
// changes which paper decides about duplex, and a booklet dictates the binding. Fields that a
// helper reads must therefore be stored before it is called.
LONG DotsToTenthMM(LONG lDots, LONG lRes)
{
    return lRes > 0 ? lDots * 254 / lRes : 0;
}

// Adds half the divisor before dividing, where DotsToTenthMM truncates: 110 dots at 600 dpi give
// 28240 / 600 = 47 here but 27940 / 600 = 46 there. A resolution of zero or less gives 0 instead
// of a division by zero.
LONG LimitToTenthMM(LONG lDots, LONG lRes)
{
    return lRes > 0 ? (lDots * 254 + lRes / 2) / lRes : 0;
}

struct LIMITS
{
    LONG lMinW, lMinL, lMaxW, lMaxL; // 0.1 mm, rounded half up
};

// Reads four consecutive words at an offset that is itself stored in the model table, in the order
// minimum width, minimum length, maximum width, maximum length. Widths are scaled by the X
// resolution and lengths by the Y resolution, so the order must match the fields of LIMITS.
LIMITS Limits(PCMODELINFO pmi)
{
    WORD off = MIWord(pmi, MI_LIMITS_OFF);
    LONG lResX = MIWord(pmi, MI_BASERES_X), lResY = MIWord(pmi, MI_BASERES_Y);
    return {LimitToTenthMM(MIWord(pmi, off), lResX), LimitToTenthMM(MIWord(pmi, off + 2), lResY),
            LimitToTenthMM(MIWord(pmi, off + 4), lResX),
            LimitToTenthMM(MIWord(pmi, off + 6), lResY)};
}

BOOL Portrait(const DRIVERDEVMODE &dm)
{
    return dm.dm.dmOrientation != DMORIENT_LANDSCAPE;
}

BOOL Fit(const DRIVERDEVMODE &dm)
{
    return (dm.ex.wLayout & LAYOUT_FIT) != 0;
}

// The paper the page prints on: the output paper with fit to paper.
SHORT PaperInUse(const DRIVERDEVMODE &dm)
{
    return Fit(dm) ? dm.ex.sOutputPaper : dm.dm.dmPaperSize;
}

// Merging must be switched on as well as being of kind 2, because sMergeKind keeps a value while
// LAYOUT_MERGE is clear.
BOOL Booklet(const DRIVERDEVMODE &dm)
{
    return (dm.ex.wLayout & LAYOUT_MERGE) && dm.ex.sMergeKind == 2;
}

// Derives the public duplex field from the private binding edge and the orientation: edge 1 on a
// portrait page or another edge on a landscape page gives 3 (DMDUP_HORIZONTAL), the other two
// cases give 2 (DMDUP_VERTICAL). Call it after either input changes, or the two parts of the
// device mode disagree.
void SetDmDuplex(DRIVERDEVMODE *pdm)
{
    BOOL bPortrait = Portrait(*pdm);
    SHORT e = pdm->ex.sBindEdge;
    pdm->dm.dmDuplex = (SHORT)(((e == 1 && bPortrait) || (e != 1 && !bPortrait)) ? 3 : 2);
}

// A booklet binds on the edge its order implies, without margins.
void BookletBinding(DRIVERDEVMODE *pdm)
{
    // Does nothing unless booklet and duplex are both on, so setters can call it unconditionally
    // as their last step.
    if (!Booklet(*pdm) || !(pdm->ex.wLayout & LAYOUT_DUPLEX))
        return;
    pdm->ex.sBindMargin1 = pdm->ex.sBindMargin2 = 0;
    pdm->ex.dwJobFlags &= ~(DWORD)JOB_BACKFIRST;
    // Landscape takes edge 1, portrait takes edge 2 for orders 1 and 3 and edge 0 for the others.
    // With these edges SetDmDuplex arrives at 2 in both orientations.
    if (!Portrait(*pdm))
        pdm->ex.sBindEdge = 1;
    else
        pdm->ex.sBindEdge = (pdm->ex.wMergeOrder == 1 || pdm->ex.wMergeOrder == 3) ? 2 : 0;
    SetDmDuplex(pdm);
}

// Width and length in 0.1 mm of a paper id; the user size from the private
// part. FALSE for a paper the paper table does not know.
BOOL PaperSize(const DDCALL *c, SHORT sPaper, LONG *plW, LONG *plL)
{
    if (sPaper == ZV_PAPER_USER) {
        const DRIVEREXTRA &x = c->dm.ex;
        // Unit 1 already holds 0.1 mm. Otherwise the numbers are hundredths of an inch and are
        // rounded: 850 becomes (215900 + 50) / 100 = 2159, which is 215.9 mm.
        if (x.sUserUnit == 1) {
            *plW = x.wUserWidth;
            *plL = x.wUserLength;
        } else {
            *plW = ((LONG)x.wUserWidth * 254 + 50) / 100;
            *plL = ((LONG)x.wUserLength * 254 + 50) / 100;
        }
        return TRUE;
    }
    // The size comes back packed, width in the high 16 bits and length in the low 16, and 0 means
    // that there is no such paper. The outputs are not written in that case.
    ULONG_PTR u = ZVGetPaperInfo(c->pTable, sPaper, PI_SIZE, 0);
    if (u == 0)
        return FALSE;
    *plW = (LONG)((u >> 16) & 0xFFFF);
    *plL = (LONG)(u & 0xFFFF);
    return TRUE;
}

// A model paper other than the user size whose sides fit the largest size.
BOOL Printable(const DDCALL *c, SHORT sPaper)
{
    if (sPaper <= 0 || sPaper == ZV_PAPER_USER || sPaper >= ZV_PAPER_FIRST_USER ||
        DDPaperNumber(c, sPaper) == 0)
        return FALSE;
    LONG lW, lL;
    if (!PaperSize(c, sPaper, &lW, &lL))
        return FALSE;
    LIMITS l = Limits(c->pmi);
    // The sides are sorted first, so a paper stored wider than long is still compared short side
    // to maximum width and long side to maximum length. OverSize compares the sides as they are
    // stored.
    LONG lShort = lW < lL ? lW : lL, lLong = lW < lL ? lL : lW;
    return lShort <= l.lMaxW && lLong <= l.lMaxL;
}

// An unknown paper counts as not oversize, so FALSE does not prove that the paper can be printed.
BOOL OverSize(const DDCALL *c, SHORT sPaper)
{
    LONG lW, lL;
    if (!PaperSize(c, sPaper, &lW, &lL))
        return FALSE;
    LIMITS l = Limits(c->pmi);
    return lW > l.lMaxW || lL > l.lMaxL;
}

// The paper answer of Get in 0.1 mm.
BOOL PaperAnswer(const DDCALL *c, DDPAPEREX *pOut)
{
    // The margins are converted from dots, each with the resolution of its own direction, while
    // the sizes from DDPaperArea are in 0.1 mm already.
    PCMODELINFO pmi = c->pmi;
    LONG lResX = MIWord(pmi, MI_BASERES_X), lResY = MIWord(pmi, MI_BASERES_Y);
    SHORT sPaper = c->dm.dm.dmPaperSize;
    LONG lW, lL, lPW, lPL;
    if (!DDPaperArea(c, sPaper, &lW, &lL, &lPW, &lPL))
        return FALSE;
    pOut->dwWidth = (DWORD)lW;
    pOut->dwLength = (DWORD)lL;
    pOut->dwPrnWidth = (DWORD)lPW;
    pOut->dwPrnLength = (DWORD)lPL;
    pOut->dwLeft = (DWORD)DotsToTenthMM(MIWord(pmi, MI_MARGIN_X), lResX);
    pOut->dwTop = (DWORD)DotsToTenthMM(MIWord(pmi, MI_MARGIN_Y), lResY);
    pOut->dwNumber = DDPaperNumber(c, sPaper);
    return TRUE;
}

// The header is copied out before it is read, so pv needs no particular alignment. Version and
// size must both match exactly; a larger record is refused too.
BOOL HeaderIs(LPCVOID pv, DWORD cb)
{
    DDHEADER h;
    memcpy(&h, pv, sizeof h);
    return h.dwVersion == 1 && h.cbSize == cb;
}

LONG PaperSet(DDCALL *c, DWORD dwW, DWORD dwL, DWORD dwNumber)
{
    DRIVERDEVMODE &dm = c->dm;
    // Checked before the narrowing to WORD, since 0x10001 would otherwise pass as paper number 1.
    if (dwNumber > 0xFFFF)
        return DD_INVALID;
    SHORT sPaper = DDPaperFromNumber(c, (WORD)dwNumber);
    if (sPaper == 0)
        return DD_INVALID;
    // Width and length matter for the user size alone; for other papers they are ignored. Both are
    // tested against the limits before the casts to WORD and SHORT, and the result goes to the
    // private part in unit 1 as well as to the public fields, which Windows also defines in 0.1
    // mm.
    if (sPaper == ZV_PAPER_USER) {
        LIMITS l = Limits(c->pmi);
        if ((LONG)dwW < l.lMinW || (LONG)dwW > l.lMaxW || (LONG)dwL < l.lMinL ||
            (LONG)dwL > l.lMaxL)
            return DD_INVALID;
        dm.ex.sUserUnit = 1;
        dm.ex.wUserWidth = (WORD)dwW;
        dm.ex.wUserLength = (WORD)dwL;
        dm.dm.dmPaperWidth = (SHORT)dwW;
        dm.dm.dmPaperLength = (SHORT)dwL;
    }
    dm.dm.dmPaperSize = sPaper;
    // The form name is withdrawn from the valid fields so that a name belonging to the previous
    // paper does not compete with the new dmPaperSize.
    dm.dm.dmFields &= ~(DWORD)DM_FORMNAME;
    // There are three cases. Fit without a manual zoom recomputes the ratios, fit with LAYOUT_ZOOM
    // keeps the ratio the user chose, and without fit the ratio is 100 and the output paper
    // follows the page.
    if (Fit(dm) && !(dm.ex.wLayout & LAYOUT_ZOOM)) {
        // The ratios from the new page to the output paper.
        LONG lPW, lPL, lOW, lOL;
        if (!PaperSize(c, sPaper, &lPW, &lPL) || !PaperSize(c, dm.ex.sOutputPaper, &lOW, &lOL) ||
            lPW <= 0 || lPL <= 0)
            return DD_FAILURE;
        // Whole percent, truncated: a page 2100 wide on an output paper 2970 wide gives 297000 /
        // 2100 = 141. The ratios are stored unclamped, and DDZoom limits them when it reports
        // them.
        dm.ex.wZoomX = (WORD)(lOW * 100 / lPW);
        dm.ex.wZoomY = (WORD)(lOL * 100 / lPL);
    } else if (!Fit(dm)) {
        dm.ex.wZoomX = dm.ex.wZoomY = 100;
        dm.ex.sOutputPaper = dm.dm.dmPaperSize;
    }
    // This has to come after the output paper is settled, because PaperInUse returns that paper
    // when fit is on. A paper type other than 0 also ends duplex.
    if (!DDPaperDuplex(c, PaperInUse(dm)) || dm.ex.sPaperType != 0)
        DDDuplexOff(&dm);
    return DD_OK;
}

} // namespace

// Returns the full size and the printable size of a paper in 0.1 mm. The user size has no table
// entry to ask, so its printable area is the sheet less the margins on both sides; for other
// papers the table gives it in dots, packed like the size. FALSE means an unknown paper, with the
// printable outputs unset.
BOOL DDPaperArea(const DDCALL *c, SHORT sPaper, LONG *plW, LONG *plL, LONG *plPW, LONG *plPL)
{
    PCMODELINFO pmi = c->pmi;
    LONG lResX = MIWord(pmi, MI_BASERES_X), lResY = MIWord(pmi, MI_BASERES_Y);
    if (!PaperSize(c, sPaper, plW, plL))
        return FALSE;
    if (sPaper == ZV_PAPER_USER) {
        *plPW = *plW - DotsToTenthMM(MIWord(pmi, MI_MARGIN_X) + MIWord(pmi, MI_MARGIN_R), lResX);
        *plPL = *plL - DotsToTenthMM(MIWord(pmi, MI_MARGIN_Y) + MIWord(pmi, MI_MARGIN_B), lResY);
    } else {
        ULONG_PTR u = ZVGetPaperInfo(c->pTable, sPaper, PI_PRINTABLE, (int)lResX);
        *plPW = DotsToTenthMM((LONG)((u >> 16) & 0xFFFF), lResX);
        *plPL = DotsToTenthMM((LONG)(u & 0xFFFF), lResX);
    }
    return TRUE;
}

// Serves the 32-bit record when bLong is set and the 16-bit record otherwise. The long forms carry
// a header whose size must equal that of the record for the operation: 32 for range, 36 for get,
// 20 for set. Both set forms end in PaperSet.
LONG DDPaperSize(DDCALL *c, BOOL bLong)
{
    PCMODELINFO pmi = c->pmi;
    if (c->op == DDOP_RANGE) {
        if (bLong && !HeaderIs(c->pData, 32))
            return DD_INVALID;
        LIMITS l = Limits(pmi);
        WORD n = MIWord(pmi, MI_PAPER_COUNT);
        PCMODELINFO p = MITable(pmi, MI_PAPER_OFF);
        if (bLong) {
            DDPAPERRANGEEX r;
            memcpy(&r, c->pData, sizeof r);
            r.dwMaxWidth = (DWORD)l.lMaxW;
            r.dwMaxLength = (DWORD)l.lMaxL;
            r.dwMinWidth = (DWORD)l.lMinW;
            r.dwMinLength = (DWORD)l.lMinL;
            r.cPapers = n;
            // A NULL array asks for the count alone, so a caller can size the array with a first
            // call. The array's length is not passed in; it must have room for cPapers entries.
            for (WORD i = 0; r.pdwNumbers != NULL && i < n; i++)
                r.pdwNumbers[i] = DDPaperNumber(c, MIShort(p, (size_t)i * MI_PAPER_ROW));
            memcpy(c->pData, &r, sizeof r);
        } else {
            DDPAPERRANGE r;
            memcpy(&r, c->pData, sizeof r);
            r.wMaxWidth = (WORD)l.lMaxW;
            r.wMaxLength = (WORD)l.lMaxL;
            r.wMinWidth = (WORD)l.lMinW;
            r.wMinLength = (WORD)l.lMinL;
            r.cPapers = n;
            for (WORD i = 0; r.pwNumbers != NULL && i < n; i++)
                r.pwNumbers[i] = DDPaperNumber(c, MIShort(p, (size_t)i * MI_PAPER_ROW));
            memcpy(c->pData, &r, sizeof r);
        }
        return DD_OK;
    }
    // Get and set need a device mode whose paper size field is marked valid; range depends on the
    // model alone and is answered before this test.
    if (!(c->dm.dm.dmFields & DM_PAPERSIZE))
        return DD_INVALID;
    if (c->op == DDOP_GET) {
        if (bLong && !HeaderIs(c->pData, 36))
            return DD_INVALID;
        DDPAPEREX a;
        memset(&a, 0, sizeof a);
        if (!PaperAnswer(c, &a))
            return DD_INVALID;
        if (bLong) {
            // Copies everything after the header, which leaves the caller's version and size as
            // they were.
            memcpy((BYTE *)c->pData + sizeof(DDHEADER), &a.dwWidth, sizeof a - sizeof(DDHEADER));
        } else {
            DDPAPER s = {(WORD)a.dwWidth, (WORD)a.dwLength, (WORD)a.dwPrnWidth, (WORD)a.dwPrnLength,
                         (WORD)a.dwLeft,  (WORD)a.dwTop,    (WORD)a.dwNumber};
            memcpy(c->pData, &s, sizeof s);
        }
        return DD_OK;
    }
    if (bLong) {
        if (!HeaderIs(c->pData, 20))
            return DD_INVALID;
        DDPAPERSETEX s;
        memcpy(&s, c->pData, sizeof s);
        return PaperSet(c, s.dwWidth, s.dwLength, s.dwNumber);
    }
    DDPAPERSET s;
    memcpy(&s, c->pData, sizeof s);
    return PaperSet(c, s.wWidth, s.wLength, s.wNumber);
}

LONG DDPagesPerSheet(DDCALL *c)
{
    DRIVERDEVMODE &dm = c->dm;
    BOOL bDuplexModel = (MIByte(c->pmi, MI_CAPS78) & MI78_DUPLEX) != 0;
    if (c->op == DDOP_RANGE) {
        static const SHORT as[] = {1, 2, 3, 4, -1, -2};
        {
            DDLIST l;
            memcpy(&l, c->pData, sizeof l);
            // The values -1 and -2 are the two booklet directions and stand last in the table, so
            // a model without duplex reports just the first four.
            l.cValues = bDuplexModel ? 6 : 4;
            l.cbValue = sizeof(WORD);
            if (l.pwValues != NULL)
                memcpy(l.pwValues, as, l.cValues * sizeof(WORD));
            memcpy(c->pData, &l, sizeof l);
        }
        return DD_OK;
    }
    if (c->op == DDOP_GET) {
        // Without merging the answer stays all zero, whatever kind and arrangement are still
        // stored.
        DDPAGES g = {0, 0, 0};
        if (dm.ex.wLayout & LAYOUT_MERGE) {
            WORD a = dm.ex.wMergeArrange, o = dm.ex.wMergeOrder;
            switch (dm.ex.sMergeKind) {
            case 1:
                g.wPages = 2;
                // This mapping and the one for kind 3 are the inverses of those in the set branch:
                // arrangement 2 is stored as 6 and read back from 6 as 2. Change both sides
                // together.
                g.sArrangement = a == 4 ? 1 : a == 5 ? 3 : a == 6 ? 2 : 0;
                break;
            case 2:
                g.wPages = 2;
                g.sArrangement = (o == 0 || o == 2) ? -1 : -2;
                break;
            case 3:
                g.wPages = 4;
                g.sArrangement = a <= 3 ? (SHORT)(a == 0 ? 1 : a == 1 ? 3 : a == 2 ? 2 : 4) : 0;
                break;
            }
            g.wBorder = (dm.ex.wLayout & LAYOUT_FRAME) ? 1 : 0;
        }
        memcpy(c->pData, &g, sizeof g);
        return DD_OK;
    }
    DDPAGES s;
    memcpy(&s, c->pData, sizeof s);
    SHORT a = s.sArrangement;
    // The arrangement is checked for every page count, including 0, where it has no further
    // effect.
    if (!((a >= 1 && a <= 4) || a == -1 || a == -2))
        return DD_INVALID;
    if (s.wPages == 0) {
        dm.ex.wLayout &= (WORD)~LAYOUT_MERGE;
        dm.ex.sMergeKind = 1;
        dm.ex.wMergeArrange = 4;
        dm.ex.wMergeOrder = 0;
        dm.ex.wFontFlags |= 0x0004;
    } else if (s.wPages == 2 && a >= 1 && a <= 3) {
        // Two pages on a sheet also fix the orientation, landscape for arrangement 2 and portrait
        // for 1 and 3, so the orientation field must be valid.
        if (!(dm.dm.dmFields & DM_ORIENTATION))
            return DD_INVALID;
        dm.ex.sMergeKind = 1;
        dm.ex.wMergeArrange = (WORD)(a == 1 ? 4 : a == 2 ? 6 : 5);
        dm.dm.dmOrientation = (SHORT)(a == 2 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
        dm.ex.wLayout |= LAYOUT_MERGE;
        dm.ex.wFontFlags |= 0x0004;
    } else if (s.wPages == 2 && a < 0) {
        // A model that lacks duplex gives DD_UNSUPPORTED, while duplex that is just not available
        // now gives DD_INVALID.
        if (!bDuplexModel)
            return DD_UNSUPPORTED;
        if (!DDDuplexAvailable(c))
            return DD_INVALID;
        BOOL bPortrait = Portrait(dm);
        dm.ex.wLayout |= LAYOUT_DUPLEX | LAYOUT_MERGE;
        dm.ex.wFontFlags &= (WORD)~0x0004;
        dm.ex.wMergeArrange = 4;
        dm.ex.sMergeKind = 2;
        // The order encodes direction and orientation together: -1 gives 0 in portrait and 2 in
        // landscape, -2 gives 1 and 3. Get therefore needs no orientation to recover the sign.
        dm.ex.wMergeOrder = (WORD)(a == -1 ? (bPortrait ? 0 : 2) : (bPortrait ? 1 : 3));
        SetDmDuplex(&dm);
    } else if (s.wPages == 4 && a > 0) {
        dm.ex.sMergeKind = 3;
        dm.ex.wMergeArrange = (WORD)(a == 1 ? 0 : a == 2 ? 2 : a == 3 ? 1 : 3);
        dm.ex.wLayout |= LAYOUT_MERGE;
    } else {
        return DD_INVALID;
    }
    // Runs after the kind, order and layout flags are stored, since it reads all of them. For a
    // booklet it replaces the edge and the dmDuplex value set just before.
    BookletBinding(&dm);
    if (s.wBorder == 1)
        dm.ex.wLayout |= LAYOUT_FRAME;
    else
        dm.ex.wLayout &= (WORD)~LAYOUT_FRAME;
    return DD_OK;
}

LONG DDZoom(DDCALL *c)
{
    DRIVERDEVMODE &dm = c->dm;
    if (c->op == DDOP_RANGE) {
        DDZOOM z;
        memcpy(&z, c->pData, sizeof z);
        z.wMax = 200;
        z.wMin = 50;
        memcpy(c->pData, &z, sizeof z);
        return DD_OK;
    }
    // Fit with LAYOUT_ZOOM is mode 1, fit alone is mode 3 and no fit is mode 0.
    if (c->op == DDOP_GET) {
        DDZOOM z;
        memcpy(&z, c->pData, sizeof z);
        if (Fit(dm) && (dm.ex.wLayout & LAYOUT_ZOOM)) {
            z.wMode = 1;
            z.wRatio = dm.ex.wZoomX;
        } else if (Fit(dm)) {
            z.wMode = 3;
            // The smaller ratio is the one at which the page fits in both directions. It is then
            // held within the advertised range: 141 and 99 report 99, 30 and 45 report 50.
            WORD w = dm.ex.wZoomX < dm.ex.wZoomY ? dm.ex.wZoomX : dm.ex.wZoomY;
            z.wRatio = (WORD)(w < 50 ? 50 : w > 200 ? 200 : w);
        } else {
            z.wMode = 0;
            z.wRatio = dm.ex.wZoomX;
        }
        z.wPaper = DDPaperNumber(c, Fit(dm) ? dm.ex.sOutputPaper : dm.dm.dmPaperSize);
        z.wFitKind = (dm.ex.wLayout & LAYOUT_ZOOMPOS2) ? 1 : 3;
        memcpy(c->pData, &z, sizeof z);
        return DD_OK;
    }
    DDZOOM z;
    memcpy(&z, c->pData, sizeof z);
    if (z.wMode == 0) {
        if (OverSize(c, dm.dm.dmPaperSize))
            return DD_OK; // only fit to paper can print it: left as it is
        dm.ex.wLayout &= (WORD) ~(LAYOUT_FIT | LAYOUT_ZOOM | LAYOUT_ZOOMPOS2);
        dm.ex.wZoomX = dm.ex.wZoomY = 100;
        dm.ex.sOutputPaper = dm.dm.dmPaperSize;
        return DD_OK;
    }
    if (z.wMode != 1 && z.wMode != 3)
        return DD_INVALID;
    SHORT sPaper = DDPaperFromNumber(c, z.wPaper);
    // The ratio is tested in mode 3 too. A paper number that is not found comes back as 0, which
    // Printable refuses. These tests and the fit kind test come before the first write, so a
    // refused request leaves the device mode unchanged.
    if (z.wRatio < 50 || z.wRatio > 200 || !Printable(c, sPaper))
        return DD_INVALID;
    if (z.wMode == 3 && z.wFitKind != 1 && z.wFitKind != 3)
        return DD_INVALID;
    dm.ex.wLayout |= LAYOUT_FIT;
    if (z.wMode == 1) {
        dm.ex.wLayout |= LAYOUT_ZOOM;
        dm.ex.wLayout &= (WORD)~LAYOUT_ZOOMPOS2;
    } else {
        // LAYOUT_ZOOM and LAYOUT_ZOOMPOS2 exclude each other here: mode 1 clears the second, mode
        // 3 clears the first and sets the second for fit kind 1.
        dm.ex.wLayout &= (WORD)~LAYOUT_ZOOM;
        if (z.wFitKind == 1)
            dm.ex.wLayout |= LAYOUT_ZOOMPOS2;
        else
            dm.ex.wLayout &= (WORD)~LAYOUT_ZOOMPOS2;
    }
    dm.ex.sOutputPaper = sPaper;
    dm.ex.wZoomX = dm.ex.wZoomY = z.wRatio;
    // With fit on, the output paper is the sheet that gets printed, so duplex depends on it and
    // not on the page's paper.
    if (!DDPaperDuplex(c, sPaper))
        DDDuplexOff(&dm);
    return DD_OK;
}

LONG DDHalftone(DDCALL *c)
{
    DRIVERDEVMODE &dm = c->dm;
    BOOL bModes = MIWord(c->pmi, MI_GRAPHICS_CTRLS) > 5;
    if (c->op == DDOP_RANGE) {
        DDHALFTONERANGE r;
        memcpy(&r, c->pData, sizeof r);
        if (bModes) {
            r.awValues[0] = 2;
            // Three groups of four words starting at index 3 hold the largest and smallest
            // halftone, then the largest and smallest density. They match the limits that set
            // enforces.
            for (int g = 0; g < 3; g++) {
                r.awValues[3 + 4 * g] = 4;
                r.awValues[4 + 4 * g] = 1;
                r.awValues[5 + 4 * g] = 5;
                r.awValues[6 + 4 * g] = 1;
            }
        } else {
            memset(&r, 0, sizeof r);
            r.awValues[0] = 1;
        }
        memcpy(c->pData, &r, sizeof r);
        return DD_OK;
    }
    WORD wFlags = dm.ex.wGraphicsFlags;
    BOOL bHalfRes = dm.ex.sResCopyX == 1200;
    if (c->op == DDOP_GET) {
        if (dm.dm.dmColor != DMCOLOR_MONOCHROME)
            return DD_UNSUPPORTED;
        DDHALFTONE h = {0, 0, 0};
        // Both bits together mean mode 0, for which the record stays zero.
        if ((wFlags & 0x20) && (wFlags & 0x40)) {
        } else {
            h.wMode = (wFlags & 0x20) ? 1 : 2;
            h.wHalftone = dm.ex.wHalftone;
            // In this case the stored value is one of a halved scale and is spread out again: 1
            // reads as 1 and 2 as 3.
            if ((wFlags & 0x20) && (MIByte(c->pmi, MI_CAPS80) & MI80_SPECIALRES) &&
                MIWord(c->pmi, MI_BASERES_X) == 1200 && bHalfRes)
                h.wHalftone = (WORD)(h.wHalftone * 2 - 1);
            // Density runs the opposite way in the device mode: 1 outside is 5 inside, and 3 stays
            // 3. Set applies the same subtraction.
            h.wDensity = (WORD)(6 - dm.ex.wDensity);
        }
        memcpy(c->pData, &h, sizeof h);
        return DD_OK;
    }
    DDHALFTONE h;
    memcpy(&h, c->pData, sizeof h);
    // Accepted before the range and model tests, so the other two words may hold anything in mode
    // 0.
    if (h.wMode == 0) {
        dm.ex.wGraphicsFlags |= 0x60;
        return DD_OK;
    }
    if (h.wMode > 3 || h.wHalftone < 1 || h.wHalftone > 4 || h.wDensity < 1 || h.wDensity > 5)
        return DD_INVALID;
    if (MIWord(c->pmi, MI_GRAPHICS_CTRLS) < 6)
        return DD_UNSUPPORTED;
    WORD wHalftone = h.wHalftone;
    if (h.wMode == 2) {
        dm.ex.wGraphicsFlags &= (WORD)~0x60;
    } else {
        // Modes 1 and 3 are stored alike, so a mode set as 3 reads back as 1.
        dm.ex.wGraphicsFlags = (WORD)((dm.ex.wGraphicsFlags | 0x20) & ~0x40);
        if (bHalfRes)
            wHalftone = (WORD)((wHalftone - 1) / 2 + 1);
    }
    dm.ex.wHalftone = wHalftone;
    dm.ex.wDensity = (WORD)(6 - h.wDensity);
    return DD_OK;
}

LONG DDDuplex(DDCALL *c)
{
    DRIVERDEVMODE &dm = c->dm;
    if (!(MIByte(c->pmi, MI_CAPS78) & MI78_DUPLEX))
        return DD_UNSUPPORTED;
    BOOL bAvail = DDDuplexAvailable(c);
    WORD wMaxMargin = (WORD)MIShort(c->pmi, MI_MAXBINDMARGIN);
    if (c->op == DDOP_RANGE) {
        DDDUPLEX d;
        memcpy(&d, c->pData, sizeof d);
        if (bAvail) {
            d.wMode = 1;
            d.wMargin1 = d.wMargin2 = wMaxMargin;
        } else {
            memset(&d, 0, sizeof d);
        }
        memcpy(c->pData, &d, sizeof d);
        return DD_OK;
    }
    if (c->op == DDOP_GET) {
        DDDUPLEX d = {0, 0, 0, 0};
        if (bAvail && (dm.ex.wLayout & LAYOUT_DUPLEX)) {
            d.wMode = (dm.ex.dwJobFlags & JOB_BACKFIRST) ? 2 : 1;
            d.wEdge = (WORD)dm.ex.sBindEdge;
            d.wMargin1 = (WORD)dm.ex.sBindMargin1;
            d.wMargin2 = (WORD)dm.ex.sBindMargin2;
        }
        memcpy(c->pData, &d, sizeof d);
        return DD_OK;
    }
    DDDUPLEX d;
    memcpy(&d, c->pData, sizeof d);
    // These limits hold for mode 0 as well. Margins must be multiples of 10, so 25 is refused even
    // when it is below the maximum.
    if (!bAvail || d.wMode > 2 || d.wEdge > 2 || d.wMargin1 > wMaxMargin ||
        d.wMargin2 > wMaxMargin || d.wMargin1 % 10 != 0 || d.wMargin2 % 10 != 0)
        return DD_INVALID;
    if (d.wMode == 0) {
        DDDuplexOff(&dm);
        dm.ex.dwJobFlags &= ~(DWORD)JOB_BACKFIRST;
        dm.ex.sBindEdge = dm.ex.sBindMargin1 = dm.ex.sBindMargin2 = 0;
        return DD_OK;
    }
    if (!DDPaperDuplex(c, PaperInUse(dm)) || dm.ex.sPaperType != 0)
        return DD_INVALID;
    dm.ex.wLayout |= LAYOUT_DUPLEX;
    dm.ex.sBindEdge = (SHORT)d.wEdge;
    if (d.wMode == 2)
        dm.ex.dwJobFlags |= JOB_BACKFIRST;
    else
        dm.ex.dwJobFlags &= ~(DWORD)JOB_BACKFIRST;
    dm.ex.sBindMargin1 = (SHORT)d.wMargin1;
    dm.ex.sBindMargin2 = (SHORT)d.wMargin2;
    // Needs the new binding edge in place. BookletBinding follows because a booklet overrides the
    // edge, margins and back-first flag just taken from the caller.
    SetDmDuplex(&dm);
    BookletBinding(&dm);
    return DD_OK;
}

LONG DDResolutionSet(DDCALL *c)
{
    PCMODELINFO pmi = c->pmi;
    DRIVERDEVMODE &dm = c->dm;
    WORD n = MIWord(pmi, MI_RES_COUNT);
    BOOL bKnown = FALSE;
    // Each table entry is a right shift of the base resolution: with a base of 1200, a shift of 1
    // offers 600. The comparison uses the full uValue, so 66136 is not mistaken for 600 by the
    // later cast to SHORT.
    for (WORD i = 0; i < n; i++)
        bKnown =
            bKnown || (ULONG_PTR)(MIWord(pmi, MI_BASERES_X) >>
                                  MIShort(MITable(pmi, MI_RES_OFF), (size_t)i * 2)) == c->uValue;
    if (!bKnown)
        return DD_INVALID;
    // The two length limits are the same length in different units, 421.6 mm and 16.60 inches. On
    // these models a longer user paper is held to 300 dpi.
    if ((MIByte(pmi, MI_CAPS84) & MI84_PANEL) && dm.dm.dmPaperSize == ZV_PAPER_USER &&
        (dm.ex.sUserUnit == 1 ? dm.ex.wUserLength > 4216 : dm.ex.wUserLength > 1660) &&
        c->uValue > 300)
        return DD_INVALID;
    SHORT sRes = (SHORT)c->uValue;
    dm.ex.sResX = dm.ex.sResY = sRes;
    dm.ex.sResCopyX = dm.ex.sResCopyY = sRes;
    dm.dm.dmPrintQuality = sRes;
    // Clears both mode bits and resets the halftone, so DDHalftone reports mode 2 after a
    // resolution change on such a model.
    if (MIByte(pmi, MI_CAPS80) & MI80_SPECIALRES) {
        dm.ex.wGraphicsFlags &= (WORD)~0x68;
        dm.ex.wHalftone = 1;
    }
    return DD_OK;
}
