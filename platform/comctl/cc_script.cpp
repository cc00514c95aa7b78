// Scripts of user actions for dialogs and property sheets: parsed lines or C++
// calls, queued on the thread's script as the user's gestures.
#include <cctype>
#include <functional>
#include <set>
#include <type_traits>

#include "comctl/cc_state.h"
#include "win/prsht.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"
#include "zvplat/ui_script.h"

namespace zvplat::ui {

// Records user gestures as named steps and replays them on the window that is active when each one
// runs. The builder methods, or Add and AddText parsing text, append to m_steps; Start then pushes
// an action for each step on the thread's script, so steps must be added before it. A step answers
// false when it finds nothing to act on, and that is recorded without stopping the later ones.
// State is held by shared_ptr and captured by the actions, so it stays valid even if the Script
// goes first.
struct Script::State
{
    // Page windows already announced through onPageShown.
    std::set<HWND> shown;
    std::vector<std::string> failures;
    std::string shotFolder; // copied at Start: the actions outlive nothing of the Script
    std::function<void(HWND, HWND, const std::u16string &)> onPageShown;
};

namespace {

// Tells a sheet from a plain dialog by its tab control. The class is checked as well, since
// another dialog may use the same id for a different control.
bool isSheet(HWND h)
{
    HWND tab = GetDlgItem(h, IDC_PSTAB);
    WCHAR cls[32] = {};
    return tab && GetClassNameW(tab, cls, 32) > 0 &&
           zvui::Upper(cls) == zvui::Upper(WC_TABCONTROLW);
}

std::u16string tabTitle(HWND tab, int i)
{
    // Room for 127 characters and the closing zero; a longer title is cut.
    WCHAR buf[128] = {};
    TCITEMW it{};
    it.mask = TCIF_TEXT;
    it.pszText = buf;
    it.cchTextMax = 128;
    SendMessageW(tab, TCM_GETITEMW, (WPARAM)i, (LPARAM)&it);
    return buf;
}

// A control of the page shown first, then of the whole window.
template <typename Key>
HWND control(HWND active, const Key &key)
{
    if (HWND page = Script::CurrentPage(active))
        if (HWND h = FindControl(page, key))
            return h;
    return FindControl(active, key);
}

// A step that acts on a control found as control() finds it; false where
// there is none, or where an act that answers fails.
template <typename Key, typename Act>
std::function<bool(HWND)> onControl(Key key, Act act)
{
    // The key is captured by value and looked up when the step runs, since the window need not
    // exist while the script is being built.
    return [key, act](HWND active) {
        HWND h = control(active, key);
        if (h == nullptr)
            return false;
        // An act returning void counts as done once the control is found; one with a result, such
        // as Choose, decides for itself.
        if constexpr (std::is_void_v<std::invoke_result_t<const Act &, HWND>>) {
            act(h);
            return true;
        } else {
            return (bool)act(h);
        }
    };
}

// The command id of a sheet or dialog button.
bool pressButton(HWND active, int id)
{
    HWND b = GetDlgItem(active, id);
    // A button the user could not press counts as missing, so the step fails instead of forcing
    // it.
    if (b == nullptr || !IsWindowEnabled(b) || !IsWindowVisible(b))
        return false;
    Click(b);
    return true;
}

// Splits on white space, keeps quoted text whole and stops at a # that begins a token. The line
// select 5 "Two words" # note gives select, 5 and "Two words, the last keeping its opening quote
// as a marker.
std::vector<std::string> tokens(const std::string &line, std::string *error)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (std::isspace((unsigned char)c)) {
            i++;
            continue;
        }
        if (c == '#')
            break;
        std::string t;
        if (c == '"') {
            i++;
            bool closed = false;
            while (i < line.size()) {
                // A backslash takes the next character as it stands, which is how a quote gets
                // inside quoted text.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    t += line[i + 1];
                    i += 2;
                    continue;
                }
                if (line[i] == '"') {
                    closed = true;
                    i++;
                    break;
                }
                t += line[i++];
            }
            if (!closed) {
                *error = "unterminated quote";
                // A blank line gives an empty list too, so the caller has to look at the error
                // first.
                return {};
            }
            out.push_back("\"" + t); // marks a quoted token
            continue;
        }
        while (i < line.size() && !std::isspace((unsigned char)line[i]))
            t += line[i++];
        out.push_back(t);
    }
    return out;
}

