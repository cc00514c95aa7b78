// A machine with one installed printer whose driver folder lies outside the
// root, as the build's driver folder does, and a helper that runs a body in
// several forked processes at once.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform_fixture.h"
#include "win/spooler.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

class MachineTest : public ZvPlatformTest
{
  protected:
    void SetUp() override
    {
        ZvPlatformTest::SetUp();
        std::string tmpl = (std::filesystem::temp_directory_path() / "zvoutside-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_outside = tmpl;
        m_build = m_outside + "/driver";
        std::filesystem::create_directories(m_build);
        std::ofstream(m_build + "/ZVDATA.INI") << "[User Mode Printer Driver Information]\n";
        std::ofstream(m_build + "/zvgraph7.so") << "graphics";
        ASSERT_TRUE(Install(kPrinter)) << GetLastError();
    }

    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_outside, ec);
        ZvPlatformTest::TearDown();
    }

    bool Install(const std::string &name, const std::string &port = "")
    {
        zvplat::PrinterSetup setup;
        setup.printerName = name;
        setup.driverName = "ZV Laser 9";
        setup.driverHostFolder = m_build;
        setup.dataFile = "ZVDATA.INI";
        setup.graphicsDll = "zvgraph7.so";
        setup.port = port;
        return zvplat::InstallPrinter(setup);
    }

    HANDLE Open(const std::u16string &name, DWORD dwAccess = PRINTER_ALL_ACCESS)
    {
        PRINTER_DEFAULTSW def = {NULL, NULL, dwAccess};
        HANDLE h = NULL;
        if (!OpenPrinterW((LPWSTR)name.c_str(), &h, &def))
            return NULL;
        return h;
    }

    // Runs body(i) in `count` child processes at once; the exit codes, in order
    // (0 when the body answered true).
    static std::vector<int> InProcesses(int count, const std::function<bool(int)> &body)
    {
        std::vector<pid_t> children;
        for (int i = 0; i < count; i++) {
            pid_t pid = fork();
            if (pid == 0)
                _exit(body(i) ? 0 : 1);
            children.push_back(pid);
        }
        std::vector<int> codes;
        for (pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        }
        return codes;
    }

    static std::string ReadHost(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static constexpr const char *kPrinter = "ZV Office Laser";
    std::string m_outside; // a folder outside the machine root
    std::string m_build;   // the driver folder the printer was installed from
};
