// The data interface of the built module: the caller's block, the result
// codes, and every built data id in its Range, Get and Set forms.
#include <cstring>
#include <vector>

#include "ddif.h"
#include "modulekey.h"
#include "settings.h"
#include "tag_library.h"
#include "userif.h"
#include "ddif_fixture.h"
#include "win/loader.h"

// Calls the exported data interface against installed printers and checks the result codes, the
// values returned and what ends up in the caller's block. The usual path is Install, then Range
// for what is offered, Set to choose, Get to read back, and Devmode to see how the choice is
// stored. Refusals go through ExpectRefused, which compares the block before and after. Some
// answers depend on the printer's own property record, which tests replace with PutPrinterData. A
// test that needs a second model removes the first with Reinstall before it installs the next.
TEST_F(DDTest, DriverInfoIsBoundedToItsField)
{
    ASSERT_TRUE(Install());
    auto pfn = (PFN_DDInfo)Entry("ZVDD_GetDrivInfo");
    ASSERT_NE(pfn, nullptr);
    // Eight bytes longer than the record, so that the 0xEE fill behind it shows a write past
    // DD_DRIVINFO_SIZE.
    BYTE ab[DD_DRIVINFO_SIZE + 8];
    memset(ab, 0xEE, sizeof ab);
    EXPECT_EQ(pfn(m_block.data(), ab), DD_DRIVINFO_SIZE);
    // The record opens with a little-endian word that must read 32; the text starts right behind
    // it, at byte 2.
    EXPECT_EQ(ab[0] | ab[1] << 8, 32);
    EXPECT_STREQ((char *)ab + 2, "ZV data interface");
    EXPECT_EQ(ab[DD_DRIVINFO_SIZE], 0xEE);
    // Without an output buffer the call just reports the size, and without a block it answers 0.
    EXPECT_EQ(pfn(m_block.data(), NULL), DD_DRIVINFO_SIZE);
    EXPECT_EQ(pfn(NULL, ab), 0);
    // A string that fills its field without a terminator is cut, not run on.
    memset(&m_block[DDB_DRIVINFO], 'x', DDB_DRIVINFO_CCH);
    memset(ab, 0xEE, sizeof ab);
    EXPECT_EQ(pfn(m_block.data(), ab), DD_DRIVINFO_SIZE);
    // 31 characters remain of the unterminated text, so the terminator was placed inside the
    // record, and the guard byte after it must still be 0xEE.
    EXPECT_EQ(strlen((char *)ab + 2), 31u);
    EXPECT_EQ(ab[DD_DRIVINFO_SIZE], 0xEE);
    typedef LONG (*PFN_DDOrgDevMode)(PVOID);
    EXPECT_EQ(((PFN_DDOrgDevMode)Entry("ZVDD_GetOrgDevMode"))(NULL), 1);
}

TEST_F(DDTest, CommandLevels)
{
    ASSERT_TRUE(Install());
    auto pfn = (PFN_DDLevel)Entry("ZVDD_GetCmdLevel");
    ASSERT_NE(pfn, nullptr);
    const LONG level2[] = {10, 20, 30, 120, 130, 140, 150, 202, 250, 260, 270};
    const LONG level3[] = {40, 60, 90, 160, 170, 180, 190, 220, 230, 240, 280, 290, 300, 310};
    for (LONG l : level2)
        EXPECT_EQ(pfn(m_block.data(), l), 2) << l;
    for (LONG l : level3)
        EXPECT_EQ(pfn(m_block.data(), l), 3) << l;
    // The ids are not a plain run of tens: 50 and 200 are unknown although 40, 60 and 202 are
    // known. A new id therefore has to be entered with its level, as it cannot be judged by its
    // range.
    for (LONG l : {0, 11, 50, 200, 201, 320, -10})
        EXPECT_EQ(pfn(m_block.data(), l), -1) << l;
}

// Bad blocks and arguments are refused before anything is opened, and the
// block is left as it was.
TEST_F(DDTest, BadBlocksAreRefused)
{
    ASSERT_TRUE(Install());
    WORD w = 0;
    EXPECT_EQ(Call("ZVDD_GetRange", DDID_COPIES, &w, NULL), DD_INVALID);
    EXPECT_EQ(Call("ZVDD_GetData", DDID_COPIES, &w, NULL), DD_INVALID);
    EXPECT_EQ(Call("ZVDD_SetData", DDID_COPIES, (PVOID)2, NULL), DD_INVALID);
    EXPECT_EQ(Range(DDID_COPIES, NULL), DD_INVALID);
    EXPECT_EQ(Get(DDID_COPIES, NULL), DD_INVALID);
    // For this id pv points to a record, so null is a missing argument. For DDID_COPIES, pv of a
    // Set is the value itself.
    EXPECT_EQ(Set(DDID_PAPERSIZE, NULL), DD_INVALID);
    EXPECT_EQ(Set(9999, &w), DD_UNKNOWN);
    EXPECT_EQ(Get(9999, &w), DD_UNKNOWN);
    // Orientation is known to Get and Set but has no Range form, so the same id is answered as
    // unknown here.
    EXPECT_EQ(Range(DDID_ORIENTATION, &w), DD_UNKNOWN);

    // Each row breaks one rule of the block: the public part starts behind the fixed fields,
    // neither part covers the other or the printer name, and the name ends inside its field. In
    // the third row the private part starts 100 bytes into the public part, which is 220 bytes
    // long.
    struct Case
    {
        const char *pszWhat;
        WORD offPublic, offExtra;
        bool bUnterminated;
    } cases[] = {
        {"public part over the block's fields", 100, OFF_EXTRA, false},
        {"private part over the printer name", OFF_PUBLIC, DDB_PRINTER, false},
        {"parts overlapping", OFF_PUBLIC, OFF_PUBLIC + 100, false},
        {"name without a terminator", OFF_PUBLIC, OFF_EXTRA, true},
    };
    std::vector<BYTE> good = m_block;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Starting again from the good block keeps the damage of one row from being the reason the
        // next is refused.
        m_block = good;
        memcpy(&m_block[DDB_DEVMODE_OFF], &c.offPublic, 2);
        memcpy(&m_block[DDB_EXTRA_OFF], &c.offExtra, 2);
        if (c.bUnterminated)
            memset(&m_block[DDB_PRINTER], 'p', DDB_PRINTER_CCH);
        WORD wOut = 0xEEEE;
        EXPECT_EQ(Get(DDID_COPIES, &wOut), DD_INVALID);
        EXPECT_EQ(wOut, 0xEEEE);
        ExpectRefused(DDID_COPIES, (PVOID)5, DD_INVALID);
    }
    // A printer that cannot be opened.
    m_block = good;
    // The block is well formed this time, so the answer changes from DD_INVALID to DD_FAILURE: the
    // arguments passed, but the printer could not be opened.
    strcpy((char *)&m_block[DDB_PRINTER], "No Such Printer");
    EXPECT_EQ(Range(DDID_COPIES, &w), DD_FAILURE);
    ExpectRefused(DDID_COPIES, (PVOID)5, DD_FAILURE);
}

