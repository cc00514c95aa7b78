// Names in the spooler's stored records and file names: a form name cannot
// add a record, job fields keep their text, a printer whose name lies outside
// the system code page finds its files, names that differ only in characters
// a path treats specially keep files of their own, and the spool and port
// files are the owner's alone.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "driver_printer.h"
#include "machine/machine_fixture.h"
#include "win/spooljob.h"
#include "zvplat/engine_session.h"
#include "zvplat/spoolside.h"

namespace fs = std::filesystem;

namespace {

class SpoolNames : public MachineTest
{
  protected:
    std::vector<std::string> FormNames(HANDLE hPrinter)
    {
        DWORD cbNeeded = 0, cReturned = 0;
        EnumFormsA(hPrinter, 1, NULL, 0, &cbNeeded, &cReturned);
        std::vector<BYTE> buffer(cbNeeded);
        EXPECT_TRUE(EnumFormsA(hPrinter, 1, buffer.data(), cbNeeded, &cbNeeded, &cReturned));
        std::vector<std::string> names;
        for (DWORD i = 0; i < cReturned; i++)
            names.push_back(((FORM_INFO_1A *)buffer.data())[i].pName);
        return names;
    }
};

TEST_F(SpoolNames, FormNamesWithControlCharactersAreRefused)
{
    HANDLE hPrinter = Open(u"ZV Office Laser");
    ASSERT_NE(hPrinter, nullptr);
    std::vector<std::string> before = FormNames(hPrinter);
    FORM_INFO_1A plain = {FORM_USER, (LPSTR) "Plain", {1000, 1000}, {0, 0, 1000, 1000}};
    ASSERT_TRUE(AddFormA(hPrinter, 1, (LPBYTE)&plain));
    before.push_back("Plain");

    for (const char *name : {"Card\n1\t2000\t2000\t0\t0\t2000\t2000\t1\tInjected", "Tab\tName",
                             "Return\r", "\x1b[1m"}) {
        SCOPED_TRACE(name);
        FORM_INFO_1A info = {FORM_USER, (LPSTR)name, {1000, 1000}, {0, 0, 1000, 1000}};
        SetLastError(0);
        EXPECT_FALSE(AddFormA(hPrinter, 1, (LPBYTE)&info));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_FORM_NAME);
        SetLastError(0);
        EXPECT_FALSE(SetFormA(hPrinter, (LPSTR) "Plain", 1, (LPBYTE)&info));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_FORM_NAME);
    }
    EXPECT_EQ(FormNames(hPrinter), before);

    // Names with the escape character itself and outside ASCII keep their text.
    std::u16string wide = u"50% Box \u03A9 %41";
    FORM_INFO_1W info = {FORM_USER, (LPWSTR)wide.c_str(), {1000, 1000}, {0, 0, 1000, 1000}};
    ASSERT_TRUE(AddFormW(hPrinter, 1, (LPBYTE)&info));
    BYTE buffer[256];
    DWORD cbNeeded = 0;
    ASSERT_TRUE(GetFormW(hPrinter, (LPWSTR)wide.c_str(), 1, buffer, sizeof buffer, &cbNeeded));
    EXPECT_EQ(std::u16string(((FORM_INFO_1W *)buffer)->pName), wide);
    ClosePrinter(hPrinter);
}

// A database written before names were escaped reads its names as they are.
TEST_F(SpoolNames, UnescapedFormsDatabaseReadsAsBefore)
{
    fs::path db = fs::path(m_root) / "spooler" / "forms.db";
    fs::create_directories(db.parent_path());
    std::ofstream(db) << "1\t1000\t1000\t0\t0\t1000\t1000\t1\tA%41 Card\n"
                      << "0\t2000\t2000\t0\t0\t2000\t2000\t0\tMine 100%\n";
    HANDLE hPrinter = Open(u"ZV Office Laser");
    ASSERT_NE(hPrinter, nullptr);
    EXPECT_EQ(FormNames(hPrinter), (std::vector<std::string>{"A%41 Card", "Mine 100%"}));
    FORM_INFO_1A info = {FORM_USER, (LPSTR) "Next", {1000, 1000}, {0, 0, 1000, 1000}};
    ASSERT_TRUE(AddFormA(hPrinter, 1, (LPBYTE)&info));
    EXPECT_EQ(FormNames(hPrinter), (std::vector<std::string>{"A%41 Card", "Mine 100%", "Next"}));
    ClosePrinter(hPrinter);
}

TEST_F(SpoolNames, JobFieldsKeepTheirText)
{
    zvplat::SpoolJobRecord job;
    job.printerName = kPrinter;
    job.document = "Line one\nLine two\r\n100% done";
    job.userName = "user=name";
    DWORD id = zvplat::AddSpoolJob(job);
    ASSERT_NE(id, 0u);
    HANDLE hPrinter = Open(u"ZV Office Laser");
    ASSERT_NE(hPrinter, nullptr);
    BYTE buffer[1024];
    DWORD cbNeeded = 0;
    ASSERT_TRUE(GetJobA(hPrinter, id, 1, buffer, sizeof buffer, &cbNeeded));
    EXPECT_EQ(std::string(((JOB_INFO_1A *)buffer)->pDocument), job.document);
    EXPECT_EQ(std::string(((JOB_INFO_1A *)buffer)->pUserName), job.userName);
    ClosePrinter(hPrinter);
}

