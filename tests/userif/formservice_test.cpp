// The form service of the built module: fit ratios, the help file and the
// model's form value.
#include <cstring>

#include "resource_types.h"
#include "settings.h"
#include "userif_fixture.h"

namespace {
typedef LONG (*PFN_Fit)(PVOID, PVOID, LONG);
typedef BOOL (*PFN_Help)(LPSTR, LONG, LPSTR);
typedef WORD (*PFN_Service)(LONG, LPSTR, LPSTR);
} // namespace

TEST_F(UiTest, FormFitMagnification)
{
    ASSERT_TRUE(InstallModel());
    auto pfn = (PFN_Fit)Entry("ZVFormFitMagnification");
    ASSERT_NE(pfn, nullptr);
    struct Fit
    {
        WORD awSource[2], awTarget[2];
        LONG lRatio;
    } fits[] = {
        {{2100, 2970}, {2970, 4200}, 141}, // A4 to A3
        {{2100, 2970}, {2970, 2100}, 70},  // larger one way, smaller the other: the smaller
        {{1000, 1000}, {3000, 200}, 50},   // ... clamped
        {{100, 100}, {400, 400}, 200},     {{100, 100}, {10, 10}, 50},
    };
    for (Fit &f : fits)
        EXPECT_EQ(pfn(f.awSource, f.awTarget, 0), f.lRatio) << f.awTarget[0];
    SHORT asPage[4] = {2100, 2970, 1930, 2800};
    EXPECT_EQ(pfn(asPage, NULL, 2), 68);
    EXPECT_EQ(pfn(asPage, NULL, 4), 45);
    EXPECT_EQ(pfn(asPage, NULL, 3), 100);
    SHORT asEmpty[4] = {0, 0, 0, 0};
    EXPECT_EQ(pfn(asEmpty, NULL, 2), -1);
    EXPECT_EQ(pfn(fits[0].awSource, NULL, 0), -1);
    EXPECT_EQ(pfn(NULL, NULL, 2), -1);
}

TEST_F(UiTest, FormHelpFileAndService)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    auto pfnHelp = (PFN_Help)Entry("ZVFormHelpFile");
    auto pfnService = (PFN_Service)Entry("ZVFormService");
    ASSERT_TRUE(pfnHelp && pfnService);
    CHAR szPath[MAX_PATH] = {0};
    EXPECT_TRUE(pfnHelp((LPSTR)UI_PRINTER, 0, szPath));
    EXPECT_NE(szPath[0], 0);
    CHAR szOther[MAX_PATH] = {0};
    EXPECT_TRUE(pfnHelp((LPSTR)UI_PRINTER, 1, szOther));
    EXPECT_STRNE(szPath, szOther);
    EXPECT_FALSE(pfnHelp((LPSTR) "No Such Printer", 0, szPath));

    HANDLE hRes = ZVLoadResDLL(m_hPrinter);
    ASSERT_NE(hRes, nullptr);
    PCMODELINFO pmi =
        (PCMODELINFO)ZVGetResource(hRes, (WORD)ZVGetPrinterID(hRes, UI_OFFICE), RES_MODELINFO);
    ASSERT_NE(pmi, nullptr);
    WORD wExpected = MIWord(pmi, 88);
    ZVFreeResource((PVOID)pmi);
    ZVFreeResDLL(hRes);
    CHAR szFace[64] = "Mincho";
    EXPECT_EQ(pfnService(0, (LPSTR)UI_PRINTER, szFace), wExpected);
    EXPECT_EQ(pfnService(0, (LPSTR) "No Such Printer", szFace), 0);
    EXPECT_EQ(pfnService(2, (LPSTR)UI_PRINTER, szFace), 0);
}
