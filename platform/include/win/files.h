// Files, folders, searches and file mappings of the Windows stand-in. Paths
// are Windows paths; the platform keeps them under the machine's root.
#pragma once

#include "win/base.h"
#include "win/handles.h"
#include "win/time.h"

#ifndef ERROR_BUFFER_OVERFLOW
// The guards keep a definition another header has already made: a second one spelled differently,
// say without the L, would be a macro redefinition.
#define ERROR_BUFFER_OVERFLOW 111L
#endif
#ifndef ERROR_NEGATIVE_SEEK
#define ERROR_NEGATIVE_SEEK 131L
#endif
#ifndef ERROR_DIRECTORY
#define ERROR_DIRECTORY 267L
#endif
#ifndef ERROR_FILE_INVALID
#define ERROR_FILE_INVALID 1006L
#endif
#ifndef ERROR_USER_MAPPED_FILE
#define ERROR_USER_MAPPED_FILE 1224L
#endif
#ifndef ERROR_MAPPED_ALIGNMENT
#define ERROR_MAPPED_ALIGNMENT 1132L
#endif

// One 64-bit value seen whole or as two halves. LowPart comes first, which matches QuadPart on a
// little-endian machine: QuadPart 0x100000005 reads as LowPart 5 and HighPart 1. HighPart carries
// the sign, so -1 is LowPart 0xFFFFFFFF with HighPart -1.
union LARGE_INTEGER
{
    struct
    {
        DWORD LowPart;
        LONG HighPart;
    };
    // The same halves again under a name, so that both x.LowPart and x.u.LowPart compile. The two
    // structs must keep the same order and types.
    struct
    {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
typedef LARGE_INTEGER *PLARGE_INTEGER;

struct SECURITY_ATTRIBUTES
{
    // The caller sets this to sizeof(SECURITY_ATTRIBUTES) before passing the record.
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// Asynchronous I/O is not offered; the record exists for the signatures.
struct OVERLAPPED
{
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    // Low and high halves of the 64-bit file position. They are direct members here, not part of a
    // union with a pointer.
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
typedef OVERLAPPED *LPOVERLAPPED;

// Access, sharing and creation.
#define GENERIC_READ     0x80000000
// The generic rights take the top four bits and the specific rights below take low ones, so both
// kinds can be ORed into one dwDesiredAccess.
#define GENERIC_WRITE    0x40000000
#define GENERIC_EXECUTE  0x20000000
#define GENERIC_ALL      0x10000000
#define FILE_READ_DATA   0x0001
#define FILE_WRITE_DATA  0x0002
#define FILE_APPEND_DATA 0x0004

// Separate bits, ORed together; 0 shares the file with no other open.
#define FILE_SHARE_READ   0x00000001
#define FILE_SHARE_WRITE  0x00000002
#define FILE_SHARE_DELETE 0x00000004

// These are consecutive numbers, not bits, so exactly one is passed. CREATE_NEW | CREATE_ALWAYS
// would be 3, which is OPEN_EXISTING.
#define CREATE_NEW        1
#define CREATE_ALWAYS     2
#define OPEN_EXISTING     3
#define OPEN_ALWAYS       4
#define TRUNCATE_EXISTING 5

// Attributes and the FILE_FLAG_ values below travel in the same dwFlagsAndAttributes argument.
// Attributes stay at or below 0x100 and flags start at 0x00200000, so a new value must not cross
// into the other range.
#define FILE_ATTRIBUTE_READONLY  0x00000001
#define FILE_ATTRIBUTE_HIDDEN    0x00000002
#define FILE_ATTRIBUTE_SYSTEM    0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE   0x00000020
#define FILE_ATTRIBUTE_NORMAL    0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
// Every bit is set, so a test such as attributes & FILE_ATTRIBUTE_DIRECTORY succeeds on this value
// too. Compare with it before testing bits, or a missing file looks like a folder.
#define INVALID_FILE_ATTRIBUTES  ((DWORD)-1)

#define FILE_FLAG_WRITE_THROUGH      0x80000000
#define FILE_FLAG_OVERLAPPED         0x40000000
#define FILE_FLAG_NO_BUFFERING       0x20000000
#define FILE_FLAG_RANDOM_ACCESS      0x10000000
#define FILE_FLAG_SEQUENTIAL_SCAN    0x08000000
#define FILE_FLAG_DELETE_ON_CLOSE    0x04000000
#define FILE_FLAG_BACKUP_SEMANTICS   0x02000000
#define FILE_FLAG_POSIX_SEMANTICS    0x01000000
#define FILE_FLAG_OPEN_REPARSE_POINT 0x00200000

// Failure is INVALID_HANDLE_VALUE, not NULL, unlike CreateFileMapping below; a plain test for zero
// misses it.
ZVAPI HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                HANDLE hTemplateFile) noexcept;
ZVAPI HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                HANDLE hTemplateFile) noexcept;
// The plain names in this header map to the A forms with no UNICODE switch, so wide callers must
// write the W name. As a macro it also renames any member or function called CreateFile.
#define CreateFile CreateFileA

// Reading, writing and positions.
#define FILE_BEGIN               0
#define FILE_CURRENT             1
#define FILE_END                 2
// This can also be the low half of a real position: at 0x1FFFFFFFF the low 32 bits are 0xFFFFFFFF.
// A caller using the high half must check the last error to tell the two apart. The same holds for
// INVALID_FILE_SIZE.
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_SIZE        ((DWORD)0xFFFFFFFF)

// Reading at the end of a file succeeds with a count of 0, so a read loop has to test the count as
// well as the result.
ZVAPI BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                           LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) noexcept;
ZVAPI BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                            LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) noexcept;
// With lpDistanceToMoveHigh NULL the distance is a signed 32-bit number, which reaches just under
// 2 GB forward. With it, the pointed-to LONG is the high half on entry and receives the high half
// of the new position.
ZVAPI DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                  DWORD dwMoveMethod) noexcept;
// Takes the distance as one signed 64-bit value and reports success separately, so no position can
// be mistaken for an error.
ZVAPI BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                                   PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod) noexcept;
// Cuts or extends the file at the current position, so the position must be set first.
ZVAPI BOOL WINAPI SetEndOfFile(HANDLE hFile) noexcept;
ZVAPI DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) noexcept;
ZVAPI BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) noexcept;
ZVAPI BOOL WINAPI FlushFileBuffers(HANDLE hFile) noexcept;
ZVAPI BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                              LPFILETIME lpLastWriteTime) noexcept;
ZVAPI BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME *lpCreationTime,
                              const FILETIME *lpLastAccessTime,
                              const FILETIME *lpLastWriteTime) noexcept;

