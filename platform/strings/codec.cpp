// Code pages over iconv. Single-byte code pages get a 256-entry table built
// once; double-byte pairs and encodings are converted on first use and cached.
// UTF-8 is decoded and encoded here directly, as Windows does it: an invalid
// sequence becomes U+FFFD.
#include "codec.h"

#include <iconv.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "zvplat/machine.h"
#include "zvplat/utf16.h"

namespace zvplat::codec {
namespace {

struct PageInfo
{
    UINT cp;
    const char *iconvName;
    bool dbcs;
};

const PageInfo kPages[] = {
    {437, "CP437", false},   {850, "CP850", false},   {932, "CP932", true},
    {936, "CP936", true},    {949, "CP949", true},    {950, "CP950", true},
    {1250, "CP1250", false}, {1251, "CP1251", false}, {1252, "CP1252", false},
    {1253, "CP1253", false}, {1254, "CP1254", false}, {1255, "CP1255", false},
    {1256, "CP1256", false}, {1257, "CP1257", false}, {1258, "CP1258", false},
    {20127, "ASCII", false},
};

const PageInfo *findPage(UINT cp)
{
    for (const PageInfo &p : kPages)
        if (p.cp == cp)
            return &p;
    return nullptr;
}

// One converted code page: its iconv descriptors and what they produced so far.
struct Page
{
    const PageInfo *info = nullptr;
    iconv_t toWide = (iconv_t)-1;
    iconv_t fromWide = (iconv_t)-1;
    std::array<char16_t, 256> single{}; // byte -> character
    std::array<bool, 256> singleValid{};
    std::unordered_map<char16_t, BYTE> singleBack; // character -> single byte
    std::unordered_map<uint16_t, char16_t> pairs;  // lead << 8 | trail -> character, 0 = invalid
    std::unordered_map<uint32_t, std::string> encoded; // code point -> bytes, "" = unmappable

