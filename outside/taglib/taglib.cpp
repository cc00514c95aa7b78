// Tag library stand-in: the tag data of each printer lives under the machine
// root, one folder per category, one record file and one name file per sub-id.
// Records of category 3 inserted by the user answer TAG_USERENTRY to the name
// query; seeded (factory) records answer TAG_OK.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "taglib.h"
#include "zvplat/machine.h"

namespace fs = std::filesystem;

namespace {

// The object behind the HANDLE that callers hold, created by ZVTAGOpenTag and deleted by
// ZVTAGCloseTag. It keeps no file open and caches nothing: the entries go to the files at each
// call.
struct TagHandle
{
    uint32_t magic;
    fs::path folder; // <root>/tagdata/<printer>
};
constexpr uint32_t kTagMagic = 0x54414748;

// Turns a caller's handle back into the object, or null when it is null or its magic differs. The
// magic is read through the pointer, so a non-null handle must point to readable memory.
TagHandle *HandleOf(HANDLE h)
{
    auto *tag = static_cast<TagHandle *>(h);
    return (tag != nullptr && tag->magic == kTagMagic) ? tag : nullptr;
}

// The handle for an entry that takes a record: null when the handle is not
// one, the record is missing or its size negative, or the entry's failure
// is injected.
TagHandle *RecordEntry(HANDLE h, const void *pvRecord, LONG cbRecord, const char *pszEntry)
{
    TagHandle *tag = HandleOf(h);
    // The injected failure is asked for last, so a call refused for its arguments never reaches
    // it. Callers pass their own __func__, which makes the exported name the key.
    if (tag == nullptr || pvRecord == NULL || cbRecord < 0 || zvplat::TakeInjectedFailure(pszEntry))
        return nullptr;
    return tag;
}

fs::path CategoryFolder(TagHandle *tag, LONG lCategory)
{
    return tag->folder / ("cat" + std::to_string(lCategory));
}

// Category 3, sub-id 12 and ".rec" give <folder>/cat3/12.rec; ".name" and ".user" files sit beside
// it.
fs::path RecordFile(TagHandle *tag, LONG lCategory, LONG lSubId, const char *ext)
{
    return CategoryFolder(tag, lCategory) / (std::to_string(lSubId) + ext);
}

// Lists the sub-ids of a category in ascending order. The .rec file alone makes a record exist
// here. A missing category folder sets the error code, so the loop never runs and the list is
// empty.
std::vector<WORD> SubIds(TagHandle *tag, LONG lCategory)
{
    std::vector<WORD> ids;
    std::error_code ec;
    for (fs::directory_iterator it(CategoryFolder(tag, lCategory), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->path().extension() != ".rec")
            continue;
        std::string stem = it->path().stem().string();
        char *pEnd = nullptr;
        unsigned long v = strtoul(stem.c_str(), &pEnd, 10);
        // The stem must be a number to its last character and fit a WORD: "12a" and "65536" are
        // passed over instead of being cut to a wrong id.
        if (pEnd && *pEnd == '\0' && v <= 0xFFFF)
            ids.push_back((WORD)v);
    }
    // Directory order is unspecified. ZVTAGSubInsert relies on the last element being the highest
    // id.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// When the file cannot be opened, out keeps its former content, so callers that ignore the result
// start with an empty string.
bool ReadFile(const fs::path &path, std::string &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteFile(const fs::path &path, const void *data, size_t size)
{
    std::error_code ec;
    // Category folders come into being with their first write. The error code is not looked at
    // because the stream then fails to open and the result reports it.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char *>(data), (std::streamsize)size);
    return (bool)out;
}

// A printer name becomes a folder name: characters that a path treats
// specially are replaced, so a name cannot reach outside the tag data.
std::string FolderName(const char *pszPrinter)
{
    std::string name;
    // Distinct printer names can share a folder: "A:1" and "A.1" both become "A_1".
    for (const char *p = pszPrinter; *p; p++)
        name += (*p == '/' || *p == '\\' || *p == ':' || *p == '.') ? '_' : *p;
    return name;
}

} // namespace

// Answers 1 with a new handle that the caller must give to ZVTAGCloseTag, or 0 with *phTag
// untouched.
ZVEXPORT LONG ZVTAGOpenTag(HANDLE *phTag, LPCSTR pszPrinter, LONG /*lLanguage*/)
{
    if (phTag == NULL || pszPrinter == NULL || *pszPrinter == 0 ||
        zvplat::TakeInjectedFailure(__func__))
        return 0;
    auto *tag = new TagHandle{kTagMagic,
                              fs::path(zvplat::RootFolder()) / "tagdata" / FolderName(pszPrinter)};
    std::error_code ec;
    fs::create_directories(tag->folder, ec);
    *phTag = tag;
    return 1;
}

ZVEXPORT LONG ZVTAGCloseTag(HANDLE hTag)
{
    TagHandle *tag = HandleOf(hTag);
    if (tag == nullptr)
        return 0;
    tag->magic = 0;
    delete tag;
    return TAG_OK;
}

// Answers the number of ids, so a first call with a null pwIds gives the size to allocate. No
// buffer size is passed: pwIds must have room for all of them.
ZVEXPORT LONG ZVTAGGetSubID(HANDLE hTag, WORD *pwIds, LONG lCategory)
{
    TagHandle *tag = HandleOf(hTag);
    if (tag == nullptr || zvplat::TakeInjectedFailure(__func__))
        return 0;
    std::vector<WORD> ids = SubIds(tag, lCategory);
    if (pwIds != NULL)
        std::copy(ids.begin(), ids.end(), pwIds);
    return (LONG)ids.size();
}

ZVEXPORT LONG ZVTAGGetSubName(HANDLE hTag, LONG lSubId, LPSTR pszName, LONG lCategory)
{
    TagHandle *tag = HandleOf(hTag);
    if (tag == nullptr || pszName == NULL || zvplat::TakeInjectedFailure(__func__))
        return -1;
    std::string name;
    // The record file decides whether the sub-id exists. With only the name file missing, the call
    // succeeds with an empty name.
    if (!fs::exists(RecordFile(tag, lCategory, lSubId, ".rec")))
        return -1;
    ReadFile(RecordFile(tag, lCategory, lSubId, ".name"), name);
    // A longer name is cut to leave room for the terminator, so TAG_NAME_MAX bytes are enough for
    // pszName.
    size_t cch = std::min(name.size(), (size_t)TAG_NAME_MAX - 1);
    memcpy(pszName, name.data(), cch);
    pszName[cch] = 0;
    // ZVTAGSubInsert leaves the .user marker in whatever category it writes, but it counts only in
    // this one.
    if (lCategory == TAGCAT_USERPAPER && fs::exists(RecordFile(tag, lCategory, lSubId, ".user")))
        return TAG_USERENTRY;
    return TAG_OK;
}

ZVEXPORT LONG ZVTAGGetSubstance(HANDLE hTag, LONG lSubId, PVOID pvRecord, LONG cbRecord,
                                LONG lCategory)
{
    TagHandle *tag = RecordEntry(hTag, pvRecord, cbRecord, __func__);
    if (tag == nullptr)
        return 0;
    std::string bytes;
    // A stored record shorter than the request fails with the caller's buffer untouched; of a
    // longer one the first cbRecord bytes are given, such as 60 of 100.
    if (!ReadFile(RecordFile(tag, lCategory, lSubId, ".rec"), bytes) ||
        bytes.size() < (size_t)cbRecord)
        return 0;
    memcpy(pvRecord, bytes.data(), (size_t)cbRecord);
    return TAG_OK;
}

// Writes the record over the first bytes of the sub-record; a longer stored
// record keeps its remaining bytes.
ZVEXPORT LONG ZVTAGSubChange(HANDLE hTag, LONG lSubId, LPCVOID pvRecord, LONG cbRecord,
                             LONG lCategory)
{
    TagHandle *tag = RecordEntry(hTag, pvRecord, cbRecord, __func__);
    if (tag == nullptr)
        return 0;
    fs::path path = RecordFile(tag, lCategory, lSubId, ".rec");
    std::string bytes;
    // Only an existing record can be changed; a new one needs ZVTAGSubInsert or ZVTAGSeedRecord.
    if (!ReadFile(path, bytes))
        return 0;
    if (bytes.size() < (size_t)cbRecord)
        bytes.resize((size_t)cbRecord);
    memcpy(bytes.data(), pvRecord, (size_t)cbRecord);
    return WriteFile(path, bytes.data(), bytes.size()) ? TAG_OK : 0;
}

ZVEXPORT LONG ZVTAGSubInsert(HANDLE hTag, LPCVOID pvRecord, LPCSTR pszName, LONG cbRecord,
                             LONG lCategory)
{
    TagHandle *tag = RecordEntry(hTag, pvRecord, cbRecord, __func__);
    if (tag == nullptr)
        return -1;
    std::vector<WORD> ids = SubIds(tag, lCategory);
    // The new id is one above the highest, and gaps are not filled: after 1, 2 and 7 comes 8. Once
    // 65535 is taken, inserting fails even if lower ids are free.
    LONG lId = ids.empty() ? 1 : (LONG)ids.back() + 1;
    if (lId > 0xFFFF)
        return -1;
    std::string name = pszName ? std::string(pszName).substr(0, TAG_NAME_MAX - 1) : "";
    // The .rec file goes last because it is what makes the record visible to SubIds: if the name
    // or the marker cannot be written, no new id appears.
    if (!WriteFile(RecordFile(tag, lCategory, lId, ".name"), name.data(), name.size()) ||
        !WriteFile(RecordFile(tag, lCategory, lId, ".user"), "", 0) ||
        !WriteFile(RecordFile(tag, lCategory, lId, ".rec"), pvRecord, (size_t)cbRecord))
        return -1;
    return lId;
}

ZVEXPORT LONG ZVTAGSubDelete(HANDLE hTag, LONG lSubId, LONG lCategory)
{
    TagHandle *tag = HandleOf(hTag);
    if (tag == nullptr || zvplat::TakeInjectedFailure(__func__))
        return 0;
    std::error_code ec;
    // Only the removal of the record file decides the answer. The other two may be absent, as a
    // seeded record has no marker of its own.
    bool bRemoved = fs::remove(RecordFile(tag, lCategory, lSubId, ".rec"), ec);
    fs::remove(RecordFile(tag, lCategory, lSubId, ".name"), ec);
    fs::remove(RecordFile(tag, lCategory, lSubId, ".user"), ec);
    return bRemoved ? TAG_OK : 0;
}

// Names are compared exactly, case included. If several records share a name, the lowest id wins,
// since SubIds is ascending.
ZVEXPORT LONG ZVTAGGetIDFromName(HANDLE hTag, LPCSTR pszName, LONG lCategory)
{
    TagHandle *tag = HandleOf(hTag);
    if (tag == nullptr || pszName == NULL)
        return -1;
    for (WORD id : SubIds(tag, lCategory)) {
        // Declared inside the loop so that a record without a name file is compared as empty, not
        // with the previous record's name.
        std::string name;
        ReadFile(RecordFile(tag, lCategory, id, ".name"), name);
        if (name == pszName)
            return id;
    }
    return -1;
}

// The stand-in keeps one copy of the data, so there is nothing to merge.
ZVEXPORT LONG ZVTAGMergeDat(HANDLE hTag, LONG /*lCategory*/)
{
    return HandleOf(hTag) ? TAG_OK : 0;
}

ZVEXPORT LONG ZVTAGGetVersion(HANDLE hTag, LPDWORD pdwVersion)
{
    if (HandleOf(hTag) == nullptr || pdwVersion == NULL)
        return 0;
    *pdwVersion = 1;
    return TAG_OK;
}

// The version is accepted but not stored; ZVTAGGetVersion goes on answering 1.
ZVEXPORT LONG ZVTAGSetVersion(HANDLE hTag, DWORD /*dwVersion*/)
{
    return HandleOf(hTag) ? TAG_OK : 0;
}

// Test and set-up control: stores a factory (seeded) record under a given sub-id.
ZVEXPORT LONG ZVTAGSeedRecord(HANDLE hTag, LONG lSubId, LPCVOID pvRecord, LPCSTR pszName,
                              LONG cbRecord, LONG lCategory)
{
    TagHandle *tag = HandleOf(hTag);
    // The sub-id is limited to the range SubIds lists; a record outside it would be stored but
    // never enumerated.
    if (tag == nullptr || pvRecord == NULL || cbRecord < 0 || lSubId < 0 || lSubId > 0xFFFF)
        return 0;
    std::string name = pszName ? pszName : "";
    // No .user marker is written, which is what sets a seeded record apart from an inserted one.
    // An existing record under the same id is overwritten.
    return WriteFile(RecordFile(tag, lCategory, lSubId, ".name"), name.data(), name.size()) &&
                   WriteFile(RecordFile(tag, lCategory, lSubId, ".rec"), pvRecord, (size_t)cbRecord)
               ? TAG_OK
               : 0;
}
