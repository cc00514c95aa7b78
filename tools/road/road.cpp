// Spooler steps from a journal stream, and the driver's messages.
#include "road.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "jnl_reader.h"
#include "zvplat/machine.h"

namespace {

// Cuts records into the spooler's steps: page brackets around each page's
// records, everything between them as one write.
template <class Emit>
void CutRecord(const BYTE *pb, DWORD cbRecord, zvplat::SpoolStep *pWrite, int *pcPages, Emit emit)
{
    // An empty write is dropped, so two page brackets with no records between them have no empty
    // step between them.
    auto flush = [&]() {
        if (!pWrite->bytes.empty())
            emit(std::move(*pWrite));
        *pWrite = zvplat::SpoolStep();
    };
    // The pending bytes go out before the bracket, and the page's own records, its start and end
    // records included, go out inside it. Records A, STARTPAGE, B, ENDPAGE, C give write(A),
    // StartPage, write(STARTPAGE B ENDPAGE), EndPage; C stays in *pWrite for the caller to emit at
    // the end of the stream.
    if (pb[0] == JNL_STARTPAGE) {
        flush();
        zvplat::SpoolStep start;
        start.kind = zvplat::SpoolStep::StartPage;
        emit(std::move(start));
    }
    pWrite->bytes.insert(pWrite->bytes.end(), pb, pb + cbRecord);
    if (pb[0] == JNL_ENDPAGE) {
        flush();
        zvplat::SpoolStep end;
        end.kind = zvplat::SpoolStep::EndPage;
        emit(std::move(end));
        ++*pcPages;
    }
}

// The records of a range of a file, read a block at a time into a buffer
// that grows only for a record larger than it.
enum RecordRead
{
    RECORD_OK,
    RECORD_END,
    RECORD_BAD
};

// On RECORD_OK *ppb points into *pBuffer and holds only until the next call, which may move or
// reallocate those bytes. The position, end, buffer and its two indexes carry over between calls
// and must be passed back unchanged.
RecordRead ReadRecord(int fd, uint64_t *pPos, uint64_t *pEnd, std::vector<BYTE> *pBuffer,
                      size_t *pStart, size_t *pFilled, const BYTE **ppb, DWORD *pcb,
                      ZVRoadSpoolTail *pTail = nullptr)
{
    uint64_t &end = *pEnd;
    const size_t cbBlock = 1 << 16;
    for (;;) {
        size_t cbHave = *pFilled - *pStart;
        if (cbHave != 0) {
            // A size of 0 is taken as a record not yet whole: more of the file is read and the
            // same bytes are tried again. It becomes an error only when the range has no more to
            // give.
            DWORD cb = ZVJnlRecordSize(pBuffer->data() + *pStart, (DWORD)cbHave);
            if (cb != 0) {
                *ppb = pBuffer->data() + *pStart;
                *pcb = cb;
                *pStart += cb;
                return RECORD_OK;
            }
        }
        if (*pPos >= end && pTail != nullptr && pTail->Grown(fd, &end))
            continue;
        // Bytes left over at the end of the range are a record cut short; a proper end falls
        // exactly between two records.
        if (*pPos >= end)
            return cbHave == 0 ? RECORD_END : RECORD_BAD;
        // More of the file: the unread bytes to the front, room for a block.
        if (*pStart != 0) {
            memmove(pBuffer->data(), pBuffer->data() + *pStart, cbHave);
            *pStart = 0;
            *pFilled = cbHave;
        }
        // The first call makes the buffer 65536 bytes. With 10 unread bytes carried over, 65546
        // are needed, so it doubles to 131072. There is thus room for a whole block behind the
        // unread bytes.
        if (pBuffer->size() < cbHave + cbBlock)
            pBuffer->resize(std::max(pBuffer->size() * 2, cbHave + cbBlock));
        // The read stops at the range's end even where the file goes on, so a reader of one job
        // does not take in bytes of the next.
        size_t cbWant = (size_t)std::min<uint64_t>(pBuffer->size() - *pFilled, end - *pPos);
        ssize_t got = pread(fd, pBuffer->data() + *pFilled, cbWant, (off_t)*pPos);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return RECORD_BAD; // unreadable, or shorter than it was
        *pFilled += (size_t)got;
        *pPos += (uint64_t)got;
    }
}

} // namespace

