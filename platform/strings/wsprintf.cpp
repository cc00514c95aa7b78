// wsprintf and wvsprintf: the Windows formatting subset. Conversions %c %C %d
// %i %u %x %X %s %S, sizes h and l (a long is 32 bits here, as in the driver
// model), flags '-', '0' and '#', width and precision. The output holds at
// most 1024 characters with its NUL; the result counts the characters
// written without the NUL. An unknown conversion prints its letter.
#include <cstdarg>
#include <string>

#include "win/strings.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace {

// Formats text for narrow and wide callers through one template, chosen by the output's character
// type. The wsprintf forms gather their arguments into a va_list and call the wvsprintf forms,
// which go through formatEntry to format. That function builds the result in a growing string, and
// cut, narrowTo and wideTo bring text arguments to the output's type, by way of the ANSI code page
// where the types differ. Only the finished text is limited and copied out. No call passes a
// buffer size, so the caller must provide room for the text and its NUL, up to this limit.
constexpr size_t kMaxOut = 1024;

// At most precision characters of s (all of them for a negative precision).
template <typename C>
std::basic_string<C> cut(const C *s, int precision)
{
    // The whole string is read before it is shortened, so s needs its NUL even when a precision is
    // given.
    std::basic_string<C> v(s);
    if (precision >= 0 && (size_t)precision < v.size())
        v.resize(precision);
    return v;
}

// Brings narrow text to the output's type. The precision is applied before any conversion, so it
// counts bytes of the argument and not characters of the output.
template <typename T>
std::basic_string<T> narrowTo(const char *s, int precision);
template <>
std::string narrowTo<char>(const char *s, int precision)
{
    return cut(s, precision);
}
template <>
std::u16string narrowTo<char16_t>(const char *s, int precision)
{
    return zvplat::AnsiToUtf16(cut(s, precision));
}

// The counterpart for UTF-16 arguments: the precision counts UTF-16 units of the argument,
// whatever number of bytes they become in a narrow output.
template <typename T>
std::basic_string<T> wideTo(const char16_t *s, int precision);
template <>
std::string wideTo<char>(const char16_t *s, int precision)
{
    return zvplat::Utf16ToAnsi(cut(s, precision));
}
template <>
std::u16string wideTo<char16_t>(const char16_t *s, int precision)
{
    return cut(s, precision);
}

// Takes digits from the lowest up and puts each in front: 26 in base 16 yields 'a', then '1',
// giving "1a". The loop runs at least once, so 0 gives "0".
template <typename T>
std::basic_string<T> digits(uint32_t v, unsigned base, bool upper)
{
    const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::basic_string<T> out;
    do {
        out.insert(out.begin(), (T)set[v % base]);
        v /= base;
    } while (v != 0);
    return out;
}

