// Hand-made spooled jobs for the despooler tests, built from the record
// layouts, and a fixture with a printer, a data file of chosen module keys
// and readers for what the stand-ins recorded.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "jobsettings.h"
#include "platform_fixture.h"
#include "zvplat/spoolside.h"

#define TEST_PRINTER "ZV Despool"
#define TEST_MODEL   7

// A job as the spooler hands it over.
class JobStream
{
  public:
    // A settings record of the given type; edit() changes the block first.
    JobStream &Settings(BYTE bType, const std::function<void(JOBSETTINGS &)> &edit = {});
    JobStream &Page(const std::vector<BYTE> &data);
    JobStream &PassThroughPage(const std::vector<BYTE> &raw, const std::vector<BYTE> &after = {});
    JobStream &Raw(zvplat::SpoolStep::Kind kind, const std::vector<BYTE> &bytes = {});
    JobStream &Pause(DWORD ms);
    const std::vector<zvplat::SpoolStep> &Steps() const { return m_steps; }

    static JOBSETTINGS DefaultSettings();
    static std::string s_dataFile; // the data file every built block names

  private:
    std::vector<zvplat::SpoolStep> m_steps;
};

std::vector<BYTE> PageData(int iPage, size_t cb); // recognisable page bytes

// The Windows 95/98 road's job files as its rendering side writes them: a
// settings file leaves room for the signature before the block (edit()
// changes it first), a page file leaves the header slot before the records.
std::vector<BYTE> SettingsFileBytes(const std::function<void(JOBSETTINGS &)> &edit = {});
std::vector<BYTE> PageFileBytes(const std::vector<BYTE> &data);
std::vector<BYTE> Bytes(const std::string &s);

class DespoolTest : public ZvPlatformTest
{
  protected:
    void SetUp() override;
    // Writes the test data file; keys missing from `omit` are written.
    void WriteDataFile(const std::vector<std::string> &omit = {},
                       const std::map<std::string, std::string> &override = {});
    void Control(const std::string &file, const std::string &text);
    zvplat::DespoolResult Play(const JobStream &job, size_t chunk = 4096, DWORD jobId = 0);
    std::vector<std::string> Log(const std::string &name) const; // lines of <root>/name
    std::vector<std::string> Messages(size_t expected, int waitMs = 3000) const;
    std::vector<std::string> JobFilesLeft() const; // DSP*.tmp in the temporary folder
    std::string Port() const;
    DWORD AddJob(const std::string &machine = "\\\\CLIENT", const std::string &document = "Report");

    std::string m_port = "C:\\PORTS\\DESPOOL.PRN";
};

// Lines of a log that begin with a word.
std::vector<std::string> LinesStarting(const std::vector<std::string> &lines,
                                       const std::string &word);
