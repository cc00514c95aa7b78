// The page command generator's interface: the document context the caller
// fills, the document state whose head is the 24-entry slot table, the slot
// function types, and which journal record goes to which slot.
//
// The caller (the job-control module) builds a DSPLCONTEXT per document,
// calls DsplStartDoc (export ordinal 1) once, and then drives the document
// through the slot table at the head of *pContext->pState:
//   slot 3 per page start, the record slots for the page's records in order,
//   slot 4 per page end, and finally slot 1 (or slot 2).
// Every record slot takes the whole journal record as framed by
// ZVJnlRecordSize together with its length, and refuses (FALSE, nothing
// written) a record whose counts or sizes do not fit that length.
//
// Both records live in memory only; they keep their field order but not the
// 32-bit byte offsets.
#pragma once

#include <cstddef>

#include "compress.h"
#include "jobsettings.h"
#include "journal.h"
#include "outputops.h"
#include "win/base.h"

// Export ordinals of zvpagegen.
#define DSPL_ORDINAL_STARTDOC 1
#define DSPL_ORDINAL_ENTRY    100

// Slot indexes.
#define DSPL_SLOT_STARTDOC        0  // DsplStartDoc itself
#define DSPL_SLOT_ENDDOC          1  // PFN_DsplDoc: end of document, state pointer nulled
#define DSPL_SLOT_ENDDOCKEEP      2  // PFN_DsplDoc: end of document (see DsplEndDocKeep)
#define DSPL_SLOT_STARTPAGE       3  // PFN_DsplStartPage            JNL_STARTPAGE (19)
#define DSPL_SLOT_ENDPAGE         4  // PFN_DsplDoc                  JNL_ENDPAGE (20)
#define DSPL_SLOT_NOP             5  // PFN_DsplNop
#define DSPL_SLOT_BEGINPATH       6  // PFN_DsplRecord               JNL_BEGINPATH (49)
#define DSPL_SLOT_ENDPATH         7  // PFN_DsplRecord               JNL_ENDPATH (51)
#define DSPL_SLOT_TEXTOUT         8  // PFN_DsplRecord               JNL_TEXTOUT (33)
#define DSPL_SLOT_TEXTOUTLONG     9  // PFN_DsplRecord               JNL_TEXTOUT_L (34)
#define DSPL_SLOT_GLYPHBITMAP     10 // PFN_DsplRecord               JNL_GLYPHBMP (35)
#define DSPL_SLOT_GLYPHBITMAPLONG 11 // PFN_DsplRecord              JNL_GLYPHBMP_L (36)
#define DSPL_SLOT_DELETEGLYPH     12 // PFN_DsplDeleteGlyph          (no journal record)
#define DSPL_SLOT_DRAWPOINTS      13 // PFN_DsplRecord               JNL_POINTS (50)
#define DSPL_SLOT_BITBLT          14 // PFN_DsplRecord               JNL_BITBLT (65)
#define DSPL_SLOT_BITBLTLONG      15 // PFN_DsplRecord               JNL_BITBLT_L (66)
#define DSPL_SLOT_SETORIGIN       16 // PFN_DsplSetOrigin            (no journal record)
#define DSPL_SLOT_SETCLIP         17 // PFN_DsplRecord               JNL_SETCLIP (81), JNL_RESETCLIP (82)
#define DSPL_SLOT_SETPEN          18 // PFN_DsplRecord               JNL_SETPEN (97)
#define DSPL_SLOT_SETBRUSH        19 // PFN_DsplRecord               JNL_SETBRUSH (98)
#define DSPL_SLOT_SETTEXTCOLOR    20 // PFN_DsplRecord               JNL_SETTEXTCOLOR (99)
#define DSPL_SLOT_SETROP2MIX      21 // PFN_DsplRecord               JNL_SETROP2MIX (100)
#define DSPL_SLOT_FORMOVERLAY     22 // PFN_DsplFormOverlay          (no journal record)
#define DSPL_SLOT_COPYSTATE       23 // PFN_DsplCopyState
#define DSPL_SLOT_COUNT           24

