// Hints for the few readers a bulk caller's loop runs for every value, and
// whether the target has SSE2 for them.
#ifndef KORVANE_TIMESTAMPS_COMPILER_HINTS_H
#define KORVANE_TIMESTAMPS_COMPILER_HINTS_H

// For the few readers a bulk caller's loop must have inline, whatever the
// compiler makes of their size.
#if defined(__GNUC__)
#define KORVANE_TIMESTAMPS_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define KORVANE_TIMESTAMPS_INLINE __forceinline
#else
#define KORVANE_TIMESTAMPS_INLINE inline
#endif

// For the rest of a call kept out of the way of its usual case, which then
// needs no more of a frame than that case does.
#if defined(__GNUC__)
#define KORVANE_TIMESTAMPS_OUT_OF_LINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define KORVANE_TIMESTAMPS_OUT_OF_LINE __declspec(noinline)
#else
#define KORVANE_TIMESTAMPS_OUT_OF_LINE
#endif

// For a reader a loop calls through a pointer, whose time moves with where
// in a cache line its code begins.
#if defined(__GNUC__)
#define KORVANE_TIMESTAMPS_LINE_ALIGNED __attribute__((aligned(64)))
#else
#define KORVANE_TIMESTAMPS_LINE_ALIGNED
#endif

// Sixteen bytes at a time where the target has SSE2 (every x86-64); the
// portable form is built everywhere all the same.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define KORVANE_TIMESTAMPS_SSE2 1
#include <emmintrin.h>
#else
#define KORVANE_TIMESTAMPS_SSE2 0
#endif

#endif // KORVANE_TIMESTAMPS_COMPILER_HINTS_H
