// The property-sheet command: opens a printer's document or device property
// sheet as an application would (through the interface DLL's
// DrvDocumentProperties or PrinterProperties and the common property sheet
// library), runs a script of user actions on it, writes each page it shows
// as a PNG, and lists the device mode or the device property record that
// results, field by field under the names the records' readers use.
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "devmode.h"
#include "devprop.h"
#include "printui.h"
#include "install.h"
#include "tool_printer.h"
#include "win/loader.h"
#include "win/spooler.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"
#include "zvplat/ui.h"
#include "zvplat/ui_script.h"

namespace fs = std::filesystem;
namespace ui = zvplat::ui;

namespace {

// Filled once by ParseArgs and only read after that, by OpenOrInstall and Run. An empty string
// means the option was not given, which is how the later code decides whether to install, run a
// script or write pictures.
struct Options
{
    std::string root;
    std::string printer;
    std::string kind; // document or device
    // A path, or "-" for standard input. Left empty, the sheet is opened with no user actions
    // queued.
    std::string script;
    std::string pngFolder;
    std::string model; // installs the printer with this model when it is missing
    // A default fixed at build time that -d replaces. It matters only when OpenOrInstall has to
    // install the printer; an existing printer keeps the driver it has.
    std::string driverFolder = ZV_DRIVER_DIR;
    bool dump = false;
};

void Usage()
{
    std::fprintf(stderr,
                 "usage: zvsheet -r ROOT -p PRINTER [-m MODEL] [-d DRIVER-FOLDER] document|device\n"
                 "               [-s SCRIPT] [--png DIR] [--dump]\n"
                 "  -m MODEL   install PRINTER with this model when the root has no such printer\n"
                 "  -s SCRIPT  user actions, one a line ('-' reads them from standard input)\n"
                 "  --png DIR  write each page the sheet shows as DIR/NN-<caption>.png\n"
                 "  --dump     list the resulting device mode or device property record\n");
}

// Returns FALSE for an unknown word, an option without its value, or a missing root, printer or
// kind; main then prints the usage. An option given twice keeps its last value, but a second
// document or device word is refused.
bool ParseArgs(int argc, char **argv, Options *o)
{
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // Options that take a value share one path: the chain picks the string to fill, and a null
        // pointer means the word is a flag, a sheet kind or an error.
        std::string *value = a == "-r"      ? &o->root
                             : a == "-p"    ? &o->printer
                             : a == "-s"    ? &o->script
                             : a == "-m"    ? &o->model
                             : a == "-d"    ? &o->driverFolder
                             : a == "--png" ? &o->pngFolder
                                            : nullptr;
        if (value != nullptr) {
            // The next word is taken as the value whatever it looks like, so "-s -" selects
            // standard input and "-p device" names a printer without setting the kind.
            if (i + 1 >= argc)
                return false;
            *value = argv[++i];
        } else if (a == "--dump")
            o->dump = true;
        else if ((a == "document" || a == "device") && o->kind.empty())
            o->kind = a;
        else
            return false;
    }
    return !o->root.empty() && !o->printer.empty() && !o->kind.empty();
}

// ---- Field listings ---------------------------------------------------------

struct Field
{
    const char *name;
    // Counted from the start of the structure named in ZV_FIELD, not from the start of an
    // enclosing record; List adds the base that makes up the difference.
    size_t offset;
    // Size of the whole member, so size / elem is its element count, which is 1 for a plain
    // number.
    size_t size;
    size_t elem; // size of one element
    // Selects both sign extension in Value and the plain decimal format in List.
    bool isSigned;
    bool text; // a WCHAR or CHAR string
};

// Covers element types only. MakeField also asks for an array, so a single WCHAR member would be
// listed as a number rather than a string.
template <typename T>
constexpr bool kText = std::is_same_v<T, WCHAR> || std::is_same_v<T, CHAR>;

// A field of record S: its offset, its size and the kind of its elements.
template <typename S, typename M>
Field MakeField(const char *name, size_t offset, M S::*)
{
    using E = std::remove_all_extents_t<M>;
    // The unnamed member pointer serves only to deduce M. For a WCHAR[32] member, M gives size 64,
    // E gives elem 2, and text is true, so List sees 32 characters. Arrays of several dimensions
    // are flattened to their innermost element type.
    return {
        name, offset, sizeof(M), sizeof(E), std::is_signed_v<E>, kText<E> && std::is_array_v<M>};
}
// The member's own spelling becomes the printed label, so renaming a member changes the listing.
// The offset is passed separately because a member pointer gives the type but no portable byte
// offset.
#define ZV_FIELD(S, m) MakeField(#m, offsetof(S, m), &S::m)

