// A journal PDEV in test memory, its journal part behind it, whose output
// module appends every write to a byte vector.
#pragma once

#include <vector>

#include "jnlpdev.h"
#include "outputops.h"
#include "pdev.h"

// The output module's write entry: appends to the std::vector<BYTE> that is
// the output context.
inline BOOL JnlTestWrite(PVOID pContext, LPCVOID pData, DWORD cbData)
{
    auto *v = static_cast<std::vector<BYTE> *>(pContext);
    const BYTE *p = static_cast<const BYTE *>(pData);
    v->insert(v->end(), p, p + cbData);
    return TRUE;
}

// A zeroed PDEV and JNLPDEV in memory, signed, in the driver mode given and
// writing into *pOut.
inline PDEV *JnlTestPDev(std::vector<BYTE> &memory, DWORD dwDriverMode, std::vector<BYTE> *pOut)
{
    memory.assign(sizeof(PDEV) + sizeof(JNLPDEV), 0);
    PDEV *pdev = reinterpret_cast<PDEV *>(memory.data());
    pdev->dwSignature = PDEV_SIGNATURE;
    pdev->dwDriverMode = dwDriverMode;
    pdev->aModules[KMSLOT_OUTPUT].apfn[OUTIDX_WRITE] = (ZVPFN)JnlTestWrite;
    pdev->pOutputContext = pOut;
    return pdev;
}
