// Module keys: the four key tables, the data-file lookup of the despooler
// side and the kernel section scan.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "modulekey.h"
#include "platform_fixture.h"
#include "zvplat/engine.h"
#include "zvplat/machine.h"

namespace fs = std::filesystem;

// Follows a module index from its key name to the path or value read from a data file. The table
// test needs no files, the fixture tests write their data files into the simulated machine first,
// and the scan test passes text straight from memory. The rules differ by side: the value "Error"
// counts as missing in the despooler-side lookup but is an ordinary value for the kernel scan.
TEST(ModuleKeyTable, IndexesNameTheKeysOfEachBuild)
{
    struct Case
    {
        int index;
        // The loop's build number indexes this array directly, so the columns must keep the order
        // of ZVKEYBUILD. A nullptr means that the build has no key for the index: 22 gives
        // "DrvMonoModule" in the third column and nothing in the fourth.
        const char *keys[ZVKB_MAX]; // U28, U34, S76, K8
    } cases[] = {
        {1, {"ResourceModule", "ResourceModule", "SplResourceModule", "ResourceModule"}},
        {3, {nullptr, "ImagePageModule", nullptr, "ImagePageModule"}},
        {7, {"OutputModule", "OutputModule", "OutputModule", "OutputModule"}},
        {8, {nullptr, nullptr, nullptr, "ColorManageModule"}},
        {22, {"UIResourceModule", "UIResourceModule", "DrvMonoModule", nullptr}},
        {70, {nullptr, nullptr, "OutPutResouceNum", nullptr}},
        {78, {nullptr, "KMOutputModule", nullptr, nullptr}},
        {79, {nullptr, nullptr, "UMDModule95", nullptr}},
        {92, {"HelpFileHighEndS", "HelpFileHighEndS", nullptr, nullptr}},
        {0, {nullptr, nullptr, nullptr, nullptr}},
        {9, {nullptr, nullptr, nullptr, nullptr}},
        {93, {nullptr, nullptr, nullptr, nullptr}},
        {-1, {nullptr, nullptr, nullptr, nullptr}},
    };
    for (const Case &c : cases) {
        for (int b = 0; b < ZVKB_MAX; b++) {
            SCOPED_TRACE("index " + std::to_string(c.index) + " build " + std::to_string(b));
            LPCSTR key = ZVModuleKeyName((ZVKEYBUILD)b, c.index);
            if (c.keys[b] == nullptr) {
                EXPECT_EQ(key, nullptr);
            } else {
                EXPECT_STREQ(key, c.keys[b]);
            }
        }
    }
}

class ModuleKeyFile : public ZvPlatformTest
{
  protected:
    // Writes a data file at a Windows path of the machine.
    void WriteDataFile(const std::string &winPath, const std::string &text)
    {
        std::string host = zvplat::HostPath(winPath);
        // An ofstream creates the file but not its folders, so these must exist first.
        fs::create_directories(fs::path(host).parent_path());
        // Binary mode keeps the line ends as the test wrote them. The temporary stream closes at
        // the end of the statement, so the text is on disk before a lookup reads it.
        std::ofstream(host, std::ios::binary) << text;
    }
};

TEST_F(ModuleKeyFile, DespoolerSideLookupJoinsValueToTheDataFileFolder)
{
    const char *dataFile = "C:\\Drivers\\Zv\\zvdrv.ini";
    WriteDataFile(dataFile, "[User Mode Printer Driver Information]\r\n"
                            "OutputModule=zvumout.so\r\n"
                            "JobConModule=Error\r\n"
                            "ZjlGenModule=\r\n");
    struct Case
    {
        int index;
        int result;
        // A nullptr skips the check of the buffer, as a failed lookup is judged by its result
        // alone. Index 11 reads the empty ZjlGenModule value, so its path is the folder with
        // nothing after the backslash.
        const char *path;
    } cases[] = {
        {7, 1, "C:\\Drivers\\Zv\\zvumout.so"},
        {28, 0, nullptr},             // the value "Error" counts as missing
        {11, 1, "C:\\Drivers\\Zv\\"}, // an empty value is a value
        {1, 0, nullptr},              // key missing from the file
        {5, 0, nullptr},              // index not in the despooler-side table
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        CHAR out[MAX_PATH] = "";
        EXPECT_EQ(ZVGetModuleName(NULL, c.index, out, dataFile), c.result);
        if (c.path) {
            EXPECT_STREQ(out, c.path);
        }
    }
}

