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
        #if defined(__GLIBC__)
        // One test: the terminator is a control byte and not white space.
        usual_ = !(*this)('%') && (table_[0] & (_ISspace | _IScntrl)) == _IScntrl;
#else
        usual_ = !(*this)('%') && !(*this)('\0');
#endif
    }

    bool operator()(char c) const noexcept {
#if defined(__GLIBC__)
        return (table_[static_cast<unsigned char>(c)] & _ISspace) != 0;
#else
        // Passed as unsigned: a negative char is undefined behaviour for isspace.
        return std::isspace(static_cast<unsigned char>(c)) != 0;
#endif
    }

    // A screen for format bytes: true for every white-space byte and, when
    // usual() holds, for the terminator; it may be true for a few others
    // (control bytes). A false answer settles that the byte is a plain
    // literal with one table test instead of two.
    bool mayBeEndOrSpace(char c) const noexcept {
#if defined(__GLIBC__)
        return (table_[static_cast<unsigned char>(c)] & (_ISspace | _IScntrl)) != 0;
#else
        return c == '\0' || (*this)(c);
#endif
    }

    // True in every locale seen in practice: neither '%' nor the terminator
    // is white space, and the screen above catches the terminator (on glibc,
    // by its control class). The walk then tests for '%' first
    // and screens literals; a locale where either fails gets the plain order.
    bool usual() const noexcept {
        return usual_;
    }

  private:
#if defined(__GLIBC__)
    const unsigned short* table_;
#endif
    bool usual_ = false;
};

} // namespace detail
} // namespace DateParser

#endif // KORVANE_DATE_WHITE_SPACE_H
