// Resource containers: the writer, the checks at load, finding typed and
// named resources by language, and string tables through LoadString.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform_fixture.h"
#include "res_writer.h"
#include "win/loader.h"
#include "zvplat/machine.h"
#include "zvplat/resources.h"

namespace fs = std::filesystem;

namespace {

// Builds resource containers in memory with the writer, puts them on the test drive and loads them
// through the loader calls to find resources and strings. Most tests share the container made in
// SetUp, which has numeric and named entries, one dialog in two languages, an empty entry and
// several string blocks. Others build a small container and damage chosen bytes, so they depend on
// the exact layout the writer produces. A code module is also loaded with and without a container
// beside it, and the last test checks what the writer itself refuses.
std::vector<uint8_t> Bytes(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Each test loads zvres.dat or its own file and frees the module before it ends. Handles and
// pointers taken from a module are used only before that.
class ResourcesTest : public ZvPlatformTest
{
  protected:
    void SetUp() override
    {
        ZvPlatformTest::SetUp();
        zvres::ContainerWriter w;
        w.AddRaw(zvres::RES_RCDATA, 1, Bytes("abc"));
        // 34 * 3 + 6 = 108 bytes, the size expected when this entry is found again.
        w.AddRaw(513, 1025, Bytes(std::string(34 * 3 + 6, 'p')));
        w.AddRaw("MyType", "Hello", Bytes("named"));
        w.AddRaw(zvres::RES_DIALOG, 100, 0x0409, Bytes("english"));
        w.AddRaw(zvres::RES_DIALOG, 100, 0x0411, Bytes("japanese"));
        w.AddRaw(zvres::RES_BITMAP, 7, {});
        // Strings are kept in blocks of 16, with block number id / 16 + 1: ids 1 to 3 share block
        // 1 and 17 falls in block 2. Id 4 stays unused so that block 1 has a hole. The "e" is a
        // literal of its own because it is a hex digit and would be read as part of the escape
        // before it.
        w.AddStrings({{1, "Hello"},
                      {2, "Gr\xC3\xBC\xC3\x9F"
                          "e"},
                      {17, "Second block"},
                      {3, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"}}); // 3: three Japanese characters
        // 10001 / 16 is 625, so this string is alone in block 626, in slot 1.
        w.AddString(10001, "Twice");
        m_container = w.Build();
        Write("C:\\drv\\zvres.dat", m_container);
    }

    // Takes a Windows path and makes missing folders. Opening the stream empties an old file,
    // which lets a test write the same path again with fewer bytes, and the stream is closed on
    // return, so a load that follows sees the whole file.
    void Write(const std::string &winPath, const std::vector<uint8_t> &bytes)
    {
        fs::path host = zvplat::HostPath(winPath);
        fs::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    }

    HMODULE LoadData(const char *winPath)
    {
        return LoadLibraryExA(winPath, NULL, LOAD_LIBRARY_AS_DATAFILE);
    }

    std::vector<uint8_t> m_container;
};

TEST_F(ResourcesTest, TypedAndNamedResourcesAreFound)
{
    HMODULE h = LoadData("C:\\drv\\zvres.dat");
    ASSERT_NE(h, nullptr) << GetLastError();

    // "#1x" is not a number and is looked up as a name, so the type is what is missing. "MYTYPE"
    // does exist, but holds no entry with id 1, so there the name is missing.
    struct Case
    {
        const char *what;
        LPCSTR type;
        LPCSTR name;
        const char *data; // nullptr: not found with `error`
        DWORD error;
    } cases[] = {
        {"numeric type and id", MAKEINTRESOURCEA(10), MAKEINTRESOURCEA(1), "abc", 0},
        {"ids written as #number", "#10", "#1", "abc", 0},
        {"named type and name ignore case", "mytype", "HELLO", "named", 0},
        {"an empty resource", MAKEINTRESOURCEA(2), MAKEINTRESOURCEA(7), "", 0},
        {"missing name", MAKEINTRESOURCEA(10), MAKEINTRESOURCEA(2), nullptr,
         ERROR_RESOURCE_NAME_NOT_FOUND},
        {"missing type", MAKEINTRESOURCEA(514), MAKEINTRESOURCEA(1), nullptr,
         ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"a name is not an id", "MYTYPE", MAKEINTRESOURCEA(1), nullptr,
         ERROR_RESOURCE_NAME_NOT_FOUND},
        {"#number that is not one", "#1x", "#1", nullptr, ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        // The name comes before the type here, while FindResourceExA below takes the type first.
        HRSRC hr = FindResourceA(h, c.name, c.type);
        if (c.data == nullptr) {
            EXPECT_EQ(hr, nullptr);
            EXPECT_EQ(GetLastError(), c.error);
            continue;
        }
        ASSERT_NE(hr, nullptr);
        const void *p = LockResource(LoadResource(h, hr));
        ASSERT_NE(p, nullptr);
        // The empty resource passes here too: it is found and has an address, with size 0.
        ASSERT_EQ(SizeofResource(h, hr), strlen(c.data));
        EXPECT_EQ(std::memcmp(p, c.data, strlen(c.data)), 0);
    }

    HRSRC hPaper = FindResourceW(h, MAKEINTRESOURCEW(1025), MAKEINTRESOURCEW(513));
    ASSERT_NE(hPaper, nullptr);
    EXPECT_EQ(SizeofResource(h, hPaper), 108u);
    EXPECT_EQ((uintptr_t)LoadResource(h, hPaper) % 4, 0u);     // data is 4-aligned
    // The address of a local array stands for a module that does not own the resource, and the
    // call must give NULL.
    EXPECT_EQ(LoadResource((HMODULE)&cases, hPaper), nullptr); // a handle of another module
    EXPECT_TRUE(FreeLibrary(h));
}

TEST_F(ResourcesTest, LanguageIsChosenAsWindowsDoes)
{
    HMODULE h = LoadData("C:\\drv\\zvres.dat");
    ASSERT_NE(h, nullptr);
    // Turns a lookup into its text, or "-" when nothing was found. In that case no other call is
    // made, so the error code of the lookup is still there to check.
    auto text = [&](HRSRC hr) {
        return hr ? std::string((const char *)LoadResource(h, hr), SizeofResource(h, hr))
                  : std::string("-");
    };
    EXPECT_EQ(text(FindResourceExA(h, MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(100), 0x0411)),
              "japanese");
    EXPECT_EQ(text(FindResourceExA(h, MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(100), 0x0409)),
              "english");
    // The dialog exists in two other languages, but neither is given in place of the one asked
    // for.
    EXPECT_EQ(text(FindResourceExA(h, MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(100), 0x0407)), "-");
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_LANG_NOT_FOUND);
    EXPECT_EQ(text(FindResourceA(h, MAKEINTRESOURCEA(100), MAKEINTRESOURCEA(5))), "english");
    zvplat::SetUserDefaultLanguage(0x0411);
    // The same handle now gives the other text, so the language is chosen at each lookup and not
    // when the module is loaded.
    EXPECT_EQ(text(FindResourceA(h, MAKEINTRESOURCEA(100), MAKEINTRESOURCEA(5))), "japanese");
    EXPECT_TRUE(FreeLibrary(h));
}

TEST_F(ResourcesTest, LoadStringCopiesAndTruncates)
{
    HMODULE h = LoadData("C:\\drv\\zvres.dat");
    ASSERT_NE(h, nullptr);
    // The result counts characters without the NUL. "Hello" needs size 6 to fit; size 5 leaves
    // room for 4 characters, and size 1 for the NUL alone.
    struct Case
    {
        UINT id;
        int cch;
        int result;
        const char16_t *text;
    } cases[] = {
        {1, 100, 5, u"Hello"},
        {1, 6, 5, u"Hello"},
        {1, 5, 4, u"Hell"}, // cut to size - 1, then terminated
        {1, 1, 0, u""},
        {17, 100, 12, u"Second block"},
        {10001, 100, 5, u"Twice"},
        {4, 100, 0, u""},    // a hole in an existing block
        {5000, 100, 0, u""}, // no such block
    };
    for (const Case &c : cases) {
        // Puts id and size in one number: 1006 is string 1 with size 6.
        SCOPED_TRACE(c.id * 1000 + c.cch);
        WCHAR buf[100];
        // Shows that a missing string still writes a terminator, since the buffer would otherwise
        // start with 'x'.
        buf[0] = u'x';
        EXPECT_EQ(LoadStringW(h, c.id, buf, c.cch), c.result);
        EXPECT_EQ(std::u16string(buf), c.text);
    }

    // Size 0 hands out a read-only pointer to the counted string itself.
    LPCWSTR p = nullptr;
    EXPECT_EQ(LoadStringW(h, 17, reinterpret_cast<LPWSTR>(&p), 0), 12);
    ASSERT_NE(p, nullptr);
    // The length is given because the stored string is counted and need not end in a NUL. The text
    // is compared before FreeLibrary, as p points into the module.
    EXPECT_EQ(std::u16string(p, 12), u"Second block");
    EXPECT_EQ(LoadStringW(h, 4, reinterpret_cast<LPWSTR>(&p), 0), 0);
    // p still held the address of string 17, so the failed call must have cleared it.
    EXPECT_EQ(p, nullptr);
    EXPECT_TRUE(FreeLibrary(h));
}

TEST_F(ResourcesTest, LoadStringAConvertsToTheSystemCodePage)
{
    HMODULE h = LoadData("C:\\drv\\zvres.dat");
    ASSERT_NE(h, nullptr);
    char buf[32];
    // The two letters outside ASCII take two bytes each in the UTF-8 source but one each in this
    // code page, so the five characters give 5 bytes.
    EXPECT_EQ(LoadStringA(h, 2, buf, sizeof buf), 5);
    EXPECT_EQ(std::string(buf), "Gr\xFC\xDF"
                                "e");
    EXPECT_EQ(LoadStringA(h, 2, buf, 3), 2);
    EXPECT_EQ(std::string(buf), "Gr");

    // In code page 932 a cut never leaves half of a double-byte character.
    zvplat::SetSystemCodePage(932);
    EXPECT_EQ(LoadStringA(h, 3, buf, sizeof buf), 6);
    EXPECT_EQ(std::string(buf), "\x93\xFA\x96\x7B\x8C\xEA");
    // Size 4 leaves 3 bytes for text. The first character takes 2 and the second would need 2
    // more, so only one is copied.
    EXPECT_EQ(LoadStringA(h, 3, buf, 4), 2);
    EXPECT_EQ(std::string(buf), "\x93\xFA");
    EXPECT_TRUE(FreeLibrary(h));
}

TEST_F(ResourcesTest, CodeModulesTakeTheContainerBesideThem)
{
    fs::path dir = zvplat::HostPath("C:\\WINDOWS\\system32");
    fs::create_directories(dir);
    fs::copy_file(ZV_TEST_MODULE, dir / "zvtestmod.so");
    // Without a container the module still loads in both ways, and only the lookup fails, with an
    // error of its own. Each pass frees the module, so the second loop loads it anew.
    for (DWORD dwFlags : {0u, (DWORD)LOAD_LIBRARY_AS_DATAFILE}) {
        SCOPED_TRACE(dwFlags);
        HMODULE h = LoadLibraryExA("zvtestmod.so", NULL, dwFlags);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(FindResourceA(h, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(10)), nullptr);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_DATA_NOT_FOUND);
        EXPECT_TRUE(FreeLibrary(h));
    }
    // The container is found by the module's full file name with .res added, so the .so stays in
    // the name.
    Write("C:\\WINDOWS\\system32\\zvtestmod.so.res", m_container);
    for (DWORD dwFlags : {0u, (DWORD)LOAD_LIBRARY_AS_DATAFILE}) {
        SCOPED_TRACE(dwFlags);
        HMODULE h = LoadLibraryExA("zvtestmod.so", NULL, dwFlags);
        ASSERT_NE(h, nullptr);
        WCHAR buf[16];
        EXPECT_EQ(LoadStringW(h, 1, buf, 16), 5);
        EXPECT_TRUE(FreeLibrary(h));
    }
    // A container loaded as a code module has resources and no entries.
    HMODULE h = LoadLibraryA("C:\\drv\\zvres.dat");
    ASSERT_NE(h, nullptr);
    EXPECT_NE(FindResourceA(h, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(10)), nullptr);
    EXPECT_EQ(GetProcAddress(h, "ZvTestAdd"), nullptr);
    EXPECT_TRUE(FreeLibrary(h));
}

// Mutations of a one-entry container: 16-byte header, one 20-byte entry
// (type 10, id 1, offset 36, size 8), 8 bytes of data; 44 bytes in all.
TEST_F(ResourcesTest, MalformedContainersAreRefusedAtLoad)
{
    zvres::ContainerWriter w;
    w.AddRaw(zvres::RES_RCDATA, 1, Bytes("12345678"));
    const std::vector<uint8_t> good = w.Build();
    // The offsets patched below hold only for this exact layout, so a change in the writer stops
    // the test here.
    ASSERT_EQ(good.size(), 44u);
    // Writes v with the low byte first over four bytes at the given place. It works on a copy, so
    // good stays whole and calls can be nested to change two fields.
    auto put32 = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            b[at + i] = (uint8_t)(v >> (8 * i));
        return b;
    };
    // Two cases aim at 32-bit overflow. 0x0CCCCCCC entries of 20 bytes plus the 16-byte header
    // come to exactly 2^32, which wraps to 0 and would seem to fit. Offset 40 plus size 0xFFFFFFFC
    // wraps to 36, which also lies inside the 44 bytes.
    struct Case
    {
        const char *what;
        // The entry starts at 16, so 16 + 4 is its id, 16 + 12 its data offset and 16 + 16 its
        // size. Offset 36 with size 9 ends at 45, one past the file. A name offset of 44 is the
        // file's length, so no byte is left there, while 40 lies inside, but its count of 0x3635
        // units runs far beyond the end.
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"one byte short of the header", std::vector<uint8_t>(good.begin(), good.begin() + 15)},
        {"header only, one entry announced", std::vector<uint8_t>(good.begin(), good.begin() + 16)},
        {"data one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"bad magic", put32(good, 0, 0x53525658)},
        {"unknown version", put32(good, 4, 2)},
        {"oversize count", put32(good, 8, 0x0CCCCCCC)},
        {"offset past the end", put32(good, 16 + 12, 48)},
        {"size past the end", put32(good, 16 + 16, 9)},
        {"offset and size wrap around", put32(put32(good, 16 + 12, 40), 16 + 16, 0xFFFFFFFC)},
        {"misaligned data", put32(good, 16 + 12, 37)},
        {"numeric id above 0xFFFF", put32(good, 16 + 4, 0x10000)},
        {"name offset outside the file", put32(good, 16 + 4, ZVRES_NAMED | 44)},
        {"name running past the end",
         put32(good, 16 + 4, ZVRES_NAMED | 40)}, // count 0x3635 ("56") at 40
    };
    Write("C:\\drv\\good.dat", good);
    // The unchanged container has to load, or the refusals below would prove nothing about the
    // changes.
    HMODULE hGood = LoadData("C:\\drv\\good.dat");
    ASSERT_NE(hGood, nullptr);
    EXPECT_TRUE(FreeLibrary(hGood));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Write("C:\\drv\\bad.dat", c.bytes);
        SetLastError(0);
        EXPECT_EQ(LoadData("C:\\drv\\bad.dat"), nullptr);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_BAD_FORMAT);
        // The same file must be refused as a code module too, not only as a data file.
        EXPECT_EQ(LoadLibraryA("C:\\drv\\bad.dat"), nullptr);
    }
}

// A string block whose counts run past its end yields no string, and no read past it.
TEST_F(ResourcesTest, MalformedStringBlockIsNotReadPast)
{
    zvres::ContainerWriter w;
    // As 16-bit units: string 0 has length 0, string 1 announces 9 units but only 'a' follows, and
    // the block ends there. It is added as raw data because the writer does not take string blocks
    // through AddRaw.
    w.AddRaw(zvres::RES_RCDATA, 1, {0x00, 0x00, 0x09, 0x00, 'a', 0x00});
    std::vector<uint8_t> bytes = w.Build();
    // Byte 16 is the first after the header, the low byte of the entry's type, which changes from
    // 10 to 6.
    bytes[16] = 6; // retype the entry as string block 1 (strings 0..15)
    Write("C:\\drv\\block.dat", bytes);
    HMODULE h = LoadData("C:\\drv\\block.dat");
    // The load succeeds: the lengths inside a string block are not checked there, so LoadString
    // has to keep within the block by itself.
    ASSERT_NE(h, nullptr);
    WCHAR buf[16];
    EXPECT_EQ(LoadStringW(h, 0, buf, 16), 0); // empty
    EXPECT_EQ(LoadStringW(h, 1, buf, 16), 0); // 9 units announced, 1 present
    EXPECT_EQ(LoadStringW(h, 2, buf, 16), 0); // beyond the block's end
    EXPECT_TRUE(FreeLibrary(h));
}

// Uses no fixture, as nothing is written to disk or loaded.
TEST(ResourceWriter, RefusesWhatCannotBeWritten)
{
    zvres::ContainerWriter w;
    w.AddRaw(10, 1, Bytes("x"));
    EXPECT_THROW(w.AddRaw(10, 1, Bytes("y")), std::invalid_argument); // duplicate
    EXPECT_THROW(w.AddRaw(zvres::RES_STRING, 1, Bytes("y")),
                 std::invalid_argument); // strings go through AddString
    // Numeric ids end at 0xFFFF, or 65535.
    EXPECT_THROW(zvres::Key(70000), std::invalid_argument);
    EXPECT_THROW(zvres::Key(""), std::invalid_argument);
    EXPECT_THROW(w.AddString(5, "\xC3"), std::invalid_argument);     // cut UTF-8
    EXPECT_THROW(w.AddString(5, "\xC0\xAF"), std::invalid_argument); // overlong UTF-8
    // Id 5 is still free, so the two refused calls above left nothing behind in the writer.
    w.AddString(5, "ok");
    EXPECT_THROW(w.AddString(5, "again"), std::invalid_argument);
    // The language is part of what makes an entry unique, so the same id is accepted again under
    // another one.
    EXPECT_NO_THROW(w.AddString(5, "other language", 0x0411));
}

} // namespace