// The single-value ids against each model: the range, a Set read back by Get,
// and values outside the range refused with the block unchanged.
TEST_F(DDTest, SimpleIdsPerModel)
{
    // One row per model. Where stapling, media types or paper kinds are not offered the answer is
    // DD_UNSUPPORTED, whereas a model without overlays still answers DD_OK and gives 0 as the
    // range.
    struct Model
    {
        const char *pszModel;
        WORD wMaxCopies;
        LONG lMediaRange;            // 0 or -3
        LONG lStapleRange, lKindSet; // stapling and paper kinds offered: 0, else -3
        WORD wOverlayRange, wTTSubstRange;
    } models[] = {
        {"ZV Desk 1200", 999, DD_UNSUPPORTED, DD_UNSUPPORTED, DD_UNSUPPORTED, 0, 1},
        {"ZV Desk 1200J", 99, DD_UNSUPPORTED, DD_UNSUPPORTED, DD_UNSUPPORTED, 0, 1},
        {"ZV Office 5500C", 999, DD_OK, DD_OK, DD_OK, 5, 1},
        {"ZV Office 6600C", 999, DD_UNSUPPORTED, DD_UNSUPPORTED, DD_UNSUPPORTED, 0, 1},
    };
    for (const Model &m : models) {
        SCOPED_TRACE(m.pszModel);
        ASSERT_TRUE(Install(m.pszModel));
        WORD w = 0;
        EXPECT_EQ(Range(DDID_COPIES, &w), DD_OK);
        EXPECT_EQ(w, m.wMaxCopies);
        WORD aw[8] = {0};
        DDLIST l = {0, 0, aw};
        EXPECT_EQ(Range(DDID_MEDIA, &l), m.lMediaRange);
        EXPECT_EQ(Range(DDID_OVERLAY, &w), DD_OK);
        EXPECT_EQ(w, m.wOverlayRange);
        EXPECT_EQ(Range(DDID_TTSUBST, &w), DD_OK);
        EXPECT_EQ(w, m.wTTSubstRange);
        EXPECT_EQ(Range(DDID_FORMMEMORY, &w), DD_UNSUPPORTED);
        EXPECT_EQ(Range(DDID_STAPLE, &w), m.lStapleRange);
        EXPECT_EQ(Range(DDID_SHIFT, &w), DD_UNSUPPORTED);

        // Resolutions: the base resolution shifted by each entry.
        DDLIST res = {0, 0, aw};
        // With a base of 600, a shift of 0 gives 600 and a shift of 1 gives 300.
        EXPECT_EQ(Range(DDID_RESOLUTION, &res), DD_OK);
        ASSERT_EQ(res.cValues, 2);
        EXPECT_EQ(aw[0], 600);
        EXPECT_EQ(aw[1], 300);
        // A null array asks for the count alone, so a caller can size its array before asking for
        // the values.
        DDLIST count = {0, 0, NULL};
        EXPECT_EQ(Range(DDID_RESOLUTION, &count), DD_OK);
        EXPECT_EQ(count.cValues, 2);

        // The rows run in order on one block, and wRead is what Get must answer straight after the
        // Set. Resolution 600 comes after 300 on purpose: the check of sResCopyX behind the loop
        // needs it as the last one set.
        struct Round
        {
            LONG lId;
            ULONG_PTR uValue;
            WORD wRead;
        } rounds[] = {
            {DDID_COPIES, 7, 7},         {DDID_ORIENTATION, 2, 2}, {DDID_ORIENTATION, 1, 1},
            {DDID_SOURCE, 257, 257},     {DDID_TTSUBST, 1, 1},     {DDID_TTSUBST, 0, 0},
            {DDID_UPSIDEDOWN, 1, 1},     {DDID_UPSIDEDOWN, 0, 0},  {DDID_RESOLUTION, 300, 300},
            {DDID_RESOLUTION, 600, 600}, {DDID_SHIFT, 1, 1},       {DDID_COLLATE, 0, 0},
        };
        for (const Round &r : rounds) {
            EXPECT_EQ(SetValue(r.lId, r.uValue), DD_OK) << r.lId << "=" << r.uValue;
            EXPECT_EQ(GetWord(r.lId), r.wRead) << r.lId;
        }
        EXPECT_EQ(Devmode().ex.sResCopyX, 600);

        // Most of these values sit just beyond the accepted ones: orientation 0 and 3 around 1 and
        // 2, and resolutions 1200 and 150 one doubling above 600 and one halving below 300.
        struct Bad
        {
            LONG lId;
            ULONG_PTR uValue;
            LONG lResult;
        } bad[] = {
            {DDID_ORIENTATION, 0, DD_INVALID},  {DDID_ORIENTATION, 3, DD_INVALID},
            {DDID_SOURCE, 999, DD_INVALID},     {DDID_TTSUBST, 2, DD_INVALID},
            {DDID_UPSIDEDOWN, 2, DD_INVALID},   {DDID_RESOLUTION, 1200, DD_INVALID},
            {DDID_RESOLUTION, 150, DD_INVALID}, {DDID_SHIFT, 5, DD_INVALID},
        };
        for (const Bad &b : bad)
            ExpectRefused(b.lId, (PVOID)b.uValue, b.lResult);
        // Paper kinds: kind number 2 (kind 1) where the model offers them.
        if (m.lKindSet == DD_OK) {
            EXPECT_EQ(SetValue(DDID_PAPERKIND, 2), DD_OK);
            EXPECT_EQ(GetWord(DDID_PAPERKIND), 2);
            ExpectRefused(DDID_PAPERKIND, (PVOID)11, DD_INVALID);
        } else {
            // The same value 2 is now refused as unsupported and not as invalid, because the model
            // lacks the whole option.
            ExpectRefused(DDID_PAPERKIND, (PVOID)2, DD_UNSUPPORTED);
        }
        // The next pass installs another model, so this one has to go first.
        Reinstall();
    }
}

TEST_F(DDTest, CopiesNeedTheirFieldAndTakeAnyValue)
{
    ASSERT_TRUE(Install());
    // 5000 is above the 999 that Range gives as the largest count in SimpleIdsPerModel, yet Set
    // takes it. For copies, Range informs the caller and does not limit Set.
    EXPECT_EQ(SetValue(DDID_COPIES, 5000), DD_OK);
    EXPECT_EQ(GetWord(DDID_COPIES), 5000);
    DRIVERDEVMODE dm = Devmode();
    // A value whose dmFields bit is off counts as absent. Copies are then refused by Get and Set
    // alike, and orientation by Get, with the output word left at its fill.
    dm.dm.dmFields &= ~(DWORD)(DM_COPIES | DM_ORIENTATION);
    dm.dm.dmOrientation = 0;
    PutDevmode(dm);
    LONG l;
    EXPECT_EQ(GetWord(DDID_COPIES, &l), 0xEEEE);
    EXPECT_EQ(l, DD_INVALID);
    ExpectRefused(DDID_COPIES, (PVOID)3, DD_INVALID);
    EXPECT_EQ(GetWord(DDID_ORIENTATION, &l), 0xEEEE);
    EXPECT_EQ(l, DD_INVALID);
    // With the bit back on but the value still 0, the answer turns from DD_INVALID into DD_OK,
    // which keeps the two conditions apart.
    dm.dm.dmFields |= DM_ORIENTATION;
    PutDevmode(dm);
    EXPECT_EQ(GetWord(DDID_ORIENTATION, &l), 0xEEEE); // dmOrientation 0: nothing written
    EXPECT_EQ(l, DD_OK);
}

