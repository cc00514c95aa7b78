// User scripts for dialogs and property sheets: the actions of the
// property-sheet command, one per line, and the same actions as C++ calls for
// tests. Not a Windows interface.
//
//   page Layout          switch to a page by its tab caption or number (1 = first)
//   click 10202          press a control by id ...
//   click "Booklet..."   ... or by its caption
//   check 11103 on       set a check box or radio (on or off)
//   select 11005 "A4"    choose a list or combo item by text, or by index (a number)
//   type 17407 "2"       replace an edit's text
//   answer IDOK          the answer of the next message box (IDOK, IDCANCEL, IDYES, IDNO, ...)
//   shot layout.png      the active window as a PNG in the shot folder
//   ok | cancel | apply  the sheet's (or dialog's) buttons
//
// Controls are looked for in the page shown first, then in the whole active
// window (the innermost modal dialog or sheet). '#' starts a comment.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win/user.h"

namespace zvplat::ui {

class Script
{
  public:
    Script();

    // Called once for each page of a sheet the first time it is seen shown
    // (before and after every action), with its tab caption.
    std::function<void(HWND sheet, HWND page, const std::u16string &caption)> onPageShown;
    // Host folder that "shot" writes into ("" = the current folder).
    std::string shotFolder;

    // One line or many; false with a message naming the line on a bad one.
    bool Add(const std::string &line, std::string *error);
    bool AddText(const std::string &text, std::string *error);

    Script &Page(const std::u16string &captionOrNumber);
    Script &Click(int id);
    Script &Click(const std::u16string &caption);
    Script &Check(int id, bool on);
    Script &Select(int id, const std::u16string &text);
    Script &Select(int id, int index);
    Script &Type(int id, const std::u16string &text);
    Script &Answer(int answer);
    Script &Shot(const std::string &file);
    Script &Ok();
    Script &Cancel();
    Script &Apply();

    // Queues the actions on the current thread's script (zvplat/ui.h); the
    // next modal loop runs them.
    void Start();
    // Actions that found nothing to act on ("click 999: no such control").
    std::vector<std::string> Failures() const;

    // The page a sheet shows, and its caption; NULL for a window that is no sheet.
    static HWND CurrentPage(HWND sheet, std::u16string *caption = nullptr);

  private:
    struct State;
    struct Step
    {
        std::string what;
        std::function<bool(HWND active)> run; // false: nothing to act on
        int answer = 0;
    };
    std::shared_ptr<State> m_state;
    std::vector<Step> m_steps;
};

} // namespace zvplat::ui
