// Bit-block transfers with source images: the JNL_BITBLT record and its
// bitmap part for every source format, the cut to the source rectangle, the
// grey conversion and compression of a monochrome device, the mirrored
// stretch and the calls handed to the engine.
#include <dlfcn.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compress.h"
#include "decoders.h"
#include "jnl_module.h"
#include "jnl_reader.h"
#include "jnl_test_pdev.h"
#include "jnlpdev.h"
#include "outputops.h"
#include "zvplat/engine.h"
#include "zvplat/engine_objects.h"

namespace {

// Holds the journal bytes the test device writes. SetUp hands the vector's address to JnlTestPDev,
// and tests empty it after parsing, so that a later check sees the output of the next call alone.
struct Capture
{
    std::vector<BYTE> bytes;
};

// Packs a colour with blue in the low byte, the order of a PAL_BGR translation: EngineColor(255,
// 0, 0) is 0xFF0000.
ULONG EngineColor(BYTE r, BYTE g, BYTE b)
{
    return (ULONG)b | ((ULONG)g << 8) | ((ULONG)r << 16);
}
// The weights add up to 128, so white stays 255 and black 0. The division truncates: pure red is
// 38 * 255 / 128 = 75, pure green 151, pure blue 27. Expected values must use the same rounding,
// as the tests compare grey rows byte for byte.
BYTE Grey(BYTE r, BYTE g, BYTE b)
{
    return (BYTE)((76 * g + 38 * r + 14 * b) / 128);
}

// One JNL_BITBLT record taken apart.
struct Blt
{
    BYTE type = 0, flags = 0;
    WORD rop = 0;
    // Both rectangles are left, top, right, bottom, with right and bottom exclusive. The source
    // stays zero when the record has no image.
    LONG dst[4] = {}, src[4] = {};
    DWORD cbPart = 0;
    JNLBITMAPHEAD head = {};
    // Colour entries for indexed formats, or the three channel masks for bit-field images. Empty
    // when the head gives no table.
    std::vector<DWORD> table;
    Bytes data;
};

// Reads one coordinate and moves p past it: four bytes in the long form, two in the short one.
// Copying through memcpy avoids unaligned reads, and going through SHORT keeps the sign, so the
// bytes FE FF become -2 and not 65534.
LONG Coord(const BYTE *&p, bool bLong)
{
    LONG l;
    if (bLong) {
        memcpy(&l, p, 4);
        p += 4;
    } else {
        SHORT s;
        memcpy(&s, p, 2);
        l = s;
        p += 2;
    }
    return l;
}

// The BITBLT records of a stream, each checked by the reader first.
std::vector<Blt> Blts(const std::vector<BYTE> &bytes, std::string *pOthers = nullptr)
{
    std::vector<Blt> out;
    DWORD pos = 0;
    while (pos < bytes.size()) {
        // The reader gets the number of bytes left, not the whole stream size, so that it can
        // judge whether the record fits. A result of 0 marks a bad record.
        DWORD cb = ZVJnlRecordSize(bytes.data() + pos, (DWORD)bytes.size() - pos);
        EXPECT_NE(cb, 0u) << "bad record at " << pos;
        // Without a size there is no next position to go to. Staying in the loop would examine the
        // same bytes forever, so the records found so far are returned.
        if (cb == 0)
            break;
        const BYTE *p = bytes.data() + pos;
        // Other record types are stepped over. A caller that must prove their presence or absence
        // passes pOthers and gets one line of text for each of them.
        if (p[0] != JNL_BITBLT && p[0] != JNL_BITBLT_L) {
            if (pOthers)
                *pOthers += ZVJnlDescribeRecord(p, cb) + "\n";
            pos += cb;
            continue;
        }
        Blt b;
        b.type = p[0];
        b.flags = p[1];
        memcpy(&b.rop, p + 2, 2);
        bool bLong = b.type == JNL_BITBLT_L;
        // Type, flags and ROP take the first four bytes. Four destination coordinates follow, so
        // the source rectangle starts at byte 12 in the short form and at byte 20 in the long
        // form.
        const BYTE *q = p + 4;
        for (LONG &l : b.dst)
            l = Coord(q, bLong);
        // A ROP that needs no source leaves this flag clear and the record ends after the
        // destination. Reading on would take the next record's bytes for an image.
        if (b.flags & JNL_BLT_SOURCE) {
            for (LONG &l : b.src)
                l = Coord(q, bLong);
            memcpy(&b.cbPart, q, 4);
            memcpy(&b.head, q + 4, sizeof(b.head));
            const BYTE *t = q + 4 + sizeof(b.head);
            // cbTable counts bytes while the vector counts DWORDs: a two-colour table of 8 bytes
            // gives two entries.
            b.table.resize(b.head.cbTable / 4);
            // An empty vector may return a null data pointer, which memcpy must not be given even
            // for zero bytes.
            if (!b.table.empty())
                memcpy(b.table.data(), t, b.head.cbTable);
            // The pixel data follows the table directly, so its start depends on cbTable: with no
            // table it begins right behind the head.
            b.data.assign(t + b.head.cbTable, t + b.head.cbTable + b.head.cbData);
        }
        out.push_back(b);
        pos += cb;
    }
    return out;
}

// A 64 x 64 24-bit device surface of the PDEV on an engine device whose
// driver has the one entry given, associated with the hooks given.
struct DeviceSurface
{
    // The order matters: the driver table and the PDEV are bound to the device before the surface
    // is associated with it, so that calls on the surface find both. The lock comes last because
    // it yields the SURFOBJ the tests pass on.
    DeviceSurface(PDEV *pdev, ULONG iIndex, PFN pfn, FLONG flHooks)
    {
        hdev = zvplat::CreateEngineDevice(zvplat::EngineDeviceSetup{});
        // All entries but the chosen one stay null, so the engine has a single driver function to
        // call back and does the remaining work itself.
        PFN entries[INDEX_LAST] = {};
        entries[iIndex] = pfn;
        zvplat::BindEngineDriver(hdev, entries, INDEX_LAST);
        zvplat::SetEngineDriverPDev(hdev, (DHPDEV)pdev);
        hsurf = EngCreateDeviceSurface(NULL, SIZEL{64, 64}, BMF_24BPP);
        EXPECT_TRUE(EngAssociateSurface(hsurf, hdev, flHooks));
        pso = EngLockSurface(hsurf);
    }
    // Undoes the constructor in reverse: the lock is released before the surface is deleted, and
    // the surface is gone before its device is unbound and deleted.
    ~DeviceSurface()
    {
        EngUnlockSurface(pso);
        EngDeleteSurface(hsurf);
        zvplat::UnbindEngineDriver(hdev);
        zvplat::DeleteEngineDevice(hdev);
    }
    HDEV hdev;
    HSURF hsurf;
    SURFOBJ *pso;
};

// A bitmap of the engine with the given rows (top row first); bytes beyond
// a row's length stay zero.
struct Bitmap
{
    HSURF hsurf = nullptr;
    SURFOBJ *pso = nullptr;
    Bitmap(ULONG iFormat, LONG cx, LONG cy, const std::vector<Bytes> &rows, bool bTopDown = true)
    {
        // No stride and no memory are passed in. The engine chooses both, and the code below reads
        // the stride back from lDelta.
        hsurf = (HSURF)EngCreateBitmap(SIZEL{cx, cy}, 0, iFormat, bTopDown ? BMF_TOPDOWN : 0, NULL);
        pso = EngLockSurface(hsurf);
        // lDelta is negative for a bottom-up bitmap, while the copy length needs the plain row
        // size.
        DWORD cbDelta = (DWORD)(pso->lDelta < 0 ? -pso->lDelta : pso->lDelta);
        // pvScan0 is the top row in either orientation, so y * lDelta finds row y whichever way
        // the bitmap is stored. Rows longer than the stride are cut: a 12-byte row put into a
        // 13-pixel 1 bpp bitmap keeps its first 4 bytes. Fewer rows than cy leave the rest
        // untouched.
        for (LONG y = 0; y < cy && y < (LONG)rows.size(); y++)
            memcpy((BYTE *)pso->pvScan0 + (LONG_PTR)y * pso->lDelta, rows[y].data(),
                   rows[y].size() < cbDelta ? rows[y].size() : cbDelta);
    }
    ~Bitmap()
    {
        EngUnlockSurface(pso);
        EngDeleteSurface(hsurf);
    }
    DWORD Delta() const { return (DWORD)(pso->lDelta < 0 ? -pso->lDelta : pso->lDelta); }
    // Byte i of row y, 0 outside the surface's rows.
    BYTE At(LONG y, DWORD i) const
    {
        // Answering 0 instead of reading past the row lets a test build the expected image for a
        // rectangle that leaves the bitmap, where the record holds zeros too.
        if (y < 0 || y >= pso->sizlBitmap.cy || i >= Delta())
            return 0;
        return ((const BYTE *)pso->pvScan0)[(LONG_PTR)y * pso->lDelta + i];
    }
};

// A 24-bit top-down image whose pixels (blue, green, red in memory) come from f.
std::vector<Bytes> Rows24(LONG cx, LONG cy, const std::function<void(LONG, LONG, BYTE *)> &f)
{
    // The rows hold pixels without padding. Bitmap copies them into its own stride, which may be
    // wider.
    std::vector<Bytes> rows(cy, Bytes(3 * cx));
    for (LONG y = 0; y < cy; y++)
        for (LONG x = 0; x < cx; x++)
            f(x, y, &rows[y][3 * x]);
    return rows;
}

// Entry points of the compression module, resolved once for the suite and put into the module
// table of each test's PDEV by SetUp.
PFN_ZVGetCompressBufferSize g_pfnSize;
PFN_ZVCompressImage g_pfnImage;

class ImageRecords : public ::testing::Test
{
  protected:
    // Loads the module once for all tests of the fixture. The library stays open, since the two
    // function pointers are called until the last test has run.
    static void SetUpTestSuite()
    {
        void *h = dlopen(ZV_DRIVER_DIR "/zvpack3.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(h, nullptr) << dlerror();
        g_pfnSize = (PFN_ZVGetCompressBufferSize)dlsym(h, "ZVGetCompressBufferSize");
        g_pfnImage = (PFN_ZVCompressImage)dlsym(h, "ZVCompressImage");
    }
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // with a missing module.
        ASSERT_NE(g_pfnSize, nullptr);
        m_pdev = JnlTestPDev(m_memory, DRVMODE_JOURNAL, &m_capture.bytes);
        // 300 dpi is the starting point for the choice of compression method. The enlargement test
        // changes the horizontal value.
        m_pdev->dwDeviceResX = m_pdev->dwDeviceResY = 300;
        m_pdev->aModules[KMSLOT_COMPRESS].apfn[KMCOMPRESS_BUFFERSIZE] = (ZVPFN)g_pfnSize;
        m_pdev->aModules[KMSLOT_COMPRESS].apfn[KMCOMPRESS_IMAGE] = (ZVPFN)g_pfnImage;
        // The target surface has no bits and no format: just the PDEV and the device type are
        // filled in. Calls that need real engine handling use a DeviceSurface instead.
        memset(&m_so, 0, sizeof(m_so));
        m_so.dhpdev = (DHPDEV)m_pdev;
        m_so.iType = STYPE_DEVICE;
        ASSERT_TRUE(JnlStartPage(&m_so));
        // This assignment replaces the whole flag word after the page start, so tests begin with
        // the cut on and compression off whatever JnlStartPage has set.
        Jnl()->dwFlags = JNLF_CUTSOURCE;
        // Drops what the page start wrote, so the first record a test sees is its own.
        m_capture.bytes.clear();
    }
    void TearDown() override
    {
        JnlEndPageState(m_pdev);
        JnlFreeConvertedImageForTest();
    }
    // Frees the converted image that hangs off the journal state and clears the pointer, so
    // nothing is left pointing at released memory.
    void JnlFreeConvertedImageForTest()
    {
        ZVMemFree(Jnl()->pbConverted);
        Jnl()->pbConverted = nullptr;
    }
    // SetUp leaves the device monochrome, so a test that expects unconverted pixels calls this
    // before it blits.
    void Colour() { m_pdev->dwDriverMode |= DRVMODE_COLOR; }
    JNLPDEV *Jnl() { return ZVJnlPDev(m_pdev); }

