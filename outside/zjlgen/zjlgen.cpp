// Job-language generator stand-in: a recognisable ZJL header and trailer
// written through the OUTPUTOPS entries the parameters carry, for the
// despooler's job bracket (ordinals 11 and 12) and the page command
// generator's (1 and 2). Each call is also logged to <root>/zjlgen.log.
#include <string>

#include "jobsettings.h"
#include "standin.h"
#include "zjlgen.h"
#include "win/loader.h"

namespace {

void Log(const std::string &line)
{
    zvstandin::AppendLog("zjlgen.log", line);
}

// The model id of the record the caller copied (0 when none).
unsigned ModelOf(const ZJLGENPARAM *p)
{
    return p->pModelInfo ? MIWord(p->pModelInfo, MI_MODELID) : 0;
}

BOOL Header(ZJLGENPARAM *p, const char *pszWho)
{
    if (p == NULL || p->pOps == NULL || p->pfnWriteString == NULL || p->pfnPrintf == NULL)
        return FALSE;
    Log(std::string(pszWho) + " start job=" + std::to_string(p->dwJobId) +
        " model=" + std::to_string(ModelOf(p)));
    p->pfnWriteString(p->pOps, "\x1B%-12345X@ZJL JOB\r\n");
    p->pfnPrintf(p->pOps, "@ZJL SET JOBID=%ul MODEL=%d COPIES=%d\r\n", (uint32_t)p->dwJobId,
                 (int32_t)ModelOf(p), (int32_t)(p->pSettings ? p->pSettings->sCopies : 0));
    p->pfnWriteString(p->pOps, "@ZJL ENTER LANGUAGE=VOLTRA\r\n");
    return TRUE;
}

BOOL Trailer(ZJLGENPARAM *p, const char *pszWho)
{
    if (p == NULL || p->pOps == NULL || p->pfnWriteString == NULL || p->pfnPrintf == NULL)
        return FALSE;
    Log(std::string(pszWho) + " end job=" + std::to_string(p->dwJobId) +
        " model=" + std::to_string(ModelOf(p)));
    p->pfnPrintf(p->pOps, "\x1B%%-12345X@ZJL EOJ JOBID=%ul\r\n", (uint32_t)p->dwJobId);
    p->pfnWriteString(p->pOps, "\x1B%-12345X");
    return TRUE;
}

// An exported entry's call: an exception thrown inside fails it.
template <class F>
BOOL Walled(F call)
{
    try {
        return call();
    } catch (...) {
        return FALSE;
    }
}

} // namespace

ZVEXPORT BOOL ZVZjlJobStart(ZJLGENPARAM *p)
{
    return Walled([p] { return Header(p, "job"); });
}
ZVEXPORT BOOL ZVZjlJobEnd(ZJLGENPARAM *p)
{
    return Walled([p] { return Trailer(p, "job"); });
}
ZVEXPORT BOOL ZVZjlPageStart(ZJLGENPARAM *p)
{
    return Walled([p] { return Header(p, "pagegen"); });
}
ZVEXPORT BOOL ZVZjlPageEnd(ZJLGENPARAM *p)
{
    return Walled([p] { return Trailer(p, "pagegen"); });
}

ZVEXPORT const ZVORDINALEXPORT ZvOrdinalExports[] = {{ZJLGEN_ORDINAL_PAGESTART, "ZVZjlPageStart"},
                                                     {ZJLGEN_ORDINAL_PAGEEND, "ZVZjlPageEnd"},
                                                     {ZJLGEN_ORDINAL_JOBSTART, "ZVZjlJobStart"},
                                                     {ZJLGEN_ORDINAL_JOBEND, "ZVZjlJobEnd"},
                                                     {0, NULL}};
