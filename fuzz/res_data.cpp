// The resource data readers of the settings library: a resource module of
// any bytes installed as the driver's, then every model it lists read as
// device setup reads it (model record, paper table, defaults, forms,
// font substitution table, strings).
#include <cstdint>
#include <cstring>

#include "devmode.h"
#include "devprop.h"
#include "fuzz_machine.h"
#include "modelinfo.h"
#include "papertable.h"
#include "resource_types.h"
#include "settings.h"
#include "ttsubst.h"
#include "win/spooler.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zvfuzz::Machine();
    HANDLE hPrinter = zvfuzz::Printer();
    // The data file names zvres.rsc: the installed link is replaced by the input.
    zvfuzz::WriteHostFile(zvplat::HostPath(std::string(ZV_DRIVER_FOLDER) + "zvres.rsc"), data,
                          size);
    HANDLE hRes = ZVLoadResDLL(zvfuzz::DataFile().c_str());
    if (hRes == NULL)
        return 0;
    for (const char *pszModel : {"ZV Desk 1200", "ZV Office 5500C", "ZV Desk 1200J"}) {
        int iModel = ZVGetPrinterID(hRes, pszModel);
        if (iModel <= 0)
            continue;
        PMODELINFO pmi = (PMODELINFO)ZVGetResource(hRes, (WORD)iModel, RES_MODELINFO);
        PAPERTABLE *pTable = (PAPERTABLE *)ZVGetResource(hRes, RESID_PAPERTABLE, RES_PAPERTABLE);
        DRIVERDEVMODE dm;
        DEVICEPROPERTY prop;
        BOOL fDm = ZVGetDefDevmode(hRes, iModel, &dm);
        BOOL fProp = ZVGetDefProperty(hRes, &prop, iModel);
        if (pmi != NULL && pTable != NULL) {
            for (SHORT sPaper : {1, 9, 11, ZV_PAPER_USER})
                for (int iKind = PI_SIZE; iKind <= PI_DATANUMBER; iKind++)
                    ZVGetPaperInfo(pTable, sPaper, iKind, 600);
            PFORMBASE pfb = ZVGetFormBase(hRes, hPrinter, pmi);
            if (pfb != NULL && fDm && fProp)
                ZVValidateDevMode(hRes, pmi, &dm, &prop, hPrinter, pfb, pTable);
            ZVMemFree(pfb);
        }
        PTTSUBSTTABLE pSubst = NULL;
        for (WORD wSubst : {(WORD)RESID_TTSUBST_UI, (WORD)iModel})
            if (ZVLoadTTSubstTable(hPrinter, hRes, wSubst, &pSubst))
                ZVMemFree(pSubst), pSubst = NULL;
        ZVFreeResource(pTable);
        ZVFreeResource(pmi);
    }
    for (UINT uId = 0; uId < 64; uId++) {
        WCHAR wsz[64];
        ZVLoadString(hRes, uId, wsz, 64, uId & 1);
    }
    ZVFreeResDLL(hRes);
    return 0;
}