const std::vector<Field> &DevmodeFields()
{
    // Built on the first call and shared afterwards. The order of the entries is the order of the
    // printed lines.
    static const std::vector<Field> f = {
        ZV_FIELD(DEVMODEW, dmDeviceName),    ZV_FIELD(DEVMODEW, dmSpecVersion),
        ZV_FIELD(DEVMODEW, dmDriverVersion), ZV_FIELD(DEVMODEW, dmSize),
        ZV_FIELD(DEVMODEW, dmDriverExtra),   ZV_FIELD(DEVMODEW, dmFields),
        ZV_FIELD(DEVMODEW, dmOrientation),   ZV_FIELD(DEVMODEW, dmPaperSize),
        ZV_FIELD(DEVMODEW, dmPaperLength),   ZV_FIELD(DEVMODEW, dmPaperWidth),
        ZV_FIELD(DEVMODEW, dmScale),         ZV_FIELD(DEVMODEW, dmCopies),
        ZV_FIELD(DEVMODEW, dmDefaultSource), ZV_FIELD(DEVMODEW, dmPrintQuality),
        ZV_FIELD(DEVMODEW, dmColor),         ZV_FIELD(DEVMODEW, dmDuplex),
        ZV_FIELD(DEVMODEW, dmYResolution),   ZV_FIELD(DEVMODEW, dmTTOption),
        ZV_FIELD(DEVMODEW, dmCollate),       ZV_FIELD(DEVMODEW, dmFormName),
        ZV_FIELD(DEVMODEW, dmLogPixels),     ZV_FIELD(DEVMODEW, dmICMMethod),
        ZV_FIELD(DEVMODEW, dmICMIntent),     ZV_FIELD(DEVMODEW, dmMediaType),
        ZV_FIELD(DEVMODEW, dmDitherType),
    };
    return f;
}

