// Spooler steps from a journal stream, and the driver's messages.
#include "tools/road/road.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "journal/reader/jnl_reader.h"
#include "zvplat/machine.h"

bool ZVRoadSpoolSteps(std::string_view spool, std::vector<zvplat::SpoolStep> *pSteps, int *pcPages,
                      bool bProgress)
{
    const BYTE *pb = (const BYTE *)spool.data();
    DWORD cb = (DWORD)spool.size(), pos = 0;
    zvplat::SpoolStep write;
    auto flush = [&]() {
        if (!write.bytes.empty())
            pSteps->push_back(write);
        write.bytes.clear();
    };
    while (pos < cb) {
        DWORD cbRecord = ZVJnlRecordSize(pb + pos, cb - pos);
        if (cbRecord == 0)
            return false;
        if (pb[pos] == JNL_STARTPAGE) {
            flush();
            zvplat::SpoolStep start;
            start.kind = zvplat::SpoolStep::StartPage;
            pSteps->push_back(start);
        }
        write.bytes.insert(write.bytes.end(), pb + pos, pb + pos + cbRecord);
        if (pb[pos] == JNL_ENDPAGE) {
            flush();
            zvplat::SpoolStep end;
            end.kind = zvplat::SpoolStep::EndPage;
            pSteps->push_back(end);
            ++*pcPages;
            if (bProgress)
                fprintf(stderr, "zvprint: page %d spooled\n", *pcPages);
        }
        pos += cbRecord;
    }
    flush();
    return true;
}

bool ZVRoadSpoolJobs(std::string_view spool, std::vector<ZVRoadJob> *pJobs, bool bProgress)
{
    const BYTE *pb = (const BYTE *)spool.data();
    size_t cb = spool.size(), start = 0;
    int cPages = 0;
    while (start < cb) {
        // The job runs to the next record that starts a document.
        size_t end = start;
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