// The attribute blocks.
#define DSPL_BLOCK_CLIP      0
#define DSPL_BLOCK_PEN       1
#define DSPL_BLOCK_BRUSH     2
#define DSPL_BLOCK_TEXTCOLOR 3
#define DSPL_BLOCK_MIX       4
#define DSPL_BLOCK_COUNT     5

// Overlay form modes (the u16 at JOBSETTINGS +0x2BE).
#define DSPL_FORM_PRINT  1 // print with an overlay form
#define DSPL_FORM_RECORD 2 // the job is recorded as an overlay form

// Packed-mode byte.
#define DSPL_PACKED_ALLOWED 0x01
#define DSPL_PACKED_ON      0x02

// A forgotten command cache: a value that no command carries.
#define DSPL_CACHE_NONE 0xFFFFFFFFu

// The current position when none is set.
#define DSPL_NOPOS_X ((LONG)0x7FFFFFFF)
#define DSPL_NOPOS_Y ((LONG)0x80000000)

// State flags.
#define DSPL_SF_BRUSHRUN 0x01 // a run of inside-path drawing is open
#define DSPL_SF_PATHCLIP 0x02 // the path clip is in force and need not be sent again

// Duplex flags.
#define DSPL_DF_SAMEORIENT 0x01 // slot 23: the source kept its orientation
#define DSPL_DF_ROTATE     0x02 // layout flag 0x10 (second orientation-code pair)

struct DSPLSTATE;

struct DSPLCONTEXT
{
    JOBSETTINGS js;    // the job's settings; read-only except the colour
                       // field, set to 1 around the job-header call
    OUTPUTOPS *pOps;   // receives every command
    HANDLE hResource;  // the resource module, loaded by the caller for the document
    DSPLSTATE *pState; // written by DsplStartDoc, nulled by the end slots
};
typedef DSPLCONTEXT *PDSPLCONTEXT;

// Slot function types. Every slot returns TRUE or FALSE; a NULL context or
// record gives FALSE and writes nothing.
typedef BOOL (*PFN_DsplStartDoc)(PDSPLCONTEXT pContext);
typedef BOOL (*PFN_DsplDoc)(PDSPLCONTEXT pContext);                       // slots 1, 2, 4
typedef BOOL (*PFN_DsplStartPage)(PDSPLCONTEXT pContext, DWORD dwUnused); // slot 3
typedef BOOL (*PFN_DsplNop)(PDSPLCONTEXT pContext, DWORD dw1, DWORD dw2); // slot 5
typedef BOOL (*PFN_DsplRecord)(PDSPLCONTEXT pContext, const BYTE *pRecord, DWORD cbRecord);
typedef BOOL (*PFN_DsplDeleteGlyph)(PDSPLCONTEXT pContext, DWORD dwGlyph);                // slot 12
typedef BOOL (*PFN_DsplSetOrigin)(PDSPLCONTEXT pContext, LONG x, LONG y);                 // slot 16
typedef BOOL (*PFN_DsplFormOverlay)(PDSPLCONTEXT pContext, LONG x, LONG y, BOOL fBefore); // slot 22
// Slot 23 carries the source's document into the destination. A destination
// with a document of its own keeps its heap and modules and takes copies of
// the rest; a destination without one (pState NULL) takes the source's state
// over, and the source is left with none. Either way each heap, module and
// attribute block has one owner, and both contexts may be ended.
typedef BOOL (*PFN_DsplCopyState)(PDSPLCONTEXT pDest, PDSPLCONTEXT pSource); // slot 23

