// The Windows 95/98 despool host (zvsplhost): takes the jobs that the
// rendering side announces through named objects and shared memory, and
// despools each on a thread of its own through the Windows 95/98 despooler.
#pragma once

#include "win/base.h"

// Names and sizes shared with the rendering side.
#define HOST_MEMORY_SIZE     65535
#define HOST_EVENT_STARTDOC  "ZVevntHJBStartDoc"
#define HOST_PREFIX_FINISHED "ZVevntFinishedOpening"
#define HOST_PREFIX_MEMORY   "ZORVA ReplayC"
#define HOST_PREFIX_EVENT    "evtZORVA"
#define HOST_PREFIX_MUTEX    "mtxZORVA"
#define HOST_PREFIX_BANNER   "ZVevntBanner"
#define HOST_JOBID_MAX       16 // characters of a job id
#define HOST_JOBS_AT_ONCE    6
#define HOST_ERROR_TEXT      "ERROR"
#define HOST_END_NAME        "END"

// Main memory: byte 0 the count of job ids, then from byte 4 the ids.
#define HOST_MAIN_IDS 4

// Job file layout.
#define JOBFILE_PRINTER  0
#define JOBFILE_DOCUMENT 260
#define JOBFILE_OUTPUT   520
#define JOBFILE_FLAGS1   1040
#define JOBFILE_FLAGS2   1044
#define JOBFILE_SIZE     1048
#define JOBFILE_BANNER   0x10000 // FLAGS1: signal the banner event after the printer job
#define JOBFILE_MONITOR  0x2     // FLAGS2: start the status monitor

// Settings file: the data file path and the overlay form mode.
#define HOSTSET_DATAFILE 72
#define HOSTSET_FORMMODE 718
#define HOSTSET_MINSIZE  (HOSTSET_FORMMODE + 2)

// Message codes.
#define HOSTMSG_BIND   503
#define HOSTMSG_JOB    505
#define HOSTMSG_OUTPUT 507

// Runs the host on a command line "<mutex name> <mapping name>": returns when
// no job is left (0), at once when another host runs or the line has no
// blank (1), or after a failure at start-up (2).
int HostRun(LPCSTR pszCommandLine);

// Reads a NUL-terminated string that must end before pbEnd; the offset after
// its NUL, or 0 when it does not end in time or does not fit cchOut.
size_t HostReadString(const BYTE *pb, size_t off, size_t cbLimit, LPSTR pszOut, size_t cchOut);
// The file of a name announced for a job: the job's folder + the name
// without its two-letter code + ".TMP". FALSE for a name that would leave
// the folder or has no code.
BOOL HostJobFilePath(LPCSTR pszFolder, LPCSTR pszName, LPSTR pszPath, LPSTR pszCode);
