// Recording despooler stand-in for the user-mode graphics DLL: every call of
// its seven entries is appended to <root>/splrec.log as one line naming the
// entry and the job (jobs are numbered from 1 in this process). What it
// answers is read from <root>/splrec.ctl (name=value lines, read at every
// call):
//   short=1         ZvEnable fills only five of its seven rows
//   enable=N        ZvEnable answers N instead of 1
//   startdoc=0      DrvSplStartDoc answers NULL
//   write=0         DrvSplWritePrinter answers FALSE
//   startpage=0     DrvSplStartPage answers FALSE
//   endpage=0       DrvSplEndPage answers FALSE
#include <atomic>
#include <string>

#include "kernelmodule.h"
#include "standin.h"
#include "win/loader.h"

namespace {

std::atomic<long> g_nextJob{1};

long ControlNumber(const char *key, long fallback)
{
    return zvstandin::ControlNumber("splrec.ctl", key, fallback);
}

void Log(const std::string &line)
{
    zvstandin::AppendLog("splrec.log", line);
}

std::string Job(HANDLE h)
{
    return std::to_string((long)(intptr_t)h);
}

HANDLE SplStartDoc(HANDLE /*hPrinter*/, DWORD dwJobId)
{
    if (ControlNumber("startdoc", 1) == 0) {
        Log("startdoc refused id=" + std::to_string(dwJobId));
        return NULL;
    }
    HANDLE h = (HANDLE)(intptr_t)g_nextJob++;
    Log("startdoc " + Job(h) + " id=" + std::to_string(dwJobId));
    return h;
}

BOOL SplWritePrinter(HANDLE hDriver, LPVOID /*pBuf*/, DWORD cbBuf, LPDWORD pcbWritten)
{
    if (pcbWritten == NULL)
        return FALSE;
    *pcbWritten = 0;
    if (ControlNumber("write", 1) == 0) {
        Log("write " + Job(hDriver) + " refused");
        return FALSE;
    }
    Log("write " + Job(hDriver) + " " + std::to_string(cbBuf));
    *pcbWritten = cbBuf;
    return TRUE;
}

BOOL SplStartPage(HANDLE hDriver)
{
    Log("startpage " + Job(hDriver));
    return ControlNumber("startpage", 1) != 0;
}

BOOL SplEndPage(HANDLE hDriver)
{
    Log("endpage " + Job(hDriver));
    return ControlNumber("endpage", 1) != 0;
}

void SplEndDoc(HANDLE hDriver)
{
    Log("enddoc " + Job(hDriver));
}

void SplAbort(HANDLE hDriver)
{
    Log("abort " + Job(hDriver));
}

void SplClose(HANDLE hDriver)
{
    Log("close " + Job(hDriver));
}

const INDEXADDRESS s_aRows[] = {
    {IDX_SPLABORT, 0, (ZVPFN)SplAbort},
    {IDX_SPLCLOSE, 0, (ZVPFN)SplClose},
    {IDX_SPLENDDOC, 0, (ZVPFN)SplEndDoc},
    {IDX_SPLENDPAGE, 0, (ZVPFN)SplEndPage},
    {IDX_SPLSTARTDOC, 0, (ZVPFN)SplStartDoc},
    {IDX_SPLSTARTPAGE, 0, (ZVPFN)SplStartPage},
    {IDX_SPLWRITEPRINTER, 0, (ZVPFN)SplWritePrinter},
};

} // namespace

ZVEXPORT ULONG ZvEnable(ZVPFN *apfnTable)
{
    size_t cRows = ControlNumber("short", 0) ? 5 : sizeof(s_aRows) / sizeof(s_aRows[0]);
    for (size_t i = 0; i < cRows; i++)
        apfnTable[s_aRows[i].wIndex] = s_aRows[i].pfn;
    return (ULONG)ControlNumber("enable", 1);
}