    ~Page()
    {
        if (toWide != (iconv_t)-1)
            iconv_close(toWide);
        if (fromWide != (iconv_t)-1)
            iconv_close(fromWide);
    }
};

std::mutex g_lock;
std::map<UINT, std::unique_ptr<Page>> g_pages;

// Runs one complete conversion through a descriptor, flushing its state. Empty on failure.
std::string convertOnce(iconv_t cd, const char *in, size_t len)
{
    if (cd == (iconv_t)-1)
        return "";
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buf[32];
    char *src = const_cast<char *>(in);
    char *dst = buf;
    size_t inLeft = len;
    size_t outLeft = sizeof(buf);
    if (iconv(cd, &src, &inLeft, &dst, &outLeft) == (size_t)-1 || inLeft != 0)
        return "";
    if (iconv(cd, nullptr, nullptr, &dst, &outLeft) == (size_t)-1)
        return "";
    return std::string(buf, dst - buf);
}

// The first UTF-16LE unit of a conversion result when it is the only one.
bool singleUnit(const std::string &utf16le, char16_t &ch)
{
    if (utf16le.size() != 2)
        return false;
    ch = (char16_t)((BYTE)utf16le[0] | ((BYTE)utf16le[1] << 8));
    return true;
}

// The page for a resolved code page, built on first use. Caller holds g_lock.
Page *pageOf(UINT cp)
{
    auto it = g_pages.find(cp);
    if (it != g_pages.end())
        return it->second.get();
    const PageInfo *info = findPage(cp);
    if (info == nullptr)
        return nullptr;
    auto page = std::make_unique<Page>();
    page->info = info;
    page->toWide = iconv_open("UTF-16LE", info->iconvName);
    page->fromWide = iconv_open(info->iconvName, "UTF-16LE");
    for (int b = 0; b < 256; b++) {
        char c = (char)b;
        char16_t ch = 0;
        bool lead = info->dbcs && IsLeadByte(cp, (BYTE)b);
        if (!lead && singleUnit(convertOnce(page->toWide, &c, 1), ch)) {
            page->single[b] = ch;
            page->singleValid[b] = true;
        } else if (!lead) {
            // A byte the code page leaves undefined keeps its value, as the
            // Windows tables do for 0x81, 0x8D, 0x8F, 0x90 and 0x9D of 1252.
            page->single[b] = (char16_t)b;
            page->singleValid[b] = true;
        }
        if (page->singleValid[b] && page->singleBack.count(page->single[b]) == 0)
            page->singleBack[page->single[b]] = (BYTE)b;
    }
    Page *raw = page.get();
    g_pages[cp] = std::move(page);
    return raw;
}

char16_t defaultUnicodeChar(UINT cp)
{
    return cp == 932 ? u'\u30FB' : u'?';
}

// Whether a byte can follow a lead byte. A byte that cannot is not taken
// into a broken pair: only the lead byte is lost, the byte after it stays.
bool isTrailByte(UINT cp, BYTE b)
{
    switch (cp) {
    case 932: return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
    case 936: return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
    case 949:
        return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
    case 950: return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
    default: return false;
    }
}

void decodeUtf8(std::string_view in, std::u16string &out, bool &invalid)
{
    size_t i = 0;
    while (i < in.size()) {
        BYTE b = (BYTE)in[i];
        if (b < 0x80) {
            out += (char16_t)b;
            i++;
            continue;
        }
        int extra = 0;
        uint32_t cp = 0;
        uint32_t min = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            cp = b & 0x1F;
            min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            cp = b & 0x0F;
            min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            cp = b & 0x07;
            min = 0x10000;
        } else {
            out += u'\uFFFD';
            invalid = true;
            i++;
            continue;
        }
        size_t j = 1;
        for (; j <= (size_t)extra && i + j < in.size(); j++) {
            BYTE t = (BYTE)in[i + j];
            if ((t & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (t & 0x3F);
        }
        if (j <= (size_t)extra) {
            // A sequence cut short: its valid start is replaced as one character.
            out += u'\uFFFD';
            invalid = true;
            i += j;
            continue;
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // Overlong forms, surrogates and values past U+10FFFF: byte by byte.
            out += u'\uFFFD';
            invalid = true;
            i++;
            continue;
        }
        AppendUtf16(cp, out);
        i += extra + 1;
    }
}

void appendUtf8(uint32_t cp, std::string &out)
{
    if (cp < 0x80) {
        out += (char)cp;
    } else if (cp < 0x800) {
        out += (char)(0xC0 | (cp >> 6));
        out += (char)(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += (char)(0xE0 | (cp >> 12));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    } else {
        out += (char)(0xF0 | (cp >> 18));
        out += (char)(0x80 | ((cp >> 12) & 0x3F));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    }
}

} // namespace

UINT Resolve(UINT cp)
{
    switch (cp) {
    case 0: // CP_ACP
    case 3: // CP_THREAD_ACP
        cp = SystemCodePage();
        break;
    case 1: // CP_OEMCP
        cp = OemFor(SystemCodePage());
        break;
    default: break;
    }
    if (cp == kUtf8 || findPage(cp) != nullptr)
        return cp;
    return 0;
}

bool IsUnimplemented(UINT cp)
{
    return cp == 2 || cp == 42 || cp == 65000;
}

UINT OemFor(UINT ansiCp)
{
    switch (ansiCp) {
    case 1252:
    case 20127:
    case 65001: return 437;
    case 932:
    case 936:
    case 949:
    case 950: return ansiCp;
    default: return 850;
    }
}

bool IsDbcs(UINT cp)
{
    const PageInfo *info = findPage(cp);
    return info != nullptr && info->dbcs;
}

bool IsLeadByte(UINT cp, BYTE b)
{
    switch (cp) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
    }
}

void Decode(UINT cp, std::string_view in, std::u16string &out, bool &invalid)
{
    if (cp == kUtf8) {
        decodeUtf8(in, out, invalid);
        return;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    Page *page = pageOf(cp);
    if (page == nullptr) {
        invalid = true;
        return;
    }
    for (size_t i = 0; i < in.size(); i++) {
        BYTE b = (BYTE)in[i];
        if (page->singleValid[b]) {
            out += page->single[b];
            continue;
        }
        // A lead byte: a pair when a trail byte follows. A lead byte at the end
        // of the input, or before its terminator or any other byte that
        // cannot be a trail byte, is incomplete.
        if (i + 1 >= in.size() || !isTrailByte(cp, (BYTE)in[i + 1])) {
            out += defaultUnicodeChar(cp);
            invalid = true;
            continue;
        }
        uint16_t key = (uint16_t)((b << 8) | (BYTE)in[i + 1]);
        auto it = page->pairs.find(key);
        char16_t ch = 0;
        if (it != page->pairs.end()) {
            ch = it->second;
        } else {
            char pair[2] = {(char)b, in[i + 1]};
            if (!singleUnit(convertOnce(page->toWide, pair, 2), ch))
                ch = 0;
            page->pairs[key] = ch;
        }
        if (ch == 0) {
            out += defaultUnicodeChar(cp);
            invalid = true;
        } else {
            out += ch;
        }
        i++;
    }
}

void Encode(UINT cp, std::u16string_view in, std::string_view defaultChar, std::string &out,
            bool &usedDefault, bool &invalid)
{
    std::unique_lock<std::mutex> guard(g_lock, std::defer_lock);
    Page *page = nullptr;
    if (cp != kUtf8) {
        guard.lock();
        page = pageOf(cp);
        if (page == nullptr) {
            invalid = true;
            return;
        }
    }
    for (size_t i = 0; i < in.size(); i++) {
        uint32_t code = in[i];
        bool lone = false;
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            i++;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            lone = true;
        }
        if (page == nullptr) {
            if (lone) {
                invalid = true;
                code = 0xFFFD;
            }
            appendUtf8(code, out);
            continue;
        }
        if (lone) {
            invalid = true;
            usedDefault = true;
            out += defaultChar;
            continue;
        }
        if (code < 0x10000) {
            auto back = page->singleBack.find((char16_t)code);
            if (back != page->singleBack.end()) {
                out += (char)back->second;
                continue;
            }
        }
        std::string bytes;
        auto it = page->encoded.find(code);
        if (it != page->encoded.end()) {
            bytes = it->second;
        } else {
            char16_t units[2];
            size_t n = 1;
            if (code >= 0x10000) {
                units[0] = (char16_t)(0xD800 + ((code - 0x10000) >> 10));
                units[1] = (char16_t)(0xDC00 + ((code - 0x10000) & 0x3FF));
                n = 2;
            } else {
                units[0] = (char16_t)code;
            }
            char le[4];
            for (size_t k = 0; k < n; k++) {
                le[2 * k] = (char)(units[k] & 0xFF);
                le[2 * k + 1] = (char)(units[k] >> 8);
            }
            bytes = convertOnce(page->fromWide, le, 2 * n);
            page->encoded[code] = bytes;
        }
        if (bytes.empty()) {
            usedDefault = true;
            out += defaultChar;
        } else {
            out += bytes;
        }
    }
}

} // namespace zvplat::codec
