// Device mode validation: every field with an illegal value takes the value
// of the model's default device mode, in a fixed order, since later steps
// read what earlier ones repaired.
#include "internal.h"
#include "le.h"
#include "settings.h"
#include "validate.h"

// Repairs a device mode in place so that its fields hold values the model can use.
// ZVValidateDevMode loads the model's default record, gathers it with the other inputs in one
// VALIDATECTX and passes that to every step. Steps report no failure; they replace a bad value
// with one from the default or the model record, clamp it, or switch a feature off. Paper steps
// also write the user sizes into the caller's form table. Order matters: the tray step may lower
// copies already checked, the free size step reads the paper chosen before it, and the font step
// reads the repaired overlay mode.
static void ValidateOrientation(VALIDATECTX *pv)
{
    DEVMODEW *pdm = &pv->pdm->dm;
    if (!(pdm->dmFields & DM_ORIENTATION) ||
        (pdm->dmOrientation != DMORIENT_PORTRAIT && pdm->dmOrientation != DMORIENT_LANDSCAPE))
        pdm->dmOrientation = pv->pdef->dm.dmOrientation;
}

static void ValidateCopies(VALIDATECTX *pv)
{
    // A value whose field bit is clear counts as illegal even when it is in range, so the default
    // replaces it; the bit itself stays clear.
    DEVMODEW *pdm = &pv->pdm->dm;
    if (!(pdm->dmFields & DM_COPIES) || pdm->dmCopies < 1 ||
        pdm->dmCopies > MIWord(pv->pmi, MI_MAXCOPIES))
        pdm->dmCopies = pv->pdef->dm.dmCopies;
}

static void ValidateColor(VALIDATECTX *pv)
{
    DEVMODEW *pdm = &pv->pdm->dm;
    // Colour is also refused on a model without MI81_COLOR, while monochrome passes on every
    // model.
    if (!(pdm->dmFields & DM_COLOR) ||
        (pdm->dmColor != DMCOLOR_MONOCHROME && pdm->dmColor != DMCOLOR_COLOR) ||
        (pdm->dmColor == DMCOLOR_COLOR && !(MIByte(pv->pmi, MI_CAPS81) & MI81_COLOR)))
        pdm->dmColor = pv->pdef->dm.dmColor;
}

static void ValidateCollateField(VALIDATECTX *pv)
{
    DEVMODEW *pdm = &pv->pdm->dm;
    if (!(pdm->dmFields & DM_COLLATE) || (pdm->dmCollate != 0 && pdm->dmCollate != 1))
        pdm->dmCollate = pv->pdef->dm.dmCollate;
}

static void ValidateScale(VALIDATECTX *pv)
{
    DEVMODEW *pdm = &pv->pdm->dm;
    if (!(pdm->dmFields & DM_SCALE) || pdm->dmScale < 50 || pdm->dmScale > 200)
        pdm->dmScale = pv->pdef->dm.dmScale;
}

static void ValidateSource(VALIDATECTX *pv)
{
    DEVMODEW *pdm = &pv->pdm->dm;
    // The fallback comes from the model record, not from the default device mode, and a source
    // belonging to an installed option is accepted too.
    if (!(pdm->dmFields & DM_DEFAULTSOURCE) ||
        !SupportSource(pv->pmi, pdm->dmDefaultSource, pv->pdp))
        pdm->dmDefaultSource = MIShort(pv->pmi, MI_DEFSOURCE);
}

static void ValidateDestination(VALIDATECTX *pv)
{
    DRIVEREXTRA *px = &pv->pdm->ex;
    // The tray is settled first because a default tray may itself be the mailbox, and then the
    // copy limit below applies to it.
    if (!SupportDestination(pv->pmi, px->sOutputTray))
        px->sOutputTray = MIShort(pv->pmi, MI_DEFTRAY);
    if (px->sOutputTray == OUTTRAY_MAILBOX) {
        // No more copies than mailboxes; a model without mailbox rows answers
        // 0, which would leave no copy at all, so it lowers nothing.
        int iLast = ZVGetMailboxRange(pv->pmi, pv->pdp, TRUE);
        // With a last mailbox of 10, 20 copies become 10, while 5 stay 5.
        if (iLast >= 1 && pv->pdm->dm.dmCopies > iLast)
            pv->pdm->dm.dmCopies = (SHORT)iLast;
    }
}

