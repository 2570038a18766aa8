// White-space classification as the C library's isspace gives it under the
// calling thread's current locale, read once per parse.
#ifndef KORVANE_DATE_WHITE_SPACE_H
#define KORVANE_DATE_WHITE_SPACE_H

#include <cctype>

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
        percentIsSpace_ = (*this)('%');
    }

    bool operator()(char c) const noexcept {
#if defined(__GLIBC__)
        return (table_[static_cast<unsigned char>(c)] & _ISspace) != 0;
#else
        // Passed as unsigned: a negative char is undefined behaviour for isspace.
        return std::isspace(static_cast<unsigned char>(c)) != 0;
#endif
    }

    // Lets the format walk test for '%' before the table without changing
    // what a '%' means should a locale ever class it as white space.
    bool percentIsSpace() const noexcept {
        return percentIsSpace_;
    }

  private:
#if defined(__GLIBC__)
    const unsigned short* table_;
#endif
    bool percentIsSpace_ = false;
};

} // namespace detail
} // namespace DateParser

#endif // KORVANE_DATE_WHITE_SPACE_H
