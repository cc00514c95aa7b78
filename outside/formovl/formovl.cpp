// Form-overlay module stand-in. Ordinal 10 builds a form file
// C:\FORMS\FORMnnnn.FRM whose first four bytes give the offset (16) where the page
// goes; ordinal 9 records that a form was not completed. Ordinals 8, 14 and 15
// answer the data interface from a store of registered forms,
// <root>/form3.forms, one line each: "number level page name" (a form
// registered by name has a negative number). Calls are logged to
// <root>/form3.log; <root>/form3.ctl may say "build=0" (ordinal 10 fails),
// "offset=N" (the offset written), "register=0" (ordinal 14 refuses),
// "extended=1" (ZVDriverFormService answers 1) or "confirm=0"/"confirm=1"
// (ZVSetFormConfirm refuses or accepts every form).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "despooljob.h"
#include "formovl.h"
#include "standin.h"
#include "win/files.h"
#include "win/loader.h"
#include "zvplat/machine.h"

namespace {

// Answers form-overlay calls from small text files, so a caller can be run against known forms and
// forced results. Nearly every export takes this lock, logs its arguments and then decides, so a
// refused call still leaves its log line. Registered forms are not kept in memory: ZVFormRegister
// appends a line to the store, and the list, query, details and confirm calls read the file again
// each time. The mutex is not recursive and the helpers do not take it, so an export that holds it
// must not call another one that locks.
std::mutex g_lock;
// Number of the next form file, counted from 1 each time the module is loaded. It moves on even
// when the file cannot be created, so numbers may have gaps.
int g_next = 1;

// The fallback is what a caller gets without a setting: 1 lets build and register go on, and -1
// tells ZVSetFormConfirm that nothing is forced.
long ControlNumber(const char *key, long fallback)
{
    return zvstandin::ControlNumber("form3.ctl", key, fallback);
}

void Log(const std::string &line)
{
    zvstandin::AppendLog("form3.log", line);
}

} // namespace