// Steps are appended and pages added to what the caller passes in. On false, the steps cut before
// the bad record remain in *pSteps.
bool ZVRoadSpoolSteps(std::string_view spool, std::vector<zvplat::SpoolStep> *pSteps, int *pcPages,
                      bool bProgress)
{
    const BYTE *pb = (const BYTE *)spool.data();
    DWORD cb = (DWORD)spool.size(), pos = 0;
    zvplat::SpoolStep write;
    while (pos < cb) {
        DWORD cbRecord = ZVJnlRecordSize(pb + pos, cb - pos);
        if (cbRecord == 0)
            return false;
        int cBefore = *pcPages;
        CutRecord(pb + pos, cbRecord, &write, pcPages,
                  [&](zvplat::SpoolStep &&step) { pSteps->push_back(std::move(step)); });
        if (bProgress && *pcPages != cBefore)
            fprintf(stderr, "zvprint: page %d spooled\n", *pcPages);
        pos += cbRecord;
    }
    // Records after the last page's end, or a stream without pages, are still pending here.
    if (!write.bytes.empty())
        pSteps->push_back(std::move(write));
    return true;
}

// Finds where each job lies without keeping its records: the spans follow one another from offset
// 0, each beginning where the one before ends. Spans found before a malformed record stay in
// *pJobs.
ZVRoadScan ZVRoadScanSpoolFile(const std::string &path, std::vector<ZVRoadJobSpan> *pJobs,
                               bool bProgress)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size <= 0) {
        if (fd >= 0)
            close(fd);
        return ZVROAD_SCAN_EMPTY;
    }
    uint64_t pos = 0, end = (uint64_t)st.st_size, offset = 0;
    std::vector<BYTE> buffer;
    size_t start = 0, filled = 0;
    const BYTE *pb = nullptr;
    DWORD cb = 0;
    int cPages = 0;
    RecordRead r;
    while ((r = ReadRecord(fd, &pos, &end, &buffer, &start, &filled, &pb, &cb)) == RECORD_OK) {
        // Every record that starts a document but the first of a job begins the next job.
        if (pJobs->empty() || (pb[0] == JNL_STARTDOC && pJobs->back().size != 0)) {
            ZVRoadJobSpan span;
            span.offset = offset;
            pJobs->push_back(span);
        }
        pJobs->back().size += cb;
        offset += cb;
        if (pb[0] == JNL_ENDPAGE) {
            pJobs->back().cPages++;
            if (bProgress)
                fprintf(stderr, "zvprint: page %d spooled\n", ++cPages);
        }
    }
    close(fd);
    if (r == RECORD_BAD)
        return ZVROAD_SCAN_MALFORMED;
    return pJobs->empty() ? ZVROAD_SCAN_EMPTY : ZVROAD_SCAN_OK;
}

ZVRoadSpoolReader::ZVRoadSpoolReader(const std::string &path, const ZVRoadJobSpan &span)
    : m_pos(span.offset), m_end(span.offset + span.size)
{
    m_fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    m_bFailed = m_fd < 0;
}

// The end is not fixed here: the tail moves it as the file grows. Only the pointer is kept, so the
// tail must outlive the reader's use of it.
ZVRoadSpoolReader::ZVRoadSpoolReader(const std::string &path, ZVRoadSpoolTail *pTail)
    : m_pTail(pTail)
{
    m_fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    m_bFailed = m_fd < 0;
}

bool ZVRoadSpoolTail::Grown(int fd, uint64_t *pEnd)
{
    for (;;) {
        // Read before the file size: if the writer finishes after its last write, a true value
        // here means the size taken next covers everything. In the other order, bytes written
        // between the two checks would be lost.
        bool bDone = m_bDone.load();
        struct stat st;
        if (fstat(fd, &st) != 0)
            return false;
        if ((uint64_t)st.st_size > *pEnd) {
            *pEnd = (uint64_t)st.st_size;
            return true;
        }
        if (bDone || m_bCancel.load())
            return false;
        std::unique_lock<std::mutex> lock(m_mutex);
        // Growth of the file itself is noticed by looking again every 2 ms; the notification from
        // Finish merely shortens the wait.
        m_written.wait_for(lock, std::chrono::milliseconds(2));
    }
}

void ZVRoadSpoolTail::Finish(bool bCancel)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set before the done flag, so a reader that sees the end also sees whether it came by
        // cancelling.
        m_bCancel = bCancel;
        m_bDone = true;
    }
    m_written.notify_all();
}

