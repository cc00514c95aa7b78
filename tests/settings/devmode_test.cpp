// The driver's device mode: recognition, merging by dmFields and dmSize, and
// the conversion of the older private layout.
#include <cstring>
#include <vector>

#include "settings_fixture.h"

// Checks how IsMyDevmode recognises a device mode and how ZVMergeDevmode folds a foreign one into
// the driver's own. Mine() builds a zeroed record with the markers that recognition compares, and
// Foreign() builds a source whose public values differ from the destination's. The tests merge one
// into the other and look at both what changed and what stayed. The merge cases move from public
// members to the private part, then to older versions and to the conversion of the 0x0100 layout.
// Merged results are also passed back through IsMyDevmode, since a merge must leave a record the
// driver accepts.
static DRIVERDEVMODE Mine()
{
    DRIVERDEVMODE dm;
    memset(&dm, 0, sizeof dm);
    dm.dm.dmSpecVersion = DM_SPECVERSION;
    dm.dm.dmDriverVersion = ZV_DRIVER_VERSION;
    dm.dm.dmSize = sizeof(DEVMODEW);
    dm.dm.dmDriverExtra = ZV_DRIVEREXTRA_SIZE;
    dm.ex.wPrivSize = ZV_DRIVEREXTRA_SIZE;
    return dm;
}