// Clamps a size to the model's limits in the size's own unit: 1 counts 0.1 mm, 0 counts 0.01 inch,
// and any other unit becomes 1 without converting the numbers. The limits are stored as dots at
// the base resolution, in the order least width, least length, greatest width, greatest length.
void ValidateFreeSizeMember(PCMODELINFO pmi, SHORT *psUnit, WORD *pwWidth, WORD *pwLength)
{
    if (*psUnit != 0 && *psUnit != 1)
        *psUnit = 1;
    PCMODELINFO pLimits = MITable(pmi, MI_LIMITS_OFF);
    LONG lBaseX = MIWord(pmi, MI_BASERES_X), lBaseY = MIWord(pmi, MI_BASERES_Y);
    LONG lMul = *psUnit == 1 ? 254 : 100;
    LONG alLimit[4];
    for (int i = 0; i < 4; i++) {
        LONG lBase = (i % 2 == 0) ? lBaseX : lBaseY;
        // Half the base is added to round to the nearest unit: 4960 dots at 600 per inch give
        // (1259840 + 300) / 600 = 2100 in 0.1 mm, or 827 in 0.01 inch. A base of 0 yields a limit
        // of 0 instead of a division by zero.
        alLimit[i] = lBase > 0 ? ((LONG)MIWord(pLimits, 2 * i) * lMul + lBase / 2) / lBase : 0;
    }
    if (*pwWidth < alLimit[0])
        *pwWidth = (WORD)alLimit[0];
    else if (*pwWidth > alLimit[2])
        *pwWidth = (WORD)alLimit[2];
    if (*pwLength < alLimit[1])
        *pwLength = (WORD)alLimit[1];
    else if (*pwLength > alLimit[3])
        *pwLength = (WORD)alLimit[3];
}