TEST_F(DDTest, MediaAndSourcesOfTheOfficeModel)
{
    ASSERT_TRUE(Install(UI_OFFICE));
    WORD aw[8] = {0};
    DDLIST l = {0, 0, aw};
    ASSERT_EQ(Range(DDID_MEDIA, &l), DD_OK);
    ASSERT_EQ(l.cValues, 5);
    // These are interface numbers; the device mode stores a paper type instead. In this list the
    // position matches the type: 1001 stands at index 3 and is stored as 3 below, and 1 stands at
    // index 0 and is stored as 0.
    EXPECT_EQ(std::vector<WORD>(aw, aw + 5), (std::vector<WORD>{1, 1000, 1002, 1001, 2}));
    // The printer's kinds 0..9 as kind numbers, in table order.
    WORD awKinds[12] = {0};
    DDLIST k = {0, 0, awKinds};
    ASSERT_EQ(Range(DDID_PAPERKIND, &k), DD_OK);
    // The order is not rising, since 3 and 5 come last, so a caller has to search the list and
    // cannot use a number as an index.
    EXPECT_EQ(std::vector<WORD>(awKinds, awKinds + k.cValues),
              (std::vector<WORD>{1, 2, 4, 6, 7, 8, 9, 10, 3, 5}));

    DRIVERDEVMODE dm = Devmode();
    // Duplex is switched on by hand, in the layout bit and in dmDuplex, so that choosing a paper
    // type has something to switch off.
    dm.ex.wLayout |= LAYOUT_DUPLEX;
    dm.dm.dmDuplex = 2;
    PutDevmode(dm);
    EXPECT_EQ(SetValue(DDID_MEDIA, 1001), DD_OK);
    EXPECT_EQ(Devmode().ex.sPaperType, 3);
    EXPECT_EQ(GetWord(DDID_MEDIA), 1001);
    EXPECT_EQ(Devmode().ex.wLayout & LAYOUT_DUPLEX, 0); // a paper type switches duplex off
    EXPECT_EQ(Devmode().dm.dmDuplex, 1);
    ExpectRefused(DDID_MEDIA, (PVOID)1003, DD_INVALID); // no such type in this model's table
    EXPECT_EQ(SetValue(DDID_MEDIA, 1), DD_OK);          // back to plain paper, type 0
    EXPECT_EQ(Devmode().ex.sPaperType, 0);

    DDLIST s = {0, 0, aw};
    ASSERT_EQ(Range(DDID_SOURCE, &s), DD_OK);
    EXPECT_EQ(std::vector<WORD>(aw, aw + s.cValues), (std::vector<WORD>{257, 258, 261, 263, 259}));
    EXPECT_EQ(SetValue(DDID_SOURCE, 259), DD_OK);       // the installed option's bin
    ExpectRefused(DDID_SOURCE, (PVOID)260, DD_INVALID); // its unit is not installed

    // A long user paper feeds from source 261 only.
    dm = Devmode();
    dm.dm.dmPaperSize = ZV_PAPER_USER;
    dm.ex.sUserUnit = 1;
    // 4217 is within the largest length of 4320 that the paper range reports, so the size itself
    // is acceptable and the choice of source is what gets refused.
    dm.ex.wUserLength = 4217;
    PutDevmode(dm);
    ExpectRefused(DDID_SOURCE, (PVOID)257, DD_INVALID);
    EXPECT_EQ(SetValue(DDID_SOURCE, 261), DD_OK);

    // Collation in the printer needs the memory or a hard disk.
    DEVICEPROPERTY dp;
    HANDLE hRes = ZVLoadResDLL(m_hPrinter);
    // Starting from the model's default record leaves the fields changed below as the ones that
    // differ.
    ASSERT_TRUE(ZVGetDefProperty(hRes, &dp, ZVGetPrinterID(hRes, UI_OFFICE)));
    ZVFreeResDLL(hRes);
    // With this memory and no hard disk, collating is refused. The second record keeps the memory
    // and adds the disk bit, and the same call succeeds, so either condition is enough.
    dp.lMemory = 32768;
    dp.dwUnitFlags &= ~(DWORD)DPU_HARDDISK;
    PutPrinterData(ZV_DEVPROP_VALUE, &dp, sizeof dp);
    ExpectRefused(DDID_COLLATE, (PVOID)1, DD_INVALID);
    dp.dwUnitFlags |= DPU_HARDDISK;
    PutPrinterData(ZV_DEVPROP_VALUE, &dp, sizeof dp);
    EXPECT_EQ(SetValue(DDID_COLLATE, 1), DD_OK);
    EXPECT_EQ(GetWord(DDID_COLLATE), 1);
}

TEST_F(DDTest, PrintModeAndPosition)
{
    ASSERT_TRUE(Install(UI_OFFICE));
    WORD aw[2] = {0, 0};
    DDPRINTMODERANGE r = {0, 0, 0, aw};
    ASSERT_EQ(Range(DDID_PRINTMODE, &r), DD_OK);
    EXPECT_EQ(r.wKind, 3);
    EXPECT_EQ(r.cValues, 2);
    EXPECT_EQ(aw[0], 8);
    EXPECT_EQ(aw[1], 9);
    // 9 is the second number in the range list and is stored as 1, its position counted from 0.
    // Get turns it back into 9.
    DDPRINTMODE m = {3, 9};
    EXPECT_EQ(Set(DDID_PRINTMODE, &m), DD_OK);
    EXPECT_EQ(Devmode().ex.sPrintMode, 1);
    DDPRINTMODE g = {0, 0};
    EXPECT_EQ(Get(DDID_PRINTMODE, &g), DD_OK);
    EXPECT_EQ(g.wMode, 9);
    m.wMode = 7;
    ExpectRefused(DDID_PRINTMODE, &m, DD_INVALID);

    DDPOSRANGE pr;
    ASSERT_EQ(Range(DDID_POSITION, &pr), DD_OK);
    // The limits are declared as words, so -100 arrives as a large unsigned number unless it is
    // cast to SHORT.
    EXPECT_EQ((SHORT)pr.wMaxX, 100);
    EXPECT_EQ((SHORT)pr.wMinY, -100);
    // -100 is the lower limit itself and must be accepted; 101, tried below, is one past the upper
    // limit.
    DDPOS p = {-100, 42};
    EXPECT_EQ(Set(DDID_POSITION, &p), DD_OK);
    DDPOS q = {0, 0};
    EXPECT_EQ(Get(DDID_POSITION, &q), DD_OK);
    EXPECT_EQ(q.sX, -100);
    EXPECT_EQ(q.sY, 42);
    p.sX = 101;
    ExpectRefused(DDID_POSITION, &p, DD_INVALID);
}

