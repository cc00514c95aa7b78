// The print command's options by name: the table of names, the values each
// takes as the model's data interface answers them, and how each is set on
// the job's device mode through the printer interface DLL.
#include "print_options.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "ddif.h"
#include "modulekey.h"
#include "papertable.h"
#include "printui.h"
#include "win/loader.h"
#include "win/spooler.h"
#include "win/strings.h"
#include "zvplat/machine.h"

namespace {

typedef LONG (*PFN_DDCALL)(PVOID, LONG, PVOID);
typedef LONG (*PFN_DDORGDEVMODE)(PVOID);

// The caller's block: its own fields, then the public device mode, then the
// private part.
const size_t kOffPublic = DDB_FIXED_SIZE;
const size_t kOffExtra = DDB_FIXED_SIZE + sizeof(DEVMODEW);
const size_t kBlockSize = kOffExtra + ZV_DRIVEREXTRA_SIZE;

// The printer interface DLL of one printer, loaded as an application's call
// reaches it: by the printer's module key, and a caller's block holding the
// job's device mode that the data interface edits in place.
class DataInterface
{
  public:
    ~DataInterface()
    {
        if (m_hModule != NULL)
            FreeLibrary(m_hModule);
    }
    bool Open(const std::string &printer, const DRIVERDEVMODE &dm, std::string *pError);
    LONG Range(LONG lId, PVOID pv) { return m_pfnRange(m_block.data(), lId, pv); }
    LONG Get(LONG lId, PVOID pv) { return m_pfnGet(m_block.data(), lId, pv); }
    LONG Set(LONG lId, PVOID pv) { return m_pfnSet(m_block.data(), lId, pv); }
    LONG SetValue(LONG lId, ULONG_PTR u) { return Set(lId, (PVOID)u); }
    DRIVERDEVMODE Devmode() const
    {
        DRIVERDEVMODE dm;
        memcpy(&dm.dm, &m_block[kOffPublic], sizeof dm.dm);
        memcpy(&dm.ex, &m_block[kOffExtra], sizeof dm.ex);
        return dm;
    }
    void PutDevmode(const DRIVERDEVMODE &dm)
    {
        memcpy(&m_block[kOffPublic], &dm.dm, sizeof dm.dm);
        memcpy(&m_block[kOffExtra], &dm.ex, sizeof dm.ex);
    }
    const std::string &Model() const { return m_model; }
    // The block's device mode as the driver takes it: merged with the
    // printer's and checked by the DLL's document properties, without a
    // window, as an application hands it on; false when the call fails.
    bool Checked(DRIVERDEVMODE *pdm);
    std::vector<BYTE> Block() const { return m_block; }
    void PutBlock(const std::vector<BYTE> &block) { m_block = block; }

