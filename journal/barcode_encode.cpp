// The symbologies of the barcode fonts: character sets, the symbol check of
// a segment, the check characters and the encoders. Each encoder fills the
// bar list (guards, start and stop, one entry per encoded symbol) and the
// text list (the characters of the human-readable line under the bars).
#include <cstring>

#include "barcode.h"

// Turns the characters of one segment into the bar and text lists of a single symbol. The type
// number is mapped to a family, which picks the character set, the segment check and the encoder;
// the number itself then settles variants such as a visible text line or check character.
// BarEncode drives it all: it resets the output, demands a BarCheckCount of 1, runs one encoder
// through a shared Lists wrapper and afterwards strips what the type does not show. The encoders
// subtract '0' and index tables without testing, so they must not run on characters that have not
// passed that check.
BARFAMILY BarFamily(UINT uType)
{
    switch (uType) {
    case 300:
    case 301:
    case 320: return BARF_JAN8;
    case 302:
    case 303:
    case 321: return BARF_JAN13;
    case 304:
    case 305:
    case 306:
    case 307: return BARF_CODE39;
    case 308: return BARF_CODE128;
    case 309:
    case 310:
    case 311:
    case 312: return BARF_ITF;
    case 317: return BARF_POSTAL;
    case 318: return BARF_UPCA;
    case 319: return BARF_UPCE;
    default: return uType >= BAR_TYPE_FIRST && uType <= BAR_TYPE_LAST ? BARF_NW7 : BARF_NONE;
    }
}

// The encoders do not ask this beforehand: BarEncode empties the finished text list when the
// answer is FALSE. BarSizeCheck also uses it to lower the smallest size of some types.
BOOL BarHasText(UINT uType)
{
    switch (uType) {
    case 304:
    case 306:
    case 308:
    case 309:
    case 311:
    case 313:
    case 315:
    case 317:
    case 322:
    case 324: return FALSE;
    default: return TRUE;
    }
}

// For Code 39 and NW-7 a FALSE makes BarEncode take the check bar out again. The interleaved types
// 309 and 310 need no removal, since EncodeItf computes no check digit for them.
BOOL BarHasCheck(UINT uType)
{
    switch (uType) {
    case 304:
    case 305:
    case 309:
    case 310:
    case 313:
    case 314:
    case 322:
    case 323: return FALSE;
    default: return TRUE;
    }
}

static bool IsDigit(BYTE ch)
{
    return ch >= '0' && ch <= '9';
}

static bool IsCapital(BYTE ch)
{
    return ch >= 'A' && ch <= 'Z';
}

static bool IsNw7Letter(BYTE ch)
{
    return ch >= 'A' && ch <= 'D';
}

BOOL BarInSet(UINT uType, BYTE ch)
{
    switch (BarFamily(uType)) {
    case BARF_JAN8:
    case BARF_JAN13:
    case BARF_UPCA:
    case BARF_UPCE:
    case BARF_ITF: return IsDigit(ch);
    case BARF_CODE39:
        // strchr also finds the terminating zero of its string, so without the test for 0 a zero
        // byte would count as a member of the set. BarGlyphChar returns 0 for "no character" and
        // relies on it being refused here.
        return IsDigit(ch) || IsCapital(ch) || (ch != 0 && strchr("-.$/+%_", ch) != NULL);
    case BARF_CODE128: return ch >= 0x20 && ch <= 0x7E;
    case BARF_POSTAL: return IsDigit(ch) || IsCapital(ch) || ch == '-';
    case BARF_NW7:
        return IsDigit(ch) || IsNw7Letter(ch) || (ch != 0 && strchr("-.$/+:", ch) != NULL);
    default: return FALSE;
    }
}

