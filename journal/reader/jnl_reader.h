// The one checked reader of the journal record stream: record framing for
// every consumer (despooler, job control, tools) and a readable listing.
#pragma once

#include <string>

#include "journal.h"

// Length in bytes of the record at pb with cb bytes available: 0 when the
// record is truncated, of an unknown type, has nonzero padding or reserved
// bytes, or its counts and sizes disagree. Never reads past pb + cb.
DWORD ZVJnlRecordSize(const BYTE *pb, DWORD cb);

// One line describing a record already framed by ZVJnlRecordSize.
std::string ZVJnlDescribeRecord(const BYTE *pb, DWORD cbRecord);

// Lists a whole stream, one record a line with its offset (from dwBase).
// FALSE when a record is malformed; *pdwBadOffset then gives its offset.
BOOL ZVJnlListStream(const BYTE *pb, DWORD cb, DWORD dwBase, std::string *pstrOut,
                     DWORD *pdwBadOffset);