// The private part, at its offsets in the whole record.
const std::vector<Field> &ExtraFields()
{
    // These offsets start at DRIVEREXTRA itself. Run passes offsetof(DRIVERDEVMODE, ex) as the
    // base to reach the private part; with a base of 0 the same table would read the public part.
    static const std::vector<Field> f = {
        ZV_FIELD(DRIVEREXTRA, wPrivSize),      ZV_FIELD(DRIVEREXTRA, sGraphicsSwitch),
        ZV_FIELD(DRIVEREXTRA, sResClass),      ZV_FIELD(DRIVEREXTRA, sImageMode),
        ZV_FIELD(DRIVEREXTRA, sColorPath),     ZV_FIELD(DRIVEREXTRA, sResX),
        ZV_FIELD(DRIVEREXTRA, sResY),          ZV_FIELD(DRIVEREXTRA, sPaperType),
        ZV_FIELD(DRIVEREXTRA, wLayout),        ZV_FIELD(DRIVEREXTRA, sOutputTray),
        ZV_FIELD(DRIVEREXTRA, sUserUnit),      ZV_FIELD(DRIVEREXTRA, wUserWidth),
        ZV_FIELD(DRIVEREXTRA, wUserLength),    ZV_FIELD(DRIVEREXTRA, sUserUnit2),
        ZV_FIELD(DRIVEREXTRA, wUserWidth2),    ZV_FIELD(DRIVEREXTRA, wUserLength2),
        ZV_FIELD(DRIVEREXTRA, wZoomX),         ZV_FIELD(DRIVEREXTRA, wZoomY),
        ZV_FIELD(DRIVEREXTRA, sOutputPaper),   ZV_FIELD(DRIVEREXTRA, sMergeKind),
        ZV_FIELD(DRIVEREXTRA, wMergeArrange),  ZV_FIELD(DRIVEREXTRA, wMergeOrder),
        ZV_FIELD(DRIVEREXTRA, sBindEdge),      ZV_FIELD(DRIVEREXTRA, sBindMargin1),
        ZV_FIELD(DRIVEREXTRA, sBindMargin2),   ZV_FIELD(DRIVEREXTRA, sOffsetX),
        ZV_FIELD(DRIVEREXTRA, sOffsetY),       ZV_FIELD(DRIVEREXTRA, wFontFlags),
        ZV_FIELD(DRIVEREXTRA, wPaperFlags),    ZV_FIELD(DRIVEREXTRA, sOverlayMode),
        ZV_FIELD(DRIVEREXTRA, lOverlayNumber), ZV_FIELD(DRIVEREXTRA, sOverlaySub),
        ZV_FIELD(DRIVEREXTRA, sOverlayMemory), ZV_FIELD(DRIVEREXTRA, sColorPrintPath),
        ZV_FIELD(DRIVEREXTRA, sResCopyX),      ZV_FIELD(DRIVEREXTRA, sResCopyY),
        ZV_FIELD(DRIVEREXTRA, sColorCopy),     ZV_FIELD(DRIVEREXTRA, wHalftone),
        ZV_FIELD(DRIVEREXTRA, wDensity),       ZV_FIELD(DRIVEREXTRA, sColorPreset),
        ZV_FIELD(DRIVEREXTRA, sMatching),      ZV_FIELD(DRIVEREXTRA, wGraphicsFlags),
        ZV_FIELD(DRIVEREXTRA, sPrintMode),     ZV_FIELD(DRIVEREXTRA, sMatchTable),
        ZV_FIELD(DRIVEREXTRA, lMatchIntent),   ZV_FIELD(DRIVEREXTRA, lMatchLevel),
        ZV_FIELD(DRIVEREXTRA, dwReserveMode),  ZV_FIELD(DRIVEREXTRA, szReserveUser),
        ZV_FIELD(DRIVEREXTRA, szReserveJob),   ZV_FIELD(DRIVEREXTRA, dwJobFlags),
        ZV_FIELD(DRIVEREXTRA, sPaperKind),     ZV_FIELD(DRIVEREXTRA, sStaplePos),
        ZV_FIELD(DRIVEREXTRA, dwMailbox),      ZV_FIELD(DRIVEREXTRA, sPrintDensity),
        ZV_FIELD(DRIVEREXTRA, sBookletSheets), ZV_FIELD(DRIVEREXTRA, dwHeaderItems),
        ZV_FIELD(DRIVEREXTRA, dwHeaderFlags),
    };
    return f;
}

const std::vector<Field> &DevPropFields()
{
    // The aTray rows are not in this table, because each is a structure with both numbers and a
    // string, and a Field describes elements of one type. ListTrays prints them.
    static const std::vector<Field> f = {
        ZV_FIELD(DEVICEPROPERTY, dwCodePage),        ZV_FIELD(DEVICEPROPERTY, bCharSet),
        ZV_FIELD(DEVICEPROPERTY, wFontCount),        ZV_FIELD(DEVICEPROPERTY, awFontIds),
        ZV_FIELD(DEVICEPROPERTY, wSlot2Count),       ZV_FIELD(DEVICEPROPERTY, awSlot2Ids),
        ZV_FIELD(DEVICEPROPERTY, wSlotCount),        ZV_FIELD(DEVICEPROPERTY, lMemory),
        ZV_FIELD(DEVICEPROPERTY, wOptCount),         ZV_FIELD(DEVICEPROPERTY, awOptIds),
        ZV_FIELD(DEVICEPROPERTY, wOptSrcCount),      ZV_FIELD(DEVICEPROPERTY, awOptSrc),
        ZV_FIELD(DEVICEPROPERTY, wTrayCount),        ZV_FIELD(DEVICEPROPERTY, awTrays),
        ZV_FIELD(DEVICEPROPERTY, wUnitCount),        ZV_FIELD(DEVICEPROPERTY, awUnits),
        ZV_FIELD(DEVICEPROPERTY, wTrayRows),         ZV_FIELD(DEVICEPROPERTY, wValidRows),
        ZV_FIELD(DEVICEPROPERTY, dwUnitFlags),       ZV_FIELD(DEVICEPROPERTY, wMultibin),
        ZV_FIELD(DEVICEPROPERTY, dwMailboxFlags),    ZV_FIELD(DEVICEPROPERTY, dwHeaderItems),
        ZV_FIELD(DEVICEPROPERTY, dwPrinterSettings),
    };
    return f;
}

