// The data interface's overlay forms: the form of the job chosen by name or
// number (id 130) and the extended forms (id 260), registered through the
// overlay form module's ordinal entries.
#include <cstring>

#include "ddif_call.h"
#include "docpages.h"
#include "formovl.h"
#include "modulekey.h"
#include "win/loader.h"

namespace {

// The form module of the call and the model's form memory levels.
struct FORMCALL
{
    // Owned by this record from OpenForms until CloseForms; NULL when no module is loaded.
    HMODULE hForm;
    FRMINFO frm;
    // The first cLevels entries are valid; a model with more than 32 levels has the rest left out.
    WORD awLevels[32];
    WORD cLevels;
};

void PutWord(PVOID pv, WORD w)
{
    memcpy(pv, &w, sizeof w);
}

// A paper's sizes for the FRM record: a model paper from the paper table, a
// user size or named paper from the device mode's paper fields with the
// model's margins. The names are not filled.
void FrmPaper(const DDCALL *c, SHORT sPaper, WORD *pw, WORD *pwId)
{
    LONG lW = 0, lL = 0, lPW = 0, lPL = 0;
    if (sPaper > 0 && sPaper != ZV_PAPER_USER && sPaper < ZV_PAPER_FIRST_USER &&
        DDPaperArea(c, sPaper, &lW, &lL, &lPW, &lPL)) {
        *pwId = (WORD)sPaper;
    } else {
        // Here the paper sizes come from the device mode, in tenths of a millimetre, and the
        // margins from the model, in base resolution dots.
        PCMODELINFO pmi = c->pmi;
        LONG lResX = MIWord(pmi, MI_BASERES_X), lResY = MIWord(pmi, MI_BASERES_Y);
        lW = c->dm.dm.dmPaperWidth;
        lL = c->dm.dm.dmPaperLength;
        if (lResX > 0 && lResY > 0) {
            // There are 254 tenths of a millimetre in an inch. With margins of 100 dots on each
            // side at 600 dots per inch, 200 * 254 / 600 gives 84, so a width of 2100 leaves 2016
            // printable. A base resolution of 0 skips the division.
            lPW = lW - (MIWord(pmi, MI_MARGIN_X) + MIWord(pmi, MI_MARGIN_R)) * 254 / lResX;
            lPL = lL - (MIWord(pmi, MI_MARGIN_Y) + MIWord(pmi, MI_MARGIN_B)) * 254 / lResY;
        }
        *pwId = sPaper >= ZV_PAPER_FIRST_USER ? (WORD)sPaper : (WORD)ZV_PAPER_USER;
    }
    // The record's fields are unsigned words. A negative size, such as margins wider than the
    // paper, becomes 0, where a plain cast would turn -10 into 65526.
    pw[0] = (WORD)(lW > 0 ? lW : 0);
    pw[1] = (WORD)(lL > 0 ? lL : 0);
    pw[2] = (WORD)(lPW > 0 ? lPW : 0);
    pw[3] = (WORD)(lPL > 0 ? lPL : 0);
}

// Translates the call's device mode into the record that the form module's register and query
// entries receive. Fields not set here stay 0 from the memset.
void BuildFrm(const DDCALL *c, FRMINFO *pf)
{
    const DRIVERDEVMODE &dm = c->dm;
    memset(pf, 0, sizeof *pf);
    pf->sOrientation = dm.dm.dmOrientation == DMORIENT_LANDSCAPE ? 2 : 1;
    WORD aw[4];
    FrmPaper(c, dm.dm.dmPaperSize, aw, &pf->wPaperId);
    pf->wWidth = aw[0];
    pf->wLength = aw[1];
    pf->wPrnWidth = aw[2];
    pf->wPrnLength = aw[3];
    // Pages per sheet count only while the merge flag is set: kind 3 means 4 pages, kinds 1 and 2
    // mean 2, and any other kind gives 0.
    if (dm.ex.wLayout & LAYOUT_MERGE)
        pf->sPages = dm.ex.sMergeKind == 3                              ? 4
                     : (dm.ex.sMergeKind == 1 || dm.ex.sMergeKind == 2) ? 2
                                                                        : 0;
    pf->sZoom = (SHORT)dm.ex.wZoomX;
    // Without the fit flag the output paper is the document's own paper, so both groups of paper
    // fields come out the same.
    SHORT sOut = (dm.ex.wLayout & LAYOUT_FIT) ? dm.ex.sOutputPaper : dm.dm.dmPaperSize;
    FrmPaper(c, sOut, aw, &pf->wOutPaperId);
    pf->wOutWidth = aw[0];
    pf->wOutLength = aw[1];
    pf->wOutPrnWidth = aw[2];
    pf->wOutPrnLength = aw[3];
    pf->sResolution = dm.ex.sResX;
    pf->sTwo = 2;
    // The codes are swapped against the device mode: colour, 2 there, is 1 here, and monochrome, 1
    // there, is 2 here. Anything else is 0.
    pf->sColor = dm.dm.dmColor == 2 ? 1 : dm.dm.dmColor == 1 ? 2 : 0;
    pf->sFormMemory = dm.ex.sOverlayMemory;
    pf->sModelId = (SHORT)MIWord(c->pmi, MI_MODELID);
    pf->sPrintPath = PrintPathCode(dm.ex);
}

// Loads the form module and builds what every form call is given; FALSE
// when the module is missing.
BOOL OpenForms(const DDCALL *c, FORMCALL *pfc)
{
    memset(pfc, 0, sizeof *pfc);
    WORD n = MIWord(c->pmi, MI_FORMMEM_COUNT);
    PCMODELINFO p = MITable(c->pmi, MI_FORMMEM_OFF);
    for (WORD i = 0; i < n && pfc->cLevels < 32; i++)
        pfc->awLevels[pfc->cLevels++] = MIWord(p, 2 * (size_t)i);
    BuildFrm(c, &pfc->frm);
    // Loading comes last, so a failure leaves nothing to release and callers may return without
    // CloseForms. After TRUE they must call it.
    pfc->hForm = LoadOurDll(c->pszPrinter, MK_FORM3);
    return pfc->hForm != NULL;
}

void CloseForms(FORMCALL *pfc)
{
    if (pfc->hForm != NULL)
        FreeLibrary(pfc->hForm);
    pfc->hForm = NULL;
}

// A name ends inside its field and is not empty.
BOOL NameGiven(const DDFORM &f)
{
    // The field was copied from the caller's record, so a terminator has to be found inside it
    // before the name is passed on as a string.
    return f.szName[0] != 0 && memchr(f.szName, 0, sizeof f.szName) != NULL;
}

// Overlay form off: no form, the model's last memory level.
void FormOff(DDCALL *c)
{
    DRIVEREXTRA &x = c->dm.ex;
    x.sOverlayMode = 0;
    x.lOverlayNumber = 0;
    x.sOverlaySub = 0;
    // The last level sits at index n - 1 in a table of words. A model without levels keeps the
    // memory level already stored.
    WORD n = MIWord(c->pmi, MI_FORMMEM_COUNT);
    if (n > 0)
        x.sOverlayMemory = MIShort(MITable(c->pmi, MI_FORMMEM_OFF), 2 * (size_t)(n - 1));
}

// Ordinal 14 with the call's record and levels; FALSE on a missing entry or
// a refusal.
BOOL Register(FORMCALL *pfc, LONG lMode, LONG lKind, LPCSTR pszName, LONG lNumber, LONG lPage,
              LONG *plResult)
{
    // The module must still be loaded here. *plResult receives the form number that the Set
    // handlers store, and they also treat a result of 0 as failure.
    PFN_FormRegister pfn =
        (PFN_FormRegister)GetProcAddress(pfc->hForm, MAKEINTRESOURCEA(FORM_ORDINAL_REGISTER));
    return pfn != NULL && pfn(&pfc->frm, pfc->cLevels, pfc->awLevels, lMode, lKind, pszName,
                              lNumber, lPage, 0, 0, plResult) != 0;
}

LONG OverlayGet(DDCALL *c)
{
    const DRIVEREXTRA &x = c->dm.ex;
    DDFORM f;
    memset(&f, 0, sizeof f);
    // Only mode 1 belongs to this id. An extended form, stored as mode 2 or 3, reads as no form
    // here and is reported by OverlayExGet.
    if (x.sOverlayMode != 1 || x.lOverlayNumber == 0) {
        PutWord(c->pData, 0);
        return DD_OK;
    }
    FORMCALL fc;
    if (!OpenForms(c, &fc))
        return DD_FAILURE;
    PFN_FormQuery pfn =
        (PFN_FormQuery)GetProcAddress(fc.hForm, MAKEINTRESOURCEA(FORM_ORDINAL_QUERY));
    CHAR szName[FORM_NAME_CCH] = {0};
    SHORT sMode = 0;
    LONG lOk =
        pfn != NULL ? pfn(&fc.frm, fc.cLevels, fc.awLevels, x.lOverlayNumber, &sMode, szName) : 0;
    CloseForms(&fc);
    if (lOk == 0)
        return DD_FAILURE;
    // A negative number together with the module's answer of -1 marks a form chosen by name. Other
    // negative numbers are reported as mode 2, the remaining ones as mode 4.
    if (x.lOverlayNumber < 0 && sMode == -1) {
        f.wMode = 1;
        f.sNumber = -1;
        szName[FORM_NAME_CCH - 1] = 0;
        strcpy(f.szName, szName);
    } else {
        f.wMode = x.lOverlayNumber < 0 ? 2 : 4;
    }
    // The second field is the module's answer; only the by-name form sets it.
    memcpy(c->pData, &f.wMode, sizeof f.wMode);
    if (f.wMode == 1)
        memcpy((BYTE *)c->pData + offsetof(DDFORM, sNumber), &f.sNumber, sizeof f.sNumber);
    memcpy((BYTE *)c->pData + offsetof(DDFORM, szName), f.szName, sizeof f.szName);
    return DD_OK;
}

LONG OverlaySet(DDCALL *c)
{
    DDFORM f;
    memcpy(&f, c->pData, sizeof f);
    // Off needs neither a name nor the form module, so it works even where the module cannot be
    // loaded.
    if (f.wMode == 0) {
        FormOff(c);
        return DD_OK;
    }
    LONG lKind;
    if (f.wMode == 1 || f.wMode == 4) {
        if (!NameGiven(f))
            return DD_INVALID;
        lKind = f.wMode == 1 ? 1 : 0;
    } else if (f.wMode == 2) {
        // Choosing by number is open only to models whose overlay entry is above 1, which matches
        // the Range answer in DDOverlay. Numbers run from 1 to 512.
        if (MIWord(c->pmi, MI_OVERLAYFORMS) <= 1 || f.sNumber < 1 || f.sNumber > 512)
            return DD_INVALID;
        lKind = 2;
    } else {
        return DD_INVALID;
    }
    FORMCALL fc;
    if (!OpenForms(c, &fc))
        return DD_FAILURE;
    // Exactly one of name and number is given to the module: the named modes pass the name with
    // -1, mode 2 passes NULL with the form's number.
    BOOL bByName = f.wMode != 2;
    LONG lResult = 0;
    BOOL bOk =
        Register(&fc, 1, lKind, bByName ? f.szName : NULL, bByName ? -1 : f.sNumber, 1, &lResult);
    // The module is released before the outcome is tested, so both paths below leave nothing
    // loaded. The device mode changes only after a successful registration.
    CloseForms(&fc);
    if (!bOk || lResult == 0)
        return DD_FAILURE;
    c->dm.ex.sOverlayMode = 1;
    c->dm.ex.lOverlayNumber = lResult;
    return DD_OK;
}

#define FORMKIND_OFF      64
#define FORMKIND_BYNAME   68
#define FORMKIND_EXTENDED 72
#define FORMKIND_SUB      80
#define FORMKIND_BYNUMBER 96
// The kinds Set accepts, as bits: 64 + 4 + 16 + 32 = 116. The 8 of the extended kind 72 is not
// among them; only Get reports that kind.
#define FORMKIND_ALL      116

LONG OverlayExRange(DDCALL *c)
{
    // The answer starts as off only. It rises to all kinds when the model has overlay forms, the
    // module loads, and its service entry exists and returns nonzero.
    WORD w = FORMKIND_OFF;
    if (MIWord(c->pmi, MI_OVERLAYFORMS) != 0) {
        FORMCALL fc;
        if (OpenForms(c, &fc)) {
            PFN_DriverFormService pfn =
                (PFN_DriverFormService)GetProcAddress(fc.hForm, "ZVDriverFormService");
            if (pfn != NULL && pfn() != 0)
                w = FORMKIND_ALL;
            CloseForms(&fc);
        }
    }
    PutWord(c->pData, w);
    return DD_OK;
}

LONG OverlayExGet(DDCALL *c)
{
    const DRIVEREXTRA &x = c->dm.ex;
    WORD wKind = FORMKIND_OFF;
    // The sub flag is tested before the number's sign, so a sub form is reported as 80 whether its
    // number is negative or not.
    if (x.sOverlayMode == 2)
        wKind = x.sOverlaySub != 0     ? FORMKIND_SUB
                : x.lOverlayNumber < 0 ? FORMKIND_BYNAME
                                       : FORMKIND_BYNUMBER;
    else if (x.sOverlayMode == 3)
        wKind = FORMKIND_EXTENDED;
    // Forms set through the plain overlay id leave the kind at off here. A number of 0 means no
    // form, so the module is not loaded for it.
    if (wKind == FORMKIND_OFF || x.lOverlayNumber == 0) {
        PutWord(c->pData, FORMKIND_OFF);
        return DD_OK;
    }
    FORMCALL fc;
    if (!OpenForms(c, &fc))
        return DD_FAILURE;
    PFN_FormDetails pfn =
        (PFN_FormDetails)GetProcAddress(fc.hForm, MAKEINTRESOURCEA(FORM_ORDINAL_DETAILS));
    FORMDETAILS d;
    memset(&d, 0, sizeof d);
    LONG lOk = pfn != NULL ? pfn(x.lOverlayNumber, &d) : 0;
    CloseForms(&fc);
    if (lOk == 0)
        return DD_FAILURE;
    // The name is ended by force before the record goes out, whatever the module wrote in its last
    // byte. Output is the kind word and the details from szName on.
    d.szName[sizeof d.szName - 1] = 0;
    PutWord(c->pData, wKind);
    memcpy((BYTE *)c->pData + offsetof(DDFORM, szName), &d, sizeof d);
    return DD_OK;
}

// Checks the whole request before loading the module, registers the form in mode 2, and stores the
// result only on success. Unlike OverlaySet it selects by name and page and passes -1 as the
// number for each kind.
LONG OverlayExSet(DDCALL *c)
{
    DDFORM f;
    memcpy(&f, c->pData, sizeof f);
    if (f.wMode == FORMKIND_OFF) {
        FormOff(c);
        return DD_OK;
    }
    if (f.wMode != FORMKIND_BYNAME && f.wMode != FORMKIND_SUB && f.wMode != FORMKIND_BYNUMBER)
        return DD_INVALID;
    // A name is required for kinds 68 and 96. A sub form may come without one, and NULL is then
    // passed to the module.
    if ((f.wMode == FORMKIND_BYNAME || f.wMode == FORMKIND_BYNUMBER) && !NameGiven(f))
        return DD_INVALID;
    if (f.wPage != 1 && f.wPage != 2)
        return DD_INVALID;
    BOOL bName = NameGiven(f);
    FORMCALL fc;
    if (!OpenForms(c, &fc))
        return DD_FAILURE;
    LONG lResult = 0;
    BOOL bOk = Register(&fc, 2, f.wMode == FORMKIND_BYNAME ? 1 : 0, bName ? f.szName : NULL, -1,
                        f.wPage, &lResult);
    CloseForms(&fc);
    if (!bOk || lResult == 0)
        return DD_FAILURE;
    c->dm.ex.sOverlayMode = 2;
    c->dm.ex.lOverlayNumber = lResult;
    // Written on each successful Set, so a sub mark left by an earlier form does not change how
    // OverlayExGet reports this one.
    c->dm.ex.sOverlaySub = f.wMode == FORMKIND_SUB ? 1 : 0;
    return DD_OK;
}

} // namespace

LONG DDOverlay(DDCALL *c)
{
    if (c->op == DDOP_RANGE) {
        WORD w = MIWord(c->pmi, MI_OVERLAYFORMS);
        // The answer is a sum of the modes OverlaySet takes: 5 is 1 + 4, the two named modes, and
        // 7 adds mode 2, by number. Other model values give 0.
        PutWord(c->pData, w == 1 ? 5 : w == 2 ? 7 : 0);
        return DD_OK;
    }
    return c->op == DDOP_GET ? OverlayGet(c) : OverlaySet(c);
}

LONG DDOverlayEx(DDCALL *c)
{
    if (c->op == DDOP_RANGE)
        return OverlayExRange(c);
    return c->op == DDOP_GET ? OverlayExGet(c) : OverlayExSet(c);
}
