// White-space classification as the C library's isspace gives it under the
// calling thread's current locale, read once per parse.
#ifndef KORVANE_DATE_WHITE_SPACE_H
#define KORVANE_DATE_WHITE_SPACE_H

#include <ctype.h>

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
#endif
    {
    }

    bool operator()(char c) const noexcept {
#if defined(__GLIBC__)
        return (table_[static_cast<unsigned char>(c)] & _ISspace) != 0;
#else
        // Passed as unsigned: a negative char is undefined behaviour for isspace.
        return ::isspace(static_cast<unsigned char>(c)) != 0;
#endif
    }

  private:
#if defined(__GLIBC__)
    const unsigned short* table_;
#endif
};

} // namespace detail
} // namespace DateParser

#endif // KORVANE_DATE_WHITE_SPACE_H
