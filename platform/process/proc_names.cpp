// The machine's name and the running user's name.
#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win/process.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace {

// Both calls build a name and hand it to copyOut, which converts it to ANSI and reports its size.
// The computer name is the host name, upper-cased and cut at its first dot or at
// MAX_COMPUTERNAME_LENGTH, so box.lan gives BOX; a failed or empty lookup gives ZVMACHINE.
std::string computerName()
{
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == 0)
        std::strcpy(host, "ZVMACHINE");
    std::string name;
    for (const char *p = host; *p && *p != '.' && name.size() < MAX_COMPUTERNAME_LENGTH; p++)
        name += (char)std::toupper((unsigned char)*p);
    return name;
}

// A null or short buffer fails with the needed size, NUL included, left in *pcch. On success
// countNul decides what is counted: BOB needs 4, then reports 3 without the NUL or 4 with it.
BOOL copyOut(const std::string &utf8, LPSTR lpBuffer, LPDWORD pcch, bool countNul)
{
    if (pcch == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string ansi = zvplat::Utf8ToAnsi(utf8);
    if (lpBuffer == NULL || *pcch < ansi.size() + 1) {
        *pcch = (DWORD)ansi.size() + 1;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpBuffer, ansi.c_str(), ansi.size() + 1);
    *pcch = (DWORD)ansi.size() + (countNul ? 1 : 0);
    return TRUE;
}

} // namespace

ZVAPI BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) noexcept
{
    return zvplat::Entry(__func__, FALSE,
                         [&]() -> BOOL { return copyOut(computerName(), lpBuffer, nSize, false); });
}

ZVAPI BOOL WINAPI GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        return copyOut(zvplat::HostUserName(), lpBuffer, pcbBuffer, true);
    });
}