// Answers with the codes of BarCheckCount: 1 when the text can be encoded, 2 when it cannot.
// "123-4567-1-2A" gives 1; "12-34567" gives 2, because its hyphen comes after two digits.
static UINT PostalCheckCount(const BYTE *pch, UINT cch)
{
    // Seven digits of the postal number first, with one hyphen allowed after
    // the third and one after the seventh digit.
    UINT i = 0, cDigits = 0;
    while (i < cch && cDigits < 7) {
        if (IsDigit(pch[i])) {
            cDigits++;
            i++;
        } else if (pch[i] == '-' && cDigits == 3 && i == 3) {
            i++;
        } else {
            return 2;
        }
    }
    if (cDigits < 7)
        return 2;
    // Remembers a hyphen taken right after the seventh digit, so that a second one directly behind
    // it is refused by the loop below, as in "1234567--1".
    BYTE chPrev = 0;
    if (i < cch && pch[i] == '-')
        chPrev = pch[i++];
    UINT cSolid = 7;
    for (; i < cch; i++) {
        BYTE ch = pch[i];
        if (ch == '-') {
            if (chPrev == '-')
                return 2;
        } else if (IsDigit(ch) || IsCapital(ch)) {
            cSolid++;
        } else {
            return 2;
        }
        chPrev = ch;
    }
    return cSolid >= 7 ? 1 : 2;
}

// Sorts a segment into 0 for empty, 1 for one symbol and 2 for characters that form no symbol. The
// lengths are those without the check digit, so JAN-8 takes 7 digits and not 8.
UINT BarCheckCount(UINT uType, const BYTE *pch, UINT cch)
{
    if (cch == 0)
        return 0;
    // The encoders size their local arrays by BAR_MAX_CHARS, so this limit is what keeps them from
    // overrunning.
    if (cch > BAR_MAX_CHARS)
        return 2;
    for (UINT i = 0; i < cch; i++)
        if (!BarInSet(uType, pch[i]))
            return 2;
    switch (BarFamily(uType)) {
    case BARF_JAN8: return cch == 7 ? 1 : 2;
    case BARF_JAN13: return cch == 12 ? 1 : 2;
    case BARF_UPCA: return cch == 11 ? 1 : 2;
    case BARF_UPCE: return cch == 6 ? 1 : 2;
    case BARF_NW7:
        // A to D may stand only at the two ends, as start and stop: "A12B" passes, "1A2" does not.
        // Writing i + 1 < cch instead of i < cch - 1 keeps the unsigned arithmetic from wrapping.
        for (UINT i = 1; i + 1 < cch; i++)
            if (IsNw7Letter(pch[i]))
                return 2;
        return 1;
    case BARF_POSTAL: return PostalCheckCount(pch, cch);
    case BARF_CODE39:
    case BARF_CODE128:
    case BARF_ITF: return 1;
    default: return 2;
    }
}

// For Code 39 and NW-7 the result serves both as the term of the check sum and as the bar value. A
// character without a value gives -1, which the encoders do not test for.
int BarCheckValue(BARFAMILY f, BYTE ch)
{
    if (IsDigit(ch))
        return ch - '0';
    switch (f) {
    case BARF_CODE39: {
        if (IsCapital(ch))
            return ch - 'A' + 10;
        // The place in this string is the value minus 36, so '-' is 36 and '%' is 42. The order
        // must match the tail of kCode39Chars, which turns the check value back into a character.
        static const char kRest[] = "-._$/+%";
        const char *p = ch ? strchr(kRest, ch) : NULL;
        return p ? 36 + (int)(p - kRest) : -1;
    }
    case BARF_NW7: {
        if (IsNw7Letter(ch))
            return ch - 'A' + 16;
        // The same scheme from 10 on: '-' is 10 and '+' is 15, followed by A to D as 16 to 19. The
        // order must agree with kNw7Chars.
        static const char kRest[] = "-$:/.+";
        const char *p = ch ? strchr(kRest, ch) : NULL;
        return p ? 10 + (int)(p - kRest) : -1;
    }
    case BARF_CODE128: return ch >= 0x20 && ch <= 0x7E ? ch - 0x20 : -1;
    case BARF_POSTAL: return ch == '-' ? 10 : -1;
    default: return -1;
    }
}