TEST_F(DDTest, PaperSizeBothForms)
{
    ASSERT_TRUE(Install(UI_OFFICE));
    WORD aw[32];
    DDPAPERRANGE r;
    memset(&r, 0, sizeof r);
    r.pwNumbers = aw;
    ASSERT_EQ(Range(DDID_PAPERSIZE, &r), DD_OK);
    EXPECT_EQ(r.wMinWidth, 900);
    EXPECT_EQ(r.wMaxWidth, 2970);
    EXPECT_EQ(r.wMaxLength, 4320);
    ASSERT_EQ(r.cPapers, 16);
    EXPECT_EQ(aw[0], 1);    // A4
    EXPECT_EQ(aw[1], 2);    // Letter
    EXPECT_EQ(aw[15], 256); // the user-defined size

    DDPAPERRANGEEX rx;
    memset(&rx, 0, sizeof rx);
    // The caller has to fill in the header of the extended records. {1, 32} is accepted for the
    // range, {1, 20} for Set and {1, 36} for Get, while {1, 28} and {1, 24} are refused before the
    // rest of the record is used.
    rx.h = {1, 32};
    DWORD adw[32];
    rx.pdwNumbers = adw;
    ASSERT_EQ(Range(DDID_PAPERSIZE_EX, &rx), DD_OK);
    EXPECT_EQ(rx.dwMaxLength, 4320u);
    EXPECT_EQ(adw[4], 5u); // A3
    rx.h = {1, 28};
    EXPECT_EQ(Range(DDID_PAPERSIZE_EX, &rx), DD_INVALID);

    // Interface numbers are not the Windows ones: A3 is 5 here and is stored as dmPaperSize 8.
    // Width and length are passed as 0, and Get still answers 2970 by 4200, taken from the paper
    // itself.
    DDPAPERSET s = {0, 0, 5}; // A3
    EXPECT_EQ(Set(DDID_PAPERSIZE, &s), DD_OK);
    EXPECT_EQ(Devmode().dm.dmPaperSize, 8);
    DDPAPER g;
    EXPECT_EQ(Get(DDID_PAPERSIZE, &g), DD_OK);
    EXPECT_EQ(g.wNumber, 5);
    EXPECT_EQ(g.wWidth, 2970);
    EXPECT_EQ(g.wLength, 4200);
    // Sizes are in tenths of a millimetre. Two margins of 100 dots make 200 x 254 / 600 = 84.67 of
    // them, and 2970 - 84.67 = 2885.33 is cut to 2885.
    EXPECT_EQ(g.wPrnWidth, 2970 - 85); // 100 dots on each side at 600 dpi, truncated
    EXPECT_GT(g.wLeft, 0);

    // Number 256 picks the user-defined size, for which the width and length in the record are
    // taken over.
    DDPAPERSETEX sx = {{1, 20}, 1500, 2500, 256};
    EXPECT_EQ(Set(DDID_PAPERSIZE_EX, &sx), DD_OK);
    DRIVERDEVMODE dm = Devmode();
    EXPECT_EQ(dm.dm.dmPaperSize, ZV_PAPER_USER);
    EXPECT_EQ(dm.ex.sUserUnit, 1);
    EXPECT_EQ(dm.ex.wUserWidth, 1500);
    // The form name bit must be off, or the device mode would name a form beside a size that does
    // not belong to it.
    EXPECT_EQ(dm.dm.dmFields & DM_FORMNAME, 0u);
    DDPAPEREX gx;
    memset(&gx, 0, sizeof gx);
    gx.h = {1, 36};
    EXPECT_EQ(Get(DDID_PAPERSIZE_EX, &gx), DD_OK);
    EXPECT_EQ(gx.dwWidth, 1500u);
    EXPECT_EQ(gx.dwLength, 2500u);
    EXPECT_EQ(gx.dwNumber, 256u);

    DDPAPERSET unknown = {0, 0, 14}; // A2: not a paper of this model
    ExpectRefused(DDID_PAPERSIZE, &unknown, DD_INVALID);
    // 3000 exceeds the largest width of 2970 while the length of 2000 is in range, so the width is
    // the reason for the refusal.
    DDPAPERSET tooWide = {3000, 2000, 256};
    ExpectRefused(DDID_PAPERSIZE, &tooWide, DD_INVALID);
    DDPAPERSETEX badHeader = {{1, 24}, 0, 0, 5};
    ExpectRefused(DDID_PAPERSIZE_EX, &badHeader, DD_INVALID);
}

TEST_F(DDTest, PagesPerSheet)
{
    ASSERT_TRUE(Install(UI_OFFICE));
    WORD aw[8];
    DDLIST l = {0, 0, aw};
    ASSERT_EQ(Range(DDID_PAGESPERSHEET, &l), DD_OK);
    ASSERT_EQ(l.cValues, 6);
    EXPECT_EQ((SHORT)aw[5], -2);

    // The request holds pages, arrangement and border; the device mode holds a merge kind and its
    // own arrangement number. Kind 1 is two pages on a sheet, kind 3 is four, and the negative
    // arrangements -1 and -2 give kind 2, a booklet. For example {4, 3, 0} is stored as kind 3
    // with arrangement 1 and must read back as 3.
    struct Case
    {
        DDPAGES in;
        SHORT sKind;
        WORD wArrange;
        DDPAGES out;
    } cases[] = {
        {{2, 1, 1}, 1, 4, {2, 1, 1}},   {{2, 2, 0}, 1, 6, {2, 2, 0}},
        {{2, 3, 0}, 1, 5, {2, 3, 0}},   {{4, 1, 0}, 3, 0, {4, 1, 0}},
        {{4, 2, 0}, 3, 2, {4, 2, 0}},   {{4, 3, 0}, 3, 1, {4, 3, 0}},
        {{4, 4, 1}, 3, 3, {4, 4, 1}},   {{2, -1, 0}, 2, 4, {2, -1, 0}},
        {{2, -2, 0}, 2, 4, {2, -2, 0}}, {{0, 1, 0}, 1, 4, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.wPages << "/" << c.in.sArrangement);
        DDPAGES in = c.in;
        ASSERT_EQ(Set(DDID_PAGESPERSHEET, &in), DD_OK);
        DRIVERDEVMODE dm = Devmode();
        EXPECT_EQ(dm.ex.sMergeKind, c.sKind);
        EXPECT_EQ(dm.ex.wMergeArrange, c.wArrange);
        DDPAGES g = {9, 9, 9};
        EXPECT_EQ(Get(DDID_PAGESPERSHEET, &g), DD_OK);
        EXPECT_EQ(g.wPages, c.out.wPages);
        EXPECT_EQ(g.sArrangement, c.out.sArrangement);
        EXPECT_EQ(g.wBorder, c.out.wBorder);
        if (c.sKind == 2 && c.in.wPages == 2) {
            // A booklet prints on both sides without binding margins.
            EXPECT_NE(dm.ex.wLayout & LAYOUT_DUPLEX, 0);
            EXPECT_EQ(dm.ex.sBindMargin1, 0);
            // Both booklet arrangements are stored as kind 2 with arrangement 4, so the binding
            // edge is what tells them apart: 0 for -1 and 2 for -2. Get depends on it to give the
            // right one back.
            EXPECT_EQ(dm.ex.sBindEdge, c.in.sArrangement == -2 ? 2 : 0);
        }
    }
    // Arrangements are checked against the page count: 4 is good for four pages but not for two,
    // and -1 for two pages but not for four. Zero pages switches merging off, yet the arrangement
    // is still checked, so {0, 1, 0} is taken above and {0, 0, 0} is refused here.
    for (DDPAGES bad : {DDPAGES{2, 4, 0}, DDPAGES{4, -1, 0}, DDPAGES{3, 1, 0}, DDPAGES{2, 5, 0},
                        DDPAGES{0, 0, 0}})
        ExpectRefused(DDID_PAGESPERSHEET, &bad, DD_INVALID);
    Reinstall();

    // A booklet needs a model that prints on both sides.
    ASSERT_TRUE(Install(UI_DESK));
    DDLIST d = {0, 0, aw};
    ASSERT_EQ(Range(DDID_PAGESPERSHEET, &d), DD_OK);
    // Four entries against the six of the office model, in keeping with the booklet being refused
    // below.
    EXPECT_EQ(d.cValues, 4);
    DDPAGES booklet = {2, -1, 0};
    ExpectRefused(DDID_PAGESPERSHEET, &booklet, DD_UNSUPPORTED);
}

