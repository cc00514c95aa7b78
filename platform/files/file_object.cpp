// The open-file object and the table of opens that the sharing rules check.
#include "file_object.h"

#include <unistd.h>

#include <map>

namespace zvplat::files {
namespace {

// Keeps a process-wide table of open files and applies the sharing rules to it. ShareTryAdd checks
// a new open against the entries for the same device and inode and registers it under one lock, so
// two conflicting opens cannot both get in. ShareAllows and ShareAllowsDelete ask without
// registering, and destroying a FileObject takes its entry out.
std::mutex g_shareLock;
// Keyed by device and inode, so two names of one file meet in the same range. The pointers own
// nothing.
std::multimap<std::pair<dev_t, ino_t>, FileObject *> g_opens;

// Whether an open with `access` and `share` can sit beside `other`.
bool compatible(const FileObject *other, DWORD access, DWORD share, bool deleteOnClose)
{
    // The test runs both ways: an open with kRead and share 0 passes only beside opens that share
    // reading and hold neither read nor write access.
    if ((access & kRead) && !(other->share & FILE_SHARE_READ))
        return false;
    if ((access & kWrite) && !(other->share & FILE_SHARE_WRITE))
        return false;
    if ((other->access & kRead) && !(share & FILE_SHARE_READ))
        return false;
    if ((other->access & kWrite) && !(share & FILE_SHARE_WRITE))
        return false;
    if ((other->deleteOnClose && !(share & FILE_SHARE_DELETE)) ||
        (deleteOnClose && !(other->share & FILE_SHARE_DELETE)))
        return false;
    return true;
}

} // namespace

FileObject::~FileObject()
{
    // The entry is looked up by dev and ino, so these must not change after ShareTryAdd, or a
    // dangling pointer would stay in the table.
    ShareRemove(this);
    if (fd >= 0)
        ::close(fd);
    if (deleteOnClose && !hostPath.empty())
        ::unlink(hostPath.c_str());
}

bool ShareTryAdd(FileObject *file)
{
    std::lock_guard<std::mutex> guard(g_shareLock);
    auto range = g_opens.equal_range({file->dev, file->ino});
    for (auto it = range.first; it != range.second; ++it)
        if (!compatible(it->second, file->access, file->share, file->deleteOnClose))
            return false;
    g_opens.emplace(std::make_pair(file->dev, file->ino), file);
    return true;
}

void ShareRemove(FileObject *file)
{
    std::lock_guard<std::mutex> guard(g_shareLock);
    auto range = g_opens.equal_range({file->dev, file->ino});
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == file) {
            g_opens.erase(it);
            return;
        }
    }
}

bool ShareAllows(dev_t dev, ino_t ino, DWORD access, DWORD share)
{
    std::lock_guard<std::mutex> guard(g_shareLock);
    auto range = g_opens.equal_range({dev, ino});
    for (auto it = range.first; it != range.second; ++it)
        if (!compatible(it->second, access, share, false))
            return false;
    return true;
}

bool ShareAllowsDelete(dev_t dev, ino_t ino)
{
    std::lock_guard<std::mutex> guard(g_shareLock);
    auto range = g_opens.equal_range({dev, ino});
    for (auto it = range.first; it != range.second; ++it)
        if (!(it->second->share & FILE_SHARE_DELETE))
            return false;
    return true;
}

} // namespace zvplat::files
