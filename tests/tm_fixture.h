// The marked records of tm_record.h, and a readable form of a record for
// GoogleTest's failure messages.
#ifndef KORVANE_DATE_TESTS_TM_FIXTURE_H
#define KORVANE_DATE_TESTS_TM_FIXTURE_H

#include <string>

#include "tm_record.h"

namespace testing_support {

inline std::string describe(const tm& t) {
    return "{sec " + std::to_string(t.tm_sec) + ", min " + std::to_string(t.tm_min) + ", hour " +
           std::to_string(t.tm_hour) + ", mday " + std::to_string(t.tm_mday) + ", mon " +
           std::to_string(t.tm_mon) + ", year " + std::to_string(t.tm_year) + ", wday " +
           std::to_string(t.tm_wday) + ", yday " + std::to_string(t.tm_yday) + ", isdst " +
           std::to_string(t.tm_isdst) + "}";
}

} // namespace testing_support

#endif // KORVANE_DATE_TESTS_TM_FIXTURE_H