// Settles the paper in stages: a user paper first hands its public size to the private fields,
// then the id is checked, then a form name overrides that id, and last the chosen form's entry
// rewrites the public name and size so that they agree with the id.
static void ValidatePaper(VALIDATECTX *pv)
{
    DEVMODEW *pdm = &pv->pdm->dm;
    DRIVEREXTRA *px = &pv->pdm->ex;
    DWORD dwFields = pdm->dmFields;

    if (pdm->dmPaperSize == 0 || pdm->dmPaperSize == ZV_PAPER_USER) {
        if (dwFields & DM_PAPERSIZE)
            pdm->dmPaperSize = ZV_PAPER_USER;
        // Either size bit is enough to take over both dimensions.
        if (dwFields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) {
            SHORT sUnit = px->sUserUnit == 0 ? 0 : 1;
            WORD wWidth = (WORD)pdm->dmPaperWidth, wLength = (WORD)pdm->dmPaperLength;
            // A negative size becomes 0 and so ends at the lower limit; cast directly, -1 would be
            // 65535 and end at the upper one.
            if (pdm->dmPaperWidth < 0)
                wWidth = 0;
            if (pdm->dmPaperLength < 0)
                wLength = 0;
            // The public size is in 0.1 mm, but unit 0 counts 0.01 inch, so it has to be converted
            // before it is clamped and stored.
            if (sUnit == 0) {
                wWidth = (WORD)Convertmminch(wWidth, TRUE);
                wLength = (WORD)Convertmminch(wLength, TRUE);
            }
            ValidateFreeSizeMember(pv->pmi, &sUnit, &wWidth, &wLength);
            px->sUserUnit = sUnit;
            px->wUserWidth = wWidth;
            px->wUserLength = wLength;
        }
    }
    if (!(dwFields & DM_PAPERSIZE) || !SupportPaper(pdm->dmPaperSize, pv->pfb, FALSE))
        pdm->dmPaperSize = MIShort(pv->pmi, MI_DEFPAPER);

    // A form name wins over dmPaperSize even when DM_PAPERSIZE is set, and a name that nothing
    // resolves leads to the model's default paper, not back to the id checked above.
    if (dwFields & DM_FORMNAME) {
        // The form name may come unterminated from an application.
        WCHAR szName[CCHFORMNAME + 1];
        ZVMemcpy(szName, pdm->dmFormName, sizeof pdm->dmFormName);
        szName[CCHFORMNAME] = 0;
        SHORT sPaper = ZVGetPaperID(pv->hModule, pv->pTable, szName, ZVBaseIds(pv->pmi));
        // The paper table names printer papers; the device mode holds form
        // ids. A paper whose form id differs is taken by its FORMBASE entry.
        if (sPaper != 0 && ZVFindFormEntry(pv->pfb, (WORD)sPaper) == NULL) {
            WORD wPrinterPaper = (WORD)sPaper;
            sPaper = 0;
            // The first entry with this printer paper wins; with none, sPaper stays 0 and the form
            // table is searched by name next.
            for (WORD i = 0; pv->pfb != NULL && i < pv->pfb->cEntries; i++)
                if (pv->pfb->aEntry[i].wPaperId == wPrinterPaper) {
                    sPaper = (SHORT)pv->pfb->aEntry[i].wFormId;
                    break;
                }
        }
        if (sPaper == 0)
            sPaper = (SHORT)ZVGetFormId(pv->pfb, szName);
        if (sPaper == 0)
            sPaper = MIShort(pv->pmi, MI_DEFPAPER);
        pdm->dmPaperSize = sPaper;
    }

    const FORMBASEENTRY *pe = ZVFindFormEntry(pv->pfb, (WORD)pdm->dmPaperSize);
    // When the id has no entry, the public name and size stay as the caller gave them.
    if (pe != NULL) {
        ZVMemcpy(pdm->dmFormName, pe->szName, sizeof pdm->dmFormName);
        pdm->dmFormName[CCHFORMNAME - 1] = 0;
        pdm->dmPaperWidth = (SHORT)pe->lWidth;
        pdm->dmPaperLength = (SHORT)pe->lLength;
    }
}

// Writes a user size into a FORMBASE entry in 0.1 mm, printable area inset 5 mm.
static void PutUserSize(FORMBASEENTRY *pe, SHORT sUnit, WORD wWidth, WORD wLength)
{
    pe->lWidth = UserSizeMM(sUnit, wWidth);
    pe->lLength = UserSizeMM(sUnit, wLength);
    // A form 2100 wide is printable from 50 to 2050.
    pe->lLeft = 50;
    pe->lTop = 50;
    pe->lRight = pe->lWidth - 50;
    pe->lBottom = pe->lLength - 50;
}