    // A 1:1 copy of the whole source to (x, y).
    BOOL Blit(SURFOBJ *psoSrc, XLATEOBJ *pxlo, LONG x = 0, LONG y = 0, ROP4 rop4 = 0xCCCC)
    {
        // The destination has exactly the size of the source, so no pixel is scaled and the source
        // is read from its origin to its last row and column.
        RECTL rcl = {x, y, x + psoSrc->sizlBitmap.cx, y + psoSrc->sizlBitmap.cy};
        POINTL ptl = {0, 0};
        return JnlBitBlt(&m_so, psoSrc, nullptr, nullptr, pxlo, &rcl, &ptl, nullptr, nullptr,
                         nullptr, rop4);
    }
    // The one BITBLT record written since the last call.
    Blt Only()
    {
        // Records of other types are dropped here without notice. A test that cares about them
        // calls Blts itself with a string.
        std::vector<Blt> v = Blts(m_capture.bytes);
        m_capture.bytes.clear();
        EXPECT_EQ(v.size(), 1u);
        // A missing record is a failure already. Returning an empty Blt keeps the caller's
        // comparisons defined, though a caller that indexes the data must have got a record.
        return v.empty() ? Blt{} : v[0];
    }

    std::vector<BYTE> m_memory;
    PDEV *m_pdev = nullptr;
    SURFOBJ m_so;
    Capture m_capture;
};

enum XlateKind
{
    XK_NONE,
    XK_TRIVIAL,
    XK_WHITE_BLACK, // table {white, black}
    XK_TABLE16,     // sixteen greys
    XK_TABLE4,      // four colours
    XK_RGB,         // source with red in the low byte
    XK_BITFIELDS,   // 5-5-5 source to the device palette
    XK_INDEXED,     // indexed palette {red, blue} to the device palette
};

// Builds one translation of the given kind and releases whatever it made. pxlo may be null, may
// come from the engine or may point at the member plain, and the destructor has to tell these
// apart. Since pxlo can point into the object itself, an Xlate must not be copied.
struct Xlate
{
    XLATEOBJ *pxlo = nullptr;
    XLATEOBJ plain = {};
    HPALETTE hpalSrc = nullptr, hpalDst = nullptr;
    explicit Xlate(XlateKind k)
    {
        switch (k) {
        case XK_NONE: break;
        case XK_TRIVIAL: pxlo = zvplat::CreateTrivialXlateObj(); break;
        case XK_WHITE_BLACK:
            pxlo = zvplat::CreateTableXlateObj({0xFFFFFF, 0x000000}, PAL_BGR, PAL_BGR);
            break;
        case XK_TABLE16: {
            std::vector<ULONG> t;
            // Entry i has the value 0x11 * i in all three channels, from black at 0 to 0xFFFFFF at
            // 15.
            for (ULONG i = 0; i < 16; i++)
                t.push_back(i * 0x111111);
            pxlo = zvplat::CreateTableXlateObj(t, PAL_BGR, PAL_BGR);
            break;
        }
        case XK_TABLE4:
            pxlo = zvplat::CreateTableXlateObj(
                {EngineColor(255, 0, 0), EngineColor(0, 255, 0), EngineColor(0, 0, 255), 0xFFFFFF},
                PAL_BGR, PAL_BGR);
            break;
        case XK_RGB:
            // The translation calls itself trivial although the source has red in the low byte.
            // Nothing but the palette types reveals that red and blue must be exchanged.
            plain.flXlate = XO_TRIVIAL;
            plain.iSrcType = PAL_RGB;
            plain.iDstType = PAL_BGR;
            pxlo = &plain;
            break;
        case XK_BITFIELDS:
            // Five bits for each channel with red on top, so 0x7C00 is full red and 0x7FFF is
            // white.
            hpalSrc = EngCreatePalette(PAL_BITFIELDS, 0, NULL, 0x7C00, 0x03E0, 0x001F);
            hpalDst = EngCreatePalette(PAL_BGR, 0, NULL, 0, 0, 0);
            pxlo = zvplat::CreatePaletteXlateObj(hpalSrc, hpalDst);
            break;
        case XK_INDEXED: {
            // The palette entries have red in the low byte, while the translation to PAL_BGR
            // delivers 0xFF0000 for red. The recorded table is expected in the second form.
            ULONG aul[2] = {0x0000FF, 0xFF0000}; // red first in memory
            hpalSrc = EngCreatePalette(PAL_INDEXED, 2, aul, 0, 0, 0);
            hpalDst = EngCreatePalette(PAL_BGR, 0, NULL, 0, 0, 0);
            pxlo = zvplat::CreatePaletteXlateObj(hpalSrc, hpalDst);
            break;
        }
        }
    }
    ~Xlate()
    {
        // The member plain was not allocated by the engine and must not be handed to its delete
        // function. The translation goes before the palettes it was built from.
        if (pxlo != nullptr && pxlo != &plain)
            zvplat::DeleteEngineXlate(pxlo);
        if (hpalSrc)
            EngDeletePalette(hpalSrc);
        if (hpalDst)
            EngDeletePalette(hpalDst);
    }
};

} // namespace

