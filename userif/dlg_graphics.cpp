// The graphics dialog: the print resolution of models with the special
// resolution set, the halftone mode and its two sliders, toner saving, Veq
// and high-speed graphics. It edits the device mode in place and keeps a
// copy of the graphics block that Cancel puts back.
#include <cstring>
#include <initializer_list>

#include "docdlg_frame.h"
#include "docpages.h"
#include "frame.h"
#include "uires.h"
#include "settings_dialogs.h"
#include "summary.h"
#include "userif.h"

namespace {

// Control ids of the graphics template. The three halftone ids must stay consecutive, because
// InitializeGraphicsRadio walks them as a range, and IDC_BITMAP_FIRST to IDC_BITMAP_LAST bound the
// ids whose WM_DRAWITEM is answered.
enum
{
    IDC_HT_LABEL = 15000,
    IDC_HT_MODE1 = 15001,
    IDC_HT_MODE2 = 15002,
    IDC_HT_MODE3 = 15003,
    IDC_SLIDER1 = 15004,
    IDC_SLIDER2 = 15009,
    IDC_TONERSAVE = 15015,
    IDC_VEQ = 15016,
    IDC_BITMAP_FIRST = 15018,
    IDC_BITMAP_LAST = 15021,
    IDC_RES_LABEL1 = 15022,
    IDC_RES_LABEL2 = 15023,
    IDC_RES_TRACK = 15024,
    IDC_RES_LABEL3 = 15025,
    IDC_RES1200 = 15026,
    IDC_HIGHSPEED = 15027,
};

// The controls that belong to the two sliders. They are hidden or disabled together with them, so
// a new caption or picture beside a slider needs an entry here.
const int s_aiSliderLabels[] = {15006, 15008, 15011, 15013, 15019, 15020, 15021};

// The block is copied as plain bytes from this offset in the device mode, so offset and size must
// follow each change of the device mode's layout.
#define GRAPHICS_BLOCK_OFF  292
#define GRAPHICS_BLOCK_SIZE 88
#define GRAPHICS_LEVEL_FULL 6 // from this level: halftone mode 3 and the sliders
#define GF_HIGHSPEED        0x0002
#define GF_VEQ              0x0008
#define GF_TONERSAVE        0x0010
// These two bits together encode the halftone mode: both set is mode 1, GF_HT20 alone is mode 2,
// and neither is mode 3.
#define GF_HT20             0x0020
#define GF_HT40             0x0040
#define RES_EXCELLENT       1200
#define RES_LONGPAPER       300
#define SOURCE_LONGPAPER    261
#define MSG_CAPTION2        9500
#define MSG_LONGPAPER       9503

const DOCDLGKIND s_Kind = {9, HELPIDS_GRAPHICDLG, IDD_GRAPHICS};

// Points into the live device mode, not into a copy: writing through the result changes the job's
// settings at once.
BYTE *GraphicsBlock(PUIDATA p)
{
    return (BYTE *)p->pDevmode + GRAPHICS_BLOCK_OFF;
}

// The saved graphics block, and with it the resolution fields that a
// resolution change writes outside the block: without them Cancel would
// leave the job printing at a resolution the block no longer names.
struct MANUALSET
{
    BYTE abBlock[GRAPHICS_BLOCK_SIZE];
    SHORT sPrintQuality, sYResolution, sResX, sResY;
};

// Runs after InitAll, so the copy also holds what InitAll adjusted, such as the resolution fields
// it brought into line. The memory comes from the record's heap and is owned by the record until
// RestoreManualSet frees it.
void BackupManualSet(PUIDATA p)
{
    MANUALSET *pSet = (MANUALSET *)HeapAlloc(p->hHeap, 0, sizeof(MANUALSET));
    // Stored before the test, because OnInit reads this pointer to learn whether the allocation
    // worked.
    p->pGraphicsBackup = pSet;
    if (pSet == NULL)
        return;
    const DRIVERDEVMODE *pdm = p->pDevmode;
    memcpy(pSet->abBlock, GraphicsBlock(p), GRAPHICS_BLOCK_SIZE);
    pSet->sPrintQuality = pdm->dm.dmPrintQuality;
    pSet->sYResolution = pdm->dm.dmYResolution;
    pSet->sResX = pdm->ex.sResX;
    pSet->sResY = pdm->ex.sResY;
}

// Puts the saved settings back when asked, and releases them either way.
void RestoreManualSet(PUIDATA p, BOOL bPutBack)
{
    MANUALSET *pSet = (MANUALSET *)p->pGraphicsBackup;
    if (pSet == NULL)
        return;
    if (bPutBack) {
        DRIVERDEVMODE *pdm = p->pDevmode;
        memcpy(GraphicsBlock(p), pSet->abBlock, GRAPHICS_BLOCK_SIZE);
        pdm->dm.dmPrintQuality = pSet->sPrintQuality;
        pdm->dm.dmYResolution = pSet->sYResolution;
        pdm->ex.sResX = pSet->sResX;
        pdm->ex.sResY = pSet->sResY;
    }
    HeapFree(p->hHeap, 0, pSet);
    // Clearing the pointer makes a second call return at the top instead of freeing the same
    // memory again.
    p->pGraphicsBackup = NULL;
}

BOOL SpecialRes(PUIDATA p)
{
    return (MIByte(p->pModelInfo, MI_CAPS80) & MI80_SPECIALRES) != 0;
}
// A graphics level of 6 or more gives the model halftone mode 3 and the sliders; below that
// InitializeGraphicsRadio removes the button and InitBrightSmoothSlidebar hides the sliders.
BOOL FullGraphics(PUIDATA p)
{
    return MIWord(p->pModelInfo, MI_GRAPHICS_CTRLS) >= GRAPHICS_LEVEL_FULL;
}
// Tests the copy field, which SetResolution keeps equal to sResX. The slider range, the allowed
// halftone modes and the Veq box all depend on this answer.
BOOL At1200(PUIDATA p)
{
    return p->pDevmode->ex.sResCopyX == RES_EXCELLENT;
}

// The resolution of entry i of the model's list (lowest first).
LONG ListRes(PUIDATA p, WORD i)
{
    // Each list entry is a 16-bit right shift of the model's base resolution: with a base of 1200,
    // shift 1 gives 600 and shift 2 gives 300. A shift outside 0 to 15 yields 0, which matches no
    // real resolution.
    PCMODELINFO pmi = p->pModelInfo;
    SHORT sShift = MIShort(MITable(pmi, MI_RES_OFF), 2 * (size_t)i);
    if (sShift < 0 || sShift > 15)
        return 0;
    return (LONG)MIWord(pmi, MI_BASERES_X) >> sShift;
}

// Horizontal and vertical get the same value, and the copy pair changes together with the pair
// outside the block, so that At1200 and the job speak of one resolution.
void SetResolution(PUIDATA p, LONG lRes)
{
    DRIVERDEVMODE *pdm = p->pDevmode;
    pdm->ex.sResCopyX = pdm->ex.sResCopyY = (SHORT)lRes;
    pdm->ex.sResX = pdm->ex.sResY = (SHORT)lRes;
    pdm->dm.dmPrintQuality = (SHORT)lRes;
}

HWND Item(HWND hDlg, int id)
{
    return GetDlgItem(hDlg, id);
}

// A missing control is normal here: InitAll runs again after a change of the 1200 box or a reset
// to defaults, when the control may already be gone.
void DestroyItem(HWND hDlg, int id)
{
    if (HWND h = Item(hDlg, id))
        DestroyWindow(h);
}

// Sets up the resolution track bar from the device mode. With a single resolution, or without the
// special resolution set, there is nothing to choose, so the bar and its labels are removed.
void InitializeResTrackBar(HWND hDlg, PUIDATA p)
{
    static const int aiRes[] = {IDC_RES_TRACK, IDC_RES_LABEL1, IDC_RES_LABEL2, IDC_RES_LABEL3};
    WORD cRes = MIWord(p->pModelInfo, MI_RES_COUNT);
    if (cRes <= 1 || !SpecialRes(p)) {
        for (int id : aiRes)
            DestroyItem(hDlg, id);
        return;
    }
    HWND hTrack = Item(hDlg, IDC_RES_TRACK);
    SendMessageW(hTrack, TBM_SETRANGE, TRUE, MAKELPARAM(1, 2));
    SendMessageW(hTrack, TBM_SETPAGESIZE, 0, 1);
    DRIVERDEVMODE *pdm = p->pDevmode;
    BOOL b1200 = At1200(p);
    for (int id : aiRes)
        DocEnable(hDlg, id, !b1200);
    // Position 0 lies below the range of 1 to 2, so the bar settles at its minimum. It is disabled
    // at 1200 and the check box alone shows that state.
    if (b1200) {
        SendMessageW(hTrack, TBM_SETPOS, TRUE, 0);
    } else {
        // The list runs from low to high but the position is a shift count, hence the reversal:
        // with 300 and 600 as entries 0 and 1, 300 goes to position 2 and 600 to position 1.
        for (WORD i = 0; i < cRes; i++)
            if (ListRes(p, i) == pdm->ex.sResCopyX)
                SendMessageW(hTrack, TBM_SETPOS, TRUE, 2 - (LPARAM)i);
    }
    // The copy fields are the leading ones: where the other pair differs, it and the public print
    // quality fields are brought into line with them.
    if (pdm->ex.sResCopyX != pdm->ex.sResX || pdm->ex.sResCopyY != pdm->ex.sResY) {
        pdm->dm.dmPrintQuality = pdm->ex.sResX = pdm->ex.sResCopyX;
        pdm->dm.dmYResolution = pdm->ex.sResY = pdm->ex.sResCopyY;
    }
}

void InitResExcellentCheckBox(HWND hDlg, PUIDATA p)
{
    if (!SpecialRes(p)) {
        DocShow(hDlg, IDC_RES1200, FALSE);
        return;
    }
    DocCheck(hDlg, IDC_RES1200, At1200(p));
}

// GF_HT40 marks mode 1, in which both sliders are off. It must run after the flags change, as it
// reads them and not the buttons.
void SetStateHalftoneCtrl(HWND hDlg, PUIDATA p)
{
    BOOL bOn = !(p->pDevmode->ex.wGraphicsFlags & GF_HT40);
    DocEnable(hDlg, IDC_SLIDER1, bOn);
    DocEnable(hDlg, IDC_SLIDER2, bOn);
}

void InitializeGraphicsRadio(HWND hDlg, PUIDATA p)
{
    if (!FullGraphics(p))
        DestroyItem(hDlg, IDC_HT_MODE3);
    WORD &g = p->pDevmode->ex.wGraphicsFlags;
    BOOL b1200 = At1200(p);
    // Mode 3 is not offered at 1200, so GF_HT20 is forced on. Flags of 0 become mode 2, while mode
    // 1 stays as it is.
    if (b1200)
        g |= GF_HT20;
    int id = (g & GF_HT20) ? ((g & GF_HT40) ? IDC_HT_MODE1 : IDC_HT_MODE2) : IDC_HT_MODE3;
    for (int i = IDC_HT_MODE1; i <= IDC_HT_MODE3; i++)
        DocCheck(hDlg, i, i == id);
    DocEnable(hDlg, IDC_HT_MODE3, !b1200);
    DocEnable(hDlg, IDC_VEQ, !b1200);
}

// The first slider runs against the stored halftone value and the second shows the density
// directly. ReadSliders does the reverse and must use the same top value.
void InitBrightSmoothSlidebar(HWND hDlg, PUIDATA p)
{
    if (!FullGraphics(p)) {
        DocShow(hDlg, IDC_SLIDER1, FALSE);
        DocShow(hDlg, IDC_SLIDER2, FALSE);
        for (int id : s_aiSliderLabels)
            DocShow(hDlg, id, FALSE);
        return;
    }
    const DRIVEREXTRA &x = p->pDevmode->ex;
    int iTop = At1200(p) ? 2 : 4;
    HWND h1 = Item(hDlg, IDC_SLIDER1), h2 = Item(hDlg, IDC_SLIDER2);
    // The range has to be set before the position, since a track bar pulls a position outside its
    // current range to the nearest end.
    SendMessageW(h1, TBM_SETRANGE, TRUE, MAKELPARAM(1, iTop));
    SendMessageW(h1, TBM_SETPAGESIZE, 0, 1);
    // At 600 a halftone of 2 gives position 4 + 1 - 2 = 3; at 1200 a halftone of 1 gives 2 + 1 - 1
    // = 2, the top.
    SendMessageW(h1, TBM_SETPOS, TRUE, (LPARAM)(iTop + 1 - (int)x.wHalftone));
    SendMessageW(h2, TBM_SETRANGE, TRUE, MAKELPARAM(1, 5));
    SendMessageW(h2, TBM_SETPOS, TRUE, (LPARAM)x.wDensity);
}

// The sliders' positions into the halftone value and the density.
void ReadSliders(HWND hDlg, PUIDATA p)
{
    DRIVEREXTRA &x = p->pDevmode->ex;
    int iTop = At1200(p) ? 2 : 4;
    // Both sliders are read whichever one moved, so the two stored values always match what is on
    // screen.
    LRESULT l1 = SendMessageW(Item(hDlg, IDC_SLIDER1), TBM_GETPOS, 0, 0);
    LRESULT l2 = SendMessageW(Item(hDlg, IDC_SLIDER2), TBM_GETPOS, 0, 0);
    x.wDensity = (WORD)l2;
    x.wHalftone = (WORD)(iTop + 1 - (int)l1);
}

// Any print path value but 2 greys the halftone, slider and high-speed controls. It only disables,
// and so has to run after the functions that enable them.
void GraphicModeCheck(HWND hDlg, PUIDATA p)
{
    if (p->pDevmode->ex.sColorPrintPath == 2)
        return;
    for (int id : {IDC_HT_LABEL, IDC_HT_MODE1, IDC_HT_MODE2, IDC_HT_MODE3, IDC_SLIDER1, IDC_SLIDER2,
                   IDC_HIGHSPEED})
        DocEnable(hDlg, id, FALSE);
    for (int id : s_aiSliderLabels)
        DocEnable(hDlg, id, FALSE);
}

void InitChecks(HWND hDlg, PUIDATA p)
{
    WORD g = p->pDevmode->ex.wGraphicsFlags;
    DocCheck(hDlg, IDC_TONERSAVE, (g & GF_TONERSAVE) != 0);
    DocCheck(hDlg, IDC_VEQ, (g & GF_VEQ) != 0);
    DocEnable(hDlg, IDC_VEQ, !At1200(p));
    // Models without this capability bit lose the high-speed box altogether, and the flag can then
    // not be switched from this dialog.
    if (!(MIByte(p->pModelInfo, MI_CAPS85) & MI85_GFLAG02_FREE))
        DestroyItem(hDlg, IDC_HIGHSPEED);
    else
        DocCheck(hDlg, IDC_HIGHSPEED, (g & GF_HIGHSPEED) != 0);
}

// Redraws the whole dialog from the device mode and may be called repeatedly. GraphicModeCheck
// must stay last, because the radio and slider steps before it would enable again what it
// disables.
void InitAll(HWND hDlg, PUIDATA p)
{
    InitializeResTrackBar(hDlg, p);
    InitResExcellentCheckBox(hDlg, p);
    InitializeGraphicsRadio(hDlg, p);
    InitBrightSmoothSlidebar(hDlg, p);
    SetStateHalftoneCtrl(hDlg, p);
    InitChecks(hDlg, p);
    GraphicModeCheck(hDlg, p);
}

void OnChangeResTrackBar(HWND hDlg, PUIDATA p)
{
    LRESULT lPos = SendMessageW(Item(hDlg, IDC_RES_TRACK), TBM_GETPOS, 0, 0);
    // The position is the shift applied to the base resolution: with a base of 1200, position 1
    // gives 600 and position 2 gives 300. Positions outside 0 to 15 use no shift.
    LONG lRes = (LONG)MIWord(p->pModelInfo, MI_BASERES_X) >> (lPos >= 0 && lPos < 16 ? lPos : 0);
    SetResolution(p, lRes);
    // Long paper keeps only 300 unless it comes from source 261. The choice is already stored at
    // this point, so after the message it is set back to 300 and the bar is moved to match.
    if (lRes != RES_LONGPAPER && IsLongPaper(p, p->pDevmode) &&
        p->pDevmode->dm.dmDefaultSource != SOURCE_LONGPAPER) {
        ZVDlgMessage(hDlg, p, MSG_CAPTION2, MSG_LONGPAPER, MB_OK | MB_ICONWARNING);
        SetResolution(p, RES_LONGPAPER);
        InitializeResTrackBar(hDlg, p);
    }
}

// Switches on the stored resolution and not on the state of the check box; InitAll then sets the
// box from the result.
void OnResExcellentCheck(HWND hDlg, PUIDATA p)
{
    DRIVEREXTRA &x = p->pDevmode->ex;
    if (At1200(p)) {
        // Leaving 1200 goes to the list entry just below it, so a list of 300, 600, 1200 gives
        // 600. The search starts at 1 because it looks one entry back, and 600 remains when 1200
        // is not listed.
        LONG lRes = 600;
        WORD cRes = MIWord(p->pModelInfo, MI_RES_COUNT);
        for (WORD i = 1; i < cRes; i++)
            if (ListRes(p, i) == RES_EXCELLENT)
                lRes = ListRes(p, (WORD)(i - 1));
        SetResolution(p, lRes);
        x.wHalftone = 2;
    } else {
        SetResolution(p, RES_EXCELLENT);
        // The halftone range shrinks from 1..4 to 1..2 at 1200, so each switch sets a value valid
        // in the new range: 1 here, 2 on the way back.
        x.wHalftone = 1;
    }
    InitAll(hDlg, p);
}

void OnGraphicRadioBtnClick(HWND hDlg, PUIDATA p, int id)
{
    WORD &g = p->pDevmode->ex.wGraphicsFlags;
    if (id == IDC_HT_MODE1)
        g |= GF_HT20 | GF_HT40;
    else if (id == IDC_HT_MODE2)
        g = (WORD)((g & ~GF_HT40) | GF_HT20);
    else
        g &= (WORD) ~(GF_HT20 | GF_HT40);
    SetStateHalftoneCtrl(hDlg, p);
}

// The flag decides and the box follows: the bit is inverted first and the box is then set from it,
// so the two cannot drift apart.
void ToggleFlag(HWND hDlg, PUIDATA p, int id, WORD wBit)
{
    WORD &g = p->pDevmode->ex.wGraphicsFlags;
    g ^= wBit;
    DocCheck(hDlg, id, (g & wBit) != 0);
}

// Only the graphics flags come from the model's defaults; halftone and density get fixed values
// and the resolution stays as chosen. If memory or the defaults cannot be had, nothing changes.
void OnGrDefaultBtnPushed(HWND hDlg, PUIDATA p)
{
    DRIVERDEVMODE *pdmDef = (DRIVERDEVMODE *)ZVMemAlloc(ZV_DEVMODE_SIZE);
    if (pdmDef == NULL)
        return;
    if (ZVGetDefDevmode(p->hResource, MIWord(p->pModelInfo, MI_MODELID), pdmDef)) {
        DRIVEREXTRA &x = p->pDevmode->ex;
        x.wGraphicsFlags = pdmDef->ex.wGraphicsFlags;
        // The resolution is kept, so the halftone default depends on it, with the same values that
        // OnResExcellentCheck sets.
        x.wHalftone = At1200(p) ? 1 : 2;
        x.wDensity = 3;
        InitAll(hDlg, p);
    }
    ZVMemFree(pdmDef);
}

BOOL OnInit(HWND hDlg, PUIDATA p)
{
    InitAll(hDlg, p);
    DocDlgInit(hDlg, p, s_Kind.wTipKind, TRUE);
    BackupManualSet(p);
    return p->pGraphicsBackup != NULL;
}

} // namespace

