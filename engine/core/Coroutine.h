#pragma once
// The coroutine library under one name: the web toolchain's standard library still keeps it in
// std::experimental, and the compiler looks it up there.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
} // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace engine::coro
#endif

// Handing control from one coroutine straight to another (an await_suspend that returns a handle)
// compiles to a tail call, which clang before 15 cannot emit for WebAssembly without the tail-call
// extension that older phone browsers lack. There the awaiting side resumes the other explicitly.
#if defined(__EMSCRIPTEN__) && defined(__clang_major__) && __clang_major__ < 15
#define ENGINE_CORO_SYMMETRIC_TRANSFER 0
#else
#define ENGINE_CORO_SYMMETRIC_TRANSFER 1
#endif