// A printer document's name keeps its text in its job: an ANSI name in the
// system code page, and a wide name outside it.
TEST_F(SpoolNames, DocumentNamesKeepTheirTextInTheJob)
{
    zvplat::SetSystemCodePage(1252);
    HANDLE hPrinter = Open(u"ZV Office Laser");
    ASSERT_NE(hPrinter, nullptr);
    auto documentOf = [&](DWORD id) {
        BYTE buffer[1024];
        DWORD cbNeeded = 0;
        EXPECT_TRUE(GetJobW(hPrinter, id, 1, buffer, sizeof buffer, &cbNeeded));
        return std::u16string(((JOB_INFO_1W *)buffer)->pDocument);
    };
    DOC_INFO_1A ansi = {(LPSTR) "Caf\xE9 menu", NULL, NULL};
    DWORD id = StartDocPrinterA(hPrinter, 1, (LPBYTE)&ansi);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(documentOf(id), u"Caf\u00E9 menu");
    BYTE buffer[1024];
    DWORD cbNeeded = 0;
    ASSERT_TRUE(GetJobA(hPrinter, id, 1, buffer, sizeof buffer, &cbNeeded));
    EXPECT_STREQ(((JOB_INFO_1A *)buffer)->pDocument, "Caf\xE9 menu");
    EXPECT_TRUE(EndDocPrinter(hPrinter));

    std::u16string name = u"\u041F\u0435\u0447\u0430\u0442\u044C \u03A9";
    DOC_INFO_1W wide = {(LPWSTR)name.c_str(), NULL, NULL};
    id = StartDocPrinterW(hPrinter, 1, (LPBYTE)&wide);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(documentOf(id), name);
    EXPECT_TRUE(EndDocPrinter(hPrinter));
    ClosePrinter(hPrinter);
}

// The output modules find a printer's files through its open handle.
TEST_F(SpoolNames, PrinterOutsideTheCodePageFindsItsFiles)
{
    const std::string name = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xBD\xD1\x82\xD0\xB5\xD1\x80 \xCE\xA9";
    ASSERT_TRUE(Install(name)) << GetLastError();
    HANDLE hPrinter = Open(zvplat::Utf8ToUtf16(name));
    ASSERT_NE(hPrinter, nullptr);
    std::string spool = zvplat::PrinterSpoolHostPath(hPrinter);
    EXPECT_NE(spool, "");
    EXPECT_EQ(spool, zvplat::PrinterSpoolHostPath(name));
    EXPECT_NE(spool, zvplat::PrinterSpoolHostPath(std::string(kPrinter)));
    std::string port = zvplat::PrinterPortHostPath(hPrinter);
    EXPECT_NE(port, "");
    EXPECT_EQ(port, zvplat::HostPath(zvplat::PrinterPortPath(name)));
    ClosePrinter(hPrinter);
}

// The engine session and the spooler's despooling side open it too.
TEST_F(SpoolNames, PrinterOutsideTheCodePageCanPrint)
{
    const std::string name = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xBD\xD1\x82\xD0\xB5\xD1\x80 \xCE\xA9";
    ASSERT_TRUE(InstallDriverPrinter(name)) << GetLastError();
    {
        zvplat::EngineSession session;
        EXPECT_TRUE(session.Open(name)) << GetLastError();
    }
    zvplat::SpoolJobRecord job;
    job.printerName = name;
    DWORD jobId = zvplat::AddSpoolJob(job);
    ASSERT_NE(jobId, 0u);
    zvplat::DespoolResult result = zvplat::PlaySpooledJob(
        std::string(ZV_DRIVER_FOLDER) + "zvspool4.so", name, jobId, {}, zvplat::DespoolOptions());
    EXPECT_TRUE(result.started);
}

TEST_F(SpoolNames, EveryPrinterHasASpoolFileOfItsOwn)
{
    const std::vector<std::string> names = {"ZV a.b", "ZV a_b", "ZV a:b", "ZV a/b", "ZV a%2Eb"};
    std::set<std::string> paths;
    for (const std::string &name : names) {
        ASSERT_TRUE(Install(name)) << name;
        paths.insert(zvplat::PrinterSpoolHostPath(name));
    }
    EXPECT_EQ(paths.size(), names.size());
    EXPECT_EQ(paths.count(""), 0u);
    // Printer names match ignoring case, and so do their spool files.
    EXPECT_EQ(zvplat::PrinterSpoolHostPath(std::string("zv A.B")),
              zvplat::PrinterSpoolHostPath(std::string("ZV a.b")));
}

TEST_F(SpoolNames, SpoolAndPortFilesAreTheOwnersOnly)
{
    mode_t old = umask(022);
    // A port file left world-readable by an earlier run is closed again.
    std::string portHost = zvplat::HostPath(zvplat::PrinterPortPath(kPrinter));
    std::ofstream(portHost) << "earlier";
    chmod(portHost.c_str(), 0644);
    HANDLE hPrinter = Open(u"ZV Office Laser");
    ASSERT_NE(hPrinter, nullptr);
    for (const std::string &path :
         {zvplat::PrinterSpoolHostPath(hPrinter), zvplat::PrinterPortHostPath(hPrinter)}) {
        SCOPED_TRACE(path);
        ASSERT_NE(path, "");
        // As the output modules write them.
        FILE *file = fopen(path.c_str(), "ab");
        ASSERT_NE(file, nullptr);
        fputs("job", file);
        fclose(file);
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u);
    }
    ClosePrinter(hPrinter);
    umask(old);
}

} // namespace
