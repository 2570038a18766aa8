// Layout and inlining hints for the parse path, with plain fallbacks for
// compilers that have none.
#ifndef KORVANE_DATE_COMPILER_HINTS_H
#define KORVANE_DATE_COMPILER_HINTS_H

// clang in cl mode (clang-cl) has the GNU extensions but does not say so
// through __GNUC__.
#if defined(__GNUC__) || defined(__clang__)
#define KORVANE_DATE_GNU_EXTENSIONS 1
#else
#define KORVANE_DATE_GNU_EXTENSIONS 0
#endif

#if KORVANE_DATE_GNU_EXTENSIONS
#define KORVANE_DATE_UNREACHABLE() __builtin_unreachable()
#define KORVANE_DATE_INLINE inline __attribute__((always_inline))
#define KORVANE_DATE_NOINLINE __attribute__((noinline))
#define KORVANE_DATE_COLD __attribute__((noinline, cold))
#elif defined(_MSC_VER)
#define KORVANE_DATE_UNREACHABLE() __assume(0)
#define KORVANE_DATE_INLINE __forceinline
#define KORVANE_DATE_NOINLINE __declspec(noinline)
#define KORVANE_DATE_COLD __declspec(noinline)
#else
#define KORVANE_DATE_UNREACHABLE() ((void)0)
#define KORVANE_DATE_INLINE inline
#define KORVANE_DATE_NOINLINE
#define KORVANE_DATE_COLD
#endif

namespace DateParser {
namespace detail {

// Dates are mostly well formed and arguments mostly valid: these let the
// compiler lay out the accepting path as the straight one.
constexpr bool expectTrue(bool condition) noexcept {
#if KORVANE_DATE_GNU_EXTENSIONS
    return __builtin_expect(condition, true) != 0;
#else
    return condition;
#endif
}

constexpr bool expectFalse(bool condition) noexcept {
#if KORVANE_DATE_GNU_EXTENSIONS
    return __builtin_expect(condition, false) != 0;
#else
    return condition;
#endif
}

// A null pointer the optimiser cannot see as a constant. Returned from one
// place, it is made there, and not hoisted into every branch that leads
// there as clang does with a plain constant.
KORVANE_DATE_INLINE const char* opaqueNull() noexcept {
    const char* null = nullptr;
#if KORVANE_DATE_GNU_EXTENSIONS
    __asm__("" : "+r"(null));
#endif
    return null;
}

} // namespace detail
} // namespace DateParser

#endif // KORVANE_DATE_COMPILER_HINTS_H
