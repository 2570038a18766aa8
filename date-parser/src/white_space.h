// White-space classification as the C library's isspace gives it under the
// calling thread's current locale.
#ifndef KORVANE_DATE_WHITE_SPACE_H
#define KORVANE_DATE_WHITE_SPACE_H

#include <cctype>

namespace DateParser {
namespace detail {

#if defined(__GLIBC__)
// glibc's isspace looks the byte up in the current locale's classification
// table. Fetching that table once per parse gives the same answer for every
// byte without a library call per byte.
class WhiteSpace {
public:
    WhiteSpace() noexcept : table_(*__ctype_b_loc()) {}
    bool operator()(char c) const noexcept {
        return (table_[static_cast<unsigned char>(c)] & _ISspace) != 0;
    }

private:
    const unsigned short* table_;
};
#else
class WhiteSpace {
public:
    // Passed as unsigned: a negative char is undefined behaviour for isspace.
    bool operator()(char c) const noexcept {
        return std::isspace(static_cast<unsigned char>(c)) != 0;
    }
};
#endif

} // namespace detail
} // namespace DateParser

#endif // KORVANE_DATE_WHITE_SPACE_H
