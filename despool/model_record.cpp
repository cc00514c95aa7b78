// Copies of the model record (resource type 514, id = model id) and of the
// paper table (513, id 1025) from the resource module the data file names
// (SplResourceModule), through the settings library.
#include "despool.h"
#include "settings.h"

// The copy (free with DspFreeModelRecord), NULL when the module or the
// record is missing or the record is shorter than its head.
PMODELINFO DspCopyModelRecord(LPCSTR pszDataFile, WORD wModelId)
{
    HANDLE hRes = ZVLoadResDLL(pszDataFile);
    if (hRes == NULL)
        return NULL;
    PMODELINFO pmi = (PMODELINFO)ZVGetResource(hRes, wModelId, RES_MODELINFO);
    ZVFreeResDLL(hRes);
    if (pmi != NULL && GlobalSize(pmi) < MI_HEAD_SIZE) {
        ZVFreeResource(pmi);
        pmi = NULL;
    }
    return pmi;
}

void DspFreeModelRecord(PMODELINFO pmi)
{
    if (pmi)
        ZVFreeResource(pmi);
}

// The paper table, or NULL; a table shorter than its row count is refused.
PAPERTABLE *DspCopyPaperTable(LPCSTR pszDataFile)
{
    HANDLE hRes = ZVLoadResDLL(pszDataFile);
    if (hRes == NULL)
        return NULL;
    PAPERTABLE *ppt = (PAPERTABLE *)ZVGetResource(hRes, RESID_PAPERTABLE, RES_PAPERTABLE);
    ZVFreeResDLL(hRes);
    if (ppt != NULL) {
        SIZE_T cb = GlobalSize(ppt);
        if (cb < PAPERTABLE_HEAD || (cb - PAPERTABLE_HEAD) / sizeof(PAPERINFO) < ppt->cRows) {
            ZVFreeResource(ppt);
            ppt = NULL;
        }
    }
    return ppt;
}
