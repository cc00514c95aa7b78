// Bidirectional library stand-in. It answers for a printer from the file
// <root>/bidi/<printer>.txt that tests write, one "key=value" line each:
//   deviceid=<the printer's device ID>
//   channels=<type>:<flags>[,<type>:<flags>...]   (numbers in C notation)
//   status=<the status text>
//   fail=<entry name>[,<entry name>...]           (those calls fail)
// ZBInitialize, which names no printer, fails while <root>/bidi/init.fail exists.
// Every call is appended to <root>/bidi.log, one name a line, so that tests
// can count initialisations and releases. A printer without a file has no
// bidirectional channel.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "win/base.h"

namespace {

const LONG kMoreData = -4;
const LONG kBufferSmall = -15;
const LONG kInitFailed = -13;
const LONG kFailed = -1;
const LONG kChannel = 7;

std::string Root()
{
    const char *root = std::getenv("ZV_PLATFORM_ROOT");
    return root ? root : "";
}

void Log(const char *pszCall)
{
    std::ofstream(Root() + "/bidi.log", std::ios::app) << pszCall << "\n";
}

std::string g_printer; // the printer of the open channel

std::map<std::string, std::string> Answers(const std::string &printer)
{
    std::string name = printer;
    for (char &c : name)
        if (c == '\\' || c == '/')
            c = ',';
    std::map<std::string, std::string> m;
    std::ifstream in(Root() + "/bidi/" + name + ".txt");
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            m[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return m;
}

bool Fails(const std::map<std::string, std::string> &m, const char *pszCall)
{
    auto it = m.find("fail");
    if (it == m.end())
        return false;
    std::string list = "," + it->second + ",";
    return list.find("," + std::string(pszCall) + ",") != std::string::npos;
}

// A size query (no buffer) answers kMoreData or kBufferSmall with the size;
// a buffer that is large enough gets the bytes and `done`.
LONG Answer(const std::string &bytes, void *pBuf, LPDWORD pcb, LONG sizeResult, LONG done)
{
    if (pcb == NULL)
        return kFailed;
    if (pBuf == NULL || *pcb < bytes.size()) {
        *pcb = (DWORD)bytes.size();
        return sizeResult;
    }
    memcpy(pBuf, bytes.data(), bytes.size());
    *pcb = (DWORD)bytes.size();
    return done;
}

} // namespace

ZVEXPORT LONG ZBInitialize(void)
{
    Log("ZBInitialize");
    std::ifstream in(Root() + "/bidi/init.fail");
    return in ? kInitFailed : 0;
}

ZVEXPORT LONG ZBRelease(void)
{
    Log("ZBRelease");
    return 0;
}

ZVEXPORT LONG ZBGetDeviceID(DWORD, LPCSTR pszPrinter, LPSTR pszBuf, LPDWORD pcb)
{
    Log("ZBGetDeviceID");
    auto m = Answers(pszPrinter ? pszPrinter : "");
    if (!m.count("deviceid") || Fails(m, "ZBGetDeviceID"))
        return kFailed;
    return Answer(m["deviceid"], pszBuf, pcb, kMoreData, 0);
}

ZVEXPORT LONG ZBGetAvailableChannel(DWORD, LPCSTR pszPrinter, LPBYTE pbBuf, LPDWORD pcb)
{
    Log("ZBGetAvailableChannel");
    auto m = Answers(pszPrinter ? pszPrinter : "");
    if (!m.count("channels") || Fails(m, "ZBGetAvailableChannel"))
        return kFailed;
    std::string bytes;
    const char *p = m["channels"].c_str();
    while (*p) {
        char *end = NULL;
        uint32_t type = (uint32_t)strtoul(p, &end, 0);
        uint32_t flags = *end == ':' ? (uint32_t)strtoul(end + 1, &end, 0) : 0;
        bytes.append((const char *)&type, 4).append((const char *)&flags, 4);
        if (*end != ',')
            break;
        p = end + 1;
    }
    return Answer(bytes, pbBuf, pcb, kMoreData, (LONG)(bytes.size() / 8));
}

ZVEXPORT LONG ZBOpenChannel(DWORD, LPCSTR pszPrinter, DWORD)
{
    Log("ZBOpenChannel");
    auto m = Answers(pszPrinter ? pszPrinter : "");
    if (Fails(m, "ZBOpenChannel"))
        return kFailed;
    g_printer = pszPrinter ? pszPrinter : "";
    return kChannel;
}

ZVEXPORT LONG ZBCloseChannel(LONG)
{
    Log("ZBCloseChannel");
    return 0;
}

ZVEXPORT LONG ZBGetStatus(LONG lChannel, LPSTR pszBuf, LPDWORD pcb)
{
    Log("ZBGetStatus");
    auto m = Answers(g_printer);
    if (lChannel != kChannel || !m.count("status") || Fails(m, "ZBGetStatus"))
        return kFailed;
    return Answer(m["status"], pszBuf, pcb, kBufferSmall, 0);
}
