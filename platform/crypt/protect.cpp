// Per-user data protection: a blob is sealed with libsodium's secretbox
// (XSalsa20 and Poly1305) under a key of the current user. The key is 32
// random bytes in <root>/users/<user>/protect.key, a file only that user may
// read, made on the first use. A sealed blob is "ZVP1", the 24-byte nonce and
// the box (the data and its 16-byte tag).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/entry.h"
#include "win/crypt.h"
#include "zvplat/machine.h"

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[4] = {'Z', 'V', 'P', '1'};
constexpr size_t kHead = sizeof kMagic + crypto_secretbox_NONCEBYTES;

// The user's key, wiped when it goes.
struct Key
{
    unsigned char bytes[crypto_secretbox_KEYBYTES];
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

BOOL fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

fs::path userFolder()
{
    // The user name names a folder: keep it to one plain component.
    std::string user = zvplat::HostUserName();
    for (char &ch : user)
        if (ch == '/' || ch == '\\' || ch == 0)
            ch = '_';
    if (user.empty() || user == "." || user == "..")
        user = "User";
    return fs::path(zvplat::RootFolder()) / "users" / user;
}

// Reads the key file: a regular file of the running user that nobody else may
// read or write, holding exactly the key.
bool readKey(const fs::path &path, Key *pKey)
{
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
              (st.st_mode & (S_IRWXG | S_IRWXO)) == 0 && st.st_size == (off_t)sizeof pKey->bytes &&
              read(fd, pKey->bytes, sizeof pKey->bytes) == (ssize_t)sizeof pKey->bytes;
    close(fd);
    return ok;
}

// Makes a new key file: written in full to a private temporary file, then
// linked under its name, so another process sees no key or the whole key.
bool createKey(const fs::path &path)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec)
        return false;
    chmod(path.parent_path().c_str(), S_IRWXU);
    std::string temp = path.string() + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    Key key;
    randombytes_buf(key.bytes, sizeof key.bytes);
    bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
              write(fd, key.bytes, sizeof key.bytes) == (ssize_t)sizeof key.bytes && fsync(fd) == 0;
    close(fd);
    if (ok && link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST)
        ok = false;
    unlink(temp.c_str());
    return ok;
}

// The current user's key; made when bCreate and there is none yet.
bool userKey(bool bCreate, Key *pKey)
{
    if (sodium_init() < 0)
        return false;
    fs::path path = userFolder() / "protect.key";
    if (readKey(path, pKey))
        return true;
    std::error_code ec;
    if (!bCreate || fs::exists(fs::symlink_status(path, ec)))
        return false;
    return createKey(path) && readKey(path, pKey);
}

// The arguments this stand-in does not take: extra entropy, descriptions,
// prompts and flags other than "no user interface".
bool unsupported(const void *pDescr, DATA_BLOB *pEntropy, PVOID pvReserved, PVOID pPrompt,
                 DWORD dwFlags)
{
    return pDescr != nullptr || pEntropy != nullptr || pvReserved != nullptr ||
           pPrompt != nullptr || (dwFlags & ~(DWORD)CRYPTPROTECT_UI_FORBIDDEN) != 0;
}

bool badBlob(const DATA_BLOB *p)
{
    return p == nullptr || (p->cbData != 0 && p->pbData == nullptr);
}

BOOL protectData(DATA_BLOB *pIn, LPCWSTR szDescr, DATA_BLOB *pEntropy, PVOID pvReserved,
                 PVOID pPrompt, DWORD dwFlags, DATA_BLOB *pOut)
{
    if (badBlob(pIn) || pOut == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    if (unsupported(szDescr, pEntropy, pvReserved, pPrompt, dwFlags))
        return fail(ERROR_CALL_NOT_IMPLEMENTED);
    if (pIn->cbData > 0x7FFFFFFF - kHead - crypto_secretbox_MACBYTES)
        return fail(ERROR_INVALID_PARAMETER);
    Key key;
    if (!userKey(true, &key))
        return fail(ERROR_ACCESS_DENIED);
    size_t cb = kHead + crypto_secretbox_MACBYTES + pIn->cbData;
    BYTE *pb = (BYTE *)LocalAlloc(0, cb);
    if (pb == nullptr)
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    std::memcpy(pb, kMagic, sizeof kMagic);
    unsigned char *nonce = pb + sizeof kMagic;
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    static const unsigned char kEmpty[1] = {0};
    crypto_secretbox_easy(pb + kHead, pIn->cbData ? pIn->pbData : kEmpty, pIn->cbData, nonce,
                          key.bytes);
    pOut->cbData = (DWORD)cb;
    pOut->pbData = pb;
    return TRUE;
}

BOOL unprotectData(DATA_BLOB *pIn, LPWSTR *ppszDescr, DATA_BLOB *pEntropy, PVOID pvReserved,
                   PVOID pPrompt, DWORD dwFlags, DATA_BLOB *pOut)
{
    if (badBlob(pIn) || pOut == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    if (unsupported(nullptr, pEntropy, pvReserved, pPrompt, dwFlags))
        return fail(ERROR_CALL_NOT_IMPLEMENTED);
    if (pIn->cbData < kHead + crypto_secretbox_MACBYTES ||
        std::memcmp(pIn->pbData, kMagic, sizeof kMagic) != 0)
        return fail(ERROR_INVALID_DATA);
    Key key;
    if (!userKey(false, &key))
        return fail(ERROR_INVALID_DATA);
    size_t cb = pIn->cbData - kHead - crypto_secretbox_MACBYTES;
    BYTE *pb = (BYTE *)LocalAlloc(LMEM_ZEROINIT, cb ? cb : 1);
    if (pb == nullptr)
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    if (crypto_secretbox_open_easy(pb, pIn->pbData + kHead, pIn->cbData - kHead,
                                   pIn->pbData + sizeof kMagic, key.bytes) != 0) {
        LocalFree(pb);
        return fail(ERROR_INVALID_DATA);
    }
    if (ppszDescr != nullptr)
        *ppszDescr = nullptr;
    pOut->cbData = (DWORD)cb;
    pOut->pbData = pb;
    return TRUE;
}

} // namespace

ZVAPI BOOL WINAPI CryptProtectData(DATA_BLOB *pDataIn, LPCWSTR szDataDescr,
                                   DATA_BLOB *pOptionalEntropy, PVOID pvReserved,
                                   PVOID pPromptStruct, DWORD dwFlags, DATA_BLOB *pDataOut) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        return protectData(pDataIn, szDataDescr, pOptionalEntropy, pvReserved, pPromptStruct,
                           dwFlags, pDataOut);
    });
}

ZVAPI BOOL WINAPI CryptUnprotectData(DATA_BLOB *pDataIn, LPWSTR *ppszDataDescr,
                                     DATA_BLOB *pOptionalEntropy, PVOID pvReserved,
                                     PVOID pPromptStruct, DWORD dwFlags,
                                     DATA_BLOB *pDataOut) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        return unprotectData(pDataIn, ppszDataDescr, pOptionalEntropy, pvReserved, pPromptStruct,
                             dwFlags, pDataOut);
    });
}
