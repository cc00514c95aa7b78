// The tag library's entries: named sub-records of the printer's tag data,
// grouped by category. Every entry returns a 32-bit value; 1 is "ok".
#pragma once

#include "win/base.h"

#define TAGCAT_WATERMARK 1 // watermark records, 756 bytes; sub-id 0 holds the factory defaults
#define TAGCAT_MERGEONLY 2
#define TAGCAT_USERPAPER 3  // user-defined papers, 12 bytes
#define TAG_NAME_MAX     32 // bytes of a name buffer
#define TAG_OK           1
#define TAG_USERENTRY    2 // ZVTAGGetSubName in category 3: the entry is a user paper

typedef LONG (*PFN_ZVTAGOpenTag)(HANDLE *phTag, LPCSTR pszPrinter, LONG lLanguage);
typedef LONG (*PFN_ZVTAGCloseTag)(HANDLE hTag);
typedef LONG (*PFN_ZVTAGGetSubID)(HANDLE hTag, WORD *pwIds, LONG lCategory);
typedef LONG (*PFN_ZVTAGGetSubName)(HANDLE hTag, LONG lSubId, LPSTR pszName, LONG lCategory);
typedef LONG (*PFN_ZVTAGGetSubstance)(HANDLE hTag, LONG lSubId, PVOID pvRecord, LONG cbRecord,
                                      LONG lCategory);
typedef LONG (*PFN_ZVTAGSubChange)(HANDLE hTag, LONG lSubId, LPCVOID pvRecord, LONG cbRecord,
                                   LONG lCategory);
typedef LONG (*PFN_ZVTAGSubInsert)(HANDLE hTag, LPCVOID pvRecord, LPCSTR pszName, LONG cbRecord,
                                   LONG lCategory);
typedef LONG (*PFN_ZVTAGSubDelete)(HANDLE hTag, LONG lSubId, LONG lCategory);
typedef LONG (*PFN_ZVTAGGetIDFromName)(HANDLE hTag, LPCSTR pszName, LONG lCategory);
typedef LONG (*PFN_ZVTAGMergeDat)(HANDLE hTag, LONG lCategory);
typedef LONG (*PFN_ZVTAGGetVersion)(HANDLE hTag, LPDWORD pdwVersion);
typedef LONG (*PFN_ZVTAGSetVersion)(HANDLE hTag, DWORD dwVersion);

// The bound library: its module and every entry.
struct TAGLIBRARY
{
    HMODULE hModule;
    PFN_ZVTAGOpenTag pfnOpenTag;
    PFN_ZVTAGCloseTag pfnCloseTag;
    PFN_ZVTAGGetVersion pfnGetVersion;
    PFN_ZVTAGSetVersion pfnSetVersion;
    PFN_ZVTAGMergeDat pfnMergeDat;
    PFN_ZVTAGGetSubID pfnGetSubID;
    PFN_ZVTAGGetSubName pfnGetSubName;
    PFN_ZVTAGGetSubstance pfnGetSubstance;
    PFN_ZVTAGSubChange pfnSubChange;
    PFN_ZVTAGSubDelete pfnSubDelete;
    PFN_ZVTAGSubInsert pfnSubInsert;
    PFN_ZVTAGGetIDFromName pfnGetIDFromName;
};
