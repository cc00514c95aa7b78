// The data interface's watermark: the device mode's watermark block and the
// printer's watermark records of the tag data.
#include <cstring>

#include "ddif_call.h"
#include "tag_library.h"

namespace {

// Reads and changes the watermark settings, which live in two places: a byte block in the device
// mode and a record in the printer's tag data. Get takes the values from the block but the name
// from the tag data. Set looks the record up by name, overlays the caller's values on it, writes
// it back and then copies it to the device mode. TagData keeps the library and tag open during
// either call and releases them on each return path.
#define MI78_WMFONTS 0x20 // text watermarks with a chosen font and angle
#define WMB_ID       0    // u16 sub-id of the record in the tag data
#define WMB_STYLE    270  // u16 style bits 0x01 and 0x02

// The fields sit at byte offsets in a raw buffer, so they are copied and not read through a WORD
// pointer, which would need alignment.
WORD BlockWord(const BYTE *pb, size_t off)
{
    WORD w;
    memcpy(&w, pb + off, sizeof w);
    return w;
}
void PutBlockWord(BYTE *pb, size_t off, WORD w)
{
    memcpy(pb + off, &w, sizeof w);
}

// The tag data of the block's printer, open for one call.
struct TagData
{
    TAGLIBRARY lib;
    HANDLE hTag = NULL;
    // Kept apart from hTag because the library can be loaded while opening the tag fails; the
    // destructor then has the library alone to free.
    bool bLib = false;

