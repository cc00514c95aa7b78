// The per-user reserve-job values of a printer in the registry and the block
// they travel in between the registry and the device mode.
#pragma once

#include "uidata.h"
#include "userif.h"

// The reserve-job fields of the device mode, bytes 668..711, in their order.
struct RESERVEJOB
{
    DWORD dwMode; // 0..3
    CHAR szPassword[8];
    CHAR szUser[16];
    CHAR szJob[16];
};
static_assert(sizeof(RESERVEJOB) == 44);
static_assert(offsetof(DRIVEREXTRA, dwReserveMode) + sizeof(RESERVEJOB) ==
              offsetof(DRIVEREXTRA, abCarried712));

// Which string of ZVRegGetJobString and ZVRegSetJobString.
#define JOBSTRING_PASSWORD 1
#define JOBSTRING_USER     2
#define JOBSTRING_JOBNAME  3

// The key's name under HKEY_LOCAL_MACHINE, wide, in a new allocation
// (ZVMemFree): "Software\ZORVA\PRINTER\<printer, backslashes as commas>\<user>".
// NULL when the user's name or the printer's record cannot be read.
LPWSTR _CreateSubKey(HANDLE hPrinter);

// Reserve job on: 0, 1, or -1 when the key or the value is missing.
LONG ZVRegGetJobOn(HANDLE hPrinter);
// 1 written, 0 not written, -1 when the key's name cannot be built.
LONG ZVRegSetJobOn(HANDLE hPrinter, DWORD dwOn);
// The job mode 0..3, or -1.
LONG ZVRegGetJobNumber(HANDLE hPrinter);
LONG ZVRegSetJobNumber(HANDLE hPrinter, DWORD dwMode);
// One string of the block (JOBSTRING_): read into its field, TRUE when it was
// there; another which reads nothing and answers TRUE. The password is
// stored sealed for the user; a plain value written earlier is still read
// (and sealed in its place).
BOOL ZVRegGetJobString(HANDLE hPrinter, RESERVEJOB *pJob, int iWhich);
BOOL ZVRegSetJobString(HANDLE hPrinter, const RESERVEJOB *pJob, int iWhich);

// A new UI data record takes the user's last reserve-job choice (document
// modes, models with reserve jobs, not in zvprops7).
void ZVApplyUserReserveJob(PUIDATA p);
// The user's mailbox selection, else the device property record's.
DWORD ZVUserMailboxFlags(PUIDATA p);