TEST_F(DDTest, ZoomDuplexHalftone)
{
    ASSERT_TRUE(Install(UI_OFFICE));
    DDZOOM z;
    memset(&z, 0, sizeof z);
    ASSERT_EQ(Range(DDID_ZOOM, &z), DD_OK);
    EXPECT_EQ(z.wMax, 200);
    EXPECT_EQ(z.wMin, 50);
    DDZOOM s = {150, 0, 0, 5, 1, 3}; // 150 % onto A3
    EXPECT_EQ(Set(DDID_ZOOM, &s), DD_OK);
    DDZOOM g;
    memset(&g, 0, sizeof g);
    EXPECT_EQ(Get(DDID_ZOOM, &g), DD_OK);
    EXPECT_EQ(g.wMode, 1);
    EXPECT_EQ(g.wRatio, 150);
    EXPECT_EQ(g.wPaper, 5);
    // 49 and 201 lie just outside the 50 to 200 that Range gave, and 256, the user-defined size,
    // is no target for zooming. The last two rows differ from the accepted record in the pair of
    // fields at its end, which must fit together.
    for (DDZOOM bad :
         {DDZOOM{49, 0, 0, 5, 1, 3}, DDZOOM{201, 0, 0, 5, 1, 3}, DDZOOM{100, 0, 0, 256, 1, 3},
          DDZOOM{100, 0, 0, 5, 3, 2}, DDZOOM{100, 0, 0, 5, 2, 3}})
        ExpectRefused(DDID_ZOOM, &bad, DD_INVALID);
    // A record of zeros switches zooming off: the fit bit is cleared and the stored ratio goes
    // back to 100, not to the 0 passed in.
    DDZOOM off = {0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Set(DDID_ZOOM, &off), DD_OK);
    EXPECT_EQ(Devmode().ex.wLayout & LAYOUT_FIT, 0);
    EXPECT_EQ(Devmode().ex.wZoomX, 100);

    DDDUPLEX dr;
    ASSERT_EQ(Range(DDID_DUPLEX, &dr), DD_OK);
    EXPECT_EQ(dr.wMode, 1);
    EXPECT_EQ(dr.wMargin1, 200);
    // The same request can end in either duplex value: {1, 1} is stored as 3 in portrait and as 2
    // in landscape. Set works dmDuplex out from the second field and the orientation together, so
    // the loop writes the orientation into the block before it calls Set.
    struct Dup
    {
        DDDUPLEX in;
        SHORT sOrientation, sDmDuplex;
    } dups[] = {
        {{1, 1, 10, 20}, DMORIENT_PORTRAIT, 3},
        {{2, 0, 0, 0}, DMORIENT_PORTRAIT, 2},
        {{1, 1, 0, 0}, DMORIENT_LANDSCAPE, 2},
        {{1, 2, 0, 0}, DMORIENT_LANDSCAPE, 3},
    };
    for (const Dup &d : dups) {
        DRIVERDEVMODE dm = Devmode();
        dm.dm.dmOrientation = d.sOrientation;
        dm.ex.sPaperType = 0; // plain paper prints on both sides
        PutDevmode(dm);
        DDDUPLEX in = d.in;
        ASSERT_EQ(Set(DDID_DUPLEX, &in), DD_OK);
        EXPECT_EQ(Devmode().dm.dmDuplex, d.sDmDuplex);
        DDDUPLEX out = {9, 9, 9, 9};
        EXPECT_EQ(Get(DDID_DUPLEX, &out), DD_OK);
        EXPECT_EQ(out.wMode, d.in.wMode);
        EXPECT_EQ(out.wMargin2, d.in.wMargin2);
    }
    // The first two rows have a mode and a second field of 3, beyond the accepted ones. Margin 15
    // lies between 10 and 20, which were both accepted above, and 210 is past the limit of 200
    // that Range reports.
    for (DDDUPLEX bad : {DDDUPLEX{3, 0, 0, 0}, DDDUPLEX{1, 3, 0, 0}, DDDUPLEX{1, 0, 15, 0},
                         DDDUPLEX{1, 0, 0, 210}})
        ExpectRefused(DDID_DUPLEX, &bad, DD_INVALID);
    DDDUPLEX none = {0, 0, 0, 0};
    EXPECT_EQ(Set(DDID_DUPLEX, &none), DD_OK);
    EXPECT_EQ(Devmode().dm.dmDuplex, 1);

    // Halftone modes need a model with more than five graphics controls.
    WORD awRange[15];
    // The fill makes sure that the 0 expected in the last of the 15 words was written by the call.
    memset(awRange, 0xEE, sizeof awRange);
    ASSERT_EQ(Range(DDID_HALFTONE, awRange), DD_OK);
    EXPECT_EQ(awRange[0], 1);
    EXPECT_EQ(awRange[14], 0);
    DDHALFTONE h = {1, 2, 3};
    ExpectRefused(DDID_HALFTONE, &h, DD_UNSUPPORTED);
    // The value check comes before the model check: 5 in the second word gives DD_INVALID, while
    // {1, 2, 3} got as far as DD_UNSUPPORTED. Zeros ask for nothing special and are accepted on
    // this model too.
    DDHALFTONE badValue = {1, 5, 3};
    ExpectRefused(DDID_HALFTONE, &badValue, DD_INVALID);
    DDHALFTONE zero = {0, 0, 0};
    EXPECT_EQ(Set(DDID_HALFTONE, &zero), DD_OK);
    DRIVERDEVMODE dm = Devmode();
    // The answer of Get depends on dmColor in the block: in monochrome it is mode 0, and in colour
    // the same call is unsupported on this model.
    dm.dm.dmColor = DMCOLOR_MONOCHROME;
    PutDevmode(dm);
    DDHALFTONE hg = {9, 9, 9};
    EXPECT_EQ(Get(DDID_HALFTONE, &hg), DD_OK);
    EXPECT_EQ(hg.wMode, 0);
    dm.dm.dmColor = DMCOLOR_COLOR;
    PutDevmode(dm);
    EXPECT_EQ(Get(DDID_HALFTONE, &hg), DD_UNSUPPORTED);
    Reinstall();

    // Duplex on a model without it: -3 in every form.
    ASSERT_TRUE(Install(UI_DESK));
    DDDUPLEX d = {1, 0, 0, 0};
    EXPECT_EQ(Range(DDID_DUPLEX, &d), DD_UNSUPPORTED);
    EXPECT_EQ(Get(DDID_DUPLEX, &d), DD_UNSUPPORTED);
    ExpectRefused(DDID_DUPLEX, &d, DD_UNSUPPORTED);
}