// Every source format on a colour device, whole surface (no cut), in the
// short form and, placed beyond 32767, in the long form.
TEST_F(ImageRecords, EachSourceFormatIsRecordedInBothForms)
{
    Colour();
    // With all flags off the cut is off too, so whole source rows are recorded and the row size in
    // the head equals the bitmap's stride.
    Jnl()->dwFlags = 0;
    struct Case
    {
        const char *name;
        ULONG iFormat;
        LONG cx;
        XlateKind xk;
        WORD format, encoding;
        // Expected table: colours for the indexed formats and the three channel masks for encoding
        // 3. A 1 bpp image with a trivial translation gets black and white, one without a
        // translation gets no table.
        std::vector<DWORD> table;
        // Set where the source has red first, so the recorded bytes must have red and blue
        // exchanged.
        bool swap;
    } cases[] = {
        {"1 bpp, table", BMF_1BPP, 13, XK_WHITE_BLACK, 0, 0, {0xFFFFFF, 0x000000}, false},
        {"1 bpp, trivial", BMF_1BPP, 13, XK_TRIVIAL, 0, 0, {0x000000, 0xFFFFFF}, false},
        {"1 bpp, no translation", BMF_1BPP, 13, XK_NONE, 0, 0, {}, false},
        {"4 bpp", BMF_4BPP, 5, XK_TABLE4, 1, 0, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, false},
        {"8 bpp", BMF_8BPP, 5, XK_TABLE4, 2, 0, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, false},
        {"8 bpp, indexed palette", BMF_8BPP, 5, XK_INDEXED, 2, 0, {0xFF0000, 0x0000FF}, false},
        {"16 bpp, bit fields", BMF_16BPP, 3, XK_BITFIELDS, 4, 3, {0x7C00, 0x03E0, 0x001F}, false},
        {"16 bpp, no translation", BMF_16BPP, 3, XK_NONE, 4, 0, {}, false},
        {"24 bpp", BMF_24BPP, 3, XK_TRIVIAL, 5, 0, {}, false},
        {"24 bpp, red first", BMF_24BPP, 3, XK_RGB, 5, 0, {}, true},
        {"32 bpp", BMF_32BPP, 3, XK_TRIVIAL, 7, 0, {}, false},
        {"32 bpp, red first", BMF_32BPP, 3, XK_RGB, 7, 0, {}, true},
    };
    // One pair of rows serves all formats. A bitmap takes as many bytes as its stride holds, so
    // padding bytes are non-zero as well and their copying is checked.
    std::vector<Bytes> rows = {
        {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11, 0x22, 0x33, 0x44},
        {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C}};
    for (const Case &c : cases) {
        // The short form stores signed 16-bit coordinates, which end at 32767. At 40000 the right
        // edge of a 13-pixel image is 40013, which forces the long form.
        for (LONG x : {0L, 40000L}) {
            SCOPED_TRACE(std::string(c.name) + (x ? ", long" : ", short"));
            Bitmap bm(c.iFormat, c.cx, 2, rows);
            Xlate xl(c.xk);
            ASSERT_TRUE(Blit(bm.pso, xl.pxlo, x, 7));
            Blt b = Only();
            EXPECT_EQ(b.type, x ? JNL_BITBLT_L : JNL_BITBLT);
            EXPECT_EQ(b.flags, JNL_BLT_SOURCE);
            EXPECT_EQ(b.rop, 0xCCCC);
            EXPECT_EQ(std::vector<LONG>(b.dst, b.dst + 4), (std::vector<LONG>{x, 7, x + c.cx, 9}));
            EXPECT_EQ(std::vector<LONG>(b.src, b.src + 4), (std::vector<LONG>{0, 0, c.cx, 2}));
            EXPECT_EQ(b.head.wFormat, c.format);
            EXPECT_EQ(b.head.wEncoding, c.encoding);
            EXPECT_EQ(b.head.lWidth, c.cx);
            EXPECT_EQ(b.head.lHeight, 2);
            EXPECT_EQ((DWORD)b.head.lRowBytes, bm.Delta());
            EXPECT_EQ(b.table, c.table);
            Bytes want;
            DWORD cbPixel = c.iFormat == BMF_24BPP ? 3 : 4;
            for (LONG y = 0; y < 2; y++)
                for (DWORD i = 0; i < bm.Delta(); i++) {
                    DWORD j = i;
                    // Exchanges the outer colour bytes: in the 24-bit pixel at bytes 3 to 5, byte
                    // 3 is taken from 5 and byte 5 from 3. Green, the fourth byte of a 32-bit
                    // pixel and the padding behind the last pixel keep their places, which is what
                    // the condition above sorts out.
                    if (c.swap && i / cbPixel < (DWORD)c.cx && i % cbPixel != 1 && i % cbPixel < 3)
                        j = i - i % cbPixel + 2 - i % cbPixel;
                    want.push_back(bm.At(y, j));
                }
            EXPECT_EQ(b.data, want);
        }
    }
}

