// A machine with one printer of a model on the built driver folder, its
// resource module loaded the way this build of the library loads it, and
// the model's records at hand.
#pragma once

#include <string>
#include <vector>

#include "build.h"
#include "platform_fixture.h"
#include "settings.h"

#define TEST_PRINTER "Test Printer"
#define DESK         "ZV Desk 1200"
#define OFFICE       "ZV Office 5500C"
#define DESKJ        "ZV Desk 1200J"

// A spooler form: name and size in 0.001 mm.
struct FormDef
{
    std::string name;
    LONG cx, cy;
};

class SettingsTest : public ZvPlatformTest
{
  protected:
    void TearDown() override;

    // Installs TEST_PRINTER for the model and loads everything; false on failure.
    // GoogleTest keeps a private virtual Setup() only to catch a misspelt
    // SetUp override; this helper takes arguments and is called by name, so
    // clang's warning that it hides that trap says nothing about this code.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
    bool Setup(const char *pszModel, const std::string &serverName = "", DWORD dwAttributes = 0);
#ifdef __clang__
#pragma clang diagnostic pop
#endif
    // The printer's forms and model records again (after changing the forms).
    void Reload();
    // Writes printer data as the interface DLL would.
    void PutPrinterData(const char *pszValue, const void *pv, DWORD cb);
    // Replaces the spooler's form database before its first use.
    void WriteForms(const std::vector<FormDef> &forms);
    // Loads a resource container file (Windows path) as this build loads modules.
    HANDLE LoadContainer(const std::string &winPath);
    void FreeContainer(HANDLE h);
    // Validates a copy of the default with one change and returns it.
    DRIVERDEVMODE Validated(const DRIVERDEVMODE &dm);

    HANDLE m_hPrinter = NULL;
    HANDLE m_hRes = NULL;
    HDEV m_hdev = NULL;
    int m_iModel = 0;
    PMODELINFO m_pmi = NULL;
    PAPERTABLE *m_pTable = NULL;
    PFORMBASE m_pfb = NULL;
    DRIVERDEVMODE m_def{};
    DEVICEPROPERTY m_prop{};

  private:
    void FreeAll();
};

std::u16string W(const char *psz);
