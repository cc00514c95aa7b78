// The paper rules' tests: a document-sheet record of one of the four models,
// a UI string module of message and list strings swapped in for the model's,
// and a modeless dialog holding the controls the rules read and select in.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "res_dialog.h"
#include "res_writer.h"
#include "paper_rules.h"
#include "userif.h"
#include "userif_fixture.h"
#include "resource_types.h"
#include "win/loader.h"
#include "win/prsht.h"
#include "win/resources.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"

#define UI_DESK_J     "ZV Desk 1200J"
#define UI_OFFICE6600 "ZV Office 6600C"

// Message texts are "msg N" so a test can tell which message came.
inline std::u16string MsgText(int iId)
{
    std::string s = "msg " + std::to_string(iId);
    return std::u16string(s.begin(), s.end());
}

class RulesTest : public UiScriptTest
{
  protected:
    void TearDown() override
    {
        Release(m_hDlg, DestroyWindow);
        if (m_pData) {
            m_pData->pModelInfo = m_pOwnModel;
            m_pData->pFormBase = m_pOwnForms;
            if (m_hStrings) {
                m_pData->hUIResource = m_hOwnUI;
                FreeLibrary(m_hStrings);
            }
            FreeUiData(m_pData);
        }
        m_pData = NULL;
        UiScriptTest::TearDown();
        Release(m_hPageModule, FreeLibrary);
    }

    // Writes a resource module's bytes to a file of the machine and loads it
    // as a data file; NULL on failure.
    static HMODULE LoadDataModule(const char *pszWinPath, const std::vector<uint8_t> &bytes)
    {
        std::filesystem::path host = zvplat::HostPath(pszWinPath);
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
        return LoadLibraryExA(pszWinPath, NULL, LOAD_LIBRARY_AS_DATAFILE);
    }

    // A page of the record's UI module made from its template as a popup
    // window of its own instead of a sheet's child, started with the record.
    HWND OpenPage(WORD wTemplate, DLGPROC pfn)
    {
        m_hPageModule = GetUIResource(m_hPrinter, m_pData->pModelInfo);
        if (m_hPageModule == NULL) {
            ADD_FAILURE() << "no UI module";
            return NULL;
        }
        HRSRC hr = FindResourceW(m_hPageModule, MAKEINTRESOURCEW(wTemplate), MAKEINTRESOURCEW(5));
        if (hr == NULL) {
            ADD_FAILURE() << "no template";
            return NULL;
        }
        const BYTE *pb = (const BYTE *)LockResource(LoadResource(m_hPageModule, hr));
        m_template.assign(pb, pb + SizeofResource(m_hPageModule, hr));
        DWORD dwStyle;
        memcpy(&dwStyle, m_template.data(), sizeof dwStyle);
        dwStyle = (dwStyle & ~(DWORD)WS_CHILD) | 0x80000000L | WS_VISIBLE;
        memcpy(m_template.data(), &dwStyle, sizeof dwStyle);
        memset(&m_psp, 0, sizeof m_psp);
        m_psp.lParam = (LPARAM)m_pData;
        m_hDlg = CreateDialogIndirectParamW(NULL, (LPCDLGTEMPLATEW)m_template.data(), NULL, pfn,
                                            (LPARAM)&m_psp);
        return m_hDlg;
    }

    // The record of a model's document sheet with the test strings in place.
    PUIDATA Open(const char *pszModel)
    {
        if (!InstallModel(pszModel))
            return NULL;
        m_pData = FillUiData(m_hPrinter, NULL, UIMODE_DOCUMENT, NULL);
        if (m_pData == NULL)
            return NULL;
        m_pOwnModel = m_pData->pModelInfo;
        m_pOwnForms = m_pData->pFormBase;
        m_hOwnUI = m_pData->hUIResource;
        zvres::ContainerWriter w;
        for (int iId : {7,    1003, 1015, 9000, 9500, 9024, 9027, 9029, 9031, 9032, 9033, 9038,
                        9040, 9042, 9048, 9049, 9059, 9060, 9061, 9062, 9502, 9503, 9504, 9510}) {
            std::string s = iId == 7      ? "No paper"
                            : iId == 1003 ? "No source unit"
                            : iId == 1015 ? "No output unit"
                                          : "msg " + std::to_string(iId);
            w.AddString((uint16_t)iId, s);
            w.AddString((uint16_t)(iId + 10000), s);
        }
        // The user-defined size dialog's templates; a test's procedure runs it.
        zvres::DialogTemplate size;
        size.cx = 100;
        size.cy = 50;
        w.AddRaw(zvres::RES_DIALOG, 1207, size.Build());
        w.AddRaw(zvres::RES_DIALOG, 2207, size.Build());
        m_hStrings = LoadDataModule("C:\\ui\\rules.dat", w.Build());
        if (m_hStrings == NULL)
            return NULL;
        m_pData->hUIResource = m_hStrings;
        return m_pData;
    }

    // The model's record as the resource module holds it.
    std::vector<BYTE> ModelBytes()
    {
        HMODULE h = (HMODULE)m_pData->hResource;
        HRSRC hr =
            FindResourceW(h, MAKEINTRESOURCEW(m_pData->wModelId), MAKEINTRESOURCEW(RES_MODELINFO));
        if (hr == NULL)
            return {};
        const BYTE *pb = (const BYTE *)LockResource(LoadResource(h, hr));
        return pb ? std::vector<BYTE>(pb, pb + SizeofResource(h, hr)) : std::vector<BYTE>();
    }

