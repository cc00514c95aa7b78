// A platform test whose dialogs come from a resource container the test
// writes and loads as a data module; no test may leave a window behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform_fixture.h"
#include "res_writer.h"
#include "win/loader.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"

class ZvDialogModuleTest : public ZvPlatformTest
{
  protected:
    // Writes the container at the Windows path, loads it into m_module and
    // counts the windows that are there before the test makes any.
    void LoadModule(const zvres::ContainerWriter &w, const char *path)
    {
        std::vector<uint8_t> bytes = w.Build();
        std::filesystem::path host = zvplat::HostPath(path);
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
        m_module = LoadLibraryExA(path, NULL, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(m_module, nullptr);
        m_windowsBefore = zvplat::ui::WindowCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(zvplat::ui::WindowCount(), m_windowsBefore) << "a window was left behind";
        FreeLibrary(m_module);
        zvplat::ui::ClearScript();
        ZvPlatformTest::TearDown();
    }

    HMODULE m_module = nullptr;
    size_t m_windowsBefore = 0;
};
