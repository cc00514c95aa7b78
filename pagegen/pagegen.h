// The page command generator's own declarations: the command writers, the
// packed vector encoder, the setup and cache writers, and the slots.
#pragma once

#include <cstring>

#include "dspl.h"
#include "le.h"
#include "modelinfo.h"
#include "papertable.h"
#include "ptngen.h"

// ---- JOBSETTINGS flags ------------------------------------------------------

// The job's layout, paper and job flags are those of the device mode
// (LAYOUT_*, PAPERF_*, JOB_*); layout flag LAYOUT_UPSIDEDOWN selects the second
// pair of orientation codes, job flag JOB_BACKFIRST duplex value 2.

// Graphics flags that together make the halftone depend on the resolution alone.
#define JS_SCREEN_BOTH 0x60

// MODELINFO fields of the generator.
#define MI_FORMULA       0x42 // u16 memory formula kind 1..6
#define MI_PACKED_BYTE   0x50
#define MI_PACKED_BIT    0x20
#define MI_EDGE_BYTE     0x51
#define MI_EDGE_BIT      0x40
#define MI_STDMEMORY_OFF 0xDC // u16 offset of the u32 standard memory in KB

// Kinds of the write-function command ("%ul;%ulwfE"): what the raster
// operation applies to. One cache each.
#define DSPL_WF_FILL       1 // fills
#define DSPL_WF_PEN        2 // pen strokes
#define DSPL_WF_IMAGE      3 // images and glyph bitmaps
#define DSPL_WF_TEXT       4 // device-font text
// Kinds of the grey ("1;%ul;%ulccE") and pattern-select ("%ul;%ul;%ulspE")
// commands. One cache each.
#define DSPL_CK_FILL       0 // the fill colour
#define DSPL_CK_FORE       1 // the foreground: pen, text, glyphs, one-bit images
// The pattern-select value of a solid colour.
#define DSPL_PATTERN_SOLID 100
// State flag beside those of dspl.h: the printer was told to clip to nothing.
#define DSPL_SF_NOCLIP     0x04
// The style nibble of a pen's style byte, and its value for no pen.
#define DSPL_PEN_NIBBLE    0x0F
#define DSPL_PEN_NONE      5

// ---- Indexes of the DSPLSTATE arrays -------------------------------------------

// Horizontal and vertical: model and job resolution, page offset, last path
// point, and the resolution each hatch was made for.
enum DSPLAXIS
{
    DSPL_X,
    DSPL_Y
};
// The line cache: the last line width, miter limit, cap and join, and line
// pattern sent.
enum DSPLLINE
{
    DSPL_LINE_WIDTH,
    DSPL_LINE_MITER,
    DSPL_LINE_CAPJOIN,
    DSPL_LINE_PATTERN
};
// What each downloaded dash pattern was made for.
enum DSPLDASH
{
    DSPL_DASH_WIDTH,
    DSPL_DASH_RESX,
    DSPL_DASH_RESY
};
// The path values that the path clip command carries: the paint value and
// the fill code of the last clip path.
enum DSPLPATH
{
    DSPL_PATH_PAINT,
    DSPL_PATH_FILL
};
// One pattern-select cache: patterned or solid, and the value.
enum DSPLPATSEL
{
    DSPL_PATSEL_PATTERNED,
    DSPL_PATSEL_VALUE
};
// The first numbers of downloaded hatch patterns and fonts.
enum DSPLFIRST
{
    DSPL_FIRST_HATCH,
    DSPL_FIRST_FONT
};
// The image method cache: the compression method declared last and its variant.
enum DSPLIMAGEMETHOD
{
    DSPL_IMAGE_METHOD,
    DSPL_IMAGE_VARIANT
};
// The band values: the first is always 0.
enum DSPLBAND
{
    DSPL_BAND_ZERO,
    DSPL_BAND_FIRST,
    DSPL_BAND_SECOND
};
// The duplex values of the document, carried by slot 23.
enum DSPLDUPLEX
{
    DSPL_DUPLEX_ORIENTATION,
    DSPL_DUPLEX_OFFSETY,
    DSPL_DUPLEX_OFFSETX,
    DSPL_DUPLEX_MARGIN1,
    DSPL_DUPLEX_MARGIN2
};