namespace {

// Appends to the symbol with a bounds test. A full list drops the entry and clears bOk, so the
// encoders can write on without looking and BarEncode judges the result once at the end.
struct Lists
{
    BARSYMBOL *p;
    bool bOk;

    void Bar(BYTE bKind, BYTE bValue)
    {
        if (p->cBar >= BAR_MAX_ENTRIES) {
            bOk = false;
            return;
        }
        p->aBar[p->cBar].bKind = bKind;
        p->aBar[p->cBar].bValue = bValue;
        p->cBar++;
    }
    void Text(BYTE ch)
    {
        if (p->cText >= BAR_MAX_ENTRIES) {
            bOk = false;
            return;
        }
        p->aText[p->cText++] = ch;
    }
};

// Modulus 10 with weights 3 and 1; bOddHeavy puts weight 3 on the digits at
// odd positions counting from the left.
int Mod10(const BYTE *pd, UINT cd, bool bOddHeavy)
{
    UINT s = 0;
    for (UINT i = 0; i < cd; i++) {
        bool bOdd = (i % 2) == 0; // position i + 1
        // With bOddHeavy set, "4901234" gives 3*(4+0+2+4) + (9+1+3) = 43 and so check digit 7. The
        // callers choose the flag so that the rightmost digit gets weight 3: true for 7 or 11
        // digits, false for 12.
        s += (UINT)(pd[i] - '0') * ((bOdd == bOddHeavy) ? 3u : 1u);
    }
    // The outer modulus turns 10 into 0 when the sum is already a multiple of ten.
    return (int)((10 - s % 10) % 10);
}

// Parities of JAN-13 digits 2..7 by the first digit; bit 5 is digit 2, set
// for set B.
const BYTE kJan13Parity[10] = {0x00, 0x0B, 0x0D, 0x0E, 0x13, 0x19, 0x1C, 0x15, 0x16, 0x1A};
// Parities of the six UPC-E digits by the check digit; bit 5 is the first
// digit, set for even parity (set B).
const BYTE kUpceParity[10] = {0x38, 0x34, 0x32, 0x31, 0x2C, 0x26, 0x23, 0x2A, 0x29, 0x25};

// Guards get a blank in the text list, so both lists have the same length and the drawing code can
// use one set of entry widths for the two. The centre guard lands at index 5, where those widths
// expect it.
void EncodeJan8(Lists &l, const BYTE *pch)
{
    int c = Mod10(pch, 7, true);
    l.p->iCheck = c;
    l.Bar(BARK_GUARD_L, 0);
    l.Text(' ');
    for (UINT i = 0; i < 8; i++) {
        BYTE d = i < 7 ? (BYTE)(pch[i] - '0') : (BYTE)c;
        if (i == 4) {
            l.Bar(BARK_GUARD_C, 0);
            l.Text(' ');
        }
        l.Bar(i < 4 ? BARK_SET_A : BARK_SET_C, d);
        l.Text((BYTE)('0' + d));
    }
    l.Bar(BARK_GUARD_R, 0);
    l.Text(' ');
}

// The twelve digits of a JAN-13 number (or 0 and the eleven of a UPC-A one)
// and the check digit.
void EncodeJan13Digits(Lists &l, const BYTE *pd, int c)
{
    // The first digit has no bars of its own. It is carried by the parity pattern of the next six
    // digits, and BARK_PLACE reserves the room to the left where it is printed.
    BYTE first = (BYTE)(pd[0] - '0');
    l.Bar(BARK_PLACE, first);
    l.Bar(BARK_GUARD_L, 0);
    for (UINT i = 1; i < 13; i++) {
        BYTE d = i < 12 ? (BYTE)(pd[i] - '0') : (BYTE)c;
        if (i == 7)
            l.Bar(BARK_GUARD_C, 0);
        // First digit 4 has parity 0x13, binary 010011, so digits 2 to 7 use sets A B A A B B. The
        // shift runs from 5 at i = 1 down to 0 at i = 6.
        if (i < 7)
            l.Bar((kJan13Parity[first] >> (6 - i)) & 1 ? BARK_SET_B : BARK_SET_A, d);
        else
            l.Bar(BARK_SET_C, d);
    }
    l.Bar(BARK_GUARD_R, 0);
}

void EncodeJan13(Lists &l, const BYTE *pch)
{
    int c = Mod10(pch, 12, false);
    l.p->iCheck = c;
    EncodeJan13Digits(l, pch, c);
    l.Text(pch[0]);
    l.Text(' ');
    for (UINT i = 1; i < 13; i++) {
        if (i == 7)
            l.Text(' ');
        l.Text(i < 12 ? pch[i] : (BYTE)('0' + c));
    }
    l.Text(' ');
}

// The leading 0 makes this a JAN-13 symbol whose left half is all set A. It adds nothing to the
// sum, so the check digit of the eleven digits holds for the twelve as well.
void EncodeUpca(Lists &l, const BYTE *pch)
{
    int c = Mod10(pch, 11, true);
    l.p->iCheck = c;
    BYTE ad[12];
    ad[0] = '0';
    memcpy(ad + 1, pch, 11);
    EncodeJan13Digits(l, ad, c);
    // The number system digit left of the symbol, 5 and 5 digits under the
    // bars and the check digit right of it.
    l.Text(pch[0]);
    l.Text(' ');
    // This blank stands for the number system digit's own bars, keeping the middle gap at index 8
    // as in the bar list. The text list still ends one entry longer than the bars, for the check
    // digit on the right.
    l.Text(' ');
    for (UINT i = 1; i < 11; i++) {
        if (i == 6)
            l.Text(' ');
        l.Text(pch[i]);
    }
    l.Text(' ');
    l.Text((BYTE)('0' + c));
}

} // namespace

