// Form module stand-in for the generator's tests: ZVSearchForm logs the
// search record to <root>/pgform.log and answers from <root>/pgform.ctl
// (lines "result=N", "index=N", "path=C:\...").
#include <cstdio>
#include <fstream>
#include <string>

#include "dsplform.h"
#include "zvplat/machine.h"

namespace {

// The file is opened again on each call, so a test can change the answers between two searches.
// The first line that starts with the key and "=" wins; a missing file or key gives the fallback.
std::string Control(const std::string &key, const std::string &fallback)
{
    std::ifstream in(zvplat::RootFolder() + "/pgform.ctl");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return fallback;
}

// A null pointer gives an empty name. The limit ends the loop on a name that fills its array
// without a terminator.
std::string Name(LPCWSTR psz)
{
    std::string s;
    for (int i = 0; psz != NULL && psz[i] != 0 && i < DSPLFORM_NAME_CHARS; i++)
        s += psz[i] < 0x80 ? (char)psz[i] : '?';
    return s;
}

std::string Block(const char *tag, const FORMSIZEBLOCK &b)
{
    char buf[200];
    snprintf(buf, sizeof buf, " %s=%u,%u,%d,%d,%u,%s", tag, b.wWidth, b.wLength, b.sPrintWidth,
             b.sPrintLength, b.wPaperId, Name(b.pszName).c_str());
    return buf;
}

} // namespace

ZVEXPORT DWORD ZVSearchForm(const FORMSEARCH *p, DWORD cList, const WORD *pwList,
                            DWORD dwFormNumber, WORD *pwFormIndex, LPSTR szFormFile)
{
    try {
        char buf[200];
        snprintf(buf, sizeof buf,
                 "orient=%u pages=%u scale=%u res=%u two=%u color=%u value=%u model=%u image=%u",
                 p->wOrientation, p->wPagesPerSheet, p->wScale, p->wResolution, p->wTwo, p->wColor,
                 p->wSearchValue, p->wModelId, p->wImageCode);
        std::string line = buf + Block("doc", p->doc) + Block("out", p->out) +
                           " number=" + std::to_string(dwFormNumber) + " list=";
        for (DWORD i = 0; i < cList; i++)
            line += (i ? "," : "") + std::to_string(pwList[i]);
        // Logged before the answers are read, so a search leaves its line even when a bad number
        // in the control file makes stoul throw. Append mode keeps the lines of earlier searches.
        std::ofstream(zvplat::RootFolder() + "/pgform.log", std::ios::app) << line << "\n";
        *pwFormIndex = (WORD)std::stoul(Control("index", "65535"));
        std::string path = Control("path", "");
        snprintf(szFormFile, MAX_PATH, "%s", path.c_str());
        return (DWORD)std::stoul(Control("result", "0"));
    } catch (...) {
        // No exception may leave the exported function; a failure gives 0, as does a missing
        // "result" line.
        return 0;
    }
}
