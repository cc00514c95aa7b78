// Registry keys: create and open, dispositions, rights, enumeration and deletion.
#include <cstring>
#include <string>
#include <vector>

#include "platform_fixture.h"
#include "win/registry.h"

// Drives the registry key calls through the life of a key: create, reopen, list, open children,
// delete, and use of a handle whose key is gone. The first test keeps one handle, k, open
// throughout, and each stage relies on the child keys left by the one before. The second checks
// refusals: rights missing from a handle, options not implemented, bad handles and pointers, and
// the separation of the two hives. The children helper turns the enumeration calls into a list
// that can be compared at once.
class RegKeyTest : public ZvPlatformTest
{
  protected:
    // Asks for index 0, 1, 2 and so on until a call fails. An ending other than
    // ERROR_NO_MORE_ITEMS is recorded as a test failure, and the names read so far are still
    // returned.
    std::vector<std::string> children(HKEY k)
    {
        std::vector<std::string> names;
        for (DWORD i = 0;; i++) {
            char name[64];
            // Must be set again on each turn, because the call replaces the buffer size with the
            // length of the name, without its NUL.
            DWORD cch = sizeof(name);
            LONG r = RegEnumKeyExA(k, i, name, &cch, NULL, NULL, NULL, NULL);
            if (r != ERROR_SUCCESS) {
                EXPECT_EQ(r, ERROR_NO_MORE_ITEMS);
                break;
            }
            EXPECT_EQ(cch, std::strlen(name));
            names.push_back(name);
        }
        return names;
    }
};

TEST_F(RegKeyTest, KeysAreCreatedOpenedAndDeletedAsOnWindows)
{
    HKEY k = NULL;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZORVA\\PRINTER\\Drv", 0, NULL, 0,
                              KEY_ALL_ACCESS, NULL, &k, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, (DWORD)REG_CREATED_NEW_KEY);
    RegCloseKey(k);
    // The key is reached in other case and through the wide call, so it must be opened and not
    // made a second time.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"software\\zorva\\printer\\DRV", 0, NULL, 0,
                              KEY_ALL_ACCESS, NULL, &k, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, (DWORD)REG_OPENED_EXISTING_KEY);

    // Any character but a backslash may be in a name, a slash and ".." too.
    for (const char *sub : {"b/slash", "a", ".values", "..", "C\\D"}) {
        SCOPED_TRACE(sub);
        HKEY child;
        // "C\\D" creates two levels in one call, and C is then listed as a child of k. The names
        // ".." and "b/slash" would mean something else in a host path, and .values is also the
        // name of the file that holds a key's values.
        ASSERT_EQ(RegCreateKeyExA(k, sub, 0, NULL, 0, KEY_READ, NULL, &child, NULL), ERROR_SUCCESS);
        RegCloseKey(child);
    }
    // The order ignores case and does not follow creation: by byte value "C" would come before
    // "a".
    EXPECT_EQ(children(k), (std::vector<std::string>{"..", ".values", "a", "b/slash", "C"}));
    char small[3];
    DWORD cch = sizeof(small);
    // Index 3 is "b/slash", whose 7 characters and NUL do not fit in 3 bytes.
    EXPECT_EQ(RegEnumKeyExA(k, 3, small, &cch, NULL, NULL, NULL, NULL), ERROR_MORE_DATA);

    // The count of values starts at 9 so that the expected 0 must have been written by the call.
    DWORD subKeys = 0, maxLen = 0, values = 9;
    EXPECT_EQ(RegQueryInfoKeyA(k, NULL, NULL, NULL, &subKeys, &maxLen, NULL, &values, NULL, NULL,
                               NULL, NULL),
              ERROR_SUCCESS);
    // Only direct children count, so D below C is left out. The longest names, .values and
    // b/slash, have 7 characters without the NUL.
    EXPECT_EQ(subKeys, 5u);
    EXPECT_EQ(maxLen, 7u);
    EXPECT_EQ(values, 0u);

    // An empty or NULL subkey opens the key itself again. Closing that handle must leave k usable,
    // as the steps after the loop need it.
    struct Open
    {
        const char *sub;
        LONG result;
    } opens[] = {{"A", ERROR_SUCCESS}, {"c\\d", ERROR_SUCCESS}, {"C\\E", ERROR_FILE_NOT_FOUND},
                 {"", ERROR_SUCCESS},  {NULL, ERROR_SUCCESS},   {"x\\y", ERROR_FILE_NOT_FOUND}};
    for (const Open &o : opens) {
        SCOPED_TRACE(o.sub ? o.sub : "NULL");
        // Starts as a non-null value to prove that a failed open sets the handle to NULL.
        HKEY h = (HKEY)1;
        EXPECT_EQ(RegOpenKeyExA(k, o.sub, 0, KEY_READ, &h), o.result);
        if (o.result == ERROR_SUCCESS) {
            EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
        } else {
            EXPECT_EQ(h, nullptr);
        }
    }

    // A key with child keys cannot go; an open handle to a deleted key reports it.
    HKEY c;
    // Opened before the deletions, so that a handle to a deleted key is at hand later.
    ASSERT_EQ(RegOpenKeyExA(k, "C", 0, KEY_READ, &c), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(k, "C"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(k, "C\\D"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(k, u"c"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(k, "C"), ERROR_FILE_NOT_FOUND);
    DWORD size;
    // The stale handle is still a valid one: it reports the deletion and has to be closed. Only
    // the second close finds it invalid.
    EXPECT_EQ(RegQueryValueExA(c, "x", NULL, NULL, NULL, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(c), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(c), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(k), ERROR_SUCCESS);
    RegCloseKey(k);
}

TEST_F(RegKeyTest, RightsAndUnsupportedOptions)
{
    HKEY k, child;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zv", 0, NULL, 0, KEY_READ, NULL, &k, NULL),
        ERROR_SUCCESS);
    // The refusal comes from the handle, which was opened with KEY_READ and so may not create
    // subkeys.
    EXPECT_EQ(RegCreateKeyExA(k, "New", 0, NULL, 0, KEY_READ, NULL, &child, NULL),
              ERROR_ACCESS_DENIED);
    // Starts from the root and asks for full access, so the option is what gets refused and not
    // the rights of k.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zv\\Volatile", 0, NULL,
                              REG_OPTION_VOLATILE, KEY_ALL_ACCESS, NULL, &child, NULL),
              ERROR_CALL_NOT_IMPLEMENTED);
    EXPECT_EQ(
        RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zv", REG_OPTION_OPEN_LINK, KEY_READ, &child),
        ERROR_CALL_NOT_IMPLEMENTED);
    EXPECT_EQ(RegOpenKeyExA((HKEY)(ULONG_PTR)0x1234, "x", 0, KEY_READ, &child),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zv", 0, KEY_READ, NULL),
              ERROR_INVALID_PARAMETER);
    // The hives are apart: the user's key is not the machine's.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zv", 0, KEY_READ, &child),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(k);
}
