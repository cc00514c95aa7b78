// The table that binds method ids to their method records.
#include "method.h"

static const COMPRESSMETHOD *const s_apMethods[] = {
    &g_Method003, &g_Method004, &g_Method005, &g_Method010, &g_Method011, &g_Method020,
    &g_Method021, &g_Method022, &g_Method030, &g_Method240, &g_Method241, &g_Method242,
};

const COMPRESSMETHOD *ZVFindMethod(WORD wId)
{
    for (const COMPRESSMETHOD *pMethod : s_apMethods)
        if (pMethod->wId == wId)
            return pMethod;
    return NULL;
}
