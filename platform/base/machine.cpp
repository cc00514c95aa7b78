// The machine's root folder, its stored settings and test failure injection.
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "shared_file.h"
#include "zvplat/machine.h"

namespace fs = std::filesystem;

namespace zvplat {
namespace {

// Holds this process's copy of the machine's root folder, the settings in machine.conf and the
// failures that tests ask for. Settings are read through readSettings, which loads the file once
// and then answers from its cache, and stored through writeSetting, which rereads the file,
// changes one value and replaces it. Changing the root drops the cached settings and the injected
// failures before the registered hooks run. g_lock guards this state and is not recursive, so code
// that holds it must not call RootFolder or readSettings.
std::mutex g_lock;
std::string g_root; // cached root, "" until first use

// A planned failure: `skip` calls go through first, then `count` calls fail with `error`. With
// skip 2 and count 1, only the third call fails.
struct Injected
{
    DWORD error;
    int count;
    int skip;
};
// std::less<> lets find take a string_view without building a string.
std::map<std::string, Injected, std::less<>> g_injected;
// Whether g_injected holds anything: every entry asks on every call, so the
// usual answer (nothing injected) takes no lock.
std::atomic<bool> g_anyInjected{false};
std::map<std::string, std::string> g_settings; // cached machine.conf
bool g_settingsLoaded = false;
std::vector<void (*)()> g_hooks;

std::string defaultRoot()
{
    // An empty variable counts as unset. With no ZV_PLATFORM_ROOT and HOME=/home/u the root is
    // /home/u/.zvplatform.
    if (const char *env = std::getenv("ZV_PLATFORM_ROOT"); env && *env)
        return env;
    const char *home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.zvplatform";
}

fs::path settingsFile()
{
    return fs::path(RootFolder()) / "machine.conf";
}

// machine.conf holds one "name=value" line per setting; read once per root.
std::map<std::string, std::string> readSettings()
{
    {
        // The guard must end with this block, because settingsFile below calls RootFolder, which
        // takes g_lock itself.
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_settingsLoaded)
            return g_settings;
    }
    std::map<std::string, std::string> values;
    std::ifstream in(settingsFile());
    std::string line;
    while (std::getline(in, line)) {
        // The first '=' splits the line, so "a=b=c" sets a to "b=c". A line without one is
        // skipped, and of two lines with one name the later wins.
        auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    std::lock_guard<std::mutex> guard(g_lock);
    g_settings = values;
    g_settingsLoaded = true;
    return values;
}

// Read again, changed and replaced whole under the machine-wide lock, so
// that a setting another process stored meanwhile is kept.
void writeSetting(const std::string &name, const std::string &value)
{
    std::error_code ec;
    fs::create_directories(RootFolder(), ec);
    MachineLock lock(settingsFile().string());
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Makes readSettings go to the file again, since the cache may lack what another process
        // has stored.
        g_settingsLoaded = false;
    }
    auto values = readSettings();
    values[name] = value;
    std::string text;
    for (auto &[k, v] : values)
        text += k + '=' + v + '\n';
    ReplaceFileContents(settingsFile().string(), text);
    std::lock_guard<std::mutex> guard(g_lock);
    g_settings = values;
}

unsigned long readNumber(const char *name, unsigned long fallback)
{
    auto values = readSettings();
    auto it = values.find(name);
    if (it == values.end())
        return fallback;
    char *end = nullptr;
    // Base 0 accepts decimal, 0x hexadecimal and leading-zero octal. Trailing text such as "12x"
    // gives the fallback.
    unsigned long v = std::strtoul(it->second.c_str(), &end, 0);
    return (end && *end == '\0') ? v : fallback;
}

} // namespace

std::string RootFolder()
{
    // The default is worked out once and kept, so later changes to the environment do not move the
    // root.
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_root.empty())
        g_root = defaultRoot();
    return g_root;
}