TEST_F(ModuleKeyFile, UnreadableDataFilesFailTheLookup)
{
    struct Case
    {
        const char *name;
        // The binary row passes its length, 21, because the text contains NULs; without it the
        // string would end after the first four bytes. Its first literal is split because the E of
        // "ELF" would otherwise be read as part of the hex escape.
        std::string text; // "" with write=false: no file at all
        bool write;
    } cases[] = {
        {"missing", "", false},
        {"empty", "", true},
        {"binary",
         std::string("\x7f"
                     "ELF\x00\x01\x02OutputModule=x\x00",
                     21),
         true},
        {"no section", "OutputModule=zvumout.so\r\n", true},
        {"other section", "[Kernel Mode Printer Driver Information]\r\nOutputModule=zvkmout.so\r\n",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The row's position makes the path unique, so no row reads a file written by another: the
        // row "empty" at position 1 uses C:\D\f1.ini.
        std::string path =
            std::string("C:\\D\\") + (c.write ? "f" : "none") + std::to_string(&c - cases) + ".ini";
        if (c.write)
            WriteDataFile(path, c.text);
        CHAR out[MAX_PATH];
        EXPECT_EQ(ZVGetModuleName(NULL, 7, out, path.c_str()), 0);
    }
    CHAR out[MAX_PATH];
    EXPECT_EQ(ZVGetModuleName(NULL, 7, nullptr, "C:\\D\\f1.ini"), 0);
    EXPECT_EQ(ZVGetModuleName(NULL, 7, out, nullptr), 0);
}

TEST_F(ModuleKeyFile, AValueThatOverflowsThePathFails)
{
    std::string value(250, 'm');
    WriteDataFile("C:\\Drivers\\Zv\\long.ini",
                  "[User Mode Printer Driver Information]\nOutputModule=" + value + "\n");
    CHAR out[MAX_PATH];
    EXPECT_EQ(ZVGetModuleName(NULL, 7, out, "C:\\Drivers\\Zv\\long.ini"), 0);
}

TEST(KernelSectionScan, FindsTheKeyLineAfterTheHeader)
{
    const std::string header = "[Kernel Mode Printer Driver Information]";
    struct Case
    {
        const char *name;
        // The header has to start a line, and both header and key match by exact case. A longer
        // key with the same beginning is passed over and the scan goes on to the next line. A
        // later section header does not end the search, so CompressModule is found below [Next].
        std::string text;
        int index;
        bool found;
        // A value of 15 characters is accepted and one of 16 makes the lookup fail; it is not cut
        // to fit.
        const char *value;
    } cases[] = {
        {"header on the first line", header + "\r\nOutputModule=zvkmout.so\r\n", 7, true,
         "zvkmout.so"},
        {"header later", "; note\n[Other]\nOutputModule=x\n" + header + "\nOutputModule=zvkmout.so",
         7, true, "zvkmout.so"},
        {"longer key first", header + "\nOutputModuleX=wrong.so\nOutputModule=right.so\n", 7, true,
         "right.so"},
        {"only the longer key", header + "\nOutputModuleX=wrong.so\n", 7, false, nullptr},
        {"Error is a value here", header + "\nOutputModule=Error\n", 7, true, "Error"},
        {"no header", "OutputModule=zvkmout.so\n", 7, false, nullptr},
        {"header not at a line start", " " + header + "\nOutputModule=zvkmout.so\n", 7, false,
         nullptr},
        {"header case differs", "[kernel mode printer driver information]\nOutputModule=a\n", 7,
         false, nullptr},
        {"key case differs", header + "\noutputmodule=a\n", 7, false, nullptr},
        {"15 characters", header + "\nOutputModule=abcdefghijklmno\n", 7, true, "abcdefghijklmno"},
        {"16 characters", header + "\nOutputModule=abcdefghijklmnop\n", 7, false, nullptr},
        {"value at the end of the text", header + "\nJournalModule=zvrec.so", 5, true, "zvrec.so"},
        {"key at the very end", header + "\nJournalModule", 5, false, nullptr},
        {"index not in the kernel table", header + "\nJobConModule=a\n", 28, false, nullptr},
        {"section not left", header + "\n[Next]\nCompressModule=zvpack3.so\n", 6, true,
         "zvpack3.so"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CHAR value[ZV_KERNEL_VALUE_MAX + 1] = "";
        // The scan gets the text's size, so a value may end with the last byte and need no line
        // end after it.
        BOOL found =
            GetModuleName((const BYTE *)c.text.data(), (ULONG)c.text.size(), c.index, value);
        EXPECT_EQ(found != FALSE, c.found);
        if (c.found) {
            EXPECT_STREQ(value, c.value);
        }
    }
}

TEST_F(ModuleKeyFile, KernelLookupReadsTheEngineDevicesDataFile)
{
    WriteDataFile("C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\zvdrv.ini",
                  "[Kernel Mode Printer Driver Information]\r\nJournalModule=zvrecord3.so\r\n");
    zvplat::EngineDeviceSetup setup;
    setup.dataFile = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\zvdrv.ini";
    HDEV hdev = zvplat::CreateEngineDevice(setup);
    WCHAR out[MAX_PATH];
    ASSERT_EQ(ZVGetModuleName(hdev, 5, out), 1);
    // The module path is built from the folder of the device's data file and the value found
    // there.
    EXPECT_EQ(std::u16string(out),
              u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\zvrecord3.so");
    EXPECT_EQ(ZVGetModuleName(hdev, 7, out), 0);  // key missing
    EXPECT_EQ(ZVGetModuleName(hdev, 28, out), 0); // not a kernel key
    EXPECT_EQ(ZVGetModuleName(hdev, 5, nullptr), 0);
    zvplat::DeleteEngineDevice(hdev);

    // This device names a data file that was not written, so a key that succeeded above now fails.
    zvplat::EngineDeviceSetup missing;
    missing.dataFile = u"C:\\nowhere\\zvdrv.ini";
    hdev = zvplat::CreateEngineDevice(missing);
    EXPECT_EQ(ZVGetModuleName(hdev, 5, out), 0);
    zvplat::DeleteEngineDevice(hdev);
}
