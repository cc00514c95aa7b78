// Threads, waits, events, mutexes, critical sections and interlocked
// operations of the Windows stand-in. Thread, event, mutex and process
// handles are waitable and closed with CloseHandle.
#pragma once

#include "win/base.h"
#include "win/handles.h"
#include "win/time.h"

struct SECURITY_ATTRIBUTES;

#define WAIT_OBJECT_0    0x00000000L
#define WAIT_ABANDONED   0x00000080L
#define WAIT_ABANDONED_0 WAIT_ABANDONED
#define WAIT_FAILED      ((DWORD)0xFFFFFFFF)
#ifndef WAIT_TIMEOUT
#define WAIT_TIMEOUT 258L
#endif
#define MAXIMUM_WAIT_OBJECTS              64
#define STILL_ACTIVE                      259L
#define CREATE_SUSPENDED                  0x00000004
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000
#ifndef ERROR_NOT_OWNER
#define ERROR_NOT_OWNER 288L
#endif
#ifndef ERROR_TOO_MANY_POSTS
#define ERROR_TOO_MANY_POSTS 298L
#endif
#ifndef ERROR_FILENAME_EXCED_RANGE
#define ERROR_FILENAME_EXCED_RANGE 206L
#endif

// Access rights of the open calls; every right is granted.
#define SYNCHRONIZE            0x00100000L
#define MUTEX_MODIFY_STATE     0x0001
#define MUTEX_ALL_ACCESS       0x001F0001
#define EVENT_MODIFY_STATE     0x0002
#define EVENT_ALL_ACCESS       0x001F0003
#define SEMAPHORE_MODIFY_STATE 0x0002
#define SEMAPHORE_ALL_ACCESS   0x001F0003

typedef DWORD(WINAPI *LPTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);

// Threads. The start routine runs on a thread of its own; its result becomes
// the exit code. Suspended creation is not offered (ERROR_CALL_NOT_IMPLEMENTED).
ZVAPI HANDLE WINAPI CreateThread(SECURITY_ATTRIBUTES *lpThreadAttributes, SIZE_T dwStackSize,
                                 LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                                 DWORD dwCreationFlags, LPDWORD lpThreadId) noexcept;
ZVAPI BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) noexcept;
ZVAPI DWORD WINAPI GetCurrentThreadId(void) noexcept;

// Thread priorities are accepted and have no effect on the scheduling.
#define THREAD_PRIORITY_IDLE          (-15)
#define THREAD_PRIORITY_LOWEST        (-2)
#define THREAD_PRIORITY_BELOW_NORMAL  (-1)
#define THREAD_PRIORITY_NORMAL        0
#define THREAD_PRIORITY_ABOVE_NORMAL  1
#define THREAD_PRIORITY_HIGHEST       2
#define THREAD_PRIORITY_TIME_CRITICAL 15
ZVAPI BOOL WINAPI SetThreadPriority(HANDLE hThread, int nPriority) noexcept;

// Waits on thread, process, event and mutex handles. A mutex wait takes the
// mutex (recursively for its owner). A mutex whose owner thread or process
// ended without releasing it goes to the next waiter, whose wait answers
// WAIT_ABANDONED_0 + its index.
ZVAPI DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) noexcept;
ZVAPI DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE *lpHandles, BOOL bWaitAll,
                                          DWORD dwMilliseconds) noexcept;

// Named events, mutexes and semaphores are seen by every process of the
// machine: a create call with a name that exists opens that object (its
// first state given there stands) with last error ERROR_ALREADY_EXISTS, or
// fails with ERROR_INVALID_HANDLE when the name is an object of another kind.
// The open calls fail with ERROR_FILE_NOT_FOUND when there is no object of
// the name.

// Events.
ZVAPI HANDLE WINAPI CreateEventA(SECURITY_ATTRIBUTES *lpEventAttributes, BOOL bManualReset,
                                 BOOL bInitialState, LPCSTR lpName) noexcept;
ZVAPI HANDLE WINAPI OpenEventA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName) noexcept;
ZVAPI BOOL WINAPI SetEvent(HANDLE hEvent) noexcept;
ZVAPI BOOL WINAPI ResetEvent(HANDLE hEvent) noexcept;
#define CreateEvent CreateEventA
#define OpenEvent   OpenEventA

// Mutexes: recursive for the owning thread; only the owner releases.
ZVAPI HANDLE WINAPI CreateMutexA(SECURITY_ATTRIBUTES *lpMutexAttributes, BOOL bInitialOwner,
                                 LPCSTR lpName) noexcept;
ZVAPI HANDLE WINAPI OpenMutexA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName) noexcept;
ZVAPI BOOL WINAPI ReleaseMutex(HANDLE hMutex) noexcept;
#define CreateMutex CreateMutexA
#define OpenMutex   OpenMutexA

// Semaphores: a wait takes one of the count; a release past the maximum
// fails (ERROR_TOO_MANY_POSTS).
ZVAPI HANDLE WINAPI CreateSemaphoreA(SECURITY_ATTRIBUTES *lpSemaphoreAttributes, LONG lInitialCount,
                                     LONG lMaximumCount, LPCSTR lpName) noexcept;
ZVAPI HANDLE WINAPI OpenSemaphoreA(DWORD dwDesiredAccess, BOOL bInheritHandle,
                                   LPCSTR lpName) noexcept;
ZVAPI BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount,
                                   LPLONG lpPreviousCount) noexcept;
#define CreateSemaphore CreateSemaphoreA
#define OpenSemaphore   OpenSemaphoreA

// Critical sections: recursive for the owning thread. The record holds the
// lock that InitializeCriticalSection allocates and DeleteCriticalSection frees.
struct CRITICAL_SECTION
{
    PVOID pvLock;
    DWORD dwOwner;
    LONG lRecursion;
};
typedef CRITICAL_SECTION *PCRITICAL_SECTION, *LPCRITICAL_SECTION;
ZVAPI void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept;
ZVAPI void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept;
ZVAPI void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept;
ZVAPI BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept;
ZVAPI void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept;

// Interlocked operations on 32-bit values: full barriers; each returns the
// value before the change, except Increment and Decrement, which return the new one.
ZVAPI LONG WINAPI InterlockedIncrement(LONG volatile *Addend) noexcept;
ZVAPI LONG WINAPI InterlockedDecrement(LONG volatile *Addend) noexcept;
ZVAPI LONG WINAPI InterlockedExchange(LONG volatile *Target, LONG Value) noexcept;
ZVAPI LONG WINAPI InterlockedExchangeAdd(LONG volatile *Addend, LONG Value) noexcept;
ZVAPI LONG WINAPI InterlockedCompareExchange(LONG volatile *Destination, LONG Exchange,
                                             LONG Comparand) noexcept;
ZVAPI LONG WINAPI InterlockedOr(LONG volatile *Destination, LONG Value) noexcept;
ZVAPI LONG WINAPI InterlockedAnd(LONG volatile *Destination, LONG Value) noexcept;