TEST_F(DDTest, LoadOurDllResolvesTheKeyForTheNamedPrinter)
{
    ASSERT_TRUE(Install());
    // The module is found through the printer's name, so an unknown name and a null name both give
    // no module. A handle that is returned belongs to the caller, who frees it.
    HMODULE h = LoadOurDll(UI_PRINTER, MK_FORM3);
    EXPECT_NE(h, nullptr);
    if (h != NULL)
        FreeLibrary(h);
    EXPECT_EQ(LoadOurDll("No Such Printer", MK_FORM3), nullptr);
    EXPECT_EQ(LoadOurDll(NULL, MK_FORM3), nullptr);
}

TEST_F(DDTest, OutputTrayAndTheUsersMailbox)
{
    ASSERT_TRUE(Install(UI_OFFICE));
    WORD aw[16];
    memset(aw, 0, sizeof aw);
    DDTRAYRANGE r = {0, 0, aw};
    ASSERT_EQ(Range(DDID_OUTPUTTRAY, &r), DD_OK);
    EXPECT_EQ(r.wLastMailbox, 5); // the installed mailbox unit's last mailbox
    ASSERT_EQ(r.cTrays, 3);
    EXPECT_EQ(aw[0], 1);
    EXPECT_EQ(aw[1], 2);
    EXPECT_EQ(aw[2], 3); // its mailbox tray

    DDTRAY t = {2, 0};
    EXPECT_EQ(Set(DDID_OUTPUTTRAY, &t), DD_OK);
    EXPECT_EQ(Devmode().ex.sOutputTray, 301);
    DDTRAY bad[] = {{5, 1}, {4, 0}, {6, 0}, {7, 0}, {0, 0}};
    for (DDTRAY &b : bad)
        ExpectRefused(DDID_OUTPUTTRAY, &b, DD_INVALID); // trays not offered

    // Installed mailbox and finisher trays.
    DEVICEPROPERTY dp;
    HANDLE hRes = ZVLoadResDLL(m_hPrinter);
    ASSERT_TRUE(ZVGetDefProperty(hRes, &dp, ZVGetPrinterID(hRes, UI_OFFICE)));
    ZVFreeResDLL(hRes);
    // The record now lists trays 302, 306 and 399. The first two have the interface numbers 3 and
    // 6, and 399 has none.
    dp.wTrayCount = 3;
    dp.awTrays[0] = 302;
    dp.awTrays[1] = 306;
    dp.awTrays[2] = 399;
    dp.wUnitCount = 2;
    dp.awUnits[0] = 371;
    dp.awUnits[1] = 374;
    PutPrinterData(ZV_DEVPROP_VALUE, &dp, sizeof dp);
    memset(aw, 0xEE, sizeof aw);
    ASSERT_EQ(Range(DDID_OUTPUTTRAY, &r), DD_OK);
    // Two trays of the model plus the three installed ones; 399 is counted although it has no
    // number to put in its slot.
    ASSERT_EQ(r.cTrays, 5);
    EXPECT_EQ(aw[2], 3);
    EXPECT_EQ(aw[3], 6);
    EXPECT_EQ(aw[4], 0xEEEE); // a tray without a number leaves its slot

    // The mailbox flags are kept in two places, dwMailbox in the device mode and the registry
    // value behind ZVRegGetMailBoxNumFlag. Further down the registry value alone is changed from 5
    // to 9, and Get has to follow it.
    DDTRAY mailbox = {3, 0x0005};
    EXPECT_EQ(Set(DDID_OUTPUTTRAY, &mailbox), DD_OK);
    EXPECT_EQ(Devmode().ex.sOutputTray, 302);
    EXPECT_EQ(Devmode().ex.dwMailbox, 0x0005u);
    EXPECT_EQ(ZVRegGetMailBoxNumFlag(m_hPrinter), 5);
    DDTRAY g = {0, 0};
    EXPECT_EQ(Get(DDID_OUTPUTTRAY, &g), DD_OK);
    EXPECT_EQ(g.wTray, 3);
    EXPECT_EQ(g.dwMailbox, 5u);
    // The registry's value is the user's choice, whatever the block holds.
    EXPECT_EQ(ZVRegSetMailBoxNumFlag(m_hPrinter, 9), 1);
    EXPECT_EQ(Get(DDID_OUTPUTTRAY, &g), DD_OK);
    EXPECT_EQ(g.dwMailbox, 9u);

    DDTRAY finisher = {6, 0};
    EXPECT_EQ(Set(DDID_OUTPUTTRAY, &finisher), DD_OK);
    EXPECT_EQ(Devmode().ex.sOutputTray, 306); // unit 374
    DRIVERDEVMODE dm = Devmode();
    // An installed tray without an interface number cannot be expressed in the answer, so Get
    // refuses it.
    dm.ex.sOutputTray = 399;
    PutDevmode(dm);
    EXPECT_EQ(Get(DDID_OUTPUTTRAY, &g), DD_INVALID);
}