void SetRootFolder(const std::string &root)
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_root = root;
        g_injected.clear();
        g_anyInjected = false;
        g_settingsLoaded = false;
    }
    // Child processes inherit the variable, so their defaultRoot gives the same folder.
    setenv("ZV_PLATFORM_ROOT", root.c_str(), 1);
    std::error_code ec;
    fs::create_directories(root, ec);
    std::vector<void (*)()> hooks;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // The hooks run from a copy with g_lock released, so a hook may call RootFolder or
        // AddRootChangeHook without deadlock.
        hooks = g_hooks;
    }
    for (auto hook : hooks)
        hook();
}

void AddRootChangeHook(void (*hook)())
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_hooks.push_back(hook);
}

UINT SystemCodePage()
{
    return (UINT)readNumber("SystemCodePage", 1252);
}
void SetSystemCodePage(UINT cp)
{
    writeSetting("SystemCodePage", std::to_string(cp));
}
LANGID UserDefaultLanguage()
{
    return (LANGID)readNumber("UserDefaultLanguage", 0x0409);
}
void SetUserDefaultLanguage(LANGID lang)
{
    writeSetting("UserDefaultLanguage", std::to_string(lang));
}

namespace {
bool screenDepth(unsigned long bpp)
{
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}
} // namespace

int ScreenBitsPerPixel()
{
    unsigned long bpp = readNumber("ScreenBitsPerPixel", 32);
    // A stored depth outside the list, such as 15, reads as 32.
    return screenDepth(bpp) ? (int)bpp : 32;
}
bool SetScreenBitsPerPixel(int bpp)
{
    if (bpp < 0 || !screenDepth((unsigned long)bpp))
        return false;
    writeSetting("ScreenBitsPerPixel", std::to_string(bpp));
    return true;
}

namespace {
std::string driveTypeName(char drive)
{
    // 'c' and 'C' share the setting DriveType.C. The cast is needed because toupper is undefined
    // for negative char values.
    return std::string("DriveType.") + (char)std::toupper((unsigned char)drive);
}
} // namespace

void SetDriveType(char drive, UINT type)
{
    writeSetting(driveTypeName(drive), std::to_string(type));
}
// False, with *type untouched, when nothing is stored for the drive or the stored text is not a
// number.
bool StoredDriveType(char drive, UINT *type)
{
    auto values = readSettings();
    auto it = values.find(driveTypeName(drive));
    if (it == values.end())
        return false;
    char *end = nullptr;
    unsigned long v = std::strtoul(it->second.c_str(), &end, 0);
    if (!end || *end != '\0')
        return false;
    *type = (UINT)v;
    return true;
}

void InjectFailure(std::string_view function, DWORD error, int count, int skip)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Replaces an earlier plan for the same function, so its counts start afresh.
    g_injected[std::string(function)] = Injected{error, count, skip};
    g_anyInjected = true;
}

void ClearInjectedFailures()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_injected.clear();
    g_anyInjected = false;
}

// Each call uses up one skip or one failure of the plan. The entry goes with its last failure, and
// once the map is empty the flag drops, so that later calls return without the lock.
bool TakeInjectedFailure(std::string_view function)
{
    if (!g_anyInjected)
        return false;
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_injected.empty())
        return false;
    auto it = g_injected.find(function);
    if (it == g_injected.end() || it->second.count <= 0)
        return false;
    if (it->second.skip > 0) {
        it->second.skip--;
        return false;
    }
    DWORD error = it->second.error;
    if (--it->second.count == 0) {
        g_injected.erase(it);
        g_anyInjected = !g_injected.empty();
    }
    SetLastError(error);
    return true;
}

std::string HostUserName()
{
    for (const char *var : {"USER", "LOGNAME"})
        if (const char *v = std::getenv(var); v && *v)
            return v;
    // getpwuid_r: threads of one process may ask at once.
    struct passwd pwd, *pw = nullptr;
    char buf[1024];
    // The name points into buf, and the std::string returned copies it before buf goes out of
    // scope.
    if (getpwuid_r(getuid(), &pwd, buf, sizeof buf, &pw) == 0 && pw && pw->pw_name && *pw->pw_name)
        return pw->pw_name;
    return "User";
}

} // namespace zvplat
