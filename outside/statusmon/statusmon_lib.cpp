// Status-monitor library stand-in. ZSM_GetInfo answers two kinds of caller:
//
// - The Windows 95/98 despooler passes the driver name second and asks for
//   information kind 2: a record whose string at offset 12 is the monitor
//   program's file name, relative to the driver folder.
// - The printer interface DLL passes a selector second (a small number, never
//   an address) and asks for level 2: a block that begins with eight pointers
//   to ANSI strings inside the block: the monitor's instance name, the file
//   names of its programs (entries 2 to 6), an unused entry and the file name
//   of the bidirectional library.
//
// The first call (no buffer) gives the size; the second fills the buffer and
// answers 1. Tests steer the second form through <root>/statusmon.answer:
// "nosize" gives a size of 0, "failread" gives the size but fails the read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "win/base.h"

namespace {
const char kProgram[] = "zvstmon";
const DWORD kNameAt = 12;
const int kEntries = 8;

std::string Answer()
{
    const char *root = std::getenv("ZV_PLATFORM_ROOT");
    if (root == nullptr)
        return "";
    std::ifstream in(std::string(root) + "/statusmon.answer");
    std::string word;
    in >> word;
    return word;
}

DWORD InfoBlock(LPCSTR pszPrinter, LPBYTE pbInfo, DWORD cbInfo, LPDWORD pcbNeeded)
{
    const std::string strings[kEntries] = {std::string("ZVMON:") + pszPrinter,
                                           kProgram,
                                           kProgram,
                                           kProgram,
                                           kProgram,
                                           kProgram,
                                           "",
                                           "DOVER.DLL"};
    DWORD cbBlock = kEntries * (DWORD)sizeof(LPSTR);
    for (const std::string &s : strings)
        cbBlock += (DWORD)s.size() + 1;
    std::string answer = Answer();
    if (pcbNeeded != NULL)
        *pcbNeeded = answer == "nosize" ? 0 : cbBlock;
    if (pbInfo == NULL || cbInfo < cbBlock || answer == "nosize" || answer == "failread")
        return 0;
    LPSTR *apsz = (LPSTR *)pbInfo;
    LPSTR pszText = (LPSTR)(pbInfo + kEntries * sizeof(LPSTR));
    for (int i = 0; i < kEntries; i++) {
        apsz[i] = pszText;
        memcpy(pszText, strings[i].c_str(), strings[i].size() + 1);
        pszText += strings[i].size() + 1;
    }
    return 1;
}
} // namespace

ZVEXPORT DWORD ZSM_GetInfo(LPCSTR pszPrinter, LPCSTR pszDriver, DWORD dwKind, LPBYTE pbInfo,
                           DWORD cbInfo, LPDWORD pcbNeeded)
{
    if (pszPrinter != NULL && (uintptr_t)pszDriver < 0x10000)
        return dwKind == 2 ? InfoBlock(pszPrinter, pbInfo, cbInfo, pcbNeeded) : 0;
    const DWORD cbRecord = kNameAt + (DWORD)sizeof kProgram;
    if (pcbNeeded != NULL)
        *pcbNeeded = cbRecord;
    if (dwKind != 2 || pszPrinter == NULL || pszDriver == NULL)
        return 0;
    if (pbInfo == NULL || cbInfo < cbRecord)
        return 0;
    memset(pbInfo, 0, kNameAt);
    memcpy(pbInfo + kNameAt, kProgram, sizeof kProgram);
    return 1;
}
