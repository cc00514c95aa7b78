// Slot records into the page command generator. Input: a JOBSETTINGS block
// (its data file is made this machine's), then journal records, each handed
// to the slot of its type as job control hands them on; bytes that do not
// frame as a record go to the slot of their first byte as one last record.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dspl.h"
#include "fuzz_machine.h"
#include "jnl_reader.h"
#include "settings.h"

namespace {

BOOL Finish(OUTPUTOPS *)
{
    return TRUE;
}
BOOL Write(OUTPUTOPS *, LPCVOID, DWORD)
{
    return TRUE;
}
BOOL WriteString(OUTPUTOPS *, LPCSTR)
{
    return TRUE;
}
BOOL Printf(OUTPUTOPS *, LPCSTR, ...)
{
    return TRUE;
}
BOOL Flush(OUTPUTOPS *)
{
    return TRUE;
}

BOOL Record(DSPLCONTEXT *pc, const BYTE *pb, DWORD cb)
{
    int iSlot = DsplSlotOfRecord(pb[0]);
    if (iSlot < 0 || pc->pState == NULL)
        return FALSE;
    if (iSlot == DSPL_SLOT_STARTPAGE)
        return DsplStartPageSlot(pc->pState)(pc, 0);
    if (iSlot == DSPL_SLOT_ENDPAGE)
        return DsplDocSlot(pc->pState, DSPL_SLOT_ENDPAGE)(pc);
    return DsplRecordSlot(pc->pState, iSlot)(pc, pb, cb);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < sizeof(JOBSETTINGS))
        return 0;
    zvfuzz::Machine();
    static HANDLE s_hRes = ZVLoadResDLL(zvfuzz::DataFile().c_str());
    static OUTPUTOPS s_ops = [] {
        OUTPUTOPS ops;
        memset(&ops, 0, sizeof ops);
        ops.pfnFinish = Finish;
        ops.pfnWrite = Write;
        ops.pfnWriteString = WriteString;
        ops.pfnPrintf = Printf;
        ops.pfnFlush = Flush;
        return ops;
    }();

    DSPLCONTEXT ctx;
    memset(&ctx, 0, sizeof ctx);
    memcpy(&ctx.js, data, sizeof ctx.js);
    const std::string dataFile = zvfuzz::DataFile();
    memset(ctx.js.szDataFile, 0, sizeof ctx.js.szDataFile);
    memcpy(ctx.js.szDataFile, dataFile.c_str(), dataFile.size());
    ctx.pOps = &s_ops;
    ctx.hResource = s_hRes;
    if (!DsplStartDoc(&ctx))
        return 0;

    // Each record in a buffer of its own length, so that a read past it is seen.
    size_t pos = sizeof(JOBSETTINGS);
    while (pos < size && ctx.pState != NULL) {
        DWORD cb = ZVJnlRecordSize(data + pos, (DWORD)(size - pos));
        bool fLast = cb == 0;
        if (fLast)
            cb = (DWORD)(size - pos);
        std::vector<BYTE> rec(data + pos, data + pos + cb);
        Record(&ctx, rec.data(), cb);
        if (fLast)
            break;
        pos += cb;
    }
    if (ctx.pState != NULL)
        DsplDocSlot(ctx.pState, DSPL_SLOT_ENDDOC)(&ctx);
    return 0;
}
