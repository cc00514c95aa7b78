// Painting windows in the classic look, and WritePng: a top-level window and
// its visible children, in z-order (creation order, later over earlier),
// into one cairo picture. Controls are drawn here with the platform's GDI;
// owner-drawn ones through WM_DRAWITEM to their parent, and windows of
// program classes through WM_ERASEBKGND and WM_PAINT.
#include <algorithm>
#include <cairo.h>

#include "user/ctl_state.h"
#include "user/win_object.h"
#include "win/gdi.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"

namespace zvgdi {
// Draws a window and its visible descendants into a cairo image. paintSurface makes a white image
// and starts paintTree, which handles one window at a time: frame first, then the client area,
// then the children over it. For each of the two parts it pushes a paint target with its own
// origin and clip, draws through an ordinary window DC and pops the target again. The class name
// picks the painter, and classes without one here are asked to paint themselves by message. Paint
// copies the finished image out as pixels, and WritePng saves it to a path.
void PushPaintTarget(HWND hwnd, cairo_surface_t *surface, POINT origin, RECT clip);
void PopPaintTarget();
} // namespace zvgdi

namespace zvcc {
// True means that the control has been painted; on false paintTree falls back to WM_ERASEBKGND and
// WM_PAINT.
bool PaintCommonControl(HWND hwnd, HDC dc, RECT r);
} // namespace zvcc