// An indexed image needs colours for its indices, and a 1 bpp image here gets a translation that
// offers no table. The blit must return FALSE with the stream untouched, since a record begun and
// abandoned would spoil everything after it.
TEST_F(ImageRecords, SourcesThatCannotBeDescribedFailBeforeWriting)
{
    Colour();
    std::vector<Bytes> rows = {{1, 2, 3, 4}};
    struct Case
    {
        const char *name;
        ULONG iFormat;
        XlateKind xk;
    } cases[] = {
        {"4 bpp without a table", BMF_4BPP, XK_TRIVIAL},
        {"8 bpp without a translation", BMF_8BPP, XK_NONE},
        {"1 bpp through a conversion", BMF_1BPP, XK_BITFIELDS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bm(c.iFormat, 4, 1, rows);
        Xlate xl(c.xk);
        EXPECT_FALSE(Blit(bm.pso, xl.pxlo));
        EXPECT_TRUE(m_capture.bytes.empty());
    }
    // A ROP without the source records no image at all.
    Bitmap bm(BMF_8BPP, 4, 1, rows);
    // 0x5555 inverts the destination and does not read the source. The same 8 bpp bitmap without a
    // translation failed above, and here it succeeds because its image is not looked at.
    ASSERT_TRUE(Blit(bm.pso, nullptr, 0, 0, 0x5555));
    Blt b = Only();
    EXPECT_EQ(b.flags, 0);
    EXPECT_EQ(b.rop, 0x5555);
}

// The cut keeps the byte that holds the first pixel: the recorded rectangle
// starts at the pixel's offset in it; bytes past the source row are zeros.
TEST_F(ImageRecords, ImagesAreCutToTheSourceRectangle)
{
    Colour();
    // At 1 bpp, pixel 13 lies in byte 1 at offset 5, and the 5 + 10 = 15 pixels fill 2 bytes,
    // rounded up to a row of 4. At 24 bpp, pixel 2 starts at byte 6 with no offset, and 2 pixels
    // fill 6 bytes, rounded up to 8.
    struct Case
    {
        const char *name;
        ULONG iFormat;
        LONG cx, left, width;
        LONG recordedLeft;
        DWORD firstByte, rowBytes;
    } cases[] = {
        {"1 bpp at 13", BMF_1BPP, 32, 13, 10, 5, 1, 4},
        {"4 bpp at 3", BMF_4BPP, 8, 3, 4, 1, 1, 4},
        {"8 bpp past the right edge", BMF_8BPP, 5, 3, 6, 0, 3, 8},
        {"24 bpp at 2", BMF_24BPP, 5, 2, 2, 0, 6, 8},
    };
    std::vector<Bytes> rows;
    for (int y = 0; y < 3; y++) {
        Bytes r;
        // The 48 bytes of the three rows are all different, so a wrong row or a wrong starting
        // byte shows up in the comparison.
        for (int i = 0; i < 16; i++)
            r.push_back((BYTE)(0x10 * y + i + 1));
        rows.push_back(r);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bm(c.iFormat, c.cx, 3, rows);
        Xlate xl(c.iFormat == BMF_24BPP ? XK_TRIVIAL : XK_TABLE4);
        // Two rows are copied from source row 1 on. The first row of the bitmap must therefore be
        // missing from the record.
        RECTL rcl = {100, 50, 100 + c.width, 52};
        POINTL ptl = {c.left, 1};
        ASSERT_TRUE(JnlBitBlt(&m_so, bm.pso, nullptr, nullptr, xl.pxlo, &rcl, &ptl, nullptr,
                              nullptr, nullptr, 0xCCCC));
        Blt b = Only();
        EXPECT_EQ(std::vector<LONG>(b.src, b.src + 4),
                  (std::vector<LONG>{c.recordedLeft, 0, c.recordedLeft + c.width, 2}));
        // The width counts the leading pixels of the shared byte as well: 5 + 10 = 15 for the
        // first case. The source rectangle then selects the wanted 10.
        EXPECT_EQ(b.head.lWidth, c.recordedLeft + c.width);
        EXPECT_EQ(b.head.lHeight, 2);
        EXPECT_EQ((DWORD)b.head.lRowBytes, c.rowBytes);
        Bytes want;
        // Source row 1 becomes row 0 of the record. For the 8 bpp case the index runs from 3 to 10
        // in an 8-byte row, and the last three bytes come out as zeros.
        for (LONG y = 1; y < 3; y++)
            for (DWORD i = 0; i < c.rowBytes; i++)
                want.push_back(bm.At(y, c.firstByte + i));
        EXPECT_EQ(b.data, want);
    }
}

// A monochrome device without compression: direct-colour images become
// eight-bit grey rows; indexed images keep their pixels and get a grey table.
TEST_F(ImageRecords, MonochromeImagesBecomeGrey)
{
    auto rgb = [](LONG x, LONG y, BYTE *p) {
        static const BYTE s_c[6][3] = {{255, 0, 0},     {0, 255, 0},  {0, 0, 255},
                                       {255, 255, 255}, {10, 20, 30}, {0, 0, 0}};
        // Walks through the six colours over two rows of three pixels. The table is written red
        // first, so the three assignments below turn it round for memory.
        const BYTE *c = s_c[(x + 3 * y) % 6];
        p[0] = c[2];
        p[1] = c[1];
        p[2] = c[0];
    };
    Bitmap bm24(BMF_24BPP, 3, 2, Rows24(3, 2, rgb));
    ASSERT_TRUE(Blit(bm24.pso, nullptr));
    Blt b = Only();
    EXPECT_EQ(b.head.wFormat, 3);
    EXPECT_EQ(b.head.wEncoding, 0);
    EXPECT_EQ(b.head.cbTable, 0u);
    // Three grey pixels take three bytes and the row is padded to four, which explains the zero
    // after each group of three in the expected data.
    EXPECT_EQ(b.head.lRowBytes, 4);
    EXPECT_EQ(b.data, (Bytes{Grey(255, 0, 0), Grey(0, 255, 0), Grey(0, 0, 255), 0, 255,
                             Grey(10, 20, 30), 0, 0}));

    // 5-5-5 pixels: full red and full white.
    Xlate bf(XK_BITFIELDS);
    // The pixels are 0x7C00 and 0x7FFF with the low byte first. A full five-bit channel must widen
    // to 255, not 248, or white would not come out as 255.
    Bitmap bm16(BMF_16BPP, 2, 1, {{0x00, 0x7C, 0xFF, 0x7F}});
    ASSERT_TRUE(Blit(bm16.pso, bf.pxlo));
    b = Only();
    EXPECT_EQ(b.head.wFormat, 3);
    EXPECT_EQ(b.data, (Bytes{Grey(255, 0, 0), 255, 0, 0}));

    // Multiplying by 0x010101 puts the grey value into all three channels: red gives 75, or
    // 0x4B4B4B. The conversion changes the table and leaves the indices alone, hence the check
    // that the first data byte is still 0x01.
    struct Case
    {
        const char *name;
        ULONG iFormat;
        XlateKind xk;
        WORD format;
        std::vector<DWORD> table;
    } cases[] = {
        {"8 bpp",
         BMF_8BPP,
         XK_TABLE4,
         2,
         {Grey(255, 0, 0) * 0x010101u, Grey(0, 255, 0) * 0x010101u, Grey(0, 0, 255) * 0x010101u,
          0xFFFFFF}},
        {"4 bpp",
         BMF_4BPP,
         XK_TABLE4,
         1,
         {Grey(255, 0, 0) * 0x010101u, Grey(0, 255, 0) * 0x010101u, Grey(0, 0, 255) * 0x010101u,
          0xFFFFFF}},
        {"1 bpp", BMF_1BPP, XK_WHITE_BLACK, 0, {0xFFFFFF, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bm(c.iFormat, 4, 1, {{0x01, 0x23, 0x02, 0x03}});
        Xlate xl(c.xk);
        ASSERT_TRUE(Blit(bm.pso, xl.pxlo));
        b = Only();
        EXPECT_EQ(b.head.wFormat, c.format);
        EXPECT_EQ(b.head.wEncoding, 0);
        EXPECT_EQ(b.table, c.table);
        EXPECT_EQ(b.data[0], 0x01);
    }
}

// With compression on, grey images go out compressed by method 10 or 11 by
// the enlargement and the resolution; the expander gives the grey rows back.
TEST_F(ImageRecords, GreyImagesAreCompressedByTheirEnlargement)
{
    // The flag is added, so the cut set by SetUp stays on together with compression.
    Jnl()->dwFlags |= JNLF_COMPRESS;
    const LONG cx = 64, cy = 16;
    // The largest values are 252, 120 and 186, so no channel wraps round within the 64 x 16 image
    // and the gradient stays smooth.
    auto smooth = [](LONG x, LONG y, BYTE *p) {
        p[0] = (BYTE)(4 * x);
        p[1] = (BYTE)(8 * y);
        p[2] = (BYTE)(2 * x + 4 * y);
    };
    Bitmap bm(BMF_24BPP, cx, cy, Rows24(cx, cy, smooth));
    Bytes grey;
    for (LONG y = 0; y < cy; y++)
        for (LONG x = 0; x < cx; x++) {
            BYTE p[3];
            smooth(x, y, p);
            // The pixel has blue first and Grey takes red first, so the bytes are passed in
            // reverse.
            grey.push_back(Grey(p[2], p[1], p[0]));
        }

    ASSERT_TRUE(Blit(bm.pso, nullptr));
    Blt b = Only();
    EXPECT_EQ(b.head.wFormat, 3);
    EXPECT_EQ(b.head.wEncoding, 10);
    EXPECT_EQ(b.head.lWidth, cx);
    EXPECT_EQ(b.head.lRowBytes, cx);
    // The data must be smaller than the 1024 raw bytes. Together with the decoding below this
    // shows that the rows were packed without loss.
    EXPECT_LT(b.head.cbData, (DWORD)(cx * cy));
    Bytes decoded;
    ASSERT_TRUE(DecodeMethod010(b.data, cx, cy, &decoded));
    EXPECT_EQ(decoded, grey);

    struct Case
    {
        DWORD dpi;
        // The ratio is in tenths, rounded down. At 300 dpi a width of 64 gives 10 and method 10,
        // while 76 gives 11 and method 11. At 600 dpi 128 gives 20 and still method 10, while 135
        // gives 21 and method 11.
        LONG dstWidth; // ratio = dstWidth * 10 / 64
        WORD encoding;
    } cases[] = {
        {300, 64, 10}, {300, 76, 11}, {300, 77, 11}, {600, 77, 10}, {600, 128, 10}, {600, 135, 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi to " + std::to_string(c.dstWidth));
        // The vertical resolution stays at 300 in all cases, so the change of method at 600 comes
        // from the horizontal value alone.
        m_pdev->dwDeviceResX = c.dpi;
        RECTL dst = {0, 0, c.dstWidth, cy}, src = {0, 0, cx, cy};
        ASSERT_TRUE(JnlStretchBlt(&m_so, bm.pso, nullptr, nullptr, nullptr, nullptr, nullptr, &dst,
                                  &src, nullptr, COLORONCOLOR));
        b = Only();
        EXPECT_EQ(b.head.wEncoding, c.encoding);
        EXPECT_EQ(std::vector<LONG>(b.dst, b.dst + 4), (std::vector<LONG>{0, 0, c.dstWidth, cy}));
    }
}

TEST_F(ImageRecords, IndexedAndOneBitImagesAreCompressed)
{
    Jnl()->dwFlags |= JNLF_COMPRESS;
    const LONG cx = 64, cy = 8;
    // Eight-bit indices through the grey form of their table.
    std::vector<Bytes> idx(cy, Bytes(cx));
    Bytes grey;
    static const BYTE s_greyOf[4] = {Grey(255, 0, 0), Grey(0, 255, 0), Grey(0, 0, 255), 255};
    for (LONG y = 0; y < cy; y++)
        for (LONG x = 0; x < cx; x++) {
            // Bands of 16 pixels that shift by one index every 4 rows. The result stays within 0
            // to 3, the entries of the four-colour table.
            idx[y][x] = (BYTE)((x / 16 + y / 4) % 4);
            grey.push_back(s_greyOf[idx[y][x]]);
        }
    Bitmap bm8(BMF_8BPP, cx, cy, idx);
    Xlate t4(XK_TABLE4);
    ASSERT_TRUE(Blit(bm8.pso, t4.pxlo));
    Blt b = Only();
    // The indices have been replaced by their grey values before packing, so the image is format 3
    // and no longer needs a table.
    EXPECT_EQ(b.head.wFormat, 3);
    EXPECT_EQ(b.head.wEncoding, 10);
    EXPECT_EQ(b.head.cbTable, 0u);
    Bytes decoded;
    ASSERT_TRUE(DecodeMethod010(b.data, cx, cy, &decoded));
    EXPECT_EQ(decoded, grey);

    // One bit per pixel: method 5, inverted when index 0 is black; the head
    // keeps format 0 and its two-entry table.
    std::vector<Bytes> bits(cy, Bytes(8, 0x00));
    // One partly set row and one full row among empty ones make the rows distinguishable, so a
    // wrong order or a missing inversion cannot pass the comparison.
    bits[2][3] = 0xF0;
    bits[5] = Bytes(8, 0xFF);
    struct Case
    {
        const char *name;
        std::vector<ULONG> table;
        BYTE invert;
    } cases[] = {
        {"white, black", {0xFFFFFF, 0x000000}, 0x00},
        {"black, white", {0x000000, 0xFFFFFF}, 0xFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The bitmap is stored bottom-up while its rows are given top first. The decoded data must
        // still come out top first.
        Bitmap bm1(BMF_1BPP, cx, cy, bits, false);
        XLATEOBJ *pxlo = zvplat::CreateTableXlateObj(c.table, PAL_BGR, PAL_BGR);
        ASSERT_TRUE(Blit(bm1.pso, pxlo));
        // The translation can go at once, because the record is already in the capture when the
        // blit returns.
        zvplat::DeleteEngineXlate(pxlo);
        b = Only();
        EXPECT_EQ(b.head.wFormat, 0);
        EXPECT_EQ(b.head.wEncoding, 5);
        EXPECT_EQ(b.table,
                  (std::vector<DWORD>{c.table[0] ? 0xFFFFFFu : 0u, c.table[1] ? 0xFFFFFFu : 0u}));
        EXPECT_EQ(b.head.lRowBytes, 8);
        ASSERT_TRUE(DecodeMethod005(b.data, 8, cy, &decoded));
        Bytes want;
        // Inverting a whole byte inverts its eight pixels: with index 0 black, 0xF0 is expected as
        // 0x0F.
        for (const Bytes &r : bits)
            for (BYTE v : r)
                want.push_back(v ^ c.invert);
        EXPECT_EQ(decoded, want);
    }

    // Without the compression entries the record cannot be made.
    m_pdev->aModules[KMSLOT_COMPRESS].apfn[KMCOMPRESS_IMAGE] = nullptr;
    // The same bitmap was recorded above, so the failure is due to the removed entry. There is no
    // fallback to an uncompressed image, and nothing may reach the stream.
    EXPECT_FALSE(Blit(bm8.pso, t4.pxlo));
    EXPECT_TRUE(m_capture.bytes.empty());
    // Four-bit images are never compressed.
    Bitmap bm4(BMF_4BPP, cx, cy, idx);
    // The compression entry is still null at this point, so success also shows that a four-bit
    // image does not depend on it.
    ASSERT_TRUE(Blit(bm4.pso, t4.pxlo));
    b = Only();
    EXPECT_EQ(b.head.wFormat, 1);
    EXPECT_EQ(b.head.wEncoding, 0);
    EXPECT_EQ(b.table.size(), 4u);
}

TEST_F(ImageRecords, StretchesAreRecordedOrMirroredIntoAWorkBitmap)
{
    Colour();
    // Pixels A, B, C in one row.
    Bitmap bm(BMF_24BPP, 3, 1, {{1, 2, 3, 4, 5, 6, 7, 8, 9}});
    RECTL src = {0, 0, 3, 1};
    // Twice the size in both directions. The image is recorded unscaled and the two rectangles of
    // the record carry the enlargement.
    RECTL dst = {0, 0, 6, 2};
    ASSERT_TRUE(JnlStretchBlt(&m_so, bm.pso, nullptr, nullptr, nullptr, nullptr, nullptr, &dst,
                              &src, nullptr, COLORONCOLOR));
    Blt b = Only();
    EXPECT_EQ(std::vector<LONG>(b.dst, b.dst + 4), (std::vector<LONG>{0, 0, 6, 2}));
    EXPECT_EQ(std::vector<LONG>(b.src, b.src + 4), (std::vector<LONG>{0, 0, 3, 1}));
    EXPECT_EQ(b.head.lWidth, 3);

    // A destination whose right lies left of its left, or bottom above its top, asks for
    // mirroring. The record gets an ordered rectangle and an image turned beforehand. In the
    // second case one source row fills both rows of the work bitmap, so the recorded source is two
    // rows high.
    struct Case
    {
        const char *name;
        RECTL dst;
        Bytes data;
    } cases[] = {
        {"mirrored on x", {13, 0, 10, 1}, {7, 8, 9, 4, 5, 6, 1, 2, 3, 0, 0, 0}},
        {"mirrored on y", {10, 2, 13, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0,
                                           1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(JnlStretchBlt(&m_so, bm.pso, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  &c.dst, &src, nullptr, COLORONCOLOR));
        b = Only();
        // The destination height is the recorded image height too, since the work bitmap is
        // already stretched to its final size.
        LONG h = c.dst.bottom > c.dst.top ? c.dst.bottom - c.dst.top : c.dst.top - c.dst.bottom;
        EXPECT_EQ(std::vector<LONG>(b.dst, b.dst + 4), (std::vector<LONG>{10, 0, 13, h}));
        EXPECT_EQ(std::vector<LONG>(b.src, b.src + 4), (std::vector<LONG>{0, 0, 3, h}));
        EXPECT_EQ(b.data, c.data);
    }
}

TEST_F(ImageRecords, CopyBitsRecordsACopyAndAnswersReadsWithWhite)
{
    Colour();
    // The second row ends after its first pixel. The copy starts at pixel 1, so that row
    // contributes zeros alone.
    Bitmap bm(BMF_24BPP, 4, 2, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {13, 14, 15}});
    RECTL dst = {20, 30, 22, 32};
    POINTL ptl = {1, 0};
    ASSERT_TRUE(JnlCopyBits(&m_so, bm.pso, nullptr, nullptr, &dst, &ptl));
    Blt b = Only();
    EXPECT_EQ(b.rop, 0xCCCC);
    EXPECT_EQ(std::vector<LONG>(b.src, b.src + 4), (std::vector<LONG>{0, 0, 2, 2}));
    // The padding of a recorded row carries what follows in the source row.
    EXPECT_EQ(b.data, (Bytes{4, 5, 6, 7, 8, 9, 10, 11, 0, 0, 0, 0, 0, 0, 0, 0}));

    // From the device: the bitmap is erased to white and nothing is written.
    RECTL all = {0, 0, 4, 2};
    POINTL origin = {0, 0};
    // Source and destination change places: the device surface has no bits to read, so the answer
    // is a white bitmap.
    ASSERT_TRUE(JnlCopyBits(bm.pso, &m_so, nullptr, nullptr, &all, &origin));
    EXPECT_TRUE(m_capture.bytes.empty());
    // The last byte of the first row and the first byte of the second are checked, so the white
    // has reached across the rows.
    EXPECT_EQ(bm.At(1, 0), 0xFF);
    EXPECT_EQ(bm.At(0, 11), 0xFF);
}

// Calls the records cannot carry go to the engine, which reads the device
// back through CopyBits (white) and writes the result as a copy.
TEST_F(ImageRecords, MasksAndSourceAndBrushGoThroughTheEngine)
{
    // DrvCopyBits serves both directions: the engine reads the device through it and later writes
    // the finished bitmap through it. That second call makes the record the test finds.
    DeviceSurface device(m_pdev, INDEX_DrvCopyBits, (PFN)JnlCopyBits, 1515);
    SURFOBJ *pso = device.pso;
    ASSERT_NE(pso, nullptr);

    Colour();
    Bitmap src(BMF_24BPP, 4, 4, Rows24(4, 4, [](LONG, LONG, BYTE *p) { p[0] = p[1] = p[2] = 0; }));
    // 0xA0 sets pixels 0 and 2 of its row and 0x50 sets pixels 1 and 3, a chequered mask.
    Bitmap mask(BMF_1BPP, 4, 4, {{0xA0}, {0x50}, {0xA0}, {0x50}});
    RECTL dst = {8, 8, 12, 12};
    POINTL ptl = {0, 0};
    // The low byte of the ROP applies where the mask is set and the high byte elsewhere: 0xCC
    // copies the source and 0xAA keeps the destination. The record therefore holds a finished
    // mixture and needs a plain copy.
    ASSERT_TRUE(JnlBitBlt(pso, src.pso, mask.pso, nullptr, nullptr, &dst, &ptl, &ptl, nullptr,
                          nullptr, 0xAACC));
    Blt b = Only();
    EXPECT_EQ(b.rop, 0xCCCC);
    EXPECT_EQ(b.flags, JNL_BLT_SOURCE);
    EXPECT_EQ(std::vector<LONG>(b.dst, b.dst + 4), (std::vector<LONG>{8, 8, 12, 12}));
    // Black where the mask is set, the white read back elsewhere.
    EXPECT_EQ(b.data[0], 0);
    EXPECT_EQ(b.data[3], 0xFF);

    // A masked stretch takes the same way: the 4 x 4 source arrives as one 8 x 8 copy with no
    // trace of the mask in the record.
    RECTL srcRect = {0, 0, 4, 4}, big = {0, 0, 8, 8};
    ASSERT_TRUE(JnlStretchBlt(pso, src.pso, mask.pso, nullptr, nullptr, nullptr, nullptr, &big,
                              &srcRect, &ptl, COLORONCOLOR));
    b = Only();
    EXPECT_EQ(b.rop, 0xCCCC);
    EXPECT_EQ(std::vector<LONG>(b.dst, b.dst + 4), (std::vector<LONG>{0, 0, 8, 8}));

    // Monochrome source AND brush: painted with the brush first, then
    // recorded as 0xEEEE without the brush.
    m_pdev->dwDriverMode &= ~DRVMODE_COLOR;
    Bitmap white(BMF_24BPP, 4, 1,
                 Rows24(4, 1, [](LONG, LONG, BYTE *p) { p[0] = p[1] = p[2] = 255; }));
    BRUSHOBJ red;
    memset(&red, 0, sizeof(red));
    red.iSolidColor = EngineColor(255, 0, 0);
    RECTL dst2 = {0, 0, 4, 1};
    // 0xEA combines source and brush with AND and then ORs the result into the destination. Once
    // the brush has been applied to the image, 0xEE, the OR of source and destination, does the
    // rest. White AND red is red, recorded as grey 75.
    ASSERT_TRUE(JnlBitBlt(&m_so, white.pso, nullptr, nullptr, nullptr, &dst2, &ptl, nullptr, &red,
                          &ptl, 0xEAEA));
    std::string others;
    std::vector<Blt> v = Blts(m_capture.bytes, &others);
    m_capture.bytes.clear();
    ASSERT_EQ(v.size(), 1u);
    // No brush record may appear, because the recorded ROP no longer uses a brush.
    EXPECT_EQ(others, "");
    EXPECT_EQ(v[0].rop, 0xEEEE);
    EXPECT_EQ(v[0].head.wFormat, 3);
    EXPECT_EQ(v[0].data,
              (Bytes{Grey(255, 0, 0), Grey(255, 0, 0), Grey(255, 0, 0), Grey(255, 0, 0)}));
}

// The user-mode stretch with a ROP records its brush and ROP with the image.
TEST_F(ImageRecords, StretchWithARopCarriesTheBrush)
{
    Colour();
    Bitmap bm(BMF_24BPP, 2, 1, {{1, 2, 3, 4, 5, 6}});
    BRUSHOBJ blue;
    memset(&blue, 0, sizeof(blue));
    blue.iSolidColor = EngineColor(0, 0, 255);
    RECTL src = {0, 0, 2, 1};
    // The order of the cases counts: the first one writes the brush record, and the second runs
    // with the same brush in the same stream.
    struct Case
    {
        const char *name;
        RECTL dst;
        std::vector<LONG> recorded;
        Bytes data;
    } cases[] = {
        {"well ordered", {0, 0, 4, 2}, {0, 0, 4, 2}, {1, 2, 3, 4, 5, 6, 0, 0}},
        {"mirrored", {2, 0, 0, 1}, {0, 0, 2, 1}, {4, 5, 6, 1, 2, 3, 0, 0}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        // 0xB8 depends on brush, source and destination, so the brush cannot be left out or folded
        // into a plain copy. In the mirrored case the ROP must survive the way through the turned
        // image.
        ASSERT_TRUE(JnlStretchBltROP(&m_so, bm.pso, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     &c.dst, &src, nullptr, COLORONCOLOR, &blue, 0xB8B8));
        std::string others;
        std::vector<Blt> v = Blts(m_capture.bytes, &others);
        m_capture.bytes.clear();
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0].rop, 0xB8B8);
        EXPECT_EQ(std::vector<LONG>(v[0].dst, v[0].dst + 4), c.recorded);
        EXPECT_EQ(v[0].data, c.data);
        // The first letter of the name picks the well ordered case. The mirrored one expects no
        // brush record, as the same colour is already set. Blue is 0x0000FF to the engine and
        // appears as FF0000 in the brush record.
        EXPECT_EQ(others, c.name[0] == 'w' ? "SETBRUSH solid color=FF0000\n" : "");
    }
}

// Surfaces an application hands in need not have the strides the engine
// would give them: rows shorter than their pixels, bottom-up rows, a
// rectangle reaching past the surface. What lies outside reads as zeros.
TEST_F(ImageRecords, OddSurfacesAreReadOnlyWithinTheirRows)
{
    // Two rows of 5 pixels of 24 bits in 8 bytes each, bottom-up.
    Bytes memory = {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18};
    SURFOBJ so;
    memset(&so, 0, sizeof(so));
    so.sizlBitmap = {5, 2};
    so.iBitmapFormat = BMF_24BPP;
    so.iType = STYPE_BITMAP;
    // The negative stride starts at the second half of the memory, so 11 to 18 is the top row and
    // 1 to 8 the lower one. Five pixels would need 15 bytes, but a row has 8: two whole pixels and
    // two bytes of a third.
    so.lDelta = -8;
    so.pvBits = memory.data();
    so.pvScan0 = memory.data() + 8;
    so.cjBits = (ULONG)memory.size();
    // Four columns from pixel 1 on stay within the stated width but leave the row's bytes. The
    // third row lies below the surface.
    RECTL dst = {0, 0, 4, 3};
    POINTL ptl = {1, 0};

    Colour();
    ASSERT_TRUE(JnlBitBlt(&m_so, &so, nullptr, nullptr, nullptr, &dst, &ptl, nullptr, nullptr,
                          nullptr, 0xCCCC));
    Blt b = Only();
    EXPECT_EQ(b.head.lRowBytes, 12);
    // The top row is read from byte 3 on and yields 14 to 18 before the zeros begin. The byte that
    // would follow in memory belongs to no row of this surface, and for the lower row it would be
    // 11 from its neighbour.
    Bytes want = {14, 15, 16, 17, 18, 0, 0, 0, 0, 0, 0, 0, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0};
    // Extends the two rows of 12 bytes by a third one of zeros for the row below the surface.
    want.resize(36, 0);
    EXPECT_EQ(b.data, want);

    m_pdev->dwDriverMode &= ~DRVMODE_COLOR;
    ASSERT_TRUE(JnlBitBlt(&m_so, &so, nullptr, nullptr, nullptr, &dst, &ptl, nullptr, nullptr,
                          nullptr, 0xCCCC));
    b = Only();
    EXPECT_EQ(b.head.wFormat, 3);
    EXPECT_EQ(b.head.lRowBytes, 4);
    // A pixel that is partly outside its row counts as black: of pixel 2 only the bytes 17 and 18
    // exist, and its grey is 0 rather than the 12 these two would give.
    EXPECT_EQ(b.data, (Bytes{Grey(16, 15, 14), 0, 0, 0, Grey(6, 5, 4), 0, 0, 0, 0, 0, 0, 0}));
}

namespace {

// The pattern and translation the realisation below hands to the journal.
SURFOBJ *g_psoPattern;
XLATEOBJ *g_pxloPattern;

// The engine calls this while it realises a brush and has no parameter for test data, so pattern
// and translation come from the two globals. They must be set before the brush is realised.
// HS_DDI_MAX says that the brush is not one of the standard hatches.
BOOL RealizeTestPattern(BRUSHOBJ *pbo, SURFOBJ *psoTarget, SURFOBJ *, SURFOBJ *, XLATEOBJ *, ULONG)
{
    return JnlRealizeBrush(pbo, psoTarget, g_psoPattern, nullptr, g_pxloPattern, HS_DDI_MAX);
}

} // namespace

// Pattern brushes carry their image under the rules of the source images:
// the colour table by the translation (RGB entries with red and blue
// exchanged, none without a translation), bit-field masks by the source.
TEST_F(ImageRecords, PatternBrushesFollowTheImageRules)
{
    // The realisation entry is the one the engine needs here, and no drawing call is hooked.
    DeviceSurface device(m_pdev, INDEX_DrvRealizeBrush, (PFN)RealizeTestPattern, 0);
    SURFOBJ *pso = device.pso;
    ASSERT_NE(pso, nullptr);

    Colour();
    HPALETTE hpal32 = EngCreatePalette(PAL_BITFIELDS, 0, NULL, 0xFF0000, 0x00FF00, 0x0000FF);
    HPALETTE hpalDev = EngCreatePalette(PAL_BGR, 0, NULL, 0, 0, 0);
    XLATEOBJ *pxlo32 = zvplat::CreatePaletteXlateObj(hpal32, hpalDev);
    // Red and white with red in the low byte.
    XLATEOBJ *pxloRgb = zvplat::CreateTableXlateObj({0x0000FF, 0xFFFFFF}, PAL_RGB, PAL_BGR);
    // These outlive the loop, because the cases hold bare pointers to their translations.
    Xlate none(XK_NONE), trivial(XK_TRIVIAL), four(XK_TABLE4);
    struct Case
    {
        const char *name;
        ULONG iFormat;
        XLATEOBJ *pxlo;
        WORD format, encoding;
        // Table size in bytes: 8 for two colours, 16 for four, 12 for three channel masks and 0
        // for none.
        DWORD cbTable;
        std::vector<DWORD> table; // checked when given
    } cases[] = {
        {"1 bpp, RGB entries", BMF_1BPP, pxloRgb, 0, 0, 8, {0xFF0000, 0xFFFFFF}},
        {"1 bpp, trivial", BMF_1BPP, trivial.pxlo, 0, 0, 8, {0x000000, 0xFFFFFF}},
        {"1 bpp, no translation", BMF_1BPP, none.pxlo, 0, 0, 0, {}},
        {"4 bpp, four entries", BMF_4BPP, four.pxlo, 1, 0, 16, {}},
        {"16 bpp, trivial", BMF_16BPP, trivial.pxlo, 4, 0, 0, {}},
        {"32 bpp, bit fields", BMF_32BPP, pxlo32, 7, 3, 12, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bm(c.iFormat, 8, 8, {{0xA5, 0x5A, 0x11, 0x22}});
        g_psoPattern = bm.pso;
        g_pxloPattern = c.pxlo;
        // The colour 0 does not matter, since the realisation puts the pattern in its place. A new
        // brush for each case makes the engine realise it again with the current globals.
        BRUSHOBJ *pbo = zvplat::CreateSolidBrushObj(0, pso);
        ASSERT_NE(pbo, nullptr);
        // This call triggers the realisation and returns the finished brush record. The memory
        // belongs to the brush, so the checks must be done before the brush is deleted.
        const BYTE *pb = (const BYTE *)BRUSHOBJ_pvGetRbrush(pbo);
        ASSERT_NE(pb, nullptr);
        EXPECT_EQ(pb[2], JNL_BRUSH_PATTERN);
        DWORD cbPart;
        // The part size lies at byte 12 and the bitmap head at byte 16. Both are copied out, as
        // the record promises no alignment.
        memcpy(&cbPart, pb + 12, 4);
        JNLBITMAPHEAD head;
        memcpy(&head, pb + 16, sizeof(head));
        EXPECT_EQ(head.wFormat, c.format);
        EXPECT_EQ(head.wEncoding, c.encoding);
        EXPECT_EQ(head.cbTable, c.cbTable);
        EXPECT_EQ(cbPart, sizeof(head) + head.cbTable + head.cbData);
        // The size has been checked above without stopping the test. Testing it again keeps the
        // copy within the vector when the table has another size.
        if (!c.table.empty() && head.cbTable == 4 * c.table.size()) {
            std::vector<DWORD> table(c.table.size());
            memcpy(table.data(), pb + 16 + sizeof(head), head.cbTable);
            EXPECT_EQ(table, c.table);
        }
        // The record reads back whole.
        EXPECT_EQ(ZVJnlRecordSize(pb, 16 + cbPart), 16 + cbPart);
        zvplat::DeleteEngineBrush(pbo);
    }
    // The translations go first, then the palettes that one of them was built from.
    zvplat::DeleteEngineXlate(pxloRgb);
    zvplat::DeleteEngineXlate(pxlo32);
    EngDeletePalette(hpal32);
    EngDeletePalette(hpalDev);
}
