// Image lists: images of one size kept as 32-bit bitmaps, each with a 1-bit
// mask when the list has ILC_MASK (white in the mask is transparent), drawn
// with the mask so the background shows through.
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "win/comctl.h"
#include "zvplat/machine.h"
#include "base/entry.h"

// Stores each image as GDI bitmaps that the list owns and draws it with at most two blits. add
// cuts a strip into pieces and, for a masked image, prepares a copy of the colour with the
// transparent pixels black, which ImageList_Draw later combines with the mask. A handle is the
// address of the IMAGELIST, and g_lists records the live ones, against which the functions check
// it before use. g_lock covers that set and not a list's contents, so callers must not change or
// destroy a list while another thread uses it.
struct IMAGELIST
{
    int cx = 0, cy = 0;
    UINT flags = 0;
    struct Image
    {
        HBITMAP color = nullptr;
        HBITMAP mask = nullptr;   // nullptr without ILC_MASK
        HBITMAP masked = nullptr; // the colour with its transparent pixels black
    };
    std::vector<Image> images;
};

namespace {

std::mutex g_lock;
std::set<HIMAGELIST> g_lists;

// Compares the address without reading through it, so a handle that was already destroyed can be
// asked about.
bool valid(HIMAGELIST h)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return h != nullptr && g_lists.count(h) != 0;
}

// The handles in `im` keep their old values, so the caller must drop `im` afterwards, as those
// here do by erasing, clearing or deleting.
void freeImage(IMAGELIST::Image &im)
{
    for (HBITMAP b : {im.color, im.mask, im.masked})
        if (b)
            DeleteObject(b);
}

// Copies piece i of a bitmap (cx wide) into a new bitmap of the given depth.
HBITMAP piece(HBITMAP src, int i, int cx, int cy, int bpp, HDC work, COLORREF bk)
{
    HBITMAP dst = CreateBitmap(cx, cy, 1, (UINT)bpp, NULL);
    HDC s = CreateCompatibleDC(work), d = CreateCompatibleDC(work);
    HGDIOBJ os = SelectObject(s, src), od = SelectObject(d, dst);
    // When a colour source goes to a 1-bit bitmap, BitBlt makes the pixels of the source's
    // background colour white and the rest black. This is how the key colour becomes the
    // transparent part of a mask.
    SetBkColor(s, bk);
    // These serve the other direction: from a 1-bit source to a colour bitmap, 0 bits take the
    // text colour and 1 bits the background colour.
    SetTextColor(d, RGB(0, 0, 0));
    SetBkColor(d, RGB(255, 255, 255));
    // Pieces lie side by side: with cx 16, piece 2 starts at x 32.
    BitBlt(d, 0, 0, cx, cy, s, i * cx, 0, SRCCOPY);
    // A bitmap can be selected into only one DC at a time and not deleted while selected, so both
    // are released before they are used again.
    SelectObject(s, os);
    SelectObject(d, od);
    DeleteDC(s);
    DeleteDC(d);
    return dst;
}

// Needs im.color and im.mask in place. It blackens a copy, so im.color stays whole.
void makeMasked(IMAGELIST::Image &im, int cx, int cy)
{
    im.masked = piece(im.color, 0, cx, cy, 32, NULL, 0);
    HDC d = CreateCompatibleDC(NULL), m = CreateCompatibleDC(NULL);
    HGDIOBJ od = SelectObject(d, im.masked), om = SelectObject(m, im.mask);
    // With these colours the 1-bit mask widens to pure black and white. A pixel 0x336699 then
    // becomes 0 under white and stays 0x336699 under black.
    SetTextColor(d, RGB(0, 0, 0));
    SetBkColor(d, RGB(255, 255, 255));
    BitBlt(d, 0, 0, cx, cy, m, 0, 0, 0x00220326); // D and not S: transparent parts black
    SelectObject(d, od);
    SelectObject(m, om);
    DeleteDC(d);
    DeleteDC(m);
}

// Appends copies of every piece and returns the index of the first, or -1. The caller still owns
// `image` and `mask`. A 48 by 16 strip added to a list of four 16 by 16 images returns 4 and fills
// 4 to 6.
int add(HIMAGELIST himl, HBITMAP image, HBITMAP mask, bool keyed, COLORREF key)
{
    BITMAP bm{};
    if (!valid(himl) || GetObjectW(image, sizeof bm, &bm) == 0 || bm.bmHeight < himl->cy ||
        bm.bmWidth < himl->cx)
        return -1;
    // Only whole pieces count: a strip 50 wide with cx 16 gives 3, and the last 2 columns are left
    // out.
    int n = bm.bmWidth / himl->cx;
    int first = (int)himl->images.size();
    for (int i = 0; i < n; i++) {
        IMAGELIST::Image im;
        im.color = piece(image, i, himl->cx, himl->cy, 32, NULL, 0);
        if (himl->flags & ILC_MASK) {
            // With neither a key colour nor a mask bitmap the image has no mask, even in an
            // ILC_MASK list, and is drawn opaque.
            if (keyed)
                im.mask = piece(image, i, himl->cx, himl->cy, 1, NULL, key);
            else if (mask)
                im.mask = piece(mask, i, himl->cx, himl->cy, 1, NULL, 0);
            if (im.mask)
                makeMasked(im, himl->cx, himl->cy);
        }
        himl->images.push_back(im);
    }
    return first;
}

} // namespace

