// User-mode output module stand-in: ordinal 1 opens the printer's port file
// (or, in a form job, takes the form file it is given) and hands out the
// OUTPUTOPS record whose entries append to it in order. Given the Windows
// 2000 despooler's page lock, it writes to the port inside that lock, as an
// output module does around its own spooler output.
//
// Every write is checked. Once one fails (a full disk, a file-size limit)
// every later entry fails too, the job's bytes are cut from the port again
// so that no short job is left in it looking whole, and the cause is told
// on the error output, as a port tells the spooler's user.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "outputops.h"
#include "standin.h"
#include "win/files.h"
#include "win/loader.h"
#include "win/threads.h"
#include "zvplat/spooler.h"

namespace {

const size_t kBufferSize = 64 * 1024;

struct UserOutput
{
    OUTPUTOPS ops;     // first, so the record's address is the context's
    int fd;            // the printer's port, or -1 in a form job
    off_t start;       // the port's size when the job began
    std::string path;  // the port's host path
    std::string queue; // port bytes not written yet
    HANDLE hForm;      // a form job's form file, owned by the despooler
    bool failed;
    CRITICAL_SECTION *pPageLock; // the despooler's page lock, or NULL
};

UserOutput *ContextOf(OUTPUTOPS *pOps)
{
    return reinterpret_cast<UserOutput *>(pOps);
}

// The job's output is lost: its bytes leave the port, later entries fail.
BOOL Fail(UserOutput *ctx, int err)
{
    if (!ctx->failed) {
        ctx->failed = true;
        ctx->queue.clear();
        if (ctx->fd >= 0) {
            fprintf(stderr, "zvumout: the printer's port %s cannot be written: %s\n",
                    ctx->path.c_str(), strerror(err));
            if (ftruncate(ctx->fd, ctx->start) != 0)
                fprintf(stderr, "zvumout: the port %s keeps a short job: %s\n", ctx->path.c_str(),
                        strerror(errno));
        }
    }
    SetLastError(zvstandin::WriteError(err));
    return FALSE;
}

BOOL DrainUnlocked(UserOutput *ctx);

// Writes the queued port bytes, inside the page lock when there is one.
BOOL Drain(UserOutput *ctx)
{
    if (ctx->pPageLock == NULL)
        return DrainUnlocked(ctx);
    EnterCriticalSection(ctx->pPageLock);
    BOOL bOk = DrainUnlocked(ctx);
    LeaveCriticalSection(ctx->pPageLock);
    return bOk;
}

BOOL DrainUnlocked(UserOutput *ctx)
{
    int err = zvstandin::WriteQueue(ctx->fd, &ctx->queue);
    return err == 0 ? TRUE : Fail(ctx, err);
}

BOOL OpsWrite(OUTPUTOPS *pOps, LPCVOID pData, DWORD cbData)
{
    if (pOps == NULL || (pData == NULL && cbData != 0))
        return FALSE;
    UserOutput *ctx = ContextOf(pOps);
    if (ctx->failed) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    if (ctx->fd < 0) {
        DWORD cbWritten = 0;
        if (cbData == 0 ||
            (WriteFile(ctx->hForm, pData, cbData, &cbWritten, NULL) && cbWritten == cbData))
            return TRUE;
        ctx->failed = true;
        return FALSE;
    }
    ctx->queue.append((const char *)pData, cbData);
    return ctx->queue.size() < kBufferSize || Drain(ctx);
}

BOOL OpsWriteString(OUTPUTOPS *pOps, LPCSTR pszText)
{
    if (pszText == NULL)
        return FALSE;
    return OpsWrite(pOps, pszText, (DWORD)strlen(pszText));
}

BOOL OpsPrintf(OUTPUTOPS *pOps, LPCSTR pszFormat, ...)
{
    if (pOps == NULL || pszFormat == NULL)
        return FALSE;
    std::string out;
    va_list args;
    va_start(args, pszFormat);
    zvstandin::AppendOpsFormat(&out, pszFormat, args);
    va_end(args);
    return OpsWrite(pOps, out.data(), (DWORD)out.size());
}

BOOL OpsFlush(OUTPUTOPS *pOps)
{
    if (pOps == NULL)
        return FALSE;
    UserOutput *ctx = ContextOf(pOps);
    if (ctx->failed) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    if (ctx->fd < 0)
        return FlushFileBuffers(ctx->hForm);
    return Drain(ctx);
}

// The end of the job: everything written and on the disk, or the job failed
// (and its bytes are gone from the port).
BOOL OpsFinish(OUTPUTOPS *pOps)
{
    if (pOps == NULL)
        return FALSE;
    UserOutput *ctx = ContextOf(pOps);
    BOOL bOk = !ctx->failed;
    if (ctx->fd >= 0) {
        if (bOk)
            bOk = Drain(ctx);
        if (bOk && fsync(ctx->fd) != 0 && errno != EINVAL)
            bOk = Fail(ctx, errno);
        if (close(ctx->fd) != 0 && bOk)
            bOk = Fail(ctx, errno);
    } // the form file stays the despooler's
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
    int fd = -1;
    off_t start = 0;
    std::string path;
    if (pParam->dwMode != OUTPUT_MODE_FORM) {
        path = zvplat::PrinterPortHostPath(pParam->hPrinter);
        fd =
            path.empty() ? -1 : open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return -1;
        start = lseek(fd, 0, SEEK_END);
        if (start < 0) {
            close(fd);
            return -1;
        }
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
    ctx->fd = fd;
    ctx->start = start;
    ctx->path = path;
    ctx->hForm = fd < 0 ? pParam->hPrinter : NULL;
    ctx->failed = false;
    ctx->pPageLock = (CRITICAL_SECTION *)pParam->pPageLock;
    *ppOps = &ctx->ops;
    return 1;
}

ZVEXPORT const ZVORDINALEXPORT ZvOrdinalExports[] = {{OUTPUT_ORDINAL_OPEN, "ZVOutputOpen"},
                                                     {0, NULL}};