// One value of a little-endian record.
long long Value(const BYTE *p, size_t size, bool isSigned)
{
    // Assembling the number byte by byte needs no alignment and gives the same result on any host
    // byte order.
    unsigned long long v = 0;
    for (size_t i = 0; i < size; i++)
        v |= (unsigned long long)p[i] << (8 * i);
    // Extends the sign bit through the upper bytes. The bytes FE FF with size 2 give 0xFFFE; bit
    // 15 is set, so the bits from 16 up are filled and the result is -2. An 8-byte value has
    // nothing to extend, and shifting by 64 would be undefined.
    if (isSigned && size < 8 && (v >> (8 * size - 1)) & 1)
        v |= ~0ULL << (8 * size);
    return (long long)v;
}

// Prints one line per field from the raw bytes at p, where base is the position of the described
// structure inside the record. The caller must supply bytes for every field in the table, since no
// length is passed to check against.
void List(const std::vector<Field> &fields, const BYTE *p, size_t base, const char *prefix)
{
    for (const Field &f : fields) {
        const BYTE *q = p + base + f.offset;
        std::string value;
        if (f.text) {
            std::u16string s;
            // The array size bounds the loop, so a string that fills its array without a
            // terminator is still read only to its end.
            for (size_t i = 0; i < f.size / f.elem; i++) {
                char16_t c = (char16_t)Value(q + i * f.elem, f.elem, false);
                if (c == 0)
                    break;
                s += c;
            }
            value = "\"" + zvplat::Utf16ToUtf8(s) + "\"";
        } else {
            // Every element of an array is printed, separated by spaces, including those beyond
            // any count kept in a neighbouring field.
            for (size_t i = 0; i < f.size / f.elem; i++) {
                long long v = Value(q + i * f.elem, f.elem, f.isSigned);
                char buf[48];
                // Signed values and single bytes are shown in decimal only. Wider unsigned values,
                // which often hold flags, also get hexadecimal: a WORD of 256 becomes "256
                // (0x100)".
                if (f.isSigned || f.elem == 1)
                    std::snprintf(buf, sizeof(buf), "%lld", v);
                else
                    std::snprintf(buf, sizeof(buf), "%lld (0x%llX)", v, (unsigned long long)v);
                value += (i ? " " : "") + std::string(buf);
            }
        }
        std::printf("%s%s = %s\n", prefix, f.name, value.c_str());
    }
}

void ListTrays(const DEVICEPROPERTY &dp)
{
    // The row count comes from the stored record, so it is also capped at the array's capacity; a
    // larger wTrayRows cannot lead the loop past aTray.
    for (int i = 0; i < DP_MAX_TRAYROWS && i < dp.wTrayRows; i++) {
        std::u16string form;
        for (int c = 0; c < 32 && dp.aTray[i].szForm[c]; c++)
            form += dp.aTray[i].szForm[c];
        std::printf("aTray[%d] = wSource %u, wPaper %u, szForm \"%s\"\n", i, dp.aTray[i].wSource,
                    dp.aTray[i].wPaper, zvplat::Utf16ToUtf8(form).c_str());
    }
}

// ---- Running ------------------------------------------------------------------

bool OpenOrInstall(const Options &o, HANDLE *phPrinter)
{
    // Full access is requested because the device sheet may store printer data through this same
    // handle.
    PRINTER_DEFAULTSA defaults = {NULL, NULL, PRINTER_ALL_ACCESS};
    if (OpenPrinterA((LPSTR)o.printer.c_str(), phPrinter, &defaults))
        return true;
    if (o.model.empty()) {
        std::fprintf(stderr, "zvsheet: no printer \"%s\" in %s (give -m MODEL to install one)\n",
                     o.printer.c_str(), o.root.c_str());
        return false;
    }
    // Reached only when the first open failed and a model was given. The setup is completed with
    // the interface DLL before InstallPrinter uses it.
    zvplat::PrinterSetup setup =
        ToolPrinterSetup(o.printer, o.model, o.driverFolder, "zvgraph3.so");
    setup.uiDll = "zvprops4.so";
    if (!zvplat::InstallPrinter(setup)) {
        std::fprintf(stderr, "zvsheet: cannot install \"%s\" (error %u)\n", o.printer.c_str(),
                     (unsigned)GetLastError());
        return false;
    }
    // The failed first attempt left no usable handle, so the printer is opened again now that it
    // has been installed.
    return OpenPrinterA((LPSTR)o.printer.c_str(), phPrinter, &defaults) != FALSE;
}

