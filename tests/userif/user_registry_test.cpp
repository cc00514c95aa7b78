// The per-user values of a printer: the key under the machine's driver key,
// the values' types, the job strings, the password kept sealed (nowhere in
// the clear under the machine root) and the values a new UI data record
// takes.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "user_registry.h"
#include "userif_fixture.h"
#include "win/crypt.h"
#include "win/process.h"
#include "win/registry.h"
#include "zvplat/machine.h"

namespace {

class UserRegTest : public UiTest
{
  protected:
    std::string KeyName()
    {
        LPWSTR psz = _CreateSubKey(m_hPrinter);
        std::string s = psz ? zvplat::Utf16ToUtf8(psz) : "<none>";
        ZVMemFree(psz);
        return s;
    }
    // A value's type and bytes; type 0 when it is missing.
    DWORD Value(const char *pszValue, std::string *pBytes)
    {
        HKEY hKey = NULL;
        std::string key = KeyName();
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
            return 0;
        BYTE ab[512];
        DWORD dwType = 0, cb = sizeof ab;
        LONG l = RegQueryValueExA(hKey, pszValue, NULL, &dwType, ab, &cb);
        RegCloseKey(hKey);
        if (l != ERROR_SUCCESS)
            return 0;
        pBytes->assign((const char *)ab, cb);
        return dwType;
    }
    void PutValue(const char *pszValue, DWORD dwType, const void *pv, DWORD cb)
    {
        HKEY hKey = NULL;
        DWORD dwDisp = 0;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, KeyName().c_str(), 0, NULL, 0, KEY_ALL_ACCESS,
                                  NULL, &hKey, &dwDisp),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExA(hKey, pszValue, 0, dwType, (const BYTE *)pv, cb), ERROR_SUCCESS);
        RegCloseKey(hKey);
    }
    // Every file under the machine root that holds the text.
    static std::string FilesHolding(const std::string &text)
    {
        std::string found;
        for (const auto &e : std::filesystem::recursive_directory_iterator(zvplat::RootFolder())) {
            if (!e.is_regular_file())
                continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
            if (bytes.find(text) != std::string::npos)
                found += e.path().string() + "\n";
        }
        return found;
    }
};

} // namespace

TEST_F(UserRegTest, KeyIsPerPrinterAndUser)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    CHAR szUser[257];
    DWORD cch = sizeof szUser;
    ASSERT_TRUE(GetUserNameA(szUser, &cch));
    EXPECT_EQ(KeyName(), std::string("Software\\ZORVA\\PRINTER\\" UI_PRINTER "\\") + szUser);
    // Nothing stored yet: every reader answers "missing".
    EXPECT_EQ(ZVRegGetJobOn(m_hPrinter), -1);
    EXPECT_EQ(ZVRegGetJobNumber(m_hPrinter), -1);
    EXPECT_EQ(ZVRegGetMailBoxNumFlag(m_hPrinter), -1);
    RESERVEJOB job;
    memset(&job, 'k', sizeof job);
    EXPECT_FALSE(ZVRegGetJobString(m_hPrinter, &job, JOBSTRING_PASSWORD));
    EXPECT_FALSE(ZVRegGetJobString(m_hPrinter, &job, JOBSTRING_USER));
    EXPECT_EQ(job.szUser[0], 'k');
    EXPECT_TRUE(ZVRegGetJobString(m_hPrinter, &job, 4)); // reads nothing
    // A handle that is not a printer builds no key.
    EXPECT_EQ(_CreateSubKey(NULL), nullptr);
    EXPECT_EQ(ZVRegSetJobOn(NULL, 1), -1);
    EXPECT_FALSE(ZVRegSetJobString(NULL, &job, JOBSTRING_USER));
}

