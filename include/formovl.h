// The overlay form module's paper and layout record (FRM) and the entries
// the printer interface DLL calls by ordinal. In memory only (it holds the
// two paper names as pointers), fields in their order.
#pragma once

#include "win/base.h"

struct FRMINFO
{
    SHORT sOrientation; // 1 portrait, 2 landscape
    SHORT sZero2;
    WORD wWidth, wLength;       // 0.1 mm
    WORD wPrnWidth, wPrnLength; // printable area, 0.1 mm
    WORD wPaperId;
    WORD wZero14;
    LPSTR pszPaperName; // ANSI, allocated; NULL when not filled
    SHORT sPages;       // 2 two-up or booklet, 4 four-up, 0 none
    SHORT sZero22;
    SHORT sZoom; // percent, 50..200
    SHORT sZero26;
    WORD wOutWidth, wOutLength;
    WORD wOutPrnWidth, wOutPrnLength;
    WORD wOutPaperId;
    WORD wZero38;
    LPSTR pszOutPaperName;
    SHORT sResolution;
    SHORT sTwo;        // 2
    SHORT sColor;      // 1 colour, 2 monochrome
    SHORT sFormMemory; // the device mode's overlay form memory level
    SHORT sModelId;
    SHORT sPrintPath;
};

// Ordinals of the data interface's form calls.
#define FORM_ORDINAL_QUERY    8  // a registered form's name
#define FORM_ORDINAL_REGISTER 14 // registers a form for the job
#define FORM_ORDINAL_DETAILS  15 // a registered form's name, memory level and page choice

// A form name of the module: at most 24 characters and a terminator.
#define FORM_NAME_CCH 25

// What ordinal 15 fills: the tail of the data interface's form record.
struct FORMDETAILS
{
    CHAR szName[260];
    WORD wLevel; // kilobytes
    WORD wPage;  // 1 or 2
};
static_assert(sizeof(FORMDETAILS) == 264);

// Ordinal 8: the form of lNumber. For a form registered by name (a negative
// number) *psMode becomes -1 and its name goes to pszName (FORM_NAME_CCH).
// Nonzero when the module knows the form.
typedef LONG (*PFN_FormQuery)(FRMINFO *pFrm, LONG cLevels, const WORD *pwLevels, LONG lNumber,
                              SHORT *psMode, LPSTR pszName);
// Ordinal 14: registers a form. lMode 1 or 2, lKind the sub-kind, pszName the
// name or NULL, lNumber -1 or the form number, lPage the page choice. The
// number the job uses goes to *plResult; nonzero on success.
typedef LONG (*PFN_FormRegister)(FRMINFO *pFrm, LONG cLevels, const WORD *pwLevels, LONG lMode,
                                 LONG lKind, LPCSTR pszName, LONG lNumber, LONG lPage, LONG l9,
                                 LONG l10, LONG *plResult);
// Ordinal 15: fills a registered form's details; nonzero when it is known.
typedef LONG (*PFN_FormDetails)(LONG lNumber, FORMDETAILS *pOut);
// By name: nonzero when the module serves the extended forms.
typedef LONG (*PFN_DriverFormService)(void);

// The form service's answers to an overlay-form tool (ZVFormPrinterSpec and
// ZVFormService of the printer interface DLL).

// Kind 0: the summary of a model, 20 bytes.
struct FORMSPECSUMMARY
{
    WORD wTwo;          // 2
    WORD cPapers;       // model papers and user papers
    WORD cbLongestName; // bytes of the longest paper name in its wide form
    WORD cPapers2, cbLongestName2;
    WORD wThree; // 3
    WORD cResolutions;
    WORD wColor;    // 2 colour model, 1 monochrome
    WORD wNameSize; // 32
    WORD cLevels;   // form memory levels
};
static_assert(sizeof(FORMSPECSUMMARY) == 20);

// One paper of the kind 1 lists, 44 bytes.
struct FORMSPECPAPER
{
    WORD wWidth, wLength;       // 0.1 mm; 0 for the user size and user papers
    WORD wPrnWidth, wPrnLength; // 0.1 mm
    WORD wId;                   // form id (paper ids above 256), paper id, or 1000 + sub-id
    WORD wReserved;
    CHAR szName[32]; // ANSI
};
static_assert(sizeof(FORMSPECPAPER) == 44);

// Kind 1: eleven addresses the caller gives, filled in this order.
struct FORMSPECLISTS
{
    WORD *pwPaperKinds;      // {1, 2}
    FORMSPECPAPER *pPapers;  // cPapers entries
    WORD *pwTwo;             // {2}
    WORD *pwScales;          // {2, 4, 0}
    WORD *pwMaxZoom;         // {200}
    WORD *pwMinZoom;         // {50}
    FORMSPECPAPER *pPapers2; // the paper list again
    WORD *pwResolutions;     // dpi, one per resolution
    WORD *pwColors;          // {1, 2} on a colour model, else {2}
    LPSTR pszModel;          // the model name, MI_NAME_SIZE bytes
    WORD *pwLevels;          // the form memory levels
};

// ZVFormService kind 1 copies at most this many bytes of a font's selection
// data, a terminator included, into the caller's face-name buffer.
#define FORMSERVICE_FACE_MAX 64