INT_PTR fnGraphicsDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG) {
        PUIDATA p = ZVDlgStartRecord(hDlg, lParam, DLGREC_DEVMODE | DLGREC_MODEL, 0);
        // Without its copy Cancel could not put the settings back: the
        // dialog closes at once as cancelled.
        if (p != NULL && !OnInit(hDlg, p))
            EndDialog(hDlg, 0);
        return TRUE;
    }
    BOOL bAnswer;
    // The shared frame takes its own messages first; a NULL record means that bAnswer is already
    // the final result.
    PUIDATA p = DocDlgFrame(hDlg, uMsg, wParam, lParam, s_Kind, &bAnswer);
    if (p == NULL)
        return bAnswer;
    switch (uMsg) {
    case WM_HSCROLL:
    case WM_VSCROLL: {
        int id = GetDlgCtrlID((HWND)lParam);
        if (id == IDC_SLIDER1 || id == IDC_SLIDER2)
            ReadSliders(hDlg, p);
        else if (id == IDC_RES_TRACK)
            OnChangeResTrackBar(hDlg, p);
        return TRUE;
    }
    case WM_MEASUREITEM: ZVMeasureItemToControl(hDlg, (MEASUREITEMSTRUCT *)lParam); return TRUE;
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT *pdis = (const DRAWITEMSTRUCT *)lParam;
        if (pdis != NULL && (int)pdis->CtlID >= IDC_BITMAP_FIRST &&
            (int)pdis->CtlID <= IDC_BITMAP_LAST)
            ShowDlgBitmap(pdis->CtlID, p, pdis);
        return TRUE;
    }
    case WM_COMMAND: {
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        int id = LOWORD(wParam);
        switch (id) {
        case IDC_HT_MODE1:
        case IDC_HT_MODE2:
        case IDC_HT_MODE3: OnGraphicRadioBtnClick(hDlg, p, id); break;
        case IDC_TONERSAVE: ToggleFlag(hDlg, p, id, GF_TONERSAVE); break;
        case IDC_VEQ: ToggleFlag(hDlg, p, id, GF_VEQ); break;
        case IDC_HIGHSPEED: ToggleFlag(hDlg, p, id, GF_HIGHSPEED); break;
        case IDC_RES1200: OnResExcellentCheck(hDlg, p); break;
        case DOCDLG_DEFAULT: OnGrDefaultBtnPushed(hDlg, p); break;
        case IDOK:
            // Reading back matters when the stored halftone lay outside the range shown: at 1200 a
            // value of 4 asks for position -1, the bar stands at 1, and this stores 2.
            if (SpecialRes(p) && At1200(p) && FullGraphics(p))
                ReadSliders(hDlg, p);
            // The edits are already in the device mode, so OK only has to free the copy.
            RestoreManualSet(p, FALSE);
            EndDialog(hDlg, 1);
            break;
        case IDCANCEL:
            RestoreManualSet(p, TRUE);
            EndDialog(hDlg, 0);
            break;
        default: return FALSE;
        }
        return TRUE;
    }
    }
    return FALSE;
}

// Gives 1 for OK and 0 for Cancel, or -1 when there is no record or no resource module to take the
// template from.
INT_PTR OpenGraphicsDlg(HWND hwndOwner, PUIDATA p)
{
    if (p == NULL || p->hUIResource == NULL)
        return -1;
    return DialogBoxParamW(p->hUIResource, MAKEINTRESOURCEW(ZVDialogId(p, IDD_GRAPHICS)), hwndOwner,
                           fnGraphicsDlg, (LPARAM)p);
}