// A job on the user size prints its public size, which the first entry of
// form 256 carries to the page geometry (device setup places one for the
// job's paper ahead of the user-size entry). A public size outside the
// model's limits is clamped as the private one is, in that entry too, whose
// printable insets stay.
static void ClampPublicUserSize(VALIDATECTX *pv)
{
    DEVMODEW *pdm = &pv->pdm->dm;
    // The public size is in 0.1 mm whatever sUserUnit says, so a local unit of 1 is used and the
    // private one is left alone.
    SHORT sUnit = 1;
    WORD wWidth = (WORD)(pdm->dmPaperWidth < 0 ? 0 : pdm->dmPaperWidth);
    WORD wLength = (WORD)(pdm->dmPaperLength < 0 ? 0 : pdm->dmPaperLength);
    ValidateFreeSizeMember(pv->pmi, &sUnit, &wWidth, &wLength);
    // A size already within the limits leaves the form entry and its flags untouched.
    if (wWidth == (WORD)pdm->dmPaperWidth && wLength == (WORD)pdm->dmPaperLength)
        return;
    pdm->dmPaperWidth = (SHORT)wWidth;
    pdm->dmPaperLength = (SHORT)wLength;
    FORMBASEENTRY *pe = (FORMBASEENTRY *)ZVFindFormEntry(pv->pfb, ZV_PAPER_USER);
    // The last entry holds the private user size that ValidateFreeSize has just written, so a
    // search that ends there has found no separate entry for the job, and the private size must
    // not be overwritten.
    if (pe == NULL || pe == &pv->pfb->aEntry[pv->pfb->cEntries - 1])
        return;
    // The insets must be taken before the size changes: width 3000 with right edge 2950 gives 50,
    // so a width clamped to 2100 puts the edge at 2050.
    LONG lRightInset = pe->lWidth - pe->lRight, lBottomInset = pe->lLength - pe->lBottom;
    pe->lWidth = wWidth;
    pe->lLength = wLength;
    pe->lRight = pe->lWidth - lRightInset;
    pe->lBottom = pe->lLength - lBottomInset;
    // After the clamp the size lies within the model's limits, so a mark set for the old size no
    // longer holds.
    pe->wFlags = (WORD)((pe->wFlags & ~FBF_OUTSIDE) | FBF_INSIDE);
}

static void ValidateFreeSize(VALIDATECTX *pv)
{
    DRIVEREXTRA *px = &pv->pdm->ex;
    ValidateFreeSizeMember(pv->pmi, &px->sUserUnit, &px->wUserWidth, &px->wUserLength);
    // The table's last entry is reserved for the private user size and is refreshed whatever paper
    // the job uses.
    if (pv->pfb != NULL && pv->pfb->cEntries > 0)
        PutUserSize(&pv->pfb->aEntry[pv->pfb->cEntries - 1], px->sUserUnit, px->wUserWidth,
                    px->wUserLength);
    if (pv->pdm->dm.dmPaperSize == ZV_PAPER_USER)
        ClampPublicUserSize(pv);
    // The second user size matters only when fitting to an output paper that is not one of the
    // model's own, so otherwise it is left as it came.
    if ((px->wLayout & LAYOUT_FIT) && !IsModelPaper(px->sOutputPaper)) {
        ValidateFreeSizeMember(pv->pmi, &px->sUserUnit2, &px->wUserWidth2, &px->wUserLength2);
        FORMBASEENTRY *pe = (FORMBASEENTRY *)ZVFindFormEntry(pv->pfb, (WORD)px->sOutputPaper);
        if (pe != NULL)
            PutUserSize(pe, px->sUserUnit2, px->wUserWidth2, px->wUserLength2);
    }
}

static void ValidatePaperType(VALIDATECTX *pv)
{
    if (!MITableHas(pv->pmi, MI_PTYPE_COUNT, MI_PTYPE_OFF, MI_PTYPE_ROW,
                    (WORD)pv->pdm->ex.sPaperType))
        pv->pdm->ex.sPaperType = pv->pdef->ex.sPaperType;
}

static void ValidatePaperKind(VALIDATECTX *pv)
{
    if (!MITableHas(pv->pmi, MI_PKIND_COUNT, MI_PKIND_OFF, MI_PKIND_ROW,
                    (WORD)pv->pdm->ex.sPaperKind))
        pv->pdm->ex.sPaperKind = pv->pdef->ex.sPaperKind;
}

static void ValidateSwitches(VALIDATECTX *pv)
{
    DRIVEREXTRA *px = &pv->pdm->ex;
    if (px->sGraphicsSwitch != 0 && px->sGraphicsSwitch != 1)
        px->sGraphicsSwitch = pv->pdef->ex.sGraphicsSwitch;
    if (px->sResClass != 0 && px->sResClass != 1)
        px->sResClass = pv->pdef->ex.sResClass;
}

