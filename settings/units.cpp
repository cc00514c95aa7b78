// Unit conversions whose rounding the page geometry depends on, and the
// integer vector length.
#include "settings.h"

int Convertmminch(WORD v, BOOL bToInch)
{
    if (bToInch)
        return ((int)v * 100 + 127) / 254; // 0.1 mm to 0.01 inch
    return ((int)v * 254 + 50) / 100;      // 0.01 inch to 0.1 mm
}

// Direction 1: 0.1 mm to dots through 0.01 inch. Any other direction: dots to
// 0.1 mm, rounded to the nearest unit (a dot is 254 / dpi tenths of a mm).
LONG ConvertmmDot(LONG v, LONG lDpi, int iDirection)
{
    LONGLONG m = v < 0 ? -(LONGLONG)v : (LONGLONG)v;
    LONGLONG r;
    if (iDirection == 1)
        r = lDpi * ((m * 100 + 127) / 254) / 100;
    else
        r = lDpi > 0 ? (m * 254 + lDpi / 2) / lDpi : 0;
    return (LONG)(v < 0 ? -r : r);
}

// The smallest n with n * n >= a * a + b * b.
LONG ZVHypot(LONG a, LONG b)
{
    LONGLONG x = a < 0 ? -(LONGLONG)a : a;
    LONGLONG y = b < 0 ? -(LONGLONG)b : b;
    if (x == 0)
        return (LONG)y;
    if (y == 0)
        return (LONG)x;
    // Unsigned: two squares of magnitudes up to 2^31 reach 2^63.
    ULONGLONG sum = (ULONGLONG)(x * x) + (ULONGLONG)(y * y);
    // Bisection between the larger magnitude and x + y, whose squares bracket
    // the sum; the root of any such sum is at most 3037000500, whose square
    // still fits.
    LONGLONG lo = x > y ? x : y;
    LONGLONG hi = x + y;
    if (hi > 3037000500LL)
        hi = 3037000500LL;
    while (lo < hi) {
        LONGLONG mid = lo + (hi - lo) / 2;
        if ((ULONGLONG)mid * (ULONGLONG)mid >= sum)
            hi = mid;
        else
            lo = mid + 1;
    }
    return (LONG)lo;
}
