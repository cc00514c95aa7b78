// Watermark fonts: the default font of new and reset marks, the families of
// the screen, and the conversions between the stored font and GDI's.
#include <cstdlib>
#include <cstring>

#include "win/strings.h"
#include "wm.h"

namespace {

// Asks GDI which fonts the screen has and carries font descriptions between the stored ANSI form
// and the wide LOGFONTW. The enumeration callbacks get their state through lParam and return 1 to
// go on or 0 to stop. GetDefaultFont enumerates twice, first to count and then to collect, and
// MakeDefaultFont builds a stored font on its result. The two conversion functions copy field by
// field and differ in how they treat the output precision.
struct FAMCOUNT
{
    int cRaster;
    int cTrueType;
    int cOther;
};

// plf is an array owned by the caller, c the entries filled so far and cMax its room; the
// callbacks keep c from passing cMax.
struct FAMLIST
{
    LOGFONTW *plf;
    int c;
    int cMax;
};

int EnumFamNumCallBack(const LOGFONTW *, const TEXTMETRICW *, DWORD dwType, LPARAM lParam)
{
    FAMCOUNT *pc = (FAMCOUNT *)lParam;
    // TrueType is tested first, so a font with both flags counts once, as TrueType.
    // EnumFamTTCallBack uses the same test, which lets this count size its array.
    if (dwType & TRUETYPE_FONTTYPE)
        pc->cTrueType++;
    else if (dwType & RASTER_FONTTYPE)
        pc->cRaster++;
    else
        pc->cOther++;
    return 1;
}

// Every non-raster family.
int EnumFamCallBack(const LOGFONTW *plf, const TEXTMETRICW *, DWORD dwType, LPARAM lParam)
{
    FAMLIST *pl = (FAMLIST *)lParam;
    if ((dwType & RASTER_FONTTYPE) && !(dwType & TRUETYPE_FONTTYPE))
        return 1;
    // A full array ends the enumeration, and further families are left out without an error.
    if (pl->c >= pl->cMax)
        return 0;
    pl->plf[pl->c++] = *plf;
    return 1;
}

int EnumFamTTCallBack(const LOGFONTW *plf, const TEXTMETRICW *, DWORD dwType, LPARAM lParam)
{
    FAMLIST *pl = (FAMLIST *)lParam;
    if (!(dwType & TRUETYPE_FONTTYPE))
        return 1;
    if (pl->c >= pl->cMax)
        return 0;
    pl->plf[pl->c++] = *plf;
    return 1;
}

struct FACETYPE
{
    DWORD dwWanted;
    BOOL bFound;
};

// Stops at the first font of the wanted type.
int FaceTypeCallBack(const LOGFONTW *, const TEXTMETRICW *, DWORD dwType, LPARAM lParam)
{
    FACETYPE *pf = (FACETYPE *)lParam;
    if (dwType & pf->dwWanted) {
        pf->bFound = TRUE;
        return 0;
    }
    return 1;
}

BOOL FaceHasType(HDC hdc, LPCWSTR pszFace, DWORD dwType)
{
    FACETYPE ft = {dwType, FALSE};
    // The callback never runs for a face GDI does not know, so the answer stays FALSE.
    EnumFontFamiliesW(hdc, pszFace, FaceTypeCallBack, (LPARAM)&ft);
    return ft.bFound;
}

} // namespace

BOOL IsTTFont(HDC hdc, LPCWSTR pszFace)
{
    return FaceHasType(hdc, pszFace, TRUETYPE_FONTTYPE);
}

BOOL IsRasterFont(HDC hdc, LPCWSTR pszFace)
{
    return FaceHasType(hdc, pszFace, RASTER_FONTTYPE);
}

int WMEnumFamilies(HDC hdc, LOGFONTW *plf, int cMax)
{
    FAMLIST fl = {plf, 0, cMax};
    LOGFONTW lfAll;
    memset(&lfAll, 0, sizeof lfAll);
    // An empty face name with DEFAULT_CHARSET makes GDI go through all families in all character
    // sets, so one family can turn up more than once.
    lfAll.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(hdc, &lfAll, EnumFamCallBack, (LPARAM)&fl, 0);
    return fl.c;
}

// Sets only the character set and the face; the other fields keep what the caller put there. The
// face stays empty when there is no screen DC or no TrueType font has the screen's character set.
void GetDefaultFont(LOGFONTW *plf)
{
    HDC hdc = GetDC(NULL);
    TEXTMETRICW tm;
    memset(&tm, 0, sizeof tm);
    if (hdc != NULL)
        GetTextMetricsW(hdc, &tm);
    plf->lfCharSet = tm.tmCharSet;
    memset(plf->lfFaceName, 0, sizeof plf->lfFaceName);
    if (hdc == NULL)
        return;
    FAMCOUNT fc = {0, 0, 0};
    LOGFONTW lfAll;
    memset(&lfAll, 0, sizeof lfAll);
    lfAll.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(hdc, &lfAll, EnumFamNumCallBack, (LPARAM)&fc, 0);
    // The extra element keeps the allocation from being empty when no TrueType font was counted.
    // The limit stays at the count, so fonts added between the two passes cannot overrun the
    // array.
    FAMLIST tt = {(LOGFONTW *)calloc((size_t)fc.cTrueType + 1, sizeof(LOGFONTW)), 0, fc.cTrueType};
    if (tt.plf != NULL) {
        EnumFontFamiliesExW(hdc, &lfAll, EnumFamTTCallBack, (LPARAM)&tt, 0);
        for (int i = 0; i < tt.c; i++) {
            // The first match in GDI's order wins.
            if (tt.plf[i].lfCharSet == tm.tmCharSet) {
                memcpy(plf->lfFaceName, tt.plf[i].lfFaceName, sizeof plf->lfFaceName);
                plf->lfFaceName[LF_FACESIZE - 1] = 0;
                break;
            }
        }
        free(tt.plf);
    }
    ReleaseDC(NULL, hdc);
}

