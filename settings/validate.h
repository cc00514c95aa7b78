// The device mode validation's shared state: what every step reads.
#pragma once

#include "settings.h"

struct VALIDATECTX
{
    HANDLE hModule;
    PCMODELINFO pmi;
    PDRIVERDEVMODE pdm;
    const DRIVERDEVMODE *pdef; // the model's default device mode
    PDEVICEPROPERTY pdp;
    HANDLE hPrinter;
    PFORMBASE pfb;
    const PAPERTABLE *pTable;
};

void ValidateFreeSizeMember(PCMODELINFO pmi, SHORT *psUnit, WORD *pwWidth, WORD *pwLength);
void ValidateLayout(VALIDATECTX *pv);
void ValidateManualSetting(VALIDATECTX *pv);
void ValidateReserveJob(VALIDATECTX *pv);
void AdjustDevmode(VALIDATECTX *pv);

inline BOOL IsPortrait(const DRIVERDEVMODE *pdm)
{
    return pdm->dm.dmOrientation != DMORIENT_LANDSCAPE;
}
// A paper of the FORMBASE (not the user size and not a user paper).
inline BOOL IsModelPaper(SHORT sPaper)
{
    return sPaper != ZV_PAPER_USER && sPaper < ZV_PAPER_FIRST_USER;
}
// 0.1 mm from a user size in its unit (1 = 0.1 mm, 0 = 0.01 inch).
inline LONG UserSizeMM(SHORT sUnit, WORD w)
{
    return sUnit != 0 ? (LONG)w : (LONG)(((LONG)w * 254 + 50) / 100);
}