TEST_F(DDTest, StaplingRules)
{
    ASSERT_TRUE(Install(UI_OFFICE));
    WORD w;
    EXPECT_EQ(Range(DDID_STAPLE, &w), DD_OK); // the model offers stapling
    EXPECT_EQ(w, 1);
    // wPosition is the interface's number and sStored the one in the device mode: 1, 2, 3 and 4
    // are stored as 0, 2, 1 and 3. sPaper is the Windows number, 9 for A4 and 8 for A3. Position 3
    // is accepted where the top edge measures 297 mm, on A3 portrait and A4 landscape, and refused
    // on A4 portrait and A3 landscape.
    struct Case
    {
        SHORT sOrientation, sPaper;
        WORD wPosition;
        LONG lResult;
        SHORT sStored;
    } cases[] = {
        {DMORIENT_PORTRAIT, 9, 1, DD_OK, 0},       {DMORIENT_PORTRAIT, 9, 2, DD_OK, 2},
        {DMORIENT_PORTRAIT, 9, 4, DD_OK, 3},       {DMORIENT_PORTRAIT, 9, 3, DD_INVALID, 0},
        {DMORIENT_PORTRAIT, 8, 3, DD_OK, 1},       {DMORIENT_PORTRAIT, 8, 5, DD_INVALID, 0},
        {DMORIENT_LANDSCAPE, 9, 3, DD_OK, 1},      {DMORIENT_LANDSCAPE, 9, 4, DD_INVALID, 0},
        {DMORIENT_LANDSCAPE, 8, 3, DD_INVALID, 0}, {DMORIENT_PORTRAIT, 5, 1, DD_INVALID, 0},
        {DMORIENT_PORTRAIT, 20, 1, DD_INVALID, 0}, {DMORIENT_PORTRAIT, 9, 6, DD_INVALID, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sOrientation << "/" << c.sPaper << "/" << c.wPosition);
        DRIVERDEVMODE dm = Devmode();
        dm.dm.dmOrientation = c.sOrientation;
        dm.dm.dmPaperSize = c.sPaper;
        // The block carries over from row to row, so zoom, merging and the last staple are
        // cleared; otherwise they could decide the result instead of the row's paper and
        // orientation.
        dm.ex.wLayout &= (WORD) ~(LAYOUT_FIT | LAYOUT_MERGE);
        dm.ex.wPaperFlags &= (WORD)~PAPERF_STAPLE;
        dm.ex.sStaplePos = 0;
        PutDevmode(dm);
        DDSTAPLE s = {1, c.wPosition};
        if (c.lResult != DD_OK) {
            ExpectRefused(DDID_STAPLE, &s, c.lResult);
            continue;
        }
        ASSERT_EQ(Set(DDID_STAPLE, &s), DD_OK);
        EXPECT_EQ(Devmode().ex.sStaplePos, c.sStored);
        DDSTAPLE g = {9, 9};
        EXPECT_EQ(Get(DDID_STAPLE, &g), DD_OK);
        EXPECT_EQ(g.wOn, 1);
        EXPECT_EQ(g.wPosition, c.wPosition);
    }
    // Asking for stapling off switches it off.
    DDSTAPLE off = {0, 1};
    EXPECT_EQ(Set(DDID_STAPLE, &off), DD_OK);
    EXPECT_EQ(Devmode().ex.wPaperFlags & PAPERF_STAPLE, 0);
    // No stapling under a booklet.
    DRIVERDEVMODE dm = Devmode();
    // Portrait A4 with position 1 is the first accepted row of the table, so the booklet, merge
    // kind 2, is what causes the refusal.
    dm.dm.dmPaperSize = 9;
    dm.dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.ex.wLayout |= LAYOUT_MERGE;
    dm.ex.sMergeKind = 2;
    PutDevmode(dm);
    DDSTAPLE on = {1, 1};
    ExpectRefused(DDID_STAPLE, &on, DD_INVALID);
}

TEST_F(DDTest, FormMemoryLevel)
{
    ASSERT_TRUE(Install(UI_OFFICE));
    // The record ends right behind the level word, which is the last thing read from it here.
    std::vector<BYTE> rec(DD_FORMMEM_FIELD + 2, 0);
    EXPECT_EQ(Range(DDID_FORMMEMORY, rec.data()), DD_UNSUPPORTED);
    // A stored n from 1 to 4 means 64 << n: 1 gives 128 and 4 gives 1024. 0x4003 reads like 3 and
    // gives 512, so the high bit does not count. 0 and 5 fail and leave the word at 0.
    struct Case
    {
        SHORT sStored;
        LONG lResult;
        WORD wLevel;
    } cases[] = {{1, DD_OK, 128},  {2, DD_OK, 256},    {0x4003, DD_OK, 512},
                 {4, DD_OK, 1024}, {5, DD_FAILURE, 0}, {0, DD_FAILURE, 0}};
    for (const Case &c : cases) {
        DRIVERDEVMODE dm = Devmode();
        dm.ex.sOverlayMemory = c.sStored;
        PutDevmode(dm);
        memset(rec.data(), 0, rec.size());
        EXPECT_EQ(Get(DDID_FORMMEMORY, rec.data()), c.lResult) << c.sStored;
        EXPECT_EQ(rec[DD_FORMMEM_FIELD] | rec[DD_FORMMEM_FIELD + 1] << 8, c.wLevel);
    }
    // Sizes without a level, and levels this model does not list.
    WORD wSize = 1024;
    memcpy(&rec[DD_FORMMEM_FIELD], &wSize, 2);
    ExpectRefused(DDID_FORMMEMORY, rec.data(), DD_UNSUPPORTED);
    // The two sizes fail for different reasons, hence the different codes: 1024 is a size Get can
    // report but Set has no level for, while 256 has a level that this model does not list.
    wSize = 256;
    memcpy(&rec[DD_FORMMEM_FIELD], &wSize, 2);
    ExpectRefused(DDID_FORMMEMORY, rec.data(), DD_INVALID);
}

TEST_F(DDTest, MailboxesOfTheInstalledUnit)
{
    ASSERT_TRUE(Install(UI_OFFICE));
    WORD aw[8];
    memset(aw, 0, sizeof aw);
    DDTRAYRANGE r = {0, 0, aw};
    ASSERT_EQ(Range(DDID_MAILBOX, &r), DD_OK);
    EXPECT_EQ(r.wLastMailbox, 5);
    ASSERT_EQ(r.cTrays, 4);
    EXPECT_EQ(std::vector<WORD>(aw, aw + 4), (std::vector<WORD>{1, 2, 3, 4}));
    DEVICEPROPERTY dp;
    HANDLE hRes = ZVLoadResDLL(m_hPrinter);
    ASSERT_TRUE(ZVGetDefProperty(hRes, &dp, ZVGetPrinterID(hRes, UI_OFFICE)));
    ZVFreeResDLL(hRes);
    // With no tray in the printer's record Get has nothing to answer for, even though Range has
    // just listed the model's modes.
    dp.wTrayCount = 0;
    PutPrinterData(ZV_DEVPROP_VALUE, &dp, sizeof dp);
    DDTRAY g = {0, 0};
    EXPECT_EQ(Get(DDID_MAILBOX, &g), DD_INVALID); // no mailbox tray installed

    dp.wTrayCount = 1;
    dp.awTrays[0] = 303;
    PutPrinterData(ZV_DEVPROP_VALUE, &dp, sizeof dp);

    // Here wTray is the mode and dwMailbox holds one bit per mailbox. 0x1F is five bits, matching
    // the last mailbox 5, and 0x20, tried below, would be a sixth.
    DDTRAY s = {1, 0x1F};
    ASSERT_EQ(Set(DDID_MAILBOX, &s), DD_OK);
    EXPECT_EQ(Devmode().ex.dwMailbox, 0x1Fu);
    ASSERT_EQ(Get(DDID_MAILBOX, &g), DD_OK);
    EXPECT_EQ(g.wTray, 1);
    EXPECT_EQ(g.dwMailbox, 0x1Fu);
    // Mode 3 is accepted with no mailbox flags, and the 0x1F already in the device mode stays.
    DDTRAY sort = {3, 0};
    ASSERT_EQ(Set(DDID_MAILBOX, &sort), DD_OK);
    std::vector<BYTE> stored = PrinterData(ZV_DEVPROP_VALUE);
    ASSERT_EQ(stored.size(), (size_t)ZV_DEVPROP_SIZE);
    EXPECT_EQ(stored[791], 3); // the mode goes to the printer's record
    EXPECT_EQ(Devmode().ex.dwMailbox, 0x1Fu);

    // Mode 1 needs at least one flag and none beyond the fifth, and modes 0 and 5 are outside the
    // 1 to 4 that Range listed. The printer's record is compared as well, because Set writes the
    // mode there and ExpectRefused looks at the block alone.
    for (DDTRAY bad : {DDTRAY{1, 0}, DDTRAY{1, 0x20}, DDTRAY{0, 1}, DDTRAY{5, 1}}) {
        ExpectRefused(DDID_MAILBOX, &bad, DD_INVALID);
        EXPECT_TRUE(PrinterData(ZV_DEVPROP_VALUE) == stored);
    }
    Reinstall();

    ASSERT_TRUE(Install(UI_DESK)); // no mailbox unit in this model
    EXPECT_EQ(Range(DDID_MAILBOX, &r), DD_INVALID);
    ExpectRefused(DDID_MAILBOX, &s, DD_INVALID);
}

