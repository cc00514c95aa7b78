// Device capability queries of the built module against each model's
// resource data, in the build of this test program (zvprops4 or zvprops7).
#include <algorithm>
#include <cstring>
#include <vector>

#include "devcaps.h"
#include "settings.h"
#include "userif_fixture.h"

namespace {

typedef DWORD (*PFN_DeviceCaps)(HANDLE, LPWSTR, WORD, PVOID, DEVMODEW *);

#if defined(ZV_PROPS7)
const bool kProps7 = true;
#else
const bool kProps7 = false;
#endif

class DevCapsTest : public UiTest
{
  protected:
    DWORD Caps(WORD wIndex, PVOID pOut = NULL, DEVMODEW *pdm = NULL)
    {
        auto pfn = (PFN_DeviceCaps)Entry("DrvDeviceCapabilities");
        return pfn ? pfn(m_hPrinter, NULL, wIndex, pOut, pdm) : (DWORD)-2;
    }
    // The model's default device property record.
    DEVICEPROPERTY DefaultProperty(const char *pszModel)
    {
        DEVICEPROPERTY dp;
        memset(&dp, 0, sizeof dp);
        HANDLE hRes = ZVLoadResDLL(m_hPrinter);
        EXPECT_NE(hRes, nullptr);
        int iModel = ZVGetPrinterID(hRes, pszModel);
        EXPECT_TRUE(ZVGetDefProperty(hRes, &dp, iModel));
        ZVFreeResDLL(hRes);
        return dp;
    }
    // Closes and removes the printer so that the next model can be installed.
    void Reinstall() { EXPECT_TRUE(RemoveModel()); }
    std::vector<WORD> Bins()
    {
        DWORD c = Caps(DC_BINS);
        std::vector<WORD> v(c + 4, 0xEEEE);
        EXPECT_EQ(Caps(DC_BINS, v.data()), c);
        for (size_t i = c; i < v.size(); i++)
            EXPECT_EQ(v[i], 0xEEEE) << "written past the count";
        v.resize(c);
        return v;
    }
};

struct ModelCase
{
    const char *pszModel;
    DWORD dwCopies, dwDuplex, dwColor;
    LONG alMin[2], alMax[2]; // 0.1 mm, truncated
    std::vector<WORD> bins;
};

const ModelCase kModels[] = {
    {"ZV Desk 1200", 999, 0, 0, {900, 1479}, {2159, 3559}, {257, 263}},
    {"ZV Desk 1200J", 99, 0, 0, {900, 1399}, {2569, 3639}, {257, 261}},
    {"ZV Office 5500C", 999, 1, 1, {900, 1479}, {2970, 4320}, {257, 258, 261, 263, 259}},
    {"ZV Office 6600C", 999, 1, 1, {900, 1479}, {2970, 4199}, {257, 258, 261, 263, 259}},
};

} // namespace

TEST_F(DevCapsTest, EachModelAnswersFromItsResourceData)
{
    for (const ModelCase &c : kModels) {
        SCOPED_TRACE(c.pszModel);
        ASSERT_TRUE(InstallModel(c.pszModel));
        EXPECT_EQ(Caps(DC_COPIES), c.dwCopies);
        EXPECT_EQ(Caps(DC_DUPLEX), c.dwDuplex);
        EXPECT_EQ(Caps(DC_SIZE), (DWORD)sizeof(DEVMODEW));
        EXPECT_EQ(Caps(DC_EXTRA), (DWORD)ZV_DRIVEREXTRA_SIZE);
        EXPECT_EQ(Caps(DC_DRIVER), (DWORD)ZV_DRIVER_VERSION);
        EXPECT_NE(Caps(DC_FIELDS) & DM_PAPERSIZE, 0u);
        EXPECT_EQ(Caps(DC_ORIENTATION), 90u);
        EXPECT_EQ(Caps(DC_TRUETYPE), 0u);
        EXPECT_EQ(Caps(DC_ENUMRESOLUTIONS), (DWORD)-1);
        WCHAR szDep[2] = {u'x', u'x'};
        EXPECT_EQ(Caps(DC_FILEDEPENDENCIES, szDep), 0u);
        EXPECT_EQ(szDep[0], 0);

        // The limits packed in the result and in the two output values.
        LONG al[2] = {0, 0};
        DWORD dwMin = Caps(DC_MINEXTENT, al);
        EXPECT_EQ(al[0], c.alMin[0]);
        EXPECT_EQ(al[1], c.alMin[1]);
        EXPECT_EQ(dwMin, (DWORD)(c.alMin[1] << 16 | c.alMin[0]));
        DWORD dwMax = Caps(DC_MAXEXTENT, al);
        EXPECT_EQ(al[0], c.alMax[0]);
        EXPECT_EQ(al[1], c.alMax[1]);
        EXPECT_EQ(dwMax, (DWORD)(c.alMax[1] << 16 | c.alMax[0]));
        EXPECT_EQ(Caps(DC_MAXEXTENT), dwMax);

        EXPECT_EQ(Bins(), c.bins);
        DWORD cBins = Caps(DC_BINNAMES);
        ASSERT_EQ(cBins, (DWORD)c.bins.size());
        std::vector<WCHAR> names(cBins * DC_BINNAME_CCH, 0xEEEE);
        EXPECT_EQ(Caps(DC_BINNAMES, names.data()), cBins);
        // Every slot is written whole (the model's bin names may be empty).
        for (DWORD i = 0; i < cBins; i++)
            EXPECT_EQ(names[i * DC_BINNAME_CCH + DC_BINNAME_CCH - 1], 0) << "bin " << i;

        // The paper lists agree in count and order.
        DWORD cPapers = Caps(DC_PAPERS);
        ASSERT_GT(cPapers, 0u);
        ASSERT_NE(cPapers, (DWORD)-1);
        std::vector<WORD> ids(cPapers);
        std::vector<LONG> sizes(2 * cPapers);
        std::vector<WCHAR> paperNames(cPapers * DC_PAPERNAME_CCH);
        EXPECT_EQ(Caps(DC_PAPERS, ids.data()), cPapers);
        EXPECT_EQ(Caps(DC_PAPERSIZE, sizes.data()), cPapers);
        EXPECT_EQ(Caps(DC_PAPERNAMES, paperNames.data()), cPapers);
        EXPECT_EQ(ids.back(), ZV_PAPER_USER); // the user-defined size comes last
        for (DWORD i = 0; i + 1 < cPapers; i++) {
            EXPECT_GT(sizes[2 * i], 0) << i;
            EXPECT_NE(paperNames[i * DC_PAPERNAME_CCH], 0) << i;
        }

        // The 2000 build's further answers; the NT 4.0 build answers none.
        DWORD dwColor = Caps(DC_COLORDEVICE);
        LONG alNup[3] = {0, 0, 0};
        DWORD dwNup = Caps(DC_NUP, alNup);
        if (kProps7) {
            EXPECT_EQ(dwColor, c.dwColor);
            EXPECT_EQ(dwNup, 3u);
            EXPECT_EQ(alNup[0], 1);
            EXPECT_EQ(alNup[1], 2);
            EXPECT_EQ(alNup[2], 4);
            EXPECT_EQ(Caps(DC_PRINTRATEUNIT), 1u);
            EXPECT_EQ(Caps(DC_PRINTERMEM), (DWORD)DefaultProperty(c.pszModel).lMemory);
            EXPECT_EQ(Caps(DC_STAPLE), 0u);
        } else {
            EXPECT_EQ(dwColor, (DWORD)-1);
            EXPECT_EQ(dwNup, (DWORD)-1);
            EXPECT_EQ(alNup[0], 0);
            EXPECT_EQ(Caps(DC_PRINTERMEM), (DWORD)-1);
        }
        for (WORD w : {0, 19, 25, 29, 34, 100})
            EXPECT_EQ(Caps(w), (DWORD)-1) << w;
        Reinstall();
    }
}