// What a handle's file is: attributes, times, size, links and the identity
// (volume serial number and file index) that tells whether two opens reach
// the same file.
struct BY_HANDLE_FILE_INFORMATION
{
    // The members are DWORDs or pairs of DWORDs, so no padding falls between them: 4 + 3 * 8 + 6 *
    // 4 = 52 bytes.
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    // The high half comes first, the reverse of LARGE_INTEGER, so the pair cannot be copied over
    // one. Join them with a 64-bit shift: high 1 and low 0 make 4294967296.
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    // Two handles reach the same file when both index halves and the volume serial number agree;
    // the index alone can repeat on another volume.
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
};
typedef BY_HANDLE_FILE_INFORMATION *LPBY_HANDLE_FILE_INFORMATION;
ZVAPI BOOL WINAPI GetFileInformationByHandle(HANDLE hFile,
                                             LPBY_HANDLE_FILE_INFORMATION lpInformation) noexcept;

// Files and folders by name.
ZVAPI BOOL WINAPI DeleteFileA(LPCSTR lpFileName) noexcept;
ZVAPI BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) noexcept;
ZVAPI BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName,
                            BOOL bFailIfExists) noexcept;
ZVAPI BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName,
                            BOOL bFailIfExists) noexcept;
ZVAPI BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) noexcept;
ZVAPI BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) noexcept;
ZVAPI BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName,
                                   LPSECURITY_ATTRIBUTES lpSecurityAttributes) noexcept;
ZVAPI BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName,
                                   LPSECURITY_ATTRIBUTES lpSecurityAttributes) noexcept;
ZVAPI BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) noexcept;
ZVAPI BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) noexcept;
ZVAPI DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) noexcept;
ZVAPI DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) noexcept;
ZVAPI BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) noexcept;
// The result is the length without the NUL when the path fits, otherwise the size needed with the
// NUL, so a result of nBufferLength or more means the buffer was not filled. lpFilePart points
// into lpBuffer and lives no longer than it.
ZVAPI DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer,
                                    LPSTR *lpFilePart) noexcept;
// The kind of drive a root folder lies on: "C:\" or "\\server\share\", with
// the trailing backslash; NULL is the current folder's drive.
#define DRIVE_UNKNOWN     0
// Both 0 and 1 mean that no drive kind was found, so a nonzero result alone does not prove that
// the root exists.
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE   2
#define DRIVE_FIXED       3
#define DRIVE_REMOTE      4
#define DRIVE_CDROM       5
#define DRIVE_RAMDISK     6
ZVAPI UINT WINAPI GetDriveTypeA(LPCSTR lpRootPathName) noexcept;
ZVAPI UINT WINAPI GetDriveTypeW(LPCWSTR lpRootPathName) noexcept;
#define GetDriveType GetDriveTypeA

#define DeleteFile        DeleteFileA
#define CopyFile          CopyFileA
#define MoveFile          MoveFileA
#define CreateDirectory   CreateDirectoryA
#define RemoveDirectory   RemoveDirectoryA
#define GetFileAttributes GetFileAttributesA
#define SetFileAttributes SetFileAttributesA
#define GetFullPathName   GetFullPathNameA