    // A copy of the model record with sub-tables of a test appended,
    // used in place of the model's own until the test ends.
    PMODELINFO UseModel(const std::vector<BYTE> &record)
    {
        m_model = record;
        m_pData->pModelInfo = m_model.data();
        return m_model.data();
    }

    // A form base of one entry per printer paper id (form id = paper id).
    void UseForms(const std::vector<WORD> &papers, WORD wFlags = 0)
    {
        m_forms.assign(FORMBASE_SIZE(papers.size()), 0);
        PFORMBASE pfb = (PFORMBASE)m_forms.data();
        pfb->cEntries = (WORD)papers.size();
        for (size_t i = 0; i < papers.size(); i++) {
            pfb->aEntry[i].wFormId = papers[i];
            pfb->aEntry[i].wPaperId = papers[i];
            pfb->aEntry[i].lWidth = 2100;
            pfb->aEntry[i].lLength = 2970;
            pfb->aEntry[i].wFlags = wFlags;
        }
        m_pData->pFormBase = pfb;
    }

    // A modeless dialog with the basic page's combo boxes and copies edit and
    // the equipment dialog's two multiple-selection unit lists.
    HWND MakeDialog()
    {
        zvres::DialogTemplate t;
        t.cx = 300;
        t.cy = 200;
        t.style = 0x80000000L | WS_VISIBLE; // WS_POPUP
        auto item = [](uint16_t cls, uint16_t id, uint32_t style) {
            zvres::DialogItem it;
            it.classAtom = cls;
            it.id = id;
            it.style = style;
            it.cx = 100;
            it.cy = 60;
            return it;
        };
        const uint32_t kCombo = CBS_DROPDOWNLIST | WS_VSCROLL;
        const uint32_t kList = LBS_NOTIFY | LBS_MULTIPLESEL | WS_VSCROLL;
        t.items = {item(zvres::DLG_COMBOBOX, IDC_BASE_FORMSIZE, kCombo),
                   item(zvres::DLG_COMBOBOX, IDC_BASE_TRAY, kCombo),
                   item(zvres::DLG_COMBOBOX, IDC_BASE_KIND, kCombo),
                   item(zvres::DLG_COMBOBOX, IDC_BASE_DESTTRAY, kCombo),
                   item(zvres::DLG_EDIT, IDC_BASE_COPIES, 0),
                   item(zvres::DLG_LISTBOX, IDC_OPTSOURCE_LIST, kList),
                   item(zvres::DLG_STATIC, IDC_OPTOUTPUT_LABEL, 0),
                   item(zvres::DLG_LISTBOX, IDC_OPTOUTPUT_LIST, kList)};
        m_dialogBytes = t.Build();
        m_hDlg = CreateDialogIndirectParamW(NULL, (LPCDLGTEMPLATEW)m_dialogBytes.data(), NULL,
                                            DialogProc, 0);
        return m_hDlg;
    }

    // Fills a combo box with items of the given data and selects one.
    void FillCombo(int iId, const std::vector<int> &data, int iSelect)
    {
        HWND h = GetDlgItem(m_hDlg, iId);
        SendMessageW(h, CB_RESETCONTENT, 0, 0);
        for (int d : data) {
            std::string s = std::to_string(d);
            std::u16string w(s.begin(), s.end());
            LRESULT i = SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)w.c_str());
            SendMessageW(h, CB_SETITEMDATA, (WPARAM)i, (LPARAM)d);
            if (d == iSelect)
                SendMessageW(h, CB_SETCURSEL, (WPARAM)i, 0);
        }
    }

    // The texts of the message boxes shown since the last call.
    std::vector<std::u16string> Messages()
    {
        std::vector<std::u16string> v = BoxTexts();
        zvplat::ui::ClearLogs();
        return v;
    }

    static void Answer(int iAnswer) { zvplat::ui::Push(zvplat::ui::AnswerAction(iAnswer)); }

    PUIDATA m_pData = NULL;
    HWND m_hDlg = NULL;
    HMODULE m_hPageModule = NULL; // the UI module OpenPage loaded
    std::vector<BYTE> m_template;
    PROPSHEETPAGEW m_psp;

  private:
    static INT_PTR DialogProc(HWND, UINT uMsg, WPARAM, LPARAM) { return uMsg == WM_INITDIALOG; }

    PMODELINFO m_pOwnModel = NULL;
    PFORMBASE m_pOwnForms = NULL;
    HMODULE m_hOwnUI = NULL;
    HMODULE m_hStrings = NULL;
    std::vector<BYTE> m_model;
    std::vector<BYTE> m_forms;
    std::vector<uint8_t> m_dialogBytes;
};

// Little-endian sub-table bytes for test model records.
inline void PutU16(std::vector<BYTE> *p, size_t off, unsigned v)
{
    if (p->size() < off + 2)
        p->resize(off + 2, 0);
    (*p)[off] = (BYTE)v;
    (*p)[off + 1] = (BYTE)(v >> 8);
}