TEST_F(UserRegTest, ValuesAndTheirTypes)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    EXPECT_EQ(ZVRegSetJobOn(m_hPrinter, 1), 1);
    EXPECT_EQ(ZVRegSetJobNumber(m_hPrinter, 3), 1);
    EXPECT_EQ(ZVRegSetMailBoxNumFlag(m_hPrinter, 0x12), 1);
    RESERVEJOB job;
    memset(&job, 0, sizeof job);
    strcpy(job.szUser, "Alice01");
    memset(job.szJob, 'J', sizeof job.szJob); // no terminator: cut to its field
    EXPECT_TRUE(ZVRegSetJobString(m_hPrinter, &job, JOBSTRING_USER));
    EXPECT_TRUE(ZVRegSetJobString(m_hPrinter, &job, JOBSTRING_JOBNAME));

    std::string b;
    EXPECT_EQ(Value("JobOn", &b), (DWORD)REG_BINARY);
    EXPECT_EQ(b, std::string("\x01\0\0\0", 4));
    EXPECT_EQ(Value("JobMode", &b), (DWORD)REG_DWORD);
    EXPECT_EQ(Value("MailBoxNoFlag", &b), (DWORD)REG_DWORD);
    EXPECT_EQ(Value("Username", &b), (DWORD)REG_SZ);
    EXPECT_EQ(b, std::string("Alice01", 8));
    EXPECT_EQ(Value("JobName", &b), (DWORD)REG_SZ);
    EXPECT_EQ(b, std::string(15, 'J') + std::string(1, '\0'));

    EXPECT_EQ(ZVRegGetJobOn(m_hPrinter), 1);
    EXPECT_EQ(ZVRegGetJobNumber(m_hPrinter), 3);
    EXPECT_EQ(ZVRegGetMailBoxNumFlag(m_hPrinter), 0x12);
    RESERVEJOB back;
    memset(&back, 0x55, sizeof back);
    EXPECT_TRUE(ZVRegGetJobString(m_hPrinter, &back, JOBSTRING_USER));
    EXPECT_TRUE(ZVRegGetJobString(m_hPrinter, &back, JOBSTRING_JOBNAME));
    EXPECT_STREQ(back.szUser, "Alice01");
    EXPECT_EQ(std::string(back.szJob), std::string(15, 'J'));

    // Values of the wrong type or out of range read as missing; a name too
    // long for its field is not taken.
    DWORD dwBig = 7;
    PutValue("JobMode", REG_DWORD, &dwBig, 4);
    PutValue("JobOn", REG_DWORD, &dwBig, 4);
    PutValue("Username", REG_SZ, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 27);
    EXPECT_EQ(ZVRegGetJobNumber(m_hPrinter), -1);
    EXPECT_EQ(ZVRegGetJobOn(m_hPrinter), -1);
    EXPECT_FALSE(ZVRegGetJobString(m_hPrinter, &back, JOBSTRING_USER));
    EXPECT_STREQ(back.szUser, "Alice01");
}

// The password goes through the registry sealed for the user: after a round
// trip no file under the machine root holds it, and an earlier plain value
// is still read and then sealed in its place.
TEST_F(UserRegTest, PasswordIsNeverStoredInTheClear)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    RESERVEJOB job;
    memset(&job, 0, sizeof job);
    strcpy(job.szPassword, "7351");
    ASSERT_TRUE(ZVRegSetJobString(m_hPrinter, &job, JOBSTRING_PASSWORD));
    std::string b;
    EXPECT_EQ(Value("Password", &b), (DWORD)REG_BINARY);
    EXPECT_EQ(b.find("7351"), std::string::npos);
    RESERVEJOB back;
    memset(&back, 0x55, sizeof back);
    ASSERT_TRUE(ZVRegGetJobString(m_hPrinter, &back, JOBSTRING_PASSWORD));
    EXPECT_STREQ(back.szPassword, "7351");
    EXPECT_EQ(FilesHolding("7351"), "");

    // Another user cannot open it.
    std::string sealed = b;
    const char *pszUser = getenv("USER");
    std::string saved = pszUser ? pszUser : "";
    setenv("USER", "intruder", 1);
    PutValue("Password", REG_BINARY, sealed.data(), (DWORD)sealed.size());
    memset(&back, 0, sizeof back);
    EXPECT_FALSE(ZVRegGetJobString(m_hPrinter, &back, JOBSTRING_PASSWORD));
    EXPECT_EQ(back.szPassword[0], 0);
    if (saved.empty())
        unsetenv("USER");
    else
        setenv("USER", saved.c_str(), 1);

    // A plain value written earlier is taken, and sealed in its place.
    PutValue("Password", REG_SZ, "2468", 5);
    ASSERT_TRUE(ZVRegGetJobString(m_hPrinter, &back, JOBSTRING_PASSWORD));
    EXPECT_STREQ(back.szPassword, "2468");
    EXPECT_EQ(Value("Password", &b), (DWORD)REG_BINARY);
    EXPECT_EQ(FilesHolding("2468"), "");
    memset(&back, 0, sizeof back);
    ASSERT_TRUE(ZVRegGetJobString(m_hPrinter, &back, JOBSTRING_PASSWORD));
    EXPECT_STREQ(back.szPassword, "2468");

    // A sealed value that was changed is refused and the field kept.
    b[b.size() - 1] ^= 1;
    PutValue("Password", REG_BINARY, b.data(), (DWORD)b.size());
    strcpy(back.szPassword, "1111");
    EXPECT_FALSE(ZVRegGetJobString(m_hPrinter, &back, JOBSTRING_PASSWORD));
    EXPECT_STREQ(back.szPassword, "1111");
}

