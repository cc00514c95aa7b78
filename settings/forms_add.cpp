// Putting the model's own papers into the spooler's form database.
#include "build.h"
#include "settings.h"

#ifndef ZV_KERNEL_MODE
// TRUE when the spooler already has a form of this name, size and area.
static BOOL HasSameForm(const FORM_INFO_1W *pForms, DWORD cForms, const FORM_INFO_1W *pNew)
{
    for (DWORD i = 0; i < cForms; i++) {
        const FORM_INFO_1W *f = &pForms[i];
        if (f->pName != NULL && ZVWStrcmp(f->pName, pNew->pName) == 0 &&
            f->Size.cx == pNew->Size.cx && f->Size.cy == pNew->Size.cy &&
            f->ImageableArea.right == pNew->ImageableArea.right &&
            f->ImageableArea.bottom == pNew->ImageableArea.bottom)
            return TRUE;
    }
    return FALSE;
}
#endif

// Papers of the driver's own (ids from 515) and three papers the spooler's
// built-in forms may lack. Every failure is ignored.
void ZVAddForms(HANDLE hModule, HANDLE hPrinter, PCMODELINFO pmi, const PAPERTABLE *pTable)
{
#ifdef ZV_KERNEL_MODE
    // The interface DLL adds the forms at installation; the engine cannot.
    (void)hModule;
    (void)hPrinter;
    (void)pmi;
    (void)pTable;
#else
    if (pmi == NULL || pTable == NULL)
        return;
    DWORD cbNeeded = 0, cForms = 0;
    FORM_INFO_1W *pForms = NULL;
    if (!EnumFormsW(hPrinter, 1, NULL, 0, &cbNeeded, &cForms) &&
        GetLastError() == ERROR_INSUFFICIENT_BUFFER && cbNeeded > 0) {
        pForms = (FORM_INFO_1W *)ZVMemAlloc(cbNeeded);
        if (pForms != NULL &&
            !EnumFormsW(hPrinter, 1, (LPBYTE)pForms, cbNeeded, &cbNeeded, &cForms))
            cForms = 0;
    }
    BOOL bBase = ZVBaseIds(pmi);
    int cRows = MIWord(pmi, MI_PAPER_COUNT);
    PCMODELINFO pRows = MITable(pmi, MI_PAPER_OFF);
    for (int i = 0; i < cRows - 1; i++) {
        SHORT sPaper = MIShort(pRows, (size_t)i * MI_PAPER_ROW);
        if (!(sPaper >= 515 || sPaper == 43 || sPaper == 66 || sPaper == 91))
            continue;
        const PAPERINFO *p = (const PAPERINFO *)ZVGetPaperInfo(pTable, sPaper, PI_ROW, 0);
        if (p == NULL)
            continue;
        WCHAR szName[33] = {0};
        if (ZVLoadString(hModule, p->wNameId, szName, 33, bBase) == 0)
            continue;
        FORM_INFO_1W form;
        form.Flags = 1;
        form.pName = szName;
        form.Size.cx = (LONG)p->wWidth * 100;
        form.Size.cy = (LONG)p->wLength * 100;
        form.ImageableArea.left = 0;
        form.ImageableArea.top = 0;
        form.ImageableArea.right = form.Size.cx;
        form.ImageableArea.bottom = form.Size.cy;
        if (pForms != NULL && HasSameForm(pForms, cForms, &form))
            continue;
        if (!AddFormW(hPrinter, 1, (LPBYTE)&form))
            SetFormW(hPrinter, szName, 1, (LPBYTE)&form);
    }
    ZVMemFree(pForms);
#endif
}
