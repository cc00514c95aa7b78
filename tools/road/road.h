// The pieces of the print road that the print command and the tests share:
// turning a spooled journal stream into the spooler's steps, and reading the
// messages the driver raised.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "zvplat/spoolside.h"

// The spooled job as the spooler hands it on: page brackets around each
// page's records, everything else as writes. false for a malformed stream.
bool ZVRoadSpoolSteps(std::string_view spool, std::vector<zvplat::SpoolStep> *pSteps, int *pcPages,
                      bool bProgress);

// One spooled job: its spooler steps and how many pages it holds.
struct ZVRoadJob
{
    std::vector<zvplat::SpoolStep> steps;
    int cPages = 0;
};

// The spooled stream cut into the spooler's jobs: every StartDoc record of a
// starting document (type 17) begins a job of its own, as the spooler makes
// one job of each document an application prints; a continued document
// (type 18) stays in its job. false for a malformed stream.
bool ZVRoadSpoolJobs(std::string_view spool, std::vector<ZVRoadJob> *pJobs, bool bProgress);

// One spooled job's place in the spool file, cut as ZVRoadSpoolJobs cuts
// them, and how many pages it holds.
struct ZVRoadJobSpan
{
    uint64_t offset = 0;
    uint64_t size = 0;
    int cPages = 0;
};

enum ZVRoadScan
{
    ZVROAD_SCAN_OK,
    ZVROAD_SCAN_EMPTY,    // nothing spooled: the file is empty or cannot be read
    ZVROAD_SCAN_MALFORMED // a record that is not whole or not well formed
};

// Reads the spool file once, a block at a time (a record larger than a block
// is held whole), and finds its jobs; nothing of the file is kept.
ZVRoadScan ZVRoadScanSpoolFile(const std::string &path, std::vector<ZVRoadJobSpan> *pJobs,
                               bool bProgress);

// A spool file still being written: the reader that follows it looks for
// more bytes every 2 ms until the writer has finished (or the job is
// cancelled), and at once when either happens.
class ZVRoadSpoolTail
{
  public:
    // Whether the file has grown past *pEnd (then *pEnd is its new size);
    // waits while the writer is not finished.
    bool Grown(int fd, uint64_t *pEnd);
    void Finish(bool bCancel);
    bool Cancelled() const { return m_bCancel.load(); }

  private:
    std::atomic<bool> m_bDone{false}, m_bCancel{false};
    std::mutex m_mutex;
    std::condition_variable m_written;
};

// The spool file read page by page as the steps are played: one job's
// steps, the same as ZVRoadSpoolSteps cuts them, with only the records of
// the step being cut held. Failed after a read error or a malformed record.
class ZVRoadSpoolReader : public zvplat::SpoolStepSource
{
  public:
    ZVRoadSpoolReader(const std::string &path, const ZVRoadJobSpan &span);
    // The file's first job followed from its start as it is written; a second
    // job in it fails the reader (AnotherJob then says so).
    ZVRoadSpoolReader(const std::string &path, ZVRoadSpoolTail *pTail);
    ~ZVRoadSpoolReader() override;
    ZVRoadSpoolReader(const ZVRoadSpoolReader &) = delete;
    ZVRoadSpoolReader &operator=(const ZVRoadSpoolReader &) = delete;
    bool Next(zvplat::SpoolStep *pStep) override;
    bool Failed() const override { return m_bFailed; }
    // Waits until the next step is whole (or the steps end or fail); whether
    // there is one.
    bool Ready();
    bool AnotherJob() const { return m_bAnotherJob; }
    int Pages() const { return m_cPages; }

  private:
    int m_fd = -1;
    uint64_t m_pos = 0, m_end = 0; // the file's bytes still to be read
    std::vector<BYTE> m_buffer;
    size_t m_start = 0, m_filled = 0; // unread records in the buffer
    zvplat::SpoolStep m_write;        // the write being gathered
    std::deque<zvplat::SpoolStep> m_ready;
    bool m_bDone = false, m_bFailed = false, m_bAnotherJob = false;
    int m_cPages = 0;
    size_t m_cRecords = 0;
    ZVRoadSpoolTail *m_pTail = nullptr;
};

// The messages the driver raised through the message program, one
// "message CODE: meaning" each, joined by "; "; "" for none.
std::string ZVRoadDriverMessages();
