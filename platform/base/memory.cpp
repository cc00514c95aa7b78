// Global, local and private-heap allocations. Every block carries a small
// header with its size so that the size queries and reallocation work; handles
// are the block itself (fixed memory), so Lock returns the handle.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "win/base.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace {

// Serves three families of calls from one block layout. allocBlock, headOf, freeBlock and
// reallocBlock do the work; the Global functions build on them, and the Local ones share the same
// helpers or call their Global twins, so blocks of the two families are interchangeable. A private
// heap adds a locked set of its live blocks, which HeapFree and HeapReAlloc consult before they
// touch a pointer and HeapDestroy walks to free what is left.
constexpr size_t kHeader = 16;          // keeps the block 16-byte aligned
constexpr uint32_t kMagic = 0x5A564D45; // marks a block of ours

struct BlockHead
{
    uint32_t magic;
    uint32_t pad;
    size_t size;
};
// headOf steps back kHeader bytes to reach the struct, so the two sizes must agree.
static_assert(sizeof(BlockHead) == kHeader);

void *allocBlock(size_t size, bool zero)
{
    // Keeps the sum below from wrapping round to a tiny allocation. A size of 0 passes and still
    // yields a non-null block, as the header is always there.
    if (size > (SIZE_MAX - kHeader))
        return nullptr;
    auto *head = static_cast<BlockHead *>(zero ? std::calloc(1, kHeader + size)
                                               : std::malloc(kHeader + size));
    if (head == nullptr)
        return nullptr;
    head->magic = kMagic;
    head->pad = 0;
    head->size = size;
    return reinterpret_cast<BYTE *>(head) + kHeader;
}

// Steps back 16 bytes from p and accepts the header by its magic. Null gives null; for any other p
// those 16 bytes must be readable.
BlockHead *headOf(const void *p)
{
    if (p == nullptr)
        return nullptr;
    auto *head =
        reinterpret_cast<BlockHead *>(const_cast<BYTE *>(static_cast<const BYTE *>(p)) - kHeader);
    return head->magic == kMagic ? head : nullptr;
}

void freeBlock(void *p)
{
    BlockHead *head = headOf(p);
    if (head == nullptr)
        return;
    head->magic = 0;
    std::free(head);
}

// Moves the data to a new block and frees the old one last, so when no memory can be had the old
// block is still valid. Growing from 10 to 25 bytes copies 10 and, with `zero`, clears the other
// 15; shrinking from 25 to 10 copies 10.
void *reallocBlock(void *p, size_t size, bool zero)
{
    BlockHead *head = headOf(p);
    if (head == nullptr)
        return nullptr;
    size_t old = head->size;
    void *q = allocBlock(size, false);
    if (q == nullptr)
        return nullptr;
    std::memcpy(q, p, old < size ? old : size);
    if (zero && size > old)
        std::memset(static_cast<BYTE *>(q) + old, 0, size - old);
    freeBlock(p);
    return q;
}

// A private heap is a set of blocks freed together by HeapDestroy.
struct Heap
{
    // Held by HeapAlloc, HeapReAlloc and HeapFree while they look at or change `blocks`.
    std::mutex lock;
    std::unordered_set<void *> blocks;
};

// GetProcessHeap hands out its address. It is a static object, so HeapDestroy must refuse it
// rather than delete it.
Heap g_processHeap;

Heap *heapOf(HANDLE h)
{
    return static_cast<Heap *>(h);
}

// A block for GlobalAlloc and LocalAlloc: NULL with ERROR_NOT_ENOUGH_MEMORY
// when none can be had.
void *newBlock(size_t size, bool zero)
{
    void *p = allocBlock(size, zero);
    if (p == nullptr)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

} // namespace

ZVAPI HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    return zvplat::Entry(__func__, (HGLOBAL)NULL, [&]() -> HGLOBAL {
        // Only the zeroing flag is looked at, so a request for movable memory gets a fixed block
        // as well.
        return newBlock(dwBytes, (uFlags & GMEM_ZEROINIT) != 0);
    });
}

ZVAPI HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags)
{
    return zvplat::Entry(__func__, (HGLOBAL)NULL, [&]() -> HGLOBAL {
        void *p = reallocBlock(hMem, dwBytes, (uFlags & GMEM_ZEROINIT) != 0);
        if (p == nullptr)
            SetLastError(hMem == NULL ? ERROR_INVALID_HANDLE : ERROR_NOT_ENOUGH_MEMORY);
        return p;
    });
}

ZVAPI HGLOBAL WINAPI GlobalFree(HGLOBAL hMem)
{
    return zvplat::Entry(__func__, hMem, [&]() -> HGLOBAL {
        // Success is NULL, and failure is the handle handed back. Freeing NULL therefore counts as
        // success.
        if (hMem != NULL && headOf(hMem) == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return hMem;
        }
        freeBlock(hMem);
        return NULL;
    });
}