bool quoted(const std::string &t)
{
    return !t.empty() && t[0] == '"';
}
std::string bare(const std::string &t)
{
    return quoted(t) ? t.substr(1) : t;
}
// Quoted digits are text, so click "12" looks for a caption while click 12 uses the id. Base 0
// reads 0x10 as 16 and 010 as 8.
bool number(const std::string &t, int *v)
{
    if (quoted(t) || t.empty())
        return false;
    size_t used = 0;
    try {
        *v = std::stoi(t, &used, 0);
    } catch (...) {
        // stoi throws both on text without a leading number and on values outside int.
        return false;
    }
    // Rejects trailing characters, as in 12px.
    return used == t.size();
}

// Gives 0 for an unknown name or a number below 1, which Add treats as not an answer.
int answerCode(const std::string &t)
{
    static const std::pair<const char *, int> names[] = {
        {"IDOK", IDOK},         {"IDCANCEL", IDCANCEL}, {"IDABORT", IDABORT}, {"IDRETRY", IDRETRY},
        {"IDIGNORE", IDIGNORE}, {"IDYES", IDYES},       {"IDNO", IDNO}};
    for (auto &[name, code] : names)
        if (bare(t) == name)
            return code;
    int v = 0;
    return number(t, &v) && v > 0 ? v : 0;
}

} // namespace

Script::Script() : m_state(std::make_shared<State>()) {}

HWND Script::CurrentPage(HWND sheet, std::u16string *caption)
{
    if (!isSheet(sheet))
        return NULL;
    // The sheet's frameProc answers this through DWLP_MSGRESULT, with null while no page is
    // current.
    HWND page = (HWND)SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
    if (caption) {
        HWND tab = GetDlgItem(sheet, IDC_PSTAB);
        int cur = (int)SendMessageW(tab, TCM_GETCURSEL, 0, 0);
        *caption = cur >= 0 ? tabTitle(tab, cur) : u"";
    }
    return page;
}

Script &Script::Page(const std::u16string &key)
{
    m_steps.push_back({"page " + Utf16ToUtf8(key), [key](HWND active) {
                           HWND tab = GetDlgItem(active, IDC_PSTAB);
                           if (!isSheet(active))
                               return false;
                           int n = (int)SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
                           int want = -1;
                           for (int i = 0; i < n && want < 0; i++)
                               if (zvui::WithoutMnemonics(tabTitle(tab, i)) ==
                                   zvui::WithoutMnemonics(key))
                                   want = i;
                           // Captions win over numbers: a tab titled 2 is chosen before the second
                           // tab. Failing that, the key counts from 1, so 2 selects index 1.
                           int v = 0;
                           if (want < 0 && number(Utf16ToUtf8(key), &v) && v >= 1 && v <= n)
                               want = v - 1;
                           if (want < 0)
                               return false;
                           SendMessageW(active, PSM_SETCURSEL, (WPARAM)want, 0);
                           return true;
                       }});
    return *this;
}

Script &Script::Click(int id)
{
    m_steps.push_back({"click " + std::to_string(id), onControl(id, [](HWND h) { ui::Click(h); })});
    return *this;
}

Script &Script::Click(const std::u16string &caption)
{
    m_steps.push_back({"click \"" + Utf16ToUtf8(caption) + "\"",
                       onControl(caption, [](HWND h) { ui::Click(h); })});
    return *this;
}

Script &Script::Check(int id, bool on)
{
    m_steps.push_back(
        {"check " + std::to_string(id), onControl(id, [on](HWND h) { ui::Check(h, on); })});
    return *this;
}

Script &Script::Select(int id, const std::u16string &text)
{
    m_steps.push_back({"select " + std::to_string(id) + " \"" + Utf16ToUtf8(text) + "\"",
                       onControl(id, [text](HWND h) { return ui::Choose(h, text); })});
    return *this;
}

Script &Script::Select(int id, int index)
{
    m_steps.push_back({"select " + std::to_string(id) + " " + std::to_string(index),
                       onControl(id, [index](HWND h) { return ui::Choose(h, index); })});
    return *this;
}

Script &Script::Type(int id, const std::u16string &text)
{
    m_steps.push_back(
        {"type " + std::to_string(id), onControl(id, [text](HWND h) { ui::Type(h, text); })});
    return *this;
}

Script &Script::Answer(int answer)
{
    Step s;
    s.what = "answer " + std::to_string(answer);
    // A nonzero answer is what makes Start push this step as an answer, so it needs no function to
    // run.
    s.answer = answer;
    m_steps.push_back(s);
    return *this;
}

Script &Script::Shot(const std::string &file)
{
    // The folder is read from the state when the step runs, so a shotFolder set after this call
    // but before Start still applies.
    auto state = m_state;
    m_steps.push_back({"shot " + file, [state, file](HWND active) {
                           std::string path =
                               state->shotFolder.empty() ? file : state->shotFolder + "/" + file;
                           return WritePng(active, path);
                       }});
    return *this;
}