void MakeDefaultFont(WMLOGFONT *plf, DWORD dwBitmapMark)
{
    memset(plf, 0, sizeof *plf);
    LOGFONTW lf;
    memset(&lf, 0, sizeof lf);
    GetDefaultFont(&lf);
    if (!dwBitmapMark) {
        plf->lfHeight = -200;
        // GDI counts angles in tenths of a degree: 300 tilts the text by 30 degrees. A bitmap mark
        // keeps zeros here.
        plf->lfEscapement = 300;
        plf->lfOrientation = 300;
        plf->lfWeight = FW_NORMAL;
        plf->lfOutPrecision = 4;
        plf->lfQuality = 2;
    } else {
        plf->lfQuality = 1;
    }
    plf->lfCharSet = lf.lfCharSet;
    // One byte less than the field is offered, and the last byte is set to zero afterwards, so the
    // name ends inside the field even if the conversion fails.
    WideCharToMultiByte(CP_ACP, 0, lf.lfFaceName, -1, plf->lfFaceName, WM_FACE_SIZE - 1, NULL,
                        NULL);
    plf->lfFaceName[WM_FACE_SIZE - 1] = 0;
}

// GDI's face field holds 32 characters: a longer stored face is cut on a
// character boundary, never copied past the field.
void ConvertWMLOGFONTtoLOGFONT(LOGFONTW *plf, const WMLOGFONT *pwm)
{
    // The destination's own output precision is kept and the stored one ignored, so the caller
    // must have set that field before the call.
    BYTE bOutPrecision = plf->lfOutPrecision;
    plf->lfHeight = pwm->lfHeight;
    plf->lfWidth = pwm->lfWidth;
    plf->lfEscapement = pwm->lfEscapement;
    plf->lfOrientation = pwm->lfOrientation;
    plf->lfWeight = pwm->lfWeight;
    plf->lfItalic = pwm->lfItalic;
    plf->lfUnderline = pwm->lfUnderline;
    plf->lfStrikeOut = pwm->lfStrikeOut;
    plf->lfCharSet = pwm->lfCharSet;
    plf->lfOutPrecision = bOutPrecision;
    plf->lfClipPrecision = pwm->lfClipPrecision;
    plf->lfQuality = pwm->lfQuality;
    plf->lfPitchAndFamily = pwm->lfPitchAndFamily;
    CHAR szFace[WM_FACE_SIZE];
    memcpy(szFace, pwm->lfFaceName, sizeof szFace);
    // The stored face may fill its whole field without a terminator; the local copy gets one
    // before anything reads it as a string.
    szFace[WM_FACE_SIZE - 1] = 0;
    CheckStringName(szFace, WM_FACE_SIZE - 1);
    WCHAR wsz[WM_FACE_SIZE];
    int n = MultiByteToWideChar(CP_ACP, 0, szFace, -1, wsz, WM_FACE_SIZE);
    if (n <= 0)
        wsz[0] = 0;
    wsz[WM_FACE_SIZE - 1] = 0;
    memset(plf->lfFaceName, 0, sizeof plf->lfFaceName);
    size_t cch = 0;
    // Stops at 31 characters at most, leaving room for the zero that the memset has already put
    // there.
    while (cch < LF_FACESIZE - 1 && wsz[cch] != 0)
        cch++;
    // Do not end on the first half of a surrogate pair.
    if (cch > 0 && wsz[cch - 1] >= 0xD800 && wsz[cch - 1] <= 0xDBFF)
        cch--;
    memcpy(plf->lfFaceName, wsz, cch * sizeof(WCHAR));
}

void WMConvertLOGFONTtoWMLOGFONT(WMLOGFONT *pwm, const LOGFONTW *plf)
{
    pwm->lfHeight = plf->lfHeight;
    pwm->lfWidth = plf->lfWidth;
    pwm->lfEscapement = plf->lfEscapement;
    pwm->lfOrientation = plf->lfOrientation;
    pwm->lfWeight = plf->lfWeight;
    pwm->lfItalic = plf->lfItalic;
    pwm->lfUnderline = plf->lfUnderline;
    pwm->lfStrikeOut = plf->lfStrikeOut;
    pwm->lfCharSet = plf->lfCharSet;
    // Here the output precision is copied, unlike in the opposite direction.
    pwm->lfOutPrecision = plf->lfOutPrecision;
    pwm->lfClipPrecision = plf->lfClipPrecision;
    pwm->lfQuality = plf->lfQuality;
    pwm->lfPitchAndFamily = plf->lfPitchAndFamily;
    memset(pwm->lfFaceName, 0, sizeof pwm->lfFaceName);
    // Characters the ANSI code page lacks are replaced, so such a face name does not survive the
    // way back.
    WideCharToMultiByte(CP_ACP, 0, plf->lfFaceName, -1, pwm->lfFaceName, WM_FACE_SIZE - 1, NULL,
                        NULL);
    pwm->lfFaceName[WM_FACE_SIZE - 1] = 0;
}