inline BOOL DsplRecording(const DSPLCONTEXT *pc)
{
    return pc->js.ex.sOverlayMode == DSPL_FORM_RECORD;
}

// ---- Command writers -------------------------------------------------------

// Every command text starts with this byte.
#define GS "\x1D"

// Packed-mode switch: fOn TRUE enters packed mode (only when allowed and
// off), FALSE leaves it (only when on).
void VtPacked(PDSPLCONTEXT pc, BOOL fOn);
// A text without placeholders, after leaving packed mode.
void VtText(PDSPLCONTEXT pc, LPCSTR pszText);
// Raw bytes (a data block, a single byte), after leaving packed mode.
void VtBytes(PDSPLCONTEXT pc, const void *pv, DWORD cb);
// A formatted command, after leaving packed mode. Arguments are 32-bit.
#define VtFormat(pc, ...) (VtPacked((pc), FALSE), VtFormatOps((pc)->pOps, __VA_ARGS__))
// The ops record's formatted write (%l, %d, %ul, %s, %%) made here and
// written whole through its plain write: numbers as plain decimals.
BOOL VtFormatOps(OUTPUTOPS *pOps, LPCSTR pszFormat, ...);
// The decimal text of a number at psz (room for 11 characters, no
// terminator); its length.
DWORD VtDecimal(char *psz, ULONG ulValue, BOOL fNegative);
DWORD VtDecimalSigned(char *psz, LONG lValue);

// Packed vector commands: units gathered into a buffer and written whole.
#define VTPACK_BUFFER 256
struct VTPACK
{
    BYTE ab[VTPACK_BUFFER];
    DWORD cb;
    BOOL fHeld; // a unit is held for the high half of the next byte
    BYTE bHeld;
    PDSPLCONTEXT pSink; // where a full buffer goes; NULL: the buffer only
    BOOL fOverflow;     // units were lost: a full buffer without a sink
};
void VtPackInit(VTPACK *pp);
// The same, writing the complete bytes to the context's output whenever the
// buffer fills (the bytes are those of one whole write).
void VtPackInitFor(VTPACK *pp, PDSPLCONTEXT pc);
void VtPackUnit(VTPACK *pp, BYTE bUnit);
void VtPackNumber(VTPACK *pp, LONG lValue);
// FALSE when the mnemonic is not one of the fifteen packed commands.
BOOL VtPackCommand(VTPACK *pp, LPCSTR pszMnemonic);
// The code of a packed mnemonic, 0 for none.
int VtPackedCode(LPCSTR pszMnemonic);
// Writes the complete bytes gathered so far (a held unit stays held).
void VtPackWrite(PDSPLCONTEXT pc, VTPACK *pp);

// The 54-byte declaration block.
extern const char g_szPackedDeclaration[];

// ---- Setup (job, page, document end) --------------------------------------

BOOL DsplDocumentStart(PDSPLCONTEXT pc, PMODELINFO pmi);
void DsplJobSetup(PDSPLCONTEXT pc, const PAPERTABLE *ppt, PCMODELINFO pmi);
void DsplHalftoneDensity(PDSPLCONTEXT pc);
void DsplPageStartCommands(PDSPLCONTEXT pc);
void DsplPageEndCommands(PDSPLCONTEXT pc);
BOOL DsplDocumentEnd(PDSPLCONTEXT pc);
// Forgets the caches an overlay disturbs and sends the screens again.
void DsplSendStateAgain(PDSPLCONTEXT pc);

// ---- Overlay forms (form.cpp) ------------------------------------------------

// Asks the form module which form applies (overlay form mode 1).
void DsplFormSearch(PDSPLCONTEXT pc, PCMODELINFO pmi, const PAPERTABLE *ppt);
// Sends the form file as macro 0.
void DsplFormDownload(PDSPLCONTEXT pc);
// Image buffer bytes and units for the model and job.
void DsplImageBuffer(PCMODELINFO pmi, DWORD dwMemoryKB, LONG lWidth, LONG lHeight, DWORD dwResX,
                     DWORD dwResY, DWORD *pdwBytes, DWORD *pdwUnits);

// ---- State caches, clip, position (state.cpp) ------------------------------