ZVAPI LPVOID WINAPI GlobalLock(HGLOBAL hMem)
{
    return zvplat::Entry(__func__, (LPVOID)NULL, [&]() -> LPVOID {
        if (headOf(hMem) == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return NULL;
        }
        return hMem;
    });
}

ZVAPI BOOL WINAPI GlobalUnlock(HGLOBAL hMem)
{
    // Fixed memory has no lock count: the result is FALSE with no error.
    SetLastError(headOf(hMem) ? NO_ERROR : ERROR_INVALID_HANDLE);
    return FALSE;
}

ZVAPI SIZE_T WINAPI GlobalSize(HGLOBAL hMem)
{
    // 0 stands both for an empty block and for a handle that headOf rejects; last error is left
    // alone.
    BlockHead *head = headOf(hMem);
    return head ? head->size : 0;
}

ZVAPI HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes)
{
    return zvplat::Entry(__func__, (HLOCAL)NULL, [&]() -> HLOCAL {
        return newBlock(uBytes, (uFlags & LMEM_ZEROINIT) != 0);
    });
}

ZVAPI HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags)
{
    // The flags are tested there against GMEM_ZEROINIT, so LMEM_ZEROINIT must have the same value.
    return GlobalReAlloc(hMem, uBytes, uFlags);
}

ZVAPI HLOCAL WINAPI LocalFree(HLOCAL hMem)
{
    return GlobalFree(hMem);
}
ZVAPI SIZE_T WINAPI LocalSize(HLOCAL hMem)
{
    return GlobalSize(hMem);
}

// The arguments are ignored, so a heap has no size limit of its own. The handle is the address of
// the Heap, which lives until HeapDestroy.
ZVAPI HANDLE WINAPI HeapCreate(DWORD, SIZE_T, SIZE_T)
{
    return zvplat::Entry(__func__, (HANDLE)NULL,
                         [&]() -> HANDLE { return new (std::nothrow) Heap; });
}

ZVAPI BOOL WINAPI HeapDestroy(HANDLE hHeap)
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        Heap *heap = heapOf(hHeap);
        if (heap == nullptr || heap == &g_processHeap) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // No lock is taken here, so other threads must have finished with the heap.
        for (void *p : heap->blocks)
            freeBlock(p);
        delete heap;
        return TRUE;
    });
}

ZVAPI LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes)
{
    Heap *heap = heapOf(hHeap);
    if (heap == nullptr)
        return NULL;
    return zvplat::Entry(__func__, (LPVOID)NULL, [&]() -> LPVOID {
        void *p = allocBlock(dwBytes, (dwFlags & HEAP_ZERO_MEMORY) != 0);
        if (p == nullptr)
            return NULL;
        // Only the insertion needs the lock; the allocation above touches nothing shared by the
        // heap.
        std::lock_guard<std::mutex> guard(heap->lock);
        heap->blocks.insert(p);
        return p;
    });
}

ZVAPI LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes)
{
    return zvplat::Entry(__func__, (LPVOID)NULL, [&]() -> LPVOID {
        Heap *heap = heapOf(hHeap);
        if (heap == nullptr)
            return NULL;
        std::lock_guard<std::mutex> guard(heap->lock);
        // Asking the set first means that a pointer this heap does not hold is refused before its
        // header is read. Null is refused too, as it is never inserted.
        if (heap->blocks.count(lpMem) == 0)
            return NULL;
        // On failure lpMem is still allocated and still in the set, so the caller keeps it.
        void *p = reallocBlock(lpMem, dwBytes, (dwFlags & HEAP_ZERO_MEMORY) != 0);
        if (p == nullptr)
            return NULL;
        // The old block is already freed; its address serves only as the key to remove.
        heap->blocks.erase(lpMem);
        heap->blocks.insert(p);
        return p;
    });
}

ZVAPI BOOL WINAPI HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem)
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        Heap *heap = heapOf(hHeap);
        if (heap == nullptr)
            return FALSE;
        if (lpMem == NULL)
            return TRUE;
        std::lock_guard<std::mutex> guard(heap->lock);
        // The erase is also the ownership check: a count of 0 means the block is not in this heap
        // or was freed before.
        if (heap->blocks.erase(lpMem) == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        freeBlock(lpMem);
        return TRUE;
    });
}

ZVAPI SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD, LPCVOID lpMem)
{
    BlockHead *head = headOf(lpMem);
    // Failure is (SIZE_T)-1 because 0 is the size of a valid empty block.
    return (hHeap != NULL && head) ? head->size : (SIZE_T)-1;
}

ZVAPI HANDLE WINAPI GetProcessHeap(void)
{
    return &g_processHeap;
}
