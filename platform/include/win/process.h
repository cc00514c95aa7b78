// Processes of the Windows stand-in: starting a program by its Windows path
// with a command line, its waitable handle and exit code, and the names of
// the machine and of the running user. A started program sees the same
// machine (its root is passed on through the environment).
#pragma once

#include "win/base.h"
#include "win/handles.h"

struct SECURITY_ATTRIBUTES;

#define SW_HIDE       0
#define SW_SHOWNORMAL 1
#define SW_NORMAL     1
#define SW_SHOW       5

#define STARTF_USESHOWWINDOW 0x00000001

#define CREATE_NEW_CONSOLE    0x00000010
#define NORMAL_PRIORITY_CLASS 0x00000020
#define DETACHED_PROCESS      0x00000008

#ifndef STILL_ACTIVE
#define STILL_ACTIVE 259L
#endif
#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN                   256

struct STARTUPINFOA
{
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
typedef STARTUPINFOA *LPSTARTUPINFOA;

struct PROCESS_INFORMATION
{
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
typedef PROCESS_INFORMATION *LPPROCESS_INFORMATION;

// Starts a program. The program is lpApplicationName when given, else the
// first item of the command line; either must be a full Windows path. The
// command line is split into the program's arguments by the Windows quoting
// rules (blanks separate, quotes group, backslashes escape quotes); no shell
// ever sees it. Environment blocks, current folders and inherited handles
// are not offered (ERROR_CALL_NOT_IMPLEMENTED). hProcess is waitable;
// hThread is a handle that closes without effect.
ZVAPI BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                                 SECURITY_ATTRIBUTES *lpProcessAttributes,
                                 SECURITY_ATTRIBUTES *lpThreadAttributes, BOOL bInheritHandles,
                                 DWORD dwCreationFlags, LPVOID lpEnvironment,
                                 LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                                 LPPROCESS_INFORMATION lpProcessInformation) noexcept;
#define CreateProcess CreateProcessA
ZVAPI BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) noexcept;

// Starts the program of a command line (the first item) and does not wait.
// Above 31 when it started; 2 (file not found) or 0 (no resources) when not.
ZVAPI UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT uCmdShow) noexcept;

// The machine's name (upper case, at most 15 characters) and the name of
// the user running this process. *nSize in: room, out: characters without
// the NUL (GetComputerName) or with it (GetUserName).
ZVAPI BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) noexcept;
ZVAPI BOOL WINAPI GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) noexcept;
#define GetComputerName GetComputerNameA
#define GetUserName     GetUserNameA

// Splits a command line into its items by the rules CreateProcessA uses.
// Not a Windows interface; exposed for the platform's own use and its tests.
#ifdef __cplusplus
#include <string>
#include <vector>
namespace zvplat {
std::vector<std::string> SplitCommandLine(const std::string &commandLine);
}
#endif