    bool Open(const DDCALL *c)
    {
        memset(&lib, 0, sizeof lib);
        bLib = ZVLoadTagLibrary(c->hPrinter, &lib) != FALSE;
        if (!bLib)
            return false;
        if (lib.pfnOpenTag(&hTag, c->pszPrinter, ZVBaseIds(c->pmi) ? 0 : 1) == 0) {
            hTag = NULL;
            return false;
        }
        return true;
    }
    ~TagData()
    {
        // The tag is closed first, as the close function is reached through the library that is
        // freed next.
        if (hTag != NULL)
            lib.pfnCloseTag(hTag);
        if (bLib)
            ZVFreeTagLibrary(&lib);
    }
};

LONG Get(DDCALL *c)
{
    const BYTE *pb = c->dm.ex.abWatermark;
    DDWATERMARK w;
    memset(&w, 0, sizeof w);
    // When the watermark is off just the first word is written, and the rest of the caller's
    // record stays as it was.
    if (!(c->dm.ex.wLayout & LAYOUT_WATERMARK)) {
        WORD wOff = 0;
        memcpy(c->pData, &wOff, sizeof wOff);
        return DD_OK;
    }
    WORD wPos = BlockWord(pb, WMB_POSITION);
    if (wPos > 4)
        return DD_INVALID;
    TagData tag;
    if (!tag.Open(c))
        return DD_FAILURE;
    CHAR szName[TAG_NAME_MAX] = {0};
    if (tag.lib.pfnGetSubName(tag.hTag, BlockWord(pb, WMB_ID), szName, TAGCAT_WATERMARK) < 0)
        return DD_FAILURE;
    w.wOn = 1;
    // The stored position 0 to 4 becomes a single bit: position 2 is reported as 0x04.
    w.wPositionMask = (WORD)(1u << wPos);
    w.sOffsetX = (SHORT)BlockWord(pb, WMB_OFFSETX);
    w.sOffsetY = (SHORT)BlockWord(pb, WMB_OFFSETY);
    w.wSize = BlockWord(pb, WMB_SIZE);
    w.wOne = 1;
    w.wDensity = BlockWord(pb, WMB_DENSITY);
    // One byte less than the array is copied into a zeroed record, so the name stays terminated
    // even when it is cut. The image file name below relies on the same.
    memcpy(w.szName, szName, sizeof w.szName - 1);
    w.wKind = BlockWord(pb, WMB_KIND);
    if (w.wKind == 1) {
        w.wFontId = BlockWord(pb, WMB_FONTID);
        w.wStyle = (WORD)(BlockWord(pb, WMB_STYLE) & 0x03);
        w.sAngle = (SHORT)BlockWord(pb, WMB_ANGLE);
    }
    memcpy(w.szImage, pb + WMB_IMAGEFILE, sizeof w.szImage - 1);
    memcpy(c->pData, &w, sizeof w);
    return DD_OK;
}

int PositionOfMask(WORD wMask)
{
    // Exactly one of the five low bits must be set: 0x04 gives 2, while 0, 0x05 and 0x20 give -1.
    for (int i = 0; i <= 4; i++)
        if (wMask == (1u << i))
            return i;
    return -1;
}

LONG Set(DDCALL *c)
{
    DRIVERDEVMODE &dm = c->dm;
    WORD wOn;
    // Reads the first word alone, so a caller switching the watermark off need not supply a whole
    // record.
    memcpy(&wOn, c->pData, sizeof wOn);
    if (wOn == 0) {
        dm.ex.wLayout &= (WORD)~LAYOUT_WATERMARK;
        return DD_OK;
    }
    DDWATERMARK w;
    memcpy(&w, c->pData, sizeof w);
    if (w.wOn != 1)
        return DD_INVALID;
    if (dm.ex.sColorPrintPath == 0)
        return DD_FAILURE;
    int iPos = PositionOfMask(w.wPositionMask);
    BOOL bFonts = (MIByte(c->pmi, MI_CAPS78) & MI78_WMFONTS) != 0;
    // The name must end inside its array, because it is handed to the tag library as a string
    // below.
    if (w.wOne != 1 || iPos < 0 || w.sOffsetX < -50 || w.sOffsetX > 50 || w.sOffsetY < -50 ||
        w.sOffsetY > 50 || w.wSize > 100 || w.wDensity > 100 ||
        memchr(w.szName, 0, sizeof w.szName) == NULL)
        return DD_INVALID;
    if (w.wKind == 1) {
        if (!bFonts || w.wFontId < 1 || w.wFontId > 8 || w.sAngle < -180 || w.sAngle > 180)
            return DD_INVALID;
    } else if (w.wKind != 0) {
        return DD_INVALID;
    }
    TagData tag;
    if (!tag.Open(c))
        return DD_FAILURE;
    LONG lId = tag.lib.pfnGetIDFromName(tag.hTag, w.szName, TAGCAT_WATERMARK);
    if (lId < 0)
        return DD_INVALID;
    BYTE ab[WMB_BLOCK_SIZE];
    // Starting from the stored record keeps the fields that the caller's record does not cover.
    if (tag.lib.pfnGetSubstance(tag.hTag, lId, ab, sizeof ab, TAGCAT_WATERMARK) != TAG_OK)
        return DD_FAILURE;
    PutBlockWord(ab, WMB_ID, (WORD)lId);
    PutBlockWord(ab, WMB_POSITION, (WORD)iPos);
    PutBlockWord(ab, WMB_OFFSETX, (WORD)w.sOffsetX);
    PutBlockWord(ab, WMB_OFFSETY, (WORD)w.sOffsetY);
    PutBlockWord(ab, WMB_SIZE, w.wSize);
    PutBlockWord(ab, WMB_DENSITY, w.wDensity);
    PutBlockWord(ab, WMB_KIND, w.wKind);
    if (w.wKind == 1) {
        PutBlockWord(ab, WMB_FONTID, w.wFontId);
        // Replaces the two low style bits and keeps the others: a stored 0x0D with a requested
        // 0x02 gives 0x0E.
        PutBlockWord(ab, WMB_STYLE, (WORD)((BlockWord(ab, WMB_STYLE) & ~0x03) | (w.wStyle & 0x03)));
        PutBlockWord(ab, WMB_ANGLE, (WORD)w.sAngle);
    }
    PutBlockWord(ab, WMB_FLAGS, 1);
    CHAR szName[TAG_NAME_MAX] = {0};
    if (tag.lib.pfnGetSubName(tag.hTag, lId, szName, TAGCAT_WATERMARK) < 0) {
        // A record without its name takes the caller's image file.
        if (memchr(w.szImage, 0, sizeof w.szImage) == NULL)
            return DD_INVALID;
        memcpy(ab + WMB_IMAGEFILE, w.szImage, sizeof w.szImage);
    }
    // This changes the printer's stored record, not just this device mode. It comes before the two
    // writes below, so a failure leaves the device mode unchanged.
    if (tag.lib.pfnSubChange(tag.hTag, lId, ab, sizeof ab, TAGCAT_WATERMARK) != TAG_OK)
        return DD_FAILURE;
    dm.ex.wLayout |= LAYOUT_WATERMARK;
    memcpy(dm.ex.abWatermark, ab, sizeof ab);
    return DD_OK;
}

} // namespace

LONG DDWatermark(DDCALL *c)
{
    if (c->op == DDOP_RANGE) {
        WORD w = 1;
        memcpy(c->pData, &w, sizeof w);
        return DD_OK;
    }
    return c->op == DDOP_GET ? Get(c) : Set(c);
}