// A new document record starts from the user's last choice when the printer
// has its hard disk; without one reserve jobs are off.
TEST_F(UserRegTest, NewDocumentRecordTakesTheUsersChoice)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    PUIDATA p = FillUiData(m_hPrinter, NULL, UIMODE_DEVMODE, NULL);
    ASSERT_NE(p, nullptr);
    DEVICEPROPERTY dp = *p->pDevProp;
    FreeUiData(p);
    dp.dwUnitFlags |= DPU_HARDDISK;
    PutPrinterData(ZV_DEVPROP_VALUE, &dp, sizeof dp);

    RESERVEJOB job;
    memset(&job, 0, sizeof job);
    strcpy(job.szPassword, "1357");
    strcpy(job.szUser, "Bob");
    strcpy(job.szJob, "Report");
    ASSERT_EQ(ZVRegSetJobOn(m_hPrinter, 1), 1);
    ASSERT_EQ(ZVRegSetJobNumber(m_hPrinter, 3), 1);
    for (int i = JOBSTRING_PASSWORD; i <= JOBSTRING_JOBNAME; i++)
        ASSERT_TRUE(ZVRegSetJobString(m_hPrinter, &job, i));
    ASSERT_EQ(ZVRegSetMailBoxNumFlag(m_hPrinter, 0x6), 1);

    p = FillUiData(m_hPrinter, NULL, UIMODE_DOCUMENT, NULL);
    ASSERT_NE(p, nullptr);
    const DRIVEREXTRA &x = p->pDevmode->ex;
#if defined(ZV_PROPS7)
    EXPECT_EQ(x.dwJobFlags & JOB_RESERVE, 0u); // zvprops7 reads no reserve-job values
    EXPECT_STRNE(x.szReserveUser, "Bob");
#else
    EXPECT_NE(x.dwJobFlags & JOB_RESERVE, 0u);
    EXPECT_EQ(x.dwReserveMode, 3u);
    EXPECT_STREQ(x.szReservePassword, "1357");
    EXPECT_STREQ(x.szReserveUser, "Bob");
    EXPECT_STREQ(x.szReserveJob, "Report");
#endif
    EXPECT_EQ(p->dwMailboxFlags, 0x6u);
    FreeUiData(p);

    // Without the hard disk the switch is off whatever the user chose.
    dp.dwUnitFlags &= ~(DWORD)DPU_HARDDISK;
    PutPrinterData(ZV_DEVPROP_VALUE, &dp, sizeof dp);
    p = FillUiData(m_hPrinter, NULL, UIMODE_DOCUMENT, NULL);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pDevmode->ex.dwJobFlags & JOB_RESERVE, 0u);
    FreeUiData(p);
}
