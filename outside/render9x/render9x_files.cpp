// The journal stream cut into the host's files: each document start or
// continuation between pages becomes a settings file (16 bytes left for the
// despooler's signature, then the job settings block), each page a page file
// (376 bytes left for the page header, then the page's records).
#include "render9x_files.h"

#include <cstring>
#include <fstream>

#include "splhost.h"
#include "jobsettings.h"
#include "journal.h"
#include "pageheader.h"
#include "jnl_reader.h"
#include "win/files.h"
#include "zvplat/machine.h"

namespace {

// Writes a file at a Windows path: the gap of zero bytes, then the data.
bool WriteFileAt(const std::string &path, size_t cbGap, const BYTE *pb, size_t cb)
{
    std::ofstream out(zvplat::HostPath(path), std::ios::binary | std::ios::trunc);
    std::string gap(cbGap, '\0');
    out.write(gap.data(), (std::streamsize)gap.size());
    out.write((const char *)pb, (std::streamsize)cb);
    out.close();
    return !out.fail();
}

std::string TempFolder()
{
    CHAR sz[MAX_PATH];
    DWORD cch = GetTempPathA(sizeof sz, sz);
    if (cch == 0 || cch >= sizeof sz)
        return "";
    std::string folder(sz, cch);
    if (folder.back() != '\\')
        folder += '\\';
    return folder;
}

} // namespace

BOOL Render9xCutJob(const BYTE *pb, size_t cb, size_t *pPos, const std::string &jobId,
                    RENDER9XFILES *pFiles, std::string *pError)
{
    pFiles->folder = TempFolder();
    if (pFiles->folder.empty()) {
        *pError = "no temporary folder";
        return FALSE;
    }
    std::string base = "~ZVG" + jobId + "_";
    size_t pos = *pPos, pageStart = 0;
    bool inPage = false;
    while (pos < cb) {
        DWORD cbRest = cb - pos > 0x7FFFFFFF ? 0x7FFFFFFF : (DWORD)(cb - pos);
        DWORD cbRecord = ZVJnlRecordSize(pb + pos, cbRest);
        if (cbRecord == 0) {
            *pError = "the journal stream is malformed at byte " + std::to_string(pos);
            return FALSE;
        }
        BYTE bType = pb[pos];
        if (inPage) {
            if (bType == JNL_ENDPAGE) {
                std::string name = base + std::to_string(pFiles->names.size() + 1);
                std::string path = pFiles->folder + name + ".TMP";
                pFiles->names.push_back(name + "EP");
                pFiles->paths.push_back(path);
                if (!WriteFileAt(path, PAGEHEADER_SIZE, pb + pageStart,
                                 pos + cbRecord - pageStart)) {
                    *pError = "cannot write the page file " + path;
                    return FALSE;
                }
                pFiles->cPages++;
                inPage = false;
            } else if (bType == JNL_STARTDOC || bType == JNL_RESTARTDOC || bType == JNL_STARTPAGE) {
                *pError = "a page that does not end at byte " + std::to_string(pos);
                return FALSE;
            }
        } else if (bType == JNL_STARTPAGE) {
            if (pFiles->names.empty()) {
                *pError = "a page before the job's settings at byte " + std::to_string(pos);
                return FALSE;
            }
            inPage = true;
            pageStart = pos;
        } else if (bType == JNL_STARTDOC || bType == JNL_RESTARTDOC) {
            // A document start after the job's files begins the next job.
            if (bType == JNL_STARTDOC && !pFiles->names.empty())
                break;
            if (cbRecord < STARTDOC_RECORD_SIZE) {
                *pError = "a settings record too short at byte " + std::to_string(pos);
                return FALSE;
            }
            // The first file of a job is its settings whatever it holds; a
            // continuation after a page is changed settings.
            std::string name = base + std::to_string(pFiles->names.size() + 1);
            std::string path = pFiles->folder + name + ".TMP";
            pFiles->names.push_back(name + (pFiles->cPages == 0 ? "SD" : "RD"));
            pFiles->paths.push_back(path);
            if (!WriteFileAt(path, ZV_SIGNATURE_SIZE, pb + pos + STARTDOC_HEAD_SIZE,
                             JOBSETTINGS_SIZE)) {
                *pError = "cannot write the settings file " + path;
                return FALSE;
            }
        } else {
            // Pass-through data and the like reach the despooler only
            // through its write entry, which the host does not call.
            *pError = "a record of type " + std::to_string(bType) +
                      " between pages, which this road does not carry, at byte " +
                      std::to_string(pos);
            return FALSE;
        }
        pos += cbRecord;
    }
    if (inPage) {
        *pError = "the journal stream ends inside a page";
        return FALSE;
    }
    if (pFiles->names.empty()) {
        *pError = "the journal stream holds no job";
        return FALSE;
    }
    *pPos = pos;
    return TRUE;
}

BOOL Render9xWriteJobFile(const RENDER9XJOB &job, const std::string &jobId, RENDER9XFILES *pFiles,
                          std::string *pError)
{
    BYTE ab[JOBFILE_SIZE];
    memset(ab, 0, sizeof ab);
    // Each name in its field, NUL-terminated: a longer one is refused.
    const std::pair<const std::string *, size_t> fields[] = {{&job.printer, JOBFILE_PRINTER},
                                                             {&job.document, JOBFILE_DOCUMENT},
                                                             {&job.output, JOBFILE_OUTPUT}};
    for (const auto &field : fields) {
        if (field.first->size() >= MAX_PATH) {
            *pError = "a name longer than its field of the job file: " + *field.first;
            return FALSE;
        }
        memcpy(ab + field.second, field.first->c_str(), field.first->size());
    }
    DWORD dwFlags1 = job.banner ? JOBFILE_BANNER : 0;
    DWORD dwFlags2 = job.monitor ? JOBFILE_MONITOR : 0;
    memcpy(ab + JOBFILE_FLAGS1, &dwFlags1, sizeof dwFlags1);
    memcpy(ab + JOBFILE_FLAGS2, &dwFlags2, sizeof dwFlags2);
    pFiles->jobFile = pFiles->folder + "~ZVJ" + jobId + ".TMP";
    if (!WriteFileAt(pFiles->jobFile, 0, ab, sizeof ab)) {
        *pError = "cannot write the job file " + pFiles->jobFile;
        return FALSE;
    }
    return TRUE;
}

void Render9xDeleteFiles(const RENDER9XFILES &files, size_t iFirst)
{
    for (size_t i = iFirst; i < files.paths.size(); i++)
        DeleteFileA(files.paths[i].c_str());
}
