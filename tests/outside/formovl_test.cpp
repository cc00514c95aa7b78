// The form-overlay module found by module key: the form confirmation the
// printer interface DLL asks before it lets a sheet with an overlay form
// close.
#include <fstream>
#include <string>

#include "driver_printer.h"
#include "formovl.h"
#include "modulekey.h"
#include "platform_fixture.h"
#include "uidata.h"
#include "win/loader.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace {

class FormOverlay : public ZvPlatformTest
{
  protected:
    void SetUp() override
    {
        ZvPlatformTest::SetUp();
        ASSERT_TRUE(InstallDriverPrinter("ZV Form"));
        CHAR szPath[MAX_PATH];
        std::string dataFile = std::string(ZV_DRIVER_FOLDER) + "zvdrv.ini";
        ASSERT_EQ(ZVGetModuleName(NULL, MK_FORM3, szPath, dataFile.c_str()), 1);
        m_hModule = LoadLibraryA(szPath);
        ASSERT_NE(m_hModule, nullptr);
        m_pfnConfirm = (PFN_ZVSetFormConfirm)GetProcAddress(m_hModule, "ZVSetFormConfirm");
        ASSERT_NE(m_pfnConfirm, nullptr);
    }
    void TearDown() override
    {
        if (m_hModule != nullptr)
            FreeLibrary(m_hModule);
        ZvPlatformTest::TearDown();
    }
    static void Write(const char *pszFile, const std::string &text)
    {
        std::ofstream(zvplat::RootFolder() + "/" + pszFile) << text;
    }
    HMODULE m_hModule = nullptr;
    PFN_ZVSetFormConfirm m_pfnConfirm = nullptr;
};

// A registered form (by number or by name) is accepted; a form the module
// does not hold, form 0 and a call without its FRM record are refused.
// The control file still forces either answer.
TEST_F(FormOverlay, ConfirmsTheFormsItHolds)
{
    Write("form3.forms", "3 256 1 Invoice\n-1 128 0 Letterhead\n");
    FRMINFO frm{};
    struct Case
    {
        const char *control;
        PVOID pFrm;
        LONG number;
        LONG expected;
    } cases[] = {
        {"", &frm, 3, 1},
        {"", &frm, -1, 1},
        {"", &frm, 4, 0},
        {"", &frm, 0, 0},
        {"", nullptr, 3, 0},
        {"confirm=0\n", &frm, 3, 0},
        {"confirm=1\n", &frm, 4, 1},
    };
    for (const Case &c : cases) {
        Write("form3.ctl", c.control);
        EXPECT_EQ(m_pfnConfirm(nullptr, c.pFrm, "ZV Form", "C:\\DRIVER", c.number, 1), c.expected)
            << "number " << c.number << " control '" << c.control << "'";
    }
}

// Without a store there is no form to confirm.
TEST_F(FormOverlay, NothingRegisteredNothingConfirmed)
{
    FRMINFO frm{};
    EXPECT_EQ(m_pfnConfirm(nullptr, &frm, "ZV Form", "C:\\DRIVER", 1, 1), 0);
}

} // namespace
