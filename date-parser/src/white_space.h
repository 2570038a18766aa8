// White-space classification as the C library's isspace gives it under the
// calling thread's current locale, read once per parse.
#ifndef KORVANE_DATE_WHITE_SPACE_H
#define KORVANE_DATE_WHITE_SPACE_H

#include <ctype.h>

// The Universal C Runtime's isspace, for any byte value, is a lookup in the
// calling thread's locale table that __pctype_func returns. Microsoft's
// <ctype.h> declares it; Wine's, which the clang-cl cross build reads, does
// not. _ACRTIMP makes this declaration match Microsoft's under /MD and /MT.
#if defined(_MSC_VER) && defined(_UCRT) && !defined(KORVANE_DATE_PLAIN_ISSPACE)
#define KORVANE_DATE_UCRT_CTYPE_TABLE 1
extern "C" _ACRTIMP const unsigned short* __cdecl __pctype_func(void);
#endif

namespace DateParser {
namespace detail {

class WhiteSpace {
  public:
    WhiteSpace() noexcept
#if defined(__GLIBC__)
        // glibc's isspace looks the byte up in the current locale's
        // classification table; fetching the table once per parse gives the
        // same answer for every byte without a library call per byte.
        : table_(*__ctype_b_loc())
#elif defined(KORVANE_DATE_UCRT_CTYPE_TABLE)
        : table_(__pctype_func())
#endif
    {
    }

    bool operator()(char c) const noexcept {
#if defined(__GLIBC__)
        return (table_[static_cast<unsigned char>(c)] & _ISspace) != 0;
#elif defined(KORVANE_DATE_UCRT_CTYPE_TABLE)
        return (table_[static_cast<unsigned char>(c)] & _SPACE) != 0;
#else
        // Passed as unsigned: a negative char is undefined behaviour for isspace.
        return ::isspace(static_cast<unsigned char>(c)) != 0;
#endif
    }

  private:
#if defined(__GLIBC__) || defined(KORVANE_DATE_UCRT_CTYPE_TABLE)
    const unsigned short* table_;
#endif
};

} // namespace detail
} // namespace DateParser

#endif // KORVANE_DATE_WHITE_SPACE_H