static void ValidateResolution(VALIDATECTX *pv)
{
    DRIVEREXTRA *px = &pv->pdm->ex;
    int n = MIWord(pv->pmi, MI_RES_COUNT);
    if (n == 0)
        return;
    PCMODELINFO pShifts = MITable(pv->pmi, MI_RES_OFF);
    WORD wBaseX = MIWord(pv->pmi, MI_BASERES_X), wBaseY = MIWord(pv->pmi, MI_BASERES_Y);
    for (int i = 0; i < n; i++) {
        // Each resolution is the base shifted right: base 600 with shifts 0 and 1 offers 600 and
        // 300. The mask keeps the shift within 0 to 15.
        int iShift = MIShort(pShifts, 2 * (size_t)i) & 15;
        // Only the X value is matched; Y is derived from the same shift, so a mismatched Y from
        // the caller is corrected here.
        if ((wBaseX >> iShift) == px->sResX) {
            px->sResX = (SHORT)(wBaseX >> iShift);
            px->sResY = (SHORT)(wBaseY >> iShift);
            return;
        }
    }
    int iFirst = MIShort(pShifts, 0) & 15;
    px->sResX = px->sResY = (SHORT)(wBaseY >> iFirst);
}

static void ValidatePanel(VALIDATECTX *pv)
{
    DRIVEREXTRA *px = &pv->pdm->ex;
    // A model without MI84_PANEL cannot keep the lowest paper flag; the other flag bits are
    // preserved.
    if (!(MIByte(pv->pmi, MI_CAPS84) & MI84_PANEL))
        px->wPaperFlags &= (WORD)~0x0001;
    PCMODELINFO pLim = MITable(pv->pmi, MI_POSLIMITS_OFF);
    // The limit table holds least X, greatest X, least Y and greatest Y, with both ends allowed,
    // and each axis falls back on its own.
    if (px->sOffsetX < MIShort(pLim, 0) || px->sOffsetX > MIShort(pLim, 2))
        px->sOffsetX = pv->pdef->ex.sOffsetX;
    if (px->sOffsetY < MIShort(pLim, 4) || px->sOffsetY > MIShort(pLim, 6))
        px->sOffsetY = pv->pdef->ex.sOffsetY;
}

static void ValidateOverlayForm(VALIDATECTX *pv)
{
    DRIVEREXTRA *px = &pv->pdm->ex;
    if (px->sOverlayMode < 0 || px->sOverlayMode > 3)
        px->sOverlayMode = pv->pdef->ex.sOverlayMode;
    // The sub-mode is checked only for mode 2, and after the mode is repaired, since a default
    // mode of 2 brings it into use.
    if (px->sOverlayMode == 2 && px->sOverlaySub != 0 && px->sOverlaySub != 1)
        px->sOverlaySub = pv->pdef->ex.sOverlaySub;
}

static void ValidateFont(VALIDATECTX *pv)
{
    DRIVEREXTRA *px = &pv->pdm->ex;
    // Both bits are forced on and mode 2 then drops the second: flags of 0x0001 become 0x0007, or
    // 0x0003 in mode 2.
    px->wFontFlags |= 0x0006;
    if (px->sOverlayMode == 2)
        px->wFontFlags &= (WORD)~0x0004;
}

// Watermark block fields, read and copied at their offsets.
static void WmCopy(BYTE *pb, const BYTE *pbDef, size_t off, size_t cb)
{
    ZVMemcpy(pb + off, pbDef + off, cb);
}

