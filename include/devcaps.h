// Device capability queries of the printer interface DLL: the indexes it
// answers and the model record fields only these answers read.
#pragma once

#include "devprop.h"
#include "formbase.h"
#include "modelinfo.h"
#include "win/base.h"

#define DC_FIELDS           1
#define DC_PAPERS           2
#define DC_PAPERSIZE        3
#define DC_MINEXTENT        4
#define DC_MAXEXTENT        5
#define DC_BINS             6
#define DC_DUPLEX           7
#define DC_SIZE             8
#define DC_EXTRA            9
#define DC_VERSION          10
#define DC_DRIVER           11
#define DC_BINNAMES         12
#define DC_ENUMRESOLUTIONS  13
#define DC_FILEDEPENDENCIES 14
#define DC_TRUETYPE         15
#define DC_PAPERNAMES       16
#define DC_ORIENTATION      17
#define DC_COPIES           18
// Answered by the 2000 build only.
#define DC_PRINTRATE        26
#define DC_PRINTRATEUNIT    27
#define DC_PRINTERMEM       28
#define DC_STAPLE           30
#define DC_PRINTRATEPPM     31
#define DC_COLORDEVICE      32
#define DC_NUP              33

#define DC_BINNAME_CCH   24 // characters of one bin name slot
#define DC_PAPERNAME_CCH 64 // characters of one paper name slot

#define MI_PRINTRATE        174 // u16 pages per minute
#define MI78_DUPLEX_BUILTIN 0x04
#define MI80_STAPLE         0x01
#define DC_STAPLER_TRAY     306

// Bins of the model's sources and of the installed option units: ids (DC_BINS)
// or 24-character names (DC_BINNAMES) into pOut when given; the number of bins.
DWORD ZVEnumBins(HANDLE hResource, PVOID pOut, const DEVICEPROPERTY *pdp, PCMODELINFO pmi,
                 WORD wIndex);
// The form base's names (64 characters each), form ids and sizes (width and
// length in 0.1 mm, two 32-bit values each), whichever are given; the number
// of entries.
DWORD ZVEnumPaperSizes(const FORMBASE *pfb, LPWSTR pNames, PWORD pIds, PLONG pSizes);
