// The Windows 95/98 rendering side's stand-in: it turns a journal stream
// into the job file, settings files and page files that the despool host
// takes, starts the host when none runs, and announces the job and its files
// to it through the host's named objects and shared memory.
#pragma once

#include <string>

#include "win/base.h"

// The names a rendering side starts the host with.
#define RENDER9X_HOST_MUTEX   "ZVsplhostMutex"
#define RENDER9X_HOST_MEMORY  "ZVsplhostMemory"
#define RENDER9X_HOST_PROGRAM "zvsplhost" // in the driver folder

struct RENDER9XJOB
{
    std::string printer;  // printer name (ANSI)
    std::string document; // document name (ANSI)
    // The output: a Windows file path (the host writes the file), or "" for
    // the printer (the host starts a printer document).
    std::string output;
    bool banner = false;     // the host sets the job's banner event after the printer job
    bool monitor = false;    // the host asks the despooler for the status monitor
    std::string hostProgram; // Windows path; "" = the driver folder's
    std::string hostMutex = RENDER9X_HOST_MUTEX; // the host's command line
    std::string hostMemory = RENDER9X_HOST_MEMORY;
    DWORD dwTimeoutMs = 300000; // for the whole job
};

struct RENDER9XRESULT
{
    std::string jobId; // the id of the last job announced
    int cJobs = 0;     // jobs of the stream (one per document start)
    int cPages = 0;
    int cFiles = 0;            // settings and page files announced
    bool bHostStarted = false; // this call started a host
    bool bBanner = false;      // the banner event of a job was set
    std::string error;         // why the job did not go through; "" when it did
};

// Prints the journal stream in the host file through the host: every
// document start of the stream begins a job of its own, each announced and
// fed to the host in turn. TRUE when each was taken whole and cleaned up by
// the host; FALSE with pResult->error otherwise (a malformed stream, no
// host, a job the host failed or refused). What the host's despooler
// reported goes through the message program as usual.
BOOL ZVRender9xPrint(const RENDER9XJOB &job, const std::string &journalHostPath,
                     RENDER9XRESULT *pResult);
