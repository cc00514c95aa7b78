// User-mode output module stand-in: ordinal 1 opens the printer's port file
// (or, in a form job, takes the form file it is given) and hands out the
// OUTPUTOPS record whose entries append to it in order.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "include/outputops.h"
#include "win/files.h"
#include "win/loader.h"
#include "zvplat/spooler.h"

namespace {

struct UserOutput
{
    OUTPUTOPS ops; // first, so the record's address is the context's
    FILE *file;    // the printer's port, or NULL in a form job
    HANDLE hForm;  // a form job's form file, owned by the despooler
};

UserOutput *ContextOf(OUTPUTOPS *pOps)
{
    return reinterpret_cast<UserOutput *>(pOps);
}

BOOL OpsWrite(OUTPUTOPS *pOps, LPCVOID pData, DWORD cbData)
{
    if (pOps == NULL || (pData == NULL && cbData != 0))
        return FALSE;
    UserOutput *ctx = ContextOf(pOps);
    if (ctx->file == NULL) {
        DWORD cbWritten = 0;
        return cbData == 0 ||
               (WriteFile(ctx->hForm, pData, cbData, &cbWritten, NULL) && cbWritten == cbData);
    }
    return fwrite(pData, 1, cbData, ctx->file) == cbData;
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

BOOL OpsFlush(OUTPUTOPS *pOps)
{
    if (pOps == NULL)
        return FALSE;
    UserOutput *ctx = ContextOf(pOps);
    return ctx->file == NULL ? FlushFileBuffers(ctx->hForm) : fflush(ctx->file) == 0;
}

BOOL OpsFinish(OUTPUTOPS *pOps)
{
    if (pOps == NULL)
        return FALSE;
    UserOutput *ctx = ContextOf(pOps);
    BOOL bOk = ctx->file == NULL || fclose(ctx->file) == 0; // the form file stays the despooler's
    delete ctx;
    return bOk;
}

} // namespace

#define OUTPUT_MODE_FORM 1 // the printer field holds the form file's handle

// Ordinal 1: 1 opened, -1 failed.
ZVEXPORT LONG ZVOutputOpen(OUTPUTPARAM *pParam, OUTPUTOPS **ppOps)
{
    if (pParam == NULL || ppOps == NULL)
        return -1;
    FILE *file = NULL;
    if (pParam->dwMode != OUTPUT_MODE_FORM) {
        std::string path = zvplat::PrinterPortHostPath(pParam->hPrinter);
        file = path.empty() ? NULL : fopen(path.c_str(), "ab");
        if (file == NULL)
            return -1;
    } else if (pParam->hPrinter == NULL || pParam->hPrinter == INVALID_HANDLE_VALUE) {
        return -1;
    }
    auto *ctx = new UserOutput;
    memset(&ctx->ops, 0, sizeof(ctx->ops));
    ctx->ops.pfnFinish = OpsFinish;
    ctx->ops.pfnWrite = OpsWrite;
    ctx->ops.pfnWriteString = OpsWriteString;
    ctx->ops.pfnPrintf = OpsPrintf;
    ctx->ops.pfnFlush = OpsFlush;
    ctx->file = file;
    ctx->hForm = file == NULL ? pParam->hPrinter : NULL;
    *ppOps = &ctx->ops;
    return 1;
}

ZVEXPORT const ZVORDINALEXPORT ZvOrdinalExports[] = {{OUTPUT_ORDINAL_OPEN, "ZVOutputOpen"},
                                                     {0, NULL}};
