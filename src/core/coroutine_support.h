#pragma once
// The C++20 coroutine library types under their standard names. The libc++ that the
// WebAssembly toolchain ships (version 13) has them only as <experimental/coroutine>, which
// clang 14 still accepts for C++20 coroutines; every other toolchain here has <coroutine>.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