// The last two arguments go unused, as the vector grows with the images added.
ZVAPI HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int, int) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HIMAGELIST {
        // A positive cx also keeps the division in add from dividing by zero.
        if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        auto *h = new IMAGELIST;
        h->cx = cx;
        h->cy = cy;
        h->flags = flags;
        std::lock_guard<std::mutex> guard(g_lock);
        g_lists.insert(h);
        return h;
    });
}

ZVAPI BOOL WINAPI ImageList_Destroy(HIMAGELIST himl) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        {
            std::lock_guard<std::mutex> guard(g_lock);
            // The erase both checks the handle and claims it: if two threads destroy one list,
            // only one gets a count of 1 and goes on to delete it.
            if (himl == nullptr || g_lists.erase(himl) == 0)
                return FALSE;
        }
        for (auto &im : himl->images)
            freeImage(im);
        delete himl;
        return TRUE;
    });
}

ZVAPI int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) noexcept
{
    return zvplat::Entry(__func__, -1,
                         [&]() -> int { return add(himl, hbmImage, hbmMask, false, 0); });
}

ZVAPI int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) noexcept
{
    return zvplat::Entry(__func__, -1,
                         [&]() -> int { return add(himl, hbmImage, NULL, true, crMask); });
}

ZVAPI BOOL WINAPI ImageList_Remove(HIMAGELIST himl, int i) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (!valid(himl) || i < -1 || i >= (int)himl->images.size())
            return FALSE;
        // -1 empties the list, which itself stays valid.
        if (i == -1) {
            for (auto &im : himl->images)
                freeImage(im);
            himl->images.clear();
            return TRUE;
        }
        freeImage(himl->images[(size_t)i]);
        // Later images move down: removing 1 of four turns 2 and 3 into 1 and 2, so indexes the
        // caller kept must be adjusted.
        himl->images.erase(himl->images.begin() + i);
        return TRUE;
    });
}

ZVAPI int WINAPI ImageList_GetImageCount(HIMAGELIST himl) noexcept
{
    // A handle that is not live counts as an empty list.
    return zvplat::QuietEntry(__func__, 0,
                              [&]() -> int { return valid(himl) ? (int)himl->images.size() : 0; });
}

ZVAPI BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int *cx, int *cy) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (!valid(himl) || cx == NULL || cy == NULL)
            return FALSE;
        *cx = himl->cx;
        *cy = himl->cy;
        return TRUE;
    });
}

ZVAPI BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y,
                                 UINT fStyle) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (!valid(himl) || i < 0 || i >= (int)himl->images.size())
            return FALSE;
        const IMAGELIST::Image &im = himl->images[(size_t)i];
        HDC src = CreateCompatibleDC(hdcDst);
        // The 1-bit mask is widened with the destination's colours, so they must be black and
        // white during the blits. The caller's own are put back at the end.
        COLORREF text = SetTextColor(hdcDst, RGB(0, 0, 0));
        COLORREF bk = SetBkColor(hdcDst, RGB(255, 255, 255));
        BOOL ok = TRUE;
        // ILD_MASK draws the mask itself; an image without one falls through to the plain copy.
        if (im.mask && (fStyle & ILD_MASK)) {
            HGDIOBJ o = SelectObject(src, im.mask);
            ok = BitBlt(hdcDst, x, y, himl->cx, himl->cy, src, 0, 0, SRCCOPY);
            SelectObject(src, o);
        } else if (im.mask) {
            HGDIOBJ o = SelectObject(src, im.mask);
            // White in the mask keeps the background and black clears it; the OR below then adds
            // the colour. Over 0x808080, a transparent pixel gives 0x808080 and then 0x808080 or
            // 0, while an opaque 0x336699 gives 0 and then 0x336699.
            ok = BitBlt(hdcDst, x, y, himl->cx, himl->cy, src, 0, 0, SRCAND);
            // The result is not kept, since it is the mask; `o` must remain the DC's first bitmap
            // for the restore.
            SelectObject(src, im.masked);
            ok = ok && BitBlt(hdcDst, x, y, himl->cx, himl->cy, src, 0, 0, SRCPAINT);
            SelectObject(src, o);
        } else {
            HGDIOBJ o = SelectObject(src, im.color);
            ok = BitBlt(hdcDst, x, y, himl->cx, himl->cy, src, 0, 0, SRCCOPY);
            SelectObject(src, o);
        }
        SetTextColor(hdcDst, text);
        SetBkColor(hdcDst, bk);
        DeleteDC(src);
        return ok;
    });
}