// Expands six UPC-E digits to eleven UPC-A digits, with neither a check digit nor a terminating
// zero in the result. The buffer must hold 11 bytes.
void BarUpceToUpca(const BYTE *e, BYTE *a)
{
    // Number system 0; the sixth digit tells where the zeros were cut.
    static const BYTE z[] = "00000";
    a[0] = '0';
    switch (e[5]) {
    case '0':
    case '1':
    case '2':
        // "123451" becomes 01210000345: the sixth digit itself moves in front of the four zeros.
        a[1] = e[0], a[2] = e[1], a[3] = e[5];
        memcpy(a + 4, z, 4);
        a[8] = e[2], a[9] = e[3], a[10] = e[4];
        break;
    case '3':
        // "123453" becomes 01230000045.
        a[1] = e[0], a[2] = e[1], a[3] = e[2];
        memcpy(a + 4, z, 5);
        a[9] = e[3], a[10] = e[4];
        break;
    case '4':
        // "123454" becomes 01234000005.
        memcpy(a + 1, e, 4);
        memcpy(a + 5, z, 5);
        a[10] = e[4];
        break;
    default:
        // Digits 5 to 9 stay as the last digit: "123457" becomes 01234500007.
        memcpy(a + 1, e, 5);
        memcpy(a + 6, z, 4);
        a[10] = e[5];
        break;
    }
}

