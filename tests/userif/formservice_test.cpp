// The form service of the built module: fit ratios, the help file and the
// model's form value.
#include <cstring>

#include "resource_types.h"
#include "settings.h"
#include <vector>

#include "devfont.h"
#include "formovl.h"
#include "userif_fixture.h"
#include "win/loader.h"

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

namespace {
typedef BOOL (*PFN_Caps)(LPSTR, LONG, PVOID, PVOID);
typedef BOOL (*PFN_Spec)(LPSTR, LONG, LONG, PVOID);

// The model record of the installed printer's model, copied.
std::vector<BYTE> ModelRecord(HANDLE hPrinter, const char *pszModel)
{
    std::vector<BYTE> v;
    HANDLE hRes = ZVLoadResDLL(hPrinter);
    if (hRes == NULL)
        return v;
    int iModel = ZVGetPrinterID(hRes, pszModel);
    PCMODELINFO pmi =
        iModel > 0 ? (PCMODELINFO)ZVGetResource(hRes, (WORD)iModel, RES_MODELINFO) : NULL;
    if (pmi != NULL)
        v.assign(pmi, pmi + MI_HEAD_SIZE);
    ZVFreeResource((PVOID)pmi);
    ZVFreeResDLL(hRes);
    return v;
}
} // namespace

// The distinct values of the resource module's list and of the model's form
// memory levels, counted (kind 0) and listed (kind 1).
TEST_F(UiTest, FormDrvSupportCapabilities)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    auto pfn = (PFN_Caps)Entry("ZVFormDrvSupportCapabilities");
    ASSERT_NE(pfn, nullptr);
    WORD c1 = 0xEEEE, c2 = 0xEEEE;
    ASSERT_TRUE(pfn((LPSTR)UI_PRINTER, 0, &c1, &c2));
    EXPECT_EQ(c1, 3); // 3, 1, 3, 2, 1
    EXPECT_EQ(c2, 0); // the model lists no form memory levels
    WORD aw[8], awLevels[8];
    memset(aw, 0xEE, sizeof aw);
    memset(awLevels, 0xEE, sizeof awLevels);
    ASSERT_TRUE(pfn((LPSTR)UI_PRINTER, 1, aw, awLevels));
    EXPECT_EQ(aw[0], 3);
    EXPECT_EQ(aw[1], 1);
    EXPECT_EQ(aw[2], 2);
    EXPECT_EQ(aw[3], 0xEEEE);
    EXPECT_EQ(awLevels[0], 0xEEEE);
    // Another kind writes nothing; an unknown printer is refused.
    c1 = 0xEEEE;
    EXPECT_TRUE(pfn((LPSTR)UI_PRINTER, 2, &c1, &c2));
    EXPECT_EQ(c1, 0xEEEE);
    EXPECT_FALSE(pfn((LPSTR) "No Such Printer", 0, &c1, &c2));
}

TEST_F(UiTest, FormPrinterSpecListsModelAndUserPapers)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    auto pfn = (PFN_Spec)Entry("ZVFormPrinterSpec");
    ASSERT_NE(pfn, nullptr);
    std::vector<BYTE> mi = ModelRecord(m_hPrinter, UI_OFFICE);
    ASSERT_FALSE(mi.empty());
    WORD cModel = MIWord(mi.data(), MI_PAPER_COUNT);
    LONG lModel = MIWord(mi.data(), MI_MODELID);

    // Without user papers the model papers are still listed.
    FORMSPECSUMMARY s;
    memset(&s, 0xEE, sizeof s);
    ASSERT_TRUE(pfn((LPSTR)UI_PRINTER, 0, lModel, &s));
    EXPECT_EQ(s.cPapers, cModel);
    AddUserPaper("Postcard Wide", 1480, 2000, 1);
    AddUserPaper("Ticket", 300, 500, 0);
    ASSERT_TRUE(pfn((LPSTR)UI_PRINTER, 0, lModel, &s));
    EXPECT_EQ(s.wTwo, 2);
    EXPECT_EQ(s.cPapers, cModel + 2);
    EXPECT_EQ(s.cPapers2, s.cPapers);
    EXPECT_EQ(s.cbLongestName, s.cbLongestName2);
    EXPECT_GE(s.cbLongestName, 2 * strlen("Postcard Wide"));
    EXPECT_EQ(s.wThree, 3);
    EXPECT_EQ(s.cResolutions, MIWord(mi.data(), MI_RES_COUNT));
    EXPECT_EQ(s.wColor, 2);
    EXPECT_EQ(s.wNameSize, 32);
    EXPECT_EQ(s.cLevels, 0);

    std::vector<FORMSPECPAPER> papers(s.cPapers + 1), papers2(s.cPapers + 1);
    WORD awKinds[2], wTwo, awScales[3], wMax, wMin, awRes[8] = {0}, awColors[2], awLevels[4];
    CHAR szModel[MI_NAME_SIZE];
    FORMSPECLISTS l = {awKinds,        papers.data(), &wTwo,    awScales, &wMax,   &wMin,
                       papers2.data(), awRes,         awColors, szModel,  awLevels};
    ASSERT_TRUE(pfn((LPSTR)UI_PRINTER, 1, lModel, &l));
    EXPECT_EQ(awKinds[0] * 10 + awKinds[1], 12);
    EXPECT_EQ(wTwo, 2);
    EXPECT_EQ(awScales[0] * 100 + awScales[1] * 10 + awScales[2], 240);
    EXPECT_EQ(wMax, 200);
    EXPECT_EQ(wMin, 50);
    EXPECT_EQ(awRes[0], 600);
    EXPECT_EQ(awRes[1], 300);
    EXPECT_EQ(awColors[0] * 10 + awColors[1], 12);
    EXPECT_STREQ(szModel, UI_OFFICE);
    // A4 first, in the model's order, with its sizes in 0.1 mm.
    EXPECT_EQ(papers[0].wId, 9);
    EXPECT_EQ(papers[0].wWidth, 2100);
    EXPECT_EQ(papers[0].wLength, 2970);
    EXPECT_GT(papers[0].wPrnWidth, 0);
    EXPECT_LT(papers[0].wPrnWidth, 2100);
    EXPECT_STREQ(papers[0].szName, "A4");
    // The user size closes the model's list, without sizes.
    const FORMSPECPAPER &user = papers[cModel - 1];
    EXPECT_EQ(user.wId, 256);
    EXPECT_EQ(user.wWidth, 0);
    EXPECT_NE(user.szName[0], 0);
    // The user papers follow, numbered from 1000.
    EXPECT_GE(papers[cModel].wId, 1000);
    EXPECT_STREQ(papers[cModel].szName, "Postcard Wide");
    EXPECT_STREQ(papers[cModel + 1].szName, "Ticket");
    EXPECT_EQ(papers[cModel + 1].wWidth, 0);
    EXPECT_EQ(memcmp(papers.data(), papers2.data(), s.cPapers * sizeof(FORMSPECPAPER)), 0);

    EXPECT_FALSE(pfn((LPSTR)UI_PRINTER, 0, 9999, &s)); // no such model
    EXPECT_FALSE(pfn((LPSTR) "No Such Printer", 0, lModel, &s));
}