void DsplForgetCaches(PDSPLSTATE ps); // drawing mode, glyph compression, rotation, write functions
void VtClipMode(PDSPLCONTEXT pc, DWORD dwMode);
void VtDrawMode(PDSPLCONTEXT pc, DWORD dwMode);
void VtImageRotation(PDSPLCONTEXT pc, DWORD dwValue);
void VtWriteFunction(PDSPLCONTEXT pc, DWORD dwKind, DWORD dwRop);
void VtGrey(PDSPLCONTEXT pc, DWORD dwKind, DWORD dwGrey);
void VtPatternSelect(PDSPLCONTEXT pc, DWORD dwKind, DWORD fPatterned, DWORD dwValue);
void VtGlyphCompression(PDSPLCONTEXT pc, DWORD dwValue);
void VtAbsolutePosition(PDSPLCONTEXT pc, LONG x, LONG y, BOOL fBoth);
void VtRelativeMove(PDSPLCONTEXT pc, LONG dx, LONG dy, LONG lAngle);
DWORD DsplRop2ToRop3(WORD wMix);
DWORD DsplGreyOfColor(DWORD dwColor);
DWORD DsplGreyOfTextColor(const BYTE *pRecord);
// Sends the clip of the clip block; fUpdate: the update before drawing.
void DsplSendClip(PDSPLCONTEXT pc, BOOL fUpdate);
void DsplResetAttributes(PDSPLCONTEXT pc);

// ---- Attribute blocks and document resources (document.cpp) ----------------

// Copies a record into block i (reused when the size class allows).
BOOL DsplStoreBlock(PDSPLSTATE ps, int iBlock, const BYTE *pRecord, DWORD cbRecord, BOOL fVariable);
void DsplFreeBlock(PDSPLSTATE ps, int iBlock);
void DsplFreeBlocks(PDSPLSTATE ps);
void DsplUnloadCompress(PDSPLSTATE ps);
// Loads a module by key from the data file named in the context's job
// settings (read at each call, so that a caller may move the context); NULL
// when missing.
HMODULE DsplLoadModule(PDSPLCONTEXT pc, int iKey);

// A record of the slot's type(s) whose framing checks to exactly cbRecord.
BOOL DsplCheckRecord(const BYTE *pRecord, DWORD cbRecord, BYTE bType1, BYTE bType2);

// ---- Pens, brushes and patterns (pen_brush.cpp) -----------------------------------

// Line pattern of a pen: 0 solid, 1..4 dashes, 5 user or alternate style.
DWORD DsplPenPattern(const BYTE *pPen);
BOOL DsplPenIsNull(const BYTE *pPen);
// FALSE for the null pen (nothing written).
BOOL DsplSelectPen(PDSPLCONTEXT pc, const BYTE *pPen, DWORD cbPen);
// FALSE for a brush kind that cannot be selected (nothing written).
BOOL DsplSelectBrush(PDSPLCONTEXT pc, const BYTE *pBrush, DWORD cbBrush, DWORD dwGreyKind,
                     DWORD dwPatternKind);
// Sends a one-bit plain bitmap part as a square pattern; FALSE when none can be made.
BOOL DsplDownloadPattern(PDSPLCONTEXT pc, const BYTE *pPart, DWORD cbPart, DWORD dwNumber);

// ---- Figures and paths (draw_points.cpp, draw_blt.cpp) -------------------------------

// A figure writer: each command in the figure's form, packed commands when
// the figure may take them and the job allows them (never in recording
// mode), plain commands otherwise; the same numbers either way.
struct DRAWOUT
{
    PDSPLCONTEXT pc;
    BOOL fPacked;
    VTPACK pack;
    char sz[256]; // plain: the command written so far
    DWORD cch;
    BOOL fFirst; // no number yet
};
void DrawOpen(DRAWOUT *po, PDSPLCONTEXT pc, BOOL fPackable);
// fSpace: the plain form starts with 0x1D and a space (commands in pieces).
void DrawBegin(DRAWOUT *po, BOOL fSpace);
void DrawNum(DRAWOUT *po, LONG l);
void DrawEnd(DRAWOUT *po, LPCSTR pszMnemonic);
// A move of the current point to (x, y), one command of its own.
void DrawMoveTo(PDSPLCONTEXT pc, LONG x, LONG y);
// A horizontal line over one dot row from xl to xr, less the edge adjustment
// a: relative to its start, or absolute in recording mode (fRec).
void DrawSpan(DRAWOUT *po, LONG xl, LONG xr, LONG y, LONG a, BOOL fRec);

