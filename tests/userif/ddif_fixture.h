// The data interface tests' caller block on the installed printer and the
// built module's entries.
#pragma once

#include <cstring>
#include <vector>

#include "ddif.h"
#include "settings.h"
#include "userif.h"
#include "userif_fixture.h"

// Gives the data interface tests a caller's block and short helpers for the entries that read and
// change it. Install writes the offsets of both device mode parts, the printer name and a checked
// device mode into m_block, so it has to come before the other helpers. Devmode and PutDevmode
// bypass the interface, to inspect what was stored or to prepare a state.
typedef LONG (*PFN_DDCall)(PVOID, LONG, PVOID);
typedef LONG (*PFN_DDLevel)(PVOID, LONG);
typedef LONG (*PFN_DDInfo)(PVOID, PVOID);

// A caller's block: its fields, then the public device mode, then the
// private part.
#define OFF_PUBLIC DDB_FIXED_SIZE
#define OFF_EXTRA  (DDB_FIXED_SIZE + 220)
#define BLOCK_SIZE (OFF_EXTRA + ZV_DRIVEREXTRA_SIZE)

class DDTest : public UiTest
{
  protected:
    bool Install(const char *pszModel = UI_OFFICE)
    {
        if (!InstallModel(pszModel))
            return false;
        m_block.assign(BLOCK_SIZE, 0);
        WORD w = OFF_PUBLIC;
        memcpy(&m_block[DDB_DEVMODE_OFF], &w, 2);
        w = OFF_EXTRA;
        memcpy(&m_block[DDB_EXTRA_OFF], &w, 2);
        strcpy((char *)&m_block[DDB_PRINTER], UI_PRINTER);
        strcpy((char *)&m_block[DDB_DRIVINFO], "ZV data interface");
        DRIVERDEVMODE dm;
        if (!ZVCheckDevmode(m_hPrinter, NULL, &dm))
            return false;
        PutDevmode(dm);
        return true;
    }
    // Takes the model away; the test calls Install itself afterwards.
    void Reinstall() { EXPECT_TRUE(RemoveModel()); }
    DRIVERDEVMODE Devmode() const
    {
        DRIVERDEVMODE dm;
        memcpy(&dm.dm, &m_block[OFF_PUBLIC], 220);
        memcpy(&dm.ex, &m_block[OFF_EXTRA], ZV_DRIVEREXTRA_SIZE);
        return dm;
    }
    void PutDevmode(const DRIVERDEVMODE &dm)
    {
        memcpy(&m_block[OFF_PUBLIC], &dm.dm, 220);
        memcpy(&m_block[OFF_EXTRA], &dm.ex, ZV_DRIVEREXTRA_SIZE);
    }
    // The default of 1 means the test's own block, which leaves NULL free as a real argument; 99
    // reports an entry that was not found.
    LONG Call(const char *pszEntry, LONG lId, PVOID pv, PVOID pBlock = (PVOID)1)
    {
        auto pfn = (PFN_DDCall)Entry(pszEntry);
        if (pfn == NULL)
            return 99;
        return pfn(pBlock == (PVOID)1 ? m_block.data() : pBlock, lId, pv);
    }
    LONG Range(LONG lId, PVOID pv) { return Call("ZVDD_GetRange", lId, pv); }
    LONG Get(LONG lId, PVOID pv) { return Call("ZVDD_GetData", lId, pv); }
    LONG Set(LONG lId, PVOID pv) { return Call("ZVDD_SetData", lId, pv); }
    LONG SetValue(LONG lId, ULONG_PTR u) { return Set(lId, (PVOID)u); }
    WORD GetWord(LONG lId, LONG *plResult = NULL)
    {
        // This fill survives when the call writes nothing, so tests can recognise an untouched
        // output.
        WORD w = 0xEEEE;
        LONG l = Get(lId, &w);
        if (plResult)
            *plResult = l;
        return w;
    }
    // A Set that must fail with lExpected and leave the block as it was.
    void ExpectRefused(LONG lId, PVOID pv, LONG lExpected)
    {
        std::vector<BYTE> before = m_block;
        EXPECT_EQ(Set(lId, pv), lExpected) << "id " << lId;
        EXPECT_TRUE(before == m_block) << "id " << lId << " wrote the block";
    }

    std::vector<BYTE> m_block;
};
