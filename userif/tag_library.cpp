// The tag library is bound by name: every entry is required.
#include "tag_library.h"

#include <cstring>

#include "modulekey.h"
#include "win/loader.h"

namespace {

// Binds a library at run time through a table that pairs each exported name with the place of its
// pointer in TAGLIBRARY. ZVLoadTagLibrary walks the table and undoes everything at the first
// missing name, so callers see either a complete record or an empty one. ZVFreeTagLibrary serves
// both that rollback and the normal release.
struct TAGENTRY
{
    LPCSTR pszName;
    size_t cbOffset; // where the entry goes in TAGLIBRARY
};

// A new function pointer in TAGLIBRARY needs a row here, otherwise it stays NULL although loading
// succeeds.
const TAGENTRY s_aEntries[] = {
    {"ZVTAGOpenTag", offsetof(TAGLIBRARY, pfnOpenTag)},
    {"ZVTAGCloseTag", offsetof(TAGLIBRARY, pfnCloseTag)},
    {"ZVTAGGetVersion", offsetof(TAGLIBRARY, pfnGetVersion)},
    {"ZVTAGSetVersion", offsetof(TAGLIBRARY, pfnSetVersion)},
    {"ZVTAGMergeDat", offsetof(TAGLIBRARY, pfnMergeDat)},
    {"ZVTAGGetSubID", offsetof(TAGLIBRARY, pfnGetSubID)},
    {"ZVTAGGetSubName", offsetof(TAGLIBRARY, pfnGetSubName)},
    {"ZVTAGGetSubstance", offsetof(TAGLIBRARY, pfnGetSubstance)},
    {"ZVTAGSubChange", offsetof(TAGLIBRARY, pfnSubChange)},
    {"ZVTAGSubDelete", offsetof(TAGLIBRARY, pfnSubDelete)},
    {"ZVTAGSubInsert", offsetof(TAGLIBRARY, pfnSubInsert)},
    {"ZVTAGGetIDFromName", offsetof(TAGLIBRARY, pfnGetIDFromName)},
};

} // namespace

BOOL ZVLoadTagLibrary(HANDLE hPrinter, TAGLIBRARY *pLib)
{
    if (pLib == NULL)
        return FALSE;
    // Cleared before the first step that can fail, so early returns leave an empty record too.
    memset(pLib, 0, sizeof(*pLib));
    CHAR szPath[MAX_PATH];
    if (!ZVGetModuleName(hPrinter, MK_TAGFILE, szPath))
        return FALSE;
    pLib->hModule = LoadLibraryA(szPath);
    if (pLib->hModule == NULL)
        return FALSE;
    for (const TAGENTRY &entry : s_aEntries) {
        FARPROC pfn = GetProcAddress(pLib->hModule, entry.pszName);
        if (pfn == NULL) {
            ZVFreeTagLibrary(pLib);
            return FALSE;
        }
        // Copied as bytes because the members have different function types.
        memcpy((BYTE *)pLib + entry.cbOffset, &pfn, sizeof(pfn));
    }
    return TRUE;
}

void ZVFreeTagLibrary(TAGLIBRARY *pLib)
{
    if (pLib == NULL)
        return;
    if (pLib->hModule != NULL)
        FreeLibrary(pLib->hModule);
    // The pointers lead into the unloaded library, so they are wiped; a second call then does
    // nothing.
    memset(pLib, 0, sizeof(*pLib));
}