// Either switches the watermark off as a whole or repairs its fields one by one from the default
// block. LAYOUT_BIT200 does not outlast LAYOUT_WATERMARK on any path here.
static void ValidateStampMark(VALIDATECTX *pv)
{
    DRIVEREXTRA *px = &pv->pdm->ex;
    BYTE *pb = px->abWatermark;
    const BYTE *pbDef = pv->pdef->ex.abWatermark;
    if (!(px->wLayout & LAYOUT_WATERMARK)) {
        px->wLayout &= (WORD)~LAYOUT_BIT200;
        return;
    }
    WORD wKind = LeGet16(pb + WMB_KIND);
    if (wKind != 0 && wKind != 1) {
        WmCopy(pb, pbDef, WMB_KIND, 2);
        // The kind is read again because the font check below must judge the default's kind, not
        // the rejected one.
        wKind = LeGet16(pb + WMB_KIND);
    }
    // Kind 0 skips the font check, while an empty WMB_IMAGEFILE turns the watermark off for either
    // kind.
    if ((wKind != 0 && !ValidateFontId(pv->hModule, pv->pmi, pv->pdp, LeGet16(pb + WMB_FONTID))) ||
        pb[WMB_IMAGEFILE] == 0) {
        px->wLayout &= (WORD) ~(LAYOUT_WATERMARK | LAYOUT_BIT200);
        return;
    }
    // The colour has 24 bits, so anything in the top byte makes it illegal.
    if (LeGet32(pb + WMB_COLOR) > 0xFFFFFF)
        WmCopy(pb, pbDef, WMB_COLOR, 4);
    if (LeGet16(pb + WMB_DENSITY) > 100)
        WmCopy(pb, pbDef, WMB_DENSITY, 2);
    if (LeGet16(pb + WMB_POSITION) > 4)
        WmCopy(pb, pbDef, WMB_POSITION, 2);
    // Angles and offsets are signed: -45 is stored as 0xFFD3 and would fail the range test if read
    // unsigned. Density, position and size are unsigned and need only an upper bound.
    SHORT sAngle = (SHORT)LeGet16(pb + WMB_ANGLE);
    if (sAngle < -180 || sAngle > 180)
        WmCopy(pb, pbDef, WMB_ANGLE, 2);
    if (LeGet16(pb + WMB_SIZE) > 100)
        WmCopy(pb, pbDef, WMB_SIZE, 2);
    SHORT sX = (SHORT)LeGet16(pb + WMB_OFFSETX), sY = (SHORT)LeGet16(pb + WMB_OFFSETY);
    if (sX < -50 || sX > 50)
        WmCopy(pb, pbDef, WMB_OFFSETX, 2);
    if (sY < -50 || sY > 50)
        WmCopy(pb, pbDef, WMB_OFFSETY, 2);
}

// Returns FALSE only before the first step runs, for a null model or device mode or when no
// default can be loaded, so a failed call leaves the device mode as it was. On success both the
// device mode and the form table may have changed.
BOOL ZVValidateDevMode(HANDLE hModule, PCMODELINFO pmi, PDRIVERDEVMODE pdm, PDEVICEPROPERTY pdp,
                       HANDLE hPrinter, PFORMBASE pfb, const PAPERTABLE *pTable)
{
    if (pmi == NULL || pdm == NULL)
        return FALSE;
    DRIVERDEVMODE dmDefault;
    if (!ZVGetDefDevmode(hModule, MIWord(pmi, MI_MODELID), &dmDefault))
        return FALSE;
    // The context only borrows its pointers, one of them to the local default record, so no step
    // may keep it beyond this call.
    VALIDATECTX v = {hModule, pmi, pdm, &dmDefault, pdp, hPrinter, pfb, pTable};

    ValidateOrientation(&v);
    ValidateCopies(&v);
    ValidateColor(&v);
    ValidateCollateField(&v);
    ValidateScale(&v);
    ValidateSource(&v);
    ValidateDestination(&v);
    ValidatePaper(&v);
    ValidateFreeSize(&v);
    ValidatePaperType(&v);
    ValidatePaperKind(&v);
    ValidateSwitches(&v);
    ValidateResolution(&v);
    ValidatePanel(&v);
    ValidateLayout(&v);
    ValidateOverlayForm(&v);
    ValidateFont(&v);
    ValidateStampMark(&v);
    ValidateManualSetting(&v);
    ValidateReserveJob(&v);
    AdjustDevmode(&v);
    return TRUE;
}