TEST(DevmodeRecognition, EveryMarkerMustBeRight)
{
    // Each row after the first spoils one marker of a good record, so a failure points to the
    // marker that recognition no longer compares.
    struct Case
    {
        const char *what;
        void (*change)(DRIVERDEVMODE *);
        BOOL mine;
    } cases[] = {
        {"all right", [](DRIVERDEVMODE *) {}, TRUE},
        {"driver version 0x0100", [](DRIVERDEVMODE *p) { p->dm.dmDriverVersion = 0x0100; }, FALSE},
        {"spec version 0x0400", [](DRIVERDEVMODE *p) { p->dm.dmSpecVersion = 0x0400; }, FALSE},
        {"dmSize 156", [](DRIVERDEVMODE *p) { p->dm.dmSize = 156; }, FALSE},
        {"dmDriverExtra 600", [](DRIVERDEVMODE *p) { p->dm.dmDriverExtra = 600; }, FALSE},
        {"private size 671", [](DRIVERDEVMODE *p) { p->ex.wPrivSize = 671; }, FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DRIVERDEVMODE dm = Mine();
        c.change(&dm);
        EXPECT_EQ(IsMyDevmode(&dm.dm), c.mine);
    }
    EXPECT_FALSE(IsMyDevmode(NULL));
}

// A foreign record: public part with distinct values, then its private bytes.
static std::vector<BYTE> Foreign(WORD dmSize, WORD dmExtra, DWORD dwFields, WORD wVersion = 0x0300)
{
    // The 0xEE filler stays in place after the first dmSize bytes, so a merge that reads a member
    // beyond the declared size picks up 0xEEEE instead of a plausible value.
    std::vector<BYTE> b(sizeof(DEVMODEW) + 1024, 0xEE);
    DEVMODEW dm;
    memset(&dm, 0, sizeof dm);
    dm.dmSpecVersion = 0x0400;
    dm.dmDriverVersion = wVersion;
    dm.dmSize = dmSize;
    dm.dmDriverExtra = dmExtra;
    dm.dmFields = dwFields;
    dm.dmOrientation = 2;
    dm.dmPaperSize = 8;
    dm.dmPaperLength = 4200;
    dm.dmPaperWidth = 2970;
    dm.dmScale = 75;
    dm.dmCopies = 7;
    dm.dmDefaultSource = 261;
    dm.dmColor = 2;
    dm.dmDuplex = 3;
    dm.dmCollate = 1;
    memcpy(dm.dmFormName, u"A3", 6);
    memcpy(b.data(), &dm, dmSize < sizeof dm ? dmSize : sizeof dm);
    return b;
}

TEST(DevmodeMerge, PublicMembersFollowTheirBitsAndTheSourceSize)
{
    const DWORD dwAll = 0xFFFFFFFF;
    // The flags name the members expected to come from the source. A member counts only if it lies
    // wholly inside dmSize: with 90, dmDefaultSource at bytes 88 and 89 still fits while dmColor
    // at 92 does not, and 77 cuts dmOrientation, bytes 76 and 77, in half. Either the width bit or
    // the length bit brings both dimensions.
    struct Case
    {
        const char *what;
        WORD dmSize;
        DWORD dwFields;
        bool orient, paper, size, copies, source, colour, duplex, collate;
    } cases[] = {
        {"all bits, full size", 220, dwAll, true, true, true, true, true, true, true, true},
        {"all bits, dmSize 90", 90, dwAll, true, true, true, true, true, false, false, false},
        {"all bits, dmSize 77", 77, dwAll, false, false, false, false, false, false, false, false},
        {"no bits", 220, 0, false, false, false, false, false, false, false, false},
        {"width bit alone", 220, DM_PAPERWIDTH, false, false, true, false, false, false, false,
         false},
        {"length bit alone", 220, DM_PAPERLENGTH, false, false, true, false, false, false, false,
         false},
        {"copies and duplex", 220, DM_COPIES | DM_DUPLEX, false, false, false, true, false, false,
         true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DRIVERDEVMODE dst = Mine();
        // These differ from the source's 2, 8 and 75, so a kept value can be told from a merged
        // one. The other members start at zero from Mine(), which is why the checks below expect 0
        // where nothing is taken.
        dst.dm.dmOrientation = 1;
        dst.dm.dmPaperSize = 9;
        dst.dm.dmScale = 100;
        DRIVERDEVMODE before = dst;
        std::vector<BYTE> src = Foreign(c.dmSize, 0, c.dwFields);
        ASSERT_TRUE(ZVMergeDevmode(&dst, (const DEVMODEW *)src.data(), TRUE));
        const DEVMODEW &s = *(const DEVMODEW *)src.data();
        EXPECT_EQ(dst.dm.dmOrientation, c.orient ? s.dmOrientation : before.dm.dmOrientation);
        EXPECT_EQ(dst.dm.dmPaperSize, c.paper ? s.dmPaperSize : before.dm.dmPaperSize);
        EXPECT_EQ(dst.dm.dmPaperWidth, c.size ? 2970 : 0);
        EXPECT_EQ(dst.dm.dmPaperLength, c.size ? 4200 : 0);
        EXPECT_EQ(dst.dm.dmCopies, c.copies ? 7 : 0);
        EXPECT_EQ(dst.dm.dmDefaultSource, c.source ? 261 : 0);
        EXPECT_EQ(dst.dm.dmColor, c.colour ? 2 : 0);
        EXPECT_EQ(dst.dm.dmDuplex, c.duplex ? 3 : 0);
        EXPECT_EQ(dst.dm.dmCollate, c.collate ? 1 : 0);
        EXPECT_EQ(dst.dm.dmScale, 100);     // never merged
        EXPECT_EQ(dst.dm.dmFormName[0], 0); // never merged
        EXPECT_TRUE(IsMyDevmode(&dst.dm));  // stamped
    }
}

TEST(DevmodeMerge, PrivatePartOnlyFromARecordOfTheSameSize)
{
    // The private part is taken only when the declared extra size is 672 and the caller did not
    // ask for the public part alone.
    struct Case
    {
        WORD dmExtra;
        BOOL bPublicOnly;
        bool copied;
    } cases[] = {{672, FALSE, true}, {672, TRUE, false}, {600, FALSE, false}, {0, FALSE, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dmExtra);
        DRIVERDEVMODE dst = Mine();
        dst.ex.sResX = 300;
        // A source whose dmSize is not 220: the private part follows its own size.
        std::vector<BYTE> src = Foreign(200, c.dmExtra, 0);
        // Taken from Mine() so that wPrivSize is already right; a copied private part must still
        // pass recognition.
        DRIVEREXTRA ex = Mine().ex;
        ex.sResX = 1200;
        // The private bytes are written for every case, even where dmExtra says 600 or 0, so it is
        // the declared size that decides and not what lies in the buffer.
        memcpy(src.data() + 200, &ex, sizeof ex);
        ASSERT_TRUE(ZVMergeDevmode(&dst, (const DEVMODEW *)src.data(), c.bPublicOnly));
        EXPECT_EQ(dst.ex.sResX, c.copied ? 1200 : 300);
        EXPECT_TRUE(IsMyDevmode(&dst.dm));
    }
    DRIVERDEVMODE dst = Mine();
    EXPECT_FALSE(ZVMergeDevmode(&dst, NULL, FALSE));
    EXPECT_FALSE(ZVMergeDevmode(NULL, &dst.dm, FALSE));
}

TEST(DevmodeMerge, OlderRecordNotConvertedGivesOnlyItsPublicMembers)
{
    // Another driver's record of a lower version, and an older record too short
    // to convert: the public members still follow their bits and size, the
    // private part stays.
    struct Case
    {
        const char *what;
        WORD wVersion, dmSize, dmExtra;
        bool duplex;
    } cases[] = {
        {"version 0x0200, full size", 0x0200, 220, 672, true},
        {"version 0x0001, dmSize 90", 0x0001, 90, 0, false},
        {"version 0x0100, too short to convert", 0x0100, 220, 100, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DRIVERDEVMODE dst = Mine();
        dst.dm.dmCopies = 1;
        dst.dm.dmDuplex = 1;
        dst.ex.sResX = 300;
        // The private bytes here are 0xEE filler, so copying them would disturb sResX. The first
        // case declares the matching 672 bytes and is still refused, because of its version.
        std::vector<BYTE> src = Foreign(c.dmSize, c.dmExtra, 0xFFFFFFFF, c.wVersion);
        ASSERT_TRUE(ZVMergeDevmode(&dst, (const DEVMODEW *)src.data(), FALSE));
        EXPECT_EQ(dst.dm.dmOrientation, 2);
        EXPECT_EQ(dst.dm.dmPaperSize, 8);
        EXPECT_EQ(dst.dm.dmCopies, 7);
        // With dmSize 90 the source ends before dmDuplex at byte 94, so the destination keeps its
        // 1.
        EXPECT_EQ(dst.dm.dmDuplex, c.duplex ? 3 : 1);
        EXPECT_EQ(dst.dm.dmScale, 0); // never merged
        EXPECT_EQ(dst.ex.sResX, 300);
        EXPECT_TRUE(IsMyDevmode(&dst.dm));
    }
}

TEST(DevmodeConvert, OldLayoutMovesEveryRange)
{
    // Old record: every byte its offset's pattern; new record: 0x5A.
    std::vector<BYTE> old(700);
    // Multiplying by 7 gives 256 different bytes in a row, so a range copied from a slightly wrong
    // offset shows up. New byte 256 must equal old byte 248, which is 203; an unshifted copy would
    // give 3.
    for (size_t i = 0; i < old.size(); i++)
        old[i] = (BYTE)(i * 7 + 3);
    DEVMODEW hdr;
    // Only the version and the two sizes are replaced; the rest of the public part keeps the
    // pattern. The sizes add up to 670 bytes, exactly what the last range needs, 640 + 30.
    memcpy(&hdr, old.data(), sizeof hdr);
    hdr.dmDriverVersion = 0x0100;
    hdr.dmSize = 220;
    hdr.dmDriverExtra = 450;
    memcpy(old.data(), &hdr, sizeof hdr);
    DRIVERDEVMODE dst;
    memset(&dst, 0x5A, sizeof dst);
    ASSERT_TRUE(ZVMergeDevmode(&dst, (const DEVMODEW *)old.data(), FALSE));
    const BYTE *n = (const BYTE *)&dst;

    // Offsets count from the start of the whole record. The order is not kept throughout: old
    // bytes 274 to 277 land at 284, behind old bytes 278 and 279, which land at 282.
    struct Range
    {
        int newOff, oldOff, cb;
    } moved[] = {{72, 72, 148}, {222, 222, 26},  {256, 248, 4}, {260, 252, 22}, {282, 278, 2},
                 {284, 274, 4}, {288, 280, 2},   {290, 282, 2}, {292, 292, 16}, {308, 308, 48},
                 {356, 356, 6}, {380, 354, 286}, {712, 640, 30}};
    for (const Range &r : moved)
        for (int k = 0; k < r.cb; k++)
            ASSERT_EQ(n[r.newOff + k], old[r.oldOff + k]) << "new offset " << r.newOff + k;
    // The destination was filled with 0x5A, so zeros here mean the conversion clears these members
    // itself.
    EXPECT_EQ(dst.ex.sMatchSub, 0);
    EXPECT_EQ(dst.ex.sCarried364, 0);
    EXPECT_EQ(dst.ex.sPaperKind, 0);
    // Bytes no range names keep the destination's value.
    for (int off : {248, 254, 366, 370, 668, 742, 750, 804, 891})
        EXPECT_EQ(n[off], 0x5A) << off;
    // The converted record is recognised as the driver's own.
    EXPECT_TRUE(IsMyDevmode(&dst.dm));
}

TEST(DevmodeConvert, ShortOldRecordIsNotRead)
{
    // Declared 220 + 100 bytes: the conversion would read up to byte 669.
    std::vector<BYTE> old(320, 0x11);
    DEVMODEW hdr;
    // Zeroing also leaves dmFields at 0, so the fallback to a public merge takes nothing and
    // dmCopies stays 1 rather than 9. The merge still succeeds and stamps the record.
    memset(&hdr, 0, sizeof hdr);
    hdr.dmDriverVersion = 0x0100;
    hdr.dmSize = 220;
    hdr.dmDriverExtra = 100;
    hdr.dmCopies = 9;
    memcpy(old.data(), &hdr, sizeof hdr);
    DRIVERDEVMODE dst = Mine();
    dst.dm.dmCopies = 1;
    ASSERT_TRUE(ZVMergeDevmode(&dst, (const DEVMODEW *)old.data(), FALSE));
    EXPECT_EQ(dst.dm.dmCopies, 1);
    EXPECT_TRUE(IsMyDevmode(&dst.dm));
}