namespace zvui {
namespace {

COLORREF sys(int i)
{
    return GetSysColor(i);
}

void fill(HDC dc, RECT r, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    // FillRect leaves out the right and bottom edges, so a RECT from x to x + 1 is one pixel wide.
    // The small marks and arrows below count on that.
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// Draws a label in the window's font and puts the old font back afterwards. The text colour and
// the transparent mode stay set in the DC, so later drawing has to choose its own.
void text(const Window &w, HDC dc, RECT r, const std::u16string &s, UINT format)
{
    HGDIOBJ old = SelectObject(dc, w.font ? w.font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    if (w.style & WS_DISABLED) {
        // Disabled text: embossed grey, as the classic look draws it.
        SetTextColor(dc, sys(COLOR_BTNHIGHLIGHT));
        // The light copy lies one pixel right and down and must be drawn first, because the grey
        // text goes over it.
        RECT o = r;
        OffsetRect(&o, 1, 1);
        DrawTextW(dc, s.c_str(), (int)s.size(), &o, format);
        SetTextColor(dc, sys(COLOR_GRAYTEXT));
    } else
        SetTextColor(dc, sys(COLOR_BTNTEXT));
    DrawTextW(dc, s.c_str(), (int)s.size(), &r, format);
    SelectObject(dc, old);
}

// Hands the drawing to the parent, which paints into the same DC before SendMessageW returns. The
// structure lives on this stack frame, so the parent must not keep its address. A window without a
// parent has nobody to ask and stays undrawn.
void drawItem(const Window &w, HDC dc, UINT type, UINT item, UINT state, RECT r, ULONG_PTR data)
{
    if (w.parent == nullptr)
        return;
    DRAWITEMSTRUCT di{type, w.id, item, ODA_DRAWENTIRE, state, w.hwnd, dc, r, data};
    SendMessageW(w.parent, WM_DRAWITEM, w.id, (LPARAM)&di);
}

// Covers only what every owner-drawn control shares; the selected state depends on the control and
// is added by the caller.
UINT itemState(const Window &w)
{
    UINT s = 0;
    if (w.style & WS_DISABLED)
        s |= ODS_DISABLED;
    if (GetFocus() == w.hwnd)
        s |= ODS_FOCUS;
    return s;
}

void paintButton(const Window &w, HDC dc, RECT r)
{
    // StateOf creates the state on first use, so a button that has not stored any yet can be
    // painted too.
    auto *s = StateOf<ButtonState>(w.hwnd);
    DWORD type = w.style & BS_TYPEMASK;
    std::u16string label = w.text;
    switch (type) {
    case BS_OWNERDRAW:
        drawItem(w, dc, ODT_BUTTON, 0, itemState(w) | (s->pushed ? ODS_SELECTED : 0), r, 0);
        return;
    case BS_GROUPBOX: {
        TEXTMETRICW tm;
        // The font has to be selected before measuring, since both the metrics and the text extent
        // depend on it.
        SelectObject(dc, w.font ? w.font : GetStockObject(DEFAULT_GUI_FONT));
        GetTextMetricsW(dc, &tm);
        // The frame starts half a text line down, so its top edge runs through the middle of the
        // caption: with a text height of 16 it lies 8 pixels below the top.
        RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        SIZE ext{0, 0};
        // Measured without the mnemonic marks, because DrawTextW does not show them as characters.
        // With them the gap would be too wide.
        std::u16string plain = WithoutMnemonics(label);
        GetTextExtentPoint32W(dc, plain.c_str(), (int)plain.size(), &ext);
        if (!plain.empty()) {
            // Wipes the edge behind the caption. The gap runs from 6 to 10 plus the text width and
            // the text starts at 8, which leaves two pixels free on either side.
            fill(dc, RECT{r.left + 6, r.top, r.left + 10 + ext.cx, r.top + tm.tmHeight},
                 sys(COLOR_BTNFACE));
            text(w, dc, RECT{r.left + 8, r.top, r.right, r.top + tm.tmHeight}, label,
                 DT_LEFT | DT_SINGLELINE);
        }
        return;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
        int cy = (r.top + r.bottom) / 2;
        // A square of 13 pixels around the middle line: in a client area 20 high, cy is 10 and the
        // box runs from 4 to 17.
        RECT box{r.left, cy - 6, r.left + 13, cy + 7};
        COLORREF face = (w.style & WS_DISABLED) ? sys(COLOR_BTNFACE) : sys(COLOR_WINDOW);
        if (radio) {
            HPEN pen = CreatePen(PS_SOLID, 1, sys(COLOR_BTNSHADOW));
            HBRUSH br = CreateSolidBrush(face);
            HGDIOBJ op = SelectObject(dc, pen), ob = SelectObject(dc, br);
            Ellipse(dc, box.left, box.top, box.right - 1, box.bottom - 1);
            // The old objects go back first, since a pen or brush must not be deleted while it is
            // selected into a DC.
            SelectObject(dc, op);
            SelectObject(dc, ob);
            DeleteObject(pen);
            DeleteObject(br);
            // The radio mark is a plain square of four by four pixels inside the circle.
            if (s->check == BST_CHECKED)
                fill(dc, RECT{box.left + 4, box.top + 4, box.left + 8, box.top + 8},
                     sys(COLOR_WINDOWTEXT));
        } else {
            fill(dc, box, face);
            DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
            if (s->check != BST_UNCHECKED) {
                COLORREF mark =
                    s->check == BST_INDETERMINATE ? sys(COLOR_GRAYTEXT) : sys(COLOR_WINDOWTEXT);
                // The check mark: a short stroke down and a long one up.
                for (int i = 0; i < 7; i++) {
                    int x = box.left + 3 + i;
                    // For i from 0 to 6 the offsets from the top of the box are 5, 6, 7, 8, 7, 6,
                    // 5. Each column is three pixels high, which gives the mark its thickness.
                    int y = i < 3 ? box.top + 5 + i : box.top + 9 - (i - 2);
                    fill(dc, RECT{x, y, x + 1, y + 3}, mark);
                }
            }
        }
        // The label starts four pixels after the box, which is 13 wide.
        text(w, dc, RECT{r.left + 17, r.top, r.right, r.bottom}, label,
             DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        return;
    }
    default: {
        fill(dc, r, sys(COLOR_BTNFACE));
        RECT e = r;
        // The default button gets a black line outside and its edge moves in by one pixel, so the
        // button's outer size stays the same.
        if (type == BS_DEFPUSHBUTTON) {
            HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
            FrameRect(dc, &e, black);
            InflateRect(&e, -1, -1);
        }
        DrawEdge(dc, &e, s->pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        // Both the image and the style are needed; a button with only one of them shows its text.
        if (s->image && (w.style & BS_BITMAP)) {
            BITMAP bm{};
            GetObjectW(s->image, sizeof bm, &bm);
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, s->image);
            // Centred in the button: a bitmap 16 wide in a button 75 wide starts at 29. A bitmap
            // larger than the button gets a negative start and is cut by the clip.
            BitBlt(dc, (r.left + r.right - bm.bmWidth) / 2, (r.top + r.bottom - bm.bmHeight) / 2,
                   bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            // The bitmap belongs to the control's state and has to be released from the memory DC
            // before that DC goes.
            SelectObject(mem, old);
            DeleteDC(mem);
        } else
            text(w, dc, r, label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (GetFocus() == w.hwnd) {
            RECT f = r;
            InflateRect(&f, -4, -4);
            DrawFocusRect(dc, &f);
        }
    }
    }
}

// The type bits choose between owner drawing, filled or framed rectangles, etched lines, pictures
// and text. Those that match no case leave the switch and are drawn as text.
void paintStatic(const Window &w, HDC dc, RECT r)
{
    auto *s = StateOf<StaticState>(w.hwnd);
    DWORD type = w.style & SS_TYPEMASK;
    switch (type) {
    case SS_OWNERDRAW: drawItem(w, dc, ODT_STATIC, 0, itemState(w), r, 0); return;
    case SS_BLACKRECT: fill(dc, r, RGB(0, 0, 0)); return;
    case SS_GRAYRECT: fill(dc, r, sys(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: fill(dc, r, RGB(255, 255, 255)); return;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
        HBRUSH b = CreateSolidBrush(type == SS_BLACKFRAME  ? RGB(0, 0, 0)
                                    : type == SS_GRAYFRAME ? sys(COLOR_BTNSHADOW)
                                                           : RGB(255, 255, 255));
        FrameRect(dc, &r, b);
        DeleteObject(b);
        return;
    }
    case SS_ETCHEDHORZ: {
        // Only the top two pixels are used, so a taller control still shows a single line.
        RECT e{r.left, r.top, r.right, r.top + 2};
        DrawEdge(dc, &e, EDGE_ETCHED, BF_TOP | BF_BOTTOM);
        return;
    }
    case SS_ETCHEDVERT: {
        RECT e{r.left, r.top, r.left + 2, r.bottom};
        DrawEdge(dc, &e, EDGE_ETCHED, BF_LEFT | BF_RIGHT);
        return;
    }
    case SS_ETCHEDFRAME: DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); return;
    case SS_BITMAP:
        if (s->image) {
            BITMAP bm{};
            GetObjectW(s->image, sizeof bm, &bm);
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, s->image);
            // Drawn at its own size from the top-left corner, neither stretched nor centred.
            BitBlt(dc, r.left, r.top, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        return;
    case SS_ICON: return; // icons have no pictures in this machine
    }
    // Wrapping is the default and is kept for centred and right-aligned text. The two one-line
    // types replace it altogether.
    UINT format = DT_WORDBREAK;
    if (type == SS_CENTER)
        format |= DT_CENTER;
    else if (type == SS_RIGHT)
        format |= DT_RIGHT;
    else if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP)
        format = DT_SINGLELINE;
    // Must come after the choice above, where the one-line types assign the format afresh and
    // would lose the flag.
    if (w.style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    text(w, dc, r, w.text, format);
}

// Fills the field and draws its edge. The rectangle is passed by reference and shrinks by two
// pixels per side when an edge is drawn, so callers go on with the inner area. Only an EDIT
// without either border style stays flat.
void sunkenField(const Window &w, HDC dc, RECT &r, bool white)
{
    fill(dc, r, white ? sys(COLOR_WINDOW) : sys(COLOR_BTNFACE));
    if ((w.exStyle & WS_EX_CLIENTEDGE) || (w.style & WS_BORDER) || w.cls->name != u"EDIT") {
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
        InflateRect(&r, -2, -2);
    }
}

void paintEdit(const Window &w, HDC dc, RECT r)
{
    auto *s = StateOf<EditState>(w.hwnd);
    bool white = !(w.style & (WS_DISABLED | ES_READONLY));
    sunkenField(w, dc, r, white);
    // A password field shows its character once for each character of the text, so the length is
    // visible but the text is not.
    std::u16string shown = s->password ? std::u16string(w.text.size(), s->password) : w.text;
    RECT t{r.left + 1, r.top, r.right - 1, r.bottom};
    // Multi-line text wraps from the top, while single-line text is centred vertically. Ampersands
    // are shown as they are, since this is the user's text and not a label.
    UINT format =
        DT_NOPREFIX | ((w.style & ES_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
    if (w.style & ES_CENTER)
        format |= DT_CENTER;
    else if (w.style & ES_RIGHT)
        format |= DT_RIGHT;
    HGDIOBJ old = SelectObject(dc, w.font ? w.font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, (w.style & WS_DISABLED) ? sys(COLOR_GRAYTEXT) : sys(COLOR_WINDOWTEXT));
    DrawTextW(dc, shown.c_str(), (int)shown.size(), &t, format);
    SelectObject(dc, old);
}

// Draws one row for list boxes and for the field of combo boxes. An owner-drawn row goes to the
// parent as a whole, background and focus included, so nothing may be drawn here before that.
void paintRow(const Window &w, HDC dc, RECT row, const ListItem &it, bool selected, bool focused,
              bool ownerDraw, UINT odt, UINT index, UINT extraState)
{
    if (ownerDraw) {
        UINT st = extraState | (selected ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) |
                  ((w.style & WS_DISABLED) ? ODS_DISABLED : 0);
        drawItem(w, dc, odt, index, st, row, (ULONG_PTR)it.data);
        return;
    }
    // An unselected row draws no background and relies on the caller having filled the field.
    if (selected)
        fill(dc, row, sys(COLOR_HIGHLIGHT));
    HGDIOBJ old = SelectObject(dc, w.font ? w.font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    // Disabled is tested before selected, so a selected row in a disabled control has grey text on
    // the highlight.
    SetTextColor(dc, (w.style & WS_DISABLED) ? sys(COLOR_GRAYTEXT)
                     : selected              ? sys(COLOR_HIGHLIGHTTEXT)
                                             : sys(COLOR_WINDOWTEXT));
    RECT t{row.left + 2, row.top, row.right, row.bottom};
    std::u16string s = it.text;
    // Tabs are replaced in a copy; the item itself keeps them.
    std::replace(s.begin(), s.end(), u'\t', u' ');
    DrawTextW(dc, s.c_str(), (int)s.size(), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, old);
    if (focused)
        DrawFocusRect(dc, &row);
}

void paintList(const Window &w, HDC dc, RECT r)
{
    auto *s = StateOf<ListState>(w.hwnd);
    sunkenField(w, dc, r, true);
    bool od = (w.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
    // With multiple selection each item carries its own flag; otherwise the single index s->cur
    // decides.
    bool multi = (w.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    int y = r.top;
    // Starts at the first scrolled-in item and stops at the lower edge. A row that begins above
    // the edge is still drawn and is cut by the clip: in a field 50 high with rows of 16, rows
    // start at 0, 16, 32 and 48.
    for (int i = std::max(0, s->top); i < (int)s->items.size() && y < r.bottom; i++) {
        const ListItem &it = s->items[(size_t)i];
        // Only the variable owner-drawn style has a height per item; the others share one.
        int h = (w.style & LBS_OWNERDRAWVARIABLE) ? (int)it.height : (int)s->itemHeight;
        bool sel = multi ? it.selected : i == s->cur;
        bool focus = GetFocus() == w.hwnd && i == s->caret;
        paintRow(w, dc, RECT{r.left, y, r.right, y + h}, it, sel, focus, od, ODT_LISTBOX, (UINT)i,
                 0);
        y += h;
    }
}

void paintCombo(const Window &w, HDC dc, RECT r)
{
    auto *s = StateOf<ComboState>(w.hwnd);
    // Only the closed field is painted, three pixels of margin above and below the selection
    // height. The rest of the rectangle is left as it was.
    RECT field{r.left, r.top, r.right, r.top + (LONG)s->selectionHeight + 6};
    // This shrinks field to the inside of its edge, so the button computed from it next lies
    // within the sunken border.
    sunkenField(w, dc, field, !(w.style & WS_DISABLED));
    // The drop button with its arrow.
    RECT button{field.right - 16, field.top, field.right, field.bottom};
    fill(dc, button, sys(COLOR_BTNFACE));
    DrawEdge(dc, &button, EDGE_RAISED, BF_RECT);
    int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2 - 1;
    // Four rows, each one pixel shorter on both sides than the one above, with widths 7, 5, 3 and
    // 1, form an arrow pointing down.
    for (int i = 0; i < 4; i++)
        fill(dc, RECT{cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1},
             (w.style & WS_DISABLED) ? sys(COLOR_GRAYTEXT) : sys(COLOR_BTNTEXT));
    RECT sel{field.left, field.top, button.left, field.bottom};
    bool od = (w.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
    ListItem shown;
    shown.text = w.text;
    // A selected list item replaces the window text, so that an owner-drawing parent also receives
    // the item's data.
    if (s->list.cur >= 0 && s->list.cur < (int)s->list.items.size())
        shown = s->list.items[(size_t)s->list.cur];
    // Without a selected item there is no index and no data to hand to the parent.
    if (od && s->list.cur < 0)
        return;
    bool focus = GetFocus() == w.hwnd;
    // The field is highlighted only in the drop-down list type, and only with the focus. No focus
    // rectangle is asked for.
    paintRow(w, dc, sel, shown, focus && (w.style & 3) == CBS_DROPDOWNLIST, false, od, ODT_COMBOBOX,
             (UINT)s->list.cur, ODS_COMBOBOXEDIT);
}

// Lengths are computed along the bar and turned into rectangles by vert at the end, so both
// directions share the arithmetic. The buttons at the ends are squares as long as the bar is
// thick.
void paintScroll(const Window &w, HDC dc, RECT r)
{
    auto *s = StateOf<ScrollState>(w.hwnd);
    bool vert = (w.style & SBS_VERT) != 0;
    fill(dc, r, RGB(224, 224, 224));
    int len = vert ? r.bottom - r.top : r.right - r.left;
    int thick = vert ? r.right - r.left : r.bottom - r.top;
    RECT a = vert ? RECT{r.left, r.top, r.right, r.top + thick}
                  : RECT{r.left, r.top, r.left + thick, r.bottom};
    RECT b = vert ? RECT{r.left, r.bottom - thick, r.right, r.bottom}
                  : RECT{r.right - thick, r.top, r.right, r.bottom};
    for (RECT *e : {&a, &b}) {
        fill(dc, *e, sys(COLOR_BTNFACE));
        DrawEdge(dc, e, EDGE_RAISED, BF_RECT);
    }
    int track = len - 2 * thick;
    // Both ends of the range count, so 0 to 99 makes 100. The lower limit of 1 keeps the division
    // below from dividing by zero.
    int range = std::max(1, s->max - s->min + 1);
    // The thumb takes the page's share of the track, but at least 8 pixels. A bar 132 long and 16
    // thick has a track of 100; with range 100 and page 20 the thumb is 20 long. Without a page it
    // is square.
    int thumb = s->page ? std::max(8, (int)(track * (int64_t)s->page / range)) : thick;
    // On a very short bar the thumb is cut to the track, and to 0 where the buttons already
    // overlap.
    thumb = std::min(thumb, std::max(0, track));
    // The number of steps the position can take. In the example above it is 100 - 20 = 80, so
    // position 40 puts the thumb at (100 - 20) * 40 / 80 = 40, and position 80 puts its end
    // exactly at the end of the track.
    int span = range - (int)(s->page ? s->page : 1);
    int off = span > 0 ? (int)((track - thumb) * (int64_t)(s->pos - s->min) / span) : 0;
    RECT t = vert ? RECT{r.left, r.top + thick + off, r.right, r.top + thick + off + thumb}
                  : RECT{r.left + thick + off, r.top, r.left + thick + off + thumb, r.bottom};
    if (track > 0) {
        fill(dc, t, sys(COLOR_BTNFACE));
        DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
    }
}

void paintFrame(const Window &w, HDC dc, RECT r)
{
    RECT in = FrameInsets(w);
    // Follows the widths from FrameInsets: WS_BORDER alone gives 1 and a black line, and a total
    // of 3 or more gives a raised edge.
    if (in.left >= 3)
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    else if (in.left >= 1) {
        HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
        FrameRect(dc, &r, black);
    }
    if ((w.style & WS_CAPTION) == WS_CAPTION) {
        // The height of 18 is what FrameInsets adds for a caption. With a border of 3 the bar ends
        // at 21, just where the client area begins.
        RECT cap{r.left + 3, r.top + 3, r.right - 3, r.top + 3 + 18};
        fill(dc, cap, sys(COLOR_ACTIVECAPTION));
        LOGFONTW lf{};
        // A negative height asks for the size of the characters themselves, without the internal
        // leading.
        lf.lfHeight = -11;
        lf.lfWeight = FW_BOLD;
        HFONT f = CreateFontIndirectW(&lf);
        HGDIOBJ old = SelectObject(dc, f);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, sys(COLOR_CAPTIONTEXT));
        RECT t{cap.left + 4, cap.top, cap.right, cap.bottom};
        DrawTextW(dc, w.text.c_str(), (int)w.text.size(), &t,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        DeleteObject(f);
    }
}

// In paintTree the named controls have been handled before this test, so there it matters only for
// the dialog class "#32770", which gets a plain face.
bool systemClass(const std::u16string &name)
{
    return name == u"#32770" || name == u"BUTTON" || name == u"STATIC" || name == u"EDIT" ||
           name == u"LISTBOX" || name == u"COMBOBOX" || name == u"SCROLLBAR";
}

// Paints one window whose top-left corner lies at `at` in the picture, then
// its children, each clipped to its parent's client area.
void paintTree(HWND hwnd, cairo_surface_t *surface, POINT at, RECT clip)
{
    auto w = Find(hwnd);
    // A hidden window ends the walk here, so its children stay out of the picture even if they
    // carry WS_VISIBLE themselves.
    if (w == nullptr || !(w->style & WS_VISIBLE))
        return;
    RECT wr{at.x, at.y, at.x + (w->rect.right - w->rect.left),
            at.y + (w->rect.bottom - w->rect.top)};
    RECT c;
    // Nothing of the window shows, and its children are clipped to it, so the whole subtree can be
    // skipped.
    if (!IntersectRect(&c, &wr, &clip))
        return;
    RECT in = FrameInsets(*w);
    POINT client{at.x + in.left, at.y + in.top};
    RECT cr{client.x, client.y, wr.right - in.right, wr.bottom - in.bottom};
    RECT cc;
    // The client area is cut by what is visible of the window. The children inherit this clip, so
    // it only gets smaller on the way down.
    IntersectRect(&cc, &cr, &c);
    {
        // The frame, drawn in the window's own coordinates.
        zvgdi::PushPaintTarget(hwnd, surface, at, c);
        HDC dc = GetDC(hwnd);
        paintFrame(*w, dc, RECT{0, 0, wr.right - wr.left, wr.bottom - wr.top});
        ReleaseDC(hwnd, dc);
        zvgdi::PopPaintTarget();
    }
    // A second target is needed because the client area has another origin: painters draw from (0,
    // 0) inside the frame, and the clip keeps them off it.
    zvgdi::PushPaintTarget(hwnd, surface, client, cc);
    HDC dc = GetDC(hwnd);
    RECT local{0, 0, cr.right - cr.left, cr.bottom - cr.top};
    const std::u16string &cls = w->cls->name;
    if (cls == u"BUTTON")
        paintButton(*w, dc, local);
    else if (cls == u"STATIC")
        paintStatic(*w, dc, local);
    else if (cls == u"EDIT")
        paintEdit(*w, dc, local);
    else if (cls == u"LISTBOX")
        paintList(*w, dc, local);
    else if (cls == u"COMBOBOX")
        paintCombo(*w, dc, local);
    else if (cls == u"SCROLLBAR")
        paintScroll(*w, dc, local);
    else if (systemClass(cls))
        fill(dc, local, sys(COLOR_BTNFACE));
    else if (zvcc::PaintCommonControl(hwnd, dc, local)) {
    } else {
        // A program's class paints itself.
        HBRUSH bg = w->cls->background;
        // A class background may be a system colour index plus one in place of a brush handle. The
        // value 6 stands for index 5, COLOR_WINDOW.
        if ((ULONG_PTR)bg > 0 && (ULONG_PTR)bg <= 25)
            bg = GetSysColorBrush((int)(ULONG_PTR)bg - 1);
        // A nonzero answer means that the window has erased its background itself; otherwise the
        // class brush fills it here. WM_PAINT follows in both cases.
        if (bg && !SendMessageW(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0))
            FillRect(dc, &local, bg);
        SendMessageW(hwnd, WM_PAINT, 0, 0);
    }
    ReleaseDC(hwnd, dc);
    zvgdi::PopPaintTarget();
    // A paint handler may have destroyed the window. w still holds the object, but its children
    // are not to be drawn any more.
    if (Find(hwnd) == nullptr)
        return;
    std::vector<HWND> children = w->children;
    for (HWND ch : children) {
        auto cw = Find(ch);
        if (cw == nullptr)
            continue;
        // A child's rect is relative to the client area: with the client origin at (3, 21), a
        // child at (10, 10) is painted at (13, 31).
        paintTree(ch, surface, POINT{client.x + cw->rect.left, client.y + cw->rect.top}, cc);
    }
}

} // namespace

} // namespace zvui

namespace {

// Paints the window into a new picture; nullptr when it is unknown.
cairo_surface_t *paintSurface(HWND window)
{
    // The caller owns the returned surface and must destroy it.
    auto w = zvui::Find(window);
    if (w == nullptr)
        return nullptr;
    // At least one pixel each way, so that an empty window still yields a picture.
    int width = std::max<LONG>(1, w->rect.right - w->rect.left);
    int height = std::max<LONG>(1, w->rect.bottom - w->rect.top);
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        // Cairo returns an error surface rather than a null pointer, so it is released in the same
        // way as a good one.
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_t *cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    // A hidden window is drawn as if shown: the picture is of the window.
    DWORD style = w->style;
    // Only this window is forced visible; hidden children keep their state and stay out. Its
    // ancestors do not matter, because painting starts here.
    w->style |= WS_VISIBLE;
    zvui::paintTree(window, s, POINT{0, 0}, RECT{0, 0, width, height});
    // Looked up again because a paint handler may have destroyed the window. Only WS_VISIBLE is
    // put back, so other style changes made while painting survive.
    if (auto again = zvui::Find(window))
        again->style = (again->style & ~WS_VISIBLE) | (style & WS_VISIBLE);
    cairo_surface_flush(s);
    return s;
}

} // namespace

bool zvplat::ui::Paint(HWND window, std::vector<uint32_t> *pixels, int *width, int *height)
{
    // Exceptions end here as a plain false, in the same way as an unknown window.
    try {
        cairo_surface_t *s = paintSurface(window);
        if (s == nullptr || pixels == nullptr)
            return false;
        int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        // Cairo gives the row length in bytes, and it may include padding. Divided by 4 it counts
        // pixels, which can be more than the width.
        int stride = cairo_image_surface_get_stride(s) / 4;
        const uint32_t *data = (const uint32_t *)cairo_image_surface_get_data(s);
        pixels->resize((size_t)w * h);
        // Packs the rows without the padding: with width 3 and stride 4, the first pixel of the
        // second row is read at 4 and stored at 3. The mask clears the top byte, which has no
        // meaning in RGB24.
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                (*pixels)[(size_t)y * w + x] = data[(size_t)y * stride + x] & 0xFFFFFF;
        cairo_surface_destroy(s);
        if (width)
            *width = w;
        if (height)
            *height = h;
        return true;
    } catch (...) {
        return false;
    }
}

bool zvplat::ui::WritePng(HWND window, const std::string &hostPath)
{
    try {
        cairo_surface_t *s = paintSurface(window);
        if (s == nullptr)
            return false;
        // The status is kept so that the surface can be released whether or not the file could be
        // written.
        cairo_status_t st = cairo_surface_write_to_png(s, hostPath.c_str());
        cairo_surface_destroy(s);
        return st == CAIRO_STATUS_SUCCESS;
    } catch (...) {
        return false;
    }
}
