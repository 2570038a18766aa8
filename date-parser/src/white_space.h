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
#define KORVANE_DATE_CRT_CTYPE_TABLE 1
extern "C" _ACRTIMP const unsigned short* __cdecl __pctype_func(void);
#elif defined(__MINGW32__) && !defined(KORVANE_DATE_PLAIN_ISSPACE)
// MinGW-w64 programs use msvcrt.dll, whose isspace is the same lookup in the
// table that its __pctype_func returns for the calling thread's locale; a
// call to isspace per byte cost the MinGW DLL over four times the MSVC-ABI
// DLL's time per parse. MinGW's <ctype.h> makes the name a macro for the
// global table, so the function is declared and called in parentheses.
#define KORVANE_DATE_CRT_CTYPE_TABLE 1
extern "C" __declspec(dllimport) unsigned short* __cdecl(__pctype_func)(void);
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
#elif defined(KORVANE_DATE_CRT_CTYPE_TABLE)
        : table_((__pctype_func)())
#endif
    {
    }

    bool operator()(char c) const noexcept {
#if defined(__GLIBC__)
        return (table_[static_cast<unsigned char>(c)] & _ISspace) != 0;
#elif defined(KORVANE_DATE_CRT_CTYPE_TABLE)
        return (table_[static_cast<unsigned char>(c)] & _SPACE) != 0;
#else
        // Passed as unsigned: a negative char is undefined behaviour for isspace.
        return ::isspace(static_cast<unsigned char>(c)) != 0;
#endif
    }

  private:
#if defined(__GLIBC__) || defined(KORVANE_DATE_CRT_CTYPE_TABLE)
    const unsigned short* table_;
#endif
};

} // namespace detail
} // namespace DateParser

#endif // KORVANE_DATE_WHITE_SPACE_H
