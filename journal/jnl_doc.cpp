// Document and page handlers: the glyph bank per document, the page brackets
// and the page's implicit drawing state.
#include <cstring>

#include "barcode.h"
#include "jnl_module.h"

BOOL JnlStartDoc(SURFOBJ *pso, LPWSTR /*pwszDocName*/, DWORD /*dwJobId*/)
{
    PDEV *pPDev = JnlSurfacePDev(pso);
    if (pPDev == NULL)
        return FALSE;
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);

    // A document continued after a reset (record 18) starts afresh with a new
    // glyph bank: glyph numbers of the earlier one are not referenced again.
    JnlFreeGlyphBank(pJnl);
    if (pPDev->dwFlags & PDEVF_GLYPHCACHE) {
        pJnl->pGlyphBank = (GLYPHNODE *)ZVMemAlloc(sizeof(GLYPHNODE) * JNL_GLYPH_NODES);
        pJnl->dwGlyphCapacity = (DWORD)pPDev->lGlyphCacheCapacity;
        pJnl->bEvictCursor = 0;
        if (pJnl->pGlyphBank == NULL || !JnlResetGlyphBank(pJnl)) {
            JnlFreeGlyphBank(pJnl);
            pPDev->dwFlags &= ~PDEVF_GLYPHCACHE; // the document runs without the cache
        }
    }

    ZVMemFree(pJnl->pBarcode);
    pJnl->pBarcode = (BARCODECONTROL *)ZVMemAlloc(sizeof(BARCODECONTROL));
    pJnl->dwReserved2 = 0;
    return pJnl->pBarcode != NULL;
}

BOOL JnlEndDoc(SURFOBJ *pso, FLONG /*fl*/)
{
    PDEV *pPDev = JnlSurfacePDev(pso);
    if (pPDev == NULL)
        return FALSE;
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    JnlFreeGlyphBank(pJnl);
    ZVMemFree(pJnl->pBarcode);
    pJnl->pBarcode = NULL;
    return TRUE;
}

BOOL JnlStartPage(SURFOBJ *pso)
{
    PDEV *pPDev = JnlSurfacePDev(pso);
    if (pPDev == NULL)
        return FALSE;
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);

    const JNLHEAD start = {JNL_STARTPAGE, 0, 0};
    JnlWrite(pPDev, &start, sizeof(start));

    pJnl->rclLastClip.left = pJnl->rclLastClip.top = pJnl->rclLastClip.right =
        pJnl->rclLastClip.bottom = -1;
    pJnl->dwLastClipUniq = 0;
    // A symbol is not continued across a page break.
    BarForgetSymbol(pJnl->pBarcode);
    pJnl->dwFlags &= ~JNLF_CLIPPATH;
    pJnl->dwFlags |= JNLF_NODEVTEXT;

    // A job that reorders its pages (reverse order, booklet) keeps its glyphs
    // per page, so that every page, printed in any order, carries its own.
    if ((pPDev->dwDriverMode & DRVMODE_PERPAGEGLYPHS) && (pPDev->dwFlags & PDEVF_GLYPHCACHE) &&
        pJnl->pGlyphBank != NULL) {
        if (!JnlResetGlyphBank(pJnl)) {
            JnlFreeGlyphBank(pJnl);
            pPDev->dwFlags &= ~PDEVF_GLYPHCACHE;
        }
    }
    return JnlStartPageState(pPDev);
}

BOOL JnlSendPage(SURFOBJ *pso)
{
    PDEV *pPDev = JnlSurfacePDev(pso);
    if (pPDev == NULL)
        return FALSE;
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    const JNLHEAD end = {JNL_ENDPAGE,
                         (BYTE)((pJnl->dwFlags & JNLF_NODEVTEXT) ? 0 : JNL_ENDPAGE_HASTEXT), 0};
    JnlWrite(pPDev, &end, sizeof(end));
    JnlEndPageState(pPDev);
    return TRUE;
}