// The machine's folders and temporary files.
ZVAPI DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) noexcept;
// The length comes before the buffer here, while the Windows and system folder calls below take
// the buffer first.
ZVAPI DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) noexcept;
// No buffer length is passed, so lpTempFileName must hold MAX_PATH characters. With uUnique 0 a
// free name is picked and the file is created, leaving the caller to delete it; a nonzero value
// just forms the name.
ZVAPI UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                                   LPSTR lpTempFileName) noexcept;
ZVAPI UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique,
                                   LPWSTR lpTempFileName) noexcept;
ZVAPI UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) noexcept;
ZVAPI UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) noexcept;
ZVAPI UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) noexcept;
ZVAPI UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) noexcept;
#define GetTempPath         GetTempPathA
#define GetTempFileName     GetTempFileNameA
#define GetWindowsDirectory GetWindowsDirectoryA
#define GetSystemDirectory  GetSystemDirectoryA

// Searches with '*' and '?', matched ignoring case.
struct WIN32_FIND_DATAA
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    // High half first again, as in BY_HANDLE_FILE_INFORMATION.
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;
struct WIN32_FIND_DATAW
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAW *PWIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;
// 44 bytes up to the name, 260 for the name and 14 for the short name make 318, rounded up to 320
// for the DWORD alignment.
static_assert(sizeof(WIN32_FIND_DATAA) == 320, "WIN32_FIND_DATAA layout");
// With two-byte characters the sum is 44 + 520 + 28 = 592, already a multiple of 4. A WCHAR of
// four bytes would break this check.
static_assert(sizeof(WIN32_FIND_DATAW) == 592, "WIN32_FIND_DATAW layout");
static_assert(offsetof(WIN32_FIND_DATAA, cFileName) == 44, "WIN32_FIND_DATAA layout");
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef LPWIN32_FIND_DATAA LPWIN32_FIND_DATA;

// The first match is already in the record on return, so a loop handles it before calling
// FindNextFile. Failure is INVALID_HANDLE_VALUE, not NULL.
ZVAPI HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) noexcept;
ZVAPI HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) noexcept;
ZVAPI BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) noexcept;
ZVAPI BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) noexcept;
// Search handles are closed here, not with CloseHandle.
ZVAPI BOOL WINAPI FindClose(HANDLE hFindFile) noexcept;
#define FindFirstFile FindFirstFileA
#define FindNextFile  FindNextFileA

// File mappings: over a file, or over the paging file when hFile is
// INVALID_HANDLE_VALUE. Named mappings are shared by the machine's processes.
#define PAGE_NOACCESS          0x01
// One PAGE_ value is chosen and ORed with SEC_ bits in flProtect; the two groups do not overlap.
#define PAGE_READONLY          0x02
#define PAGE_READWRITE         0x04
#define PAGE_WRITECOPY         0x08
#define PAGE_EXECUTE           0x10
#define PAGE_EXECUTE_READ      0x20
#define PAGE_EXECUTE_READWRITE 0x40
// Some SEC_ values equal FILE_FLAG_ values, such as SEC_RESERVE and FILE_FLAG_DELETE_ON_CLOSE, so
// their meaning depends on the argument they are passed in.
#define SEC_COMMIT             0x08000000
#define SEC_IMAGE              0x01000000
#define SEC_RESERVE            0x04000000
#define SEC_NOCACHE            0x10000000

#define FILE_MAP_COPY       0x0001
#define FILE_MAP_WRITE      0x0002
#define FILE_MAP_READ       0x0004
#define FILE_MAP_EXECUTE    0x0020
// Includes the copy, write and read bits but not FILE_MAP_EXECUTE: 0x1F has no 0x20 bit.
#define FILE_MAP_ALL_ACCESS 0x000F001F

// Failure is NULL. A maximum size of 0 takes the size of the file, so a mapping over the paging
// file needs a real size. If the name already exists, the handle reaches the existing mapping and
// the last error is ERROR_ALREADY_EXISTS.
ZVAPI HANDLE WINAPI CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes,
                                       DWORD flProtect, DWORD dwMaximumSizeHigh,
                                       DWORD dwMaximumSizeLow, LPCSTR lpName) noexcept;
ZVAPI HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes,
                                       DWORD flProtect, DWORD dwMaximumSizeHigh,
                                       DWORD dwMaximumSizeLow, LPCWSTR lpName) noexcept;
ZVAPI HANDLE WINAPI OpenFileMappingA(DWORD dwDesiredAccess, BOOL bInheritHandle,
                                     LPCSTR lpName) noexcept;
// The offset is given high half first and must be a multiple of the allocation granularity. A byte
// count of 0 maps from the offset to the end of the mapping. Failure is NULL.
ZVAPI LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess,
                                  DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                                  SIZE_T dwNumberOfBytesToMap) noexcept;
// Takes the address MapViewOfFile returned. The mapping handle is closed separately.
ZVAPI BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress) noexcept;
#define CreateFileMapping CreateFileMappingA
#define OpenFileMapping   OpenFileMappingA
