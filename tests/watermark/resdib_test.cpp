// Bitmaps of the stamp resource module: packed DIBs found by the id that a
// predefined mark's image field starts with.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "le.h"
#include "res_writer.h"
#include "driver_printer.h"
#include "wm_dialog.h"
#include "win/loader.h"
#include "wm_fixture.h"
#include "zvplat/machine.h"

namespace {

// Runs ReadResDib against a small resource module built for each test. SetUp writes a container
// with a good bitmap as id 7 and a damaged one as id 8, loads it as a data file and hangs the
// handle into m_ui, where ReadResDib looks for it. Read then asks for one id and checks the output
// that goes with the result code.
class StampResource : public WmTest
{
  protected:
    void SetUp() override
    {
        WmTest::SetUp();
        zvres::ContainerWriter w;
        std::vector<BYTE> bmp = MakeBmp(40, 20, 1);
        // A bitmap resource is a packed DIB, so the 14 bytes of the file header are left off.
        w.AddRaw(zvres::RES_BITMAP, 7, std::vector<uint8_t>(bmp.begin() + 14, bmp.end()));
        std::vector<BYTE> bad(bmp.begin() + 14, bmp.end());
        // Overwrites the header's size field, making id 8 present but unreadable.
        LePut32(&bad[0], 20);
        w.AddRaw(zvres::RES_BITMAP, 8, std::vector<uint8_t>(bad.begin(), bad.end()));
        std::vector<uint8_t> bytes = w.Build();
        std::string host = zvplat::HostPath("C:\\stamp\\zvstamp.rsc");
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded.
        std::ofstream(host, std::ios::binary)
            .write((const char *)bytes.data(), (std::streamsize)bytes.size());
        m_hStamp = LoadLibraryExA("C:\\stamp\\zvstamp.rsc", NULL, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(m_hStamp, nullptr);
        m_ui.hStampResource = m_hStamp;
    }
    void TearDown() override
    {
        if (m_hStamp)
            FreeLibrary(m_hStamp);
        WmTest::TearDown();
    }
    int Read(WORD wId)
    {
        CHAR field[WM_PATH_SIZE] = {0};
        LePut16(field, wId);
        PBYTE pDib = nullptr;
        DWORD cb = 0;
        int code = ReadResDib(field, &pDib, &cb, &m_ui);
        if (code == DIB_OK) {
            EXPECT_EQ(GetDibWidth(pDib), 40);
            EXPECT_EQ(GetDibHeight(pDib), 20);
            EXPECT_EQ(cb, 40 + 8 + 8u * 20); // rows of 40 bits take 8 bytes
        } else {
            EXPECT_EQ(pDib, nullptr);
        }
        WMFreeDib(pDib);
        return code;
    }
    HMODULE m_hStamp = NULL;
};

TEST_F(StampResource, ResultCodes)
{
    EXPECT_EQ(Read(7), DIB_OK);
    EXPECT_EQ(Read(8), DIB_BADHEADER);
    EXPECT_EQ(Read(9), DIB_NORESOURCE);
    // m_hStamp keeps the handle, so TearDown can still free the module.
    m_ui.hStampResource = NULL;
    EXPECT_EQ(Read(7), DIB_NORESOURCE);
}

} // namespace
