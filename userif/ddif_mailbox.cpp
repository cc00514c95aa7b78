// The data interface's mailbox settings: the installed mailbox unit's trays,
// its sorting mode in the device property record and the mailbox selection.
// Only a caller who may change the printer's stored data reaches them.
#include <cstring>

#include "ddif_call.h"

namespace {

#define ZV_PERMISSION_VALUE "ZVPermission"

// The row of the model's mailbox table of the first installed unit it lists;
// -1 when none. The unit id into *pwUnit.
int MailboxRow(const DDCALL *c, WORD *pwUnit)
{
    WORD cRows = MIWord(c->pmi, MI_MAILBOX_COUNT);
    PCMODELINFO pRows = MITable(c->pmi, MI_MAILBOX_OFF);
    WORD cUnits = DPUnitCount(&c->dp);
    for (WORD u = 0; u < cUnits; u++) {
        WORD w;
        memcpy(&w, &c->dp.awUnits[u], sizeof w);
        for (WORD r = 0; r < cRows; r++)
            if (MIWord(pRows, (size_t)r * MI_MAILBOX_ROW) == w) {
                *pwUnit = w;
                return r;
            }
    }
    return -1;
}

// The unit's group of destination list 2: the group keyed by the unit id,
// else the group at the unit's place in the mailbox table. NULL when none.
PCMODELINFO UnitGroup(const DDCALL *c, WORD wUnit, int iRow)
{
    WORD cGroups = MIWord(c->pmi, MI_DEST2_COUNT);
    PCMODELINFO p = MITable(c->pmi, MI_DEST2_OFF);
    PCMODELINFO pAtRow = NULL;
    for (WORD g = 0; g < cGroups; g++) {
        if (MIWord(p, 0) == wUnit)
            return p;
        if (g == iRow)
            pAtRow = p;
        p += 8 + 2 * (size_t)MIWord(p, 4);
    }
    return pAtRow;
}

BOOL MailboxTrayInstalled(const DDCALL *c)
{
    for (WORD w = 302; w <= 305; w++)
        if (DPTrayInstalled(&c->dp, w))
            return TRUE;
    return FALSE;
}

} // namespace

BOOL ZVCheckPermission(HANDLE hPrinter)
{
    DWORD dw = 1;
    return SetPrinterDataA(hPrinter, (LPSTR)ZV_PERMISSION_VALUE, REG_DWORD, (LPBYTE)&dw,
                           sizeof dw) == ERROR_SUCCESS;
}

namespace {

LONG Mailbox(DDCALL *c, HANDLE hAdmin)
{
    WORD wUnit = 0;
    int iRow = MailboxRow(c, &wUnit);
    int iLast = ZVGetMailboxRange(c->pmi, &c->dp, TRUE);
    if (c->op == DDOP_RANGE) {
        if (iRow < 0)
            return DD_INVALID;
        DDTRAYRANGE r;
        memcpy(&r, c->pData, sizeof r);
        r.wLastMailbox = (WORD)iLast;
        r.cTrays = 0;
        PCMODELINFO pGroup = UnitGroup(c, wUnit, iRow);
        if (pGroup != NULL) {
            r.cTrays = MIWord(pGroup, 4);
            for (WORD i = 0; r.pwTrays != NULL && i < r.cTrays; i++) {
                SHORT s = MIShort(pGroup, 8 + 2 * (size_t)i);
                if (s >= 302 && s <= 305)
                    r.pwTrays[i] = (WORD)(s - 301);
            }
        }
        memcpy(c->pData, &r, sizeof r);
        return DD_OK;
    }
    if (c->op == DDOP_GET) {
        if (!MailboxTrayInstalled(c))
            return DD_INVALID;
        DDTRAY m = {c->dp.wMultibin, c->dm.ex.dwMailbox};
        memcpy(c->pData, &m, sizeof m);
        return DD_OK;
    }
    DDTRAY m;
    memcpy(&m, c->pData, sizeof m);
    if (iRow < 0 || m.wTray < 1 || m.wTray > 4)
        return DD_INVALID;
    if (m.wTray == 1) {
        if (m.dwMailbox == 0 || iLast <= 0 || iLast >= 32 || m.dwMailbox >= (1u << iLast))
            return DD_INVALID;
    }
    DEVICEPROPERTY dp = c->dp;
    dp.wMultibin = m.wTray;
    if (ZVSetPrinterData(hAdmin, ZV_DEVPROP_VALUE, &dp, ZV_DEVPROP_SIZE) != ERROR_SUCCESS)
        return DD_FAILURE;
    c->dp = dp;
    if (m.wTray == 1)
        c->dm.ex.dwMailbox = m.dwMailbox;
    return DD_OK;
}

} // namespace

LONG DDMailbox(DDCALL *c)
{
    // Only a caller who may administer the printer: it opens with full access
    // and its stored data can be written.
    HANDLE hAdmin = NULL;
    PRINTER_DEFAULTSA defaults = {NULL, NULL, PRINTER_ALL_ACCESS};
    if (!OpenPrinterA((LPSTR)c->pszPrinter, &hAdmin, &defaults))
        return DD_UNSUPPORTED;
    LONG l = ZVCheckPermission(hAdmin) ? Mailbox(c, hAdmin) : DD_UNSUPPORTED;
    ClosePrinter(hAdmin);
    return l;
}
