// Watermark records: the flags word, the tag record's bytes, the list loaded
// from the tag data and the records written back to it.
#include <gtest/gtest.h>

#include <cstring>

#include "le.h"
#include "wm_fixture.h"
#include "zvplat/machine.h"

namespace {

// Checks how a watermark mark changes form between the flags word, the working WATERSET, the tag
// record and the device mode's block. The first tests work on plain memory and compare fixed byte
// offsets, so a moved field shows up at once. The WatermarkList tests seed records into the tag
// data, load them with WMLoadList, and read back what ChangeTagFile and SaveTagFile stored. Each
// successful load is paired with WMFreeList before the list is used again.
struct FlagsCase
{
    WORD wFlags;
    WORD wTextMark;
    DWORD dwPredefined;
    WORD wChoice;
    // Follows bit 0x04 of the flags: 1 when the bit is clear, 0 when it is set, so 0x0A gives 1
    // and 0x0C gives 0.
    DWORD dwBitmapMark;
    BOOL bText;
};

TEST(WatermarkFlags, DecodeAndEncodeKeepTheHigherBits)
{
    // Bit 0x01 is the choice, bit 0x02 the predefined mark, and bits 0x04 and 0x08 together form
    // wTextMark. For example 0x0A is 8 + 2, so wTextMark is 0x0A >> 2 = 2, dwPredefined is 1 and
    // wChoice is 0.
    const FlagsCase cases[] = {
        {0x00, 0, 0, 0, 1, FALSE}, {0x02, 0, 1, 0, 1, FALSE}, {0x04, 1, 0, 0, 0, TRUE},
        {0x06, 1, 1, 0, 0, TRUE},  {0x0A, 2, 1, 0, 1, FALSE}, {0x05, 1, 0, 1, 0, TRUE},
        {0x0C, 3, 0, 0, 0, FALSE}, // a text bit with the resource bit: not a text mark
    };
    for (const FlagsCase &c : cases) {
        SCOPED_TRACE(c.wFlags);
        WATERSET w;
        memset(&w, 0, sizeof w);
        WMDecodeFlags(&w, c.wFlags);
        EXPECT_EQ(w.wTextMark, c.wTextMark);
        EXPECT_EQ(w.dwPredefined, c.dwPredefined);
        EXPECT_EQ(w.wChoice, c.wChoice);
        EXPECT_EQ(w.dwBitmapMark, c.dwBitmapMark);
        EXPECT_EQ(w.wRawFlags, c.wFlags);
        EXPECT_EQ(WMIsText(&w), c.bText);
        // Encoding the decoded set must give back the very word it came from, or saving an
        // unchanged mark would alter its flags.
        EXPECT_EQ(WMEncodeFlags(&w), c.wFlags);
    }
}

TEST(WatermarkRecord, TagRecordBytesAndColourWord)
{
    WATERSET w;
    memset(&w, 0, sizeof w);
    w.wId = 0x0102;
    WMDecodeFlags(&w, WMF_TEXT | WMF_CHOICE);
    strcpy(w.szImage, "C:\\TEMP\\WAT1.WBF");
    strcpy(w.szName, "Name");
    strcpy(w.szText, "Text");
    strcpy(w.szThumb, "C:\\TEMP\\SWB2.SWB");
    w.bRed = 255;
    w.wDensity = 77;
    w.sPosition = 3;
    w.wSize = 42;
    w.sOffsetX = -5;
    w.sOffsetY = 6;
    w.rcBound = {1, 2, 3, 4};
    w.lf.lfHeight = -200;
    strcpy(w.lf.lfFaceName, "Face");
    w.dwCircle = 1;
    w.dwBox = 1;
    // Not cleared here, so the zero checks further down hold only if WMBuildTagRecord itself fills
    // every byte they look at.
    WATERMARKTAGRECORD rec;
    // The angle comes from the argument, not from the set: w.sDegree is still 0 while the record
    // must hold -45.
    WMBuildTagRecord(&w, -45, &rec);
    const BYTE *pb = (const BYTE *)&rec;
    EXPECT_EQ(LeGet16(pb + 0), 0x0102);
    EXPECT_EQ(LeGet16(pb + 2), 0);
    EXPECT_EQ(LeGet16(pb + 4), 0x05);
    EXPECT_EQ(LeGet32(pb + 268), 0u);
    // Red sits in the lowest byte of the colour word, so bRed 255 alone gives 0x000000FF; blue
    // alone gives 0x00FF0000 below.
    EXPECT_EQ(LeGet32(pb + 272), 0x000000FFu);
    EXPECT_EQ(LeGet16(pb + 276), 77);
    EXPECT_EQ((SHORT)LeGet16(pb + 278), -45);
    EXPECT_EQ(LeGet16(pb + 280), 3);
    EXPECT_EQ(LeGet16(pb + 282), 42);
    EXPECT_EQ((SHORT)LeGet16(pb + 284), -5);
    EXPECT_EQ(LeGet16(pb + 286), 6);
    EXPECT_STREQ((const char *)pb + 288, "Name");
    EXPECT_STREQ((const char *)pb + 320, "Text");
    EXPECT_STREQ((const char *)pb + 384, "C:\\TEMP\\SWB2.SWB");
    EXPECT_EQ(LeGet32(pb + 644), 1u);
    EXPECT_EQ(LeGet32(pb + 656), 4u);
    EXPECT_EQ((LONG)LeGet32(pb + 660), -200);
    EXPECT_STREQ((const char *)pb + 688, "Face");
    EXPECT_EQ(LeGet16(pb + 752), 1);
    EXPECT_EQ(LeGet16(pb + 754), 1);
    // Every byte behind a string's end is zero.
    for (size_t i = 8 + strlen(w.szImage); i < 268; i++)
        ASSERT_EQ(pb[i], 0) << i;
    w.bRed = 0;
    w.bBlue = 255;
    EXPECT_EQ(WMColorWord(&w), 0x00FF0000u);
}

// The block is filled with 0xEE first, so any byte WMWriteBlock does not touch can be recognised
// afterwards. Bytes 6 to 7 and 268 to 271 must keep that value, whereas the tag record has zeros
// at 268.
TEST(WatermarkRecord, BlockWriteLeavesTheReservedBytes)
{
    BYTE ab[WMB_BLOCK_SIZE];
    memset(ab, 0xEE, sizeof ab);
    WATERSET w;
    memset(&w, 0, sizeof w);
    w.wId = 9;
    WMDecodeFlags(&w, WMF_TEXT);
    strcpy(w.szImage, "X");
    w.wSize = 50;
    WMWriteBlock(ab, &w, 12);
    EXPECT_EQ(LeGet16(ab), 9);
    EXPECT_EQ(LeGet16(ab + 4), WMF_TEXT);
    EXPECT_EQ(LeGet16(ab + 6), 0xEEEE);
    EXPECT_EQ(LeGet32(ab + 268), 0xEEEEEEEEu);
    // The image field starts at byte 8, so the one-letter name "X" has its terminating zero at
    // byte 9.
    EXPECT_EQ(ab[9], 0);
    EXPECT_EQ(LeGet16(ab + 278), 12);
    EXPECT_EQ(LeGet16(ab + 282), 50);
}

TEST(WatermarkDefaults, TextAndBitmapDefaults)
{
    WATERSET a[2];
    memset(a, 0, sizeof a);
    SetCommonWatersetDefaults(a, WM_NEW_ID, 0, "Mine");
    // The second argument is the index of the element to fill, so a[1] can get its own options
    // later without changing a[0].
    SetTextWatersetDefaults(a, 0, 0);
    EXPECT_EQ(a[0].wId, WM_NEW_ID);
    EXPECT_STREQ(a[0].szName, "Mine");
    EXPECT_EQ(a[0].wDensity, 20);
    EXPECT_EQ(a[0].wSize, 50);
    EXPECT_EQ(a[0].bRed, 255);
    EXPECT_EQ(a[0].sDegree, -30);
    // The radian value must agree with sDegree: -30 * pi / 180.
    EXPECT_DOUBLE_EQ(a[0].dRadian, -0.5235987755982988);
    EXPECT_EQ(a[0].lf.lfHeight, -200);
    SetTextWatersetDefaults(a, 1, WMOPT_BLACKONLY);
    EXPECT_EQ(a[1].bRed, 0);
    // Leftovers of a text mark, which the bitmap defaults have to clear: rectangle, text, angle
    // and font height.
    a[0].rcBound = {1, 1, 9, 9};
    strcpy(a[0].szText, "gone");
    SetBmpWatersetDefaults(a, 0);
    EXPECT_EQ(a[0].dwBitmapMark, 1u);
    EXPECT_EQ(a[0].szText[0], 0);
    EXPECT_EQ(a[0].sDegree, 0);
    EXPECT_TRUE(IsRectEmpty(&a[0].rcBound));
    EXPECT_EQ(a[0].lf.lfHeight, 0);
    EXPECT_EQ(a[0].lf.lfQuality, 1);
}

class WatermarkList : public WmTest
{};

TEST_F(WatermarkList, OnlyTheDefaultsRecordGivesNoList)
{
    Seed(0, TextRecord(WMF_PREDEFINED | WMF_TEXT, "", 0, 0), "Defaults");
    WMLIST l;
    // Sub-id 0 holds the defaults and is no entry of the list, so with nothing else stored the
    // load fails; no list is freed after that.
    EXPECT_FALSE(WMLoadList(&m_ui, 0, &l));
    EXPECT_FALSE(MakingTextStamp(&m_ui, 0));
}

TEST_F(WatermarkList, LoadsMarksAndFollowsTheBlocksId)
{
    SeedStandardMarks(2);
    // A bitmap mark's stored text is not taken.
    WATERMARKTAGRECORD user = BitmapRecord(0, "C:\\pic.bmp");
    strcpy(user.szText, "stale");
    user.dwColor = 0x00FF00;
    Seed(5, user, "Mine");
    WMLIST l;
    ASSERT_TRUE(WMLoadList(&m_ui, 0, &l));
    ASSERT_EQ(l.cList, 3);
    // iSel is an index into pList, not an id: block id 2 is the second mark, hence 1.
    EXPECT_EQ(l.iSel, 1);
    EXPECT_STREQ(l.pList[0].szName, "Confidential");
    EXPECT_EQ(l.pList[0].bRed, 255);
    EXPECT_EQ(l.pList[0].sDegree, -30);
    EXPECT_EQ(l.pList[1].wTextMark, 2);
    EXPECT_EQ(l.pList[2].szText[0], 0);
    EXPECT_EQ(l.pList[2].bGreen, 255);
    WMFreeList(&l);
    // Black only: every colour read is black.
    ASSERT_TRUE(WMLoadList(&m_ui, WMOPT_BLACKONLY, &l));
    EXPECT_EQ(l.pList[0].bRed, 0);
    EXPECT_EQ(l.pList[2].bGreen, 0);
    WMFreeList(&l);
    // A block naming no mark selects the first.
    LePut16(m_abBlock, 77);
    ASSERT_TRUE(WMLoadList(&m_ui, 0, &l));
    EXPECT_EQ(l.iSel, 0);
    WMFreeList(&l);
}

TEST_F(WatermarkList, ChangeTagFileOfABitmapMarkStoresAngleZeroAndNoRectangle)
{
    SeedStandardMarks();
    WATERMARKTAGRECORD user = BitmapRecord(0, "C:\\pic.bmp");
    user.sAngle = 25;
    user.alRect[2] = user.alRect[3] = 5000;
    Seed(4, user, "Pic");
    WMLIST l;
    ASSERT_TRUE(WMLoadList(&m_ui, 0, &l));
    WATERSET *p = &l.pList[2];
    // Set again in memory, so the zero found in the stored record must come from ChangeTagFile and
    // not from the load.
    p->sDegree = 25;
    ASSERT_TRUE(ChangeTagFile(&m_ui, p));
    WATERMARKTAGRECORD rec = Stored(4);
    EXPECT_EQ(rec.sAngle, 0);
    for (LONG v : rec.alRect)
        EXPECT_EQ(v, 0);
    EXPECT_STREQ(rec.szImage, "C:\\pic.bmp");
    WMFreeList(&l);
}

// A mark inserted with the placeholder id loads with its sub-id, so a later
// change or delete reaches its own record.
TEST_F(WatermarkList, InsertedMarkCarriesItsSubIdNotThePlaceholder)
{
    SeedStandardMarks();
    WATERSET w[1];
    memset(w, 0, sizeof w);
    SetCommonWatersetDefaults(w, WM_NEW_ID, 0, "Added");
    SetTextWatersetDefaults(w, 0, 0);
    WMDecodeFlags(&w[0], WMF_TEXT);
    strcpy(w[0].szText, "Added");
    LONG lId = SaveTagFile(&m_ui, &w[0]);
    // SaveTagFile returns the sub-id given to the new record; the standard marks already use ids
    // up to 2.
    ASSERT_GT(lId, 2);
    EXPECT_EQ(Stored((WORD)lId).wId, lId);
    // Even a record whose bytes still say 255 loads with its sub-id.
    WATERMARKTAGRECORD old = Stored((WORD)lId);
    old.wId = WM_NEW_ID;
    // Written straight through the tag interface, since the record must really contain the
    // placeholder when the list is loaded.
    m_ui.pfnSubChange(m_ui.hTag, lId, &old, sizeof old, TAGCAT_WATERMARK);
    WMLIST l;
    ASSERT_TRUE(WMLoadList(&m_ui, 0, &l));
    EXPECT_EQ(l.pList[l.cList - 1].wId, lId);
    WMFreeList(&l);
}

TEST_F(WatermarkList, UnreadableRecordIsLeftOutAndListIsBounded)
{
    SeedStandardMarks();
    // The failure hits the read of the first mark; the load still succeeds and Logo moves up to
    // index 0.
    zvplat::InjectFailure("ZVTAGGetSubstance", 0);
    WMLIST one;
    ASSERT_TRUE(WMLoadList(&m_ui, 0, &one));
    ASSERT_EQ(one.cList, 1);
    EXPECT_STREQ(one.pList[0].szName, "Logo");
    WMFreeList(&one);
    // Thirty more marks join the two standard ones; the load must still succeed, with exactly
    // WM_LIST_MAX entries.
    for (WORD id = 10; id < 40; id++)
        Seed(id, TextRecord(WMF_TEXT, "T", 0, 0), ("M" + std::to_string(id)).c_str());
    WMLIST l;
    ASSERT_TRUE(WMLoadList(&m_ui, 0, &l));
    EXPECT_EQ(l.cList, WM_LIST_MAX);
    WMFreeList(&l);
}

} // namespace
