// The built module zvmark4 through its exports, as the printer interface
// DLL binds it: by name, and the bitmap helpers by ordinal.
#include <gtest/gtest.h>

#include <cstring>

#include "win/loader.h"
#include "wm_fixture.h"
#include "zvplat/spooler.h"
#include "zvplat/ui.h"

namespace {

// Loads the built module for each test, looks its entries up with GetProcAddress and calls two of
// them on the UI data prepared by WmTest. The module is loaded after the base set-up and released
// before the base tear-down. Results are read back from the stored record or the dialog's return
// value, as a real caller would see them.
class WatermarkModule : public WmTest
{
  protected:
    void SetUp() override
    {
        WmTest::SetUp();
        m_hMark = LoadLibraryA(ZV_DRIVER_FOLDER "zvmark4.so");
        ASSERT_NE(m_hMark, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp failed, and then there is no handle to
        // free.
        if (m_hMark)
            FreeLibrary(m_hMark);
        WmTest::TearDown();
    }
    HMODULE m_hMark = NULL;
};

TEST_F(WatermarkModule, EntriesByNameAndOrdinal)
{
    const char *names[] = {"WatermarkDialog", "MakingTextStamp",           "WaterAddDeleteDlg",
                           "CreateSmallDIB",  "CreateTextWatermarkBitmap", "ReadDib",
                           "ReadResDib"};
    for (const char *n : names)
        EXPECT_NE(GetProcAddress(m_hMark, n), nullptr) << n;
    const struct
    {
        WORD ord;
        const char *name;
    } ords[] = {{101, "WaterAddDeleteDlg"}, {102, "MakingTextStamp"},
                {103, "CreateSmallDIB"},    {104, "CreateTextWatermarkBitmap"},
                {105, "ReadDib"},           {106, "ReadResDib"}};
    // MAKEINTRESOURCEA passes the ordinal in place of a name pointer. Equal addresses prove that
    // both routes reach the same function, since the loop above has checked that the names
    // resolve.
    for (const auto &o : ords)
        EXPECT_EQ(GetProcAddress(m_hMark, MAKEINTRESOURCEA(o.ord)), GetProcAddress(m_hMark, o.name))
            << o.ord;
    // Internal routines stay inside the module.
    EXPECT_EQ(GetProcAddress(m_hMark, "SaveTagFile"), nullptr);
}

TEST_F(WatermarkModule, MakingTextStampThroughTheModule)
{
    SeedStandardMarks(1);
    // The cast must match the exported signature exactly; neither the compiler nor the loader
    // checks it.
    auto pfn = (BOOL(*)(PUIDATA, DWORD))GetProcAddress(m_hMark, "MakingTextStamp");
    ASSERT_NE(pfn, nullptr);
    EXPECT_TRUE(pfn(&m_ui, 0));
    WATERMARKTAGRECORD rec = Stored(1);
    EXPECT_NE(std::string(rec.szImage).find("\\WAT"), std::string::npos);
}

TEST_F(WatermarkModule, DialogThroughTheModuleCancels)
{
    SeedStandardMarks(1);
    zvplat::ui::ClearScript();
    // The action has to be queued before the call, because the dialog does not return until
    // something closes it.
    zvplat::ui::Push(zvplat::ui::CancelAction());
    auto pfn = (BOOL(*)(HWND, HINSTANCE, PUIDATA, DWORD))GetProcAddress(m_hMark, "WatermarkDialog");
    ASSERT_NE(pfn, nullptr);
    EXPECT_FALSE(pfn(NULL, m_hUiRes, &m_ui, 0));
    EXPECT_EQ(zvplat::ui::WindowCount(), 0u);
}

} // namespace
