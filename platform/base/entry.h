// The wall around every exported platform entry. No exception may leave an
// entry (the callers are C code and driver modules), and a test may make any
// entry fail by its name. An entry passes its own name (__func__) and its
// failure result; the body runs inside the wall:
//
//     ZVAPI BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) noexcept
//     {
//         return zvplat::Entry(__func__, FALSE, [&] { return deleteFile(...); });
//     }
//
// Three kinds of result:
// - Entry: a failure result with last error set; an injected failure sets the
//   error it was given, an exception ERROR_NOT_ENOUGH_MEMORY.
// - StatusEntry: the error code is the result (registry, printer data); an
//   injected failure returns the error it was given, an exception
//   ERROR_NOT_ENOUGH_MEMORY (and sets it as last error too).
// - QuietEntry: a fallback result and last error untouched, for the entries
//   that Windows documents as never failing (case mapping, comparisons,
//   locale queries).
// Entries with no failure result and nothing that can throw (last error
// itself, interlocked operations, critical sections, string copies and
// lengths, the clock) stand outside the wall.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "win/base.h"
#include "zvplat/machine.h"

namespace zvplat {

namespace entry {
// The wall itself: `injected` and `thrown` are the results of an injected
// failure and of an exception; `raise` reports the exception.
template <typename R, typename Fn, typename Raise>
R Run(const char *name, Fn &body, R (*injected)(R), R thrown, Raise raise) noexcept
{
    try {
        if (TakeInjectedFailure(name))
            return injected(thrown);
        return body();
    } catch (...) {
        raise();
        return thrown;
    }
}
template <typename R>
R Same(R failure)
{
    return failure;
}
template <typename R>
R LastError(R)
{
    return (R)GetLastError();
}
inline void OutOfMemory()
{
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
}
inline void Quiet() {}
} // namespace entry

template <typename Fn, typename R = std::invoke_result_t<Fn &>>
R Entry(const char *name, std::type_identity_t<R> failure, Fn &&body) noexcept
{
    return entry::Run<R>(name, body, entry::Same<R>, failure, entry::OutOfMemory);
}

template <typename Fn, typename R = std::invoke_result_t<Fn &>>
R StatusEntry(const char *name, Fn &&body) noexcept
{
    return entry::Run<R>(name, body, entry::LastError<R>, (R)ERROR_NOT_ENOUGH_MEMORY,
                         entry::OutOfMemory);
}

template <typename Fn, typename R = std::invoke_result_t<Fn &>>
R QuietEntry(const char *name, std::type_identity_t<R> fallback, Fn &&body) noexcept
{
    return entry::Run<R>(name, body, entry::Same<R>, fallback, entry::Quiet);
}

// An ANSI argument as the wide-character string of its wide twin: the A
// entries convert what they are given and call the W entries. NULL stays NULL.
class WideArg
{
  public:
    explicit WideArg(const char *ansi) : m_null(ansi == nullptr)
    {
        if (ansi != nullptr)
            m_text = AnsiToUtf16(ansi);
    }
    operator LPCWSTR() const { return m_null ? nullptr : m_text.c_str(); }
    // For the entries whose wide form takes a non-const string it does not change.
    LPWSTR get() { return m_null ? nullptr : m_text.data(); }

  private:
    std::u16string m_text;
    bool m_null;
};

} // namespace zvplat