// A region record (point kind 5, framed by the journal reader): its outlines
// traced and filled as one path with the selected brush, or every dot row's
// pairs drawn as horizontal segments with the selected pen.
void DsplRegionOutlines(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord);
// A path painted under a rectangle clip: the rectangle made the clip path first.
void DsplClipRectangleToPath(PDSPLCONTEXT pc);
void DsplRegionSpans(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord);

// Fills a rectangle with the selected brush (edge adjustment applied).
void DsplFillRectangle(PDSPLCONTEXT pc, LONG l, LONG t, LONG r, LONG b);
// The source image of a block transfer record (draw_image.cpp); FALSE when
// the record has none, its bitmap does not hold the source rectangle, or the
// image cannot be converted or its memory cannot be had.
BOOL DsplImageOutput(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord, BOOL fLong);

// ---- Device-font text and glyphs (text.cpp, glyph.cpp) ---------------------

// No font selected, no baseline sent: the state of a new document.
void DsplForgetFonts(PDSPLSTATE ps);
// Shift-JIS to JIS X 0208 (lead and trail byte in, two bytes out).
void DsplShiftJisToJis(BYTE bLead, BYTE bTrail, BYTE abOut[2]);

// ---- Slots -----------------------------------------------------------------

BOOL DsplEndDoc(PDSPLCONTEXT pc);
BOOL DsplEndDocKeep(PDSPLCONTEXT pc);
BOOL DsplStartPage(PDSPLCONTEXT pc, DWORD dwUnused);
BOOL DsplEndPage(PDSPLCONTEXT pc);
BOOL DsplNop(PDSPLCONTEXT pc, DWORD dw1, DWORD dw2);
BOOL DsplBeginPath(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord);
BOOL DsplEndPath(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord);
BOOL DsplTextOut(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord);
BOOL DsplTextOutLong(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord);
BOOL DsplGlyphBitmap(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord);
BOOL DsplGlyphBitmapLong(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord);
BOOL DsplDeleteGlyph(PDSPLCONTEXT pc, DWORD dwGlyph);
BOOL DsplDrawPoints(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord);
BOOL DsplBitBlt(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord);
BOOL DsplBitBltLong(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord);
BOOL DsplSetOrigin(PDSPLCONTEXT pc, LONG x, LONG y);
BOOL DsplSetClip(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord);
BOOL DsplSetPen(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord);
BOOL DsplSetBrush(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord);
BOOL DsplSetTextColor(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord);
BOOL DsplSetRop2Mix(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord);
BOOL DsplFormOverlay(PDSPLCONTEXT pc, LONG x, LONG y, BOOL fBefore);
BOOL DsplCopyState(PDSPLCONTEXT pDest, PDSPLCONTEXT pSource);

// A context with a live state and an output.
inline BOOL DsplUsable(const DSPLCONTEXT *pc)
{
    return pc != NULL && pc->pState != NULL && pc->pOps != NULL;
}

// A coordinate of a record: i32 in the long form, i16 in the short one.
inline LONG DsplRecordCoord(const BYTE *p, BOOL fLong)
{
    return fLong ? (LONG)LeGet32(p) : (LONG)(SHORT)LeGet16(p);
}

// A rectangle of a record (JNLRECTL in the long form, JNLRECTS in the short
// one, widened) and its size in bytes.
inline JNLRECTL DsplRecordRect(const BYTE *p, BOOL fLong)
{
    if (fLong) {
        return JnlRead<JNLRECTL>(p);
    }
    JNLRECTS r = JnlRead<JNLRECTS>(p);
    return {r.left, r.top, r.right, r.bottom};
}
inline DWORD DsplRectSize(BOOL fLong)
{
    return fLong ? (DWORD)sizeof(JNLRECTL) : (DWORD)sizeof(JNLRECTS);
}