ZVRoadSpoolReader::~ZVRoadSpoolReader()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool ZVRoadSpoolReader::Next(zvplat::SpoolStep *pStep)
{
    if (!Ready())
        return false;
    *pStep = std::move(m_ready.front());
    m_ready.pop_front();
    return true;
}

// Reads until a step is queued, the job ends or reading fails; with a tail it may block waiting
// for the writer. One record can yield two steps, hence the queue.
bool ZVRoadSpoolReader::Ready()
{
    auto ready = [&](zvplat::SpoolStep &&step) { m_ready.push_back(std::move(step)); };
    while (m_ready.empty() && !m_bDone && !m_bFailed) {
        const BYTE *pb = nullptr;
        DWORD cb = 0;
        RecordRead r =
            ReadRecord(m_fd, &m_pos, &m_end, &m_buffer, &m_start, &m_filled, &pb, &cb, m_pTail);
        // The record count lets the job's own first STARTDOC through.
        if (r == RECORD_OK && m_pTail != nullptr && pb[0] == JNL_STARTDOC && m_cRecords != 0) {
            // A second job in a file followed as it is written: not for this reader.
            m_bFailed = m_bAnotherJob = true;
            break;
        }
        m_cRecords++;
        // A cancelled file can end neatly between two records and look complete, so the end of a
        // followed file counts as success only if the tail was not cancelled.
        if (r == RECORD_OK)
            CutRecord(pb, cb, &m_write, &m_cPages, ready);
        else if (r == RECORD_BAD || (m_pTail != nullptr && m_pTail->Cancelled()))
            m_bFailed = true;
        else {
            m_bDone = true;
            if (!m_write.bytes.empty())
                ready(std::move(m_write));
        }
    }
    return !m_ready.empty() && !m_bFailed;
}

bool ZVRoadSpoolJobs(std::string_view spool, std::vector<ZVRoadJob> *pJobs, bool bProgress)
{
    const BYTE *pb = (const BYTE *)spool.data();
    size_t cb = spool.size(), start = 0;
    int cPages = 0;
    while (start < cb) {
        // The job runs to the next record that starts a document.
        size_t end = start;
        // Keeps the STARTDOC that opens this job from ending it at once, which would leave start
        // where it is.
        bool bFirst = true;
        while (end < cb) {
            DWORD cbRecord = ZVJnlRecordSize(pb + end, (DWORD)(cb - end));
            if (cbRecord == 0)
                return false;
            if (pb[end] == JNL_STARTDOC && !bFirst)
                break;
            bFirst = false;
            end += cbRecord;
        }
        ZVRoadJob job;
        if (!ZVRoadSpoolSteps(spool.substr(start, end - start), &job.steps, &job.cPages, false))
            return false;
        // Pages are numbered across all jobs, which is why the call above reports none: jobs of 2
        // and 3 pages print 1 to 5.
        for (int i = 0; bProgress && i < job.cPages; i++)
            fprintf(stderr, "zvprint: page %d spooled\n", ++cPages);
        pJobs->push_back(std::move(job));
        start = end;
    }
    return true;
}

std::string ZVRoadDriverMessages()
{
    // The log is read as it stands: a caller that started message programs
    // waits for them to end first (the log appears only when one was).
    std::string log = zvplat::RootFolder() + "/dispmsg.log";
    std::ifstream in(log, std::ios::binary);
    std::string out, line;
    while (std::getline(in, line)) {
        // ZVMSGBX <tag> <code> <mode> <data file>, tab-separated
        size_t a = line.find('\t');
        size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        // For "ZVMSGBX\tT\t503\t1\tf" the tabs used are at 7, 9 and 13, so 3 characters from 10
        // give "503". A line with fewer than two tabs is taken whole as the code; without a third
        // tab the code runs to the line's end.
        std::string code =
            b == std::string::npos ? line : line.substr(b + 1, line.find('\t', b + 1) - b - 1);
        const char *what = code == "503"   ? "out of memory, or a page file could not be mapped"
                           : code == "504" ? "a temporary file could not be created or written"
                           : code == "505"
                               ? "despooling or replay failed (a malformed stream, a missing "
                                 "module, or output that could not be written whole)"
                           : code == "507" ? "the output could not be opened"
                           : code == "508" ? "a form file was not created"
                                           : "a driver message";
        out += (out.empty() ? "" : "; ") + std::string("message ") + code + ": " + what;
    }
    return out;
}
