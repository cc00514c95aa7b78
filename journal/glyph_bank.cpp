// The per-document glyph bank: 2001 fixed nodes, linked into the free queue
// in memory order so that node i carries cache number i + 1.
#include <cstring>

#include "journal/journal.h"

BOOL ConfigBlankBank(PVOID pvMemory, DWORD cbNode, DWORD cNodes, GLYPHQUEUE *pqFree)
{
    if (pvMemory == NULL || pqFree == NULL || cbNode < 13 || cNodes == 0 ||
        cbNode < sizeof(GLYPHNODE))
        return FALSE;
    BYTE *pb = (BYTE *)pvMemory;
    GLYPHNODE *pPrev = NULL;
    for (DWORD i = 0; i < cNodes; i++) {
        GLYPHNODE *pNode = (GLYPHNODE *)(pb + (SIZE_T)i * cbNode);
        memset(pNode, 0, sizeof(*pNode));
        pNode->wNumber = (WORD)(i + 1);
        pNode->pPrev = pPrev;
        if (pPrev)
            pPrev->pNext = pNode;
        pPrev = pNode;
    }
    pqFree->pFirst = (GLYPHNODE *)pb;
    pqFree->pLast = pPrev;
    pqFree->pInsert = pqFree->pFirst;
    pqFree->cNodes = cNodes;
    return TRUE;
}

BOOL JnlResetGlyphBank(JNLPDEV *pJnl)
{
    pJnl->cCachedGlyphs = 0;
    memset(&pJnl->qA, 0, sizeof(pJnl->qA));
    memset(&pJnl->qB, 0, sizeof(pJnl->qB));
    memset(&pJnl->qC, 0, sizeof(pJnl->qC));
    memset(&pJnl->qFree, 0, sizeof(pJnl->qFree));
    return ConfigBlankBank(pJnl->pGlyphBank, sizeof(GLYPHNODE), JNL_GLYPH_NODES, &pJnl->qFree);
}

void JnlFreeGlyphBank(JNLPDEV *pJnl)
{
    ZVMemFree(pJnl->pGlyphBank);
    pJnl->pGlyphBank = NULL;
    pJnl->cCachedGlyphs = 0;
    memset(&pJnl->qFree, 0, sizeof(pJnl->qFree));
    memset(&pJnl->qA, 0, sizeof(pJnl->qA));
    memset(&pJnl->qB, 0, sizeof(pJnl->qB));
    memset(&pJnl->qC, 0, sizeof(pJnl->qC));
}
