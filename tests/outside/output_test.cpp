// The user-mode output module found by module key: ordinal 1 opens the
// printer's port and the OUTPUTOPS entries deliver bytes unchanged, in order.
#include <cstring>

#include "compress.h"
#include "driver_printer.h"
#include "modulekey.h"
#include "outputops.h"
#include "platform_fixture.h"
#include "win/loader.h"
#include "win/spooler.h"
#include "zvplat/spooler.h"

// An empty fixture: the name only groups the tests, and the setup they need comes from
// ZvPlatformTest.
class UserOutput : public ZvPlatformTest
{};

TEST_F(UserOutput, WritesReachThePortInOrder)
{
    ASSERT_TRUE(InstallDriverPrinter("ZV Out"));
    HANDLE hPrinter = nullptr;
    ASSERT_TRUE(OpenPrinterA((LPSTR) "ZV Out", &hPrinter, NULL));

    CHAR szPath[MAX_PATH];
    std::string dataFile = std::string(ZV_DRIVER_FOLDER) + "zvdrv.ini";
    ASSERT_EQ(ZVGetModuleName(NULL, MK_OUTPUT, szPath, dataFile.c_str()), 1);
    HMODULE hModule = LoadLibraryA(szPath);
    ASSERT_NE(hModule, nullptr);
    // Binding is by number: MAKEINTRESOURCEA carries the ordinal in the argument that otherwise
    // points to a name.
    auto pfnOpen = (PFN_OutputOpen)GetProcAddress(hModule, MAKEINTRESOURCEA(OUTPUT_ORDINAL_OPEN));
    ASSERT_NE(pfnOpen, nullptr);

    OUTPUTPARAM param;
    // Fields not set below go to the module as zero instead of stack contents.
    memset(&param, 0, sizeof(param));
    param.dwMode = 2;
    param.hPrinter = hPrinter;
    OUTPUTOPS *pOps = nullptr;
    ASSERT_EQ(pfnOpen(&param, &pOps), 1);
    // The 0x00 in second place is why the length is passed: a write that treated the data as a
    // string would stop after 0x1B.
    const BYTE raw[] = {0x1B, 0x00, 0xFF, '\n'};
    EXPECT_TRUE(pOps->pfnWrite(pOps, raw, sizeof(raw)));
    EXPECT_TRUE(pOps->pfnWriteString(pOps, "text;"));
    // These are the module's own formats. Here %l alone prints a LONG and %ul a ULONG; the C
    // library would read %l as a length prefix and %ul as %u followed by a letter l.
    EXPECT_TRUE(pOps->pfnPrintf(pOps, "%l,%ul,%d,%s,%%", (LONG)-5, (ULONG)0xFFFFFFFF, 42, "end"));
    EXPECT_TRUE(pOps->pfnFlush(pOps));
    EXPECT_TRUE(pOps->pfnFinish(pOps));
    // The explicit length 4 keeps the bytes after the embedded zero in the expected string.
    EXPECT_EQ(ReadPort("ZV Out"), std::string("\x1B\x00\xFF\n", 4) + "text;-5,4294967295,42,end,%");

    // A printer handle that is not one fails the open.
    param.hPrinter = (HANDLE)0x1234;
    EXPECT_LT(pfnOpen(&param, &pOps), 0);
    FreeLibrary(hModule);
    ClosePrinter(hPrinter);
}

TEST_F(UserOutput, TheUserModeCompressionModuleBindsItsOrdinals)
{
    ASSERT_TRUE(InstallDriverPrinter("ZV Comp"));
    CHAR szPath[MAX_PATH];
    std::string dataFile = std::string(ZV_DRIVER_FOLDER) + "zvdrv.ini";
    ASSERT_EQ(ZVGetModuleName(NULL, MK_COMPRESS, szPath, dataFile.c_str()), 1);
    HMODULE hModule = LoadLibraryA(szPath);
    ASSERT_NE(hModule, nullptr);
    for (WORD ordinal : {ZVCOMPUM_ORD_GETCOMPRESSBUFFERSIZE, ZVCOMPUM_ORD_COMPRESSIMAGE,
                         ZVCOMPUM_ORD_EXPANDRLE, ZVCOMPUM_ORD_COMPRESSGLYPH})
        EXPECT_NE(GetProcAddress(hModule, MAKEINTRESOURCEA(ordinal)), nullptr) << ordinal;
    // One glyph through ordinal 7: an 8x1 row of ink.
    auto pfnGlyph =
        (PFN_ZVCompressGlyph)GetProcAddress(hModule, MAKEINTRESOURCEA(ZVCOMPUM_ORD_COMPRESSGLYPH));
    // At one bit per pixel the 8x1 glyph fills exactly one byte, and 0xFF sets all eight pixels.
    const BYTE bits[1] = {0xFF};
    BYTE out[64];
    EXPECT_GT(pfnGlyph(8, 1, bits, out, sizeof(out)), 0u);
    FreeLibrary(hModule);
}
