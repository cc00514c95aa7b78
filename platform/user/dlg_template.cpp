// Reading dialog templates (layout in zvplat/ui.h) into a checked description.
#include "user/dlg_template.h"

#include <cstring>

namespace zvui {
namespace {

// Turns the bytes of a dialog template into a DialogDesc. Reader is a cursor that checks the
// remaining size before each read, and ParseDialogTemplate drives it through the header, the
// optional font and then the items. The fields have no offsets of their own, so they must be read
// in exactly this order. The first failed read ends the parse with false and may leave the output
// partly filled.
class Reader
{
  public:
    Reader(const BYTE *p, size_t size) : m_p(p), m_size(size) {}

    bool U16(WORD *v)
    {
        // Also catches a position that Align4 has moved past the end.
        if (m_pos + 2 > m_size)
            return false;
        *v = (WORD)(m_p[m_pos] | (m_p[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    bool U32(DWORD *v)
    {
        // Low word first: 0x0001 then 0xFFFF gives 0xFFFF0001.
        WORD lo, hi;
        if (!U16(&lo) || !U16(&hi))
            return false;
        *v = lo | ((DWORD)hi << 16);
        return true;
    }
    bool S16(short *v)
    {
        WORD w;
        if (!U16(&w))
            return false;
        *v = (short)w;
        return true;
    }
    bool Text(std::u16string *s)
    {
        s->clear();
        // Text without a terminator runs to the end of the bytes and fails there.
        for (;;) {
            WORD c;
            if (!U16(&c))
                return false;
            if (c == 0)
                return true;
            *s += (char16_t)c;
        }
    }
    // A string or an ordinal.
    bool NameOrId(std::u16string *s, WORD *id)
    {
        WORD first;
        *id = 0;
        s->clear();
        if (!U16(&first))
            return false;
        if (first == 0)
            return true;
        // 0xFFFF marks an ordinal: 0xFFFF, 0x0080 sets id to 0x80 and leaves the string empty.
        if (first == 0xFFFF)
            return U16(id);
        *s += (char16_t)first;
        // Text clears its target, so the rest is read apart to keep the first character.
        std::u16string rest;
        if (!Text(&rest))
            return false;
        *s += rest;
        return true;
    }
    bool Skip(size_t n)
    {
        if (m_pos + n > m_size)
            return false;
        m_pos += n;
        return true;
    }
    // Rounds up to a multiple of 4 from the template's start: 18 becomes 20, 20 stays.
    void Align4() { m_pos = (m_pos + 3) & ~(size_t)3; }
    size_t Pos() const { return m_pos; }

  private:
    const BYTE *m_p;
    size_t m_size;
    size_t m_pos = 0;
};

std::u16string atomClass(WORD atom)
{
    switch (atom) {
    case 0x80: return u"BUTTON";
    case 0x81: return u"EDIT";
    case 0x82: return u"STATIC";
    case 0x83: return u"LISTBOX";
    case 0x84: return u"SCROLLBAR";
    case 0x85: return u"COMBOBOX";
    }
    // Empty means an unknown atom, which makes the parse fail.
    return u"";
}

} // namespace

bool ParseDialogTemplate(const BYTE *p, size_t size, DialogDesc *out)
{
    if (p == nullptr)
        return false;
    Reader r(p, size);
    WORD count = 0, menuId = 0, classId = 0;
    std::u16string menu;
    if (!r.U32(&out->style) || !r.U32(&out->exStyle) || !r.U16(&count) || !r.S16(&out->x) ||
        !r.S16(&out->y) || !r.S16(&out->cx) || !r.S16(&out->cy))
        return false;
    // An extended template starts with version 1 and 0xFFFF: not this form.
    if ((out->style & 0xFFFF) == 1 && (out->style >> 16) == 0xFFFF)
        return false;
    if (!r.NameOrId(&menu, &menuId) || !r.NameOrId(&out->className, &classId) ||
        !r.Text(&out->caption))
        return false;
    if (out->style & DS_SETFONT) {
        if (!r.U16(&out->pointSize) || !r.Text(&out->face))
            return false;
    }
    // Drops items left from an earlier use of the same description.
    out->items.clear();
    for (WORD i = 0; i < count; i++) {
        r.Align4();
        DialogItemDesc it;
        WORD atom = 0, extra = 0;
        if (!r.U32(&it.style) || !r.U32(&it.exStyle) || !r.S16(&it.x) || !r.S16(&it.y) ||
            !r.S16(&it.cx) || !r.S16(&it.cy) || !r.U16(&it.id) ||
            !r.NameOrId(&it.className, &atom) || !r.NameOrId(&it.text, &it.textId) ||
            !r.U16(&extra))
            return false;
        if (atom != 0) {
            it.className = atomClass(atom);
            if (it.className.empty())
                return false;
        }
        if (extra != 0) {
            // The count includes itself in older templates; the bytes follow.
            size_t at = r.Pos();
            size_t n = extra >= 2 ? extra - 2 : extra;
            // Must come before the copy below, which reads from p directly without Reader's
            // checks.
            if (!r.Skip(n))
                return false;
            it.createData.assign(p + at, p + at + n);
        }
        out->items.push_back(std::move(it));
    }
    return true;
}

} // namespace zvui
