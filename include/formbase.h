// FORMBASE: the forms the driver offers for one model, each tied to a model
// paper when size and name allow, and a last entry for the user-defined
// size. Built in memory per deliverable; device modes name papers by form id.
#pragma once

#include "win/base.h"

#define FB_MAX_FORMS 255 // form entries besides the user-size entry

// Entry flags.
#define FBF_OUTSIDE   0x01 // outside the model's size limits
#define FBF_INSIDE    0x02
#define FBF_USER_MM   0x10 // user size in 0.1 mm
#define FBF_USER_INCH 0x20 // user size in 0.01 inch
#define FBF_DUPLEX    0x40

struct FORMBASEENTRY
{
    WORD wFormId;     // 0: 256 for the user size, 1000 and up for user papers
    WORD wPaperId;    // 2: printer paper id, 256 when none
    LONG lWidth;      // 4: 0.1 mm
    LONG lLength;     // 8
    LONG lLeft;       // 12: printable area, 0.1 mm from the top-left corner
    LONG lTop;        // 16
    LONG lRight;      // 20
    LONG lBottom;     // 24
    WCHAR szName[32]; // 28
    WORD wFlags;      // 92
};
struct FORMBASE
{
    WORD cEntries;
    FORMBASEENTRY aEntry[1];
};
typedef FORMBASEENTRY *PFORMBASEENTRY;
typedef FORMBASE *PFORMBASE;

static_assert(sizeof(FORMBASEENTRY) == 96);
static_assert(offsetof(FORMBASEENTRY, szName) == 28);
static_assert(offsetof(FORMBASEENTRY, wFlags) == 92);

// Bytes of a FORMBASE of n entries.
#define FORMBASE_SIZE(n) (offsetof(FORMBASE, aEntry) + (size_t)(n) * sizeof(FORMBASEENTRY))
