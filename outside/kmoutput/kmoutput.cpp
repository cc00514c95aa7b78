// Kernel output module stand-in: appends every byte it is given, unchanged
// and in call order, to the printer's spool file, from which the spooler
// side hands the job to the despooler.
#include <cstdio>
#include <cstring>
#include <string>

#include "include/kernelmodule.h"
#include "include/outputops.h"
#include "zvplat/spooler.h"

namespace {

struct OutputContext
{
    FILE *file;
};

LONG OutOpen(OUTPUTPARAM *pParam, PVOID *ppContext)
{
    if (pParam == NULL || ppContext == NULL)
        return 0;
    std::string path = zvplat::PrinterSpoolHostPath(pParam->hPrinter);
    FILE *file = path.empty() ? NULL : fopen(path.c_str(), "ab");
    if (file == NULL)
        return 0;
    *ppContext = new OutputContext{file};
    return 1;
}

BOOL OutClose(PVOID pContext)
{
    auto *ctx = static_cast<OutputContext *>(pContext);
    if (ctx == NULL)
        return FALSE;
    fclose(ctx->file);
    delete ctx;
    return TRUE;
}

BOOL OutWrite(PVOID pContext, LPCVOID pData, DWORD cbData)
{
    auto *ctx = static_cast<OutputContext *>(pContext);
    if (ctx == NULL || (pData == NULL && cbData != 0))
        return FALSE;
    return fwrite(pData, 1, cbData, ctx->file) == cbData;
}

BOOL OutCommit(PVOID pContext)
{
    auto *ctx = static_cast<OutputContext *>(pContext);
    return ctx != NULL && fflush(ctx->file) == 0;
}

const INDEXADDRESS s_aRows[] = {
    {OUTIDX_OPEN, 0, (ZVPFN)OutOpen},
    {OUTIDX_CLOSE, 0, (ZVPFN)OutClose},
    {OUTIDX_WRITE, 0, (ZVPFN)OutWrite},
    {OUTIDX_COMMIT, 0, (ZVPFN)OutCommit},
};

} // namespace

ZVEXPORT ULONG ZvEnable(ZVPFN *apfnTable)
{
    for (const INDEXADDRESS &row : s_aRows)
        apfnTable[row.wIndex] = row.pfn;
    return 0;
}
