// Page geometry and scaling: the validated device mode turned into device
// dots, zoom and the printer paper ids, kept in the PDEV.
#pragma once

#include "graphics.h"
#include "settings.h"

// Printer paper ids of user sizes.
#define PAPER_USER       256
#define PAPER_USER_FIRST 1000
#define PAPER_527        527
#define PAPER_A4         9
inline BOOL IsUserPaper(LONG lPaper)
{
    return lPaper == PAPER_USER || lPaper >= PAPER_USER_FIRST;
}

DWORD SetDriverMode(SHORT sColor, SHORT sImageMode, SHORT sPrintMode);
int ZVSetPDevice(HANDLE hPrinter, PDEV *pPDev, PMODELINFO pmi, PDEVICEPROPERTY pdp,
                 PDRIVERDEVMODE pdm, PFORMBASE pfb, const PAPERTABLE *pTable);
LONG ZVGetUPRatioLog(LONG lWidth, LONG lLength, LONG lMarginX, LONG lMarginY, DWORD dwOrientation,
                     LONG lDpi, LONG lKind, BOOL bOutput527);
PFORMBASE AddedFormBase(const FORMBASE *pfb, PCMODELINFO pmi, const DRIVERDEVMODE *pdm,
                        const PAPERTABLE *pTable);
int ZVAdjustPDevice(HANDLE hPrinter, PDEV *pPDev, PCMODELINFO pmi, const DEVICEPROPERTY *pdp,
                    PDRIVERDEVMODE pdm, const FORMBASE *pfb, const PAPERTABLE *pTable);
SHORT ZVChangeSource(const DEVICEPROPERTY *pdp, const DRIVERDEVMODE *pdm, WORD wOutputForm,
                     PCMODELINFO pmi);
void ZVSetGDIINFO(PDEV *pPDev, ULONG cjCaps, ULONG *pdevcaps);
void ZVSetDevInfo(PDEV *pPDev, ULONG cjDevInfo, DEVINFO *pdi);
