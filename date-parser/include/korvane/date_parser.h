// korvane-module-date: strptime-style parsing of text into a `tm` record, with
// the same results on every platform.
#ifndef KORVANE_DATE_PARSER_H
#define KORVANE_DATE_PARSER_H

// The C header: all this needs is `tm`, and it is there for every toolchain,
// also one that has no C++ standard library.
#include <time.h>

// The library's version, the same as its CMake package, pkg-config file and
// Debian packages give (the build's tests hold them equal).
#define KORVANE_DATE_VERSION_MAJOR 0
#define KORVANE_DATE_VERSION_MINOR 0
#define KORVANE_DATE_VERSION_PATCH 0

// KORVANE_DATE_API marks the library's exported entry points. The library's own
// build defines KORVANE_DATE_BUILDING; users define nothing: the CMake and
// pkg-config packages of a static build define KORVANE_DATE_STATIC for them.
#if defined(KORVANE_DATE_STATIC)
#define KORVANE_DATE_API
#elif defined(_WIN32) || defined(__CYGWIN__)
#if defined(KORVANE_DATE_BUILDING)
#define KORVANE_DATE_API __declspec(dllexport)
#else
#define KORVANE_DATE_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define KORVANE_DATE_API __attribute__((visibility("default")))
#else
#define KORVANE_DATE_API
#endif

// C++20 callers get formats checked at compile time (checked_format.h).
// clang 14 has consteval but does not say so.
#if !defined(KORVANE_DATE_CHECKED_FORMAT) &&                                                       \
    ((defined(__cpp_consteval) && __cpp_consteval >= 201811L) ||                                   \
     (defined(__clang__) && __clang_major__ >= 14 && __cplusplus >= 202002L))
#define KORVANE_DATE_CHECKED_FORMAT 1
#include "korvane/checked_format.h"
#endif

namespace DateParser {

/// Parses `buf` as directed by the strptime-style format `fmt`, storing the
/// fields that the format's directives name in `*t`.
///
/// Success: returns a pointer into `buf` at the first byte not consumed (its
/// terminating NUL when the whole input was used). Input left over after the
/// format is not an error; the caller decides what to do with it.
/// Failure: returns a null pointer. Fields stored before the mismatch stay in
/// `*t`; nothing is rolled back. A null `buf`, `fmt` or `t` also returns null,
/// and then nothing is read or written.
///
/// Only `tm_sec`, `tm_min`, `tm_hour`, `tm_mday`, `tm_mon`, `tm_year`,
/// `tm_wday` and `tm_yday` are ever written, and only those the format names;
/// `tm_isdst` and any other member are never touched. Neither string is
/// written, and nothing past either terminating NUL is read.
///
/// Never allocates, never throws, keeps no state between calls. Concurrent
/// calls are safe as long as each uses its own record. White space is what
/// `isspace` says under the calling thread's current locale.
KORVANE_DATE_API char* windowsStrptime(const char* buf, const char* fmt, tm* t);

#if defined(KORVANE_DATE_CHECKED_FORMAT) && KORVANE_DATE_CHECKED_FORMAT
/// The same, with a format checked when the program was compiled. Inline:
/// the library exports only the function above.
inline char* windowsStrptime(const char* buf, CheckedFormat fmt, tm* t) {
    return windowsStrptime(buf, fmt.c_str(), t);
}
#endif

/// The same service as a static member, for code written against the class.
class CDateParser {
  public:
    /// Forwards its arguments unchanged to `windowsStrptime` and returns that
    /// function's result unchanged: same success and failure results, same
    /// writes to `*t`. Never allocates, never throws; thread rule as above.
    KORVANE_DATE_API static char* strpTime(const char* buf, const char* fmt, tm* t);

#if defined(KORVANE_DATE_CHECKED_FORMAT) && KORVANE_DATE_CHECKED_FORMAT
    /// The same, with a format checked when the program was compiled.
    static char* strpTime(const char* buf, CheckedFormat fmt, tm* t) {
        return strpTime(buf, fmt.c_str(), t);
    }
#endif

    /// The class holds no data: assignment copies nothing and returns `*this`.
    KORVANE_DATE_API CDateParser& operator=(const CDateParser& other);
};

} // namespace DateParser

#endif // KORVANE_DATE_PARSER_H
