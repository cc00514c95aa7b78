// The spooler's forms database: a file of any bytes enumerated, each form read
// by name, then the database rewritten by adding, changing and deleting one.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_machine.h"
#include "win/spooler.h"
#include "zvplat/machine.h"

// Plants the input bytes as the spooler's forms.db, then drives the forms calls over it: a sizing
// call and a filling call for each read, then an add, a change and a delete under one name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zvfuzz::Machine();
    HANDLE hPrinter = zvfuzz::Printer();
    zvfuzz::WriteHostFile(zvplat::RootFolder() + "/spooler/forms.db", data, size);

    DWORD cbNeeded = 0, cForms = 0;
    EnumFormsW(hPrinter, 1, NULL, 0, &cbNeeded, &cForms);
    // The spare byte keeps the buffer non-empty when cbNeeded is 0; the call is still told
    // cbNeeded.
    std::vector<BYTE> buf(cbNeeded + 1);
    if (EnumFormsW(hPrinter, 1, buf.data(), cbNeeded, &cbNeeded, &cForms)) {
        const FORM_INFO_1W *pForms = (const FORM_INFO_1W *)buf.data();
        // At most 64 forms are read back, which bounds the work per input.
        for (DWORD i = 0; i < cForms && i < 64; i++) {
            DWORD cb = 0;
            GetFormW(hPrinter, pForms[i].pName, 1, NULL, 0, &cb);
            std::vector<BYTE> one(cb + 1);
            GetFormW(hPrinter, pForms[i].pName, 1, one.data(), cb, &cb);
        }
    }
    FORM_INFO_1A form;
    memset(&form, 0, sizeof form);
    form.pName = (LPSTR) "Fuzz Form";
    form.Size.cx = 100000;
    form.Size.cy = 150000;
    // Left and top stay 0 from the memset, so the area covers the whole 100 x 150 mm form.
    form.ImageableArea.right = form.Size.cx;
    form.ImageableArea.bottom = form.Size.cy;
    AddFormA(hPrinter, 1, (LPBYTE)&form);
    // Only the width grows; the imageable area still ends at 100000, inside the form.
    form.Size.cx = 120000;
    SetFormA(hPrinter, form.pName, 1, (LPBYTE)&form);
    DeleteFormA(hPrinter, form.pName);
    return 0;
}