namespace {

// The check digit gets no bars; the parities of the six digits carry it. It comes from the
// expanded number: "123457" gives 01234500007, sum 48, check digit 2, and parity 0x32 selects sets
// B B A A B A.
void EncodeUpce(Lists &l, const BYTE *pch)
{
    BYTE a[11];
    BarUpceToUpca(pch, a);
    int c = Mod10(a, 11, true);
    l.p->iCheck = c;
    l.Bar(BARK_PLACE, 0);
    l.Bar(BARK_GUARD_L, 0);
    for (UINT i = 0; i < 6; i++)
        l.Bar((kUpceParity[c] >> (5 - i)) & 1 ? BARK_SET_B : BARK_SET_A, (BYTE)(pch[i] - '0'));
    l.Bar(BARK_GUARD_E, 0);
    l.Text('0');
    l.Text(' ');
    for (UINT i = 0; i < 6; i++)
        l.Text(pch[i]);
    l.Text((BYTE)('0' + c));
}

const char kCode39Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-._$/+%";

// Adds the check bar for all Code 39 types, and BarEncode removes it where it is not wanted. "A1"
// sums to 10 + 1 = 11, so its check character is 'B'; only type 307 prints it.
void EncodeCode39(Lists &l, UINT uType, const BYTE *pch, UINT cch)
{
    UINT s = 0;
    l.Bar(BARK_START, 0);
    for (UINT i = 0; i < cch; i++) {
        int v = BarCheckValue(BARF_CODE39, pch[i]);
        s += (UINT)v;
        l.Bar(BARK_VALUE, (BYTE)v);
        l.Text(pch[i]);
    }
    int c = (int)(s % 43);
    l.p->iCheck = c;
    l.Bar(BARK_VALUE, (BYTE)c);
    l.Bar(BARK_STOP, 0);
    if (uType == 307)
        l.Text((BYTE)kCode39Chars[c]);
}

// Writes digits two to a symbol in code set C and the rest in code set B, where a value is the
// character minus 0x20. A digit is first stored as set B and held; the next character decides
// whether it becomes half of a pair. "A1234" ends up as start B, 33, switch to C, 12, 34.
void EncodeCode128(Lists &l, const BYTE *pch, UINT cch)
{
    // A character adds at most two entries, a switch and a value; the start and one last switch
    // come on top.
    BYTE av[2 * BAR_MAX_CHARS + 4];
    UINT n = 0;
    av[n++] = BAR_C128_START_B;
    bool bSetC = false;
    int iHeld = -1; // index of a digit written in code set B and held for pairing
    for (UINT i = 0; i < cch; i++) {
        BYTE ch = pch[i];
        if (IsDigit(ch) && iHeld >= 0) {
            BYTE v = (BYTE)(10 * (av[iHeld] - 16) + (ch - '0'));
            // The held digit directly follows the start, so changing the start character saves a
            // switch.
            if (iHeld == 1) {
                av[0] = BAR_C128_START_C; // the symbol opens in code set C
                av[1] = v;
            } else if (bSetC) {
                av[iHeld] = v; // the held digit gives way to the pair
            } else {
                // The held digit is the last entry, so its slot takes the switch and the pair goes
                // behind it.
                av[iHeld] = BAR_C128_CODE_C;
                av[n++] = v;
            }
            bSetC = true;
            iHeld = -1;
        } else if (IsDigit(ch)) {
            iHeld = (int)n;
            av[n++] = (BYTE)(ch - 0x20);
        } else {
            if (bSetC) {
                if (iHeld >= 0) {
                    // A digit left over in code set C moves one place on to let the switch in
                    // front of it.
                    av[n] = av[iHeld];
                    av[iHeld] = BAR_C128_CODE_B;
                    n++;
                } else {
                    av[n++] = BAR_C128_CODE_B;
                }
                bSetC = false;
            }
            iHeld = -1;
            av[n++] = (BYTE)(ch - 0x20);
        }
    }
    // The same for an odd digit at the end: "123" becomes start C, 12, switch to B, 19.
    if (bSetC && iHeld >= 0) {
        av[n] = av[iHeld];
        av[iHeld] = BAR_C128_CODE_B;
        n++;
    }
    // A single pair between two switches inside code set B is shorter as its
    // two digits in code set B.
    if (n >= 6) {
        BYTE aw[sizeof(av)];
        UINT m = 0;
        // The current set has to be followed, because inside code set C the pair 99 has the same
        // value as the switch to C.
        bool bC = av[0] == BAR_C128_START_C;
        aw[m++] = av[0];
        for (UINT i = 1; i < n; i++) {
            // "A12B" is the shortest case, with six entries: switch, 12, switch shrinks to 17, 18.
            // Both switches go, so the set stays B.
            if (!bC && av[i] == BAR_C128_CODE_C && i + 2 < n && av[i + 2] == BAR_C128_CODE_B) {
                aw[m++] = (BYTE)(av[i + 1] / 10 + 16);
                aw[m++] = (BYTE)(av[i + 1] % 10 + 16);
                i += 2;
                continue;
            }
            if (!bC && av[i] == BAR_C128_CODE_C)
                bC = true;
            else if (bC && av[i] == BAR_C128_CODE_B)
                bC = false;
            aw[m++] = av[i];
        }
        memcpy(av, aw, m);
        n = m;
    }
    UINT s = av[0] == BAR_C128_START_C ? 105u : 104u;
    for (UINT i = 0; i < n; i++) {
        // The start counts once and each later entry by its position: start C and 12 give 105 + 12
        // = 117, so the check value is 14.
        if (i > 0)
            s += (UINT)av[i] * i;
        l.Bar(BARK_VALUE, av[i]);
    }
    int c = (int)(s % 103);
    l.p->iCheck = c;
    l.Bar(BARK_VALUE, (BYTE)c);
    l.Bar(BARK_VALUE, BAR_C128_STOP);
}

void EncodeItf(Lists &l, UINT uType, const BYTE *pch, UINT cch)
{
    BYTE ad[BAR_MAX_CHARS + 2];
    UINT n = 0;
    int c = -1;
    if (uType == 311 || uType == 312) {
        // Weight 3 on the odd positions counting from the right.
        UINT s = 0;
        for (UINT i = 0; i < cch; i++)
            s += (UINT)(pch[cch - 1 - i] - '0') * (i % 2 == 0 ? 3u : 1u);
        c = (int)((10 - s % 10) % 10);
    }
    UINT cAll = cch + (c >= 0 ? 1 : 0);
    // Digits are coded in pairs, so an odd total gets a leading 0, which is also printed. Type 312
    // with "1234" has check digit 8 and becomes 012348, the pairs 1, 23 and 48. Weights counted
    // from the right leave the check digit unaffected by that 0.
    if (cAll % 2)
        ad[n++] = '0';
    memcpy(ad + n, pch, cch);
    n += cch;
    if (c >= 0)
        ad[n++] = (BYTE)('0' + c);
    l.p->iCheck = c;
    l.Bar(BARK_START, 0);
    for (UINT i = 0; i + 1 < n; i += 2)
        l.Bar(BARK_VALUE, (BYTE)(10 * (ad[i] - '0') + (ad[i + 1] - '0')));
    l.Bar(BARK_STOP, 0);
    for (UINT i = 0; i < n; i++)
        l.Text(ad[i]);
}

// Uses A for a missing start or stop, and both count in the check sum: "123" gives 16 + 16 + 6 =
// 38, so the check value is 10, printed as '-'.
void EncodeNw7(Lists &l, UINT uType, const BYTE *pch, UINT cch)
{
    BYTE chStart = 'A', chStop = 'A';
    UINT i0 = 0, i1 = cch;
    if (IsNw7Letter(pch[0])) {
        chStart = pch[0];
        i0 = 1;
    }
    // The test i1 > i0 keeps a lone letter from serving as both start and stop.
    if (i1 > i0 && IsNw7Letter(pch[i1 - 1])) {
        chStop = pch[i1 - 1];
        i1--;
    }
    UINT s = (UINT)BarCheckValue(BARF_NW7, chStart) + (UINT)BarCheckValue(BARF_NW7, chStop);
    for (UINT i = i0; i < i1; i++)
        s += (UINT)BarCheckValue(BARF_NW7, pch[i]);
    int c = (int)((16 - s % 16) % 16);
    l.p->iCheck = c;
    static const char kNw7Chars[] = "0123456789-$:/.+ABCD";
    l.Bar(BARK_VALUE, (BYTE)BarCheckValue(BARF_NW7, chStart));
    l.Text(chStart);
    for (UINT i = i0; i < i1; i++) {
        l.Bar(BARK_VALUE, (BYTE)BarCheckValue(BARF_NW7, pch[i]));
        l.Text(pch[i]);
    }
    l.Bar(BARK_VALUE, (BYTE)c);
    if (uType != 314 && uType != 323)
        l.Text((BYTE)kNw7Chars[c]);
    l.Bar(BARK_VALUE, (BYTE)BarCheckValue(BARF_NW7, chStop));
    l.Text(chStop);
}

// Fills exactly 20 positions: a digit or hyphen takes one, a letter two, so 'M' becomes 12 and 2.
// Longer input is cut off without an error, and a letter starting in the last position keeps just
// its first code.
void EncodePostal(Lists &l, const BYTE *pch, UINT cch)
{
    enum
    {
        kPositions = 20
    };
    BYTE av[kPositions];
    UINT n = 0, cDigits = 0;
    for (UINT i = 0; i < cch && n < kPositions; i++) {
        BYTE ch = pch[i];
        if (IsDigit(ch)) {
            av[n++] = (BYTE)(ch - '0');
            cDigits++;
        } else if (ch == '-') {
            if (cDigits == 3 && i == 3)
                continue; // the hyphen inside the postal number
            av[n++] = 10;
        } else {
            UINT k = (UINT)(ch - 'A');
            av[n++] = (BYTE)(11 + k / 10); // CC1 A-J, CC2 K-T, CC3 U-Z
            if (n < kPositions)
                av[n++] = (BYTE)(k % 10);
        }
    }
    while (n < kPositions)
        av[n++] = BAR_POSTAL_CC4;
    UINT s = 0;
    l.Bar(BARK_START, 0);
    for (UINT i = 0; i < kPositions; i++) {
        s += av[i];
        l.Bar(BARK_VALUE, av[i]);
    }
    // Brings the sum of all values, check included, to a multiple of 19: a sum of 20 gives 18.
    int c = (int)((19 - s % 19) % 19);
    l.p->iCheck = c;
    l.Bar(BARK_VALUE, (BYTE)c);
    l.Bar(BARK_STOP, 0);
}

} // namespace