// Each turn of the loop copies one plain character or handles one conversion: flags, width,
// precision, size, letter, then padding. Arguments are taken from ap strictly in format order, so
// each conversion must read the type its caller passed.
template <typename T>
int format(T *lpOut, const T *lpFmt, va_list ap)
{
    std::basic_string<T> out;
    const T *f = lpFmt;
    // The limit is tested only between items, so one long argument can carry out past it; the
    // resize at the end trims that.
    while (*f != 0 && out.size() < kMaxOut) {
        if (*f != '%') {
            out += *f++;
            continue;
        }
        f++;
        if (*f == '%') {
            out += *f++;
            continue;
        }
        bool left = false, zero = false, alt = false;
        // Flags may come in any order and repeat. A leading '0' is taken here and not as part of
        // the width, so "%05d" means zero padding with a width of 5.
        for (;; f++) {
            if (*f == '-')
                left = true;
            else if (*f == '0')
                zero = true;
            else if (*f == '#')
                alt = true;
            else
                break;
        }
        int width = 0;
        // Another digit is taken only while the value is below 10000, so it ends at 99999 at most
        // and the int cannot overflow. The precision below is bounded in the same way.
        while (*f >= '0' && *f <= '9' && width < 10000)
            width = width * 10 + (*f++ - '0');
        // -1 means that no precision was given, which differs from 0: "%.d" sets 0.
        int precision = -1;
        if (*f == '.') {
            f++;
            precision = 0;
            while (*f >= '0' && *f <= '9' && precision < 10000)
                precision = precision * 10 + (*f++ - '0');
        }
        bool wide = sizeof(T) == 2; // what %s and %c mean in this form
        int size = 0;               // 'h' = narrow, 'l' = wide / long
        if (*f == 'h') {
            size = 'h';
            f++;
        } else if (*f == 'l') {
            size = 'l';
            f++;
        }
        T conv = *f;
        // The format ended inside a conversion, which is dropped. Leaving before f moves on keeps
        // the loop from reading past the NUL.
        if (conv == 0)
            break;
        f++;

        std::basic_string<T> body;
        std::basic_string<T> sign;
        bool numeric = false;
        switch (conv) {
        case 'c':
        case 'C': {
            // The capital letter means the opposite width of the output's own, and a size letter
            // overrides both: %hc is narrow and %lc wide in either form.
            bool w = conv == 'C' ? !wide : wide;
            if (size == 'h')
                w = false;
            else if (size == 'l')
                w = true;
            // Characters passed through "..." are promoted to int, so both widths are read as one.
            int v = va_arg(ap, int);
            if (w) {
                // The helpers take terminated strings, hence the added 0. A character of value 0
                // therefore yields an empty body.
                char16_t ch[2] = {(char16_t)v, 0};
                body = wideTo<T>(ch, -1);
            } else {
                char ch[2] = {(char)v, 0};
                body = narrowTo<T>(ch, -1);
            }
            break;
        }
        case 's':
        case 'S': {
            bool w = conv == 'S' ? !wide : wide;
            if (size == 'h')
                w = false;
            else if (size == 'l')
                w = true;
            if (w) {
                const char16_t *s = va_arg(ap, const char16_t *);
                // A NULL argument prints as "(null)", and the precision cuts that too: "%.3s"
                // gives "(nu".
                body = wideTo<T>(s ? s : u"(null)", precision);
            } else {
                const char *s = va_arg(ap, const char *);
                body = narrowTo<T>(s ? s : "(null)", precision);
            }
            break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X': {
            numeric = true;
            // Every integer is read as 32 bits, so the size 'l' changes nothing here.
            uint32_t v = (uint32_t)va_arg(ap, int);
            // Keeps the low 16 bits and extends them by the conversion's signedness: 0xFFFF
            // becomes -1 for %hd and 65535 for %hu.
            if (size == 'h')
                v = (conv == 'd' || conv == 'i') ? (uint32_t)(int32_t)(int16_t)v : (uint16_t)v;
            if ((conv == 'd' || conv == 'i') && (int32_t)v < 0) {
                sign = std::basic_string<T>(1, (T)'-');
                // Negated in 64 bits because the smallest value, -2147483648, has no positive
                // counterpart in 32.
                v = (uint32_t)(-(int64_t)(int32_t)v);
            }
            unsigned base = (conv == 'x' || conv == 'X') ? 16 : 10;
            body = (precision == 0 && v == 0) ? std::basic_string<T>()
                                              : digits<T>(v, base, conv == 'X');
            // The precision is a minimum number of digits and leaves out the sign: -5 with "%.3d"
            // gives "-005".
            if (precision > 0 && body.size() < (size_t)precision)
                body.insert(body.begin(), precision - body.size(), (T)'0');
            // The prefix goes into sign so that zero padding falls between it and the digits: 26
            // with "%#06x" has the sign "0x", the body "1a" and two zeros, giving "0x001a". A
            // value of 0 gets no prefix.
            if (alt && base == 16 && v != 0) {
                sign += (T)'0';
                sign += (T)conv;
            }
            break;
        }
        // No argument is consumed here, so later conversions still read their own.
        default: body = std::basic_string<T>(1, conv); break;
        }

        size_t len = sign.size() + body.size();
        size_t pad = (size_t)width > len ? (size_t)width - len : 0;
        // '-' wins over '0', and a precision turns zero padding off: 42 gives "00042" with "%05d",
        // but "42   " with "%-05d" and "  042" with "%05.3d".
        if (left) {
            out += sign + body;
            out.append(pad, (T)' ');
        } else if (zero && numeric && precision < 0) {
            out += sign;
            out.append(pad, (T)'0');
            out += body;
        } else {
            out.append(pad, (T)' ');
            out += sign + body;
        }
    }
    if (out.size() > kMaxOut - 1)
        out.resize(kMaxOut - 1);
    // The caller's buffer is first written here, after the format and all arguments have been
    // read, so an argument may point into lpOut.
    for (size_t i = 0; i < out.size(); i++)
        lpOut[i] = out[i];
    lpOut[out.size()] = 0;
    return (int)out.size();
}

// The body of both entries: bad arguments are refused, and a format that
// fails leaves the empty text.
template <typename CharT>
int formatEntry(const char *entry, CharT *lpOut, const CharT *lpFmt, va_list arglist)
{
    if (lpOut == NULL || lpFmt == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The fallback is -1 because 0 is a valid result, that of an empty text. It is turned into 0
    // for the caller below.
    int n = zvplat::Entry(entry, -1, [&] { return format(lpOut, lpFmt, arglist); });
    if (n < 0)
        lpOut[0] = 0;
    return n < 0 ? 0 : n;
}

} // namespace

ZVAPI int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) noexcept
{
    return formatEntry(__func__, lpOut, lpFmt, arglist);
}

ZVAPI int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist) noexcept
{
    return formatEntry(__func__, lpOut, lpFmt, arglist);
}

ZVAPI int CDECL wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) noexcept
{
    va_list ap;
    va_start(ap, lpFmt);
    int n = wvsprintfA(lpOut, lpFmt, ap);
    va_end(ap);
    return n;
}

ZVAPI int CDECL wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...) noexcept
{
    va_list ap;
    va_start(ap, lpFmt);
    int n = wvsprintfW(lpOut, lpFmt, ap);
    va_end(ap);
    return n;
}
