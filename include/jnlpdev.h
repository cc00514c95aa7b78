// The journal module's per-device state: the tail of the PDEV, and the glyph
// bank it keeps per document.
#pragma once

#include "pdev.h"

#define JNLF_CLIPPATH      0x0002 // the clip in force is a recorded path
#define JNLF_NODEVTEXT     0x0004 // the page has no device-font text yet
#define JNLF_PATCAPTURE    0x0008 // a CopyBits to the device is the halftoned pattern being realised
#define JNLF_COLOR         0x0080 // colour device
#define JNLF_BLACKTEXT     0x0100 // text, glyph and pen colours other than white become black
#define JNLF_COMPRESS      0x0200 // grey conversion and compression of images
#define JNLF_SPLITCLIP     0x1000 // complex clips are broken into rectangles
#define JNLF_SQUAREPATTERN 0x2000 // monochrome patterns normalised to 8 or 16 square
#define JNLF_CUTSOURCE     0x4000 // source images are cut to the source rectangle

#define JNL_GLYPH_NODES    2001
#define JNL_GLYPH_CAPACITY 2000

// One node of the glyph bank; its cache number is fixed for the node's life.
struct GLYPHNODE
{
    WORD wNumber;
    GLYPHNODE *pNext;
    GLYPHNODE *pPrev;
    ULONG hGlyph;
    ULONG iFontUniq;
};

// A queue of nodes, front = most recently used. New nodes go before the insertion point.
struct GLYPHQUEUE
{
    GLYPHNODE *pFirst;
    GLYPHNODE *pLast;
    GLYPHNODE *pInsert;
    DWORD cNodes;
};

struct BARCODECONTROL;

struct JNLPDEV
{
    DWORD dwReserved0;
    DWORD dwFlags;
    DWORD dwLastClipUniq; // 0 after a page start, all ones after a call without clip
    DWORD dwReserved1;
    RECTL rclLastClip; // all -1 when no rectangle clip is in force
    DWORD dwSubstFont;
    GLYPHNODE *pGlyphBank;
    DWORD dwGlyphCapacity;
    DWORD cCachedGlyphs;
    GLYPHQUEUE qFree;
    GLYPHQUEUE qB;
    GLYPHQUEUE qA;
    GLYPHQUEUE qC;
    BYTE bEvictCursor; // 0 queue C next, 1 queue B, 2 queue A
    DWORD dwReserved2;
    BRUSHOBJ *pboCapture; // pattern being halftoned on a monochrome device
    ULONG iCaptureHatch;
    PBYTE pbConverted; // converted source image
    DWORD cbConverted;
    WORD wConvertedCode;
    DWORD dwStretchRatio;
    DWORD cbConvertedRow;
    BARCODECONTROL *pBarcode;
    PBYTE pbLastPen; // copies of the last SetPen and SetBrush records
    PBYTE pbLastBrush;
    DWORD dwLastTextColor;
    DWORD dwLastMix;
};

// The journal module's tail follows the PDEV in the same allocation.
inline JNLPDEV *ZVJnlPDev(PDEV *pPDev)
{
    return (JNLPDEV *)(pPDev + 1);
}
