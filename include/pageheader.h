// The despooler's file signature, the 376-byte header at the head of every
// page file, and the replay tags of the tag files. Byte-exact: the page
// files are read by the job-control module.
#pragma once

#include <cstddef>

#include "devmode.h"

#define ZV_FILE_SIGNATURE    "ZORVAPrintDriver"
#define ZV_SIGNATURE_SIZE    16
#define PAGEHEADER_SIZE      376
#define PAGEHEADER_NAME_SIZE 40

// Replay tags.
#define REPLAYTAG_PAGE         1 // 1, page file name, NUL; an empty name is a blank page
#define REPLAYTAG_COLLATE      5 // 5, u32 count (unaligned), 255
#define REPLAYTAG_ENDJOB       254
#define REPLAYTAG_ENDSET       255
#define REPLAYTAG_COLLATE_SIZE 6

// Header flags.
#define PAGEHEADER_ORIENTONLY 0x00000001 // settings differ from the page before only in orientation

struct PAGEHEADER
{
    CHAR achSignature[ZV_SIGNATURE_SIZE];      // 0: "ZORVAPrintDriver", no NUL
    DWORD dwZero16;                            // 16
    DWORD dwWatermark;                         // 20: 1 print the watermark on this page
    BYTE abWatermark[WMB_BLOCK_SIZE];          // 24: watermark block of the job's first page
    CHAR szSettingsFile[PAGEHEADER_NAME_SIZE]; // 312: settings file name, no folder
    WORD awColor[3];                           // 352: private 356, 362, 364
    WORD awColorAgain[3];                      // 358: the same again
    BYTE abZero364[8];                         // 364
    DWORD dwFlags;                             // 372
};
typedef PAGEHEADER *PPAGEHEADER;

static_assert(sizeof(PAGEHEADER) == PAGEHEADER_SIZE, "PAGEHEADER is 376 bytes");
static_assert(offsetof(PAGEHEADER, dwWatermark) == 20);
static_assert(offsetof(PAGEHEADER, abWatermark) == 24);
static_assert(offsetof(PAGEHEADER, szSettingsFile) == 312);
static_assert(offsetof(PAGEHEADER, awColor) == 352);
static_assert(offsetof(PAGEHEADER, awColorAgain) == 358);
static_assert(offsetof(PAGEHEADER, dwFlags) == 372);
