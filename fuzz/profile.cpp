// Profile files: a file of any bytes read back by section names, sections
// and keys, in the A and W forms, then rewritten by a write.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_machine.h"
#include "win/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zvfuzz::Machine();
    const char *pszFile = "C:\\FUZZ\\FUZZ.INI";
    zvfuzz::WriteFuzzFile(pszFile, data, size);

    std::vector<CHAR> names(4096), section(4096);
    DWORD cch =
        GetPrivateProfileStringA(NULL, NULL, "", names.data(), (DWORD)names.size(), pszFile);
    for (DWORD i = 0; i < cch && names[i] != 0; i += (DWORD)strlen(&names[i]) + 1) {
        const char *pszSection = &names[i];
        DWORD cchSection =
            GetPrivateProfileSectionA(pszSection, section.data(), (DWORD)section.size(), pszFile);
        for (DWORD j = 0; j < cchSection && section[j] != 0; j += (DWORD)strlen(&section[j]) + 1) {
            std::string line = &section[j];
            std::string key = line.substr(0, line.find('='));
            CHAR szValue[16];
            GetPrivateProfileStringA(pszSection, key.c_str(), "", szValue, sizeof szValue, pszFile);
            GetPrivateProfileIntA(pszSection, key.c_str(), 0, pszFile);
        }
        CHAR szKeys[64];
        GetPrivateProfileStringA(pszSection, NULL, "", szKeys, sizeof szKeys, pszFile);
    }
    WCHAR wszValue[32];
    GetPrivateProfileStringW(u"User Mode Printer Driver Information", u"ResourceModule", u"",
                             wszValue, 32, u"C:\\FUZZ\\FUZZ.INI");
    // A write rewrites the whole file around the lines it does not understand.
    WritePrivateProfileStringA("Fuzz", "Key", "value", pszFile);
    return 0;
}