// Device-font state (filled by the text slots). One cache for the fonts of
// the double-byte character sets, one for all others; each holds the values
// last sent for its printer font number and, for a double-byte font, those
// of its single-byte companion.
struct DSPLFONTVALUES
{
    DWORD dwWidth;
    DWORD dwHeight;
    DWORD dwSlant;    // tenths of a degree
    DWORD dwRotation; // tenths of a degree
};
struct DSPLFONTCACHE
{
    DWORD dwFont; // DSPL_CACHE_NONE before the first selection
    DSPLFONTVALUES main;
    DSPLFONTVALUES companion;
    DWORD fRotated;
};
#define DSPL_FONT_DOUBLE 0 // the cache of the double-byte fonts
#define DSPL_FONT_OTHER  1
struct DSPLFONTAREA
{
    DSPLFONTCACHE aCache[2];
    DWORD dwLastFont;       // DSPL_CACHE_NONE before the first selection
    DWORD dwTextMode;       // 0 double-byte part, 1 single-byte companion, 2 other font
    LONG alLastBaseline[2]; // DSPL_NOPOS_X, DSPL_NOPOS_Y before the first
};

struct DSPLSTATE
{
    FARPROC apfnSlots[DSPL_SLOT_COUNT]; // the slot table; cast with the accessors below
    DWORD dwImageUnits;
    DWORD dwImageBytes;
    DWORD adwBand[3];
    HANDLE hHeap; // the document's private heap (holds this state)
    HANDLE hResource;
    HMODULE hCompress;
    PFN_ZVGetCompressBufferSize pfnGetCompressBufferSize; // ordinal 1
    PFN_ZVCompressImage pfnCompressImage;                 // ordinal 2
    PFN_ZVCompressGlyph pfnCompressGlyph;                 // ordinal 7
    PFN_ZVExpandRLE pfnExpandRLE;                         // ordinal 5
    DWORD adwModelRes[2];
    DWORD adwJobRes[2];
    DSPLFONTAREA font;
    LONG alClip[4];   // clip rectangle cache: left, top, right, bottom
    DWORD dwClipMode; // clip mode cache
    LONG alPageOffset[2];
    DWORD dwHatchMask;
    DWORD adwHatchRes[6][2];
    DWORD adwHatchFore[6];
    DWORD adwHatchBack[6];
    DWORD adwLine[4]; // width, miter, join, pattern
    DWORD dwDashMask;
    DWORD cDash;
    DWORD *pdwDash; // on the private heap, cDash entries
    DWORD adwDash[4][3];
    LONG lPosX; // current position
    LONG lPosY;
    DWORD dwDrawMode;          // command caches
    DWORD adwPatternSel[2][2]; // per kind: patterned, value (number << 16)
    DWORD adwGrey[2];
    DWORD adwWriteFunc[4]; // kinds 1..4
    DWORD dwGlyphComp;
    DWORD dwImageRotation;
    DWORD dwPathDepth;
    DWORD adwPathValues[3]; // paint value, fill code of the last path; clip values
    DWORD dwPathFlags;
    DWORD dwStateFlags;       // DSPL_SF_*
    DWORD adwFirstNumbers[2]; // hatch base, font base: (0, 1) or (16, 16)
    WORD wFormIndex;          // 0xFFFF none
    DWORD dwFormResult;
    CHAR szFormFile[MAX_PATH];
    DWORD dwFormFlags;  // bit 0 resident end-of-page commands sent
    LPCSTR pszDataFile; // the data file path of the context last started or carried
                        // into; module lookups read the context given to each call
    BYTE bPacked;       // DSPL_PACKED_*
    DWORD dwClipFromPath;
    DWORD adwImageMethod[2];
    DWORD cPages;
    WORD wEdgeAdjust;                  // 0 or 1
    DWORD dwEdgeFlag;                  // 1 when the adjustment is 0
    PBYTE apBlocks[DSPL_BLOCK_COUNT];  // attribute blocks (global allocations)
    DWORD acbBlocks[DSPL_BLOCK_COUNT]; // their sizes
    DWORD dwBlockVariable; // bit per block: of a variable kind (styled pen, pattern brush)
    LONG alLastPoint[2];
    WORD wDuplexFlags; // DSPL_DF_*
    WORD wBindEdge;
    LONG alDuplex[5]; // orientation, offset Y, offset X, margin 1, margin 2
};
typedef DSPLSTATE *PDSPLSTATE;

