// What a user does, as the window system's controls see it: clicks, choices
// in lists, typing, focus, Enter and Escape; and the same gestures as script
// actions on the active window's controls.
#include <algorithm>

#include "user/ctl_state.h"
#include "user/win_object.h"
#include "zvplat/ui.h"

using zvui::Find;

namespace zvplat::ui {
namespace {

// Plays user gestures on controls by changing their state and sending the parent the notifications
// a real gesture would cause. The direct calls take a window handle. The action builders wrap the
// same calls for a script and look the control up by id under the active window when the action
// runs. Windows are found again after messages have gone out, since a handler may have destroyed
// them.
bool usable(HWND h)
{
    return Find(h) && IsWindowEnabled(h) && IsWindowVisible(h);
}

// Searches depth first, testing a child before its own children; the root itself is not tested.
// With shownOnly a hidden child is skipped along with everything below it.
HWND findIn(HWND root, const std::function<bool(const zvui::Window &)> &pred, bool shownOnly)
{
    auto w = Find(root);
    if (w == nullptr)
        return NULL;
    for (HWND c : w->children) {
        auto cw = Find(c);
        if (cw == nullptr || (shownOnly && !(cw->style & WS_VISIBLE)))
            continue;
        if (pred(*cw))
            return c;
        if (HWND d = findIn(c, pred, shownOnly))
            return d;
    }
    return NULL;
}

// What a user can see comes first: a property sheet's hidden pages may hold
// controls of the same id as the page shown.
HWND findIn(HWND root, const std::function<bool(const zvui::Window &)> &pred)
{
    if (HWND h = findIn(root, pred, true))
        return h;
    return findIn(root, pred, false);
}

Action onControl(std::string what, int id, std::function<void(HWND)> fn)
{
    // The id is looked up when the action runs, so the control need not exist when the action is
    // built. If it is missing then, the action does nothing.
    return RunAction(what, [id, fn](HWND active) {
        if (HWND h = FindControl(active, id))
            fn(h);
    });
}

} // namespace

HWND FindControl(HWND root, int id)
{
    return findIn(root, [id](const zvui::Window &w) { return (int)w.id == id; });
}

HWND FindControl(HWND root, const std::u16string &text)
{
    // Both sides pass through WithoutMnemonics, so the caller may give the text with or without
    // the mnemonic mark.
    std::u16string want = zvui::WithoutMnemonics(text);
    return findIn(root,
                  [&](const zvui::Window &w) { return zvui::WithoutMnemonics(w.text) == want; });
}

void Click(HWND control)
{
    auto w = Find(control);
    if (w == nullptr || !usable(control))
        return;
    if (w->cls->name == u"STATIC") {
        // A static reports clicks only when it was created with SS_NOTIFY.
        if (w->style & SS_NOTIFY)
            zvui::NotifyParent(control, STN_CLICKED);
        return;
    }
    if (w->cls->name != u"BUTTON")
        return;
    DWORD type = zvui::ButtonType(*w);
    if (type == BS_GROUPBOX)
        return;
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && type != BS_OWNERDRAW)
        SetFocus(control);
    if (type == BS_AUTOCHECKBOX) {
        UINT c = (UINT)SendMessageW(control, BM_GETCHECK, 0, 0);
        // Any state but checked, the indeterminate one included, becomes checked.
        SendMessageW(control, BM_SETCHECK, c == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (type == BS_AUTO3STATE) {
        UINT c = (UINT)SendMessageW(control, BM_GETCHECK, 0, 0);
        // Cycles through unchecked 0, checked 1 and indeterminate 2, then back to 0.
        SendMessageW(control, BM_SETCHECK, (c + 1) % 3, 0);
    } else if (type == BS_AUTORADIOBUTTON) {
        // Clears the other automatic radios of the group, then checks this one.
        HWND parent = w->parent;
        HWND h = control;
        // GetNextDlgGroupItem circles the group, so the walk ends on coming back to the clicked
        // control, or on NULL when the parent does not list it.
        for (;;) {
            h = GetNextDlgGroupItem(parent, h, FALSE);
            if (h == NULL || h == control)
                break;
            auto o = Find(h);
            if (o && o->cls->name == u"BUTTON" && zvui::ButtonType(*o) == BS_AUTORADIOBUTTON)
                SendMessageW(h, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
    }
    // The focus change and check messages above may have destroyed the control. The notification
    // goes last so that the parent reads the new check state.
    if (Find(control))
        zvui::NotifyParent(control, BN_CLICKED);
}

void Check(HWND control, bool on)
{
    auto w = Find(control);
    if (w == nullptr)
        return;
    bool now = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // A click toggles, so clicking a box already in the wanted state would undo it.
    if (now == on)
        return;
    DWORD type = zvui::ButtonType(*w);
    if (type == BS_AUTORADIOBUTTON && !on)
        return; // a radio is cleared by checking another of its group
    Click(control);
}

bool Choose(HWND control, int index)
{
    auto w = Find(control);
    if (w == nullptr || !usable(control))
        return false;
    if (w->cls->name == u"LISTBOX") {
        auto *s = zvui::StateOf<zvui::ListState>(control);
        // Checked before the focus moves, so a bad index changes nothing and sends nothing.
        if (index < 0 || index >= (int)s->items.size())
            return false;
        SetFocus(control);
        // In a multiple selection list a choice toggles the one item and leaves the others;
        // otherwise it replaces the current selection.
        if (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
            s->items[(size_t)index].selected = !s->items[(size_t)index].selected;
            s->caret = index;
        } else
            s->cur = s->caret = index;
        if (w->style & LBS_NOTIFY)
            zvui::NotifyParent(control, LBN_SELCHANGE);
        return true;
    }
    if (w->cls->name == u"COMBOBOX") {
        auto *s = zvui::StateOf<zvui::ComboState>(control);
        if (index < 0 || index >= (int)s->list.items.size())
            return false;
        SetFocus(control);
        s->list.cur = index;
        // The combo's own text must follow the chosen item, and is set before the notification so
        // a handler reads the new text.
        w->text = s->list.items[(size_t)index].text;
        zvui::NotifyParent(control, CBN_SELCHANGE);
        return true;
    }
    return false;
}

bool DoubleClick(HWND listbox, int index)
{
    auto w = Find(listbox);
    // Choosing comes first, as the first click of a real double click selects the item, so the
    // parent sees LBN_SELCHANGE before LBN_DBLCLK.
    if (w == nullptr || w->cls->name != u"LISTBOX" || !Choose(listbox, index))
        return false;
    if (Find(listbox) && (w->style & LBS_NOTIFY))
        zvui::NotifyParent(listbox, LBN_DBLCLK);
    return true;
}

bool Choose(HWND control, const std::u16string &text)
{
    auto w = Find(control);
    if (w == nullptr)
        return false;
    const zvui::ListState *s = nullptr;
    if (w->cls->name == u"LISTBOX")
        s = zvui::StateOf<zvui::ListState>(control);
    else if (w->cls->name == u"COMBOBOX")
        s = &zvui::StateOf<zvui::ComboState>(control)->list;
    if (s == nullptr)
        return false;
    int i = zvui::ListFind(*s, -1, text, true);
    // A negative index means no such text. The overload by index makes the remaining checks.
    return i >= 0 && Choose(control, i);
}

// Replaces the whole text instead of inserting at the caret, and does nothing on a read-only edit.
void Type(HWND control, const std::u16string &text)
{
    auto w = Find(control);
    if (w == nullptr || !usable(control) || w->cls->name != u"EDIT" || (w->style & ES_READONLY))
        return;
    SetFocus(control);
    auto *s = zvui::StateOf<zvui::EditState>(control);
    std::u16string t;
    for (char16_t c : text) {
        if ((w->style & ES_NUMBER) && (c < u'0' || c > u'9'))
            continue;
        if ((w->style & ES_UPPERCASE) && c >= u'a' && c <= u'z')
            c = (char16_t)(c - u'a' + u'A');
        if ((w->style & ES_LOWERCASE) && c >= u'A' && c <= u'Z')
            c = (char16_t)(c - u'A' + u'a');
        t += c;
    }
    // The limit applies after filtering, so dropped characters don't count. With ES_NUMBER and a
    // limit of 3, "a1b2c3d4" filters to "1234" and is cut to "123".
    bool cut = t.size() > s->limit;
    if (cut)
        t.resize(s->limit);
    w->text = t;
    // Leaves the caret at the end with nothing selected.
    s->selStart = s->selEnd = (DWORD)t.size();
    s->modified = true;
    // Text, selection and modified flag are already in place, so handlers see the finished edit.
    // EN_UPDATE precedes EN_CHANGE, as in a real edit control.
    zvui::NotifyParent(control, EN_UPDATE);
    zvui::NotifyParent(control, EN_CHANGE);
    if (cut && Find(control))
        zvui::NotifyParent(control, EN_MAXTEXT);
}

void Focus(HWND control)
{
    SetFocus(control);
}

void PressEnter(HWND dialog)
{
    zvui::DialogEnter(dialog);
}

void PressEscape(HWND dialog)
{
    zvui::DialogEscape(dialog);
}

Action ClickAction(int id)
{
    return onControl("click " + std::to_string(id), id, [](HWND h) { Click(h); });
}

Action CheckAction(int id, bool on)
{
    // The label is the same for checking and clearing; the wanted state travels in the captured
    // value.
    return onControl("check " + std::to_string(id), id, [on](HWND h) { Check(h, on); });
}

Action ChooseAction(int id, const std::u16string &text)
{
    return onControl("select " + std::to_string(id), id, [text](HWND h) { Choose(h, text); });
}

Action ChooseAction(int id, int index)
{
    return onControl("select " + std::to_string(id), id, [index](HWND h) { Choose(h, index); });
}

Action TypeAction(int id, const std::u16string &text)
{
    return onControl("type " + std::to_string(id), id, [text](HWND h) { Type(h, text); });
}

Action OkAction()
{
    // Needs no control id: the active window itself is passed on as the dialog.
    return RunAction("ok", [](HWND active) { PressEnter(active); });
}

Action CancelAction()
{
    return RunAction("cancel", [](HWND active) { PressEscape(active); });
}

} // namespace zvplat::ui