  private:
    HMODULE m_hModule = NULL;
    PFN_DDCALL m_pfnRange = nullptr, m_pfnGet = nullptr, m_pfnSet = nullptr;
    PFN_DrvDocumentProperties m_pfnProperties = nullptr;
    std::vector<BYTE> m_block;
    std::string m_model, m_printer; // the printer's name in ANSI
};

bool DataInterface::Checked(DRIVERDEVMODE *pdm)
{
    HANDLE hPrinter = NULL;
    PRINTER_DEFAULTSA defaults = {NULL, NULL, PRINTER_ACCESS_USE};
    if (!OpenPrinterA(m_printer.data(), &hPrinter, &defaults))
        return false;
    WCHAR wszName[DDB_PRINTER_CCH] = {0};
    MultiByteToWideChar(CP_ACP, 0, m_printer.c_str(), -1, wszName, DDB_PRINTER_CCH);
    DRIVERDEVMODE in = Devmode();
    LONG l =
        m_pfnProperties(NULL, hPrinter, wszName, &pdm->dm, &in.dm, DM_IN_BUFFER | DM_OUT_BUFFER);
    ClosePrinter(hPrinter);
    return l == IDOK;
}

bool DataInterface::Open(const std::string &printer, const DRIVERDEVMODE &dm, std::string *pError)
{
    std::string name = zvplat::Utf8ToAnsi(printer);
    if (name.size() >= DDB_PRINTER_CCH) {
        *pError = "the printer name is too long for the data interface";
        return false;
    }
    HANDLE hPrinter = NULL;
    PRINTER_DEFAULTSA defaults = {NULL, NULL, PRINTER_ACCESS_USE};
    if (!OpenPrinterA(name.data(), &hPrinter, &defaults)) {
        *pError = "cannot open printer \"" + printer + "\"";
        return false;
    }
    CHAR szPath[MAX_PATH] = {0};
    int iFound = ZVGetModuleName(hPrinter, MK_USERIF, szPath);
    DWORD cb = 0;
    GetPrinterA(hPrinter, 2, NULL, 0, &cb);
    std::vector<BYTE> info(cb ? cb : 1);
    if (cb && GetPrinterA(hPrinter, 2, info.data(), cb, &cb)) {
        const PRINTER_INFO_2A *pInfo = (const PRINTER_INFO_2A *)info.data();
        m_model = pInfo->pDriverName ? zvplat::AnsiToUtf8(pInfo->pDriverName) : "";
    }
    ClosePrinter(hPrinter);
    if (!iFound) {
        *pError = "the driver data file names no printer interface DLL (UserIFModule)";
        return false;
    }
    m_hModule = LoadLibraryA(szPath);
    if (m_hModule == NULL) {
        *pError = std::string("cannot load the printer interface DLL ") + szPath;
        return false;
    }
    m_pfnRange = (PFN_DDCALL)GetProcAddress(m_hModule, "ZVDD_GetRange");
    m_pfnGet = (PFN_DDCALL)GetProcAddress(m_hModule, "ZVDD_GetData");
    m_pfnSet = (PFN_DDCALL)GetProcAddress(m_hModule, "ZVDD_SetData");
    auto pfnOrg = (PFN_DDORGDEVMODE)GetProcAddress(m_hModule, "ZVDD_GetOrgDevMode");
    m_pfnProperties = (PFN_DrvDocumentProperties)GetProcAddress(m_hModule, "DrvDocumentProperties");
    if (!m_pfnRange || !m_pfnGet || !m_pfnSet || !pfnOrg || !m_pfnProperties) {
        *pError = std::string("the printer interface DLL ") + szPath + " lacks the data interface";
        return false;
    }
    m_block.assign(kBlockSize, 0);
    WORD w = (WORD)kOffPublic;
    memcpy(&m_block[DDB_DEVMODE_OFF], &w, sizeof w);
    w = (WORD)kOffExtra;
    memcpy(&m_block[DDB_EXTRA_OFF], &w, sizeof w);
    memcpy(&m_block[DDB_PRINTER], name.c_str(), name.size() + 1);
    m_printer = name;
    // The interface keeps no device mode of its own (its original-device-mode
    // entry only answers 1): the block holds the job's.
    pfnOrg(m_block.data());
    PutDevmode(dm);
    return true;
}

// ---- Values ---------------------------------------------------------------------

// What an option takes on the model: GetRange's result, the values as they
// are written, and a range in words where the values are not a short list.
struct Values
{
    LONG lRange = DD_OK;
    std::vector<std::string> list;
    std::string words;   // further values, as the listing shows them ("1..999")
    long lo = 0, hi = 0; // a numeric range
    long lo2 = 0, hi2 = 0;
    bool Offered() const { return lRange == DD_OK && (!list.empty() || !words.empty()); }
    std::string Text() const
    {
        std::string s;
        for (const std::string &v : list)
            s += (s.empty() ? "" : ", ") + v;
        if (!words.empty())
            s += (s.empty() ? "" : ", ") + words;
        return s;
    }
};

bool Same(const std::string &a, const std::string &b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool InList(const Values &v, const std::string &value)
{
    for (const std::string &s : v.list)
        if (Same(s, value))
            return true;
    return false;
}

// A whole decimal number within lo..hi.
bool ParseNumber(const std::string &s, long lo, long hi, long *pl)
{
    if (s.empty())
        return false;
    char *pEnd = nullptr;
    long l = strtol(s.c_str(), &pEnd, 10);
    if (*pEnd != '\0' || l < lo || l > hi)
        return false;
    *pl = l;
    return true;
}

// true/false and their usual spellings; -1 for anything else.
int ParseSwitch(const std::string &s)
{
    for (const char *p : {"true", "on", "yes", "1"})
        if (Same(s, p))
            return 1;
    for (const char *p : {"false", "off", "no", "0"})
        if (Same(s, p))
            return 0;
    return -1;
}

// A list answer of the data interface: the count first, then the values.
LONG RangeList(DataInterface &di, LONG lId, std::vector<WORD> *pValues)
{
    DDLIST l = {0, 0, NULL};
    LONG r = di.Range(lId, &l);
    if (r != DD_OK)
        return r;
    pValues->assign(l.cValues, 0);
    l.pwValues = pValues->empty() ? NULL : pValues->data();
    return di.Range(lId, &l);
}

// ---- The options ----------------------------------------------------------------

// The options given, by option name, for the options set together.
typedef std::map<std::string, std::string> Given;

struct Context
{
    DataInterface &di;
    const Given &given;
    bool bPagesDone = false;
    std::string conflict; // why a value does not go with the others given
};

// Results of a setter: a value the option does not take, a value that does
// not go with another option given.
#define OPT_NOT_TAKEN 1
#define OPT_CONFLICT  2

struct OPTION
{
    const char *pszName;
    const char *pszAlias; // another name for it, or NULL
    const char *pszWhat;
    LONG lId;   // the data id that reads the setting back; 0 for a device-mode field
    bool bList; // the value is one of the listed values
    void (*pfnValues)(DataInterface &, Values *);
    LONG (*pfnSet)(Context &, const Values &, const std::string &);
};

// Paper names by the data interface's paper number: the short name and the
// self-describing one.
struct PAPERNAME
{
    WORD wNumber;
    const char *pszName, *pszPwg;
};
const PAPERNAME kPapers[] = {
    {1, "A4", "iso_a4_210x297mm"},
    {2, "Letter", "na_letter_8.5x11in"},
    {3, "Legal", "na_legal_8.5x14in"},
    {4, "Executive", "na_executive_7.25x10.5in"},
    {5, "A3", "iso_a3_297x420mm"},
    {6, "A5", "iso_a5_148x210mm"},
    {7, "B4", "jis_b4_257x364mm"},
    {8, "B5", "jis_b5_182x257mm"},
    {9, "Env10", "na_number-10_4.125x9.5in"},
    {10, "EnvDL", "iso_dl_110x220mm"},
    {11, "EnvC5", "iso_c5_162x229mm"},
    {12, "EnvMonarch", "na_monarch_3.875x7.5in"},
    {13, "Postcard", "jpn_hagaki_100x148mm"},
    {14, "A2", "iso_a2_420x594mm"},
    {20, "Statement", "na_invoice_5.5x8.5in"},
    {21, "Index5x8", "na_index-5x8_5x8in"},
    {22, "Folio", "na_foolscap_8.5x13in"},
};

std::string PaperName(WORD wNumber)
{
    for (const PAPERNAME &p : kPapers)
        if (p.wNumber == wNumber)
            return p.pszName;
    return "paper-" + std::to_string(wNumber);
}

std::string Tenths(long l)
{
    std::string s = std::to_string(l / 10);
    return l % 10 ? s + "." + std::to_string(l % 10) : s;
}

void MediaValues(DataInterface &di, Values *pv)
{
    DDPAPERRANGE r;
    memset(&r, 0, sizeof r);
    if ((pv->lRange = di.Range(DDID_PAPERSIZE, &r)) != DD_OK)
        return;
    std::vector<WORD> numbers(r.cPapers, 0);
    r.pwNumbers = numbers.empty() ? NULL : numbers.data();
    if ((pv->lRange = di.Range(DDID_PAPERSIZE, &r)) != DD_OK)
        return;
    bool bCustom = false;
    for (WORD w : numbers) {
        if (w == ZV_PAPER_USER)
            bCustom = true;
        else if (w != 0)
            pv->list.push_back(PaperName(w));
    }
    if (bCustom) {
        pv->lo = r.wMinWidth, pv->hi = r.wMaxWidth, pv->lo2 = r.wMinLength, pv->hi2 = r.wMaxLength;
        pv->words = "Custom.WxHmm (width " + Tenths(pv->lo) + ".." + Tenths(pv->hi) +
                    " mm, length " + Tenths(pv->lo2) + ".." + Tenths(pv->hi2) + " mm)";
    }
}

// A size in millimetres with at most one decimal, in 0.1 mm.
bool ParseMillimetres(const std::string &s, long *pl)
{
    size_t dot = s.find('.');
    std::string whole = s.substr(0, dot),
                tenth = dot == std::string::npos ? "0" : s.substr(dot + 1);
    long w = 0, t = 0;
    if (!ParseNumber(whole, 0, 10000, &w) || tenth.size() != 1 || !ParseNumber(tenth, 0, 9, &t))
        return false;
    *pl = w * 10 + t;
    return true;
}

LONG MediaSet(Context &ctx, const Values &v, const std::string &value)
{
    DDPAPERSET s = {0, 0, 0};
    if (value.size() > 9 && strncasecmp(value.c_str(), "Custom.", 7) == 0 && !v.words.empty()) {
        std::string size = value.substr(7);
        if (size.size() < 2 || !Same(size.substr(size.size() - 2), "mm"))
            return OPT_NOT_TAKEN;
        size.resize(size.size() - 2);
        size_t x = size.find('x');
        long w = 0, l = 0;
        if (x == std::string::npos || !ParseMillimetres(size.substr(0, x), &w) ||
            !ParseMillimetres(size.substr(x + 1), &l) || w < v.lo || w > v.hi || l < v.lo2 ||
            l > v.hi2)
            return OPT_NOT_TAKEN;
        s = {(WORD)w, (WORD)l, (WORD)ZV_PAPER_USER};
    } else {
        for (const PAPERNAME &p : kPapers)
            if ((Same(value, p.pszName) || Same(value, p.pszPwg)) && InList(v, p.pszName))
                s.wNumber = p.wNumber;
        if (s.wNumber == 0 && InList(v, value) && value.rfind("paper-", 0) == 0)
            s.wNumber = (WORD)atoi(value.c_str() + 6);
        if (s.wNumber == 0)
            return OPT_NOT_TAKEN;
    }
    return ctx.di.Set(DDID_PAPERSIZE, &s);
}

// A list of numbers answered by the data interface, set by value.
template <LONG lId>
void NumberListValues(DataInterface &di, Values *pv)
{
    std::vector<WORD> aw;
    if ((pv->lRange = RangeList(di, lId, &aw)) != DD_OK)
        return;
    // The paper kinds are listed for every model but read and set only where
    // the model offers them.
    WORD wNow = 0;
    if (di.Get(lId, &wNow) == DD_UNSUPPORTED) {
        pv->lRange = DD_UNSUPPORTED;
        return;
    }
    for (WORD w : aw)
        if (!InList(*pv, std::to_string(w)))
            pv->list.push_back(std::to_string(w));
}
template <LONG lId>
LONG NumberListSet(Context &ctx, const Values &v, const std::string &value)
{
    long l = 0;
    if (!InList(v, value) || !ParseNumber(value, 0, 0xFFFF, &l))
        return OPT_NOT_TAKEN;
    return ctx.di.SetValue(lId, (ULONG_PTR)l);
}

void CopiesValues(DataInterface &di, Values *pv)
{
    WORD w = 0;
    if ((pv->lRange = di.Range(DDID_COPIES, &w)) != DD_OK)
        return;
    pv->lo = 1, pv->hi = w;
    pv->words = "1.." + std::to_string(w);
}
LONG CopiesSet(Context &ctx, const Values &v, const std::string &value)
{
    long l = 0;
    if (!ParseNumber(value, v.lo, v.hi, &l))
        return OPT_NOT_TAKEN;
    return ctx.di.SetValue(DDID_COPIES, (ULONG_PTR)l);
}

// Orientation has no range answer: both are always there.
void OrientationValues(DataInterface &, Values *pv)
{
    pv->list = {"portrait", "landscape"};
}
LONG OrientationSet(Context &ctx, const Values &, const std::string &value)
{
    int i = Same(value, "portrait") || value == "3"    ? 1
            : Same(value, "landscape") || value == "4" ? 2
                                                       : 0;
    return i ? ctx.di.SetValue(DDID_ORIENTATION, (ULONG_PTR)i) : OPT_NOT_TAKEN;
}

// A switch of the device mode answered by its range: 1 when the model offers
// it (or, for the TrueType substitution, has a table of its own).
template <LONG lId>
void SwitchValues(DataInterface &di, Values *pv)
{
    WORD w = 0;
    if ((pv->lRange = di.Range(lId, &w)) != DD_OK)
        return;
    pv->list = {"false"};
    if (w == 1)
        pv->list.push_back("true");
}
template <LONG lId>
LONG SwitchSet(Context &ctx, const Values &v, const std::string &value)
{
    int i = ParseSwitch(value);
    if (i < 0 || (i == 1 && v.list.size() < 2))
        return OPT_NOT_TAKEN;
    return ctx.di.SetValue(lId, (ULONG_PTR)i);
}

// Collation of copies and the order of output are device-mode fields with no
// data id: set in the block's device mode, as an application edits it.
void CollateValues(DataInterface &, Values *pv)
{
    pv->list = {"false", "true"};
}
LONG CollateSet(Context &ctx, const Values &, const std::string &value)
{
    int i = ParseSwitch(value);
    if (i < 0)
        return OPT_NOT_TAKEN;
    DRIVERDEVMODE dm = ctx.di.Devmode();
    dm.dm.dmCollate = (SHORT)i;
    dm.dm.dmFields |= DM_COLLATE;
    ctx.di.PutDevmode(dm);
    return DD_OK;
}

void OutputOrderValues(DataInterface &, Values *pv)
{
    pv->list = {"normal", "reverse"};
}
LONG OutputOrderSet(Context &ctx, const Values &, const std::string &value)
{
    if (!Same(value, "normal") && !Same(value, "reverse"))
        return OPT_NOT_TAKEN;
    DRIVERDEVMODE dm = ctx.di.Devmode();
    if (Same(value, "reverse"))
        dm.ex.wLayout |= LAYOUT_REVERSE;
    else
        dm.ex.wLayout &= (WORD)~LAYOUT_REVERSE;
    ctx.di.PutDevmode(dm);
    return DD_OK;
}

void ResolutionValues(DataInterface &di, Values *pv)
{
    std::vector<WORD> aw;
    if ((pv->lRange = RangeList(di, DDID_RESOLUTION, &aw)) != DD_OK)
        return;
    for (WORD w : aw)
        if (!InList(*pv, std::to_string(w) + "dpi"))
            pv->list.push_back(std::to_string(w) + "dpi");
}
LONG ResolutionSet(Context &ctx, const Values &v, const std::string &value)
{
    // 600, 600dpi and 600x600dpi name the same value.
    std::string s = value;
    if (s.size() > 3 && Same(s.substr(s.size() - 3), "dpi"))
        s.resize(s.size() - 3);
    size_t x = s.find('x');
    if (x != std::string::npos && s.substr(0, x) == s.substr(x + 1))
        s.resize(x);
    long l = 0;
    if (!ParseNumber(s, 1, 0xFFFF, &l) || !InList(v, s + "dpi"))
        return OPT_NOT_TAKEN;
    return ctx.di.SetValue(DDID_RESOLUTION, (ULONG_PTR)l);
}

// ---- Pages per sheet: number-up, its layout and border, and booklet -------------

void PagesRange(DataInterface &di, Values *pv, std::vector<SHORT> *pArrangements)
{
    std::vector<WORD> aw;
    pv->lRange = RangeList(di, DDID_PAGESPERSHEET, &aw);
    for (WORD w : aw)
        pArrangements->push_back((SHORT)w);
}
bool Has(const std::vector<SHORT> &a, SHORT s)
{
    return std::find(a.begin(), a.end(), s) != a.end();
}
void NumberUpValues(DataInterface &di, Values *pv)
{
    std::vector<SHORT> a;
    PagesRange(di, pv, &a);
    pv->list = {"1"};
    if (Has(a, 1))
        pv->list.insert(pv->list.end(), {"2", "4"});
}
void LayoutValues(DataInterface &di, Values *pv)
{
    std::vector<SHORT> a;
    PagesRange(di, pv, &a);
    for (SHORT s : a)
        if (s > 0)
            pv->list.push_back(std::to_string(s));
}
void BorderValues(DataInterface &di, Values *pv)
{
    std::vector<SHORT> a;
    PagesRange(di, pv, &a);
    pv->list = {"none", "single"};
}
void BookletValues(DataInterface &di, Values *pv)
{
    std::vector<SHORT> a;
    PagesRange(di, pv, &a);
    pv->list = {"off"};
    if (Has(a, -1) && Has(a, -2))
        pv->list.insert(pv->list.end(), {"left", "right"});
}

// The four options of pages per sheet are one setting: set once, from all of
// them, over what the device mode holds.
LONG PagesSet(Context &ctx, const Values &, const std::string &)
{
    if (ctx.bPagesDone)
        return DD_OK;
    ctx.bPagesDone = true;
    DDPAGES cur = {0, 0, 0};
    if (ctx.di.Get(DDID_PAGESPERSHEET, &cur) != DD_OK)
        cur = {0, 0, 0};
    auto given = [&](const char *psz) -> const std::string * {
        auto it = ctx.given.find(psz);
        return it == ctx.given.end() ? nullptr : &it->second;
    };
    const std::string *pUp = given("number-up"), *pLayout = given("number-up-layout"),
                      *pBorder = given("page-border"), *pBooklet = given("booklet");
    DDPAGES s = {0, 1, cur.wBorder};
    if (pBorder)
        s.wBorder = Same(*pBorder, "single") ? 1 : 0;
    // "on" is the usual booklet, bound on the left.
    bool bBooklet = pBooklet ? !Same(*pBooklet, "off") : cur.sArrangement < 0;
    if (bBooklet) {
        if ((pUp && *pUp != "1" && *pUp != "2") || pLayout) {
            ctx.conflict = "a booklet has two pages a side in its own layout";
            return OPT_CONFLICT;
        }
        bool bRight = pBooklet ? Same(*pBooklet, "right") : cur.sArrangement == -2;
        s.wPages = 2;
        s.sArrangement = bRight ? -2 : -1;
        return ctx.di.Set(DDID_PAGESPERSHEET, &s);
    }
    long lUp = cur.sArrangement < 0 || cur.wPages == 0 ? 1 : cur.wPages;
    if (pUp)
        lUp = atol(pUp->c_str());
    long lLayout = cur.sArrangement > 0 ? cur.sArrangement : 1;
    if (pLayout)
        lLayout = atol(pLayout->c_str());
    if (lUp == 2 && lLayout == 4) {
        if (pLayout) {
            ctx.conflict = "number-up=2 takes the layouts 1, 2 and 3";
            return OPT_CONFLICT;
        }
        lLayout = 1;
    }
    s.wPages = (WORD)(lUp == 1 ? 0 : lUp);
    s.sArrangement = (SHORT)lLayout;
    return ctx.di.Set(DDID_PAGESPERSHEET, &s);
}

// ---- Sides ---------------------------------------------------------------------

void SidesValues(DataInterface &di, Values *pv)
{
    WORD aw[4] = {0, 0, 0, 0};
    LONG r = di.Range(DDID_DUPLEX, aw);
    // A model that cannot print on both sides prints one side.
    pv->lRange = r == DD_UNSUPPORTED ? DD_OK : r;
    pv->list = {"one-sided"};
    if (r == DD_OK && aw[0] == 1)
        pv->list.insert(pv->list.end(), {"two-sided-long-edge", "two-sided-short-edge"});
}
LONG SidesSet(Context &ctx, const Values &v, const std::string &value)
{
    if (!InList(v, value))
        return OPT_NOT_TAKEN;
    bool bBooklet = ctx.given.count("booklet") ? !Same(ctx.given.at("booklet"), "off")
                                               : ctx.di.Devmode().ex.sMergeKind == 2 &&
                                                     (ctx.di.Devmode().ex.wLayout & LAYOUT_MERGE);
    if (Same(value, "one-sided")) {
        if (bBooklet) {
            ctx.conflict = "a booklet prints on both sides";
            return OPT_CONFLICT;
        }
        if (v.list.size() == 1)
            return DD_OK;
        DDDUPLEX d = {0, 0, 0, 0};
        return ctx.di.Set(DDID_DUPLEX, &d);
    }
    // The binding edge: 0 the left, 1 the top of the page. The long edge of a
    // portrait page is its side, of a landscape page its top.
    bool bLandscape = ctx.di.Devmode().dm.dmOrientation == DMORIENT_LANDSCAPE;
    bool bLong = Same(value, "two-sided-long-edge");
    DDDUPLEX d = {1, (WORD)(bLong == bLandscape ? 1 : 0), 0, 0};
    return ctx.di.Set(DDID_DUPLEX, &d);
}

// ---- Output bin, stapling, watermark, overlay ------------------------------------

void OutputBinValues(DataInterface &di, Values *pv)
{
    DDTRAYRANGE r = {0, 0, NULL};
    if ((pv->lRange = di.Range(DDID_OUTPUTTRAY, &r)) != DD_OK)
        return;
    // Trays the interface has no number for leave their slots as they were.
    std::vector<WORD> aw(r.cTrays, 0);
    r.pwTrays = aw.empty() ? NULL : aw.data();
    if ((pv->lRange = di.Range(DDID_OUTPUTTRAY, &r)) != DD_OK)
        return;
    for (WORD w : aw)
        if (w != 0 && !InList(*pv, std::to_string(w)))
            pv->list.push_back(std::to_string(w));
}
LONG OutputBinSet(Context &ctx, const Values &v, const std::string &value)
{
    long l = 0;
    if (!InList(v, value) || !ParseNumber(value, 1, 6, &l))
        return OPT_NOT_TAKEN;
    // The mailbox selection of tray 3 stays the user's.
    DDTRAY t;
    memset(&t, 0, sizeof t);
    if (ctx.di.Get(DDID_OUTPUTTRAY, &t) != DD_OK)
        t.dwMailbox = 0;
    t.wTray = (WORD)l;
    return ctx.di.Set(DDID_OUTPUTTRAY, &t);
}

void StapleValues(DataInterface &di, Values *pv)
{
    WORD w = 0;
    if ((pv->lRange = di.Range(DDID_STAPLE, &w)) != DD_OK)
        return;
    pv->list = {"none", "1", "2", "3", "4", "5"};
}
LONG StapleSet(Context &ctx, const Values &v, const std::string &value)
{
    if (!InList(v, value))
        return OPT_NOT_TAKEN;
    DDSTAPLE s = {0, 1};
    if (!Same(value, "none"))
        s = {1, (WORD)atoi(value.c_str())};
    return ctx.di.Set(DDID_STAPLE, &s);
}

void WatermarkValues(DataInterface &di, Values *pv)
{
    WORD w = 0;
    if ((pv->lRange = di.Range(DDID_WATERMARK, &w)) != DD_OK)
        return;
    pv->list = {"none"};
    if (w == 1)
        pv->words = "NAME (a watermark of the printer)";
}
LONG WatermarkSet(Context &ctx, const Values &v, const std::string &value)
{
    DDWATERMARK w;
    memset(&w, 0, sizeof w);
    if (Same(value, "none"))
        return ctx.di.Set(DDID_WATERMARK, &w);
    if (v.words.empty() || value.empty() || value.size() >= sizeof w.szName)
        return OPT_NOT_TAKEN;
    // The named watermark in the middle of the page, at half size and density.
    w.wOn = 1;
    w.wPositionMask = 1;
    w.wSize = 50;
    w.wOne = 1;
    w.wDensity = 50;
    memcpy(w.szName, value.c_str(), value.size());
    return ctx.di.Set(DDID_WATERMARK, &w);
}

// The overlay form's range is a mask of the modes offered: 1 a form by
// name, 2 a form stored in the printer by number, 4 a form by name kept.
void OverlayValues(DataInterface &di, Values *pv)
{
    WORD w = 0;
    if ((pv->lRange = di.Range(DDID_OVERLAY, &w)) != DD_OK)
        return;
    if (w == 0)
        return;
    pv->list = {"none"};
    if (w & 0x02)
        pv->words = "1..512 (a form stored in the printer)";
    if (w & 0x01)
        pv->words += std::string(pv->words.empty() ? "" : ", ") + "NAME (an overlay form)";
}
LONG OverlaySet(Context &ctx, const Values &v, const std::string &value)
{
    DDFORM form = {};
    if (Same(value, "none")) {
        form.wMode = 0;
    } else if (long l = 0;
               ParseNumber(value, 1, 512, &l) && v.words.find("1..512") != std::string::npos) {
        form.wMode = 2;
        form.sNumber = (SHORT)l;
    } else if (v.words.find("NAME") != std::string::npos && !value.empty() &&
               value.size() < sizeof form.szName) {
        form.wMode = 1;
        memcpy(form.szName, value.c_str(), value.size());
    } else {
        return OPT_NOT_TAKEN;
    }
    return ctx.di.Set(DDID_OVERLAY, &form);
}

// ---- The rest, by the device mode's names ----------------------------------------

void PrintModeValues(DataInterface &di, Values *pv)
{
    WORD aw[2] = {0, 0};
    DDPRINTMODERANGE r = {0, 0, 0, aw};
    if ((pv->lRange = di.Range(DDID_PRINTMODE, &r)) != DD_OK)
        return;
    for (WORD i = 0; i < r.cValues && i < 2; i++)
        pv->list.push_back(std::to_string(aw[i]));
}
LONG PrintModeSet(Context &ctx, const Values &v, const std::string &value)
{
    long l = 0;
    if (!InList(v, value) || !ParseNumber(value, 0, 0xFFFF, &l))
        return OPT_NOT_TAKEN;
    DDPRINTMODE m = {3, (WORD)l};
    return ctx.di.Set(DDID_PRINTMODE, &m);
}

void PositionValues(DataInterface &di, Values *pv)
{
    DDPOSRANGE r = {0, 0, 0, 0, 0};
    if ((pv->lRange = di.Range(DDID_POSITION, &r)) != DD_OK)
        return;
    pv->lo = (SHORT)r.wMinX, pv->hi = (SHORT)r.wMaxX;
    pv->lo2 = (SHORT)r.wMinY, pv->hi2 = (SHORT)r.wMaxY;
    pv->words = "X,Y (X " + std::to_string(pv->lo) + ".." + std::to_string(pv->hi) + ", Y " +
                std::to_string(pv->lo2) + ".." + std::to_string(pv->hi2) + ")";
}
LONG PositionSet(Context &ctx, const Values &v, const std::string &value)
{
    size_t comma = value.find(',');
    long x = 0, y = 0;
    if (comma == std::string::npos || !ParseNumber(value.substr(0, comma), v.lo, v.hi, &x) ||
        !ParseNumber(value.substr(comma + 1), v.lo2, v.hi2, &y))
        return OPT_NOT_TAKEN;
    DDPOS p = {(SHORT)x, (SHORT)y};
    return ctx.di.Set(DDID_POSITION, &p);
}

void ZoomValues(DataInterface &di, Values *pv)
{
    DDZOOM z;
    memset(&z, 0, sizeof z);
    if ((pv->lRange = di.Range(DDID_ZOOM, &z)) != DD_OK)
        return;
    pv->lo = z.wMin, pv->hi = z.wMax;
    pv->words = std::to_string(z.wMin) + ".." + std::to_string(z.wMax) + " (per cent)";
}
LONG ZoomSet(Context &ctx, const Values &v, const std::string &value)
{
    long l = 0;
    if (!ParseNumber(value, v.lo, v.hi, &l))
        return OPT_NOT_TAKEN;
    // By the ratio onto the paper being printed; 100 is no zoom.
    DDZOOM z;
    memset(&z, 0, sizeof z);
    if (ctx.di.Get(DDID_ZOOM, &z) != DD_OK)
        return DD_FAILURE;
    z.wMode = l == 100 ? 0 : 1;
    z.wRatio = (WORD)l;
    return ctx.di.Set(DDID_ZOOM, &z);
}

// The overlay forms' memory level has no range answer: the four levels are
// tried, and the model's list of levels decides.
void FormMemoryValues(DataInterface &, Values *pv)
{
    pv->list = {"128", "256", "512", "1024"};
}
LONG FormMemorySet(Context &ctx, const Values &v, const std::string &value)
{
    long l = 0;
    if (!InList(v, value) || !ParseNumber(value, 128, 1024, &l))
        return OPT_NOT_TAKEN;
    BYTE ab[DD_FORMMEM_FIELD + sizeof(WORD)] = {0};
    WORD w = (WORD)l;
    memcpy(ab + DD_FORMMEM_FIELD, &w, sizeof w);
    return ctx.di.Set(DDID_FORMMEMORY, ab);
}

// The table, in the order the options are set: what a later setting
// depends on comes first (the paper and orientation before pages per sheet,
// pages per sheet before the sides, which a booklet binds itself).
const OPTION kOptions[] = {
    {"media", "paper", "paper size", DDID_PAPERSIZE, false, MediaValues, MediaSet},
    {"orientation", "orientation-requested", "page orientation", DDID_ORIENTATION, false,
     OrientationValues, OrientationSet},
    {"media-source", NULL, "paper source (bin number)", DDID_SOURCE, true,
     NumberListValues<DDID_SOURCE>, NumberListSet<DDID_SOURCE>},
    {"media-type", NULL, "paper type (media number)", DDID_MEDIA, true,
     NumberListValues<DDID_MEDIA>, NumberListSet<DDID_MEDIA>},
    {"paper-kind", NULL, "paper kind (kind number)", DDID_PAPERKIND, true,
     NumberListValues<DDID_PAPERKIND>, NumberListSet<DDID_PAPERKIND>},
    {"copies", NULL, "copies of the document", DDID_COPIES, false, CopiesValues, CopiesSet},
    {"collate", NULL, "copies one after the other, each whole", 0, false, CollateValues,
     CollateSet},
    {"printer-collate", NULL, "copies collated by the printer", DDID_COLLATE, false,
     SwitchValues<DDID_COLLATE>, SwitchSet<DDID_COLLATE>},
    {"outputorder", NULL, "order of the sheets", 0, true, OutputOrderValues, OutputOrderSet},
    {"printer-resolution", "resolution", "resolution", DDID_RESOLUTION, false, ResolutionValues,
     ResolutionSet},
    {"zoom", NULL, "zoom by ratio", DDID_ZOOM, false, ZoomValues, ZoomSet},
    {"number-up", NULL, "pages per side of a sheet", DDID_PAGESPERSHEET, true, NumberUpValues,
     PagesSet},
    {"number-up-layout", NULL, "arrangement of the pages on a side", DDID_PAGESPERSHEET, true,
     LayoutValues, PagesSet},
    {"page-border", NULL, "border round each page of a side", DDID_PAGESPERSHEET, true,
     BorderValues, PagesSet},
    {"booklet", NULL, "booklet, bound on the left (on) or the right", DDID_PAGESPERSHEET, true,
     BookletValues, PagesSet},
    {"sides", NULL, "printing on one or both sides", DDID_DUPLEX, true, SidesValues, SidesSet},
    {"output-bin", NULL, "output tray (tray number)", DDID_OUTPUTTRAY, true, OutputBinValues,
     OutputBinSet},
    {"staple", NULL, "staple position", DDID_STAPLE, true, StapleValues, StapleSet},
    {"watermark", NULL, "watermark", DDID_WATERMARK, false, WatermarkValues, WatermarkSet},
    {"overlay", NULL, "overlay form", DDID_OVERLAY, false, OverlayValues, OverlaySet},
    {"upside-down", NULL, "pages turned upside down", DDID_UPSIDEDOWN, false,
     SwitchValues<DDID_UPSIDEDOWN>, SwitchSet<DDID_UPSIDEDOWN>},
    {"truetype-substitution", NULL, "TrueType fonts printed in the printer's fonts", DDID_TTSUBST,
     false, SwitchValues<DDID_TTSUBST>, SwitchSet<DDID_TTSUBST>},
    {"shift", NULL, "each copy shifted in the tray", DDID_SHIFT, false, SwitchValues<DDID_SHIFT>,
     SwitchSet<DDID_SHIFT>},
    {"print-mode", NULL, "print mode (mode number)", DDID_PRINTMODE, true, PrintModeValues,
     PrintModeSet},
    {"form-memory", NULL, "printer memory for overlay forms (KB)", DDID_FORMMEMORY, true,
     FormMemoryValues, FormMemorySet},
    {"print-position", NULL, "offset of the printed image", DDID_POSITION, false, PositionValues,
     PositionSet},
};

const OPTION *FindOption(const std::string &name)
{
    for (const OPTION &o : kOptions)
        if (Same(name, o.pszName) || (o.pszAlias && Same(name, o.pszAlias)))
            return &o;
    return nullptr;
}

// What the data interface reads back of an option's setting: its Get
// answer and result; nothing for a device-mode field.
std::vector<BYTE> ReadBack(DataInterface &di, const OPTION &o)
{
    if (o.lId == 0)
        return {};
    std::vector<BYTE> ab(1024, 0);
    LONG l = di.Get(o.lId, ab.data());
    ab.push_back((BYTE)l);
    return ab;
}

// The first of the options given whose setting the driver's check of the
// device mode takes back (it then reads back otherwise); nullptr when it
// keeps them all. *pbFailed when the check itself fails. The block is left
// as it was.
const OPTION *TakenBack(DataInterface &di, const Given &given, bool *pbFailed)
{
    std::vector<BYTE> block = di.Block();
    std::vector<std::vector<BYTE>> before;
    for (const OPTION &o : kOptions)
        if (given.count(o.pszName))
            before.push_back(ReadBack(di, o));
    DRIVERDEVMODE dm;
    *pbFailed = !di.Checked(&dm);
    const OPTION *pTaken = nullptr;
    if (!*pbFailed) {
        di.PutDevmode(dm);
        size_t i = 0;
        for (const OPTION &o : kOptions)
            if (given.count(o.pszName) && ReadBack(di, o) != before[i++] && pTaken == nullptr)
                pTaken = &o;
    }
    di.PutBlock(block);
    return pTaken;
}

// The values the model takes: those its data interface answers, less the
// listed ones the driver does not keep, each tried alone on the block's
// device mode. The layout and border of pages per sheet are tried on four and
// two pages a side, where they count.
void OptionValues(DataInterface &di, const OPTION &o, Values *pv)
{
    o.pfnValues(di, pv);
    if (pv->lRange != DD_OK || o.lId == 0)
        return;
    std::vector<BYTE> block = di.Block();
    std::vector<std::string> kept;
    for (const std::string &value : pv->list) {
        Given g = {{o.pszName, value}};
        if (strcmp(o.pszName, "number-up-layout") == 0)
            g["number-up"] = "4";
        if (strcmp(o.pszName, "page-border") == 0)
            g["number-up"] = "2";
        Context ctx = {di, g, false, ""};
        bool bFailed = false;
        if (o.pfnSet(ctx, *pv, value) == DD_OK && TakenBack(di, g, &bFailed) == nullptr && !bFailed)
            kept.push_back(value);
        di.PutBlock(block);
    }
    pv->list = kept;
}

std::string ResultText(LONG l)
{
    switch (l) {
    case DD_UNKNOWN: return "the printer interface DLL does not handle it";
    case DD_INVALID: return "the value does not go with the other settings";
    case DD_UNSUPPORTED: return "not supported by the model, or not permitted";
    case DD_NOMODEL: return "the model record is missing";
    case DD_NOPRINTER: return "the printer cannot be opened";
    case DD_FAILURE: return "a printer, resource, tag data or form module failure";
    default: return "result " + std::to_string(l);
    }
}

} // namespace

bool ZVParsePrintOption(const std::string &arg, std::vector<ZVPrintOption> *pOptions,
                        std::string *pError)
{
    size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) {
        *pError = "-O takes NAME=VALUE, not \"" + arg + "\"";
        return false;
    }
    std::string name = arg.substr(0, eq);
    if (FindOption(name) == nullptr) {
        *pError = "unknown option \"" + name + "\" (zvprint --list-options -m MODEL lists them)";
        return false;
    }
    pOptions->push_back({name, arg.substr(eq + 1)});
    return true;
}

