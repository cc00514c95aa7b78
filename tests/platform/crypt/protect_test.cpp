// Per-user data protection: sealed blobs open again for the same user only,
// a changed blob or another user's key is refused, and the key file is the
// user's alone.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform_fixture.h"
#include "win/crypt.h"
#include "zvplat/machine.h"

namespace {

// Seals short texts with CryptProtectData and opens them with CryptUnprotectData, checking
// results, last-error codes and the key file on disk. Seal hands back a blob that the caller must
// release with LocalFree, while Open releases only its own output, so one blob can be opened
// repeatedly. The tests vary one thing at a time around that pair: a byte of the blob, the USER
// variable, the mode of protect.key, or an argument. What a test changes is put back before the
// blob is expected to open again.
class ProtectTest : public ZvPlatformTest
{
  protected:
    static DATA_BLOB Seal(const std::string &text)
    {
        DATA_BLOB in = {(DWORD)text.size(), (BYTE *)text.data()};
        DATA_BLOB out = {0, nullptr};
        EXPECT_TRUE(CryptProtectData(&in, NULL, NULL, NULL, NULL, CRYPTPROTECT_UI_FORBIDDEN, &out));
        return out;
    }
    // The opened text, or "<refused>" with the last error.
    static std::string Open(DATA_BLOB *pBlob, DWORD *pdwError = nullptr)
    {
        DATA_BLOB out = {0, nullptr};
        // Clears the old code, so that a value read after a refusal belongs to this call.
        SetLastError(0);
        if (!CryptUnprotectData(pBlob, NULL, NULL, NULL, NULL, 0, &out)) {
            if (pdwError)
                *pdwError = GetLastError();
            return "<refused>";
        }
        std::string s((const char *)out.pbData, out.cbData);
        LocalFree(out.pbData);
        return s;
    }
};

} // namespace

TEST_F(ProtectTest, RoundTripForTheSameUser)
{
    for (const std::string &text : {std::string("1234"), std::string(), std::string(300, 'x')}) {
        DATA_BLOB b = Seal(text);
        // Seal records a failure without stopping the test, so a null blob has to end it here,
        // before memcmp reads the bytes.
        ASSERT_NE(b.pbData, nullptr);
        // The overhead is 44 bytes whatever the text: 48 in all for "1234", 44 for the empty
        // string, 344 for 300 characters.
        EXPECT_EQ(b.cbData, text.size() + 4 + 24 + 16);
        EXPECT_EQ(Open(&b), text);
        // Two seals of one text differ (a fresh nonce each).
        DATA_BLOB c = Seal(text);
        EXPECT_NE(memcmp(b.pbData, c.pbData, b.cbData), 0);
        LocalFree(b.pbData);
        LocalFree(c.pbData);
    }
    // The key file is the user's alone, in a folder of the user's alone.
    std::string key = zvplat::RootFolder() + "/users/" + zvplat::HostUserName() + "/protect.key";
    struct stat st;
    ASSERT_EQ(stat(key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
}

TEST_F(ProtectTest, ChangedBlobsAndOtherUsersAreRefused)
{
    DATA_BLOB b = Seal("5678");
    DWORD dw = 0;
    // The blob is 4 + 44 = 48 bytes long, so the last offset, 47, is its final byte. Each flip is
    // undone by the same XOR before the next.
    for (DWORD i : {0u, 5u, 30u, 4u + 24u + 16u + 3u}) {
        b.pbData[i] ^= 0x01;
        EXPECT_EQ(Open(&b, &dw), "<refused>") << i;
        EXPECT_EQ(dw, (DWORD)ERROR_INVALID_DATA);
        b.pbData[i] ^= 0x01;
    }
    // 48 - 17 leaves 31 bytes, less than the fixed overhead of 44. It borrows b's buffer and must
    // not be freed.
    DATA_BLOB shortBlob = {b.cbData - 17, b.pbData};
    EXPECT_EQ(Open(&shortBlob), "<refused>");
    EXPECT_EQ(Open(&b), "5678");

    // Another user of the machine has another key.
    const char *pszUser = std::getenv("USER");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    std::string saved = pszUser ? pszUser : "";
    setenv("USER", "someone-else", 1);
    EXPECT_EQ(Open(&b, &dw), "<refused>");
    DATA_BLOB other = Seal("5678");
    if (saved.empty())
        unsetenv("USER");
    else
        setenv("USER", saved.c_str(), 1);
    EXPECT_EQ(Open(&other), "<refused>");
    LocalFree(other.pbData);
    EXPECT_EQ(Open(&b), "5678");
    LocalFree(b.pbData);
}

TEST_F(ProtectTest, KeyReadableByOthersIsNotUsed)
{
    DATA_BLOB b = Seal("1111");
    std::string key = zvplat::RootFolder() + "/users/" + zvplat::HostUserName() + "/protect.key";
    // The seal above has already made the key file, so there is one whose mode can be loosened.
    ASSERT_EQ(chmod(key.c_str(), 0644), 0);
    DWORD dw = 0;
    EXPECT_EQ(Open(&b, &dw), "<refused>");
    EXPECT_EQ(dw, (DWORD)ERROR_INVALID_DATA);
    DATA_BLOB in = {4, (BYTE *)"2222"};
    DATA_BLOB out = {0, nullptr};
    EXPECT_FALSE(CryptProtectData(&in, NULL, NULL, NULL, NULL, 0, &out));
    ASSERT_EQ(chmod(key.c_str(), 0600), 0);
    EXPECT_EQ(Open(&b), "1111");
    LocalFree(b.pbData);
}

TEST_F(ProtectTest, UnsupportedArgumentsAreRefused)
{
    DATA_BLOB in = {4, (BYTE *)"1234"};
    DATA_BLOB out = {0, nullptr};
    DATA_BLOB entropy = {1, (BYTE *)"e"};
    SetLastError(0);
    // Each call has one unsupported argument and is otherwise plain, so the error can only come
    // from that one.
    EXPECT_FALSE(CryptProtectData(&in, u"descr", NULL, NULL, NULL, 0, &out));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CALL_NOT_IMPLEMENTED);
    EXPECT_FALSE(CryptProtectData(&in, NULL, &entropy, NULL, NULL, 0, &out));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CALL_NOT_IMPLEMENTED);
    EXPECT_FALSE(CryptProtectData(&in, NULL, NULL, NULL, NULL, 0x4, &out));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CALL_NOT_IMPLEMENTED);
    EXPECT_FALSE(CryptProtectData(NULL, NULL, NULL, NULL, NULL, 0, &out));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    // Without a key nothing opens, and no key is made for it.
    DATA_BLOB junk = {64,
                      (BYTE *)"ZVP1xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"};
    // At 64 bytes the junk is longer than the 44-byte overhead, so its length alone does not
    // explain the refusal.
    EXPECT_FALSE(CryptUnprotectData(&junk, NULL, NULL, NULL, NULL, 0, &out));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);
    EXPECT_FALSE(std::filesystem::exists(zvplat::RootFolder() + "/users/" + zvplat::HostUserName() +
                                         "/protect.key"));
}
