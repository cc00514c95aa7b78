// The platform's spooler forms as the settings library uses them: the
// built-in order, the size protocol and the changes of the database.
#include <cstring>
#include <vector>

#include "settings_fixture.h"
#include "zvplat/machine.h"

// Exercises the platform's form calls through a printer handle, then the zoom ratio on a form base
// built by hand. The enumeration test asks for the size first and then fills a buffer of that
// size, in wide and ANSI form. The change test takes one form through adding, reading, resizing
// and deleting, and its steps depend on that order. Both spooler tests inject a failure only after
// the same call has been seen to succeed.
TEST_F(SettingsTest, SpoolerFormsKeepTheirOrderAndSizes)
{
    ASSERT_TRUE(Setup(DESK));
    DWORD cbNeeded = 0, cForms = 0;
    EXPECT_FALSE(EnumFormsW(m_hPrinter, 1, NULL, 0, &cbNeeded, &cForms));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    ASSERT_GT(cbNeeded, 0u);
    std::vector<BYTE> buf(cbNeeded);
    // One byte too few must fail. The reduced size is passed by value and the needed size is
    // written back, so the next call again has the full figure.
    EXPECT_FALSE(EnumFormsW(m_hPrinter, 1, buf.data(), cbNeeded - 1, &cbNeeded, &cForms));
    ASSERT_TRUE(EnumFormsW(m_hPrinter, 1, buf.data(), cbNeeded, &cbNeeded, &cForms));
    const FORM_INFO_1W *pf = (const FORM_INFO_1W *)buf.data();
    ASSERT_GE(cForms, 70u);
    EXPECT_EQ(std::u16string(pf[0].pName), u"Letter");
    EXPECT_EQ(std::u16string(pf[8].pName), u"A4");
    EXPECT_EQ(pf[8].Size.cx, 210000);
    EXPECT_EQ(pf[8].Flags, (DWORD)FORM_BUILTIN);
    EXPECT_EQ(std::u16string(pf[49].pName), u"Letter Extra");
    // A count of its own keeps cForms intact for the comparison with the ANSI result.
    DWORD cLevel2 = 0;
    EXPECT_FALSE(EnumFormsW(m_hPrinter, 2, buf.data(), cbNeeded, &cbNeeded, &cLevel2));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_LEVEL);

    // The ANSI form gives the same forms.
    DWORD cbA = 0, cA = 0;
    EnumFormsA(m_hPrinter, 1, NULL, 0, &cbA, &cA);
    std::vector<BYTE> bufA(cbA);
    ASSERT_TRUE(EnumFormsA(m_hPrinter, 1, bufA.data(), cbA, &cbA, &cA));
    EXPECT_EQ(cA, cForms);
    EXPECT_STREQ(((const FORM_INFO_1A *)bufA.data())[8].pName, "A4");

    zvplat::InjectFailure("EnumFormsW", ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_FALSE(EnumFormsW(m_hPrinter, 1, buf.data(), cbNeeded, &cbNeeded, &cForms));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
}

TEST_F(SettingsTest, SpoolerFormChanges)
{
    ASSERT_TRUE(Setup(DESK));
    FORM_INFO_1W f = {FORM_USER, (LPWSTR)u"My Form", {100000, 200000}, {0, 0, 100000, 200000}};
    ASSERT_TRUE(AddFormW(m_hPrinter, 1, (LPBYTE)&f));
    EXPECT_FALSE(AddFormW(m_hPrinter, 1, (LPBYTE)&f));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
    BYTE ab[256];
    DWORD cb = 0;
    ASSERT_TRUE(
        GetFormW(m_hPrinter, (LPWSTR)u"my form", 1, ab, sizeof ab, &cb)); // names ignore case
    EXPECT_FALSE(GetFormW(m_hPrinter, (LPWSTR)u"my form", 1, ab, 8, &cb));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    f.Size.cx = 120000;
    f.ImageableArea.right = 120000;
    ASSERT_TRUE(SetFormW(m_hPrinter, (LPWSTR)u"My Form", 1, (LPBYTE)&f));
    ASSERT_TRUE(GetFormW(m_hPrinter, (LPWSTR)u"My Form", 1, ab, sizeof ab, &cb));
    EXPECT_EQ(((const FORM_INFO_1W *)ab)->Size.cx, 120000);
    // Built-in forms stay; unknown names and empty sizes are refused.
    EXPECT_FALSE(DeleteFormW(m_hPrinter, (LPWSTR)u"A4"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    // The record itself is valid, having just been accepted for My Form, so the refusal comes from
    // the built-in name.
    EXPECT_FALSE(SetFormW(m_hPrinter, (LPWSTR)u"A4", 1, (LPBYTE)&f));
    EXPECT_FALSE(DeleteFormW(m_hPrinter, (LPWSTR)u"Nobody"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_FORM_NAME);
    FORM_INFO_1W empty = {FORM_USER, (LPWSTR)u"Empty", {0, 0}, {0, 0, 0, 0}};
    EXPECT_FALSE(AddFormW(m_hPrinter, 1, (LPBYTE)&empty));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_FORM_SIZE);
    ASSERT_TRUE(DeleteFormW(m_hPrinter, (LPWSTR)u"My Form"));
    EXPECT_FALSE(GetFormW(m_hPrinter, (LPWSTR)u"My Form", 1, ab, sizeof ab, &cb));

    // Changes need administer rights.
    HANDLE hUse = NULL;
    ASSERT_TRUE(OpenPrinterA((LPSTR)TEST_PRINTER, &hUse, NULL));
    // My Form was deleted above, so its name is free and only the missing right can cause the
    // refusal.
    EXPECT_FALSE(AddFormW(hUse, 1, (LPBYTE)&f));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    ClosePrinter(hUse);
    zvplat::InjectFailure("AddFormW", ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_FALSE(AddFormW(m_hPrinter, 1, (LPBYTE)&f));
}

TEST_F(SettingsTest, ZoomRatioNeverDividesByZero)
{
    FORMBASE *pfb = (FORMBASE *)ZVMemAlloc(FORMBASE_SIZE(2));
    ASSERT_NE(pfb, nullptr);
    pfb->cEntries = 2;
    pfb->aEntry[0].wFormId = 8;
    pfb->aEntry[0].lWidth = 2970;
    pfb->aEntry[0].lLength = 4200;
    pfb->aEntry[1].wFormId = 9; // a page of no size
    // Starting from zero shows that the 100 percent below was written by the call.
    WORD aw[2] = {0, 0};
    ASSERT_TRUE(ZVGetZoomRatio(pfb, 8, 9, aw));
    EXPECT_EQ(aw[0], 100);
    EXPECT_EQ(aw[1], 100);
    pfb->aEntry[1].lWidth = 2100;
    pfb->aEntry[1].lLength = 2970;
    ASSERT_TRUE(ZVGetZoomRatio(pfb, 8, 9, aw));
    // The ratio is the first form over the second in percent: 2970 / 2100 and 4200 / 2970 both
    // give about 141.4, so 141. The second form is therefore the divisor.
    EXPECT_EQ(aw[0], 141);
    // Form 3 is not in the base, which is a failure and not a ratio of 100.
    EXPECT_FALSE(ZVGetZoomRatio(pfb, 8, 3, aw));
    ZVMemFree(pfb);
}
