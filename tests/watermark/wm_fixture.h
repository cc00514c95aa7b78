// A machine with one printer whose tag data holds a defaults record and
// predefined marks, a UI data record wired to the tag library stand-in the
// way the printer interface DLL wires it, and builders of test records.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uidata.h"
#include "platform_fixture.h"
#include "script_fixture.h"
#include "wm.h"
#include "zvplat/ui.h"

#define WM_PRINTER "WM Printer"

class WmTest : public ZvPlatformTest
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Stores a record under a sub-id as the factory tag data has it.
    void Seed(WORD wId, const WATERMARKTAGRECORD &rec, const char *pszName);
    // The record the tag data holds now (zeros when it is missing).
    WATERMARKTAGRECORD Stored(WORD wId);
    std::vector<WORD> SubIds();
    // Sub-id 0, a predefined red text mark 1 "Confidential", a predefined
    // bitmap mark 2 "Logo" (resource id 7); the block names `wSelected`.
    void SeedStandardMarks(WORD wSelected = 1);
    // Host path of a Windows path.
    static std::string Host(const std::string &winPath);
    // Reads a whole host file.
    static std::vector<BYTE> FileBytes(const std::string &winPath);

    HMODULE m_hTagLib = NULL;
    HMODULE m_hUiRes = NULL;
    HANDLE m_hPrinter = NULL;
    UIDATA m_ui;
    DRIVERDEVMODE m_dm;
    BYTE m_abBlock[WMB_BLOCK_SIZE];
    WCHAR m_wszHelp[MAX_PATH];
};

// The dialog tests: each starts and ends on an empty dialog script and empty logs.
class WmScriptTest : public ScriptedTest<WmTest>
{
  protected:
    // Queues an action that runs fn on the active window.
    static void Do(const char *what, std::function<void(HWND)> fn);
};

// A text mark record: flags, colour, text and a real font.
WATERMARKTAGRECORD TextRecord(WORD wFlags, const char *pszText, DWORD dwColor, SHORT sAngle);
// A bitmap mark record naming an image.
WATERMARKTAGRECORD BitmapRecord(WORD wFlags, const char *pszImage);
// A BMP file's bytes: width x height at a bit count, rows of one colour index.
std::vector<BYTE> MakeBmp(LONG lWidth, LONG lHeight, WORD wBitCount, DWORD cColors = 0);
void WriteHostFile(const std::string &winPath, const std::vector<BYTE> &bytes);
// The header of a 32-bit top-down picture of cx x cy, for reading a
// surface's pixels back.
BITMAPINFO TopDown32(LONG cx, LONG cy);
// Read-back pixels as 0x00RRGGBB: the top byte cleared.
void DropTopBytes(std::vector<uint32_t> *ppx);
