// Kernel output module stand-in: appends every byte it is given, unchanged
// and in call order, to the printer's spool file, from which the spooler
// side hands the job to the despooler.
//
// Every write, commit and close is checked. Once one fails (a full disk, a
// file-size limit) every later call fails too, the job's bytes are cut from
// the spool file again so that no short job is left in it looking whole, and
// the cause is told on the error output, as the spooler tells its user.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "include/kernelmodule.h"
#include "include/outputops.h"
#include "zvplat/spooler.h"

namespace {

const size_t kBufferSize = 64 * 1024;

struct OutputContext
{
    int fd;
    off_t start; // the spool file's size when the job began
    std::string path;
    std::string queue; // bytes not written yet
    bool failed;
};

DWORD ErrorOf(int err)
{
    return err == ENOSPC || err == EDQUOT || err == EFBIG ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
}

BOOL Fail(OutputContext *ctx, int err)
{
    if (!ctx->failed) {
        ctx->failed = true;
        ctx->queue.clear();
        fprintf(stderr, "zvkmout: the spool file %s cannot be written: %s\n", ctx->path.c_str(),
                strerror(err));
        if (ftruncate(ctx->fd, ctx->start) != 0)
            fprintf(stderr, "zvkmout: the spool file %s keeps a short job: %s\n", ctx->path.c_str(),
                    strerror(errno));
    }
    SetLastError(ErrorOf(err));
    return FALSE;
}

BOOL Drain(OutputContext *ctx)
{
    size_t done = 0;
    while (done < ctx->queue.size()) {
        ssize_t n = write(ctx->fd, ctx->queue.data() + done, ctx->queue.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(ctx, n < 0 ? errno : ENOSPC);
        done += (size_t)n;
    }
    ctx->queue.clear();
    return TRUE;
}

LONG OutOpen(OUTPUTPARAM *pParam, PVOID *ppContext)
{
    if (pParam == NULL || ppContext == NULL)
        return 0;
    std::string path = zvplat::PrinterSpoolHostPath(pParam->hPrinter);
    int fd =
        path.empty() ? -1 : open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return 0;
    off_t start = lseek(fd, 0, SEEK_END);
    if (start < 0) {
        close(fd);
        return 0;
    }
    *ppContext = new OutputContext{fd, start, path, std::string(), false};
    return 1;
}

BOOL OutClose(PVOID pContext)
{
    auto *ctx = static_cast<OutputContext *>(pContext);
    if (ctx == NULL)
        return FALSE;
    BOOL bOk = !ctx->failed && Drain(ctx);
    if (close(ctx->fd) != 0 && bOk)
        bOk = Fail(ctx, errno);
    delete ctx;
    return bOk;
}

BOOL OutWrite(PVOID pContext, LPCVOID pData, DWORD cbData)
{
    auto *ctx = static_cast<OutputContext *>(pContext);
    if (ctx == NULL || (pData == NULL && cbData != 0))
        return FALSE;
    if (ctx->failed) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    ctx->queue.append((const char *)pData, cbData);
    return ctx->queue.size() < kBufferSize || Drain(ctx);
}

BOOL OutCommit(PVOID pContext)
{
    auto *ctx = static_cast<OutputContext *>(pContext);
    if (ctx == NULL)
        return FALSE;
    if (ctx->failed) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return Drain(ctx);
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
