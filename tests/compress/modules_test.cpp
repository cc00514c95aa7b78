// Both compression modules load from the driver folder and export their entries by name
// and through their ordinal tables.
#include "compress.h"
#include "win/loader.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <map>
#include <string>

namespace {

// Owns one dlopen handle for the length of a test. A failed load leaves h null, so a test must
// assert on h before it uses the module.
struct Module
{
    void *h = nullptr;
    explicit Module(const char *name)
    {
        // RTLD_NOW resolves undefined functions at load, so a missing one shows up here as a null
        // handle. RTLD_LOCAL keeps the exports out of the global lookup, which matters because
        // both modules export some of the same names.
        h = dlopen((std::string(ZV_DRIVER_DIR) + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~Module()
    {
        if (h)
            dlclose(h);
    }
    std::map<int, std::string> Ordinals() const
    {
        std::map<int, std::string> m;
        auto *table = (const ZVORDINALEXPORT *)dlsym(h, ZV_ORDINAL_TABLE_NAME);
        // The table ends at an entry whose pszName is null. If the table symbol itself is absent,
        // the loop does not run and the map comes back empty.
        for (; table && table->pszName; table++)
            m[table->wOrdinal] = table->pszName;
        return m;
    }
};

TEST(CompressModules, Zvpack3ExportsEveryEntryByNameAndOrdinal)
{
    Module mod("zvpack3.so");
    ASSERT_NE(mod.h, nullptr) << dlerror();
    std::map<int, std::string> expected = {
        {1, "ZVCompressBitsImage"},    {2, "ZVCompressGlyph"}, {3, "ZVCompressImage"},
        {4, "ZVExpandBitsRLE"},        {5, "ZVExpandRLE"},     {6, "ZVGetCompressBitsBufferSize"},
        {7, "ZVGetCompressBufferSize"}};
    // Whole maps are compared, so an extra ordinal fails the test just as a missing or renamed one
    // does.
    EXPECT_EQ(mod.Ordinals(), expected);
    for (auto &e : expected)
        EXPECT_NE(dlsym(mod.h, e.second.c_str()), nullptr) << e.second;
}

TEST(CompressModules, UserModeModuleHasTheOrdinalsThePageGeneratorBinds)
{
    Module mod("zvcompum.so");
    ASSERT_NE(mod.h, nullptr) << dlerror();
    std::map<int, std::string> ords = mod.Ordinals();
    // Ordinals 3, 4 and 6 are gaps that must stay absent, since the map comparison rejects
    // additional entries.
    std::map<int, std::string> expected = {{1, "ZVGetCompressBufferSize"},
                                           {2, "ZVCompressImage"},
                                           {5, "ZVExpandRLE"},
                                           {7, "ZVCompressGlyph"}};
    EXPECT_EQ(ords, expected);
    // Bound by ordinal as the generator does: size, compress 8-bit grey rows, glyph.
    auto pfnSize = (PFN_ZVGetCompressBufferSize)dlsym(mod.h, ords[1].c_str());
    auto pfnCompress = (PFN_ZVCompressImage)dlsym(mod.h, ords[2].c_str());
    auto pfnGlyph = (PFN_ZVCompressGlyph)dlsym(mod.h, ords[7].c_str());
    ASSERT_TRUE(pfnSize && pfnCompress && pfnGlyph);
    BITMAPINFOHEADER bmi = {};
    bmi.biSize = 44;
    bmi.biWidth = 4;
    // The negative height marks a top-down image of one row; four 8-bit pixels already fill a
    // DWORD-aligned row.
    bmi.biHeight = -1;
    bmi.biPlanes = 1;
    bmi.biBitCount = 8;
    bmi.biSizeImage = 4;
    uint8_t grey[4] = {100, 100, 100, 100}, out[16];
    DWORD cbWork = pfnSize(ZVCOMP_MAKEWORD(10, 0), 0, 0, 4, 1, &bmi);
    ASSERT_NE(cbWork, 0u);
    std::vector<uint8_t> work(cbWork);
    // The output limit passed is 4 although the buffer has 16 bytes, and the stream must come out
    // as 3.
    ASSERT_EQ(pfnCompress(ZVCOMP_MAKEWORD(10, 0), 0, 0, 4, 1, &bmi, 0, grey, out, 4, work.data()),
              3u);
    EXPECT_EQ(out[0], 0x3F);
    uint8_t glyph[3] = {0xF0, 0xF0, 0xF0};
    EXPECT_EQ(pfnGlyph(4, 3, glyph, out, 3), 3u); // F0 F0 01
    // With room for 2 of the 3 bytes the call must return 0, not a truncated length.
    EXPECT_EQ(pfnGlyph(4, 3, glyph, out, 2), 0u);
}

} // namespace
