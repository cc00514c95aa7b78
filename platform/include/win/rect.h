// The rectangle, point and size records that GDI and the window system share.
#pragma once

#include "win/base.h"

struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT *PRECT, *LPRECT;
typedef const RECT *LPCRECT;
struct POINT
{
    LONG x;
    LONG y;
};
typedef POINT *PPOINT, *LPPOINT;
struct SIZE
{
    LONG cx;
    LONG cy;
};
typedef SIZE *PSIZE, *LPSIZE;
