// The spooler's form database. It lives in <root>/spooler/forms.db, one form a
// line: "flags cx cy left top right bottom builtin name" (tab-separated, name
// in UTF-8), so that every process of the machine sees the same forms. The
// file is seeded with the built-in forms when it is missing; a test that needs
// another built-in list writes the file itself before the first form call.
// The file this spooler writes begins with the line "#2": its names are
// escaped (%XX for '%' and control characters), so that no name can start a
// record of its own. A file without that line holds its names as they are.
// Changes are made under a lock that every process honours, and the new file
// is renamed over the old one.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "spl_pack.h"
#include "spl_store.h"
#include "base/entry.h"
#include "base/shared_file.h"
#include "win/spooler.h"
#include "zvplat/machine.h"

namespace fs = std::filesystem;
using namespace zvplat::spooler;

namespace {

struct Form
{
    DWORD flags = FORM_USER;
    LONG cx = 0, cy = 0;
    RECTL area{};
    bool builtin = false;
    std::string name; // UTF-8
};

// The built-in forms in their fixed order: a form's position + 1 is its paper
// number. Positions 48 and 49 hold the two reserved forms, which are too small
// for any printer, so that Letter Extra keeps number 50.
struct BuiltinForm
{
    const char *name;
    LONG cx, cy; // 0.001 mm
};
const BuiltinForm kBuiltin[] = {
    {"Letter", 215900, 279400},
    {"Letter Small", 215900, 279400},
    {"Tabloid", 279400, 431800},
    {"Ledger", 431800, 279400},
    {"Legal", 215900, 355600},
    {"Statement", 139700, 215900},
    {"Executive", 184150, 266700},
    {"A3", 297000, 420000},
    {"A4", 210000, 297000},
    {"A4 Small", 210000, 297000},
    {"A5", 148000, 210000},
    {"B4 (JIS)", 257000, 364000},
    {"B5 (JIS)", 182000, 257000},
    {"Folio", 215900, 330200},
    {"Quarto", 215000, 275000},
    {"10x14", 254000, 355600},
    {"11x17", 279400, 431800},
    {"Note", 215900, 279400},
    {"Envelope #9", 98425, 225425},
    {"Envelope #10", 104775, 241300},
    {"Envelope #11", 114300, 263525},
    {"Envelope #12", 120650, 279400},
    {"Envelope #14", 127000, 292100},
    {"C size sheet", 431800, 558800},
    {"D size sheet", 558800, 863600},
    {"E size sheet", 863600, 1117600},
    {"Envelope DL", 110000, 220000},
    {"Envelope C5", 162000, 229000},
    {"Envelope C3", 324000, 458000},
    {"Envelope C4", 229000, 324000},
    {"Envelope C6", 114000, 162000},
    {"Envelope C65", 114000, 229000},
    {"Envelope B4", 250000, 353000},
    {"Envelope B5", 176000, 250000},
    {"Envelope B6", 176000, 125000},
    {"Envelope", 110000, 230000},
    {"Envelope Monarch", 98425, 190500},
    {"6 3/4 Envelope", 92075, 165100},
    {"US Std Fanfold", 377825, 279400},
    {"German Std Fanfold", 215900, 304800},
    {"German Legal Fanfold", 215900, 330200},
    {"B4 (ISO)", 250000, 353000},
    {"Japanese Postcard", 100000, 148000},
    {"9x11", 228600, 279400},
    {"10x11", 254000, 279400},
    {"15x11", 381000, 279400},
    {"Envelope Invite", 220000, 220000},
    {"Reserved48", 1000, 1000},
    {"Reserved49", 1000, 1000},
    {"Letter Extra", 241300, 304800},
    {"Legal Extra", 241300, 381000},
    {"Tabloid Extra", 304800, 457200},
    {"A4 Extra", 235458, 322326},
    {"Letter Transverse", 210058, 279400},
    {"A4 Transverse", 210000, 297000},
    {"Letter Extra Transverse", 241300, 304800},
    {"Super A", 227000, 356000},
    {"Super B", 305000, 487000},
    {"Letter Plus", 215900, 322326},
    {"A4 Plus", 210000, 330000},
    {"A5 Transverse", 148000, 210000},
    {"B5 (JIS) Transverse", 182000, 257000},
    {"A3 Extra", 322000, 445000},
    {"A5 Extra", 174000, 235000},
    {"B5 (ISO) Extra", 201000, 276000},
    {"A2", 420000, 594000},
    {"A3 Transverse", 297000, 420000},
    {"A3 Extra Transverse", 322000, 445000},
    {"Japanese Double Postcard", 200000, 148000},
    {"A6", 105000, 148000},
};

constexpr const char *kEscapedNames = "#2"; // first line of a file with escaped names

BOOL fail(DWORD dwError)
{
    SetLastError(dwError);
    return FALSE;
}

std::string dbPath()
{
    return (fs::path(zvplat::RootFolder()) / "spooler" / "forms.db").string();
}

std::string formatForms(const std::vector<Form> &forms)
{
    std::ostringstream out;
    out << kEscapedNames << '\n';
    for (const Form &f : forms)
        out << f.flags << '\t' << f.cx << '\t' << f.cy << '\t' << f.area.left << '\t' << f.area.top
            << '\t' << f.area.right << '\t' << f.area.bottom << '\t' << (f.builtin ? 1 : 0) << '\t'
            << EscapeText(f.name) << '\n';
    return out.str();
}

bool writeForms(const std::vector<Form> &forms)
{
    std::string text = formatForms(forms);
    return WriteBytes(dbPath(), reinterpret_cast<const BYTE *>(text.data()), text.size());
}

std::vector<Form> builtinForms()
{
    std::vector<Form> forms;
    for (const BuiltinForm &b : kBuiltin) {
        Form f;
        f.flags = FORM_BUILTIN;
        f.cx = b.cx;
        f.cy = b.cy;
        f.area = RECTL{0, 0, b.cx, b.cy};
        f.builtin = true;
        f.name = b.name;
        forms.push_back(f);
    }
    return forms;
}

// The forms of the file; false when there is no file. Malformed lines are skipped.
bool loadForms(std::vector<Form> &forms)
{
    forms.clear();
    std::vector<BYTE> bytes;
    if (!ReadBytes(dbPath(), &bytes))
        return false;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    bool escaped = false;
    for (bool first = true; std::getline(in, line); first = false) {
        if (first && line == kEscapedNames) {
            escaped = true;
            continue;
        }
        std::istringstream ls(line);
        Form f;
        int builtin = 0;
        if (!(ls >> f.flags >> f.cx >> f.cy >> f.area.left >> f.area.top >> f.area.right >>
              f.area.bottom >> builtin))
            continue;
        if (ls.get() != '\t')
            continue;
        std::getline(ls, f.name);
        if (escaped)
            f.name = UnescapeText(f.name);
        if (f.name.empty())
            continue;
        f.builtin = builtin != 0;
        forms.push_back(f);
    }
    return true;
}

// The database for a reader; seeded with the built-in forms on first use.
std::vector<Form> readForms()
{
    std::vector<Form> forms;
    if (loadForms(forms))
        return forms;
    zvplat::MachineLock lock(dbPath());
    if (!loadForms(forms)) {
        forms = builtinForms();
        writeForms(forms);
    }
    return forms;
}

// Runs a change of the database under the machine-wide lock: `edit` changes
// the forms and answers TRUE to have them written.
template <typename Edit>
BOOL changeForms(Edit edit)
{
    zvplat::MachineLock lock(dbPath());
    if (lock.Error() != ERROR_SUCCESS)
        return fail(lock.Error());
    std::vector<Form> forms;
    if (!loadForms(forms))
        forms = builtinForms();
    if (!edit(forms))
        return FALSE;
    return writeForms(forms) ? TRUE : FALSE; // last error set by the write
}

bool sameName(const std::string &a, const std::string &b)
{
    std::u16string wa = zvplat::Utf8ToUtf16(a), wb = zvplat::Utf8ToUtf16(b);
    if (wa.size() != wb.size())
        return false;
    for (size_t i = 0; i < wa.size(); i++) {
        char16_t x = wa[i], y = wb[i];
        if (x >= u'a' && x <= u'z')
            x = (char16_t)(x - 32);
        if (y >= u'a' && y <= u'z')
            y = (char16_t)(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

int findForm(const std::vector<Form> &forms, const std::string &name)
{
    for (size_t i = 0; i < forms.size(); i++)
        if (sameName(forms[i].name, name))
            return (int)i;
    return -1;
}

// The handle must be an open printer handle.
bool checkHandle(HANDLE hPrinter, PrinterHandle *h)
{
    if (!FindHandle(hPrinter, h)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

template <typename INFO, typename CharT>
std::basic_string<CharT> convName(const std::string &utf8);
template <>
std::string convName<FORM_INFO_1A, char>(const std::string &utf8)
{
    return zvplat::Utf8ToAnsi(utf8);
}
template <>
std::u16string convName<FORM_INFO_1W, char16_t>(const std::string &utf8)
{
    return zvplat::Utf8ToUtf16(utf8);
}

// Lays out the forms as an array of FORM_INFO_1 followed by their names.
template <typename INFO, typename CharT>
size_t layoutForms(const std::vector<const Form *> &forms, BYTE *pBuf)
{
    Packer pack(pBuf, (DWORD)(sizeof(INFO) * forms.size()));
    for (size_t i = 0; i < forms.size(); i++) {
        CharT *pName = pack.String(convName<INFO, CharT>(forms[i]->name));
        if (pBuf) {
            INFO info;
            info.Flags = forms[i]->flags;
            info.pName = pName;
            info.Size = SIZEL{forms[i]->cx, forms[i]->cy};
            info.ImageableArea = forms[i]->area;
            std::memcpy(pBuf + i * sizeof(INFO), &info, sizeof info);
        }
    }
    return pack.Used();
}

// Lays the forms out in a caller's buffer; too small a buffer gives
// ERROR_INSUFFICIENT_BUFFER with the size it needs in *pcbNeeded.
template <typename INFO, typename CharT>
BOOL deliverForms(const std::vector<const Form *> &list, LPBYTE pForm, DWORD cbBuf,
                  LPDWORD pcbNeeded)
{
    size_t cb = layoutForms<INFO, CharT>(list, nullptr);
    *pcbNeeded = (DWORD)cb;
    if (pForm == NULL || cbBuf < cb)
        return fail(ERROR_INSUFFICIENT_BUFFER);
    layoutForms<INFO, CharT>(list, pForm);
    return TRUE;
}

// The checks a form query starts with, in order: the printer handle, the
// other arguments (bArgs) and the size out-pointer, then the level (1 only),
// the out-counts zeroed before it. FALSE with last error set on a failure.
BOOL startQuery(HANDLE hPrinter, bool bArgs, DWORD Level, LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    PrinterHandle h;
    if (!checkHandle(hPrinter, &h))
        return FALSE;
    if (!bArgs || pcbNeeded == NULL)
        return fail(ERROR_INVALID_PARAMETER);
    if (pcReturned)
        *pcReturned = 0;
    *pcbNeeded = 0;
    if (Level != 1)
        return fail(ERROR_INVALID_LEVEL);
    return TRUE;
}

template <typename INFO, typename CharT>
BOOL enumForms(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
               LPDWORD pcReturned)
{
    if (!startQuery(hPrinter, pcReturned != NULL, Level, pcbNeeded, pcReturned))
        return FALSE;
    std::vector<Form> forms = readForms();
    std::vector<const Form *> all;
    for (const Form &f : forms)
        all.push_back(&f);
    if (!deliverForms<INFO, CharT>(all, pForm, cbBuf, pcbNeeded))
        return FALSE;
    *pcReturned = (DWORD)forms.size();
    return TRUE;
}

template <typename INFO, typename CharT>
BOOL getForm(HANDLE hPrinter, const std::string *name, DWORD Level, LPBYTE pForm, DWORD cbBuf,
             LPDWORD pcbNeeded)
{
    if (!startQuery(hPrinter, name != nullptr, Level, pcbNeeded, nullptr))
        return FALSE;
    std::vector<Form> forms = readForms();
    int i = findForm(forms, *name);
    if (i < 0)
        return fail(ERROR_INVALID_FORM_NAME);
    std::vector<const Form *> one{&forms[i]};
    return deliverForms<INFO, CharT>(one, pForm, cbBuf, pcbNeeded);
}

// A caller's form record, checked: a name, a size and an area inside it.
bool readInfo(DWORD Level, LPBYTE pForm, Form *f)
{
    if (Level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return false;
    }
    if (pForm == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    FORM_INFO_1W info;
    std::memcpy(&info, pForm, sizeof info);
    if (info.pName == NULL || info.pName[0] == 0) {
        SetLastError(ERROR_INVALID_FORM_NAME);
        return false;
    }
    f->name = zvplat::Utf16ToUtf8(info.pName);
    // A name with a control character (a line break, a tab) names no form.
    if (HasControlCharacter(f->name)) {
        SetLastError(ERROR_INVALID_FORM_NAME);
        return false;
    }
    if (info.Size.cx <= 0 || info.Size.cy <= 0 || info.ImageableArea.left < 0 ||
        info.ImageableArea.top < 0 || info.ImageableArea.right <= info.ImageableArea.left ||
        info.ImageableArea.bottom <= info.ImageableArea.top) {
        SetLastError(ERROR_INVALID_FORM_SIZE);
        return false;
    }
    f->flags = info.Flags;
    f->cx = info.Size.cx;
    f->cy = info.Size.cy;
    f->area = info.ImageableArea;
    return true;
}

// A caller's ANSI form record as the wide one, its name converted. Another
// level or a NULL record goes through as it is, for the wide form to refuse.
class WideForm
{
  public:
    WideForm(DWORD Level, LPBYTE pForm) : m_record(pForm)
    {
        if (Level != 1 || pForm == NULL)
            return;
        FORM_INFO_1A ansi;
        std::memcpy(&ansi, pForm, sizeof ansi);
        if (ansi.pName != NULL)
            m_name = zvplat::AnsiToUtf16(ansi.pName);
        m_info = FORM_INFO_1W{ansi.Flags, ansi.pName ? m_name.data() : NULL, ansi.Size,
                              ansi.ImageableArea};
        m_record = reinterpret_cast<LPBYTE>(&m_info);
    }
    WideForm(const WideForm &) = delete;
    WideForm &operator=(const WideForm &) = delete;
    LPBYTE get() const { return m_record; }

  private:
    std::u16string m_name;
    FORM_INFO_1W m_info{};
    LPBYTE m_record;
};

bool checkAdmin(HANDLE hPrinter)
{
    PrinterHandle h;
    if (!checkHandle(hPrinter, &h))
        return false;
    if (!MayAdminister(h.access)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

BOOL addForm(HANDLE hPrinter, DWORD Level, LPBYTE pForm)
{
    if (!checkAdmin(hPrinter))
        return FALSE;
    Form f;
    if (!readInfo(Level, pForm, &f))
        return FALSE;
    return changeForms([&](std::vector<Form> &forms) {
        if (findForm(forms, f.name) >= 0)
            return fail(ERROR_FILE_EXISTS);
        forms.push_back(f);
        return TRUE;
    });
}

// The index of a form the user may change or delete; -1 with last error set
// when there is no such form or it is a built-in one.
int userForm(const std::vector<Form> &forms, const std::string &name)
{
    int i = findForm(forms, name);
    if (i < 0) {
        SetLastError(ERROR_INVALID_FORM_NAME);
        return -1;
    }
    if (forms[i].builtin) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return i;
}
BOOL setForm(HANDLE hPrinter, const std::string *formName, DWORD Level, LPBYTE pForm)
{
    if (!checkAdmin(hPrinter))
        return FALSE;
    if (formName == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    Form f;
    if (!readInfo(Level, pForm, &f))
        return FALSE;
    return changeForms([&](std::vector<Form> &forms) {
        int i = userForm(forms, *formName);
        if (i < 0)
            return FALSE;
        int j = findForm(forms, f.name);
        if (j >= 0 && j != i)
            return fail(ERROR_FILE_EXISTS);
        forms[i] = f;
        return TRUE;
    });
}

BOOL deleteForm(HANDLE hPrinter, const std::string *formName)
{
    if (!checkAdmin(hPrinter))
        return FALSE;
    if (formName == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    return changeForms([&](std::vector<Form> &forms) {
        int i = userForm(forms, *formName);
        if (i < 0)
            return FALSE;
        forms.erase(forms.begin() + i);
        return TRUE;
    });
}

} // namespace

ZVAPI BOOL WINAPI EnumFormsA(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                             LPDWORD pcbNeeded, LPDWORD pcReturned) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] {
        return enumForms<FORM_INFO_1A, char>(hPrinter, Level, pForm, cbBuf, pcbNeeded, pcReturned);
    });
}

ZVAPI BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                             LPDWORD pcbNeeded, LPDWORD pcReturned) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] {
        return enumForms<FORM_INFO_1W, char16_t>(hPrinter, Level, pForm, cbBuf, pcbNeeded,
                                                 pcReturned);
    });
}

ZVAPI BOOL WINAPI GetFormA(HANDLE hPrinter, LPSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                           LPDWORD pcbNeeded) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] {
        NameArg n(pFormName);
        return getForm<FORM_INFO_1A, char>(hPrinter, n.get(), Level, pForm, cbBuf, pcbNeeded);
    });
}