// On FALSE both lists are empty, provided pSym is not NULL. The reset comes before the test of pch
// so that this holds for bad input too.
BOOL BarEncode(UINT uType, const BYTE *pch, UINT cch, BARSYMBOL *pSym)
{
    if (pSym == NULL)
        return FALSE;
    pSym->cBar = 0;
    pSym->cText = 0;
    pSym->iCheck = -1;
    if (pch == NULL || BarCheckCount(uType, pch, cch) != 1)
        return FALSE;
    Lists l = {pSym, true};
    switch (BarFamily(uType)) {
    case BARF_JAN8: EncodeJan8(l, pch); break;
    case BARF_JAN13: EncodeJan13(l, pch); break;
    case BARF_UPCA: EncodeUpca(l, pch); break;
    case BARF_UPCE: EncodeUpce(l, pch); break;
    case BARF_CODE39: EncodeCode39(l, uType, pch, cch); break;
    case BARF_CODE128: EncodeCode128(l, pch, cch); break;
    case BARF_ITF: EncodeItf(l, uType, pch, cch); break;
    case BARF_NW7: EncodeNw7(l, uType, pch, cch); break;
    case BARF_POSTAL: EncodePostal(l, pch, cch); break;
    default: return FALSE;
    }
    if (!BarHasText(uType))
        pSym->cText = 0;
    // Without a check character its bar, the one before the stop, goes.
    BARFAMILY f = BarFamily(uType);
    // The stop is copied over the check bar: "A1" as type 304 shrinks from start, 10, 1, 11, stop
    // to start, 10, 1, stop.
    if (!BarHasCheck(uType) && (f == BARF_CODE39 || f == BARF_NW7) && pSym->cBar >= 2) {
        pSym->aBar[pSym->cBar - 2] = pSym->aBar[pSym->cBar - 1];
        pSym->cBar--;
        pSym->iCheck = -1;
    }
    // An overflow rejects the whole symbol, since a shortened one would not carry the typed data.
    if (!l.bOk || pSym->cBar == 0) {
        pSym->cBar = 0;
        pSym->cText = 0;
        return FALSE;
    }
    return TRUE;
}
