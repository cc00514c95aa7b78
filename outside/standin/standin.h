// What several stand-ins share: the control files through which tests steer
// them, their log files, writing a port file whole, and the output record's
// printf conversions.
#pragma once

#include <cstdarg>
#include <string>

#include "win/base.h"

namespace zvstandin {

// The number a control file of the machine root (<root>/<file>, name=value
// lines, read at every call; a later line wins) gives the key; fallback when
// the file or the key is missing.
long ControlNumber(const char *pszFile, const char *pszKey, long fallback);

// Appends the line and a line end to the log file <root>/<file>. Lines
// written at once from several threads of the module stay whole.
void AppendLog(const char *pszFile, const std::string &line);

// Writes the queued bytes whole to the file descriptor, again after an
// interrupted write, and empties the queue: 0, or the host's error (ENOSPC
// for a write that moves nothing), the queue as it was.
int WriteQueue(int fd, std::string *pQueue);

// The last error of a write that failed with the host's error: a full disk,
// else a write fault.
DWORD WriteError(int err);

// Appends the text of an output record's printf call to *pOut: %l and %d
// signed, %ul unsigned (all 32-bit), %s a string (a null one as nothing), %%
// itself; a '%' before anything else stays as it is.
void AppendOpsFormat(std::string *pOut, const char *pszFormat, va_list args);

} // namespace zvstandin
