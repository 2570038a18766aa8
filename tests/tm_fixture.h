// Records filled with markers, so that a test sees every field a parse writes,
// including members beyond the nine standard ones.
#ifndef KORVANE_DATE_TESTS_TM_FIXTURE_H
#define KORVANE_DATE_TESTS_TM_FIXTURE_H

#include <cstring>
#include <ctime>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

enum class Field { sec, min, hour, mday, mon, year, wday, yday, isdst };

struct FieldValue {
    Field field;
    int value;
};

// Far outside every range the parser stores, and not 12-hour-like, so a
// stray write or a preset-dependent rule shows.
constexpr int marker = -7777;

inline int& fieldOf(tm& t, Field f) {
    switch (f) {
    case Field::sec:
        return t.tm_sec;
    case Field::min:
        return t.tm_min;
    case Field::hour:
        return t.tm_hour;
    case Field::mday:
        return t.tm_mday;
    case Field::mon:
        return t.tm_mon;
    case Field::year:
        return t.tm_year;
    case Field::wday:
        return t.tm_wday;
    case Field::yday:
        return t.tm_yday;
    case Field::isdst:
        return t.tm_isdst;
    }
    return t.tm_isdst;
}

// Every byte 0xA5 (platform-specific members too), then the nine fields set
// to the marker, then the given presets.
inline tm markedRecord(const std::vector<FieldValue>& presets = {}) {
    tm t;
    std::memset(&t, 0xA5, sizeof t);
    for (Field f : {Field::sec, Field::min, Field::hour, Field::mday, Field::mon, Field::year,
                    Field::wday, Field::yday, Field::isdst}) {
        fieldOf(t, f) = marker;
    }
    for (const FieldValue& p : presets) {
        fieldOf(t, p.field) = p.value;
    }
    return t;
}

inline tm withFields(tm t, const std::vector<FieldValue>& fields) {
    for (const FieldValue& f : fields) {
        fieldOf(t, f.field) = f.value;
    }
    return t;
}

inline bool sameBytes(const tm& a, const tm& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline std::string describe(const tm& t) {
    return "{sec " + std::to_string(t.tm_sec) + ", min " + std::to_string(t.tm_min) + ", hour " +
           std::to_string(t.tm_hour) + ", mday " + std::to_string(t.tm_mday) + ", mon " +
           std::to_string(t.tm_mon) + ", year " + std::to_string(t.tm_year) + ", wday " +
           std::to_string(t.tm_wday) + ", yday " + std::to_string(t.tm_yday) + ", isdst " +
           std::to_string(t.tm_isdst) + "}";
}

} // namespace testing_support

#endif // KORVANE_DATE_TESTS_TM_FIXTURE_H
