// The stand-in machine: where it keeps its state, its settings, and the
// controls that tests and tools use to set it up. Not a Windows interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "win/base.h"

namespace zvplat {

// Root folder of the machine: the environment variable ZV_PLATFORM_ROOT, or
// ~/.zvplatform for a new user. Everything the platform keeps lives below it.
// The platform writes nothing outside it: a write by a Windows path that,
// its links followed, leads out of the root fails with ERROR_ACCESS_DENIED.
// Shared files are changed under locks kept in <root>/locks.
std::string RootFolder();

// The name of the user running this process (USER, LOGNAME, or the password
// database); "User" when none is known. Safe from any thread.
std::string HostUserName();

// Points the machine at another root (and sets ZV_PLATFORM_ROOT for child
// processes). Per-process caches of every area are dropped.
void SetRootFolder(const std::string &root);

// Areas that cache machine state register a hook that SetRootFolder calls.
void AddRootChangeHook(void (*hook)());

// Machine settings, stored under the root so that every process sees them.
UINT SystemCodePage(); // ANSI code page, 1252 by default
void SetSystemCodePage(UINT cp);
LANGID UserDefaultLanguage(); // 0x0409 by default
void SetUserDefaultLanguage(LANGID lang);
// Bits a pixel of the screen: 1, 4, 8, 16, 24 or 32 (the default). A screen
// of 8 bits has a system palette. Other values are refused (false).
int ScreenBitsPerPixel();
bool SetScreenBitsPerPixel(int bpp);
// The kind a drive letter reports (a DRIVE_ value of win/files.h), for
// example DRIVE_REMOTE for a letter mapped to a network share. false when
// none is stored: the drive is then fixed where its folder exists.
void SetDriveType(char drive, UINT type);
bool StoredDriveType(char drive, UINT *type);

// Windows path (drive letter or \\server\share, either slash) to the host path
// under the root. Existing components are matched case-insensitively; missing
// ones keep the given case. Returns "" for a path that is not absolute.
std::string HostPath(std::string_view winPath);
// Host path under the root back to its Windows path ("" when outside the root).
std::string WindowsPath(std::string_view hostPath);

// Text conversions used inside the platform. ANSI means the system code page.
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
std::u16string AnsiToUtf16(std::string_view ansi);
std::string Utf16ToAnsi(std::u16string_view utf16);

// Failure injection for tests: after `skip` calls that succeed, the next
// `count` calls of the named platform function fail with `error` (the
// function's own failure result).
void InjectFailure(std::string_view function, DWORD error, int count = 1, int skip = 0);
void ClearInjectedFailures();
// Called by a platform function on entry: TRUE and last error set when it must fail.
bool TakeInjectedFailure(std::string_view function);

} // namespace zvplat