// Kind 1: the selection data of the device font that prints a face; a
// vertical face needs the code page's character set and selects the rotated
// form.
TEST_F(UiTest, FormServiceFaceNames)
{
    ASSERT_TRUE(InstallModel("ZV Desk 1200J"));
    auto pfn = (PFN_Service)Entry("ZVFormService");
    ASSERT_NE(pfn, nullptr);
    CHAR szPlain[FORMSERVICE_FACE_MAX + 8];
    memset(szPlain, 0xEE, sizeof szPlain);
    strcpy(szPlain, "Mincho");
    WORD cb = pfn(1, (LPSTR)UI_PRINTER, szPlain);
    ASSERT_GT(cb, PFM_SELECT_ROTATED);
    ASSERT_LT(cb, FORMSERVICE_FACE_MAX);
    EXPECT_EQ(szPlain[cb], 0);
    CHAR szVertical[FORMSERVICE_FACE_MAX + 8] = "@Mincho";
    ASSERT_EQ(pfn(1, (LPSTR)UI_PRINTER, szVertical), cb);
    EXPECT_EQ(memcmp(szVertical,
                     "\x1D"
                     "2;2ssF",
                     PFM_SELECT_ROTATED),
              0);
    EXPECT_EQ(memcmp(szVertical + PFM_SELECT_ROTATED, szPlain + PFM_SELECT_ROTATED,
                     cb - PFM_SELECT_ROTATED),
              0);
    // Roman is an ANSI face: no vertical form on a Japanese code page.
    const char *apszNone[] = {"@Roman", "Nothing", "", "@"};
    for (const char *psz : apszNone) {
        CHAR sz[FORMSERVICE_FACE_MAX];
        strcpy(sz, psz);
        EXPECT_EQ(pfn(1, (LPSTR)UI_PRINTER, sz), 0) << psz;
        EXPECT_STREQ(sz, psz);
    }
    CHAR szRoman[FORMSERVICE_FACE_MAX] = "Roman";
    EXPECT_GT(pfn(1, (LPSTR)UI_PRINTER, szRoman), 0);
    EXPECT_EQ(pfn(1, (LPSTR)UI_PRINTER, NULL), 0);
}

// The option font lists of the model's slots are searched too.
TEST_F(UiTest, FormServiceSearchesTheSlotFontLists)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    auto pfn = (PFN_Service)Entry("ZVFormService");
    ASSERT_NE(pfn, nullptr);
    CHAR sz[FORMSERVICE_FACE_MAX] = "OCR-B";
    EXPECT_GT(pfn(1, (LPSTR)UI_PRINTER, sz), 0);
}

// The UI data record's form entries reach the form module: its count is
// that of the forms registered for the printer.
TEST_F(UiTest, UiDataFormEntriesReachTheFormModule)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    PUIDATA p = FillUiData(m_hPrinter, NULL, UIMODE_DOCUMENT, NULL);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->pfnGetFormListNum, nullptr);
    ASSERT_NE(p->pfnDriverFormService, nullptr);
    EXPECT_EQ(p->pfnGetFormListNum(), 0);
    EXPECT_EQ(p->pfnDriverFormService(), 0);
    typedef LONG (*PFN_Register)(FRMINFO *, LONG, const WORD *, LONG, LONG, LPCSTR, LONG, LONG,
                                 LONG, LONG, LONG *);
    auto pfnRegister =
        (PFN_Register)GetProcAddress(p->hFormModule, MAKEINTRESOURCEA(FORM_ORDINAL_REGISTER));
    ASSERT_NE(pfnRegister, nullptr);
    FRMINFO frm = {};
    LONG lResult = 0;
    ASSERT_NE(pfnRegister(&frm, 0, NULL, 1, 1, "Letterhead", -1, 1, 0, 0, &lResult), 0);
    EXPECT_EQ(p->pfnGetFormListNum(), 1);
    FreeUiData(p);
}