// A user paper of the tag data is listed with its form id before the
// user-defined size.
TEST_F(DevCapsTest, UserPapersAreListed)
{
    ASSERT_TRUE(InstallModel());
    DWORD cBefore = Caps(DC_PAPERS);
    AddUserPaper("Card", 1000, 1500, 1);
    DWORD c = Caps(DC_PAPERS);
    ASSERT_EQ(c, cBefore + 1);
    std::vector<WORD> ids(c);
    std::vector<LONG> sizes(2 * c);
    Caps(DC_PAPERS, ids.data());
    Caps(DC_PAPERSIZE, sizes.data());
    EXPECT_GE(ids[c - 2], ZV_PAPER_FIRST_USER);
    EXPECT_EQ(sizes[2 * (c - 2)], 1000);
    EXPECT_EQ(sizes[2 * (c - 2) + 1], 1500);
}

// The bin count walks the installed option units as the listing does: a
// stored record whose total of option bins disagrees with its units never
// makes the listing longer than the count, and a unit without a group of
// the model adds nothing.
TEST_F(DevCapsTest, BinCountMatchesTheListing)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    DEVICEPROPERTY dp = DefaultProperty(UI_OFFICE);
    struct Case
    {
        std::vector<WORD> units;
        WORD wTotal;
        std::vector<WORD> bins;
    } cases[] = {
        {{516, 517}, 0, {257, 258, 261, 263, 259, 260, 262}},
        {{517, 518}, 1, {257, 258, 261, 263, 260, 262, 264}},
        {{999, 516}, 6, {257, 258, 261, 263, 259}},
        {{}, 5, {257, 258, 261, 263}},
    };
    for (const Case &c : cases) {
        dp.wOptCount = (WORD)c.units.size();
        std::copy(c.units.begin(), c.units.end(), dp.awOptIds);
        dp.wOptSrcCount = c.wTotal;
        PutPrinterData(ZV_DEVPROP_VALUE, &dp, sizeof dp);
        EXPECT_EQ(Bins(), c.bins);
    }
}

// Duplex needs the model's capability; the unit alone is not enough.
TEST_F(DevCapsTest, DuplexNeedsTheModelCapability)
{
    struct Case
    {
        const char *pszModel;
        DWORD dwUnit, dwAnswer;
    } cases[] = {
        {UI_DESK, DPU_DUPLEX, 0},
        {UI_DESK, 0, 0},
        {UI_OFFICE, DPU_DUPLEX, 1},
        {UI_OFFICE, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszModel);
        ASSERT_TRUE(InstallModel(c.pszModel));
        DEVICEPROPERTY dp = DefaultProperty(c.pszModel);
        dp.dwUnitFlags = c.dwUnit;
        PutPrinterData(ZV_DEVPROP_VALUE, &dp, sizeof dp);
        EXPECT_EQ(Caps(DC_DUPLEX), c.dwAnswer);
        Reinstall();
    }
}

TEST_F(DevCapsTest, APrinterThatCannotBeReadAnswersMinusOne)
{
    ASSERT_TRUE(InstallModel());
    auto pfn = (PFN_DeviceCaps)Entry("DrvDeviceCapabilities");
    ASSERT_NE(pfn, nullptr);
    EXPECT_EQ(pfn(NULL, NULL, DC_COPIES, NULL, NULL), (DWORD)-1);
}