// The printer's interface DLL, loaded and initialised as the spooler does.
HMODULE LoadInterface(HANDLE hPrinter)
{
    DWORD cb = 0;
    // This first call passes no buffer and is expected to fail; it only reports the needed size in
    // cb. If it fails for another reason, cb stays too small and the check below returns NULL.
    GetPrinterDriverA(hPrinter, NULL, 2, NULL, 0, &cb);
    std::vector<BYTE> buf(cb);
    if (cb < sizeof(DRIVER_INFO_2A) || !GetPrinterDriverA(hPrinter, NULL, 2, buf.data(), cb, &cb))
        return NULL;
    // The strings in the structure point into buf, so pConfigFile must be used while buf is alive.
    const DRIVER_INFO_2A *pInfo = (const DRIVER_INFO_2A *)buf.data();
    if (pInfo->pConfigFile == NULL || !*pInfo->pConfigFile)
        return NULL;
    HMODULE h = LoadLibraryA(pInfo->pConfigFile);
    if (h == NULL)
        return NULL;
    typedef BOOL (*PFN_DllInitialize)(HINSTANCE, ULONG, PVOID);
    // The export is optional; a DLL without it is returned just as loaded. When present, it is
    // called before any other export is looked up.
    if (auto pfn = (PFN_DllInitialize)GetProcAddress(h, "DllInitialize"))
        pfn(h, 1, NULL);
    return h;
}

// Makes a file name part from a page caption: ASCII letters and digits are kept in lower case and
// other characters become dashes, so "Paper/Output" gives "paper-output". Different captions may
// give the same name; the number Run puts in front keeps the files apart.
std::string SafeName(const std::u16string &caption)
{
    std::string out;
    // The loop sees UTF-8 bytes, not characters. The cast to unsigned char is needed because
    // isalnum and tolower are undefined for negative values other than EOF.
    for (char c : zvplat::Utf16ToUtf8(caption))
        out += (std::isalnum((unsigned char)c) ? (char)std::tolower((unsigned char)c) : '-');
    return out.empty() ? "page" : out;
}

