// The device property sheet opened as the spooler's caller opens it, with or
// without the right to change settings, and small readers of what its pages
// show.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "install.h"
#include "frame.h"
#include "userif.h"
#include "userif_fixture.h"
#include "win/prsht.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"
#include "zvplat/ui_script.h"

LONG DrvDevicePropertySheetsImpl(PPROPSHEETUI_INFO pSheetInfo, LPARAM lParam);

class DevSheetTest : public UiSheetTest
{
  protected:
    void Reinstall(const char *pszModel) { ASSERT_TRUE(ReinstallModel(pszModel)); }
    // Runs the device sheet with the script; its result (FALSE: cancelled).
    BOOL DeviceSheet(zvplat::ui::Script &s, DWORD dwFlags = 0)
    {
        DEVICEPROPERTYHEADER header;
        memset(&header, 0, sizeof(header));
        header.cbSize = DEVICEPROPERTYHEADER_SIZE;
        header.Flags = (WORD)dwFlags;
        header.hPrinter = m_hPrinter;
        LONG lResult = 1;
        s.Start();
        if (CallComPstUI(NULL, DrvDevicePropertySheetsImpl, (LPARAM)&header, &lResult) < 0)
            return FALSE;
        return lResult != 0;
    }
    // The stored device property record; false when it is missing.
    bool Stored(DEVICEPROPERTY *pdp)
    {
        std::vector<BYTE> v = PrinterData(ZV_DEVPROP_VALUE);
        if (v.size() != ZV_DEVPROP_SIZE)
            return false;
        memcpy(pdp, v.data(), sizeof(*pdp));
        return true;
    }
};

// The item texts of a list or combo box, read with its count and text messages.
inline std::vector<std::u16string> ItemLines(HWND box, UINT uCountMsg, UINT uTextMsg)
{
    std::vector<std::u16string> out;
    int n = (int)SendMessageW(box, uCountMsg, 0, 0);
    for (int i = 0; i < n; i++) {
        WCHAR sz[300] = {0};
        SendMessageW(box, uTextMsg, (WPARAM)i, (LPARAM)sz);
        out.push_back(sz);
    }
    return out;
}

inline std::vector<std::u16string> ListLines(HWND list)
{
    return ItemLines(list, LB_GETCOUNT, LB_GETTEXT);
}

inline std::vector<std::u16string> ComboLines(HWND combo)
{
    return ItemLines(combo, CB_GETCOUNT, CB_GETLBTEXT);
}

inline std::u16string ComboText(HWND combo)
{
    LRESULT l = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (l < 0)
        return u"<none>";
    WCHAR sz[300] = {0};
    SendMessageW(combo, CB_GETLBTEXT, (WPARAM)l, (LPARAM)sz);
    return sz;
}

inline std::u16string ItemText(HWND dlg, int id)
{
    WCHAR sz[300] = {0};
    GetDlgItemTextW(dlg, id, sz, 300);
    return sz;
}

// A tray row of the record in a struct of the same layout whose fields are aligned.
struct TESTTRAYROW
{
    WORD wSource;
    WORD wPaper;
    WCHAR szForm[32];
};
static_assert(sizeof(TESTTRAYROW) == sizeof(TRAYFORM));

inline TESTTRAYROW TrayRow(const DEVICEPROPERTY &dp, int i)
{
    TESTTRAYROW t;
    memcpy(&t, (const BYTE *)&dp + offsetof(DEVICEPROPERTY, aTray) + (size_t)i * sizeof(t),
           sizeof(t));
    return t;
}