Script &Script::Ok()
{
    m_steps.push_back({"ok", [](HWND active) { return pressButton(active, IDOK); }});
    return *this;
}

Script &Script::Cancel()
{
    m_steps.push_back({"cancel", [](HWND active) {
                           // Without a usable Cancel button, Escape is pressed and the step counts
                           // as done.
                           if (pressButton(active, IDCANCEL))
                               return true;
                           PressEscape(active);
                           return true;
                       }});
    return *this;
}

Script &Script::Apply()
{
    m_steps.push_back({"apply", [](HWND active) { return pressButton(active, IDC_PSAPPLY); }});
    return *this;
}

// Adds at most one step: the first verb whose argument count and types fit calls its builder, and
// a line that fits none fails with nothing added. Blank and comment lines succeed without a step.
// The error pointer may be null.
bool Script::Add(const std::string &line, std::string *error)
{
    std::string err;
    std::vector<std::string> t = tokens(line, &err);
    auto fail = [&](const std::string &why) {
        if (error)
            *error = why + ": " + line;
        return false;
    };
    if (!err.empty())
        return fail(err);
    if (t.empty())
        return true;
    const std::string verb = bare(t[0]);
    int id = 0;
    auto wide = [](const std::string &s) { return Utf8ToUtf16(bare(s)); };
    if (verb == "page" && t.size() == 2)
        Page(wide(t[1]));
    else if (verb == "click" && t.size() == 2)
        number(t[1], &id) ? Click(id) : Click(wide(t[1]));
    else if (verb == "check" && t.size() == 3 && number(t[1], &id) &&
             (bare(t[2]) == "on" || bare(t[2]) == "off"))
        Check(id, bare(t[2]) == "on");
    else if (verb == "select" && t.size() == 3 && number(t[1], &id)) {
        int index = 0;
        // select 5 2 picks by index, select 5 "2" by text.
        number(t[2], &index) ? Select(id, index) : Select(id, wide(t[2]));
    } else if (verb == "type" && t.size() == 3 && number(t[1], &id))
        Type(id, wide(t[2]));
    else if (verb == "answer" && t.size() == 2 && answerCode(t[1]) != 0)
        Answer(answerCode(t[1]));
    else if (verb == "shot" && t.size() == 2 && !bare(t[1]).empty() &&
             bare(t[1]).find("..") == std::string::npos && bare(t[1])[0] != '/')
        Shot(bare(t[1]));
    else if (verb == "ok" && t.size() == 1)
        Ok();
    else if (verb == "cancel" && t.size() == 1)
        Cancel();
    else if (verb == "apply" && t.size() == 1)
        Apply();
    else
        return fail("not an action");
    return true;
}

// Stops at the first bad line; steps from the lines before it stay in the script.
bool Script::AddText(const std::string &text, std::string *error)
{
    size_t at = 0;
    int n = 0;
    // The position may equal the size: text ending in a newline yields one last empty line, which
    // Add accepts.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        n++;
        // Keeps the carriage return of a CRLF ending out of the error text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string e;
        if (!Add(line, &e)) {
            if (error)
                *error = "line " + std::to_string(n) + ": " + e;
            return false;
        }
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return true;
}

void Script::Start()
{
    auto state = m_state;
    // Copied now, so changes to these two members after Start do not reach the state.
    state->shotFolder = shotFolder;
    state->onPageShown = onPageShown;
    auto seen = [state](HWND active) {
        std::u16string caption;
        HWND page = CurrentPage(active, &caption);
        // insert reports whether the page is new, so one visited twice is announced once.
        if (page && state->shown.insert(page).second && state->onPageShown)
            state->onPageShown(active, page, caption);
    };
    for (const Step &s : m_steps) {
        if (s.answer != 0) {
            Push(AnswerAction(s.answer));
            continue;
        }
        // Copied, because the action may run later and must not refer into m_steps.
        Step step = s;
        Push(RunAction(s.what, [step, seen, state](HWND active) {
            // Called before the step for a page already showing, and afterwards for one the step
            // opened. The window is tested in between, as a step such as ok may have closed it.
            seen(active);
            if (!step.run(active))
                state->failures.push_back(step.what + ": nothing to act on");
            if (IsWindow(active))
                seen(active);
        }));
    }
}

// The list grows as the actions run, so an early call returns only the failures so far.
std::vector<std::string> Script::Failures() const
{
    return m_state->failures;
}

} // namespace zvplat::ui
