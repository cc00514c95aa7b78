// The form search of the page command generator: the record it hands to
// the form module's ZVSearchForm, and that entry's type. In memory only: the
// fields keep their order, the name pointers are pointer-sized.
#pragma once

#include <cstddef>

#include "win/base.h"

#define DSPLFORM_NAME_CHARS 50 // a paper name, with its NUL

// One paper of the search: sizes in 0.1 mm.
struct FORMSIZEBLOCK
{
    WORD wWidth;
    WORD wLength;
    SHORT sPrintWidth;
    SHORT sPrintLength;
    WORD wPaperId;
    WORD wZero;
    LPWSTR pszName; // DSPLFORM_NAME_CHARS wide characters
};

struct FORMSEARCH
{
    WORD wOrientation; // 1 portrait, 2 landscape (exchanged for 2-up merges)
    WORD wZero2;
    FORMSIZEBLOCK doc;   // the document paper
    WORD wPagesPerSheet; // page merge: 2 or 4, else 0
    WORD wZero22;
    WORD wScale; // percent
    WORD wZero26;
    FORMSIZEBLOCK out; // the output paper (fit to page), else the document paper
    WORD wResolution;
    WORD wTwo;   // 2
    WORD wColor; // 2 monochrome, 1 colour, else 0
    WORD wSearchValue;
    WORD wModelId;
    WORD wImageCode;
};

#define DSPLFORM_LIST_MAX 10
#define DSPLFORM_NONE     0xFFFF // form index: the form is the file in the path buffer
#define DSPLFORM_BEFORE   1      // result bits 0-1: the form goes before the page's drawing
#define DSPLFORM_AFTER    2      // ... or after it

// 0 no form; else bits 0-1 as above. The module may set *pwFormIndex (a form
// resident in the printer) and fills szFormFile (MAX_PATH) for a file form.
typedef DWORD (*PFN_ZVSearchForm)(const FORMSEARCH *pSearch, DWORD cList, const WORD *pwList,
                                  DWORD dwFormNumber, WORD *pwFormIndex, LPSTR szFormFile);
#define DSPLFORM_SEARCH_ENTRY "ZVSearchForm"
