// A deliberately plain second implementation of the parsing rules, written
// for clarity, not speed: per-byte isspace, strncmp name search, a runtime
// digit budget and an explicit modifier state. Tests and the fuzzer compare
// the library against it on random formats and inputs, and the unit tests
// hold the library's number reader and name matcher to its readNumberField
// and matchCalendarName, the rules exactly as first stated.
#ifndef KORVANE_DATE_TESTS_REFERENCE_PARSER_H
#define KORVANE_DATE_TESTS_REFERENCE_PARSER_H

#include <ctype.h>
#include <string.h>
#include <time.h>

namespace reference {

// Walks a format and an input side by side and stores what it reads in a tm, returning where the
// match ended, or nullptr. parse drives it: it handles white space and literals on the spot and
// sends numbers and names to readNumberField and matchCalendarName, which move parse's own input
// pointer through a reference. Composite directives call parse again with a longer spelling and
// the same tm. Fields stored before a failure stay stored, so a failed call can leave the record
// partly changed.
inline bool isWhite(char c) {
    return isspace(static_cast<unsigned char>(c)) != 0;
}
inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The field ends once a further digit is bound to pass the limit. With highest 31, "45" reads 4,
// because 40 is already over, and leaves the 5. With highest 61, "62" reads both digits, because
// 60 still fits, and then fails the range check. destination is written on success alone, but the
// cursor may have moved when this fails.
inline bool readNumberField(const char*& cursor, int& destination, int lowest, int highest) {
    if (!isDigit(*cursor)) return false;
    int value = 0;
    int budget = highest;
    for (;;) {
        value = value * 10 + (*cursor - '0');
        ++cursor;
        // Counts digits rather than value, so leading zeros use it up: 366 goes to 36, 3 and 0,
        // and "0001" stops after 000, which is below the lowest day.
        budget /= 10;
        if (value * 10 > highest) break;
        if (budget == 0) break;
        if (!isDigit(*cursor)) break;
    }
    if (value < lowest || value > highest) return false;
    destination = value;
    return true;
}

inline const char* const fullDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
inline const char* const shortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
inline const char* const fullMonths[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
inline const char* const shortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The full name is tried before the short one; otherwise "March" would match as "Mar" and leave
// "ch" for the rest of the format. The comparison is case-sensitive, the cursor moves on a match
// alone, and -1 means that no name fitted.
inline int matchCalendarName(const char* const* full, const char* const* abbreviated, int count,
                             const char*& cursor) {
    for (int i = 0; i < count; ++i) {
        size_t n = strlen(full[i]);
        if (strncmp(cursor, full[i], n) == 0) {
            cursor += n;
            return i;
        }
        n = strlen(abbreviated[i]);
        if (strncmp(cursor, abbreviated[i], n) == 0) {
            cursor += n;
            return i;
        }
    }
    return -1;
}

inline const char* parse(const char* in, const char* fmt, tm* t) {
    // Belongs to one call, so the %y inside a nested %D does not see a %C read by the outer
    // format.
    bool yearIsSplit = false;
    for (;;) {
        if (*fmt == '\0') return in;
        char modifier = 0;
        if (isWhite(*fmt)) {
            // A run of no length matches too, so a blank in the format does not demand one in the
            // input.
            while (isWhite(*in))
                ++in;
            ++fmt;
            continue;
        }
        const char f = *fmt++;
        if (f != '%') {
            if (*in != f) return nullptr;
            ++in;
            continue;
        }
        char c = *fmt++;
        // A second modifier fails at once. A format that ends after '%' or after a modifier puts
        // '\0' in c, and the switch below refuses it before fmt is read again.
        while (c == 'E' || c == 'O') {
            if (modifier != 0) return nullptr;
            modifier = c;
            c = *fmt++;
        }
        const char* accepted = nullptr; // modifiers allowed besides none
        switch (c) {
        case '%':
        case 'y':
            accepted = "EO";
            break;
        case 'C':
        case 'c':
        case 'X':
        case 'x':
        case 'Y':
            accepted = "E";
            break;
        case 'd':
        case 'e':
        case 'H':
        case 'I':
        case 'M':
        case 'm':
        case 'S':
        case 'U':
        case 'W':
        case 'w':
            accepted = "O";
            break;
        case 'a':
        case 'A':
        case 'b':
        case 'B':
        case 'h':
        case 'D':
        case 'j':
        case 'k':
        case 'l':
        case 'n':
        case 't':
        case 'p':
        case 'R':
        case 'r':
        case 'T':
            accepted = "";
            break;
        default:
            return nullptr;
        }
        if (modifier != 0 && strchr(accepted, modifier) == nullptr) return nullptr;
        int n = 0;
        const char* sub = nullptr;
        switch (c) {
        case '%':
            if (*in != '%') return nullptr;
            ++in;
            break;
        case 'a':
        case 'A':
            n = matchCalendarName(fullDays, shortDays, 7, in);
            if (n < 0) return nullptr;
            t->tm_wday = n;
            break;
        case 'b':
        case 'B':
        case 'h':
            n = matchCalendarName(fullMonths, shortMonths, 12, in);
            if (n < 0) return nullptr;
            t->tm_mon = n;
            break;
        case 'C':
            if (!readNumberField(in, n, 0, 99)) return nullptr;
            // Only a year this call stored is combined, so no overflow here.
            t->tm_year = (yearIsSplit ? (t->tm_year + 1900) % 100 + n * 100 : n * 100) - 1900;
            yearIsSplit = true;
            break;
        case 'y':
            if (!readNumberField(in, n, 0, 99)) return nullptr;
            if (yearIsSplit) {
                // Keeps the century and replaces the last two digits: after %C read 19, a 07 turns
                // 1900 into 1907, stored as 7.
                t->tm_year = (t->tm_year + 1900) / 100 * 100 + n - 1900;
            } else {
                // Without a century, 68 means 2068 and 69 means 1969.
                t->tm_year = (n <= 68 ? 2000 + n : 1900 + n) - 1900;
            }
            yearIsSplit = true;
            break;
        case 'Y':
            if (!readNumberField(in, n, 0, 9999)) return nullptr;
            t->tm_year = n - 1900;
            break;
        case 'd':
        case 'e':
            if (!readNumberField(in, t->tm_mday, 1, 31)) return nullptr;
            break;
        case 'H':
        case 'k':
            if (!readNumberField(in, t->tm_hour, 0, 23)) return nullptr;
            break;
        case 'I':
        case 'l':
            if (!readNumberField(in, t->tm_hour, 1, 12)) return nullptr;
            // Twelve becomes hour 0 so that %p can simply add 12: 12 PM gives 12 and 12 AM stays
            // 0.
            if (t->tm_hour == 12) t->tm_hour = 0;
            break;
        case 'j':
            if (!readNumberField(in, n, 1, 366)) return nullptr;
            t->tm_yday = n - 1;
            break;
        case 'M':
            if (!readNumberField(in, t->tm_min, 0, 59)) return nullptr;
            break;
        case 'm':
            if (!readNumberField(in, n, 1, 12)) return nullptr;
            t->tm_mon = n - 1;
            break;
        case 'n':
        case 't':
            while (isWhite(*in))
                ++in;
            break;
        case 'p': {
            int meridian = -1;
            // strcmp takes in the whole rest of the input, so text after the designator fails the
            // match. The hour is taken from the record, so it has to be there before %p is
            // reached.
            if (strcmp(in, "AM") == 0)
                meridian = 0;
            else if (strcmp(in, "PM") == 0)
                meridian = 1;
            if (meridian < 0 || t->tm_hour > 11) return nullptr;
            if (meridian == 1) t->tm_hour += 12;
            in += 2;
            break;
        }
        case 'S':
            if (!readNumberField(in, t->tm_sec, 0, 61)) return nullptr;
            break;
        case 'U':
        case 'W':
            // The week number must be in range, but it is stored nowhere.
            if (!readNumberField(in, n, 0, 53)) return nullptr;
            break;
        case 'w':
            if (!readNumberField(in, t->tm_wday, 0, 6)) return nullptr;
            break;
        case 'c':
            // Both parts expand again in a further call. No spelling leads back to its own
            // directive, so the recursion ends.
            sub = "%x %X";
            break;
        case 'D':
        case 'x':
            sub = "%m/%d/%y";
            break;
        case 'R':
            sub = "%H:%M";
            break;
        case 'r':
            sub = "%I:%M:%S %p";
            break;
        case 'T':
        case 'X':
            sub = "%H:%M:%S";
            break;
        default:
            return nullptr;
        }
        if (sub != nullptr) {
            in = parse(in, sub, t);
            if (in == nullptr) return nullptr;
        }
    }
}

} // namespace reference

#endif // KORVANE_DATE_TESTS_REFERENCE_PARSER_H
