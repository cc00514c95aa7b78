// Releasing the UI data record: everything it holds, each once. Every field
// is tested before use, so a record that FillUiData left half-filled is
// released as safely as a complete one.
#include "userif.h"
#include "win/comctl.h"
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
    // The image lists and the utility bitmap come with the document pages;
    // a record built without those pages holds none. A form base put aside
    // by a dialog's backup is the record's too.
    if (p->hLargeImages != NULL)
        ImageList_Destroy((HIMAGELIST)p->hLargeImages);
    if (p->hSmallImages != NULL)
        ImageList_Destroy((HIMAGELIST)p->hSmallImages);
    if (p->hUtilityBitmap != NULL)
        DeleteObject(p->hUtilityBitmap);
    ZVMemFree(p->pSavedFormBase);
    ZVFreeResource(p->pPaperTable);
    ZVFreeResource(p->pModelInfo);
    ZVMemFree(p->pFormBase);
    ZVMemFree(p->pDevProp);
    ZVMemFree(p->pBidiProperty);
    // During a dialog's backup the working device mode lives in the record's
    // heap and the saved one is the record's own block.
    if (p->pSavedDevmode != NULL)
        ZVMemFree(p->pSavedDevmode);
    else
        ZVMemFree(p->pDevmode);
    ZVMemFree(p->pszHelpFile);
    if (p->hFormModule != NULL)
        FreeLibrary(p->hFormModule);
    ZVMemFree(p->pSubstTable);
    // The record itself goes with its heap.
    HeapDestroy(p->hHeap);
}