// The caller's buffer must hold the whole path with its terminator, 22 bytes for
// C:\FORMS\FORM0001.FRM, because no size is passed in.
ZVEXPORT BOOL ZVFormBuild(FORMINFO *pInfo, LPCSTR pszDocument, DWORD dwFormNumber,
                          LPSTR pszFormFile)
{
    // An exception must not cross the exported boundary, so a failure such as lack of memory
    // becomes the call's failure result. The other exports do the same.
    try {
        std::lock_guard<std::mutex> lock(g_lock);
        char line[256];
        std::snprintf(line, sizeof line,
                      "build doc=%s number=%u orient=%u merge=%u zoom=%u color=%u model=%u kind=%u",
                      pszDocument ? pszDocument : "", (unsigned)dwFormNumber,
                      pInfo ? pInfo->wOrientation : 0, pInfo ? pInfo->wMerge : 0,
                      pInfo ? pInfo->wZoom : 0, pInfo ? pInfo->wColor : 0,
                      pInfo ? pInfo->wModelId : 0, pInfo ? pInfo->wPrintKind : 0);
        Log(line);
        if (ControlNumber("build", 1) == 0 || pszFormFile == NULL)
            return FALSE;
        CreateDirectoryA("C:\\FORMS", NULL);
        char path[MAX_PATH];
        // %04d sets a minimum width only: 7 gives FORM0007.FRM, while 10000 would give five
        // digits.
        std::snprintf(path, sizeof path, "C:\\FORMS\\FORM%04d.FRM", g_next++);
        // CREATE_ALWAYS matters because numbering restarts with each load: a file left by an
        // earlier run is emptied and reused.
        HANDLE h =
            CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (h == INVALID_HANDLE_VALUE)
            return FALSE;
        BYTE head[16] = {};
        // The default 16 is the size of head, so the page goes directly behind it. The "offset"
        // setting changes only the number written; the file stays 16 bytes long.
        DWORD offset = (DWORD)ControlNumber("offset", 16);
        memcpy(head, &offset, sizeof offset);
        memcpy(head + 4, "FORM", 4);
        DWORD cb = 0;
        WriteFile(h, head, sizeof head, &cb, NULL);
        CloseHandle(h);
        strcpy(pszFormFile, path);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// Only logs the call; the form file itself is left where it is.
ZVEXPORT BOOL ZVFormError(DWORD dwFormValue, LPCSTR pszFormFile)
{
    try {
        std::lock_guard<std::mutex> lock(g_lock);
        Log("error value=" + std::to_string(dwFormValue) +
            " file=" + (pszFormFile ? pszFormFile : ""));
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

namespace {

// One line of the store. Forms registered by name have numbers below zero, those registered by
// number have 1 to 512.
struct StoredForm
{
    long number = 0;
    unsigned level = 0;
    unsigned page = 0;
    std::string name;
};

// Reader and writer both take the path from here, so ZVFormRegister appends to the same file that
// ReadStore reads.
std::string StorePath()
{
    return zvplat::RootFolder() + "/form3.forms";
}

// Gives the forms in file order, which is also the index order of ZVGetFormList. A missing file
// gives an empty list, and reading stops at the first line that does not start with three numbers.
std::vector<StoredForm> ReadStore()
{
    std::vector<StoredForm> forms;
    std::ifstream in(StorePath());
    StoredForm f;
    while (in >> f.number >> f.level >> f.page) {
        // Takes the rest of the line so that a name with spaces stays whole. For "-1 256 0 My
        // form" it yields " My form", and the one separating space is then removed.
        std::getline(in, f.name);
        if (!f.name.empty() && f.name[0] == ' ')
            f.name.erase(0, 1);
        forms.push_back(f);
    }
    return forms;
}

// The first match wins, so of two lines with the same number the earlier one is used. The pointer
// leads into the caller's vector and is valid only as long as that vector.
const StoredForm *Find(const std::vector<StoredForm> &forms, long number)
{
    for (const StoredForm &f : forms)
        if (f.number == number)
            return &f;
    return nullptr;
}

long StoredFormCount()
{
    return (long)ReadStore().size();
}

std::string FrmText(const FRMINFO *p)
{
    if (p == nullptr)
        return "frm=none";
    char line[256];
    std::snprintf(line, sizeof line,
                  "orient=%d paper=%u %ux%u prn=%ux%u pages=%d zoom=%d out=%u %ux%u res=%d "
                  "two=%d color=%d memory=%d model=%d path=%d",
                  p->sOrientation, p->wPaperId, p->wWidth, p->wLength, p->wPrnWidth, p->wPrnLength,
                  p->sPages, p->sZoom, p->wOutPaperId, p->wOutWidth, p->wOutLength, p->sResolution,
                  p->sTwo, p->sColor, p->sFormMemory, p->sModelId, p->sPrintPath);
    return line;
}

// Logs at most 32 levels, whatever count the caller gives; a null array leaves just "levels=".
std::string LevelText(LONG cLevels, const WORD *pwLevels)
{
    std::string s = "levels=";
    for (LONG i = 0; pwLevels != nullptr && i < cLevels && i < 32; i++)
        s += (i ? "," : "") + std::to_string(pwLevels[i]);
    return s;
}

// A std::string must not be built from a null pointer, so a missing argument is logged as "none".
std::string CallText(LPCSTR psz)
{
    return psz ? psz : "none";
}

} // namespace

// The entries the printer interface DLL binds by name. The list is that of
// the registered forms; the dialogs show nothing and log their arguments.
// ZVSetFormConfirm accepts a registered form; "confirm=1" accepts every form
// and "confirm=0" none. "edited=1" makes the edit dialog report a change.
ZVEXPORT LONG ZVGetFormListNum(void)
{
    try {
        std::lock_guard<std::mutex> lock(g_lock);
        return StoredFormCount();
    } catch (...) {
        return 0;
    }
}
// lFirst and lLast are zero-based and inclusive. *pcForms holds the arrays' capacity on entry and
// the number filled on return. With five stored forms, first 1, last 9 and capacity 3, entries 1,
// 2 and 3 are copied. An empty range sets it to 0 and returns 0.
ZVEXPORT LONG ZVGetFormList(HANDLE, LONG lFirst, LONG lLast, LONG lCurrent, LONG *pcForms,
                            DWORD *pdwNumbers, CHAR (*pszNames)[FORM_NAME_CCH])
{
    try {
        std::lock_guard<std::mutex> lock(g_lock);
        Log("list first=" + std::to_string(lFirst) + " last=" + std::to_string(lLast) +
            " current=" + std::to_string(lCurrent));
        if (pcForms == nullptr || pdwNumbers == nullptr || pszNames == nullptr)
            return 0;
        std::vector<StoredForm> forms = ReadStore();
        LONG n = 0;
        for (LONG i = lFirst; i <= lLast && i >= 0 && i < (LONG)forms.size() && n < *pcForms;
             i++, n++) {
            // A negative number passes through the DWORD as its two's complement, so -1 arrives as
            // 0xFFFFFFFF.
            pdwNumbers[n] = (DWORD)forms[(size_t)i].number;
            std::snprintf(pszNames[n], FORM_NAME_CCH, "%s", forms[(size_t)i].name.c_str());
        }
        *pcForms = n;
        return n > 0 ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
ZVEXPORT LONG ZVFormDetailsDlg(HANDLE, PVOID pFrm, WORD wCaps, LPCSTR pszFriendly, LPCSTR pszDriver,
                               LPCSTR pszPort, PVOID pNumber)
{
    try {
        std::lock_guard<std::mutex> lock(g_lock);
        Log("detailsdlg caps=" + std::to_string(wCaps) + " printer=" + CallText(pszFriendly) +
            " folder=" + CallText(pszDriver) + " port=" + CallText(pszPort) +
            " number=" + std::to_string(pNumber ? *(const LONG *)pNumber : -1) + " " +
            FrmText((const FRMINFO *)pFrm));
    } catch (...) {}
    return 0;
}
ZVEXPORT LONG ZVCreateFormDlg(HANDLE, PVOID pFrm, LPCSTR pszFriendly, LPCSTR pszDriver,
                              PVOID pNumber, PVOID pSub, PVOID pMemory)
{
    try {
        std::lock_guard<std::mutex> lock(g_lock);
        // The number, then the two form words right behind it.
        long gap1 = pNumber && pSub ? (long)((const char *)pSub - (const char *)pNumber) : -1;
        // Only the distances in bytes are logged; the pointers are not read. A four-byte number
        // followed by two WORDs gives gaps=4,6, and a null pointer gives -1.
        long gap2 = pNumber && pMemory ? (long)((const char *)pMemory - (const char *)pNumber) : -1;
        Log("createdlg printer=" + CallText(pszFriendly) + " folder=" + CallText(pszDriver) +
            " gaps=" + std::to_string(gap1) + "," + std::to_string(gap2) + " " +
            FrmText((const FRMINFO *)pFrm));
    } catch (...) {}
    return 0;
}
ZVEXPORT LONG ZVEntryFormEditDlg(HANDLE, PVOID pFrm, LPCSTR pszFriendly, LPCSTR pszDriver, PVOID)
{
    try {
        std::lock_guard<std::mutex> lock(g_lock);
        Log("editdlg printer=" + CallText(pszFriendly) + " folder=" + CallText(pszDriver) + " " +
            FrmText((const FRMINFO *)pFrm));
        return ControlNumber("edited", 0) != 0 ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
// Works without the lock because it touches neither the store nor the file counter, and it writes
// no log line.
ZVEXPORT LONG ZVDriverFormService(void)
{
    try {
        return ControlNumber("extended", 0) != 0 ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
ZVEXPORT LONG ZVSetFormConfirm(HANDLE, PVOID pFrm, LPCSTR pszFriendly, LPCSTR pszDriver,
                               LONG lNumber, LONG lMode)
{
    try {
        std::lock_guard<std::mutex> lock(g_lock);
        Log("confirm number=" + std::to_string(lNumber) + " mode=" + std::to_string(lMode) +
            " printer=" + CallText(pszFriendly) + " folder=" + CallText(pszDriver) + " " +
            FrmText((const FRMINFO *)pFrm));
        // A form is accepted for printing when it is one of the registered
        // forms and its FRM record came with the call; "confirm=" overrides.
        long lControl = ControlNumber("confirm", -1);
        // A setting of 0 or more decides here, before the record and the number are looked at, so
        // "confirm=1" accepts even a call without an FRM record.
        if (lControl >= 0)
            return lControl != 0 ? 1 : 0;
        if (pFrm == nullptr || lNumber == 0)
            return 0;
        // The temporary vector lives until the end of the full expression, so comparing Find's
        // pointer here is valid; keeping the pointer would not be.
        return Find(ReadStore(), lNumber) != nullptr ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Ordinal 8: the name of a form registered by name.
ZVEXPORT LONG ZVFormQuery(FRMINFO *pFrm, LONG cLevels, const WORD *pwLevels, LONG lNumber,
                          SHORT *psMode, LPSTR pszName)
{
    try {
        std::lock_guard<std::mutex> lock(g_lock);
        Log("query number=" + std::to_string(lNumber) + " " + FrmText(pFrm) + " " +
            LevelText(cLevels, pwLevels));
        std::vector<StoredForm> forms = ReadStore();
        const StoredForm *f = Find(forms, lNumber);
        if (f == nullptr)
            return 0;
        // For a form registered by number the return value is the whole answer: psMode and pszName
        // stay untouched.
        if (lNumber < 0) {
            if (psMode != nullptr)
                *psMode = -1;
            if (pszName != nullptr) {
                size_t n = f->name.size() < FORM_NAME_CCH - 1 ? f->name.size() : FORM_NAME_CCH - 1;
                memcpy(pszName, f->name.data(), n);
                pszName[n] = 0;
            }
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

// Ordinal 14: registers a form. By name it gets the next negative number,
// by number it keeps its number; the job's memory level goes with it.
ZVEXPORT LONG ZVFormRegister(FRMINFO *pFrm, LONG cLevels, const WORD *pwLevels, LONG lMode,
                             LONG lKind, LPCSTR pszName, LONG lNumber, LONG lPage, LONG l9,
                             LONG l10, LONG *plResult)
{
    try {
        std::lock_guard<std::mutex> lock(g_lock);
        std::string name = pszName ? pszName : "";
        Log("register mode=" + std::to_string(lMode) + " kind=" + std::to_string(lKind) +
            " name=" + (pszName ? name : "none") + " number=" + std::to_string(lNumber) +
            " page=" + std::to_string(lPage) + " " + std::to_string(l9) + " " +
            std::to_string(l10) + " " + FrmText(pFrm) + " " + LevelText(cLevels, pwLevels));
        if (ControlNumber("register", 1) == 0 || plResult == nullptr)
            return 0;
        // A line break in the name would split the store's line and upset ReadStore for what
        // follows.
        if (name.size() >= FORM_NAME_CCH || name.find('\n') != std::string::npos)
            return 0;
        std::vector<StoredForm> forms = ReadStore();
        StoredForm f;
        if (lNumber == -1) {
            if (name.empty())
                return 0;
            f.number = -1;
            // Ends one below the lowest number in the store, in whatever order the lines stand:
            // with -1 and -2 stored the new form gets -3. Positive numbers never pass the test.
            for (const StoredForm &g : forms)
                if (g.number <= f.number)
                    f.number = g.number - 1;
        } else {
            if (lNumber < 1 || lNumber > 512)
                return 0;
            f.number = lNumber;
        }
        static const unsigned kLevels[] = {0, 128, 256, 512, 1024};
        // Bit 0x4000 is masked off before the rest is used as an index: 0x4002 becomes 2 and gives
        // level 256. Anything outside 1 to 4 gives level 0.
        int iLevel = pFrm ? (pFrm->sFormMemory & ~0x4000) : 0;
        f.level = iLevel >= 1 && iLevel <= 4 ? kLevels[iLevel] : 0;
        f.page = lPage > 0 ? (unsigned)lPage : 0;
        f.name = name;
        std::ofstream out(StorePath(), std::ios::app);
        // The order of the fields must match ReadStore, with the name last because it may contain
        // spaces.
        out << f.number << " " << f.level << " " << f.page << " " << f.name << "\n";
        if (!out)
            return 0;
        *plResult = f.number;
        return 1;
    } catch (...) {
        return 0;
    }
}

// Ordinal 15: a registered form's name, memory level and page choice.
ZVEXPORT LONG ZVFormDetails(LONG lNumber, FORMDETAILS *pOut)
{
    try {
        std::lock_guard<std::mutex> lock(g_lock);
        Log("details number=" + std::to_string(lNumber));
        std::vector<StoredForm> forms = ReadStore();
        const StoredForm *f = Find(forms, lNumber);
        if (f == nullptr || pOut == nullptr)
            return 0;
        // Clearing the record first also ends the name: at most size - 1 bytes are copied over it,
        // so a zero byte always follows.
        memset(pOut, 0, sizeof *pOut);
        size_t n =
            f->name.size() < sizeof pOut->szName - 1 ? f->name.size() : sizeof pOut->szName - 1;
        memcpy(pOut->szName, f->name.data(), n);
        pOut->wLevel = (WORD)f->level;
        // Only the low 16 bits fit: a stored page of 70000 would come back as 4464.
        pOut->wPage = (WORD)f->page;
        return 1;
    } catch (...) {
        return 0;
    }
}

// The names are plain strings, so renaming one of these functions means changing its entry too.
// The zero entry ends the table and has to stay last.
ZVEXPORT const ZVORDINALEXPORT ZvOrdinalExports[] = {
    {FORM_ORDINAL_QUERY, "ZVFormQuery"},     {FORM_ORDINAL_ERROR, "ZVFormError"},
    {FORM_ORDINAL_BUILD, "ZVFormBuild"},     {FORM_ORDINAL_REGISTER, "ZVFormRegister"},
    {FORM_ORDINAL_DETAILS, "ZVFormDetails"}, {0, NULL}};
