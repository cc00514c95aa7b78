// Kernel output module stand-in: appends every byte it is given, unchanged
// and in call order, to the printer's spool file, from which the spooler
// side hands the job to the despooler. Opened by the user-mode graphics DLL
// with the despooler's write entry, it hands the bytes to that entry instead,
// with the job handle the graphics DLL keeps in the context.
//
// Every write, commit and close is checked. Once one fails (a full disk, a
// file-size limit) every later call fails too, the job's bytes are cut from
// the spool file again so that no short job is left in it looking whole, and
// the cause is told on the error output, as the spooler tells its user.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <string>

#include "kernelmodule.h"
#include "outputops.h"
#include "standin.h"
#include "zvplat/spooler.h"

namespace {

const size_t kBufferSize = 64 * 1024;

struct OutputState
{
    int fd;
    off_t start; // the spool file's size when the job began
    std::string path;
    std::string queue; // bytes not written yet
    bool failed;
    PFN_DrvSplWritePrinter pfnSpl; // the despooler's write entry, or NULL: the spool file
};

// The context the graphics DLL holds; it writes the despooler job handle
// into it at OUTCTX_SPLJOB.
struct OutputContext
{
    OutputState *pState;
    BYTE abReserved[OUTCTX_SPLJOB - sizeof(OutputState *)];
    HANDLE hSplJob;
};
static_assert(offsetof(OutputContext, hSplJob) == OUTCTX_SPLJOB);

BOOL Fail(OutputState *ctx, int err)
{
    if (!ctx->failed) {
        ctx->failed = true;
        ctx->queue.clear();
        if (ctx->pfnSpl != NULL) {
            fprintf(stderr, "zvkmout: the despooler refused the job's bytes\n");
            SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
        fprintf(stderr, "zvkmout: the spool file %s cannot be written: %s\n", ctx->path.c_str(),
                strerror(err));
        if (ftruncate(ctx->fd, ctx->start) != 0)
            fprintf(stderr, "zvkmout: the spool file %s keeps a short job: %s\n", ctx->path.c_str(),
                    strerror(errno));
    }
    SetLastError(zvstandin::WriteError(err));
    return FALSE;
}

// Hands the queued bytes to the despooler until it has taken them all.
BOOL DrainToDespooler(OutputState *ctx, HANDLE hJob)
{
    size_t done = 0;
    while (done < ctx->queue.size()) {
        DWORD cbWritten = 0;
        if (hJob == NULL ||
            !ctx->pfnSpl(hJob, ctx->queue.data() + done, (DWORD)(ctx->queue.size() - done),
                         &cbWritten) ||
            cbWritten == 0)
            return Fail(ctx, EIO);
        done += cbWritten;
    }
    ctx->queue.clear();
    return TRUE;
}

BOOL Drain(OutputContext *pCtx)
{
    OutputState *ctx = pCtx->pState;
    if (ctx->pfnSpl != NULL)
        return DrainToDespooler(ctx, pCtx->hSplJob);
    int err = zvstandin::WriteQueue(ctx->fd, &ctx->queue);
    return err == 0 ? TRUE : Fail(ctx, err);
}

LONG OutOpen(OUTPUTPARAM *pParam, PVOID *ppContext)
{
    if (pParam == NULL || ppContext == NULL)
        return 0;
    auto *pCtx = new OutputContext();
    if (pParam->pfnSplWritePrinter != NULL) {
        pCtx->pState = new OutputState{-1,
                                       0,
                                       std::string(),
                                       std::string(),
                                       false,
                                       (PFN_DrvSplWritePrinter)pParam->pfnSplWritePrinter};
        *ppContext = pCtx;
        return 1;
    }
    std::string path = zvplat::PrinterSpoolHostPath(pParam->hPrinter);
    int fd =
        path.empty() ? -1 : open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    off_t start = fd < 0 ? -1 : lseek(fd, 0, SEEK_END);
    if (start < 0) {
        if (fd >= 0)
            close(fd);
        delete pCtx;
        return 0;
    }
    pCtx->pState = new OutputState{fd, start, path, std::string(), false, NULL};
    *ppContext = pCtx;
    return 1;
}

BOOL OutClose(PVOID pContext)
{
    auto *pCtx = static_cast<OutputContext *>(pContext);
    if (pCtx == NULL)
        return FALSE;
    OutputState *ctx = pCtx->pState;
    BOOL bOk = !ctx->failed && Drain(pCtx);
    if (ctx->fd >= 0 && close(ctx->fd) != 0 && bOk)
        bOk = Fail(ctx, errno);
    delete ctx;
    delete pCtx;
    return bOk;
}

BOOL OutWrite(PVOID pContext, LPCVOID pData, DWORD cbData)
{
    auto *pCtx = static_cast<OutputContext *>(pContext);
    if (pCtx == NULL || (pData == NULL && cbData != 0))
        return FALSE;
    OutputState *ctx = pCtx->pState;
    if (ctx->failed) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    ctx->queue.append((const char *)pData, cbData);
    return ctx->queue.size() < kBufferSize || Drain(pCtx);
}

BOOL OutCommit(PVOID pContext)
{
    auto *pCtx = static_cast<OutputContext *>(pContext);
    if (pCtx == NULL)
        return FALSE;
    if (pCtx->pState->failed) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return Drain(pCtx);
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