ZVAPI BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm,
                           DWORD cbBuf, LPDWORD pcbNeeded) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] {
        NameArg n(pFormName);
        return getForm<FORM_INFO_1W, char16_t>(hPrinter, n.get(), Level, pForm, cbBuf, pcbNeeded);
    });
}

// The ANSI forms that take names and records convert them and call the wide ones.
ZVAPI BOOL WINAPI AddFormA(HANDLE hPrinter, DWORD Level, LPBYTE pForm) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] {
        WideForm form(Level, pForm);
        return AddFormW(hPrinter, Level, form.get());
    });
}

ZVAPI BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] { return addForm(hPrinter, Level, pForm); });
}

ZVAPI BOOL WINAPI SetFormA(HANDLE hPrinter, LPSTR pFormName, DWORD Level, LPBYTE pForm) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] {
        zvplat::WideArg name(pFormName);
        WideForm form(Level, pForm);
        return SetFormW(hPrinter, name.get(), Level, form.get());
    });
}

ZVAPI BOOL WINAPI SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] {
        NameArg n(pFormName);
        return setForm(hPrinter, n.get(), Level, pForm);
    });
}

ZVAPI BOOL WINAPI DeleteFormA(HANDLE hPrinter, LPSTR pFormName) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] {
        zvplat::WideArg name(pFormName);
        return DeleteFormW(hPrinter, name.get());
    });
}

ZVAPI BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&] {
        NameArg n(pFormName);
        return deleteForm(hPrinter, n.get());
    });
}
