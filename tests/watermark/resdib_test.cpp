// Bitmaps of the stamp resource module: packed DIBs found by the id that a
// predefined mark's image field starts with.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "le.h"
#include "res_writer.h"
#include "driver_printer.h"
#include "wm_dialog.h"
#include "win/loader.h"
#include "wm_fixture.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"

namespace {

class StampResource : public WmTest
{
  protected:
    void SetUp() override
    {
        WmTest::SetUp();
        zvres::ContainerWriter w;
        std::vector<BYTE> bmp = MakeBmp(40, 20, 1);
        w.AddRaw(zvres::RES_BITMAP, 7, std::vector<uint8_t>(bmp.begin() + 14, bmp.end()));
        std::vector<BYTE> bad(bmp.begin() + 14, bmp.end());
        LePut32(&bad[0], 20);
        w.AddRaw(zvres::RES_BITMAP, 8, std::vector<uint8_t>(bad.begin(), bad.end()));
        std::vector<uint8_t> bytes = w.Build();
        std::string host = zvplat::HostPath("C:\\stamp\\zvstamp.rsc");
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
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
    m_ui.hStampResource = NULL;
    EXPECT_EQ(Read(7), DIB_NORESOURCE);
}

// The stamp resource module found by its module key, as the dialog finds it.
class StampModuleByKey : public WmTest
{
  protected:
    void SetUp() override
    {
        WmTest::SetUp();
        std::string ini = InstalledDriverFile("zvdrv.ini");
        std::ifstream in(ini);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string head = "[User Mode Printer Driver Information]\n";
        size_t at = text.find(head);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + head.size(), "StampResourceModule=zvstamp.rsc\n");
        std::ofstream(ini, std::ios::trunc) << text;
        zvres::ContainerWriter w;
        std::vector<BYTE> bmp = MakeBmp(64, 32, 1);
        w.AddRaw(zvres::RES_BITMAP, 7, std::vector<uint8_t>(bmp.begin() + 14, bmp.end()));
        std::vector<uint8_t> bytes = w.Build();
        std::ofstream(InstalledDriverFile("zvstamp.rsc"), std::ios::binary)
            .write((const char *)bytes.data(), (std::streamsize)bytes.size());
        zvplat::ui::ClearScript();
        zvplat::ui::ClearLogs();
    }
};

TEST_F(StampModuleByKey, ResourceBitmapMarkIsShownAndTheModuleFreed)
{
    SeedStandardMarks(2);
    HMODULE hSeen = NULL;
    zvplat::ui::Push(zvplat::ui::RunAction("shown", [&](HWND dlg) {
        hSeen = m_ui.hStampResource;
        PWMDLGSTATE ps = (PWMDLGSTATE)GetWindowLongPtrW(dlg, DWLP_USER);
        ASSERT_NE(ps->pPreview->pDib, nullptr);
        EXPECT_EQ(WMDibBitCount(ps->pPreview->pDib), 1);
        EXPECT_EQ(GetDibWidth(ps->pPreview->pDib), 128);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_WM_TEXT)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_WM_BROWSE)));
    }));
    zvplat::ui::Push(zvplat::ui::OkAction());
    ASSERT_TRUE(WatermarkDialog(NULL, m_hUiRes, &m_ui, 0));
    EXPECT_NE(hSeen, nullptr);
    EXPECT_EQ(m_ui.hStampResource, nullptr);
    EXPECT_TRUE(zvplat::ui::MessageBoxes().empty());
    EXPECT_EQ(LeGet16(m_dm.ex.abWatermark + 0), 2);
    EXPECT_EQ(LeGet16(m_dm.ex.abWatermark + WMB_FLAGS), WMF_PREDEFINED | WMF_RESBITMAP);
    EXPECT_EQ(LeGet16(m_dm.ex.abWatermark + WMB_IMAGEFILE), 7);
    EXPECT_TRUE(MakingTextStamp(&m_ui, 0));
    EXPECT_EQ(m_ui.hStampResource, nullptr);
}

} // namespace