// A user who may not administer the printer gets -3 for every mailbox call
// and nothing is written; the settings of the job are still theirs.
TEST_F(DDTest, MailboxesNeedTheRightToAdminister)
{
    ASSERT_TRUE(Install(UI_OFFICE));
    DEVICEPROPERTY dp;
    HANDLE hRes = ZVLoadResDLL(m_hPrinter);
    ASSERT_TRUE(ZVGetDefProperty(hRes, &dp, ZVGetPrinterID(hRes, UI_OFFICE)));
    ZVFreeResDLL(hRes);
    dp.wTrayCount = 1;
    // A mailbox tray is installed first, so the refusals below come from the missing right and not
    // from missing equipment.
    dp.awTrays[0] = 303;
    PutPrinterData(ZV_DEVPROP_VALUE, &dp, sizeof dp);
    std::vector<BYTE> stored = PrinterData(ZV_DEVPROP_VALUE);
    ASSERT_TRUE(zvplat::SetPrinterAdministrators(UI_PRINTER, {"someone-else"}));

    WORD aw[8];
    DDTRAYRANGE r = {0, 0, aw};
    EXPECT_EQ(Range(DDID_MAILBOX, &r), DD_UNSUPPORTED);
    DDTRAY g = {0, 0};
    EXPECT_EQ(Get(DDID_MAILBOX, &g), DD_UNSUPPORTED);
    DDTRAY s = {3, 0};
    ExpectRefused(DDID_MAILBOX, &s, DD_UNSUPPORTED);
    EXPECT_TRUE(PrinterData(ZV_DEVPROP_VALUE) == stored);
    EXPECT_EQ(SetValue(DDID_COPIES, 2), DD_OK);

    // An empty list lifts the restriction, and the same Get that was refused now succeeds on the
    // same record.
    ASSERT_TRUE(zvplat::SetPrinterAdministrators(UI_PRINTER, {}));
    EXPECT_EQ(Get(DDID_MAILBOX, &g), DD_OK);
}

TEST_F(DDTest, WatermarkByNameOfTheTagData)
{
    ASSERT_TRUE(Install(UI_OFFICE));
    LONG lId = -1;
    {
        TAGLIBRARY lib;
        ASSERT_TRUE(ZVLoadTagLibrary(m_hPrinter, &lib));
        HANDLE hTag = NULL;
        ASSERT_NE(lib.pfnOpenTag(&hTag, UI_PRINTER, 1), 0);
        // Just the image file name is filled in. Set looks the record up by its name "Draft" and
        // must copy this file name into the device mode.
        BYTE rec[756] = {0};
        strcpy((char *)rec + WMB_IMAGEFILE, "draft.bmp");
        lId = lib.pfnSubInsert(hTag, rec, "Draft", sizeof rec, TAGCAT_WATERMARK);
        lib.pfnCloseTag(hTag);
        ZVFreeTagLibrary(&lib);
    }
    ASSERT_GE(lId, 0);
    WORD w = 0;
    EXPECT_EQ(Range(DDID_WATERMARK, &w), DD_OK);
    EXPECT_EQ(w, 1);
    DDWATERMARK g;
    memset(&g, 0xEE, sizeof g);
    ASSERT_EQ(Get(DDID_WATERMARK, &g), DD_OK);
    EXPECT_EQ(g.wOn, 0); // off

    DDWATERMARK s;
    memset(&s, 0, sizeof s);
    s.wOn = 1;
    // The mask has one bit per position and the device mode stores the bit's index, so 4, binary
    // 100, becomes 2. A mask with two bits, such as the 3 tried below, is refused.
    s.wPositionMask = 4;
    // -50 is accepted here, while an offset of 51 is refused below.
    s.sOffsetX = -50;
    s.sOffsetY = 20;
    s.wSize = 80;
    s.wOne = 1;
    s.wDensity = 40;
    strcpy(s.szName, "Draft");
    ASSERT_EQ(Set(DDID_WATERMARK, &s), DD_OK);
    DRIVERDEVMODE dm = Devmode();
    EXPECT_NE(dm.ex.wLayout & LAYOUT_WATERMARK, 0);
    EXPECT_EQ(dm.ex.abWatermark[WMB_POSITION], 2);
    EXPECT_EQ(dm.ex.abWatermark[WMB_SIZE], 80);
    EXPECT_STREQ((char *)dm.ex.abWatermark + WMB_IMAGEFILE, "draft.bmp");
    memset(&g, 0, sizeof g);
    ASSERT_EQ(Get(DDID_WATERMARK, &g), DD_OK);
    EXPECT_EQ(g.wOn, 1);
    EXPECT_EQ(g.wPositionMask, 4);
    EXPECT_EQ(g.sOffsetX, -50);
    EXPECT_EQ(g.sOffsetY, 20);
    EXPECT_EQ(g.wDensity, 40);
    EXPECT_STREQ(g.szName, "Draft");

    // Each row edits a fresh copy of s, the record accepted above, so a refusal points to what the
    // row changed. The font row sets the kind and a font id together, so that a missing id is not
    // the reason.
    struct Bad
    {
        const char *pszWhat;
        void (*edit)(DDWATERMARK *);
    } bad[] = {
        {"unknown name", [](DDWATERMARK *p) { strcpy(p->szName, "Secret"); }},
        {"two positions", [](DDWATERMARK *p) { p->wPositionMask = 3; }},
        {"offset", [](DDWATERMARK *p) { p->sOffsetY = 51; }},
        {"size", [](DDWATERMARK *p) { p->wSize = 101; }},
        {"density", [](DDWATERMARK *p) { p->wDensity = 101; }},
        {"sixth field", [](DDWATERMARK *p) { p->wOne = 0; }},
        {"font kind on a model without",
         [](DDWATERMARK *p) {
             p->wKind = 1;
             p->wFontId = 1;
         }},
        {"kind", [](DDWATERMARK *p) { p->wKind = 2; }},
        {"name without terminator", [](DDWATERMARK *p) { memset(p->szName, 'D', 32); }},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.pszWhat);
        DDWATERMARK in = s;
        b.edit(&in);
        ExpectRefused(DDID_WATERMARK, &in, DD_INVALID);
    }
    // With wOn 0 a record without name, size or position is enough; the rules checked above apply
    // to switching a watermark on.
    DDWATERMARK off;
    memset(&off, 0, sizeof off);
    EXPECT_EQ(Set(DDID_WATERMARK, &off), DD_OK);
    EXPECT_EQ(Devmode().ex.wLayout & LAYOUT_WATERMARK, 0);
}
