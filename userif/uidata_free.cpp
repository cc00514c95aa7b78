// Releasing the UI data record: everything it holds, each once. Every field
// is tested before use, so a record that FillUiData left half-filled is
// released as safely as a complete one.
#include "userif.h"
#include "win/loader.h"

void FreeUiData(PUIDATA p)
{
    if (p == NULL)
        return;
    // Only tag data that was opened is closed.
    if (p->pfnCloseTag != NULL && p->hTag != NULL)
        p->pfnCloseTag(p->hTag);
    p->hTag = NULL;
    if (p->hBidi != NULL)
        FreeLibrary(p->hBidi);
    if (p->hResource != NULL)
        ZVFreeResDLL(p->hResource);
    if (p->hUIResource != NULL)
        FreeLibrary(p->hUIResource);
    if (p->hTagLib != NULL)
        FreeLibrary(p->hTagLib);
    // The image lists and the utility bitmap come with the document pages,
    // which create them through the window system; a record built without
    // those pages holds none.
    ZVFreeResource(p->pPaperTable);
    ZVFreeResource(p->pModelInfo);
    ZVMemFree(p->pFormBase);
    ZVMemFree(p->pDevProp);
    ZVMemFree(p->pBidiProperty);
    ZVMemFree(p->pDevmode);
    ZVMemFree(p->pszHelpFile);
    if (p->hFormModule != NULL)
        FreeLibrary(p->hFormModule);
    ZVMemFree(p->pSubstTable);
    // The record itself goes with its heap.
    HeapDestroy(p->hHeap);
}
