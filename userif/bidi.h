// Reading the installed options from the printer into the device property
// record: through the bidirectional library for the current status monitor,
// from the older status monitor's per-user record for its models.
#pragma once

#include "uidata.h"

// Results of ZVBIDIModify.
#define BIDI_FAILED  0 // the library, an entry or memory missing: nothing shown
#define BIDI_DONE    1 // read, or nothing to read
#define BIDI_NOTREAD 2 // the reading failed; message 502 was shown

// The one entry of the device pages: reads the options for the record's
// printer and, on success, puts them in the record's device property (and,
// for the current monitor, into the printer data at once).
int ZVBIDIModify(PUIDATA pData);

// The bidirectional library and its reading buffer.
BOOL InitializeDover(PUIDATA pData);
void FreeDover(PUIDATA pData);
void ZVBIDIRelease(PUIDATA pData);

// One reading through the library into pOut (885 bytes): 1 read, 0 not.
int _GetPrinterInfo(PDEVICEPROPERTY pOut, PUIDATA pData);
// One reading of the older monitor's record into pOut: 1 read, 0 not.
int _GetZVW2PrinterInfo(PDEVICEPROPERTY pOut, PUIDATA pData);

// The value of cBytes bytes of a status text: two hexadecimal digits a byte,
// most significant first; a character that is no digit counts 16.
DWORD _GetApiInfoData(LPCSTR pszText, int cBytes);
// Decodes a status text (at its selector) of cchText characters into pOut
// (already a copy of the current record): 1 decoded, 0 when the selector is
// unknown or the text too short for its fields.
int ZVDecodeStatus(PUIDATA pData, LPCSTR pszSelector, size_t cchText, PDEVICEPROPERTY pOut);
// TRUE when a "MDL:" field of the device ID names the record's model.
BOOL ZVDeviceIdMatches(PCMODELINFO pmi, LPCSTR pszDeviceId);
// Decodes the older monitor's record (cb bytes): 1 decoded, 0 unusable.
int ZVDecodeMonitorRecord(PUIDATA pData, const BYTE *pb, DWORD cb, PDEVICEPROPERTY pOut);

// The library's entries, bound by name in this order.
#define BIDI_INITIALIZE   0
#define BIDI_RELEASE      1
#define BIDI_GETDEVICEID  2
#define BIDI_GETCHANNELS  3
#define BIDI_OPENCHANNEL  4
#define BIDI_CLOSECHANNEL 5
#define BIDI_GETSTATUS    6
typedef LONG (*PFN_ZBInitialize)(void);
typedef LONG (*PFN_ZBRelease)(void);
typedef LONG (*PFN_ZBGetDeviceID)(DWORD dwKind, LPCSTR pszPrinter, LPSTR pszBuf, LPDWORD pcb);
typedef LONG (*PFN_ZBGetAvailableChannel)(DWORD dwKind, LPCSTR pszPrinter, LPBYTE pbBuf,
                                          LPDWORD pcb);
typedef LONG (*PFN_ZBOpenChannel)(DWORD dwKind, LPCSTR pszPrinter, DWORD dwType);
typedef LONG (*PFN_ZBCloseChannel)(LONG lChannel);
typedef LONG (*PFN_ZBGetStatus)(LONG lChannel, LPSTR pszBuf, LPDWORD pcb);

// Results of the library.
#define ZB_INIT_FAILED  (-13)
#define ZB_MORE_DATA    (-4)
#define ZB_BUFFER_SMALL (-15)
