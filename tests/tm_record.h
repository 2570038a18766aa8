// Records filled with markers, so that a test sees every field a parse writes,
// including members beyond the nine standard ones. C headers only: the
// MSVC-ABI driver, which has no C++ standard library, shares it.
#ifndef KORVANE_DATE_TESTS_TM_RECORD_H
#define KORVANE_DATE_TESTS_TM_RECORD_H

#include <stddef.h>
#include <string.h>
#include <time.h>

namespace testing_support {

// `none` ends a list of fields: rows leave their unused entries zeroed.
enum class Field { none, sec, min, hour, mday, mon, year, wday, yday, isdst };

struct FieldValue {
    Field field;
    int value;
};

// Far outside every range the parser stores, and not 12-hour-like, so a
// stray write or a preset-dependent rule shows.
constexpr int marker = -7777;

inline int* fieldOf(tm& t, Field f) {
    switch (f) {
    case Field::sec:
        return &t.tm_sec;
    case Field::min:
        return &t.tm_min;
    case Field::hour:
        return &t.tm_hour;
    case Field::mday:
        return &t.tm_mday;
    case Field::mon:
        return &t.tm_mon;
    case Field::year:
        return &t.tm_year;
    case Field::wday:
        return &t.tm_wday;
    case Field::yday:
        return &t.tm_yday;
    case Field::isdst:
        return &t.tm_isdst;
    case Field::none:
        break;
    }
    return nullptr;
}

// Every byte 0xA5 (platform-specific members and padding too), then the nine
// fields set to the marker.
inline void fillWithMarkers(tm& t) {
    memset(&t, 0xA5, sizeof t);
    t.tm_sec = t.tm_min = t.tm_hour = t.tm_mday = t.tm_mon = t.tm_year = t.tm_wday = t.tm_yday =
        t.tm_isdst = marker;
}

// Sets each listed field, up to the first `none`.
inline void setFields(tm& t, const FieldValue* fields, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        int* field = fieldOf(t, fields[i].field);
        if (field == nullptr) break;
        *field = fields[i].value;
    }
}

template <size_t Count> tm markedRecord(const FieldValue (&presets)[Count]) {
    tm t;
    fillWithMarkers(t);
    setFields(t, presets, Count);
    return t;
}

inline tm markedRecord() {
    tm t;
    fillWithMarkers(t);
    return t;
}

inline bool sameBytes(const tm& a, const tm& b) {
    return memcmp(&a, &b, sizeof a) == 0;
}

} // namespace testing_support

#endif // KORVANE_DATE_TESTS_TM_RECORD_H