// The order matters: the root is set before any spooler call, the property sheet library is put in
// place before the interface DLL is loaded, and the script is started before the sheet opens.
// Returns 0 for success, 1 for a failed run and 2 for a script that cannot be parsed.
int Run(const Options &o)
{
    // An existing folder is accepted. A failure here throws, and main turns the exception into a
    // message and status 1.
    fs::create_directories(o.root);
    zvplat::SetRootFolder(fs::absolute(o.root).string());
    HANDLE hPrinter = NULL;
    if (!OpenOrInstall(o, &hPrinter))
        return 1;
    if (!InstallCompstui()) {
        std::fprintf(stderr, "zvsheet: cannot put the property sheet library into the machine\n");
        ClosePrinter(hPrinter);
        return 1;
    }
    HMODULE hInterface = LoadInterface(hPrinter);
    if (hInterface == NULL) {
        std::fprintf(stderr, "zvsheet: the printer's interface DLL cannot be loaded\n");
        ClosePrinter(hPrinter);
        return 1;
    }

    ui::Script script;
    std::string text;
    if (!o.script.empty()) {
        std::stringstream ss;
        if (o.script == "-")
            ss << std::cin.rdbuf();
        else {
            std::ifstream in(o.script);
            if (!in) {
                std::fprintf(stderr, "zvsheet: cannot read %s\n", o.script.c_str());
                return 1;
            }
            ss << in.rdbuf();
        }
        text = ss.str();
    }
    // Counts callbacks, not files written, so a page whose picture fails still uses up its number.
    // The callback holds it by reference, so it has to live until the sheet has closed.
    int shown = 0;
    if (!o.pngFolder.empty()) {
        fs::create_directories(o.pngFolder);
        script.shotFolder = o.pngFolder;
        // Called for each page as it is shown. The third call, with caption "Paper", writes
        // 03-paper.png; a page visited twice gets two files.
        script.onPageShown = [&](HWND sheet, HWND, const std::u16string &caption) {
            char name[16];
            std::snprintf(name, sizeof(name), "%02d-", ++shown);
            std::string path = o.pngFolder + "/" + name + SafeName(caption) + ".png";
            if (ui::WritePng(sheet, path))
                std::printf("page %s: %s\n", zvplat::Utf16ToUtf8(caption).c_str(), path.c_str());
        };
    }
    std::string error;
    // Also runs without -s, when the text is empty. A parse error ends the run before any sheet is
    // opened.
    if (!script.AddText(text, &error)) {
        std::fprintf(stderr, "zvsheet: %s\n", error.c_str());
        return 2;
    }
    // The sheet call below does not return until the sheet is closed, so the actions must be in
    // place beforehand.
    script.Start();

    int rc = 0;
    std::u16string name = zvplat::Utf8ToUtf16(o.printer);
    if (o.kind == "document") {
        auto pfn = (PFN_DrvDocumentProperties)GetProcAddress(hInterface, "DrvDocumentProperties");
        // The whole record is provided, although the call takes a pointer to its public part,
        // because the driver's private data follows in the same buffer.
        DRIVERDEVMODE dm;
        std::memset(&dm, 0, sizeof(dm));
        // The prompt flag shows the sheet and the buffer flag asks for the result in dm. No input
        // device mode is passed, so the sheet starts from the printer's own settings. A missing
        // export counts as -1, the same as a failed call.
        LONG l = pfn ? pfn(NULL, hPrinter, (LPWSTR)name.c_str(), &dm.dm, NULL,
                           DM_IN_PROMPT | DM_OUT_BUFFER)
                     : -1;
        std::printf("result: %s\n", l == IDOK ? "IDOK" : l == IDCANCEL ? "IDCANCEL" : "failed");
        // Cancelling is a normal outcome and leaves the status at 0; only a negative result is an
        // error.
        if (l < 0)
            rc = 1;
        if (o.dump && l == IDOK) {
            List(DevmodeFields(), (const BYTE *)&dm, 0, "dm.");
            List(ExtraFields(), (const BYTE *)&dm, offsetof(DRIVERDEVMODE, ex), "ex.");
        }
    } else {
        auto pfn = (PFN_PrinterProperties)GetProcAddress(hInterface, "PrinterProperties");
        BOOL b = pfn ? pfn(NULL, hPrinter) : FALSE;
        std::printf("result: %s\n", b ? "TRUE" : "FALSE");
        // Lists the record stored with the printer, whatever the sheet returned, so after a
        // cancelled sheet it shows the values already stored.
        if (o.dump) {
            DEVICEPROPERTY dp;
            DWORD dwType = 0, cb = 0;
            // The size must match exactly, because the field offsets hold only for this layout and
            // dp is not initialised beforehand. A record of another size is reported as not
            // stored.
            if (GetPrinterDataA(hPrinter, (LPSTR)ZV_DEVPROP_VALUE, &dwType, (LPBYTE)&dp, sizeof(dp),
                                &cb) == ERROR_SUCCESS &&
                cb == sizeof(dp)) {
                List(DevPropFields(), (const BYTE *)&dp, 0, "");
                ListTrays(dp);
            } else
                std::printf("no %s stored\n", ZV_DEVPROP_VALUE);
        }
    }
    // An action that failed makes the exit status 1 even when the sheet itself returned IDOK.
    for (const std::string &f : script.Failures()) {
        std::fprintf(stderr, "zvsheet: %s\n", f.c_str());
        rc = 1;
    }
    // Actions still queued mean the sheet closed earlier than the script expected. They are
    // counted as an error and then cleared from the queue.
    if (ui::PendingActions() > 0) {
        std::fprintf(stderr, "zvsheet: %zu actions were left when the sheet closed\n",
                     ui::PendingActions());
        ui::ClearScript();
        rc = 1;
    }
    FreeLibrary(hInterface);
    ClosePrinter(hPrinter);
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    if (!ParseArgs(argc, argv, &o)) {
        Usage();
        return 2;
    }
    // The filesystem calls in Run report errors by throwing; catching them here gives a message
    // and status 1 instead of an abnormal end.
    try {
        return Run(o);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zvsheet: %s\n", e.what());
        return 1;
    }
}
