// The per-document glyph bank: 2001 fixed nodes, linked into the free queue
// in memory order so that node i carries cache number i + 1.
#include <cstring>

#include "jnl_module.h"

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

void CreateQueue(GLYPHQUEUE *pq)
{
    memset(pq, 0, sizeof(*pq));
}

void InsertEntry(GLYPHQUEUE *pq, GLYPHNODE *pNode)
{
    pq->pInsert = pq->pFirst;
    pNode->pPrev = NULL;
    pNode->pNext = pq->pInsert;
    if (pq->pInsert)
        pq->pInsert->pPrev = pNode;
    else
        pq->pLast = pNode;
    pq->pFirst = pNode;
    pq->cNodes++;
}

void TakeEntry(GLYPHQUEUE *pq, GLYPHNODE *pNode)
{
    if (pNode->pPrev)
        pNode->pPrev->pNext = pNode->pNext;
    else
        pq->pFirst = pNode->pNext;
    if (pNode->pNext)
        pNode->pNext->pPrev = pNode->pPrev;
    else
        pq->pLast = pNode->pPrev;
    pNode->pNext = pNode->pPrev = NULL;
    pq->pInsert = pq->pFirst;
    pq->cNodes--;
}

// Bits 8-15 of the glyph handle choose the queue.
static GLYPHQUEUE *QueueOf(JNLPDEV *pJnl, HGLYPH hg)
{
    BYTE b = (BYTE)(hg >> 8);
    if (b <= 0x01)
        return &pJnl->qA;
    if (b == 0x02)
        return &pJnl->qB;
    return &pJnl->qC;
}

WORD SearchGlyph(PDEV *pPDev, HGLYPH hg, FONTOBJ *pfo)
{
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    GLYPHQUEUE *pq = QueueOf(pJnl, hg);
    for (GLYPHNODE *p = pq->pFirst; p != NULL; p = p->pNext) {
        if (p->hGlyph == hg && p->iFontUniq == pfo->iUniq) {
            TakeEntry(pq, p);
            InsertEntry(pq, p);
            return p->wNumber;
        }
    }
    return 0;
}

// Evicts the back node of the queues in turn C, B, A, skipping those of 256
// nodes or fewer, until the cache is below its capacity. The victim goes to
// the front of the free queue, so its number is the next one handed out:
// with a capacity of 2000 the bank's last number, 2001, is never given out.
void AdjustGlyphCacheInfo(PDEV *pPDev)
{
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    DWORD dwCapacity = pJnl->dwGlyphCapacity;
    if (dwCapacity == 0 || dwCapacity > JNL_GLYPH_CAPACITY)
        dwCapacity = JNL_GLYPH_CAPACITY; // the bank holds one node more than this
    while (pJnl->cCachedGlyphs >= dwCapacity) {
        GLYPHQUEUE *apq[3] = {&pJnl->qC, &pJnl->qB, &pJnl->qA};
        GLYPHQUEUE *pqVictim = NULL;
        for (int iTry = 0; iTry < 3 && pqVictim == NULL; iTry++) {
            BYTE i = (BYTE)(pJnl->bEvictCursor % 3);
            if (apq[i]->cNodes > 256)
                pqVictim = apq[i];
            pJnl->bEvictCursor = (BYTE)((i + 1) % 3);
        }
        if (pqVictim == NULL)
            return; // no queue above 256 nodes: the glyph goes out uncached when no node is free
        GLYPHNODE *pVictim = pqVictim->pLast;
        TakeEntry(pqVictim, pVictim);
        InsertEntry(&pJnl->qFree, pVictim);
        pJnl->cCachedGlyphs--;
    }
}

WORD CacheGlyph(PDEV *pPDev, HGLYPH hg, FONTOBJ *pfo)
{
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    AdjustGlyphCacheInfo(pPDev);
    GLYPHNODE *pNode = pJnl->qFree.pFirst;
    if (pNode == NULL)
        return 0;
    TakeEntry(&pJnl->qFree, pNode);
    pNode->hGlyph = hg;
    pNode->iFontUniq = pfo->iUniq;
    pJnl->cCachedGlyphs++;
    InsertEntry(QueueOf(pJnl, hg), pNode);
    return pNode->wNumber;
}