bool ZVApplyPrintOptions(const std::string &printer, const std::vector<ZVPrintOption> &options,
                         DRIVERDEVMODE *pdm, std::string *pError)
{
    if (options.empty())
        return true;
    Given given;
    for (const ZVPrintOption &o : options) {
        const OPTION *pOption = FindOption(o.name);
        if (pOption == nullptr) {
            *pError = "unknown option \"" + o.name + "\"";
            return false;
        }
        given[pOption->pszName] = o.value;
    }
    DataInterface di;
    if (!di.Open(printer, *pdm, pError))
        return false;
    std::string model = "model \"" + di.Model() + "\"";

    // Every value checked against what the model takes before any is set.
    std::map<const OPTION *, Values> values;
    for (const OPTION &o : kOptions) {
        auto it = given.find(o.pszName);
        if (it == given.end())
            continue;
        Values &v = values[&o];
        OptionValues(di, o, &v);
        std::string what = std::string(o.pszName) + "=" + it->second;
        if (!v.Offered()) {
            *pError = what + ": " + model + " does not offer " + o.pszName +
                      (v.lRange != DD_OK ? " (" + ResultText(v.lRange) + ")" : "");
            return false;
        }
        bool bOn = o.pfnSet == PagesSet && Same(it->second, "on") && InList(v, "left");
        if (o.bList && !InList(v, it->second) && !bOn) {
            *pError = what + ": " + model + " takes " + o.pszName + "=" + v.Text();
            return false;
        }
    }
    Context ctx = {di, given, false, ""};
    for (const OPTION &o : kOptions) {
        auto it = given.find(o.pszName);
        if (it == given.end())
            continue;
        const Values &v = values[&o];
        LONG l = o.pfnSet(ctx, v, it->second);
        std::string what = std::string(o.pszName) + "=" + it->second;
        if (o.pfnSet == PagesSet) {
            // One setting of four options: the refusal names those given.
            what.clear();
            for (const char *psz : {"number-up", "number-up-layout", "page-border", "booklet"})
                if (given.count(psz))
                    what += (what.empty() ? "" : " ") + std::string(psz) + "=" + given[psz];
        }
        if (l == OPT_NOT_TAKEN) {
            *pError = what + ": " + model + " takes " + o.pszName + "=" + v.Text();
            return false;
        }
        if (l == OPT_CONFLICT) {
            *pError = what + ": does not go with the other options (" + ctx.conflict + ")";
            return false;
        }
        if (l != DD_OK) {
            *pError = what + ": refused on " + model + " (" + ResultText(l) + "); " + o.pszName +
                      " takes " + v.Text();
            return false;
        }
    }
    // The driver keeps them all once it has checked the device mode.
    bool bFailed = false;
    const OPTION *pTaken = TakenBack(di, given, &bFailed);
    if (bFailed) {
        *pError = "the printer interface DLL refused the device mode of the options";
        return false;
    }
    if (pTaken != nullptr) {
        *pError = std::string(pTaken->pszName) + "=" + given[pTaken->pszName] + ": " + model +
                  " does not keep it with the other options given (its check of the device "
                  "mode takes it back)";
        return false;
    }
    *pdm = di.Devmode();
    return true;
}

bool ZVListPrintOptions(const std::string &printer, const DRIVERDEVMODE &dm, std::string *pText,
                        std::string *pError)
{
    DataInterface di;
    if (!di.Open(printer, dm, pError))
        return false;
    std::string text = "Options of model \"" + di.Model() + "\" (-O NAME=VALUE):\n";
    for (const OPTION &o : kOptions) {
        Values v;
        OptionValues(di, o, &v);
        std::string name = o.pszName;
        if (o.pszAlias)
            name += " (or " + std::string(o.pszAlias) + ")";
        char szHead[64];
        snprintf(szHead, sizeof szHead, "  %-38s  ", name.c_str());
        text += szHead;
        text += v.Offered() ? v.Text() : "not offered by this model";
        text += "\n    " + std::string(o.pszWhat) + "\n";
    }
    *pText = text;
    return true;
}
