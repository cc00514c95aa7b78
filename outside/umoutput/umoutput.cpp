// User-mode output module stand-in: ordinal 1 opens the printer's port file
// and hands out the OUTPUTOPS record whose entries append to it in order.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "include/outputops.h"
#include "win/loader.h"
#include "zvplat/spooler.h"

namespace {

struct UserOutput
{
    OUTPUTOPS ops; // first, so the record's address is the context's
    FILE *file;
};

UserOutput *ContextOf(OUTPUTOPS *pOps) { return reinterpret_cast<UserOutput *>(pOps); }

BOOL OpsWrite(OUTPUTOPS *pOps, LPCVOID pData, DWORD cbData)
{
    if (pOps == NULL || (pData == NULL && cbData != 0))
        return FALSE;
    return fwrite(pData, 1, cbData, ContextOf(pOps)->file) == cbData;
}

BOOL OpsWriteString(OUTPUTOPS *pOps, LPCSTR pszText)
{
    if (pszText == NULL)
        return FALSE;
    return OpsWrite(pOps, pszText, (DWORD)strlen(pszText));
}

// Conversions: %l and %d signed, %ul unsigned (all 32-bit), %s a string, %% itself.
BOOL OpsPrintf(OUTPUTOPS *pOps, LPCSTR pszFormat, ...)
{
    if (pOps == NULL || pszFormat == NULL)
        return FALSE;
    std::string out;
    va_list args;
    va_start(args, pszFormat);
    for (const char *p = pszFormat; *p; p++) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        char buf[16];
        if (p[1] == 'u' && p[2] == 'l') {
            snprintf(buf, sizeof(buf), "%u", (unsigned)va_arg(args, uint32_t));
            out += buf;
            p += 2;
        } else if (p[1] == 'l' || p[1] == 'd') {
            snprintf(buf, sizeof(buf), "%d", (int)va_arg(args, int32_t));
            out += buf;
            p += 1;
        } else if (p[1] == 's') {
            const char *s = va_arg(args, const char *);
            out += s ? s : "";
            p += 1;
        } else if (p[1] == '%') {
            out += '%';
            p += 1;
        } else {
            out += '%';
        }
    }
    va_end(args);
    return OpsWrite(pOps, out.data(), (DWORD)out.size());
}

BOOL OpsFlush(OUTPUTOPS *pOps) { return pOps != NULL && fflush(ContextOf(pOps)->file) == 0; }

BOOL OpsFinish(OUTPUTOPS *pOps)
{
    if (pOps == NULL)
        return FALSE;
    UserOutput *ctx = ContextOf(pOps);
    BOOL bOk = fclose(ctx->file) == 0;
    delete ctx;
    return bOk;
}


} // namespace

// Ordinal 1: 1 opened, -1 failed.
ZVEXPORT LONG ZVOutputOpen(OUTPUTPARAM *pParam, OUTPUTOPS **ppOps)
{
    if (pParam == NULL || ppOps == NULL)
        return -1;
    std::string path = zvplat::PrinterPortHostPath(pParam->hPrinter);
    FILE *file = path.empty() ? NULL : fopen(path.c_str(), "ab");
    if (file == NULL)
        return -1;
    auto *ctx = new UserOutput;
    memset(&ctx->ops, 0, sizeof(ctx->ops));
    ctx->ops.pfnFinish = OpsFinish;
    ctx->ops.pfnWrite = OpsWrite;
    ctx->ops.pfnWriteString = OpsWriteString;
    ctx->ops.pfnPrintf = OpsPrintf;
    ctx->ops.pfnFlush = OpsFlush;
    ctx->file = file;
    *ppOps = &ctx->ops;
    return 1;
}

ZVEXPORT const ZVORDINALEXPORT ZvOrdinalExports[] = {{OUTPUT_ORDINAL_OPEN, "ZVOutputOpen"}, {0, NULL}};
