// Control files and whole writes for the stand-ins.
#include "standin.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "zvplat/machine.h"

namespace zvstandin {

long ControlNumber(const char *pszFile, const char *pszKey, long fallback)
{
    // The whole file is read before the key is looked up. A line without '=' is skipped, and
    // nothing is trimmed, so "write =0" sets the key "write " with its blank. A file that cannot
    // be opened leaves the map empty.
    std::map<std::string, std::string> control;
    std::ifstream in(zvplat::RootFolder() + "/" + pszFile);
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            control[line.substr(0, eq)] = line.substr(eq + 1);
    }
    auto it = control.find(pszKey);
    // A value without leading digits, as in "write=", gives 0, not the fallback.
    return it == control.end() ? fallback : std::strtol(it->second.c_str(), nullptr, 10);
}

void AppendLog(const char *pszFile, const std::string &line)
{
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    // The temporary stream closes at the end of this statement, so the line is flushed before the
    // guard lets the next thread in.
    std::ofstream(zvplat::RootFolder() + "/" + pszFile, std::ios::app) << line << "\n";
}

int WriteQueue(int fd, std::string *pQueue)
{
    size_t done = 0;
    while (done < pQueue->size()) {
        ssize_t n = write(fd, pQueue->data() + done, pQueue->size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        // A short write only moves the offset: of 10 bytes with 4 taken, the next round sends 6
        // from offset 4.
        done += (size_t)n;
    }
    pQueue->clear();
    return 0;
}

DWORD WriteError(int err)
{
    // An exhausted quota and the file size limit count as a full disk too.
    return err == ENOSPC || err == EDQUOT || err == EFBIG ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
}

void AppendOpsFormat(std::string *pOut, const char *pszFormat, va_list args)
{
    std::string &out = *pOut;
    for (const char *p = pszFormat; *p; p++) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        char buf[16];
        // "%ul" takes three characters: two are skipped here and the third by the loop. A "%u"
        // without the 'l' falls through to the last branch.
        if (p[1] == 'u' && p[2] == 'l') {
            snprintf(buf, sizeof(buf), "%u", (unsigned)va_arg(args, uint32_t));
            out += buf;
            p += 2;
        } else if (p[1] == 'l' || p[1] == 'd') {
            snprintf(buf, sizeof(buf), "%d", (int)va_arg(args, int32_t));
            out += buf;
            p += 1;
        } else if (p[1] == 's') {
            const char *s = va_arg(args, const char *);
            out += s ? s : "";
            p += 1;
        } else if (p[1] == '%') {
            out += '%';
            p += 1;
        } else {
            // Only the '%' is consumed, so the next pass copies the character after it. A '%' at
            // the end of the format also lands here, and the loop then meets the terminator.
            out += '%';
        }
    }
}

} // namespace zvstandin