// The export (ordinal 1): TRUE with pContext->pState holding the new state,
// FALSE with pContext->pState NULL and nothing left loaded.
ZVEXPORT BOOL DsplStartDoc(PDSPLCONTEXT pContext);

// Typed views of the slot table.
inline PFN_DsplDoc DsplDocSlot(const DSPLSTATE *p, int i)
{
    return reinterpret_cast<PFN_DsplDoc>(p->apfnSlots[i]);
}
inline PFN_DsplStartPage DsplStartPageSlot(const DSPLSTATE *p)
{
    return reinterpret_cast<PFN_DsplStartPage>(p->apfnSlots[DSPL_SLOT_STARTPAGE]);
}
inline PFN_DsplNop DsplNopSlot(const DSPLSTATE *p)
{
    return reinterpret_cast<PFN_DsplNop>(p->apfnSlots[DSPL_SLOT_NOP]);
}
inline PFN_DsplRecord DsplRecordSlot(const DSPLSTATE *p, int i)
{
    return reinterpret_cast<PFN_DsplRecord>(p->apfnSlots[i]);
}
inline PFN_DsplDeleteGlyph DsplDeleteGlyphSlot(const DSPLSTATE *p)
{
    return reinterpret_cast<PFN_DsplDeleteGlyph>(p->apfnSlots[DSPL_SLOT_DELETEGLYPH]);
}
inline PFN_DsplSetOrigin DsplSetOriginSlot(const DSPLSTATE *p)
{
    return reinterpret_cast<PFN_DsplSetOrigin>(p->apfnSlots[DSPL_SLOT_SETORIGIN]);
}
inline PFN_DsplFormOverlay DsplFormOverlaySlot(const DSPLSTATE *p)
{
    return reinterpret_cast<PFN_DsplFormOverlay>(p->apfnSlots[DSPL_SLOT_FORMOVERLAY]);
}
inline PFN_DsplCopyState DsplCopyStateSlot(const DSPLSTATE *p)
{
    return reinterpret_cast<PFN_DsplCopyState>(p->apfnSlots[DSPL_SLOT_COPYSTATE]);
}

// The slot that takes a journal record of this type, -1 for none. Records 19
// and 20 are the page brackets: slot 3 (pass 0 as its value) and slot 4 (no
// record argument). Every other mapped type goes to a PFN_DsplRecord slot
// with the whole record and its length.
inline int DsplSlotOfRecord(BYTE bType)
{
    switch (bType) {
    case JNL_STARTPAGE: return DSPL_SLOT_STARTPAGE;
    case JNL_ENDPAGE: return DSPL_SLOT_ENDPAGE;
    case JNL_TEXTOUT: return DSPL_SLOT_TEXTOUT;
    case JNL_TEXTOUT_L: return DSPL_SLOT_TEXTOUTLONG;
    case JNL_GLYPHBMP: return DSPL_SLOT_GLYPHBITMAP;
    case JNL_GLYPHBMP_L: return DSPL_SLOT_GLYPHBITMAPLONG;
    case JNL_BEGINPATH: return DSPL_SLOT_BEGINPATH;
    case JNL_POINTS: return DSPL_SLOT_DRAWPOINTS;
    case JNL_ENDPATH: return DSPL_SLOT_ENDPATH;
    case JNL_BITBLT: return DSPL_SLOT_BITBLT;
    case JNL_BITBLT_L: return DSPL_SLOT_BITBLTLONG;
    case JNL_SETCLIP:
    case JNL_RESETCLIP: return DSPL_SLOT_SETCLIP;
    case JNL_SETPEN: return DSPL_SLOT_SETPEN;
    case JNL_SETBRUSH: return DSPL_SLOT_SETBRUSH;
    case JNL_SETTEXTCOLOR: return DSPL_SLOT_SETTEXTCOLOR;
    case JNL_SETROP2MIX: return DSPL_SLOT_SETROP2MIX;
    default: return -1;
    }
}
