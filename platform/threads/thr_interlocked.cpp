// Interlocked operations: sequentially consistent atomics on 32-bit values.
#include "win/threads.h"

// Each operation is one atomic step in a single total order. Increment and Decrement return the
// new value; the others return the value held before.
ZVAPI LONG WINAPI InterlockedIncrement(LONG volatile *p) noexcept
{
    return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST);
}
ZVAPI LONG WINAPI InterlockedDecrement(LONG volatile *p) noexcept
{
    return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST);
}
ZVAPI LONG WINAPI InterlockedExchange(LONG volatile *p, LONG v) noexcept
{
    return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST);
}
ZVAPI LONG WINAPI InterlockedExchangeAdd(LONG volatile *p, LONG v) noexcept
{
    return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST);
}
ZVAPI LONG WINAPI InterlockedCompareExchange(LONG volatile *p, LONG x, LONG c) noexcept
{
    // On a mismatch the builtin stores the current value in c, so c is the old value either way:
    // with x 9 and c 5, *p of 5 becomes 9 and 5 is returned, while *p of 7 stays and 7 is
    // returned.
    __atomic_compare_exchange_n(p, &c, x, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return c;
}
ZVAPI LONG WINAPI InterlockedOr(LONG volatile *p, LONG v) noexcept
{
    return __atomic_fetch_or(p, v, __ATOMIC_SEQ_CST);
}
ZVAPI LONG WINAPI InterlockedAnd(LONG volatile *p, LONG v) noexcept
{
    return __atomic_fetch_and(p, v, __ATOMIC_SEQ_CST);
}
